#include "QurimBox.h"

#include "Globalvariables.h"
#include "dialogs.h"

std::string UndefinedIdentityText(int32_t identity) {
    return " Undefined STM version identity: " + std::to_string(identity);
}

namespace adc {

void ShowQurimBox(const std::string& text) {
    if (!Globalvariables::QuietFlag.load())
        ui::MessageBox(text, kQurimCaption, ui::MB_OK | ui::MB_ICONERROR);
}

}  // namespace adc
