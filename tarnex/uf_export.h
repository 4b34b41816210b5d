#pragma once
// The export window (created at start-up, freed at shutdown).

#include "uc_autoform.h"

class Tf_export : public TFautoform {
public:
    explicit Tf_export(ui::TComponent* owner);
    ~Tf_export() override;
};

extern Tf_export* f_export;
