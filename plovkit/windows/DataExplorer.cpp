// The explorer window: construction, menus, both views, the log entry point and the grids.
#include "DataExplorer.h"

#include <algorithm>

#include "ControlPanelDlg.h"
#include "FormLink.h"
#include "Globalvariables.h"
#include "core_sinks.h"
#include "param_conversion.h"
#include "sdk_traits.h"

namespace gv = Globalvariables;

UI_DEFINE_CLASS(TFormDebugDataExplorer, ui::TForm, {})

TFormDebugDataExplorer* FormDebugDataExplorer = nullptr;

namespace {
// The core's log lines go to the explorer while it is open.
[[maybe_unused]] const bool kLogSink = [] {
    // Installed during static initialisation, before the window exists, so the pointer is tested
    // at each call. Lines logged while there is no explorer are dropped, not kept for later.
    Globalvariables::coreSinks.log = [](const std::string& text) {
        if (FormDebugDataExplorer) FormDebugDataExplorer->AppendLog(text.c_str());
    };
    return true;
}();
}  // namespace

namespace {

// One row of the input table: the name shown in column 1 and how UiParamValueText prepares the
// value in column 2.
struct UiParam {
    const char* name;
    bool rounded;  // shown rounded to hundredths, else as is
};
// The position in this table is the meaning: entry i names values[i] and appears in grid row i +
// 1. Inserting or moving an entry shifts the names against the values. More entries than
// kUiParamRows do not compile, but fewer do, and they leave null names at the end.
constexpr UiParam kUiParams[TFormDebugDataExplorer::kUiParamRows] = {
    {"Hardware Selection", false},  {"Sender Mode", false},
    {"Signal Input", false},        {"FileNr Byte0", false},
    {"FileNr Byte1", false},        {"FileNr Byte2", false},
    {"Frequency", false},           {"PRF Time", false},
    {"Sender Enabled", false},      {"Cycles", false},
    {"Receiver Enabled", false},    {"Receiver Start Time", true},
    {"Receiver Gate Size", false},  {"Pd Enabled", false},
    {"Pd Start Time", true},        {"Pd Gate Size", false},
    {"Bub HF Gain", true},          {"Ref HF Gain", true},
    {"Doppler NF Gain", true},      {"NF Filter Freq", true},
    {"Probe Color", false},         {"Probe Serial", false},
    {"Probe Type", false},          {"Probe Number", false},
    {"Probe Calib A", true},        {"Probe Calib B", false},
    {"Board SN [0]", false},        {"Board SN [1]", false},
    {"Board SN [2]", false},        {"Board SN [3]", false},
    {"Board SN [4]", false},        {"Board SN [5]", false},
    {"Board SN [6]", false},        {"Board SN [7]", false},
    {"Board SN [8]", false},        {"Board HW Rev", false},
    {"Board NF Gain Adjust", true}, {"Board HF Bub Gain Adjust", true},
};

// Gives both grids the same look. The column and row counts are set before the fixed ones, with
// one row more than the fixed rows, because a grid must keep at least one ordinary row below its
// titles.
void SetUpGrid(ui::TStringGrid& g, const char* name, int cols, int fixedRows) {
    g.SetName(name);
    g.Font().SetName("Helvetica");
    g.Font().SetHeight(13);
    g.FixedFont().SetName("Helvetica");
    g.FixedFont().SetHeight(13);
    g.FixedFont().SetStyle(ui::fsBold);
    g.SetColCount(cols);
    g.SetRowCount(fixedRows + 1);
    g.SetFixedCols(1);
    g.SetFixedRows(fixedRows);
    g.SetCellAlignment(ui::taCenter);
    // No range selection and no selection drawn: the grids are read, not worked in.
    g.SetOptions(g.Options() & ~(ui::goRangeSelect | ui::goDrawFocusSelected));
    g.SetShowSelection(false);
}

}  // namespace

TFormDebugDataExplorer::TFormDebugDataExplorer(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("FormDebugDataExplorer");
    SetCaption("Qurim Expert Data Explorer");
    SetBounds(0, 0, 907, 627);
    Font().SetName("Tahoma");
    Font().SetHeight(11);
    // Lets the form see key presses before the focused control does, so FormKeyDown gets Escape
    // even while the log or a grid has the focus.
    SetKeyPreview(true);
    SetPosition(ui::poOwnerFormCenter);
    BuildMenu();

    ToolBar.SetName("ToolBar");
    ToolBar.SetParent(this);
    ToolBar.SetAlign(ui::alTop);
    ToolBar.SetShowCaptions(true);
    // Describes one tool button. An empty caption marks a separator, which then gets neither a
    // hint nor a click handler.
    struct Tool {
        ui::TToolButton& b;
        const char* name;
        const char* caption;
        const char* hint;
    };
    for (const Tool& t :
         {Tool{ToolButtonShowOutputArray, "ToolButtonShowOutputArray", "A", "Show Output Array"},
          Tool{ToolButton1, "ToolButton1", "", ""},
          Tool{ToolButtonShowLogging, "ToolButtonShowLogging", "L", "Show Logging Messages"},
          Tool{ToolButton2, "ToolButton2", "", ""}}) {
        t.b.SetName(t.name);
        t.b.SetParent(&ToolBar);
        if (*t.caption) {
            t.b.SetCaption(t.caption);
            t.b.SetHint(t.hint);
            t.b.SetShowHint(true);
        } else {
            t.b.SetStyle(ui::tbsSeparator);
        }
    }
    ToolButtonShowOutputArray.OnClick = [this](ui::TObject* s) { ShowOutputArrayClick(s); };
    ToolButtonShowLogging.OnClick = [this](ui::TObject* s) { ShowLoggingClick(s); };

    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetAlign(ui::alBottom);
    StatusBar.SetHtml(true);
    StatusBar.Font().SetName("Helvetica");
    StatusBar.Font().SetHeight(13);
    StatusBar.AddPanel().SetWidth(600);
    StatusBar.AddPanel().SetWidth(500);

    // The input table has one fixed title row, the USB table two: a merged heading and the column
    // titles. The clearing methods and DisplayTimingChart start their rows at 1 and 2 to match.
    SetUpGrid(SGUiInput, "SGUiInput", 3, 1);
    SGUiInput.SetParent(this);
    SetUpGrid(SGUsbArray, "SGUsbArray", 6, 2);
    SGUsbArray.SetParent(this);
    GuiLog.SetParent(this);

    AdvGridExcelIO.SetName("AdvGridExcelIO");
    SaveDialog.SetName("SaveDialog");
    SaveDialog.Title = "Save Log File";
    SaveDialog.Options = ui::ofOverwritePrompt | ui::ofHideReadOnly;
    OpenDialog.SetName("OpenDialog");
    AdvArrayInputTaskDialog.SetName("AdvArrayInputTaskDialog");
    AdvArrayInputTaskDialog.Title = "Display Byte Data in A Grid";
    AdvArrayInputTaskDialog.Instruction = "Enter the byte data array separated by comma ','";

    OnKeyDown = [this](ui::TObject* s, uint16_t& k, ui::TShiftState sh) { FormKeyDown(s, k, sh); };

    // Sets up the titles, widths and parameter names of both grids while they are shown.
    // ShowLogView below then hides them, so the window starts with the log and the grids are ready
    // when the user switches.
    DisplayOutputArrayMode();
    GuiLog.AdvMemoLog.Lines().Clear();
    ReadLogLineLimit();
    // AppendLog drops lines while this flag is set, so clearing it opens the log for new ones.
    LogHeld.store(false);
    ShowLogView();
    GuiLog.AdvMemoLog.Lines().Clear();
}

TFormDebugDataExplorer::~TFormDebugDataExplorer() {
    // Sinks and queued calls test this pointer before use, so it must be null once the form is
    // gone. The comparison keeps another instance's pointer intact.
    if (FormDebugDataExplorer == this) FormDebugDataExplorer = nullptr;
}

void TFormDebugDataExplorer::BuildMenu() {
    using ui::ShortCut;
    // One menu entry. A null parent puts it on the menu bar, a shortcut of 0 means none, and an
    // empty onClick leaves the entry without an action, as for the headings and the "-"
    // separators.
    struct Item {
        ui::TMenuItem& item;
        ui::TMenuItem* parent;
        const char* name;
        const char* caption;
        ui::TShortCut shortCut;
        std::function<void(ui::TObject*)> onClick;
    };
    // Turns a pointer to a handler method into a callable bound to this form, so the table can
    // name methods directly.
    auto h = [this](void (TFormDebugDataExplorer::*m)(ui::TObject*)) {
        return [this, m](ui::TObject* s) { (this->*m)(s); };
    };
    const Item items[] = {
        {File1, nullptr, "File1", "File", 0, {}},
        {Refresh, &File1, "Refresh", "Refresh", ui::VK_F5,
         h(&TFormDebugDataExplorer::RefreshClick)},
        {N1, &File1, "N1", "-", 0, {}},
        {SaveLogMemototxtFile, &File1, "SaveLogMemototxtFile", "Save Log Memo to txt File", 0,
         h(&TFormDebugDataExplorer::SaveLogMemototxtFileClick)},
        {SaveUiParamXls, &File1, "SaveUiParamXls", "Save Ui Param Table to xls", 0,
         h(&TFormDebugDataExplorer::SaveUiParamXlsClick)},
        {SaveUiParamValuesTxt, &File1, "SaveUiParamValuesTxt", "Save Ui Param Values to txt", 0,
         h(&TFormDebugDataExplorer::SaveUiParamValuesTxtClick)},
        {SaveUsbArrayXls, &File1, "SaveUsbArrayXls", "Save Usb Array to xls", 0,
         h(&TFormDebugDataExplorer::SaveUsbArrayXlsClick)},
        {screenshot, &File1, "screenshot", "Take Screenshot", 0,
         h(&TFormDebugDataExplorer::screenshotClick)},
        {N2, &File1, "N2", "-", 0, {}},
        {Readrawvo2Header, &File1, "Readrawvo2Header", "Read *.rawvo2 Header", 0,
         h(&TFormDebugDataExplorer::Readrawvo2HeaderClick)},
        {N3, &File1, "N3", "-", 0, {}},
        {Exit, &File1, "Exit", "Exit", 0, h(&TFormDebugDataExplorer::ExitClick)},
        {Edit1, nullptr, "Edit1", "Edit", 0, {}},
        {ClearAllTables, &Edit1, "ClearAllTables", "Clear All Tables", 0,
         h(&TFormDebugDataExplorer::ClearAllTablesClick)},
        {ClearLog, &Edit1, "ClearLog", "Clear Log", 0, h(&TFormDebugDataExplorer::ClearLogClick)},
        {View1, nullptr, "View1", "View", 0, {}},
        {ShowOutputArray, &View1, "ShowOutputArray", "Show Output Array", ShortCut('O', ui::ssCtrl),
         h(&TFormDebugDataExplorer::ShowOutputArrayClick)},
        {ShowLogging, &View1, "ShowLogging", "Show Logging", ShortCut('L', ui::ssCtrl),
         h(&TFormDebugDataExplorer::ShowLoggingClick)},
        {ShowUsbByteArray, &View1, "ShowUsbByteArray", "Show Usb Byte Array",
         ShortCut('U', ui::ssCtrl), h(&TFormDebugDataExplorer::ShowUsbByteArrayClick)},
        {N4, &View1, "N4", "-", 0, {}},
        {HexByteArrayBeautifier, &View1, "HexByteArrayBeautifier", "Hex Byte Array Beautifier", 0,
         h(&TFormDebugDataExplorer::HexByteArrayBeautifierClick)},
        {DecByteArrayBeautifier, &View1, "DecByteArrayBeautifier", "Decimal Byte Array Beautifier",
         ShortCut('B', ui::ssCtrl), h(&TFormDebugDataExplorer::DecByteArrayBeautifierClick)},
        {N5, &View1, "N5", "-", 0, {}},
        {ShowUlvernUi, &View1, "ShowUlvernUi", "Show Ulverns UI from DLL",
         ShortCut('R', ui::ssCtrl), h(&TFormDebugDataExplorer::ShowUlvernUiClick)},
        {Help1, nullptr, "Help1", "Help", 0, {}},
        {N256BytesUsbDataArray, &Help1, "N256BytesUsbDataArray", "256 Bytes Usb Data Array", 0,
         h(&TFormDebugDataExplorer::N256BytesUsbDataArrayClick)},
        {ProbeArrayDesc, &Help1, "ProbeArrayDesc", "Probe Data Array Descriptions", 0,
         h(&TFormDebugDataExplorer::ProbeArrayDescClick)},
        {HSConfimCode, &Help1, "HSConfimCode", "HS Confim Error Code", 0,
         h(&TFormDebugDataExplorer::HSConfimCodeClick)},
    };
    DataExplorerMenu.SetName("DataExplorerMenu");
    // Entries are added in table order, so that order is also the order on screen. To move an
    // entry within its menu, move its row.
    for (const Item& i : items) {
        i.item.SetName(i.name);
        i.item.SetCaption(i.caption);
        if (i.shortCut) i.item.SetShortCut(i.shortCut);
        if (i.onClick) i.item.OnClick = i.onClick;
        (i.parent ? *i.parent : DataExplorerMenu.Items()).Add(&i.item);
    }
    // Present, not offered.
    N2.SetVisible(false);
    Readrawvo2Header.SetVisible(false);
    N5.SetVisible(false);
    ShowUlvernUi.SetVisible(sdktraits::kOlderBuild);
    SetMenu(&DataExplorerMenu);
}

// Opens the conversion's own window: the older build's library has one, the current build none
// (its entry stays hidden).
void TFormDebugDataExplorer::ShowUlvernUiClick(ui::TObject*) {
    paramconv::ShowWindow();
}

// ---- log --------------------------------------------------------------------------------------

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
    // The flag is tested when the line arrives, not when a queued line is shown, so lines already
    // queued still appear after the log is put on hold.
    if (LogHeld.load()) return;
    // Copies the text because the caller's buffer need not outlive this call, while a queued line
    // is shown later. A null pointer becomes an empty line.
    std::string line = text ? text : "";
    if (ui::Application::IsGuiThread()) {
        GuiLog.AddLine(line);
        return;
    }
    // Controls may be touched only on the GUI thread, so a line from another thread is queued. The
    // lambda owns its text and captures no form pointer. It looks up the global when it runs,
    // because the window may have been freed in between.
    ui::Application::Queue([line = std::move(line)] {
        if (FormDebugDataExplorer) FormDebugDataExplorer->GuiLog.AddLine(line);
    });
}

// Hides both grids first so that the log can take the whole client area. DisplayOutputArrayMode is
// the counterpart that hides the log and brings the grids back.
void TFormDebugDataExplorer::ShowLogView() {
    SGUiInput.Hide();
    SGUsbArray.Hide();
    GuiLog.SetAlign(ui::alClient);
    GuiLog.Show();
}

void TFormDebugDataExplorer::ShowLoggingClick(ui::TObject*) {
    ShowLogView();
}

void TFormDebugDataExplorer::ShowExpertPlotClick(ui::TObject*) {
    GuiLog.Hide();
    SGUiInput.Hide();
    SGUsbArray.Hide();
}

// ---- grids ------------------------------------------------------------------------------------

void TFormDebugDataExplorer::DisplayOutputArrayMode() {
    GuiLog.Hide();
    const int half = ClientWidth() / 2;

    SGUiInput.Show();
    SGUiInput.SetAlign(ui::alLeft);
    SGUiInput.SetWidth(half);
    SGUiInput.SetRowCount(kUiParamRows + 1);
    // The three columns add up to 40 less than the grid. At a width of 450 they are 40, 185 and
    // 185, together 410.
    const int w = SGUiInput.Width();
    SGUiInput.SetColWidths(0, 40);
    SGUiInput.SetColWidths(1, w / 2 - 40);
    SGUiInput.SetColWidths(2, w / 2 - 40);
    SGUiInput.MergeCells(0, 0, 3, 1);
    SGUiInput.SetCells(0, 0, "Input Parameter from UI");
    DisplaySGUiParamName();

    SGUsbArray.Show();
    SGUsbArray.SetAlign(ui::alClient);
    SGUsbArray.SetWidth(half);
    SGUsbArray.SetColCount(6);
    SGUsbArray.SetColWidths(0, 30);
    // What is left after the number column is shared out in sixths: two for the name, one plus 10
    // for the value, and one less 10 for each of the last three. At a grid width of 450, u is 420
    // and the columns are 30, 140, 80, 60, 60 and 60, together 430.
    const int u = SGUsbArray.Width() - 30;
    SGUsbArray.SetColWidths(1, u / 3);
    SGUsbArray.SetColWidths(2, u / 6 + 10);
    for (int c = 3; c <= 5; ++c) SGUsbArray.SetColWidths(c, u / 6 - 10);
    SGUsbArray.MergeCells(0, 0, 6, 1);
    SGUsbArray.SetCells(0, 0, "USB Parameter Array");
    const char* const titles[] = {"Nr", "Parameter", "Value", "Byte 0", "Byte 1", "Action"};
    for (int c = 0; c < 6; ++c) SGUsbArray.SetCells(c, 1, titles[c]);
}

// Takes the grid's row number, which starts at 1 because row 0 is the title. Rows outside the
// table give an empty string, so the result can be used without a null check.
const char* TFormDebugDataExplorer::UiParamName(int row) {
    return row >= 1 && row <= kUiParamRows ? kUiParams[row - 1].name : "";
}

std::string TFormDebugDataExplorer::UiParamValueText(int row, float value, char sep) {
    // Row 12, Receiver Start Time, is rounded to hundredths, while row 13, Receiver Gate Size, is
    // only widened to double. The range test comes first so that kUiParams is not read outside its
    // bounds, and an unknown row counts as not rounded.
    const bool rounded = row >= 1 && row <= kUiParamRows && kUiParams[row - 1].rounded;
    return TableNumberText(rounded ? RoundedHundredths(value) : static_cast<double>(value), sep);
}

void TFormDebugDataExplorer::DisplaySGUiParamName() {
    for (int r = 1; r <= kUiParamRows; ++r) {
        char nr[16];
        std::snprintf(nr, sizeof nr, "%i", r);
        SGUiInput.SetCells(0, r, nr);
        SGUiInput.SetCells(1, r, kUiParams[r - 1].name);
    }
}

// Fills the value column from an array that must hold at least kUiParamRows floats, with values[0]
// going to row 1. A null pointer leaves the column as it is.
void TFormDebugDataExplorer::DisplaySGUiParamValue(const float* values) {
    if (!values) return;
    // Loaded once before the loop, so one table does not mix comma and point if the control panel
    // changes the separator meanwhile.
    const char sep = gv::DecimalSeparator.load();
    for (int r = 1; r <= kUiParamRows; ++r)
        SGUiInput.SetCells(2, r, UiParamValueText(r, values[r - 1], sep));
}

// Empties the numbers and names as well as the values, leaving only the title row. Whoever clears
// the table to fill it again must call DisplaySGUiParamName too, as ExplorerShowUiParams does.
void TFormDebugDataExplorer::ClearSGUiInput() {
    for (int r = 1; r < SGUiInput.RowCount(); ++r)
        for (int c = 0; c < SGUiInput.ColCount(); ++c) SGUiInput.SetCells(c, r, "");
}

void TFormDebugDataExplorer::ClearSGUsbArray() {
    // Starts at 2 to keep the heading and the column titles.
    for (int r = 2; r < SGUsbArray.RowCount(); ++r)
        for (int c = 0; c < SGUsbArray.ColCount(); ++c) SGUsbArray.SetCells(c, r, "");
}

// Replaces the USB table with the given entries. The old cells are emptied before the row count
// changes, so no earlier text is left when the new chart is shorter or empty. Five entries give 7
// rows, and none gives 3.
void TFormDebugDataExplorer::DisplayTimingChart(const std::vector<THwParam>& entries) {
    ClearSGUsbArray();
    // A grid keeps a row below its fixed title rows: an empty chart leaves that one row empty.
    SGUsbArray.SetRowCount(std::max(static_cast<int>(entries.size()), 1) + 2);
    SGUsbArray.SetFixedRows(2);
    const char sep = gv::DecimalSeparator.load();
    for (size_t i = 0; i < entries.size(); ++i) {
        const THwParam& e = entries[i];
        // The grid row is the index plus the two title rows, while the number shown counts from 1:
        // entry 0 is in row 2 as "1".
        const int r = static_cast<int>(i) + 2;
        SGUsbArray.SetCells(0, r, std::to_string(i + 1));
        SGUsbArray.SetCells(1, r, e.name);
        SGUsbArray.SetCells(2, r, ChartValueText(e.value, sep));
        // The high byte goes under "Byte 0" and the low byte under "Byte 1", both as decimal
        // numbers.
        SGUsbArray.SetCells(3, r, std::to_string(e.hiByte));
        SGUsbArray.SetCells(4, r, std::to_string(e.loByte));
        SGUsbArray.SetCells(5, r, std::to_string(e.actionNr));
    }
}

void TFormDebugDataExplorer::RefreshClick(ui::TObject* sender) {
    sdkwin::FormRefreshAll(sender);
}

void TFormDebugDataExplorer::ClearAllTablesClick(ui::TObject*) {
    ClearSGUsbArray();
    ClearSGUiInput();
}

void TFormDebugDataExplorer::ClearLogClick(ui::TObject*) {
    GuiLog.AdvMemoLog.Lines().Clear();
}

void TFormDebugDataExplorer::FormKeyDown(ui::TObject* sender, uint16_t& key, ui::TShiftState) {
    // Escape leaves through the main form's exit function. Other keys are not touched and go on to
    // the focused control.
    if (key == ui::VK_ESCAPE) sdkwin::FormExit(sender);
}

// ---- the callers' hand-over -------------------------------------------------------------------

void ExplorerShowUiParams(bool clearFirst) {
    // With no explorer there is nothing to show, and returning here also saves copying the record.
    if (!FormDebugDataExplorer) return;
    // The names are written again each time because ClearSGUiInput removes them along with the
    // values. It takes the form as an argument, so the direct and the queued path can share it.
    const auto show = [clearFirst](TFormDebugDataExplorer& x, const float* values) {
        if (clearFirst) x.ClearSGUiInput();
        x.DisplaySGUiParamName();
        x.DisplaySGUiParamValue(values);
    };
    if (ui::Application::IsGuiThread()) {
        // On the GUI thread the record is read in place. If there is none, null is passed, which
        // shows the names and leaves the value column unchanged.
        show(*FormDebugDataExplorer, gv::ftrans_arr_ref ? gv::ftrans_arr_ref->data() : nullptr);
        return;
    }
    // A host's thread touches no control: the GUI thread shows a copy of the record.
    std::array<float, TFormDebugDataExplorer::kUiParamRows + 1> copy{};
    // Kept apart from the copy because an array of zeros would look like a real record. When it is
    // false, the queued call passes null instead of showing zeros.
    const bool have = gv::ftrans_arr_ref != nullptr;
    // Reads kUiParamRows + 1 floats, so the record must be at least that long.
    if (have) std::copy_n(gv::ftrans_arr_ref->begin(), copy.size(), copy.begin());
    // All three captures are by value, so the queued call does not depend on this stack frame. The
    // pointer is tested again because the window may have been closed before the call runs.
    ui::Application::Queue([show, copy, have] {
        if (FormDebugDataExplorer) show(*FormDebugDataExplorer, have ? copy.data() : nullptr);
    });
}

// Shows a timing chart in the USB table from whichever thread calls. On the GUI thread the table
// is filled before this returns, and from another thread it is filled later.
void ExplorerShowTimingChart(const HwParam& chart) {
    if (!FormDebugDataExplorer) return;
    if (ui::Application::IsGuiThread()) {
        FormDebugDataExplorer->DisplayTimingChart(chart.entries);
        return;
    }
    // Copies the entries into the lambda, because the chart is the caller's and may change or be
    // gone by the time the GUI thread runs this.
    ui::Application::Queue([entries = chart.entries] {
        if (FormDebugDataExplorer) FormDebugDataExplorer->DisplayTimingChart(entries);
    });
}
