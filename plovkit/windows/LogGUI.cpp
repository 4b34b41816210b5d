#include "LogGUI.h"

TFormGuiLog::TFormGuiLog(ui::TComponent* owner) : ui::TFrame(owner) {
    SetName("GuiLog");
    SetBounds(0, 0, 958, 423);
    AdvMemoLog.SetName("AdvMemoLog");
    AdvMemoLog.SetParent(this);
    AdvMemoLog.SetAlign(ui::alClient);
    AdvMemoLog.SetReadOnly(true);
    AdvMemoLog.SetWordWrap(false);
    AdvMemoLog.Font().SetName("COURIER NEW");
    AdvMemoLog.Font().SetHeight(13);
    AdvMemoLog.OnDblClick = [this](ui::TObject* s) { AdvMemoLogDblClick(s); };
}

void TFormGuiLog::AddLine(const std::string& text) {
    ui::TStringList& lines = AdvMemoLog.Lines();
    if (LineLimit >= 1 && lines.Count() >= LineLimit) lines.Clear();
    lines.Add(text);
    AdvMemoLog.ScrollToEnd();
}

void TFormGuiLog::AdvMemoLogDblClick(ui::TObject*) {
    AdvMemoLog.Lines().Clear();
}
