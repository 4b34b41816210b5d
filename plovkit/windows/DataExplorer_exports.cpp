// The explorer's exports: both grids as workbooks, the parameter values and the log as text
// files, the screenshot, and the listing of the timing chart stored in an older raw-data file.
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "DataExplorer.h"
#include "Globalvariables.h"
#include "sys.h"

namespace gv = Globalvariables;

namespace {

std::string InWorkingFolder(const std::string& name) {
    return gv::SdkWorkingFolder + "/" + name;
}

std::string Padded(std::string s, size_t width) {
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

constexpr const char* kHyphens60 = "------------------------------------------------------------";

}  // namespace

void TFormDebugDataExplorer::SaveGridXls(ui::TStringGrid& grid, const char* fileName) {
    SaveDialog.Filter = "Excel (*.xls)|*.xls";
    SaveDialog.InitialDir = gv::SdkWorkingFolder;
    SaveDialog.FileName = fileName;
    if (!SaveDialog.Execute()) return;
    AdvGridExcelIO.SetGrid(&grid);
    AdvGridExcelIO.XLSExport(SaveDialog.FileName);
}

void TFormDebugDataExplorer::SaveUiParamXlsClick(ui::TObject*) {
    SaveGridXls(SGUiInput, "Qurim_UiInput.xls");
}

void TFormDebugDataExplorer::SaveUsbArrayXlsClick(ui::TObject*) {
    SaveGridXls(SGUsbArray, "Qurim_UsbOutput.xls");
}

void TFormDebugDataExplorer::SaveUiParamValuesTxtClick(ui::TObject*) {
    const std::string path = InWorkingFolder("UiInputValues.txt");
    std::string text;
    for (int r = 1; r <= kUiParamRows; ++r) text += SGUiInput.Cells(2, r) + "\r\n";
    if (!sys::writeFile(sys::pathFromCp1252(path), text)) {
        ui::MessageDlg("Cannot create file " + path, ui::mtError, ui::mbOK);
        return;
    }
    StatusBar.Panels(0).SetText("Save values to: " + path);
}

std::string TFormDebugDataExplorer::LogMemoFileName(int year, int month, int day, int hour,
                                                    int minute, int second, int ms) {
    char name[96];
    std::snprintf(name, sizeof name, "Logging_Memo_%d-%02d-%02d_%02d-%02d-%02d-%03d.txt", year,
                  month, day, hour, minute, second, ms);
    return name;
}

void TFormDebugDataExplorer::SaveLogMemototxtFileClick(ui::TObject*) {
    int32_t y, mo, d, h, mi, s, ms;
    gv::GetLocalTimeParts(y, mo, d, h, mi, s, ms);
    SaveDialog.Filter = "Text (*.txt)|*.txt";
    SaveDialog.InitialDir = gv::SdkWorkingFolder;
    SaveDialog.FileName = InWorkingFolder(LogMemoFileName(y, mo, d, h, mi, s, ms));
    if (!SaveDialog.Execute()) return;
    const ui::TStringList& lines = GuiLog.AdvMemoLog.Lines();
    ui::TStringList trimmed;
    for (int i = 0; i < lines.Count(); ++i) {
        std::string l = lines[i];
        while (!l.empty() && l.back() == ' ') l.pop_back();
        trimmed.Add(l);
    }
    const std::string text = trimmed.Text();
    if (!sys::writeFile(sys::pathFromCp1252(SaveDialog.FileName), text))
        throw std::runtime_error("Cannot create file " + SaveDialog.FileName);
}

std::string TFormDebugDataExplorer::ScreenshotFileName(int year, int month, int day, int hour,
                                                       int minute, int second, int ms) {
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
    char name[128];
    std::snprintf(name, sizeof name, "Qurim_DataExplorer_Screenshot_%s_%02d-%02d-%02d-%03d.png",
                  date, hour, minute, second, ms);
    return name;
}

void TFormDebugDataExplorer::screenshotClick(ui::TObject*) {
    int32_t y, mo, d, h, mi, s, ms;
    gv::GetLocalTimeParts(y, mo, d, h, mi, s, ms);
    const std::string path = InWorkingFolder(ScreenshotFileName(y, mo, d, h, mi, s, ms));
    // Only a shown window has a picture; a failure reaches the application's error report.
    if (!SaveToPng(sys::pathFromCp1252(path).string()))
        throw std::runtime_error("Screenshot could not be written: " + path);
    StatusBar.Panels(0).SetText("Screenshot saved: " + path);
}

std::string TFormDebugDataExplorer::HeaderListingLine(const THwParam& e, char sep) {
    return Padded(e.name, 20) + Padded(ChartValueText(e.value, sep), 10) +
           Padded(std::to_string(e.actionNr), 10) + Padded(std::to_string(e.hiByte), 12) +
           Padded(std::to_string(e.loByte), 10);
}

void TFormDebugDataExplorer::Readrawvo2HeaderClick(ui::TObject* sender) {
    OpenDialog.Title = "Please choose a rawvo2 file";
    OpenDialog.FileName = "*.rawvo2";
    std::vector<uint8_t> record(6208, 0);
    std::vector<uint8_t> block(309, 0);
    HwParam chart;
    if (!OpenDialog.Execute()) return;
    const std::string path = OpenDialog.FileName;
    {
        std::ifstream in(sys::pathFromCp1252(path), std::ios::binary);
        if (!in) {
            ui::MessageDlg("Cannot open file " + path, ui::mtError, ui::mbOK);
            return;
        }
        in.read(reinterpret_cast<char*>(record.data()),
                static_cast<std::streamsize>(record.size()));
    }
    std::copy_n(record.begin() + 64, block.size(), block.begin());
    chart.Build(block.data());

    ShowLoggingClick(sender);
    GuiLog.AdvMemoLog.Lines().Clear();
    GuiLog.AddLine(path);
    GuiLog.AddLine(kHyphens60);
    GuiLog.AddLine("Parameter name      value     action    hight byte  low byte");
    GuiLog.AddLine(kHyphens60);
    const char sep = gv::DecimalSeparator.load();
    for (int32_t i = 0; i < chart.EventCount(); ++i)
        GuiLog.AddLine(HeaderListingLine(chart.entries[static_cast<size_t>(i)], sep));
}
