#pragma once
// What the detector binds at load: Runvel's list and the result library Ovap. A missing
// library or name leaves its pointer empty and the call is skipped.

#include <cstdint>

namespace bdbind {

using OvapCalc = int32_t (*)(int32_t slot);
using AdMsgDlg = int32_t (*)(const char* caption, const char* text, int32_t icon, int32_t buttons);

struct Bound {
    OvapCalc ovapCalc = nullptr;
    AdMsgDlg adMsgDlg = nullptr;
};

const Bound& bound();

}  // namespace bdbind
