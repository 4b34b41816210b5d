// The global state's helpers: handle mapping, serial lookup, parameter copy-out, time-out,
// files, the log sink and the GUI log.
#include <filesystem>
#include <fstream>
#include <thread>

#include "U_vexconvert_zu.h"
#include "sdk_fixture.h"

using namespace Globalvariables;

namespace {
constexpr const char* kGv = "globalVariables";

RvUSB_Device fake(uintptr_t v) {
    return reinterpret_cast<RvUSB_Device>(v);
}

class Globals : public SdkBoards {};

TEST_F(Globals, HandlesMapToSlotsWithinTheDeviceCount) {
    EXPECT_EQ(H2I(fake(0x10)), -2);
    EXPECT_EQ(I2H(0), nullptr);
    EXPECT_EQ(H2I(nullptr), -1);
    EXPECT_EQ(messages(kGv, "H2I", "ERR"),
              (std::vector<std::string>{
                  "Convert usb device handle to device index failed. Device handle not found.",
                  "Convert usb device handle to device index failed. Device handle is 0."}));
    EXPECT_EQ(messages(kGv, "I2H", "ERR"),
              std::vector<std::string>{"Index of the device (0) exceeded range [0, 0]"});
    DeviceSlots[0].handle = fake(0x10);
    DeviceSlots[1].handle = fake(0x20);
    DeviceSlots[2].handle = fake(0x30);
    deviceCount = 2;
    EXPECT_EQ(H2I(fake(0x20)), 1);
    EXPECT_EQ(H2I(fake(0x30)), -2);  // beyond the count
    EXPECT_EQ(I2H(1), fake(0x20));
    EXPECT_EQ(I2H(2), nullptr);
    EXPECT_EQ(I2H(-1), nullptr);
}

TEST_F(Globals, SerialLookupComparesTheBoardNameExactly) {
    DeviceSlots[0].handle = fake(0x10);
    DeviceSlots[0].serialNumber = "TRX_A_00010203-04050607-08090A0B";
    DeviceSlots[1].handle = fake(0x20);
    DeviceSlots[1].serialNumber = "KLV_D_00000000-00000000-00000001";
    deviceCount = 2;
    EXPECT_EQ(GetDeviceHandleBySerialNumber("KLV_D"), fake(0x20));
    EXPECT_EQ(GetDeviceHandleBySerialNumber("TRX_A"), fake(0x10));
    EXPECT_EQ(GetDeviceHandleBySerialNumber("TRX_A_00010203-04050607-08090A0B"), nullptr);
    EXPECT_EQ(GetDeviceHandleBySerialNumber("trx_a"), nullptr);
}

TEST_F(Globals, ParameterValuesCarryProbeKindAndFlowSensorIdentity) {
    auto& f = *U_vexconvert_zu::vex_uiarray_ptr();
    for (size_t i = 0; i < f.size(); ++i) f[i] = static_cast<float>(i) + 0.5f;
    for (size_t i = 0; i < FlowSensorIdentity.size(); ++i)
        FlowSensorIdentity[i] = static_cast<uint8_t>(i + 1);
    struct Case {
        uint8_t status;
        float kind;
    };
    for (const Case& c : {Case{0x96, 2.0f}, Case{0x36, 1.0f}, Case{0x30, 0.0f}, Case{0x5A, 0.0f},
                          Case{0x90, 0.0f}, Case{0x91, 2.0f}, Case{0x31, 1.0f}}) {
        LastProbeStatus = c.status;
        std::array<float, 49> v{};
        int32_t count = 0;
        CopyOutParameterValues(v.data(), &count);
        EXPECT_EQ(count, 49);
        EXPECT_EQ(v[39], c.kind) << int(c.status);
        EXPECT_EQ(v[40], static_cast<float>(c.status));
        EXPECT_EQ(v[38], 38.5f);
        EXPECT_EQ(v[41], 1.0f);
        EXPECT_EQ(v[42], 6.0f);
        EXPECT_EQ(v[43], 13.0f);
        EXPECT_EQ(v[44], 18.0f);
        EXPECT_EQ(v[45], static_cast<float>(31u | 32u << 8 | 33u << 16 | 34u << 24));
        EXPECT_EQ(v[46], 28.0f);
        EXPECT_EQ(v[47], 30.0f * 256 + 29.0f);  // byte 29 high, byte 28 low
        EXPECT_EQ(v[48], 36.0f * 256 + 35.0f);
    }
    int32_t w1 = 0, w2 = 0;
    BytePairsToWords(0x34, 0x12, w1, 0xFF, 0xFF, w2);
    EXPECT_EQ(w1, 0x1234);
    EXPECT_EQ(w2, 65535);
}

TEST_F(Globals, UsbTimeOutIsTheControlPanelTextWithinUsableBounds) {
    EXPECT_EQ(GetUsbTimeOutMs(), 2000);  // no control panel
    EXPECT_EQ(SetUsbTimeOutMs(750), -1);
    EXPECT_TRUE(messages(kGv, "SetUsbTimeOutMs").empty());
    TCtrlPanelDlg& p = panel();
    struct Case {
        const char* text;
        int32_t ms;
    };
    // 0 and below would mean no limit or a huge one to the transport.
    for (const Case& c : {Case{"500", 500}, Case{"abc", 2000}, Case{"", 2000}, Case{"-5", 2000},
                          Case{"0", 2000}, Case{"99999", 60000}, Case{"12.5", 2000}}) {
        p.edit_usb_time_out.SetText(c.text);
        clearTrace();
        EXPECT_EQ(GetUsbTimeOutMs(), c.ms) << c.text;
        EXPECT_EQ(messages(kGv, "GetUsbTimeOutMs", "INFO"),
                  std::vector<std::string>{"Current timeout is: " + std::to_string(c.ms) + " ms"});
    }
    EXPECT_EQ(SetUsbTimeOutMs(750), 750);
    EXPECT_EQ(p.edit_usb_time_out.Text(), "750");
    EXPECT_EQ(messages(kGv, "SetUsbTimeOutMs", "INFO"),
              std::vector<std::string>{"Set timeout 750ms"});
    // Read from another thread, as the reading threads do.
    int32_t seen = 0;
    std::thread([&] { seen = GetUsbTimeOutMs(); }).join();
    EXPECT_EQ(seen, 750);
}

TEST_F(Globals, DataFileIsAppendedAndTheLogSinkReachesBothLogs) {
    const std::string file = dir_ + "/raw.bin";
    const uint8_t a[3] = {1, 2, 3};
    EXPECT_TRUE(WriteDataFile(file.c_str(), a, 3));
    EXPECT_TRUE(WriteDataFile(file.c_str(), a, 2));
    EXPECT_EQ(std::filesystem::file_size(file), 5u);
    // Not stored, and said so: a file that cannot be opened, a disc that is full.
    EXPECT_FALSE(WriteDataFile((dir_ + "/missing/x.bin").c_str(), a, 3));
    EXPECT_FALSE(WriteDataFile("/dev/full", a, 3));

    explorer();
    LoggingStreamOutputCallback("2024-01-01 INFO: linkvex line");
    EXPECT_EQ(messages(kGv, "LoggingStreamOutputCallback", "INFO"),
              std::vector<std::string>{"2024-01-01 INFO: linkvex line"});
    EXPECT_EQ(guiLines(), std::vector<std::string>{"2024-01-01 INFO: linkvex line"});
}

TEST_F(Globals, GuiLogKeepsOrderAcrossThreadsDropsHeldLinesAndEmptiesAtItsLimit) {
    TFormDebugDataExplorer& e = explorer();
    e.GuiLog.LineLimit = 3;
    std::thread([&] {
        for (int i = 0; i < 3; ++i) e.AppendLog(("t" + std::to_string(i)).c_str());
    }).join();
    EXPECT_EQ(guiLines(), (std::vector<std::string>{"t0", "t1", "t2"}));
    e.SetLogHold(true);
    e.AppendLog("dropped");
    e.SetLogHold(false);
    EXPECT_EQ(guiLines().size(), 3u);
    e.AppendLog("fourth");
    EXPECT_EQ(guiLines(), std::vector<std::string>{"fourth"});
}

TEST_F(Globals, StartUpSetsTheTablesValues) {
    DeviceSlots[1].serialNumber = "x";
    DeviceSlots[1].uiState = 0;
    DeviceSlots[1].watchdog.enabled = 1;
    LastResult = -5;
    RawSaveFlag = 1;
    RawFileName[2] = "f";
    SetRawFrameLayout(2000, 2000, 0, 512);
    InitGlobalVariables();
    EXPECT_EQ(LastResult.load(), 0);
    EXPECT_EQ(RawSaveFlag.load(), 0);
    EXPECT_TRUE(RawFileName[2].empty());
    EXPECT_EQ(FrameLayout.frameSize, 6208);
    EXPECT_EQ(FrameLayout.iSamples, 1024);
    for (const DeviceSlot& s : DeviceSlots) {
        EXPECT_TRUE(s.serialNumber.empty());
        EXPECT_EQ(s.uiState, 1);
        EXPECT_EQ(s.prtMicroseconds, 30);
        EXPECT_NE(s.fft, nullptr);
        EXPECT_NE(s.decoder, nullptr);
        EXPECT_EQ(s.watchdog.enabled, 0);
        EXPECT_EQ(s.watchdog.interval, 10);
    }
    EXPECT_EQ(SampleIndexRamp[1023], 1023.0f);
    // A layout beyond the frame buffers is refused and the one in force kept.
    ASSERT_TRUE(SetRawFrameLayout(2000, 2000, 0, 512));
    EXPECT_FALSE(SetRawFrameLayout(4000, 4000, 0, 512));
    EXPECT_EQ(FrameLayout.frameSize, 4512);
    EXPECT_EQ(PurgeBuffer.size(), 5u * 4512u);
}

}  // namespace
