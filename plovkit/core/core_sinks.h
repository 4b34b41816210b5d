// The places the core reports to and reads from above it: the log window, the control panel's
// USB timeout entry and the service form. The units that own them fill these in as they load;
// an empty entry is a window or form that is not there.
#pragma once

#include <cstdint>
#include <string>

namespace Globalvariables {

struct CoreSinks {
    void (*log)(const std::string& text) = nullptr;
    // The control panel's USB timeout text; false when no panel is open.
    bool (*usbTimeoutText)(std::string& text) = nullptr;
    bool (*setUsbTimeoutText)(const std::string& text) = nullptr;
    // The form shows a parameter array the board sent.
    void (*paramsRead)(const uint8_t* params) = nullptr;
    void (*stopMeasuring)() = nullptr;
    void (*disconnect)() = nullptr;
};

extern constinit CoreSinks coreSinks;

}  // namespace Globalvariables
