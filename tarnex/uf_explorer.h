#pragma once
// The file explorer window (created at start-up, freed at shutdown).

#include "uc_autoform.h"

class Tf_explorer : public TFautoform {
public:
    explicit Tf_explorer(ui::TComponent* owner);
    ~Tf_explorer() override;
};

extern Tf_explorer* f_explorer;
