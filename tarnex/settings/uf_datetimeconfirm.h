#pragma once
// The confirmation of date and time shown at every start in device mode: "Confirm" closes
// it, "Change" opens the set-time form.

#include "extctrls.h"
#include "stdctrls.h"
#include "uc_autoform.h"

class Tf_datetimeconfirm : public TFautoform {
  public:
    explicit Tf_datetimeconfirm(ui::TComponent* owner);
    ~Tf_datetimeconfirm() override;

    ui::TPanel* p_caption = nullptr;
    ui::TPanel* p_main = nullptr;
    ui::TPanel* p_datetime = nullptr;
    ui::TLabel* l_time = nullptr;
    ui::TLabel* l_date = nullptr;
    ui::TPanel* p_buttons = nullptr;
    ui::TButton* b_change = nullptr;
    ui::TButton* b_confirm = nullptr;
    ui::TTimer* Timer = nullptr;

    void TimerTimer();
    void b_changeClick();

  private:
    void arrange();
};

extern Tf_datetimeconfirm* f_datetimeconfirm;
