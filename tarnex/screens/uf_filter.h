#pragma once
// The filter window: the choice of how the calculation treats EMD disturbances (off, detect,
// delete). It is shown while a "Filter" button is down and hides itself after a choice or a
// few seconds; on hiding it puts the choice into the option grid, onto both "Filter" buttons
// and, while threads run, into the calculation and the comment window.

#include <cstdint>

#include "extctrls.h"
#include "mv_datetime.h"
#include "uc_autoform.h"
#include "uc_collapse.h"

class TTrx;

class Tf_filter : public TFautoform {
  public:
    explicit Tf_filter(ui::TComponent* owner);
    // The measurement system the screen shows and works on.
    void set_engine(TTrx* engine) { engine_ = engine; }

    Tbswitch* b_filter1 = nullptr;  // "EMD detect"
    Tbswitch* b_filter2 = nullptr;  // "EMD delete"
    Tbswitch* b_filter0 = nullptr;  // "Filter off"
    ui::TTimer* showtimer = nullptr;
    TDateTime starttime = 0;
    int32_t oldstat = 0;

    // 0 off, 1 detect, 2 delete.
    int32_t choice() const;
    void FormShow(ui::TObject* sender);
    void FormHide(ui::TObject* sender);
    void showtimerTimer(ui::TObject* sender);
    void b_filterClick(ui::TObject* sender);

  private:
    bool hiding_ = false;
    TTrx* engine_ = nullptr;
};

extern Tf_filter* f_filter;
