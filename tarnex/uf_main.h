#pragma once
// The main form: its device auto-refresh switch.

#include "uc_autoform.h"
#include "uc_collapse.h"

class Tf_main : public TFautoform {
public:
    explicit Tf_main(ui::TComponent* owner);

    Tbswitch* bs_proberefresh = nullptr;  // "Probe Auto Refresh", group 3
};

extern Tf_main* f_main;
