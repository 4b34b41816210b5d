#pragma once
// The program's shared colours and its message entry: every result, warning, error and
// question of the main program goes through mymessage.

#include <cstdint>
#include <string>

#include "dialogs.h"
#include "graphics.h"

// Program colours (blue-green-red values).
inline constexpr int32_t cback = 0x222222;
inline constexpr int32_t cfont = 0xCCCCCC;
inline constexpr int32_t cwarn = 0x2A51F9;
inline constexpr int32_t cfilter = 0xFF00FF;
// Channel colour set A, given as red, green, blue.
inline constexpr int32_t rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }
inline constexpr int32_t cola1 = rgb(0, 128, 192);
inline constexpr int32_t cola2 = rgb(255, 0, 0);
inline constexpr int32_t cola3 = rgb(0, 128, 0);
inline constexpr int32_t cola4 = rgb(255, 255, 0);

namespace uf_def {

// Shows the message window with text and the buttons of the set (OK, Yes, No, Cancel); the
// title and the dialog type are taken for the callers' sake and not shown. Modal: 1 OK,
// 6 Yes, 7 No, 2 Cancel; non-modal: 0 at once.
int32_t mymessage(bool amodal, bool left, const std::string& title, const std::string& text,
                  ui::TMsgDlgType type, ui::TMsgDlgButtons buttons);
// Hides a non-modal message window.
void mymessage_hide();

}  // namespace uf_def
