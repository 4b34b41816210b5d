// The automatic configuration on simulated boards through the real transport.

#include <gtest/gtest.h>

#include <algorithm>

#include "Adc_autoconfig.h"
#include "Adc_manualconfig.h"
#include "Globalvariables.h"
#include "SdkWindows.h"
#include "boardsim.h"
#include "plovkit.h"
#include "sdk_fixture.h"

namespace gv = Globalvariables;

namespace {

boardsim::BoardConfig boardWithSerial(int index, const std::string& serial) {
    boardsim::BoardConfig c = boardsim::BoardConfig::firmware7(index);
    c.serialNumber = serial;
    c.product = serial.substr(0, 3) + " Doppler board";
    return c;
}

class AutoConfig : public SdkWindowsBoards {
  protected:
    void SetUp() override {
        SdkWindowsBoards::SetUp();
        ui::Responder::SetHandler([this](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
            if (r.kind == ui::DialogKind::Message) return ui::DialogAnswer::Result(ui::mrOk);
            if (r.kind == ui::DialogKind::Form && r.form == AutoConfigMainForm) {
                // What the user sees while the window is up.
                modalLog = AutoConfigMainForm->Log.Lines().Text();
                modalList = AutoConfigMainForm->lbFoundDevice.Items().Count();
                barShown = RvWaitbar && RvWaitbar->Visible();
                if (RvWaitbar) barText = RvWaitbar->StatusBottom.Caption(), barPosition = RvWaitbar->Progressbar.Position();
                return ui::DialogAnswer::Result(ui::mrCancel);
            }
            return std::nullopt;
        });
        gv::SetRawFrameLayout(2048, 2048, 2048, 64);
        gv::FirmwareIdentity = 5;
    }
    void TearDown() override {
        boardsim::Bench::instance().clear();
        SdkWindowsBoards::TearDown();
    }
    void boards(std::vector<boardsim::BoardConfig> b) { boardsim::Bench::instance().configure(std::move(b)); }
    std::vector<std::string> logLines() const {
        std::vector<std::string> out;
        const ui::TStringList& l = AutoConfigMainForm->Log.Lines();
        for (int i = 0; i < l.Count(); ++i) out.push_back(l[i]);
        return out;
    }
    std::vector<ui::DialogRecord> shown(ui::DialogKind kind) const {
        std::vector<ui::DialogRecord> out;
        for (const auto& r : ui::Responder::Shown())
            if (r.request.kind == kind) out.push_back(r);
        return out;
    }
    std::string modalLog;
    int modalList = -1;
    bool barShown = false;
    std::string barText;
    int barPosition = -1;
};

}  // namespace

TEST_F(AutoConfig, TwoBoardsOfOneProductConfigureTheSdkWithTheWindowHidden) {
    boards({boardWithSerial(0, "TRX0000001"), boardWithSerial(1, "TRX0000002")});
    DSK_AutoConfig(12345);  // the argument has no effect
    EXPECT_EQ(gv::FirmwareIdentity.load(), 3);
    const gv::RawFrameLayout& l = gv::FrameLayout;
    EXPECT_EQ(std::vector<int32_t>({l.I, l.Q, l.Ref, l.Hdr}), std::vector<int32_t>({2000, 2000, 0, 512}));
    EXPECT_EQ(gv::DeviceSlots[0].watchdog.enabled, 1);
    ASSERT_NE(AutoConfigMainForm, nullptr);
    EXPECT_FALSE(AutoConfigMainForm->Visible());
    EXPECT_TRUE(shown(ui::DialogKind::Form).empty());
    ASSERT_NE(RvWaitbar, nullptr);
    EXPECT_FALSE(RvWaitbar->Visible());
    EXPECT_EQ(RvWaitbar->StatusBottom.Caption(), "Configurating...");
    EXPECT_EQ(RvWaitbar->StatusTop.Caption(), "Configurating hardware");

    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 1u + 2 * 4 + 1 + 2);
    EXPECT_EQ(lines[0], "Found 2 device(s)");
    EXPECT_EQ(lines[1].rfind("Get descriptor from device 0x", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(" took "), std::string::npos);
    EXPECT_EQ(lines[1].substr(lines[1].size() - 3), " ms");
    EXPECT_EQ(lines[2], "    >>Product: TRX Doppler board");
    EXPECT_EQ(lines[3], "    >>Serialnumber: TRX0000001");
    EXPECT_EQ(lines[4], "    >>Manufacturer: Morva");
    EXPECT_EQ(lines[7], "    >>Serialnumber: TRX0000002");
    EXPECT_EQ(lines[9], "MORVA usb device(s) found");
    EXPECT_EQ(lines[10], "    >>TRX");
    EXPECT_EQ(lines[11], "    >>TRX");
    EXPECT_EQ(AutoConfigMainForm->lbFoundDevice.Items().Count(), 2);
    EXPECT_EQ(FoundProductTypes, (std::vector<std::string>{"TRX", "TRX"}));
    EXPECT_EQ(FoundDeviceHandles.size(), 2u);
}

TEST_F(AutoConfig, DifferentProductsShowTheInfoBoxAndTheWindowAndConfigureNothing) {
    boards({boardWithSerial(0, "TRX0000001"), boardWithSerial(1, "KLV0000002")});
    DSK_AutoConfig(0);
    const auto infos = shown(ui::DialogKind::Message);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].request.text,
              "Found different MORVA products connecting. Please select ONE product to working on!");
    EXPECT_EQ(infos[0].request.type, ui::mtInformation);
    ASSERT_EQ(shown(ui::DialogKind::Form).size(), 1u);
    EXPECT_NE(modalLog.find("    >>Serialnumber: TRX0000001\r\n"), std::string::npos);
    EXPECT_NE(modalLog.find("    >>Serialnumber: KLV0000002\r\n"), std::string::npos);
    EXPECT_NE(modalLog.find("MORVA usb device(s) found\r\n    >>TRX\r\n    >>KLV\r\n"
                            "Different MORVA products are connecting."),
              std::string::npos)
        << modalLog;
    EXPECT_EQ(modalList, 2);
    EXPECT_TRUE(barShown);
    EXPECT_EQ(barText, "Scanning usb device...");
    EXPECT_EQ(barPosition, 5);
    EXPECT_EQ(gv::FirmwareIdentity.load(), 5);
    EXPECT_EQ(gv::FrameLayout.Hdr, 64);
    EXPECT_FALSE(RvWaitbar->Visible());

    // A second run starts with an empty log and list.
    boards({boardWithSerial(0, "TRX0000003")});
    DSK_AutoConfig(0);
    EXPECT_EQ(logLines().front(), "Found 1 device(s)");
    EXPECT_EQ(AutoConfigMainForm->lbFoundDevice.Items().Count(), 1);
    EXPECT_EQ(gv::FirmwareIdentity.load(), 3);
}

TEST_F(AutoConfig, NoBoardShowsTheWindowWithItsLogAndConfiguresNothing) {
    boards({});
    DSK_AutoConfig(0);
    ASSERT_EQ(shown(ui::DialogKind::Form).size(), 1u);
    EXPECT_TRUE(shown(ui::DialogKind::Message).empty());
    EXPECT_EQ(modalLog.rfind("No device(s) found\r\n    >>", 0), 0u) << modalLog;
    EXPECT_TRUE(FoundProductTypes.empty());
    EXPECT_EQ(gv::FirmwareIdentity.load(), 5);
    EXPECT_EQ(gv::FrameLayout.Hdr, 64);
    EXPECT_FALSE(RvWaitbar->Visible());
}

TEST_F(AutoConfig, UnknownProductOrAFailedWindowEndQuietlyWithTheBarClosed) {
    boards({boardWithSerial(0, "trx0000001")});  // case matters
    DSK_AutoConfig(0);
    EXPECT_EQ(logLines().back(), "Undefined MORVA product \"trx\"");
    EXPECT_FALSE(AutoConfigMainForm->Visible());
    EXPECT_TRUE(shown(ui::DialogKind::Form).empty());
    EXPECT_EQ(gv::FirmwareIdentity.load(), 5);
    EXPECT_EQ(gv::FrameLayout.Hdr, 64);
    EXPECT_FALSE(RvWaitbar->Visible());

    // A modal window nobody answers throws inside: nothing leaves the export, the bar closes.
    ui::Responder::Reset();
    ui::Responder::SetUnanswered(ui::Responder::Unanswered::Throw);
    boards({boardWithSerial(0, "TRX0000001"), boardWithSerial(1, "Sol0000002")});
    clearTrace();
    EXPECT_NO_THROW(DSK_AutoConfig(0));
    EXPECT_FALSE(RvWaitbar->Visible());
    EXPECT_EQ(gv::FirmwareIdentity.load(), 5);
    bool traced = false;
    for (const TraceLine& l : traceLines())
        traced = traced || l.tag.find("DSK_AutoConfig") != std::string::npos || l.message.find("DSK_AutoConfig") != std::string::npos;
    EXPECT_TRUE(traced);
}

TEST_F(AutoConfig, WindowButtonsAndTheManualWindow) {
    TAutoConfigMainForm w(nullptr);
    EXPECT_EQ(w.Caption(), "Vex Hardware Automatic Configuration");
    EXPECT_EQ(w.ActiveControl(), &w.btnStartSelected);
    EXPECT_EQ(w.Log.Lines().Count(), 0);
    w.AddLogLine("one");
    w.btnStartSelected.Click();  // does nothing
    EXPECT_EQ(w.Log.Lines().Text(), "one\r\n");
    ui::TForm* manual = nullptr;
    ui::Responder::SetHandler([&](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
        if (r.kind == ui::DialogKind::Form) manual = r.form;
        return ui::DialogAnswer::Result(ui::mrOk);
    });
    w.btnStartManualConfig.Click();
    auto* m = dynamic_cast<TManualConfigMainForm*>(manual);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Owner(), &w);
    EXPECT_EQ(m->Caption().rfind("Version ", 0), 0u);
    EXPECT_NE(m->Caption().find(" Build "), std::string::npos);
    EXPECT_EQ(m->AdvComboBox_RawSize_Hdr.Items().Text(), "64\r\n128\r\n512\r\n");
    EXPECT_EQ(m->AdvEdit_ManualPreset.Text(), "1");
    EXPECT_FALSE(m->cbWatchDogAvailable.Checked());
    // The close box does nothing (its command is greyed); CLOSE closes.
    EXPECT_FALSE(m->CloseEnabled());
    m->Show();
    m->btnClose.Click();
    EXPECT_FALSE(m->Visible());
}

