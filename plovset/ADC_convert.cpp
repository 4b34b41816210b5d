// The form's start of the older build's conversion library.
#include "ADC.h"
#include "Globalvariables.h"
#include "vexconvert.h"

// Starts the library, takes its four arrays and clears them; nothing is read or converted:
// the arrays stay zero until the first update cycle or parameter read.
void TMainForm::InitParameterArrays() {
    SetLastResult(ConvertInit());
    Globalvariables::BindParameterArrayPointers();
    Globalvariables::ClearParameterArrays();
}
