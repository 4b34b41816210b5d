/*
 * Shows one selectable entry: a heading, a select button and four text boxes stacked below it. The
 * constructor makes the controls, init gives them colours, texts and state, and Resized places
 * them from the current width. reg_read and reg_write carry the button state and the four texts
 * through the same keys.
 */
#include "ufr_setposition.h"

#include "mv_oreg.h"
#include "uf_def.h"
#include "ufr_setcolor.h"


Tfr_setposition::Tfr_setposition(ui::TComponent* owner) : ui::TFrame(owner) {
    SetBounds(0, 0, 140, 230);
    l_bezeichner = new ui::TLabel(this);
    l_bezeichner->SetName("l_bezeichner");
    l_bezeichner->SetParent(this);
    l_bezeichner->SetAlignment(ui::taCenter);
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
    // The fourth box is made last, so once it exists the other controls do too.
    if (!edit[3]) return;  // while it is being built
    const int w = Width() - 10;
    l_bezeichner->SetBounds(5, 2, w, 24);
    b_check->SetBounds(5, 30, w, 30);
    // The boxes start at 66, 106, 146 and 186; the last ends at 220, inside the initial height of
    // 230.
    for (size_t i = 0; i < edit.size(); ++i) edit[i]->SetBounds(5, 66 + static_cast<int>(i) * 40, w, 34);
}

void Tfr_setposition::init(const std::string& name, bool selected, bool editable) {
    SetWidth(140);
    SetColor(cback);
    Font().SetColor(cfont);
    l_bezeichner->SetColor(cback);
    l_bezeichner->Font().SetColor(cfont);
    b_check->SetColor(cback);
    b_check->SetColorDown(cback);
    b_check->SetColorHighLight(cback);
    b_check->SetColorShadow(cback);
    b_check->Font().SetColor(cfont);
    b_check->SetCaption("select");
    b_check->fcaption_checked = "selected";
    b_check->fcaption_notchecked = "select";
    l_bezeichner->SetCaption(name);
    b_check->SetDown(selected);
    // Comes after both captions and the down state are set, so the button is refreshed from
    // complete data.
    b_check->show_checked();
    for (ui::TEdit* e : edit) {
        e->SetColor(cedit);
        e->Font().SetColor(cback);
        e->SetEnabled(editable);
    }
    // Called directly, so the controls are placed even if setting the width above changed nothing.
    Resized();
}

// The current state and texts serve as defaults, so a missing key leaves its control as it was.
// Keys start with the frame's name ("x_checked", "x_edit1" to "x_edit4" for a frame named x), so
// frames sharing a section need different names.
void Tfr_setposition::reg_read(TRvmeminifile& reg, const std::string& section) {
    b_check->SetDown(reg.ReadBool(section, Name() + "_checked", b_check->Down()));
    b_check->show_checked();
    for (size_t i = 0; i < edit.size(); ++i)
        edit[i]->SetText(reg.ReadString(section, Name() + "_edit" + std::to_string(i + 1), edit[i]->Text()));
}

void Tfr_setposition::reg_write(TRvmeminifile& reg, const std::string& section) const {
    reg.WriteBool(section, Name() + "_checked", b_check->Down());
    for (size_t i = 0; i < edit.size(); ++i)
        reg.WriteString(section, Name() + "_edit" + std::to_string(i + 1), edit[i]->Text());
}
