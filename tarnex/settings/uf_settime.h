#pragma once
// The touch form that sets the system date and time with two spinner wheels (day, month,
// year; hour, minute, second). Live, the wheels follow the clock; a touch puts the form into
// the edit state until "Reset" or a set.

#include <cstdint>
#include <string>
#include <vector>

#include "comctrls.h"
#include "extctrls.h"
#include "stdctrls.h"
#include "touch.h"
#include "uc_autoform.h"

class Tf_settime : public TFautoform {
  public:
    explicit Tf_settime(ui::TComponent* owner);
    ~Tf_settime() override;

    ui::TPanel* p_main = nullptr;
    ui::TPanel* p_date = nullptr;
    ui::TSpinner* spinner_date = nullptr;
    ui::TStatusBar* SB_date = nullptr;
    ui::TPanel* p_buttons = nullptr;
    ui::TButton* b_refresh = nullptr;
    ui::TButton* b_setdatetime = nullptr;
    ui::TButton* b_exit = nullptr;
    ui::TPanel* p_time = nullptr;
    ui::TSpinner* spinner_time = nullptr;
    ui::TStatusBar* sb_time = nullptr;
    ui::TLabel* l_caption = nullptr;
    ui::TTimer* Timer1 = nullptr;
    double difnow = 0;  // system time (UTC) minus local time at the last tick, in days

    void timeron(bool an);
    // The size from the command line: the first two parameters, when positive whole numbers,
    // give width and height, each at least 600.
    void size_from(const std::vector<std::string>& args);
    void Timer1Timer();
    // Sets the clock from the wheels; false (after the message) when it was not set.
    bool b_setdatetimeClick();

  private:
    void arrange();
    int aw_ = 600, ah_ = 600;
    int lastms_ = 0;
};

extern Tf_settime* f_settime;

namespace uf_settime {
inline constexpr int minw = 600, minh = 600;
void set_margins(ui::TPanel* panel, int horizontal, int vertical);
// Sets the system clock to the UTC day number; 0 or the errno of the refusal.
int set_system_time_utc(double utcdays);
}  // namespace uf_settime
