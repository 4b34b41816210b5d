/*
 * Shows a caption beside an edit box and moves its text to and from a settings section unchanged.
 * The key comes from the frame's name, so the name must be set before reg_read or reg_write and
 * stay the same between them.
 */
#include "ufr_inputstring.h"

#include "colours.h"
#include "mv_oreg.h"

Tfr_inputstring::Tfr_inputstring(ui::TComponent* owner) : ui::TFrame(owner) {
    SetBounds(0, 0, 470, 32);
    l_bez = new ui::TLabel(this);
    l_bez->SetName("l_bez");
    l_bez->SetParent(this);
    l_bez->SetLayout(ui::tlCenter);
    e_value = new ui::TEdit(this);
    e_value->SetName("e_value");
    e_value->SetParent(this);
}

void Tfr_inputstring::init(const std::string& caption, int labelwidth, ui::TNotifyEvent click,
                           ui::TNotifyEvent exit, int editwidth) {
    l_bez->SetTransparent(false);
    l_bez->SetColor(cback);
    l_bez->Font().SetColor(cfont);
    // The edit box swaps the two colours of the label, which sets it off from the frame.
    e_value->SetColor(cfont);
    e_value->Font().SetColor(cback);
    SetParentColor(true);
    l_bez->SetCaption(caption);
    l_bez->SetAlign(ui::alLeft);
    l_bez->SetWidth(labelwidth);
    // A width of 0 lets the edit box fill the space beside the label.
    if (editwidth != 0) {
        e_value->SetAlign(ui::alLeft);
        e_value->SetWidth(editwidth);
    } else {
        e_value->SetAlign(ui::alClient);
    }
    // An empty click leaves existing handlers alone, whereas an empty exit clears them.
    if (click) {
        OnClick = OnDblClick = click;
        e_value->OnClick = e_value->OnDblClick = click;
        l_bez->OnClick = l_bez->OnDblClick = click;
    }
    OnExit = exit;
    e_value->OnExit = exit;
    is_init = true;
}

void Tfr_inputstring::reg_read(TRvmeminifile& reg, const std::string& section,
                               const std::string& def) {
    e_value->SetText(reg.ReadString(section, key(), def));
}

void Tfr_inputstring::reg_write(TRvmeminifile& reg, const std::string& section) const {
    reg.WriteString(section, key(), e_value->Text());
}
