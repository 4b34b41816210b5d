// Creation and teardown of the SDK's windows.
#pragma once

#include "HdrRawDataExplorer.h"
#include "RvGrid.h"
#include "WaitbarGUI2.h"
#include "forms.h"

extern TRvWaitbar* RvWaitbar;

// Creates the wait bar, the control panel, the hidden main form (which reads the parameter set
// file), the grid window and the header and raw explorer, once; none of them is shown.
void CreateSdkWindows();
// Hides and frees the windows (without closing them, so nothing is saved) and empties their
// references; the header and raw explorer lives until the library is unloaded.
void DestroySdkWindows();
