/*
 * Builds and runs a frame that holds one selectable set of four editable channel names, with head,
 * button and layout taken from the helpers in ufr_setcolor. The edits hold the state directly: the
 * constructor fills in default names, reg_read replaces them with stored ones, and reg_write saves
 * what they show.
 */
#include "ufr_setposition.h"

#include "colours.h"
#include "mv_oreg.h"
#include "ufr_setcolor.h"

Tfr_setposition::Tfr_setposition(ui::TComponent* owner) : ui::TFrame(owner) {
    l_bezeichner = make_set_label(this);
    b_check = make_set_button(this, &fonselect);
    const char* texts[4] = {"venous", "middle", "arterial", "optional"};
    for (size_t i = 0; i < edit.size(); ++i) {
        edit[i] = new ui::TEdit(this);
        edit[i]->SetName("Edit" + std::to_string(i + 1));
        edit[i]->SetParent(this);
        edit[i]->SetText(texts[i]);
    }
}

void Tfr_setposition::Resized() {
    ui::TFrame::Resized();
    // edit[3] is created last, so it stands for all the controls being there.
    if (!edit[3]) return;  // while it is being built
    place_set_rows(this, l_bezeichner, b_check, {edit[0], edit[1], edit[2], edit[3]});
}

// Keeps the texts as they are. The lock is put on the edits themselves, so code can still change a
// name in a locked set.
void Tfr_setposition::init(const std::string& name, bool selected, bool editable) {
    init_set_head(this, l_bezeichner, b_check, name, selected);
    for (ui::TEdit* e : edit) {
        e->SetColor(cedit);
        e->Font().SetColor(cback);
        e->SetEnabled(editable);
    }
    Resized();
}

// The present text is the default for each key, so the constructor's names remain until others are
// stored.
void Tfr_setposition::reg_read(TRvmeminifile& reg, const std::string& section) {
    b_check->SetDown(reg.ReadBool(section, Name() + "_checked", b_check->Down()));
    b_check->show_checked();
    for (size_t i = 0; i < edit.size(); ++i)
        edit[i]->SetText(
            reg.ReadString(section, Name() + "_edit" + std::to_string(i + 1), edit[i]->Text()));
}

void Tfr_setposition::reg_write(TRvmeminifile& reg, const std::string& section) const {
    reg.WriteBool(section, Name() + "_checked", b_check->Down());
    for (size_t i = 0; i < edit.size(); ++i)
        reg.WriteString(section, Name() + "_edit" + std::to_string(i + 1), edit[i]->Text());
}
