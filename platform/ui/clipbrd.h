#pragma once
// The clipboard and the default beep. Headless the clipboard keeps its text in the process and
// beeps are only counted; with a view the system's clipboard and bell are used.

#include <string>

#include "ui_types.h"

namespace ui {

class UI_API TClipboard {
  public:
    void Open() {}
    void Close() {}
    void Clear();
    std::string AsText() const;
    void SetAsText(const std::string& text);
};

UI_API TClipboard& Clipboard();

// The default system beep.
UI_API void MessageBeep();
// Beeps since the process started.
UI_API int BeepCount();

}  // namespace ui
