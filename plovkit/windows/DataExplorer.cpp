#include "DataExplorer.h"

#include "ControlPanelDlg.h"

TFormDebugDataExplorer* FormDebugDataExplorer = nullptr;

TFormDebugDataExplorer::TFormDebugDataExplorer(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("FormDebugDataExplorer");
    SetCaption("Qurim Expert Data Explorer");
    SetBounds(0, 0, 907, 627);
    GuiLog.SetParent(this);
    GuiLog.SetAlign(ui::alClient);
    GuiLog.AdvMemoLog.Lines().Clear();
    ReadLogLineLimit();
    LogHeld.store(false);
    GuiLog.AdvMemoLog.Lines().Clear();
}

void TFormDebugDataExplorer::ReadLogLineLimit() {
    TCtrlPanelDlg* panel = CtrlPanelDlg;
    if (!panel) return;
    if (panel->checkbox_max_lines_for_clear_log.Checked())
        GuiLog.LineLimit =
            static_cast<int32_t>(ui::StrToInt(panel->edit_max_lines_for_clear_log.Text()));
    else
        GuiLog.LineLimit = 0;
}

void TFormDebugDataExplorer::AppendLog(const char* text) {
    if (LogHeld.load()) return;
    std::string line = text ? text : "";
    if (ui::Application::IsGuiThread()) {
        GuiLog.AddLine(line);
        return;
    }
    ui::Application::Queue([line = std::move(line)] {
        if (FormDebugDataExplorer) FormDebugDataExplorer->GuiLog.AddLine(line);
    });
}
