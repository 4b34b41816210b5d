// Runvel's dialogs and windows on the headless model: the scripted responder answers and
// records every dialog; the windows are found as the model forms they are.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "runvel.h"
#include "ui.h"

namespace fs = std::filesystem;

namespace {

ui::TForm* findForm(const std::string& name) {
    for (ui::TForm* f : ui::Screen().Forms())
        if (f->Name() == name) return f;
    return nullptr;
}

template <class T>
T& child(ui::TForm* f, const char* name) {
    T* c = f ? f->Find<T>(name) : nullptr;
    if (!c) throw std::runtime_error(std::string("no control ") + name);
    return *c;
}

class RunvelUi : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::Application::SetGuiThread();
        ui::Responder::Reset();
    }
    void TearDown() override { ui::Responder::Reset(); }
};

}  // namespace

TEST_F(RunvelUi, EveryDialogRecordsWhatItShowsAndReturnsTheScriptedAnswer) {
    struct Case {
        const char* what;
        ui::DialogAnswer answer;
        std::function<int()> call;  // returns the function's result (0 for no result)
        ui::DialogKind kind;
        std::string caption, text;
        ui::TMsgDlgType type;
        std::vector<std::string> buttons;
        int expected;
        std::string out = {};  // text the caller's buffer receives
    };
    static char buf[256];
    auto withBuf = [](const char* init, std::function<int()> f) {
        return [init, f] {
            std::snprintf(buf, sizeof buf, "%s", init);
            return f();
        };
    };
    const std::vector<Case> cases = {
        {"ErrDlg",
         ui::DialogAnswer::Result(ui::mrOk),
         [] {
             ErrDlg("Converted file failed");
             return 0;
         },
         ui::DialogKind::Message,
         "Error",
         "Converted file failed",
         ui::mtError,
         {"OK"},
         0},
        {"WarnDlg",
         ui::DialogAnswer::Result(ui::mrOk),
         [] {
             WarnDlg("Low disc space");
             return 0;
         },
         ui::DialogKind::Message,
         "Warning",
         "Low disc space",
         ui::mtWarning,
         {"OK"},
         0},
        {"InfoDlg",
         ui::DialogAnswer::Result(ui::mrOk),
         [] {
             InfoDlg("Line 1\r\nLine 2 \xB5s");
             return 0;
         },
         ui::DialogKind::Message,
         "Information",
         "Line 1\r\nLine 2 \xB5s",
         ui::mtInformation,
         {"OK"},
         0},
        {"CfmDlg yes",
         ui::DialogAnswer::Result(ui::mrYes),
         [] { return CfmDlg("Go on?"); },
         ui::DialogKind::Message,
         "Confirm",
         "Go on?",
         ui::mtConfirmation,
         {"Yes", "No"},
         1},
        {"CfmDlg no",
         ui::DialogAnswer::Result(ui::mrNo),
         [] { return CfmDlg("Go on?"); },
         ui::DialogKind::Message,
         "Confirm",
         "Go on?",
         ui::mtConfirmation,
         {"Yes", "No"},
         0},
        {"AdMsgDlg",
         ui::DialogAnswer::Result(ui::mrCancel),
         [] { return AdMsgDlg("Board", "Retry?", RV_ICON_WARNING, RV_BTN_OK | RV_BTN_CANCEL); },
         ui::DialogKind::Message,
         "Board",
         "Retry?",
         ui::mtWarning,
         {"OK", "Cancel"},
         RV_MR_CANCEL},
        {"InputQuery ok",
         ui::DialogAnswer::Value("4711"),
         withBuf("0", [] { return InputQuery("Serial", "Serial number:", buf, sizeof buf); }),
         ui::DialogKind::Input,
         "Serial",
         "Serial number:",
         ui::mtCustom,
         {},
         1,
         "4711"},
        {"InputQuery cancel",
         ui::DialogAnswer::Result(ui::mrCancel),
         withBuf("0", [] { return InputQuery("Serial", "Serial number:", buf, sizeof buf); }),
         ui::DialogKind::Input,
         "Serial",
         "Serial number:",
         ui::mtCustom,
         {},
         0,
         "0"},
        {"OpenDlg",
         ui::DialogAnswer::Value("/data/a.rawvo3"),
         withBuf("", [] { return OpenDlg("Open raw data", "Raw|*.rawvo3", buf, sizeof buf); }),
         ui::DialogKind::OpenFile,
         "Open raw data",
         "",
         ui::mtCustom,
         {},
         1,
         "/data/a.rawvo3"},
        {"SaveDlg",
         ui::DialogAnswer::Value("/data/b.txt"),
         withBuf("b", [] { return SaveDlg("Save table", "Text|*.txt", buf, sizeof buf); }),
         ui::DialogKind::SaveFile,
         "Save table",
         "",
         ui::mtCustom,
         {},
         1,
         "/data/b.txt"},
        {"SelectDir",
         ui::DialogAnswer::Value("/data"),
         withBuf("", [] { return SelectDir("Folder", buf, sizeof buf); }),
         ui::DialogKind::Folder,
         "Folder",
         "",
         ui::mtCustom,
         {},
         1,
         "/data"},
        {"RvExceptionDlg",
         ui::DialogAnswer::Form(ui::mrOk),
         [] { return RvExceptionDlg("Frame refused", "Byte 0 is not 0xFB"); },
         ui::DialogKind::Form,
         "Exception",
         "RvExceptionDlg",
         ui::mtCustom,
         {},
         ui::mrOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::Responder::Reset();
        ui::Responder::Push(c.answer);
        EXPECT_EQ(c.call(), c.expected);
        const auto shown = ui::Responder::Shown();
        ASSERT_EQ(shown.size(), 1u);
        const auto& r = shown[0].request;
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.caption, c.caption);
        if (c.kind == ui::DialogKind::Message || c.kind == ui::DialogKind::Input ||
            c.kind == ui::DialogKind::Form) {
            EXPECT_EQ(r.text, c.text);
        }
        if (c.kind == ui::DialogKind::Message) {
            EXPECT_EQ(r.type, c.type);
            EXPECT_EQ(r.buttonTexts, c.buttons);
        }
        if (!c.out.empty()) {
            EXPECT_EQ(std::string(buf), c.out);
        }
    }
}

TEST_F(RunvelUi, ExceptionDialogCarriesMessageAndCollapsibleDetail) {
    bool checked = false;
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrOk, [&](ui::TForm& f) {
        auto& detail = child<ui::TPanel>(&f, "pnlDetail");
        EXPECT_EQ(child<ui::TLabel>(&f, "lblMessage").Caption(), "Frame 12 refused");
        EXPECT_EQ(child<ui::TMemo>(&f, "memDetail").Text(), "line a\r\nline b");
        EXPECT_FALSE(detail.Visible());
        const int shortHeight = f.Height();
        child<ui::TButton>(&f, "btnDetails").Click();
        EXPECT_TRUE(detail.Visible());
        EXPECT_GT(f.Height(), shortHeight);
        child<ui::TButton>(&f, "btnDetails").Click();
        EXPECT_FALSE(detail.Visible());
        checked = true;
    }));
    EXPECT_EQ(RvExceptionDlg("Frame 12 refused", "line a\r\nline b"), ui::mrOk);
    EXPECT_TRUE(checked);
    // One dialog for the process.
    ui::Responder::PushResult(ui::mrOk);
    RvExceptionDlg("again", "");
    int count = 0;
    for (auto* f : ui::Screen().Forms()) count += f->Name() == "RvExceptionDlg";
    EXPECT_EQ(count, 1);
}

TEST_F(RunvelUi, BusyDialogShowsUpdatesInPlaceClosesAndReportsBreak) {
    EXPECT_EQ(RvBusyDlg(0, "", "", 0), 0);  // nothing open: nothing happens
    EXPECT_EQ(findForm("RvBusyDlg"), nullptr);

    EXPECT_EQ(RvBusyDlg(1, "Connecting", "Board A", 1), 0);
    ui::TForm* f = findForm("RvBusyDlg");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Visible());
    EXPECT_EQ(child<ui::TLabel>(f, "lblTop").Caption(), "Connecting");
    EXPECT_EQ(child<ui::TLabel>(f, "lblBottom").Caption(), "Board A");
    EXPECT_EQ(child<ui::TImage>(f, "imgIcon").Tag(), 1);

    // Updated in place: the same window, new texts; an index beyond the list shows image 0.
    EXPECT_EQ(RvBusyDlg(1, "Reading", "Board B", 7), 0);
    EXPECT_EQ(findForm("RvBusyDlg"), f);
    EXPECT_EQ(child<ui::TLabel>(f, "lblTop").Caption(), "Reading");
    EXPECT_EQ(child<ui::TLabel>(f, "lblBottom").Caption(), "Board B");
    EXPECT_EQ(child<ui::TImage>(f, "imgIcon").Tag(), 0);

    // Break declined: still 0. Break confirmed: -1 until closed by the program.
    ui::Responder::PushResult(ui::mrNo);
    child<ui::TButton>(f, "btnBreak").Click();
    EXPECT_EQ(RvBusyDlg(1, "Reading", "Board B", 2), 0);
    ui::Responder::PushResult(ui::mrYes);
    child<ui::TButton>(f, "btnBreak").Click();
    const auto shown = ui::Responder::Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].request.text, "Do you want to break the current processing?");
    EXPECT_EQ(shown[1].request.type, ui::mtConfirmation);
    EXPECT_EQ(RvBusyDlg(1, "Reading", "Board B", 2), -1);
    EXPECT_EQ(RvBusyDlg(0, "", "", 0), -1);
    EXPECT_FALSE(f->Visible());

    // A fresh session starts at 0.
    EXPECT_EQ(RvBusyDlg(1, "Scan", "", 0), 0);
    EXPECT_TRUE(f->Visible());

    // Closed by the user: reported, and the window is made anew by the next call.
    f->Close();
    EXPECT_EQ(RvBusyDlg(1, "Scan", "again", 0), -1);
    ui::TForm* g = findForm("RvBusyDlg");
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->Visible());
    EXPECT_EQ(child<ui::TLabel>(g, "lblBottom").Caption(), "again");
    EXPECT_EQ(RvBusyDlg(0, "", "", 0), -1);
    EXPECT_EQ(RvBusyDlg(1, "Scan", "", 0), 0);
    EXPECT_EQ(RvBusyDlg(0, "", "", 0), 0);
}

TEST_F(RunvelUi, TextWindowKeepsAppendsClearsAndStaysModeless) {
    RvAsciiDlg("Parameter option", "Algorithm options", 0);
    ui::TForm* f = findForm("RvAsciiDlg");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Visible());
    EXPECT_FALSE(f->Modal());
    auto& memo = child<ui::TMemo>(f, "memText");
    RvAsciiDlg("Advanced displaying", "a: 1\r\nb: 2", 1);
    EXPECT_EQ(f->Caption(), "Advanced displaying");
    EXPECT_EQ(memo.Lines().ToVector(),
              (std::vector<std::string>{"Algorithm options", "a: 1", "b: 2"}));
    // Only the low byte of keep counts.
    RvAsciiDlg("x", "fresh", 0x100);
    EXPECT_EQ(memo.Lines().ToVector(), std::vector<std::string>{"fresh"});
    EXPECT_EQ(memo.SelStart(), static_cast<int>(memo.Text().size()));
    // The line limit empties the window before the text is added.
    for (int i = 1; i < RV_ASCII_LINE_LIMIT; ++i) RvAsciiDlg("x", "l", 1);
    EXPECT_EQ(memo.Lines().Count(), RV_ASCII_LINE_LIMIT);
    RvAsciiDlg("x", "after limit", 1);
    EXPECT_EQ(memo.Lines().ToVector(), std::vector<std::string>{"after limit"});
    EXPECT_TRUE(ui::Responder::Shown().empty());
}

TEST_F(RunvelUi, MessageBoardHoldsMessageDetailGridAndSaves) {
    EXPECT_NO_FATAL_FAILURE(RvMbDestroy(nullptr));
    RvMsgBoxHandle h = RvMbCreate();
    ASSERT_NE(h, nullptr);
    ui::TForm* f = findForm("RvMsgBox");
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->Visible());
    EXPECT_EQ(f->Width(), 380);
    EXPECT_EQ(f->Height(), 250);
    auto& grid = child<ui::TStringGrid>(f, "grdData");
    auto& detail = child<ui::TMemo>(f, "memDetail");
    EXPECT_FALSE(grid.Visible());
    EXPECT_FALSE(detail.Visible());

    RvMbSetMsg(h, "Gain check", "Gains out of range", "first detail");
    RvMbSetMsg(h, "Gain check", "Gains out of range", "C1: 12 dB");
    EXPECT_EQ(f->Caption(), "Gain check");
    EXPECT_EQ(child<ui::TLabel>(f, "lblMessage").Caption(), "Gains out of range");
    EXPECT_EQ(detail.Text(), "C1: 12 dB");
    RvMbShowGrid(h, 5, 6);
    EXPECT_EQ(f->Width(), 550);
    EXPECT_EQ(f->Height(), 400);
    EXPECT_TRUE(grid.Visible());
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.ColCount(), 6);
    EXPECT_EQ(grid.FixedRows(), 0);
    RvMbSetGrid(h, 0, 0, "Gain");
    RvMbSetGrid(h, 1, 2, "12.5");
    RvMbSetGrid(h, 9, 9, "outside");  // ignored
    EXPECT_EQ(grid.Cells(0, 0), "Gain");
    EXPECT_EQ(grid.Cells(2, 1), "12.5");

    // Modal: returns after the user closed it; More shows the detail.
    ui::Responder::Push(ui::DialogAnswer::Form(ui::mrClose, [](ui::TForm& form) {
        auto& more = child<ui::TButton>(&form, "btnMore");
        EXPECT_TRUE(more.Visible());
        more.Click();
        EXPECT_TRUE(child<ui::TMemo>(&form, "memDetail").Visible());
    }));
    RvMbShow(h, 1, 1);
    ASSERT_EQ(ui::Responder::Shown().size(), 1u);
    EXPECT_EQ(ui::Responder::Shown()[0].request.kind, ui::DialogKind::Form);
    EXPECT_EQ(ui::Responder::Shown()[0].request.caption, "Gain check");

    // Modeless with More hidden.
    RvMbShow(h, 0, 0);
    EXPECT_TRUE(f->Visible());
    EXPECT_FALSE(child<ui::TButton>(f, "btnMore").Visible());

    const fs::path out = fs::temp_directory_path() / ("rvmb_" + std::to_string(getpid()) + ".txt");
    ui::Responder::Push(ui::DialogAnswer::Value(out.string()));
    child<ui::TButton>(f, "btnSave").Click();
    std::ifstream in(out, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    fs::remove(out);
    EXPECT_EQ(text.rfind("Gain check\r\nGains out of range\r\nC1: 12 dB\r\nGain;;;;;\r\n", 0), 0u)
        << text;
    EXPECT_NE(text.find("\r\n;;12.5;;;\r\n"), std::string::npos) << text;

    // Modal once more while shown modeless.
    ui::Responder::PushResult(ui::mrClose);
    RvMbShow(h, 1, 1);
    EXPECT_EQ(ui::Responder::Shown().back().request.kind, ui::DialogKind::Form);
    EXPECT_FALSE(f->Visible());

    RvMbDestroy(h);
    EXPECT_EQ(findForm("RvMsgBox"), nullptr);
}

TEST_F(RunvelUi, PlotWindowHoldsFiveChannelsOfTypedData) {
    std::vector<float> y(1024);
    for (int i = 0; i < 1024; ++i) y[i] = static_cast<float>(i % 100) - 50.f;
    EXPECT_EQ(RvPlotYData(0, "I", RV_RGB(0, 0, 255), y.data(), 1024, rvSingle), 0);
    ui::TForm* f = findForm("RvPlot");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Visible());
    auto& scope = child<ui::TScope>(f, "scpPlot");
    EXPECT_EQ(scope.ChannelCount(), RV_PLOT_CHANNELS);
    auto& c0 = scope.Channels(0);
    EXPECT_EQ(c0.Name(), "I");
    EXPECT_EQ(c0.Color(), ui::clBlue);
    ASSERT_EQ(c0.Count(), 1024u);
    EXPECT_DOUBLE_EQ(c0.YAt(99), 49.0);

    const int16_t s[3] = {-3, 0, 3};
    EXPECT_EQ(RvPlotYData(4, "sago", RV_RGB(166, 202, 240), s, 3, rvInt16), 0);
    EXPECT_EQ(scope.Channels(4).Color(), ui::clSkyBlue);
    EXPECT_DOUBLE_EQ(scope.Channels(4).YAt(0), -3.0);
    // Channels that do not exist and unknown type codes are ignored.
    EXPECT_EQ(RvPlotYData(5, "x", 0, y.data(), 10, rvSingle), -1);
    EXPECT_EQ(RvPlotYData(-1, "x", 0, y.data(), 10, rvSingle), -1);
    EXPECT_EQ(RvPlotYData(1, "x", 0, y.data(), 10, rvText), -1);
    EXPECT_EQ(scope.Channels(1).Count(), 0u);

    std::vector<float> x(1024);
    for (int i = 0; i < 1024; ++i) x[i] = i * 0.5f;
    EXPECT_EQ(RvPlotXYData(3, "avg", RV_RGB(0, 255, 0), x.data(), y.data(), 1024, rvSingle), 0);
    auto& c3 = scope.Channels(3);
    EXPECT_TRUE(c3.IsXY());
    EXPECT_DOUBLE_EQ(c3.XAt(10), 5.0);
    EXPECT_DOUBLE_EQ(c3.YAt(10), -40.0);

    EXPECT_EQ(RvPlotSizeLimit(2, 3), 0);
    for (int i = 0; i < 5; ++i) RvPlotYPoint(2, i);
    EXPECT_EQ(scope.Channels(2).Count(), 3u);
    RvPlotStatus("1024 points");
    EXPECT_EQ(child<ui::TStatusBar>(f, "sbStatus").SimpleText(), "1024 points");
    EXPECT_EQ(RvPlotClear(-1), 0);
    EXPECT_EQ(c0.Count(), 0u);
}

TEST_F(RunvelUi, DialogsFromAWorkerThreadRunOnTheGuiThread) {
    ui::Responder::PushResult(ui::mrOk);
    ui::Responder::PushResult(ui::mrYes);
    int32_t answer = -1;
    std::thread worker([&] {
        ErrDlg("from worker");
        answer = CfmDlg("continue?");
        RvAsciiDlg("log", "worker line", 1);
    });
    ui::Application::JoinServing(worker);
    EXPECT_EQ(answer, 1);
    ASSERT_EQ(ui::Responder::Shown().size(), 2u);
    EXPECT_EQ(ui::Responder::Shown()[0].request.text, "from worker");
    ui::TForm* f = findForm("RvAsciiDlg");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(child<ui::TMemo>(f, "memText").Lines().ToVector().back(), "worker line");
}
