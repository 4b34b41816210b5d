// The connector buttons of the service main form by board family.

#include "ADC.h"

void TMainForm::ConfigConnectorSelection(int32_t identity) {
    bool second = false;
    switch (identity) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 6:
            second = false;
            break;
        case 5:
        case 7:
            second = true;
            break;
        default:
            return;
    }
    rbConnector1.SetEnabled(true);
    rbConnector2.SetEnabled(second);
    rbConnector3.SetEnabled(false);
    rbConnector1.SetChecked(true);
}
