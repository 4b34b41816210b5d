#pragma once
// The message entry every part of the program reports through.

#include <cstdint>
#include <string>

#include "dialogs.h"

namespace uf_def {

// Shows the message window with text and the buttons of the set (OK, Yes, No, Cancel); the
// title and the dialog type are taken for the callers' sake and not shown. Modal: 1 OK,
// 6 Yes, 7 No, 2 Cancel; non-modal: 0 at once. A message that comes while another waits for its
// answer is shown after it (a modal one or a note without buttons beside it).
int32_t mymessage(bool amodal, bool left, const std::string& title, const std::string& text,
                  ui::TMsgDlgType type, ui::TMsgDlgButtons buttons);
// Hides a non-modal message (a note beside a waiting one first); what waited follows.
void mymessage_hide();
// True while the message window is shown.
bool mymessage_shown();
// The button the message window last answered with (0 without the window).
int32_t mymessage_result();
// Forgets that answer.
void mymessage_clear_result();
// True while the message window waits modal.
bool mymessage_modal();

}  // namespace uf_def
