#pragma once
// Value panel Tsv, check-box panel Tmcb, panel button Tbp and the persisted standard controls
// Tcb, Trg and Tb.

#include <string>

#include "flatstyle.h"
#include "uc_persist.h"

// Three labels side by side or stacked, with an optional colour strip at the left.
class Tsv : public TFlatPanel {
    UI_CLASS(Tsv)
    MV_REG_SWITCHES
  public:
    explicit Tsv(ui::TComponent* owner);

    ui::TLabel* fl_na = nullptr;
    ui::TLabel* fl_v1 = nullptr;
    ui::TLabel* fl_v2 = nullptr;
    TFlatPanel* farbp = nullptr;
    TFlatPanel* mainp = nullptr;
    int fproz = 35;
    int fborder = 0;
    int foldb = 0;
    bool fneben = true;
    bool fl2_visible = true;
    bool fcoloractiv = true;
    bool ffarbpanel_visible = false;
    ui::TColor ffarbpanel_color = ui::clBtnFace;
    int ffarbpanel_randv = 0;
    int ffarbpanel_randh = 0;
    int ffarbpanel_width = 5;

    void settext(int index, const std::string& text);
    std::string gettext(int index) const;
    void setcolor(int index, ui::TColor c);
    ui::TColor getcolor(int index) const;
    void setAlignment(int index, ui::TAlignment a);
    ui::TAlignment getAlignment(int index) const;
    void setinteger(int index, int n);
    void setbool(int index, bool v);
    void clear_txt();
    void refresh();
    void regwrite(bool raus, const std::string& section);

    // Property accessors.
    std::string l0_text() const { return gettext(0); }
    void set_l0_text(const std::string& s) { settext(0, s); }
    std::string l1_text() const { return gettext(1); }
    void set_l1_text(const std::string& s) { settext(1, s); }
    std::string l2_text() const { return gettext(2); }
    void set_l2_text(const std::string& s) { settext(2, s); }
    int proz() const { return fproz; }
    void set_proz(int n) { setinteger(1, n); }
    bool l2_visible() const { return fl2_visible; }
    void set_l2_visible(bool v) { setbool(1, v); }
    bool nebeneinander() const { return fneben; }
    void set_nebeneinander(bool v) { setbool(2, v); }
    bool farbpanel_visible() const { return ffarbpanel_visible; }
    void set_farbpanel_visible(bool v) { setbool(4, v); }
    ui::TColor farbpanel_color() const { return getcolor(3); }
    void set_farbpanel_color(ui::TColor c) { setcolor(3, c); }

  protected:
    void Resized() override;

  private:
    ui::TLabel* label(int index) const;
    void layout();
    bool inLayout_ = false;
};

// A flat panel carrying a check box; a click anywhere on it toggles the box.
class Tmcb : public TFlatPanel {
    UI_CLASS(Tmcb)
    MV_REG_SWITCHES
  public:
    explicit Tmcb(ui::TComponent* owner);

    ui::TCheckBox* cb = nullptr;
    int frand = 0;
    ui::TAlignment falignrand = ui::taLeftJustify;
    // Raised with the Tmcb as sender after every change of the box.
    ui::TNotifyEvent onclick;

    bool get_checked() const { return cb->Checked(); }
    void set_checked(bool v) { cb->SetChecked(v); }
    void set_ralign(ui::TAlignment a);
    void set_rand(int n);
    ui::TFont& get_font() { return Font(); }
    void set_font(const ui::TFont& f) { Font().Assign(f); }
    void regwrite(bool raus, const std::string& section);

    void Click() override;
    void DblClick() override;
};

// A flat panel used as a two-state button; OnClick follows the toggle.
class Tbp : public TFlatPanel {
    UI_CLASS(Tbp)
    MV_REG_SWITCHES
  public:
    explicit Tbp(ui::TComponent* owner);

    ui::TColor fcolor = ui::clWindowText;
    bool fenabled = true;
    bool fchecked = false;
    std::string fcaption_checked, fcaption_notchecked;

    bool checked() const { return fchecked; }
    void set_checked(bool v);
    bool enabled() const { return fenabled; }
    void set_enabled(bool v);
    void set_captions(const std::string& checkedText, const std::string& notCheckedText);
    void regwrite(bool raus, const std::string& section);

    // Toggles checked, then raises OnClick.
    void Click() override;
};

class Tcb : public ui::TCheckBox {
    UI_CLASS(Tcb)
    MV_REG_SWITCHES
  public:
    explicit Tcb(ui::TComponent* owner) : ui::TCheckBox(owner) {}
    void regwrite(bool raus, const std::string& section);
};

class Trg : public ui::TRadioGroup {
    UI_CLASS(Trg)
    MV_REG_SWITCHES
  public:
    explicit Trg(ui::TComponent* owner) : ui::TRadioGroup(owner) {}
    void regwrite(bool raus, const std::string& section);
};

// Bitmap button; its switches are accepted and it stores nothing.
class Tb : public ui::TBitBtn {
    UI_CLASS(Tb)
    MV_REG_SWITCHES
  public:
    explicit Tb(ui::TComponent* owner) : ui::TBitBtn(owner) {}
};
