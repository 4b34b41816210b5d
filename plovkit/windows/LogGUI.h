#pragma once
// TFormGuiLog: the memo frame of the service window's running text log.

#include <cstdint>
#include <string>

#include "ui.h"

class TFormGuiLog : public ui::TFrame {
  public:
    explicit TFormGuiLog(ui::TComponent* owner);

    ui::TMemo AdvMemoLog{this};
    // Most lines the memo keeps before it is emptied; below 1 no limit.
    int32_t LineLimit = 200;

    // Empties the memo when it holds LineLimit lines, then appends the text.
    void AddLine(const std::string& text);
    void AdvMemoLogDblClick(ui::TObject* sender);
};
