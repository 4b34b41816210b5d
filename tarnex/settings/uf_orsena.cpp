/*
 * Builds a small form that lets someone with the customer password replace the three probe
 * calibration pairs for the running program. b_saveClick checks the password first and only then
 * calls setvalues, which copies the tick and, if it is set, the pairs into the controls of
 * f_settings. The form itself stores nothing, so f_settings must exist for a save to have an
 * effect. Callers run init() to reset the state and can read the result in orsena_state.
 */
#include "uf_orsena.h"

#include "colours.h"
#include "dialogs.h"
#include "u_secrets.h"
#include "uf_settings.h"

Tf_Orsena* f_Orsena = nullptr;

namespace {

// Value 1 of a pair is A and value 2 is B, as in the captions. They start at 1.0 and -85.0, so
// ticking the box without editing writes exactly these numbers to the settings.
Tevp* pair(ui::TComponent* owner, ui::TWinControl* parent, const char* name, const char* caption,
           int top) {
    auto* p = new Tevp(owner);
    p->SetName(name);
    p->SetParent(parent);
    p->settext(caption);
    p->setsingle(1, 1);
    p->setsingle(2, -200);
    p->setsingle(3, 200);
    p->setinteger(1, 2);
    p->setvalue(1, 1.0);
    p->setvalue(2, -85.0);
    p->Font().SetColor(ui::clRed);
    p->Font().SetHeight(-17);
    p->SetBounds(10, top, 420, 32);
    return p;
}

}  // namespace

Tf_Orsena::Tf_Orsena(ui::TComponent* owner) : TFautoform(owner) {
    SetName("f_Orsena");
    SetCaption("Customer calibration");
    SetBounds(0, 0, 460, 330);
    SetColor(cback);
    sb_specialright = new ui::TScrollBox(this);
    sb_specialright->SetName("sb_specialright");
    sb_specialright->SetParent(this);
    sb_specialright->SetBounds(0, 0, 460, 190);
    cb_overcalib = new Tmcb(this);
    cb_overcalib->SetName("cb_overcalib");
    cb_overcalib->SetParent(sb_specialright);
    cb_overcalib->SetCaption("     overwrite calibs with");
    // The base form must not restore this tick, so an overwrite has to be chosen again each time.
    cb_overcalib->freg_read = aus;
    cb_overcalib->SetBounds(10, 10, 420, 30);
    evp_cal0 = pair(this, sb_specialright, "evp_cal0", "Cal0 A/B", 50);
    evp_cal1 = pair(this, sb_specialright, "evp_cal1", "Cal1 A/B", 92);
    evp_cal2 = pair(this, sb_specialright, "evp_cal2", "Cal2 A/B", 134);
    fr_pw = new ui::TPanel(this);
    fr_pw->SetName("fr_pw");
    fr_pw->SetParent(this);
    fr_pw->SetBounds(0, 195, 460, 60);
    fr_pw->SetCaption("");
    fr_pw->SetColor(cback);
    l_pw = new ui::TLabel(this);
    l_pw->SetName("l_pw");
    l_pw->SetParent(fr_pw);
    l_pw->SetCaption("Password");
    l_pw->Font().SetColor(cfont);
    l_pw->SetBounds(10, 18, 100, 24);
    e_pw = new ui::TEdit(this);
    e_pw->SetName("e_pw");
    e_pw->SetParent(fr_pw);
    e_pw->SetPasswordChar('*');
    e_pw->SetBounds(120, 14, 320, 30);
    b_save = new ui::TButton(this);
    b_save->SetName("b_save");
    b_save->SetParent(this);
    b_save->SetCaption("Save");
    b_save->SetBounds(10, 265, 200, 50);
    b_cancel = new ui::TButton(this);
    b_cancel->SetName("b_cancel");
    b_cancel->SetParent(this);
    b_cancel->SetCaption("Cancel");
    b_cancel->SetBounds(250, 265, 200, 50);
    b_save->OnClick = [this](ui::TObject*) { b_saveClick(); };
    b_cancel->OnClick = [this](ui::TObject*) {
        if (Modal())
            SetModalResult(ui::mrCancel);
        else
            Close();
    };
    // Clears the field at each show, so a password typed earlier is not left in the form.
    OnShow = [this](ui::TObject*) { e_pw->SetText(""); };
    SetVisible(false);
}

// State 0 means no attempt yet; b_saveClick sets 1 for a wrong password and 2 for an accepted one.
void Tf_Orsena::init() {
    orsena_state = 0;
    cb_overcalib->set_checked(false);
}

void Tf_Orsena::b_saveClick() {
    // An unset password matches nothing, not even an empty input.
    if (!u_secrets::matches(u_secrets::customer_password, e_pw->Text())) {
        orsena_state = 1;
        ui::MessageBox("Wrong\xB4password text", Caption(), ui::MB_OK);
        return;
    }
    orsena_state = 2;
    setvalues();
    if (Modal())
        SetModalResult(ui::mrOk);
    else
        Close();
    ui::MessageBox("ATTENTION!!!\rcalib values overwritten\rvalues in use until program exit",
                   Caption(), ui::MB_OK);
}

// The tick is passed on even when it is off, which switches an earlier overwrite off again. The
// pairs in the settings then keep their numbers, since the copy below is skipped.
void Tf_Orsena::setvalues() {
    if (!f_settings) return;
    f_settings->cb_overcalib->set_checked(cb_overcalib->get_checked());
    if (!cb_overcalib->get_checked()) return;
    const std::pair<Tevp*, Tevp*> pairs[] = {{evp_cal0, f_settings->evp_cal0},
                                             {evp_cal1, f_settings->evp_cal1},
                                             {evp_cal2, f_settings->evp_cal2}};
    for (auto [from, to] : pairs) {
        to->setvalue(1, from->getvalue(1));
        to->setvalue(2, from->getvalue(2));
    }
}

Tf_Orsena::~Tf_Orsena() {
    if (f_Orsena == this) f_Orsena = nullptr;
}
