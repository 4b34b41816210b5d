#include "toolwen_box.h"

#include "ui.h"

namespace tw {
void showException(const std::string& text) {
    ui::Application::Synchronize(
        [&] { ui::MessageDlgCaption("Toolwen Exception", text, ui::mtError, ui::mbOK); });
}
}  // namespace tw
