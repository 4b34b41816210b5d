// The diagram window's offline side: raw-data files written by the SDK's own raw writer, loaded,
// stepped through, replayed and exported.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Adc_diagrams.h"
#include "HdrRawDataExplorer.h"
#include "ThreadReadRawData.h"
#include "form_fixture.h"
#include "rawgen.h"

using namespace Globalvariables;
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::string readText(const fs::path& path) {
    const std::vector<uint8_t> b = readFile(path);
    return {b.begin(), b.end()};
}

class Offline : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        ui::Responder::SetHandler(
            [this](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
                if (r.kind == ui::DialogKind::Message) return ui::DialogAnswer::Result(ui::mrOk);
                if (r.kind == ui::DialogKind::OpenFile) {
                    opened_.push_back(r);
                    if (answer_.empty()) return ui::DialogAnswer::Result(ui::mrCancel);
                    return ui::DialogAnswer::Value(answer_);
                }
                if (r.kind == ui::DialogKind::Form) return ui::DialogAnswer::Form(ui::mrOk);
                return std::nullopt;
            });
        SdkWorkingFolder = dir_;
        form().itemDataDiagramViewClick(nullptr);
        ASSERT_NE(DiagramForm, nullptr);
        DiagramForm->rbConnector1.SetChecked(true);
        DiagramForm->rbConnectorClick(nullptr);
        forgetDialogs();
    }
    TDiagramForm& w() { return *DiagramForm; }
    // A raw-data file of `frames` frames in the current layout, by the SDK's raw writer.
    std::string write(const std::string& name, uint32_t frames, const rawgen::Layout& layout) {
        const std::string path = name.front() == '/' ? name : dir_ + "/" + name;
        RawFileName[0] = path;
        RawHeaderWritten[0] = 0;
        RawSaveFlag.exchange(1);
        for (uint32_t k = 0; k < frames; ++k) {
            const std::vector<uint8_t> f = rawgen::frame(scene_, layout, k);
            std::fill(DeviceSlots[0].frameBuffer.begin(), DeviceSlots[0].frameBuffer.end(), 0);
            std::copy(f.begin(), f.end(), DeviceSlots[0].frameBuffer.begin());
            form().WriteRawFrameToFile(0);
        }
        RawSaveFlag.exchange(0);
        RawFileName[0].clear();
        return path;
    }
    void load(const std::string& path) {
        answer_ = path;
        w().tbtnLoadrawClick(nullptr);
    }
    void index(double v) { w().AdvSpinEdit_FrmIndex.SetFloatValue(v); }
    std::vector<uint8_t> record(const std::string& path, size_t k) {
        const std::vector<uint8_t> all = readFile(path);
        const size_t f = static_cast<size_t>(FrameLayout.frameSize);
        return {all.begin() + static_cast<long>(k * f),
                all.begin() + static_cast<long>((k + 1) * f)};
    }
    std::vector<uint8_t> shown() { return form().LastProcessedFrame[0]; }
    std::string asciiText() {
        for (ui::TForm* f : ui::Screen().Forms())
            if (f->Name() == "RvAsciiDlg" && f->Visible())
                return f->Find<ui::TMemo>("memText")->Text();
        return "";
    }
    std::vector<fs::path> exports() {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().rfind("RawDataExport_Frm=", 0) == 0)
                out.push_back(e.path());
        return out;
    }

    rawgen::Scene scene_;
    std::string answer_;
    std::vector<ui::DialogRequest> opened_;
};

}  // namespace

TEST_F(Offline, LoadShowsEveryRecordFromTheDescriptionBlockToTheLast) {
    ASSERT_TRUE(SetRawFrameLayout(2000, 2000, 0, 512));
    scene_.boardTemperature = 234;
    scene_.probeSeries = 1;
    scene_.probeSize = 2;
    scene_.probeNumber = 0x0304;
    const std::string file = write("a.rawvo3", 3, rawgen::Layout::firmware7());
    // A trailing partial record is not counted.
    { std::ofstream(file, std::ios::binary | std::ios::app) << "partial"; }
    CtrlPanelDlg->ShowVok2.SetChecked(true);
    w().cbShowHeaderConverted.SetChecked(true);
    load(file);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0].caption, "Choose Raw Data File");
    EXPECT_EQ(opened_[0].filter,
              "Raw Data File Version 3(*.rawvo3)|*.rawvo3|Raw Data File Version 2 "
              "(*.rawvo2)|*.rawvo2|Raw Data File Version 1 (*.rawvo)|*.rawvo|All (*.*)|*.*");
    EXPECT_TRUE(w().ToolBar_OfflineDataCtrl.Visible());
    EXPECT_EQ(OfflineRawFile.MaxFrameIndex, 3);
    EXPECT_EQ(w().Caption(), "Loaded " + file);
    EXPECT_TRUE(CtrlPanelDlg->ShowVok1.Checked());
    EXPECT_FALSE(CtrlPanelDlg->ShowVok2.Checked());
    EXPECT_EQ(w().AdvSpinEdit_FrmIndex.MaxFloatValue(), 3.0);

    // Index 0 is the description block, as a frame of slot 0.
    index(0);
    w().AdvSpinEdit_FrmIndexChange(nullptr);
    EXPECT_EQ(w().LabelOfflineDataFrameIndex.Caption(), "/3");
    EXPECT_EQ(shown(), record(file, 0));
    EXPECT_EQ(w().ActiveControl(), &w().AdvSpinEdit_FrmIndex);
    // The last index shows the last frame, drawn (refresh 1: the third frame in a row) and with
    // its converted header.
    CtrlPanelDlg->edt_refresh_nframe_per_sec.SetText("1");
    index(1);
    index(2);
    index(3);
    EXPECT_EQ(shown(), record(file, 3));
    EXPECT_EQ(w().FrameScope1.Scope.Channels(0).Count(), 1000u);
    const std::string text = asciiText();
    EXPECT_EQ(text.rfind(std::string(32, '-') + "\r\nConverted header data\r\n" +
                             std::string(32, '-') + "\r\n\r\nFrame Counter: 3\r\n",
                         0),
              0u)
        << text;
    for (const char* line : {"\r\nSTM Temp: 23.4\r\n", "\r\nMeasure Type C1/C2/C3: 1/240/240\r\n",
                             "\r\nProbe Status C1/C2/C3: 54/50/50\r\n", "\r\nPRT [\xB5s]: 40\r\n",
                             "\r\nProbe SN: 1.2.3.4\r\n", "\r\nFlow data C2\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    size_t lines = 1;
    for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    if (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n") --lines;
    EXPECT_EQ(lines, 52u);
    EXPECT_EQ(text.find("AdcError: "), text.rfind("AdcError: ", text.rfind("Flow data C2")));

    // Raw Hex: the record's header in the hex view.
    w().cbShowHeaderInHexViewer.SetChecked(true);
    index(2);
    ASSERT_NE(FormHdrRawExplorer, nullptr);
    EXPECT_TRUE(FormHdrRawExplorer->Visible());
    EXPECT_EQ(shown(), record(file, 2));
}

TEST_F(Offline, TheOldLayoutExportsThreeNumbersAndTheNewOneTwo) {
    struct Case {
        const char* name;
        int32_t I, Q, Ref, Hdr;
        rawgen::Layout layout;
        int32_t identity;
        size_t fields;
    };
    const Case cases[] = {{"b.rawvo3", 2000, 2000, 0, 512, rawgen::Layout::firmware7(), 5, 2},
                          {"c.rawvo2", 2048, 2048, 2048, 64, rawgen::Layout::oldBoards(), 6, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const fs::path& p : exports()) fs::remove(p);
        FirmwareIdentity = c.identity;
        ASSERT_TRUE(SetRawFrameLayout(c.I, c.Q, c.Ref, c.Hdr));
        const std::string file = write(c.name, 2, c.layout);
        load(file);
        ASSERT_EQ(OfflineRawFile.MaxFrameIndex, 2);
        index(2);
        w().btnOfflineDataSaveCurrentFrmClick(nullptr);
        const std::vector<fs::path> files = exports();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].filename().string().rfind("RawDataExport_Frm=2_DataTime=", 0), 0u);
        const std::string text = readText(files[0]);
        const std::vector<uint8_t> rec = record(file, 2);
        auto s16 = [&](size_t at) {
            return std::to_string(static_cast<int16_t>(rec[at] | (rec[at + 1] << 8)));
        };
        std::string want = "I;Q;Ref\r\n";
        for (size_t i = 0; i < static_cast<size_t>(c.I / 2); ++i) {
            want += s16(c.Hdr + 2 * i) + ";" + s16(c.Hdr + c.I + 2 * i) + ";";
            if (c.fields == 3) want += s16(c.Hdr + c.I + c.Q + 2 * i) + ";";
            want += "\r\n";
        }
        EXPECT_EQ(text, want);
        const auto d = takeDialogs();
        ASSERT_FALSE(d.empty());
        EXPECT_EQ(d.back().request.text,
                  "Exported current frame to ascii file:\n" + files[0].string());
    }
    // A folder that cannot take the file: an error box, no success report.
    SdkWorkingFolder = dir_ + "/missing";
    w().btnOfflineDataSaveCurrentFrmClick(nullptr);
    const auto d = takeDialogs();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].request.type, ui::mtError);
    EXPECT_EQ(d[0].request.text.rfind("Export of the current frame failed", 0), 0u);
}

TEST_F(Offline, ReplayRunsToTheEndAndBackToOneAndStopsOnRequest) {
    ASSERT_TRUE(SetRawFrameLayout(2000, 2000, 0, 512));
    const std::string file = write("r.rawvo3", 6, rawgen::Layout::firmware7());
    load(file);
    ASSERT_EQ(OfflineRawFile.MaxFrameIndex, 6);
    std::vector<int> seen;
    const uint32_t before = form().ProcessedFrames[0];
    w().btnOfflineDataRunClick(nullptr);
    EXPECT_EQ(form().ProcessedFrames[0], before + 7);  // 1 to 6, then back to 1
    EXPECT_EQ(w().AdvSpinEdit_FrmIndex.FloatValue(), 1.0);
    EXPECT_EQ(shown(), record(file, 1));
    EXPECT_TRUE(w().btnOfflineDataRun.Enabled());
    EXPECT_FALSE(w().btnOfflineDataStop.Enabled());

    // Stop from inside the loop: the replay ends at its next step.
    index(0);
    int steps = 0;
    const auto change = w().AdvSpinEdit_FrmIndex.OnChange;
    w().AdvSpinEdit_FrmIndex.OnChange = [&](ui::TObject* s) {
        change(s);
        if (++steps == 2) {
            EXPECT_TRUE(w().btnOfflineDataStop.Enabled());
            EXPECT_FALSE(w().btnOfflineDataRun.Enabled());
            ui::Application::Queue([&] { w().btnOfflineDataStop.Click(); });
        }
    };
    w().btnOfflineDataRunClick(nullptr);
    EXPECT_LE(steps, 4);
    EXPECT_EQ(w().AdvSpinEdit_FrmIndex.FloatValue(), 1.0);

    // A load during a replay ends it too.
    index(0);
    steps = 0;
    w().AdvSpinEdit_FrmIndex.OnChange = [&](ui::TObject* s) {
        change(s);
        if (++steps == 2) ui::Application::Queue([&] { load(file); });
    };
    w().btnOfflineDataRunClick(nullptr);
    EXPECT_LE(steps, 5);
    w().AdvSpinEdit_FrmIndex.OnChange = change;

    // A replay started at the highest index makes no step and returns to 1.
    index(6);
    steps = 0;
    w().btnOfflineDataRunClick(nullptr);
    EXPECT_EQ(w().AdvSpinEdit_FrmIndex.FloatValue(), 1.0);
}

TEST_F(Offline, OneRecordFilesShowItAndMissingFilesAreReported) {
    ASSERT_TRUE(SetRawFrameLayout(2000, 2000, 0, 512));
    // One frame behind the description block: both records show.
    const std::string file = write("one.rawvo3", 1, rawgen::Layout::firmware7());
    load(file);
    EXPECT_EQ(OfflineRawFile.MaxFrameIndex, 1);
    w().AdvSpinEdit_FrmIndexChange(nullptr);
    EXPECT_EQ(shown(), record(file, 0));
    index(1);
    EXPECT_EQ(shown(), record(file, 1));
    EXPECT_EQ(w().LabelOfflineDataFrameIndex.Caption(), "/1");

    const std::string caption = w().Caption();
    forgetDialogs();
    load(dir_ + "/none.rawvo3");
    auto messages = [&] {
        std::vector<std::string> out;
        for (const ui::DialogRecord& r : takeDialogs())
            if (r.request.kind == ui::DialogKind::Message) out.push_back(r.request.text);
        return out;
    };
    EXPECT_EQ(messages(), std::vector<std::string>{"Load raw data failed. File size = -1"});
    EXPECT_EQ(w().Caption(), caption);
    EXPECT_EQ(OfflineRawFile.MaxFrameIndex, 0);
    // Quiet: no box. Cancelled: only the bar shows.
    QuietFlag = true;
    load(dir_ + "/none.rawvo3");
    QuietFlag = false;
    EXPECT_TRUE(messages().empty());
    w().ToolBar_OfflineDataCtrl.SetVisible(false);
    answer_.clear();
    w().tbtnLoadrawClick(nullptr);
    EXPECT_TRUE(w().ToolBar_OfflineDataCtrl.Visible());
    EXPECT_EQ(OfflineRawFile.FileName, dir_ + "/none.rawvo3");
}

// Frames that reach no file are reported: once while the failure of one file lasts (a full disc,
// a folder that is not there), and again after a frame was stored in between.
TEST_F(Offline, RawDataThatReachesNoFileIsReported) {
    ASSERT_TRUE(SetRawFrameLayout(2000, 2000, 0, 512));
    const auto reports = [] {
        return messages("ADC_RawFile", "TMainForm::WriteRawFrameToFile", "ERR");
    };
    struct Case {
        const char* what;
        std::string file;
    };
    const Case cases[] = {{"full disc", "/dev/full"},
                          {"missing folder", dir_ + "/missing/raw.rawvo3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearTrace();
        write(c.file, 3, rawgen::Layout::firmware7());
        ASSERT_EQ(reports().size(), 1u);
        EXPECT_EQ(reports()[0], "Error Writing Raw: writing raw data failed (board 0, file " +
                                    c.file + "). The frames are not stored.");
        // A stored frame ends the failure; the next failure is told again.
        write("good.rawvo3", 1, rawgen::Layout::firmware7());
        write(c.file, 2, rawgen::Layout::firmware7());
        EXPECT_EQ(reports().size(), 2u);
    }
    EXPECT_EQ(readFile(dir_ + "/good.rawvo3").size(), 4u * 4512u);
}

// Starting a live reading during a replay ends the replay; the reading owns slot 0 from then on.
TEST_F(Offline, StartingALiveReadingEndsAReplay) {
    ASSERT_TRUE(SetRawFrameLayout(2000, 2000, 0, 512));
    const std::string file = write("live.rawvo3", 8, rawgen::Layout::firmware7());
    boardsim::Bench::instance().configure({boardsim::BoardConfig::firmware7(0)});
    boardsim::Bench::instance().setSpeed(4.0);
    form().btnScanAndConnectClick(nullptr);
    ASSERT_EQ(deviceCount.load(), 1);
    load(file);
    int steps = 0;
    const auto change = w().AdvSpinEdit_FrmIndex.OnChange;
    w().AdvSpinEdit_FrmIndex.OnChange = [&](ui::TObject* s) {
        change(s);
        if (++steps == 2) ui::Application::Queue([&] { form().btnReadRawDataClick(nullptr); });
    };
    w().btnOfflineDataRunClick(nullptr);
    w().AdvSpinEdit_FrmIndex.OnChange = change;
    EXPECT_EQ(form().AcquisitionFlag.load(), 1);
    EXPECT_EQ(OfflineRawFile.StopReplay, 1);
    EXPECT_LE(steps, 5);
    // The replay's return to index 1 left slot 0 to the reading.
    ASSERT_TRUE(ui::Application::WaitFor([&] { return form().ProcessedFrames[0] >= 20; }, 20000));
    EXPECT_NE(shown(), record(file, 1));
    form().btnStopReadRawDataClick(nullptr);
    for (auto& f : form().StopFlag) f.exchange(1);
    EXPECT_TRUE(ThreadReadRawData::WaitUntilEnded(kMaxDevices, 10000));
}
