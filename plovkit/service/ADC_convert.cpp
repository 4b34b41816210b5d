// The form's binding of the current build's conversion arrays.
#include "ADC.h"
#include "Globalvariables.h"

void TMainForm::BindParameterArrays() {
    Globalvariables::BindParameterArrayPointers();
    Globalvariables::ClearParameterArrays();
    GetAllParamFromUiFields();
    cvtUiInput2UsbArray();
}
