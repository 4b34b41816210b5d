#pragma once
// One board's panel of the live window: the time view, the frequency view and the three
// diagnostic lines.

#include "forms.h"
#include "scope.h"
#include "stdctrls.h"

class Tfr_livescope : public ui::TFrame {
  public:
    explicit Tfr_livescope(ui::TComponent* owner);

    ui::TScope* scope1 = nullptr;  // time view, left
    ui::TScope* Scope2 = nullptr;  // frequency view, the rest
    ui::TMemo* Memo = nullptr;     // diagnostic text, 80 high

    // No inner margin; the time view to the left, the frequency view filling the rest.
    void init();
};
