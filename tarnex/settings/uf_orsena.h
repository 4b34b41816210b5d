#pragma once
// The customer calibration form: behind the customer password (compared with the secret
// store), the three probe calibration pairs of the settings are overwritten for the run.

#include <cstdint>

#include "stdctrls.h"
#include "uc_autoform.h"
#include "uc_ev.h"
#include "uc_values.h"

class Tf_Orsena : public TFautoform {
  public:
    explicit Tf_Orsena(ui::TComponent* owner);
    ~Tf_Orsena() override;

    ui::TButton* b_save = nullptr;
    ui::TButton* b_cancel = nullptr;
    ui::TScrollBox* sb_specialright = nullptr;
    Tmcb* cb_overcalib = nullptr;
    Tevp* evp_cal0 = nullptr;
    Tevp* evp_cal1 = nullptr;
    Tevp* evp_cal2 = nullptr;
    ui::TPanel* fr_pw = nullptr;
    ui::TLabel* l_pw = nullptr;
    ui::TEdit* e_pw = nullptr;
    uint8_t orsena_state = 0;

    void init();
    void b_saveClick();
    void setvalues();
};

extern Tf_Orsena* f_Orsena;
