#pragma once
// Collapsible panel Tcollapse (placed as Tcp), switch button Tbswitch, flat push button
// Tfbutton and the label turned by 90 degrees TVerticalLabel.

#include <string>

#include "extctrls.h"
#include "flatstyle.h"
#include "uc_persist.h"

class Tcollapse : public TFlatPanel {
    UI_CLASS(Tcollapse)
  public:
    explicit Tcollapse(ui::TComponent* owner);
    ~Tcollapse() override;

    ui::TNotifyEvent Oncollapse;  // FOncollapse
    int FExpandedHeight = 0;
    ui::TTimer* FCloseUpTimer = nullptr;
    int FAutoCloseTime = 1500;
    std::string Fheadestring;
    bool IsCollapsed = false;
    bool StayOpen = false;
    bool FAutoClose = false;
    bool fcollapsenabeled = true;
    uint8_t fborder = 0;
    ui::TRect pad{0, 0, 0, 0};
    TFlatPanel* HeaderPanel = nullptr;
    ui::TSpeedButton* Collapser = nullptr;

    void setCollapse(bool v);
    bool Collapsed() const { return IsCollapsed; }
    void CloseUp();
    void PullDown();
    void CollapserClick(ui::TObject* sender);
    void OnAutoClose(bool v);
    bool AutoClose() const { return FAutoClose; }
    void SetAutoCloseTime(int ms);
    int AutoCloseTime() const { return FAutoCloseTime; }
    void Setheadercaption(const std::string& text);
    const std::string& headercaption() const { return Fheadestring; }
    ui::TFont& getheaderfont() { return HeaderPanel->Font(); }
    void setheaderfont(const ui::TFont& f);
    ui::TColor getheadercolor() const { return HeaderPanel->Color(); }
    void setheadercolor(ui::TColor c);
    void setCollapseenabled(bool v);
    bool Collapsedenabled() const { return fcollapsenabeled; }
    void set_enabled(bool v);
    bool get_enabled() const { return Enabled(); }
    // Re-applies the state so that header and heights are recomputed.
    void resize();
    void regwrite(bool raus, const std::string& section);

    // The mouse entered or left the panel (auto-close).
    void MouseEnter();
    void MouseLeave();
    // What the paint does before the panel's own drawing: header button and header text.
    void paint_header();

  protected:
    void Paint() override;
    void Resized() override;

  private:
    void closeUpTimer();
    bool created_ = false;
    bool inResize_ = false;
};

class Tcp : public Tcollapse {
    UI_CLASS(Tcp)
  public:
    explicit Tcp(ui::TComponent* owner);
};

class Tbswitch : public TFlatSpeedButton {
    UI_CLASS(Tbswitch)
    MV_REG_SWITCHES
  public:
    explicit Tbswitch(ui::TComponent* owner);

    bool fenabled = true;
    std::string fcaption_checked;  // capt_check
    std::string fcaption_notchecked;
    bool fswitch = false;     // switch
    int Margin = -1;          // glyph margin; -1 centres
    ui::TNotifyEvent onleer;  // a spare event the button never raises itself

    void show_checked();
    void set_enabled(bool v);
    bool get_enabled() const { return fenabled; }
    // Press and release as a click by program.
    void Mouseclick(ui::TMouseButton button, ui::TShiftState shift, int x, int y);

    const std::string& capt_check() const { return fcaption_checked; }
    void set_capt_check(const std::string& s) { fcaption_checked = s; }
    bool get_switch() const { return fswitch; }
    void set_switch(bool v) { fswitch = v; }
};

class Tfbutton : public TFlatButton {
    UI_CLASS(Tfbutton)
    MV_REG_SWITCHES
  public:
    explicit Tfbutton(ui::TComponent* owner);

    ui::TColor fcolor = ui::clWindowText;
    bool fenabled = true;

    void show_checked();
    void Click() override;
    void doclick();
    void set_enabled(bool v);
    bool get_enabled() const { return fenabled; }
    void myrepaint() { show_checked(); }
};

// A label drawn reading upwards; it always fits its text.
class TVerticalLabel : public ui::TLabel {
    UI_CLASS(TVerticalLabel)
  public:
    explicit TVerticalLabel(ui::TComponent* owner);
    // Escapement of the drawing font in tenths of a degree.
    int Escapement() const { return escapement_; }
    // Measures (and unless calcRect draws) the caption; the label takes the text's size.
    void DoDrawText(bool calcRect);
    void PaintTo(ui::Painter& p) override;
    bool PaintsCaption() const override { return true; }

  private:
    void fontChanged();
    int escapement_ = 0;
};
