/*
 * Declares a number field that can be stepped and a pair built from two such fields. Callers
 * change state through indexed setters, and the inline functions named after properties forward to
 * them, so rounding and redrawing stay in one place. The index numbers differ between the classes:
 * setsingle(1) sets the maximum on Tev but the step on Tevp. Tevp also writes fincrement of its
 * edits directly, so a change to that field touches both classes.
 */
#pragma once
// Numeric value edit Tev (caption, edit field and up-down control) and the value pair Tevp.

#include <string>

#include "comctrls.h"
#include "flatstyle.h"
#include "uc_persist.h"
#include "uc_values.h"

class Tev : public ui::TWinControl {
    UI_CLASS(Tev)
    MV_REG_SWITCHES
  public:
    explicit Tev(ui::TComponent* owner);
    ~Tev() override;

    // True only while updown_click sets a value; it holds back valuechanged until the mouse button
    // is released.
    bool updown_on = false;
    ui::TNotifyEvent valuechanged;  // FOnvalChange
    // Target of the latest up-down click.
    float tmpvalue = 0;
    ui::TLabel* ftext = nullptr;
    ui::TUpDown* UpDown = nullptr;
    ui::TEdit* edit = nullptr;
    // Current value. While text is being typed it may lie outside the limits; take_input brings it
    // back.
    double fvalue = 0;
    double fincrement = 1.0;
    // Both limits are always applied, so equal limits pin the value to that one number.
    double fmin = 0, fmax = 0;
    int fborder = 0;
    // Zero or more is a number of decimals; a negative n selects exponent form with -n + 1
    // significant digits.
    int fanzstellen = 0;
    // Share of the width left after margins and up-down control that goes to the caption; unused
    // while the caption is empty.
    int fproz = 50;
    // Normal text colour, taken from the edit at construction and put back when red no longer
    // applies.
    ui::TColor Font_color = ui::clWindowText;
    bool fstepable = true;

    // 0 minimum, 1 maximum, 2 step, 3 value.
    void setsingle(int index, double value);
    double value() const { return fvalue; }
    double valmin() const { return fmin; }
    double valmax() const { return fmax; }
    double increment() const { return fincrement; }
    int get_rvalue() const;
    // 1 caption percent (below 95 only), 2 inner margin, 3 decimals; then refreshes.
    void setinteger(int index, int n);
    void settext(const std::string& s);
    std::string gettext() const;
    void setcolorvalue(ui::TColor c);
    ui::TColor getcolorvalue() const;
    void esetcolorvalue(ui::TColor c);
    ui::TColor egetcolorvalue() const;
    void set_bool(bool v);
    bool get_bool() const { return Enabled(); }
    void set_stepable(bool v);
    bool get_stepable() const { return fstepable; }
    void refresh();
    void refresh_it();
    void regwrite(bool raus, const std::string& section);
    // The text as the display shows the value.
    std::string formatValue(double v) const;

    // Property setters by name.
    void set_value(double v) { setsingle(3, v); }
    void set_valmin(double v) { setsingle(0, v); }
    void set_valmax(double v) { setsingle(1, v); }
    void set_increment(double v) { setsingle(2, v); }
    int proz() const { return fproz; }
    void set_proz(int n) { setinteger(1, n); }
    int border() const { return fborder; }
    void set_border(int n) { setinteger(2, n); }
    int anzstellen() const { return fanzstellen; }
    void set_anzstellen(int n) { setinteger(3, n); }

    void DoEnter() override;
    void DoExit() override;
    // Lays the children out.
    void layout();

  protected:
    void Resized() override;

  private:
    void edit_change();
    void take_input();
    void range_check();
    void key_down(uint16_t& key);
    void updown_click(ui::TUDBtnType b);
    // Set while layout runs or the constructor builds the children; layout returns at once then.
    bool inLayout_ = false;
};

class Tevp : public ui::TWinControl {
    UI_CLASS(Tevp)
    MV_REG_SWITCHES
  public:
    explicit Tevp(ui::TComponent* owner);
    ~Tevp() override;

    ui::TNotifyEvent value1changed;  // F1OnChange
    ui::TNotifyEvent value2changed;  // F2OnChange
    ui::TLabel* ftext = nullptr;
    int fborder = 0;
    int fproz = 50;
    // The "equal" box: while checked, edit 2 is disabled and follows edit 1.
    Tcb* fcb = nullptr;
    Tev* fval1 = nullptr;
    Tev* fval2 = nullptr;
    // Integer copies of the two values, halves rounded to even, taken in setvalue.
    int frval1 = 0, frval2 = 0;

    void setvalue(int index, double x);
    double getvalue(int index) const;
    // 1 step, 2 minimum, 3 maximum of both edits.
    void setsingle(int index, double x);
    double getsingle(int index) const;
    // 1 decimals, 2 caption percent, 3 inner margin.
    void setinteger(int index, int n);
    int getinteger(int index) const;
    // 1 edit 2 shown, 2 box shown, 3 box checked, 4 enabled.
    void setbool(int index, bool v);
    bool getbool(int index) const;
    void setcolor(int index, ui::TColor c);
    ui::TColor getcolor(int index) const;
    void setfontcol(ui::TColor c);
    ui::TColor getfontcol() const { return Font().Color(); }
    void settext(const std::string& s);
    std::string gettext() const;
    void refresh();
    void regwrite(bool raus, const std::string& section);

    double val1() const { return getvalue(1); }
    void set_val1(double v) { setvalue(1, v); }
    double val2() const { return getvalue(2); }
    void set_val2(double v) { setvalue(2, v); }
    bool cb_checked() const { return getbool(3); }
    void set_cb_checked(bool v) { setbool(3, v); }
    bool val2_visible() const { return getbool(1); }
    void set_val2_visible(bool v) { setbool(1, v); }
    bool cb_visible() const { return getbool(2); }
    void set_cb_visible(bool v) { setbool(2, v); }

    void fcbClick();
    void check_changed1();
    void check_changed2();
    void layout();

  protected:
    void Resized() override;

  private:
    bool inLayout_ = false;
};
