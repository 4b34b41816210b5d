// Creation and teardown of the SDK's windows, and the least forms of the windows whose own
// units come later (wait bar).
#pragma once

#include "HdrRawDataExplorer.h"
#include "RvGrid.h"
#include "forms.h"

class TRvWaitbar : public ui::TForm {
public:
    explicit TRvWaitbar(ui::TComponent* owner);
};

extern TRvWaitbar* RvWaitbar;

// Creates the wait bar, the control panel, the hidden main form (which reads the parameter set
// file), the grid window and the header and raw explorer, once; none of them is shown.
void CreateSdkWindows();
// Hides and frees the windows (without closing them, so nothing is saved) and empties their
// references; the header and raw explorer lives until the library is unloaded.
void DestroySdkWindows();
