#include "uf_def.h"

#include "uf_message.h"

namespace uf_def {

int32_t mymessage(bool amodal, bool left, const std::string& title, const std::string& text,
                  ui::TMsgDlgType type, ui::TMsgDlgButtons buttons) {
    if (!f_message) f_message = new Tf_message(nullptr);
    return f_message->show_its(amodal, left, title, text, type, buttons);
}

void mymessage_hide() {
    if (f_message && !f_message->modal) f_message->Hide();
}

}  // namespace uf_def
