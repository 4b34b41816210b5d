#pragma once
// TFormDebugDataExplorer: the expert data explorer. Two grids (the float user parameter record
// with its names, the timing chart of the board parameter array), the GUI log, exports of the
// grids, values and log, a screenshot, the raw-file header reader, byte tools and help texts.

#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "HwParam.h"
#include "LogGUI.h"
#include "ui.h"

class TFormDebugDataExplorer : public ui::TForm {
    UI_CLASS(TFormDebugDataExplorer)
  public:
    // Throws the control panel's conversion error when its log line limit is no whole number.
    explicit TFormDebugDataExplorer(ui::TComponent* owner);
    // Clears FormDebugDataExplorer when it names this window.
    ~TFormDebugDataExplorer() override;

    // Rows of the UI parameter grid below its title, one per element of the float record.
    static constexpr int kUiParamRows = 38;

    ui::TMainMenu DataExplorerMenu{this};
    ui::TMenuItem File1{this}, Refresh{this}, N1{this}, SaveLogMemototxtFile{this},
        SaveUiParamXls{this}, SaveUiParamValuesTxt{this}, SaveUsbArrayXls{this}, screenshot{this},
        N2{this}, Readrawvo2Header{this}, N3{this}, Exit{this};
    ui::TMenuItem Edit1{this}, ClearAllTables{this}, ClearLog{this};
    ui::TMenuItem View1{this}, ShowOutputArray{this}, ShowLogging{this}, ShowUsbByteArray{this},
        N4{this}, HexByteArrayBeautifier{this}, DecByteArrayBeautifier{this}, N5{this},
        ShowUlvernUi{this};
    ui::TMenuItem Help1{this}, N256BytesUsbDataArray{this}, ProbeArrayDesc{this},
        HSConfimCode{this};
    ui::TToolBar ToolBar{this};
    ui::TToolButton ToolButtonShowOutputArray{this}, ToolButton1{this}, ToolButtonShowLogging{this},
        ToolButton2{this};
    ui::TStatusBar StatusBar{this};
    ui::TStringGrid SGUiInput{this};
    ui::TStringGrid SGUsbArray{this};
    TFormGuiLog GuiLog{this};
    ui::TGridExcelIO AdvGridExcelIO{this};
    ui::TSaveDialog SaveDialog{this};
    ui::TOpenDialog OpenDialog{this};
    ui::TInputTaskDialog AdvArrayInputTaskDialog{this};

    std::atomic<bool> LogHeld{false};

    // ---- log (the log view, the entry point and its hold) ----
    // Adds the text to the log unless held; from another thread it is handed to the GUI
    // thread without waiting.
    void AppendLog(const char* text);
    void SetLogHold(bool hold) { LogHeld.store(hold); }
    // The log's line limit from the control panel.
    void ReadLogLineLimit();
    void ShowLogView();
    void ShowLoggingClick(ui::TObject* sender);

    // ---- the two grids ----
    void DisplayOutputArrayMode();
    void ShowOutputArrayClick(ui::TObject*) { DisplayOutputArrayMode(); }
    void DisplaySGUiParamName();
    // values: the float user parameter record (at least 38 values); null changes nothing.
    void DisplaySGUiParamValue(const float* values);
    void ClearSGUiInput();
    void ClearSGUsbArray();
    // Rows from 2 on: one per chart entry (number, name, rounded value, bytes, action).
    void DisplayTimingChart(const std::vector<THwParam>& entries);
    // The text of a row's value: as is, or rounded to hundredths for the rows that say so.
    static std::string UiParamValueText(int row, float value, char decimalSeparator);
    static const char* UiParamName(int row);

    // ---- File menu ----
    void RefreshClick(ui::TObject* sender);
    void ExitClick(ui::TObject*) { Close(); }
    void SaveUiParamXlsClick(ui::TObject* sender);
    void SaveUsbArrayXlsClick(ui::TObject* sender);
    void SaveUiParamValuesTxtClick(ui::TObject* sender);
    void SaveLogMemototxtFileClick(ui::TObject* sender);
    void screenshotClick(ui::TObject* sender);
    void Readrawvo2HeaderClick(ui::TObject* sender);
    static std::string LogMemoFileName(int year, int month, int day, int hour, int minute,
                                       int second, int ms);
    static std::string ScreenshotFileName(int year, int month, int day, int hour, int minute,
                                          int second, int ms);
    // One listing line of a chart entry: five fields padded to 20, 10, 10, 12 and 10 characters.
    static std::string HeaderListingLine(const THwParam& e, char decimalSeparator);

    // ---- Edit and View menus: byte tools ----
    void ClearAllTablesClick(ui::TObject* sender);
    void ClearLogClick(ui::TObject* sender);
    void ShowUsbByteArrayClick(ui::TObject* sender);
    void DecByteArrayBeautifierClick(ui::TObject*) { ByteArrayBeautifier(10); }
    void HexByteArrayBeautifierClick(ui::TObject*) { ByteArrayBeautifier(16); }
    void ShowUlvernUiClick(ui::TObject*);
    void DisplaySGUsbParamName() {}
    void OpenGaussianFitClick(ui::TObject*) {}
    void ShowExpertPlotClick(ui::TObject* sender);
    void FormKeyDown(ui::TObject* sender, uint16_t& key, ui::TShiftState shift);
    // The 89 lines of the byte listing of a 256-byte parameter array.
    static std::vector<std::string> ByteListing(const uint8_t* paraArr);
    // The values a beautifier reads from the typed text in that base.
    static std::vector<int32_t> ParseByteList(const std::string& text, int base);

    // ---- Help menu: reference texts ----
    void N256BytesUsbDataArrayClick(ui::TObject* sender);
    void ProbeArrayDescClick(ui::TObject* sender);
    void HSConfimCodeClick(ui::TObject* sender);
    static std::string UsbDataArrayText();
    static std::string ProbeArrayText();
    static std::string ErrorCodeText();

  private:
    void BuildMenu();
    void SaveGridXls(ui::TStringGrid& grid, const char* fileName);
    void ByteArrayBeautifier(int base);
};

// The one explorer window; null until the service window opens it.
extern TFormDebugDataExplorer* FormDebugDataExplorer;

// The explorer's UI parameter grid from the SDK's float record (first emptied when asked), when
// the explorer exists. From another thread a copy of the record goes to the GUI thread; the
// call does not wait for it.
void ExplorerShowUiParams(bool clearFirst);
// The explorer's USB array grid from the chart's entries, handed over the same way.
void ExplorerShowTimingChart(const HwParam& chart);
