// The data explorer on the SDK's own windows: construction and views, the two grids as the
// service main form fills them, the exports into the working folder, the header reader, the
// byte tools and the reference texts.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "HwParam.h"
#include "RvGrid.h"
#include "U_vexconvert_zu.h"
#include "child_process.h"
#include "form_fixture.h"
#include "sys.h"

namespace gv = Globalvariables;

namespace {

class Explorer : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        form().btnDebugDataExplorerClick(nullptr);
        ASSERT_NE(FormDebugDataExplorer, nullptr);
        forgetDialogs();
    }
    void TearDown() override {
        gv::DecimalSeparator.store('.');
        FormTest::TearDown();
    }
    TFormDebugDataExplorer& x() { return *FormDebugDataExplorer; }
    std::vector<std::string> memo() { return x().GuiLog.AdvMemoLog.Lines().ToVector(); }
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

}  // namespace

TEST_F(Explorer, OpensInTheLogViewWithBothGridsSetUp) {
    EXPECT_EQ(x().Owner(), nullptr);
    EXPECT_EQ(x().Caption(), "Qurim Expert Data Explorer");
    EXPECT_TRUE(x().GuiLog.Visible());
    EXPECT_FALSE(x().SGUiInput.Visible());
    EXPECT_FALSE(x().SGUsbArray.Visible());
    // Only the explorer's start line (written after construction).
    EXPECT_EQ(memo().size(), 1u);
    EXPECT_EQ(x().GuiLog.LineLimit, 200);

    x().ShowOutputArray.Click();
    EXPECT_FALSE(x().GuiLog.Visible());
    ASSERT_TRUE(x().SGUiInput.Visible());
    const ui::TStringGrid& g = x().SGUiInput;
    EXPECT_EQ(g.RowCount(), 39);
    EXPECT_EQ(g.Width(), x().ClientWidth() / 2);
    EXPECT_EQ(g.ColWidths(0), 40);
    EXPECT_EQ(g.ColWidths(1), g.Width() / 2 - 40);
    EXPECT_EQ(g.Cells(0, 0), "Input Parameter from UI");
    EXPECT_EQ(g.Merges(), (std::vector<ui::TGridRect>{{0, 0, 2, 0}}));
    EXPECT_EQ(g.Cells(0, 1), "1");
    EXPECT_EQ(g.Cells(1, 1), "Hardware Selection");
    EXPECT_EQ(g.Cells(1, 38), "Board HF Bub Gain Adjust");
    const ui::TStringGrid& u = x().SGUsbArray;
    EXPECT_EQ(u.Cells(0, 0), "USB Parameter Array");
    EXPECT_EQ(u.Merges(), (std::vector<ui::TGridRect>{{0, 0, 5, 0}}));
    EXPECT_EQ(u.Rows(1),
              (std::vector<std::string>{"Nr", "Parameter", "Value", "Byte 0", "Byte 1", "Action"}));
    const int w = u.Width() - 30;
    EXPECT_EQ(u.ColWidths(1), w / 3);
    EXPECT_EQ(u.ColWidths(2), w / 6 + 10);
    EXPECT_EQ(u.ColWidths(5), w / 6 - 10);

    // Shortcuts of the menu reach the handlers through the window's keys.
    uint16_t key = 'L';
    x().DoKeyDown(key, ui::ssCtrl);
    EXPECT_TRUE(x().GuiLog.Visible());
    key = 'O';
    x().DoKeyDown(key, ui::ssCtrl);
    EXPECT_TRUE(x().SGUsbArray.Visible());
    EXPECT_FALSE(x().Readrawvo2Header.Visible());
    EXPECT_FALSE(x().ShowUlvernUi.Visible());
}

TEST_F(Explorer, UiParameterRowsAsIsOrRoundedWithTheControlPanelsSeparator) {
    std::array<float, 56> v{};
    v[0] = 1.6f;         // row 1, as is
    v[11] = 12.345678f;  // row 12, rounded
    v[16] = 0.125f;
    v[17] = -0.125f;
    v[18] = 0.005f;  // just below half a hundredth as a single
    v[24] = 2.004f;
    v[25] = 0.125f;  // row 26, as is
    x().DisplaySGUiParamValue(v.data());
    const ui::TStringGrid& g = x().SGUiInput;
    EXPECT_EQ(g.Cells(2, 1), "1.60000002384186");
    EXPECT_EQ(g.Cells(2, 12), "12.35");
    EXPECT_EQ(g.Cells(2, 17), "0.13");
    EXPECT_EQ(g.Cells(2, 18), "-0.12");
    EXPECT_EQ(g.Cells(2, 19), "0");
    EXPECT_EQ(g.Cells(2, 25), "2");
    EXPECT_EQ(g.Cells(2, 26), "0.125");
    EXPECT_EQ(g.Cells(2, 2), "0");

    gv::DecimalSeparator.store(',');
    x().DisplaySGUiParamValue(v.data());
    EXPECT_EQ(g.Cells(2, 1), "1,60000002384186");
    EXPECT_EQ(g.Cells(2, 12), "12,35");
    x().DisplaySGUiParamValue(nullptr);
    EXPECT_EQ(g.Cells(2, 12), "12,35");

    x().ClearSGUiInput();
    EXPECT_EQ(g.Cells(1, 5), "");
    EXPECT_EQ(g.Cells(0, 0), "Input Parameter from UI");
    x().ShowOutputArrayClick(nullptr);
    EXPECT_EQ(g.Cells(1, 5), "FileNr Byte1");
    EXPECT_EQ(g.Cells(2, 5), "");
}

TEST_F(Explorer, TheMainFormListsItsRecordAndChartIntoTheGrids) {
    f()[6] = 4;  // frequency code
    form().UpdateAll();
    HwParam chart;
    chart.Build(p().data());
    ASSERT_GT(chart.EventCount(), 3);
    const ui::TStringGrid& u = x().SGUsbArray;
    ASSERT_EQ(u.RowCount(), chart.EventCount() + 2);
    for (int32_t i = 0; i < chart.EventCount(); ++i) {
        const THwParam& e = chart.entries[static_cast<size_t>(i)];
        EXPECT_EQ(u.Rows(i + 2),
                  (std::vector<std::string>{std::to_string(i + 1), e.name,
                                            ChartValueText(e.value, '.'), std::to_string(e.hiByte),
                                            std::to_string(e.loByte), std::to_string(e.actionNr)}));
    }
    const ui::TStringGrid& g = x().SGUiInput;
    EXPECT_EQ(g.Cells(1, 1), "Hardware Selection");
    EXPECT_EQ(g.Cells(2, 1), ui::FloatToStr(f()[0]));
    EXPECT_EQ(g.Cells(2, 8), ui::FloatToStr(f()[7]));

    // An array without events leaves the titles and one empty row.
    p().fill(0);
    form().DispTimingChart();
    EXPECT_EQ(u.RowCount(), 3);
    EXPECT_EQ(u.FixedRows(), 2);
    EXPECT_EQ(u.Rows(2), std::vector<std::string>(6));
    EXPECT_EQ(u.Cells(2, 1), "Value");

    x().ClearAllTablesClick(nullptr);
    EXPECT_EQ(g.Cells(0, 0), "Input Parameter from UI");
    EXPECT_EQ(u.Cells(0, 0), "USB Parameter Array");
    EXPECT_EQ(u.Cells(1, 1), "Parameter");
    EXPECT_EQ(g.Cells(1, 1), "");
}

TEST_F(Explorer, AnotherThreadsGridCallsReachTheGridOnTheGuiThread) {
    x().ClearSGUiInput();
    f()[0] = 2;
    std::thread host([] {
        ExplorerShowUiParams(true);
        HwParam chart;
        chart.Build(gv::para_arr_ref->data());
        ExplorerShowTimingChart(chart);
    });
    host.join();
    // Nothing touched a control on the host's thread; the GUI thread shows the copies.
    EXPECT_EQ(x().SGUiInput.Cells(2, 1), "");
    f()[0] = 7;
    ui::Application::ProcessMessages();
    EXPECT_EQ(x().SGUiInput.Cells(2, 1), "2");
    EXPECT_EQ(x().SGUiInput.Cells(1, 1), "Hardware Selection");
}

TEST_F(Explorer, WorkbooksReadBackWithEveryCellInPlace) {
    gv::DecimalSeparator.store(',');
    form().UpdateAll();
    const std::string file = dir_ + "/Qurim_UsbOutput.xls";
    ui::Responder::Push(ui::DialogAnswer::Value(file));
    x().SaveUsbArrayXls.Click();
    auto shown = takeDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.kind, ui::DialogKind::SaveFile);
    EXPECT_EQ(shown[0].request.value, "Qurim_UsbOutput.xls");
    EXPECT_EQ(shown[0].request.filter, "Excel (*.xls)|*.xls");
    EXPECT_EQ(shown[0].request.initialDir, dir_);

    const char* script =
        "import sys, xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1])\n"
        "print(b.nsheets, b.sheet_by_index(0).name)\n"
        "s = b.sheet_by_index(0)\n"
        "for r in range(s.nrows):\n"
        "    for c in range(s.ncols):\n"
        "        v = s.cell_value(r, c)\n"
        "        if v != '': print('%d %d %s' % (r, c, v))\n";
    const auto read = [&](const std::string& path) {
        const testproc::Outcome o = testproc::run("/usr/bin/python3", {"-c", script, path}, dir_);
        EXPECT_TRUE(o.exited && o.status == 0) << o.err;
        return o.out;
    };
    const auto expected = [](const ui::TStringGrid& g) {
        std::string s = "1 Sheet1\n";
        for (int r = 0; r < g.RowCount(); ++r)
            for (int c = 0; c < g.ColCount(); ++c)
                if (!g.Cells(c, r).empty())
                    s += std::to_string(r) + " " + std::to_string(c) + " " + g.Cells(c, r) + "\n";
        return s;
    };
    EXPECT_EQ(read(file), expected(x().SGUsbArray));

    // The UI grid, over an existing file: the exporter asks first; No keeps the file.
    const std::string ui = dir_ + "/ui.xls";
    { std::ofstream(ui) << "keep"; }
    ui::Responder::Push(ui::DialogAnswer::Value(ui));
    ui::Responder::PushResult(ui::mrNo);
    x().SaveUiParamXlsClick(nullptr);
    shown = takeDialogs();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].request.value, "Qurim_UiInput.xls");
    EXPECT_EQ(shown[1].request.text, "File " + ui + " already exists\rOk to overwrite ?");
    EXPECT_EQ(readFile(ui), "keep");
    ui::Responder::Push(ui::DialogAnswer::Value(ui));
    ui::Responder::PushResult(ui::mrYes);
    x().SaveUiParamXlsClick(nullptr);
    EXPECT_EQ(read(ui), expected(x().SGUiInput));

    // Cancelled: nothing written.
    ui::Responder::PushResult(ui::mrCancel);
    x().SaveUiParamXlsClick(nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/Qurim_UiInput.xls"));
}

TEST_F(Explorer, ValuesAndLogGoToTheWorkingFolder) {
    EXPECT_EQ(gv::SdkWorkingFolder, dir_);
    x().ClearSGUiInput();
    x().SaveUiParamValuesTxt.Click();
    std::string want;
    for (int i = 0; i < 38; ++i) want += "\r\n";
    EXPECT_EQ(readFile(dir_ + "/UiInputValues.txt"), want);
    EXPECT_EQ(x().StatusBar.Panels(0).Text(), "Save values to: " + dir_ + "/UiInputValues.txt");
    form().UpdateAll();
    x().SaveUiParamValuesTxtClick(nullptr);
    const std::string text = readFile(dir_ + "/UiInputValues.txt");
    EXPECT_EQ(text.substr(0, x().SGUiInput.Cells(2, 1).size() + 2),
              x().SGUiInput.Cells(2, 1) + "\r\n");

    // A file that cannot be created: an error box, the status line stays.
    x().StatusBar.Panels(0).SetText("before");
    std::filesystem::create_directory(dir_ + "/sub");
    gv::SdkWorkingFolder = dir_ + "/sub/missing";
    x().SaveUiParamValuesTxtClick(nullptr);
    auto shown = takeDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.type, ui::mtError);
    EXPECT_EQ(shown[0].request.text,
              "Cannot create file " + dir_ + "/sub/missing/UiInputValues.txt");
    EXPECT_EQ(x().StatusBar.Panels(0).Text(), "before");
    gv::SdkWorkingFolder = dir_;

    EXPECT_EQ(TFormDebugDataExplorer::LogMemoFileName(2024, 3, 5, 9, 7, 3, 45),
              "Logging_Memo_2024-03-05_09-07-03-045.txt");
    x().ClearLogClick(nullptr);
    x().GuiLog.AddLine("first line   ");
    x().GuiLog.AddLine("");
    x().GuiLog.AddLine("  third");
    const std::string log = dir_ + "/log.txt";
    ui::Responder::Push(ui::DialogAnswer::Value(log));
    x().SaveLogMemototxtFileClick(nullptr);
    shown = takeDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.filter, "Text (*.txt)|*.txt");
    EXPECT_EQ(shown[0].request.value.rfind(dir_ + "/Logging_Memo_", 0), 0u)
        << shown[0].request.value;
    EXPECT_EQ(readFile(log), "first line\r\n\r\n  third\r\n");
    // Names are Windows-1252 texts; a file that cannot be written reaches the caller's report.
    ui::Responder::Push(ui::DialogAnswer::Value(dir_ + "/log\xB5.txt"));
    x().SaveLogMemototxtFileClick(nullptr);
    EXPECT_EQ(readFile(dir_ + "/log\u00B5.txt"), "first line\r\n\r\n  third\r\n");
    ui::Responder::Push(ui::DialogAnswer::Value(dir_ + "/missing/log.txt"));
    EXPECT_THROW(x().SaveLogMemototxtFileClick(nullptr), std::runtime_error);
}

TEST_F(Explorer, HeaderReaderListsTheStoredChart) {
    // A small older raw file: the parameter array from byte 64 holds three events.
    std::vector<uint8_t> file(400, 0);
    uint8_t* a = file.data() + 64;
    const uint8_t events[][3] = {
        {0x00, 0x02, 1}, {0x00, 0x03, 2}, {0x00, 0x13, 3}, {0x00, 0x0E, 114}};
    for (size_t i = 0; i < 4; ++i) std::copy_n(events[i], 3, a + 105 + 3 * i);
    a[55] = 105 + 12 - 54;
    const std::string path = dir_ + "/Data.rawvo2";
    {
        std::ofstream o(path, std::ios::binary);
        o.write(reinterpret_cast<const char*>(file.data()),
                static_cast<std::streamsize>(file.size()));
    }
    x().GuiLog.LineLimit = 0;
    x().SetLogHold(true);  // the listing is written all the same
    x().ShowOutputArrayClick(nullptr);
    ui::Responder::Push(ui::DialogAnswer::Value(path));
    x().Readrawvo2HeaderClick(nullptr);
    const auto shown = takeDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.caption, "Please choose a rawvo2 file");
    EXPECT_EQ(shown[0].request.value, "*.rawvo2");
    EXPECT_TRUE(x().GuiLog.Visible());
    const std::vector<std::string> want = {
        path,
        std::string(60, '-'),
        "Parameter name      value     action    hight byte  low byte",
        std::string(60, '-'),
        "Burst Start         62.5      1         0           2         ",
        "Cycle               1         1         0           2         ",
        "Freq                1         1         0           2         ",
        "Filter Freq         25        114       0           14        ",
    };
    EXPECT_EQ(memo(), want);

    // An empty file: the head lines alone. With a limit the memo empties part-way.
    const std::string empty = dir_ + "/empty.rawvo2";
    std::ofstream(empty).close();
    ui::Responder::Push(ui::DialogAnswer::Value(empty));
    x().Readrawvo2HeaderClick(nullptr);
    EXPECT_EQ(memo(), (std::vector<std::string>{empty, want[1], want[2], want[3]}));
    x().GuiLog.LineLimit = 6;
    ui::Responder::Push(ui::DialogAnswer::Value(path));
    x().Readrawvo2HeaderClick(nullptr);
    EXPECT_EQ(memo(), (std::vector<std::string>{want[6], want[7]}));

    // Cancelled, or a file that cannot be opened: the log stays as it is.
    forgetDialogs();
    ui::Responder::PushResult(ui::mrCancel);
    x().Readrawvo2HeaderClick(nullptr);
    ui::Responder::Push(ui::DialogAnswer::Value(dir_ + "/none.rawvo2"));
    x().Readrawvo2HeaderClick(nullptr);
    const auto boxes = takeDialogs();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].request.kind, ui::DialogKind::OpenFile);
    EXPECT_EQ(boxes[2].request.type, ui::mtError);
    EXPECT_EQ(boxes[2].request.text, "Cannot open file " + dir_ + "/none.rawvo2");
    EXPECT_EQ(memo(), (std::vector<std::string>{want[6], want[7]}));

    THwParam cycle{"Cycle", 1, 2, 3, 3.0f};
    EXPECT_EQ(TFormDebugDataExplorer::HeaderListingLine(cycle, '.'),
              "Cycle" + std::string(15, ' ') + "3" + std::string(9, ' ') +
                  "1         2           3         ");
    THwParam small{"x", 0, 0, 0, 0.005f};
    EXPECT_EQ(TFormDebugDataExplorer::HeaderListingLine(small, '.').substr(20, 10), "0         ");
}

TEST_F(Explorer, ByteListingOfAKnownArray) {
    U_vextypes::para_arr& pa = *U_vexconvert_zu::vex_param_ptr();
    for (size_t i = 0; i < pa.size(); ++i) pa[i] = static_cast<uint8_t>(i);
    x().GuiLog.LineLimit = 0;
    x().ClearLogClick(nullptr);
    x().SetLogHold(true);
    uint16_t key = 'U';
    x().DoKeyDown(key, ui::ssCtrl);
    const auto lines = memo();
    ASSERT_EQ(lines.size(), 89u);
    EXPECT_EQ(lines[0], std::string(60, '-'));
    EXPECT_EQ(lines[1], "--------------Bytes array for writing on device-------------");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "--------------The first 54 bytes -> probe data--------------");
    EXPECT_EQ(lines[5], " 0 -   0 - [0,1,2,3]");
    EXPECT_EQ(lines[17], "12 -  48 - [48,49,50,51]");
    EXPECT_EQ(lines[18], "cs -  52 - [52,53]");
    EXPECT_EQ(lines[19], "");
    EXPECT_EQ(lines[20], "--------------Other HW param [hi, lo, action]---------------");
    EXPECT_EQ(lines[21], " 0 -  54 - [54,55,56]");
    EXPECT_EQ(lines[87], "66 - 252 - [252,253,254]");
    EXPECT_EQ(lines[88], std::string(60, '-'));
    for (size_t i = 0; i < pa.size(); ++i) EXPECT_EQ(pa[i], static_cast<uint8_t>(i));
    // A limit reached part-way empties the memo; the listing goes on in it.
    x().GuiLog.LineLimit = 50;
    x().ClearLogClick(nullptr);
    for (int i = 0; i < 45; ++i) x().GuiLog.AddLine("old");
    x().ShowUsbByteArrayClick(nullptr);
    // 45 + 5 lines fill it, 50 more fill it again, 34 remain.
    EXPECT_EQ(memo().size(), 34u);
    EXPECT_EQ(memo().back(), std::string(60, '-'));
}

TEST_F(Explorer, BeautifiersFillTheGridWindow) {
    struct Case {
        const char* text;
        int base;
        std::vector<std::pair<std::string, std::string>> rows;  // Dec, Hex
    };
    const Case cases[] = {
        {"1,2,3", 10, {{"1", "0x01"}, {"2", "0x02"}, {"3", "0x03"}}},
        {"1, 2, 3", 10, {{"1", "0x01"}, {"2", "0x02"}, {"3", "0x03"}}},
        {"1 ,2", 10, {{"1", "0x01"}}},  // a blank before the comma ends the list
        {"ff,1A,10", 16, {{"255", "0xFF"}, {"26", "0x1A"}, {"16", "0x10"}}},
        {"300,-1", 10, {{"300", "0x12C"}, {"-1", "0xFFFFFFFF"}}},
        {"12abc,5", 10, {{"12", "0x0C"}}},
        {"", 10, {}},
        {"x,1", 10, {}},
        {"99999999999,1", 10, {}},  // beyond 32 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ui::Responder::Push(ui::DialogAnswer::Value(c.text));
        if (c.base == 10) {
            uint16_t key = 'B';
            x().DoKeyDown(key, ui::ssCtrl);
        } else {
            x().HexByteArrayBeautifier.Click();
        }
        const auto shown = takeDialogs();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].request.caption, "Display Byte Data in A Grid");
        EXPECT_EQ(shown[0].request.text, "Enter the byte data array separated by comma ','");
        TRvGridForm& g = *RvGridForm;
        EXPECT_TRUE(g.Visible());
        EXPECT_EQ(g.Caption(), "Output Byte Data Array");
        ASSERT_EQ(g.Grid.RowCount(), static_cast<int>(c.rows.size()) + 1);
        ASSERT_EQ(g.Grid.ColCount(), 3);
        EXPECT_EQ(g.Grid.Rows(0), (std::vector<std::string>{"Byte", "Dec", "Hex"}));
        EXPECT_EQ(g.Grid.ColWidths(0), 40);
        EXPECT_EQ(g.Grid.ColWidths(1), (g.Grid.Width() - 40) / 2);
        for (size_t k = 0; k < c.rows.size(); ++k)
            EXPECT_EQ(
                g.Grid.Rows(static_cast<int>(k) + 1),
                (std::vector<std::string>{std::to_string(k), c.rows[k].first, c.rows[k].second}));
        g.Hide();
    }
    // Refused: the grid window is not touched.
    RvGridForm->InitGrid("Grid ", 1, 1, nullptr);
    RvGridForm->SetCell(1, 1, "kept");
    ui::Responder::PushResult(ui::mrCancel);
    x().DecByteArrayBeautifierClick(nullptr);
    EXPECT_FALSE(RvGridForm->Visible());
    EXPECT_EQ(RvGridForm->Grid.Cells(1, 1), "kept");
}

TEST_F(Explorer, EscapeAsksTheMainFormsExitQuestion) {
    x().Show();
    ui::Responder::PushResult(ui::mrCancel);
    uint16_t key = ui::VK_ESCAPE;
    x().GuiLog.AdvMemoLog.DoKeyDown(key, 0);
    auto shown = takeDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text, "Exit this program?");
    EXPECT_NE(FormDebugDataExplorer, nullptr);
    EXPECT_TRUE(x().Visible());
    key = 'A';
    x().GuiLog.AdvMemoLog.DoKeyDown(key, 0);
    EXPECT_TRUE(takeDialogs().empty());
}

TEST_F(Explorer, ReferenceTextsLineByLine) {
    const auto lines = [](const std::string& t) {
        std::vector<std::string> out;
        size_t at = 0;
        for (size_t e; (e = t.find("\r\n", at)) != std::string::npos; at = e + 2)
            out.push_back(t.substr(at, e - at));
        if (at < t.size()) out.push_back(t.substr(at) + "<no line end>");
        return out;
    };
    const std::string rule(89, '-');
    const auto usb = lines(TFormDebugDataExplorer::UsbDataArrayText());
    ASSERT_EQ(usb.size(), 58u);
    EXPECT_EQ(usb[0], rule);
    EXPECT_EQ(usb[1], "     256 Bytes Data Array               ");
    EXPECT_EQ(usb[14],
              "[1     ] Sonde SN Byte 2          A..Z               Art der Sonde (3/8\"; 1/2\"; "
              "1/4\" etc.)");
    EXPECT_EQ(
        usb[27],
        "[0     ] Farbkodierung der Sonde: (1, 2, 3, 4) = (Blau, Rot, Gruen, Gelb) 250-Keine Sonde "
        "angescholssen");
    EXPECT_EQ(usb[39], "     Probe State Descriptions ");
    EXPECT_EQ(usb[55], "0x98   Flow sensor is connected but there is NACK auf Befehl_Handshake.");
    EXPECT_EQ(usb[56], "");
    EXPECT_EQ(usb[57], "");
    const auto probe = lines(TFormDebugDataExplorer::ProbeArrayText());
    ASSERT_EQ(probe.size(), 11u);
    EXPECT_EQ(probe[1], "               Probe Data Array 56 Bytes               ");
    EXPECT_EQ(probe[4],
              "[0    ] Sonde SN Byte 1          1..255             Serie der Konstruktion");
    EXPECT_EQ(probe[10],
              "[10 11] Sondenkalib. Faktor b    -32767..+32767     Ganzzahliges Absolutglied<no "
              "line end>");
    const auto codes = lines(TFormDebugDataExplorer::ErrorCodeText());
    ASSERT_EQ(codes.size(), 32u);
    EXPECT_EQ(codes[6],
              "  2 Hardware bei Init ausgefallen, aber kann noch in die Funktionierung gebracht "
              "werden  ");
    EXPECT_EQ(codes[11],
              " 12 Keiner Sensor ist dran, aber Bubble Sensor wurde fuer dieses Befehl erwartet ");
    EXPECT_EQ(codes[15], "     Confirmation Error Code Descriptions ");
    EXPECT_EQ(
        codes[25],
        "  7 SPI-Kommunikation mit ATXmega \"Read_Calib\" nach \"Write_Calib\" ist nicht moeglich");
    EXPECT_EQ(codes[31], "");

    // Into the one text window: replaced, then appended under the new caption.
    x().N256BytesUsbDataArray.Click();
    x().HSConfimCode.Click();
    ui::TForm* w = nullptr;
    for (ui::TForm* f : ui::Screen().Forms())
        if (f->Name() == "RvAsciiDlg") w = f;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Caption(), "Hand Shake and Confirmation Error Code");
    auto* text = w->Find<ui::TMemo>("memText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Lines().Count(), 58 + 32);
    x().HSConfimCodeClick(nullptr);
    EXPECT_EQ(text->Lines().Count(), 58 + 32 + 32);
    x().ProbeArrayDesc.Click();
    EXPECT_EQ(w->Caption(), "Probe Data Array");
    EXPECT_EQ(text->Lines().Count(), 11);
}

TEST_F(Explorer, AFailingLineLimitLeavesNoExplorer) {
    DestroySdkWindows();
    EXPECT_EQ(FormDebugDataExplorer, nullptr);
    create();
    CtrlPanelDlg->edit_max_lines_for_clear_log.SetText("many");
    ui::Application::Guarded([&] { form().btnDebugDataExplorerClick(nullptr); });
    EXPECT_EQ(FormDebugDataExplorer, nullptr);
    auto shown = takeDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.type, ui::mtError);
    CtrlPanelDlg->edit_max_lines_for_clear_log.SetText("7");
    form().btnDebugDataExplorerClick(nullptr);
    ASSERT_NE(FormDebugDataExplorer, nullptr);
    EXPECT_EQ(x().GuiLog.LineLimit, 7);
    // Freed by anyone, the window clears the global itself.
    ui::Free(FormDebugDataExplorer);
    EXPECT_EQ(FormDebugDataExplorer, nullptr);
}

TEST_F(Explorer, LogLimitHoldAndClearing) {
    struct Case {
        int32_t limit;
        int before;  // lines already there
        size_t after;
    };
    for (const Case c : {Case{200, 199, 200}, Case{200, 200, 1}, Case{1, 1, 1}, Case{0, 500, 501},
                         Case{-3, 300, 301}}) {
        x().ClearLogClick(nullptr);
        x().GuiLog.LineLimit = c.limit;
        for (int i = 0; i < c.before; ++i) x().GuiLog.AddLine("x");
        x().AppendLog("new");
        EXPECT_EQ(memo().size(), c.after) << c.limit << " " << c.before;
        EXPECT_EQ(memo().back(), "new");
    }
    // Held: offered lines are dropped, direct lines are shown; an empty text is a line.
    x().ClearLogClick(nullptr);
    x().SetLogHold(true);
    for (int i = 0; i < 10; ++i) x().AppendLog("dropped");
    EXPECT_TRUE(memo().empty());
    x().GuiLog.AddLine("listing");
    x().SetLogHold(false);
    x().AppendLog("");
    EXPECT_EQ(memo(), (std::vector<std::string>{"listing", ""}));
    // A double click empties the memo; limit and hold stay.
    x().GuiLog.AdvMemoLog.DblClick();
    EXPECT_TRUE(memo().empty());
    EXPECT_EQ(x().GuiLog.LineLimit, -3);
    EXPECT_FALSE(x().LogHeld.load());
    // The tool button shows the log.
    x().ShowOutputArrayClick(nullptr);
    x().ToolButtonShowLogging.Click();
    EXPECT_TRUE(x().GuiLog.Visible());
    EXPECT_EQ(x().ToolButtonShowLogging.Hint(), "Show Logging Messages");

    // The limit comes from the control panel once, when the explorer is made.
    struct Panel {
        bool checked;
        const char* text;
        int32_t limit;
    };
    for (const Panel pc : {Panel{true, "50", 50}, Panel{false, "50", 0}, Panel{true, "0", 0},
                           Panel{true, "-5", -5}}) {
        ui::Free(FormDebugDataExplorer);
        CtrlPanelDlg->checkbox_max_lines_for_clear_log.SetChecked(pc.checked);
        CtrlPanelDlg->edit_max_lines_for_clear_log.SetText(pc.text);
        form().btnDebugDataExplorerClick(nullptr);
        EXPECT_EQ(x().GuiLog.LineLimit, pc.limit) << pc.text;
    }
    CtrlPanelDlg->edit_max_lines_for_clear_log.SetText("9");
    EXPECT_EQ(x().GuiLog.LineLimit, -5);
}
