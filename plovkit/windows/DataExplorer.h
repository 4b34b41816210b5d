#pragma once
// TFormDebugDataExplorer: the expert data explorer; here its GUI log entry point.

#include <atomic>
#include <string>

#include "LogGUI.h"
#include "ui.h"

class TFormDebugDataExplorer : public ui::TForm {
public:
    explicit TFormDebugDataExplorer(ui::TComponent* owner);

    TFormGuiLog GuiLog{this};
    std::atomic<bool> LogHeld{false};

    // Adds the text to the log unless held; from another thread it is handed to the GUI
    // thread without waiting.
    void AppendLog(const char* text);
    void SetLogHold(bool hold) { LogHeld.store(hold); }
    // The log's line limit from the control panel.
    void ReadLogLineLimit();
};

// The one explorer window; null until the service window opens it.
extern TFormDebugDataExplorer* FormDebugDataExplorer;
