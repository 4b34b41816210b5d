// The error message box of the SDK's windows and its service form.
#pragma once

#include <cstdint>
#include <string>

inline constexpr const char* kQurimCaption = "!!!Qurim Exception!!!";
// One blank, "Undefined STM version identity: " and the identity.
std::string UndefinedIdentityText(int32_t identity);

namespace adc {
// The error message box without owner window, caption "!!!Qurim Exception!!!"; not while quiet.
void ShowQurimBox(const std::string& text);
}  // namespace adc
