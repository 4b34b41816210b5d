#pragma once
// The message entry every part of the program reports through.

#include <cstdint>
#include <string>

#include "dialogs.h"
#include "seam.h"

namespace uf_def {

// The message window's entries, which the shell fills.
struct message_entries {
    seam<int32_t(bool, bool, const std::string&, const std::string&, ui::TMsgDlgType,
                 ui::TMsgDlgButtons)>
        show;
    seam<void()> hide;
    seam<bool()> shown;
    seam<int32_t()> result;
    seam<void()> clear_result;
    seam<bool()> modal;
};
inline constinit message_entries message_window{};
SEAM_LISTED_AS(message_show, message_window.show);
SEAM_LISTED_AS(message_hide, message_window.hide);
SEAM_LISTED_AS(message_shown, message_window.shown);
SEAM_LISTED_AS(message_result, message_window.result);
SEAM_LISTED_AS(message_clear_result, message_window.clear_result);
SEAM_LISTED_AS(message_modal, message_window.modal);

// Shows the message window with text and the buttons of the set (OK, Yes, No, Cancel); the
// title and the dialog type are taken for the callers' sake and not shown. Modal: 1 OK,
// 6 Yes, 7 No, 2 Cancel; non-modal: 0 at once. A message that comes while another waits for its
// answer is shown after it (a modal one or a note without buttons beside it).
inline int32_t mymessage(bool amodal, bool left, const std::string& title, const std::string& text,
                         ui::TMsgDlgType type, ui::TMsgDlgButtons buttons) {
    return message_window.show(amodal, left, title, text, type, buttons);
}
// Hides a non-modal message (a note beside a waiting one first); what waited follows.
inline void mymessage_hide() {
    message_window.hide();
}
// True while the message window is shown.
inline bool mymessage_shown() {
    return message_window.shown();
}
// The button the message window last answered with (0 without the window).
inline int32_t mymessage_result() {
    return message_window.result();
}
// Forgets that answer.
inline void mymessage_clear_result() {
    message_window.clear_result();
}
// True while the message window waits modal.
inline bool mymessage_modal() {
    return message_window.modal();
}

}  // namespace uf_def
