#pragma once
// The report window (created at start-up, freed at shutdown).

#include "uc_autoform.h"

class Tf_report : public TFautoform {
public:
    explicit Tf_report(ui::TComponent* owner);
    ~Tf_report() override;
};

extern Tf_report* f_report;
