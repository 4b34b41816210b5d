#include "sdk_fixture.h"

#include <filesystem>
#include <mutex>
#include <regex>

#include "ADC_detail.h"
#include "R4b4_globalvars.h"
#include "rvlog.h"
#include "sdk_exports.h"

namespace {
std::mutex gTraceLock;
std::vector<std::string> gRecords;
std::function<void(const std::string&)> gHook;

void collect(const char* record) {
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard<std::mutex> g(gTraceLock);
        gRecords.emplace_back(record ? record : "");
        hook = gHook;
    }
    if (hook) hook(record ? record : "");
}
}  // namespace

void setTraceHook(std::function<void(const std::string&)> hook) {
    std::lock_guard<std::mutex> g(gTraceLock);
    gHook = std::move(hook);
}

std::vector<TraceLine> traceLines() {
    static const std::regex form(R"(^\S+ \S+ (\w+):\d+  ([^:]+):(.+?):(\d+) - ([\s\S]*)$)");
    std::vector<std::string> records;
    {
        std::lock_guard<std::mutex> g(gTraceLock);
        records = gRecords;
    }
    std::vector<TraceLine> out;
    for (const std::string& r : records) {
        std::smatch m;
        if (std::regex_match(r, m, form)) out.push_back({m[1], m[2], m[3], m[5], std::stoi(m[4])});
    }
    return out;
}

void clearTrace() {
    std::lock_guard<std::mutex> g(gTraceLock);
    gRecords.clear();
}

std::vector<std::string> messages(const std::string& source, const std::string& tag,
                                  const std::string& level) {
    std::vector<std::string> out;
    for (const TraceLine& l : traceLines())
        if (l.source == source && l.tag == tag && (level.empty() || l.level == level))
            out.push_back(l.message);
    return out;
}

std::vector<NumberedLine> numberedLines(const std::string& source, const std::string& tag) {
    std::vector<NumberedLine> out;
    for (const TraceLine& l : traceLines())
        if (l.source == source && l.tag == tag) out.push_back({l.level, l.line, l.message});
    return out;
}

void SdkBoards::SetUp() {
    ui::Application::SetGuiThread();
    ui::Responder::Reset();
    ui::Responder::SetHandler([](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
        if (r.kind == ui::DialogKind::Message) return ui::DialogAnswer::Result(ui::mrOk);
        return std::nullopt;
    });
    ui::Responder::SetUnanswered(ui::Responder::Unanswered::Throw);
    clearTrace();
    rvlog::traceLogger.SetCallback(collect);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = (std::filesystem::temp_directory_path() /
            ("plovkit_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
             std::to_string(::getpid())))
               .string();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    Globalvariables::QuietFlag = false;
    Globalvariables::FirmwareIdentity = 5;
    Globalvariables::InitGlobalVariables();
    // What the reads of earlier tests kept lives for the whole process, as in a host.
    Globalvariables::LastProbeStatus = 0;
    Globalvariables::FlowSensorIdentity.fill(0);
    R4O3_GlobalVars::ClearProtocolBuffers();
    R4b4_globalvars::UsbErrorResetDone = 0;
}

void SdkBoards::TearDown() {
    ui::Application::ProcessMessages();
    delete FormDebugDataExplorer;
    FormDebugDataExplorer = nullptr;
    delete CtrlPanelDlg;
    CtrlPanelDlg = nullptr;
    LVX_SetLoggingOutputStreamCallback(nullptr);
    LVX_Deinit();
    boardsim::Bench::instance().clear();
    boardsim::Bench::instance().setSpeed(1.0);
    Globalvariables::ReleaseSlotResources();
    rvlog::traceLogger.SetCallback(nullptr);
    setTraceHook({});
    ui::Responder::Reset();
    std::filesystem::remove_all(dir_);
}

void SdkBoards::attach(std::vector<boardsim::BoardConfig> boards, double speed) {
    const int n = static_cast<int>(boards.size());
    boardsim::Bench::instance().configure(std::move(boards));
    boardsim::Bench::instance().setSpeed(speed);
    ASSERT_EQ(LVX_Init(), 0);
    ASSERT_EQ(LVX_ScanDevice(boardsim::kVendorId, boardsim::kProductId), n);
    for (int i = 0; i < n; ++i) {
        RvUSB_Device d = LVX_GetDeviceHandle(static_cast<uint8_t>(i));
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(LVX_Open(d), 0);
        Globalvariables::DeviceSlots[static_cast<size_t>(i)].handle = d;
    }
    Globalvariables::deviceCount = n;
}

void SdkBoards::attach(int n, double speed) {
    std::vector<boardsim::BoardConfig> c;
    for (int i = 0; i < n; ++i) c.push_back(boardsim::BoardConfig::firmware7(i));
    attach(std::move(c), speed);
}

int32_t SdkBoards::send(size_t i, const Globalvariables::RequestPacket& p) {
    int32_t n = 0;
    return LVX_Write(handle(i), p.data(), 64, &n, 500, 0);
}

uint16_t SdkBoards::writeIntervalBlock(const std::function<void()>& beforeBlock) {
    std::array<uint8_t, 64> block{};
    block[0] = 0x01;
    block[1] = 0x2C;
    const uint16_t sum = Globalvariables::DataBlockChecksum(block.data(), block.size());
    Globalvariables::RequestPacket p =
        Globalvariables::DeviceSlots[0].requests[Globalvariables::WATCHDOG_INTERVAL];
    Globalvariables::SetRequestChecksum(p, sum);
    EXPECT_EQ(send(0, p), 0);
    EXPECT_EQ(R4O3_GlobalVars::getAndCheckHandShakeArray(handle(0), 0x27), 0);
    if (beforeBlock) beforeBlock();
    int32_t n = 0;
    EXPECT_EQ(LVX_Write(handle(0), block.data(), 64, &n, 500, 0), 0);
    return sum;
}

void SdkWindowsBoards::SetUp() {
    SdkBoards::SetUp();
    adc::HostFolderOverride() = dir_;
}

void SdkWindowsBoards::TearDown() {
    DSK_Deinit();
    adc::HostFolderOverride().clear();
    Globalvariables::QuietFlag = false;
    SdkBoards::TearDown();
}

TFormDebugDataExplorer& SdkBoards::explorer() {
    if (!FormDebugDataExplorer) FormDebugDataExplorer = new TFormDebugDataExplorer(nullptr);
    FormDebugDataExplorer->GuiLog.LineLimit = 0;
    return *FormDebugDataExplorer;
}

TCtrlPanelDlg& SdkBoards::panel() {
    if (!CtrlPanelDlg) {
        CtrlPanelDlg = new TCtrlPanelDlg(nullptr);
        CtrlPanelDlg->IniFile->UpdateIniFile(dir_ + "/Plovkit.ini");
        CtrlPanelDlg->ReadSettings();
    }
    return *CtrlPanelDlg;
}

std::vector<std::string> SdkBoards::guiLines() {
    ui::Application::ProcessMessages();
    std::vector<std::string> out;
    if (!FormDebugDataExplorer) return out;
    const ui::TStringList& l = FormDebugDataExplorer->GuiLog.AdvMemoLog.Lines();
    for (int i = 0; i < l.Count(); ++i) out.push_back(l[i]);
    return out;
}

std::vector<std::string> SdkBoards::dialogTexts(ui::DialogKind kind) {
    std::vector<std::string> out;
    for (const ui::DialogRecord& r : ui::Responder::Shown())
        if (r.request.kind == kind) out.push_back(r.request.text);
    return out;
}
