// The automatic configuration on simulated boards through the real transport.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "ADC.h"
#include "Adc_autoconfig.h"
#include "Adc_manualconfig.h"
#include "Globalvariables.h"
#include "SdkWindows.h"
#include "boardsim.h"
#include "plovkit.h"
#include "sdk_fixture.h"

namespace gv = Globalvariables;

namespace {

// The first three characters of the serial also start the product text, so one argument fixes both
// descriptor texts that the scan logs. A serial shorter than three characters is taken as it is:
// "TR" gives "TR Doppler board", and an empty one gives " Doppler board".
boardsim::BoardConfig boardWithSerial(int index, const std::string& serial) {
    boardsim::BoardConfig c = boardsim::BoardConfig::firmware7(index);
    c.serialNumber = serial;
    c.product = serial.substr(0, 3) + " Doppler board";
    return c;
}

// Runs the automatic configuration without a user. A dialog handler answers the message box and
// the modal window, and copies the window's state into the members below, because by the time a
// test can look the window has closed again.
class AutoConfig : public SdkWindowsBoards {
  protected:
    void SetUp() override {
        SdkWindowsBoards::SetUp();
        ui::Responder::SetHandler(
            [this](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
                if (r.kind == ui::DialogKind::Message) return ui::DialogAnswer::Result(ui::mrOk);
                // The global form pointer is read when the dialog comes up, not when the handler
                // is installed, so the window may be created during the call under test. Other
                // forms fall through to the empty answer below.
                if (r.kind == ui::DialogKind::Form && r.form == AutoConfigMainForm) {
                    // What the user sees while the window is up.
                    modalLog = AutoConfigMainForm->Log.Lines().Text();
                    modalList = AutoConfigMainForm->lbFoundDevice.Items().Count();
                    barShown = RvWaitbar && RvWaitbar->Visible();
                    // The comma joins both assignments into one statement under this if. Splitting
                    // them with a semicolon would leave the position read outside the null check.
                    if (RvWaitbar)
                        barText = RvWaitbar->StatusBottom.Caption(),
                        barPosition = RvWaitbar->Progressbar.Position();
                    return ui::DialogAnswer::Result(ui::mrCancel);
                }
                return std::nullopt;
            });
        // Known starting values, so that a run that must configure nothing can be told from one
        // that did. A configured TRX board would change the header size from 64 to 512 and the
        // identity from 5 to 3.
        gv::SetRawFrameLayout(2048, 2048, 2048, 64);
        gv::FirmwareIdentity = 5;
    }
    void TearDown() override {
        boardsim::Bench::instance().clear();
        SdkWindowsBoards::TearDown();
    }
    void boards(std::vector<boardsim::BoardConfig> b) {
        boardsim::Bench::instance().configure(std::move(b));
    }
    // Needs an existing AutoConfigMainForm: either DSK_AutoConfig has run or the test has created
    // the form itself.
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
    // Starts at -1 so that a window that never came up differs from one with an empty list. The
    // bar position below uses the same mark.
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
    // The layout seeded in SetUp was 2048, 2048, 2048, 64, so all four values must have been
    // written by this run.
    EXPECT_EQ(std::vector<int32_t>({l.I, l.Q, l.Ref, l.Hdr}),
              std::vector<int32_t>({2000, 2000, 0, 512}));
    EXPECT_EQ(gv::DeviceSlots[0].watchdog.enabled, 1);
    // The form exists although it was never shown: it is created on this path too, since its log
    // and list receive the scan's results.
    ASSERT_NE(AutoConfigMainForm, nullptr);
    EXPECT_FALSE(AutoConfigMainForm->Visible());
    EXPECT_TRUE(shown(ui::DialogKind::Form).empty());
    ASSERT_NE(RvWaitbar, nullptr);
    EXPECT_FALSE(RvWaitbar->Visible());
    EXPECT_EQ(RvWaitbar->StatusBottom.Caption(), "Configurating...");
    EXPECT_EQ(RvWaitbar->StatusTop.Caption(), "Configurating hardware");

    const auto lines = logLines();
    // One line for the count, four for each of the two boards (descriptor time, product, serial
    // number, manufacturer), one heading and one product code per board: 1 + 8 + 1 + 2 = 12.
    ASSERT_EQ(lines.size(), 1u + 2 * 4 + 1 + 2);
    EXPECT_EQ(lines[0], "Found 2 device(s)");
    // rfind with position 0 can match only at the start, so this is a prefix test. The handle and
    // the measured time differ from run to run, so just the fixed text around them is compared.
    EXPECT_EQ(lines[1].rfind("Get descriptor from device 0x", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(" took "), std::string::npos);
    EXPECT_EQ(lines[1].substr(lines[1].size() - 3), " ms");
    EXPECT_EQ(lines[2], "    >>Product: TRX Doppler board");
    EXPECT_EQ(lines[3], "    >>Serialnumber: TRX0000001");
    EXPECT_EQ(lines[4], "    >>Manufacturer: Morva");
    // The second board's four lines start at index 1 + 4 = 5, which puts its serial number at 7.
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
    EXPECT_EQ(
        infos[0].request.text,
        "Found different MORVA products connecting. Please select ONE product to working on!");
    EXPECT_EQ(infos[0].request.type, ui::mtInformation);
    // Must hold before the captured values mean anything: barShown starts as false and would pass
    // its check even if no window had come up.
    ASSERT_EQ(shown(ui::DialogKind::Form).size(), 1u);
    EXPECT_NE(modalLog.find("    >>Serialnumber: TRX0000001\r\n"), std::string::npos);
    EXPECT_NE(modalLog.find("    >>Serialnumber: KLV0000002\r\n"), std::string::npos);
    EXPECT_NE(modalLog.find("MORVA usb device(s) found\r\n    >>TRX\r\n    >>KLV\r\n"
                            "Different MORVA products are connecting."),
              std::string::npos)
        << modalLog;
    EXPECT_EQ(modalList, 2);
    // The scan's bar has closed before the window comes up: it does not cover it.
    EXPECT_FALSE(barShown);
    EXPECT_EQ(barPosition, 0);
    // Identity 5 is also what a KLV board would set, so this line rules out TRX alone. The header
    // size below rules out both, since either product would make it 512.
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

// The scan itself returns true when there is no board, as there are no differing products. The
// window must therefore come up because nothing was found, not because of the scan's result.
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
    // The fixture's handler would have answered the window, so it is dropped first and an
    // unanswered dialog is made to throw.
    ui::Responder::SetUnanswered(ui::Responder::Unanswered::Throw);
    // Two different products are needed here: boards of a single product open no dialog, so
    // nothing would throw.
    boards({boardWithSerial(0, "TRX0000001"), boardWithSerial(1, "Sol0000002")});
    // The earlier call in this test may have left trace lines with the same name. Clearing them
    // makes the search below count just the failing call.
    clearTrace();
    EXPECT_NO_THROW(DSK_AutoConfig(0));
    EXPECT_FALSE(RvWaitbar->Visible());
    EXPECT_EQ(gv::FirmwareIdentity.load(), 5);
    // The exception is swallowed at the export, so the trace is where the failure has to show. The
    // name may stand in the tag or in the message.
    bool traced = false;
    for (const TraceLine& l : traceLines())
        traced = traced || l.tag.find("DSK_AutoConfig") != std::string::npos ||
                 l.message.find("DSK_AutoConfig") != std::string::npos;
    EXPECT_TRUE(traced);
}

TEST_F(AutoConfig, WindowButtonsAndTheManualWindow) {
    // A local window, separate from the global AutoConfigMainForm, so its log starts empty
    // whatever earlier runs wrote.
    TAutoConfigMainForm w(nullptr);
    EXPECT_EQ(w.Caption(), "Vex Hardware Automatic Configuration");
    EXPECT_EQ(w.ActiveControl(), &w.btnStartSelected);
    EXPECT_EQ(w.Log.Lines().Count(), 0);
    w.AddLogLine("one");
    w.btnStartSelected.Click();  // does nothing
    EXPECT_EQ(w.Log.Lines().Text(), "one\r\n");
    ui::TForm* manual = nullptr;
    // Replaces the fixture's handler and keeps the form's pointer. The pointer is used after the
    // dialog has returned, which works because the manual window belongs to w and is still alive
    // then.
    ui::Responder::SetHandler([&](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
        if (r.kind == ui::DialogKind::Form) manual = r.form;
        return ui::DialogAnswer::Result(ui::mrOk);
    });
    w.btnStartManualConfig.Click();
    // The cast gives null both when no form was shown and when a form of another type was, so one
    // check covers both.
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
    // The modal run has already ended, so the window is shown again to let the click on CLOSE have
    // a visible effect.
    m->Show();
    m->btnClose.Click();
    EXPECT_FALSE(m->Visible());
}

// ---- the scan and the product choice, called directly ----

TEST_F(AutoConfig, ScanGoldenLinesForOneProductAndForTwo) {
    // The scan writes to the global form. DSK_AutoConfig is not called here, so the test has to
    // provide the form before scanning.
    AutoConfigMainForm = new TAutoConfigMainForm(nullptr);
    struct Case {
        std::vector<std::string> serials;
        bool agree;
        std::vector<std::string> tail;  // from "MORVA usb device(s) found" on
    };
    // The last case covers short serial numbers: "TR" is kept as a two-character code and an empty
    // serial gives an empty code, which counts as a product differing from "TR".
    const Case cases[] = {
        {{"TRX0000001", "TRX0000002"},
         true,
         {"MORVA usb device(s) found", "    >>TRX", "    >>TRX"}},
        {{"TRX0000001", "KLV0000002"},
         false,
         {"MORVA usb device(s) found", "    >>TRX", "    >>KLV",
          "Different MORVA products are connecting."}},
        {{"TR", ""},
         false,
         {"MORVA usb device(s) found", "    >>TR", "    >>",
          "Different MORVA products are connecting."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serials[0] + "/" + c.serials[1]);
        boards({boardWithSerial(0, c.serials[0]), boardWithSerial(1, c.serials[1])});
        // Just the log is cleared by hand. The list entries are compared by position in each case,
        // so the scan must start its list afresh or the second case would still find TRX0000002 at
        // index 1.
        AutoConfigMainForm->Log.Lines().Clear();
        EXPECT_EQ(AutoConfigScanDevices(), c.agree);
        const auto lines = logLines();
        ASSERT_EQ(lines.size(), 1 + 2 * 4 + c.tail.size());
        EXPECT_EQ(lines[0], "Found 2 device(s)");
        for (size_t b = 0; b < 2; ++b) {
            const size_t at = 1 + 4 * b;
            // Built from the real handle through a hex stream, which fixes the format as lowercase
            // digits without leading zeros.
            std::ostringstream head;
            head << "Get descriptor from device 0x" << std::hex
                 << reinterpret_cast<uintptr_t>(FoundDeviceHandles[b]);
            EXPECT_EQ(lines[at].rfind(head.str() + " took ", 0), 0u) << lines[at];
            EXPECT_EQ(lines[at].substr(lines[at].size() - 3), " ms");
            EXPECT_EQ(lines[at + 1],
                      "    >>Product: " + c.serials[b].substr(0, 3) + " Doppler board");
            EXPECT_EQ(lines[at + 2], "    >>Serialnumber: " + c.serials[b]);
            EXPECT_EQ(lines[at + 3], "    >>Manufacturer: Morva");
            EXPECT_EQ(AutoConfigMainForm->lbFoundDevice.Items()[static_cast<int>(b)], c.serials[b]);
        }
        // The tail is taken from the end of the log, since its length varies: three lines when the
        // products agree, four when the closing remark is added.
        EXPECT_EQ(
            std::vector<std::string>(lines.end() - static_cast<long>(c.tail.size()), lines.end()),
            c.tail);
        EXPECT_EQ(FoundProductTypes.size(), 2u);
        EXPECT_EQ(FoundProductTypes[0], c.serials[0].substr(0, 3));
    }
}

TEST_F(AutoConfig, ScanWithAFailingDescriptorReadAndWithNoBoard) {
    AutoConfigMainForm = new TAutoConfigMainForm(nullptr);
    boards({boardWithSerial(0, "KLV0000001")});
    // The board cannot be opened: its descriptor texts cannot be read.
    boardsim::Bench::instance().board(0)->inject(boardsim::Fault::OpenFails, 1);
    // A board whose texts cannot be read still counts as one product with an empty code. It has
    // nothing to differ from, so the scan reports agreement.
    EXPECT_TRUE(AutoConfigScanDevices());
    auto lines = logLines();
    // The count line, then five lines for the board (the error text and the usual four with empty
    // values), then the heading and the empty product code: 8 in all.
    ASSERT_EQ(lines.size(), 1u + 5 + 2);
    EXPECT_EQ(lines[0], "Found 1 device(s)");
    char text[257] = {};
    int32_t length = 0;
    // The expected text is fetched from the library rather than written out, so the check follows
    // the error code and not a particular wording.
    LVX_GetErrorMessage(-4, text, &length);  // the board is not open
    EXPECT_EQ(lines[1], "    >>" + std::string(text));
    EXPECT_EQ(lines[2].rfind("Get descriptor from device 0x", 0), 0u);
    EXPECT_EQ(lines[4], "    >>Serialnumber: ");
    EXPECT_EQ(AutoConfigMainForm->lbFoundDevice.Items().Count(), 1);
    EXPECT_EQ(FoundProductTypes, (std::vector<std::string>{""}));
    EXPECT_EQ(lines[7], "    >>");

    boards({});
    AutoConfigMainForm->Log.Lines().Clear();
    EXPECT_TRUE(AutoConfigScanDevices());
    lines = logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "No device(s) found");
    EXPECT_EQ(lines[1], "    >>");  // nothing failed: no "Success" after it
    // The previous scan left one entry here, so an empty list shows that a scan drops old results
    // even when it finds nothing.
    EXPECT_TRUE(FoundProductTypes.empty());
    EXPECT_TRUE(FoundDeviceHandles.empty());
}

TEST_F(AutoConfig, ProductChoiceByTheExactCode) {
    AutoConfigMainForm = new TAutoConfigMainForm(nullptr);
    struct Row {
        const char* code;
        int32_t identity, watchdog, i, q, ref, hdr;
        bool known;
    };
    // TRX and KLV switch the watchdog on and use the 2000, 2000, 0, 512 layout; Qui, Tem and Sol
    // set their identity and keep the default layout. The last two rows match no code and must
    // leave the identity at 7.
    const Row rows[] = {
        {"TRX", 3, 1, 2000, 2000, 0, 512, true},   {"KLV", 5, 1, 2000, 2000, 0, 512, true},
        {"Qui", 6, 0, 2048, 2048, 2048, 64, true}, {"Tem", 4, 0, 2048, 2048, 2048, 64, true},
        {"Sol", 1, 0, 2048, 2048, 2048, 64, true}, {"trx", 7, 0, 2048, 2048, 2048, 64, false},
        {"", 7, 0, 2048, 2048, 2048, 64, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        // Each row starts from a deinitialised SDK. Otherwise MainForm from the row before would
        // satisfy the check that DSK_Init ran.
        DSK_Deinit();
        // No known code sets identity 7, so finding it afterwards proves that nothing was written.
        gv::FirmwareIdentity = 7;
        AutoConfigMainForm->Log.Lines().Clear();
        AutoConfigStartDevice(r.code);
        ASSERT_NE(MainForm, nullptr);  // DSK_Init ran first, whatever the code
        EXPECT_EQ(gv::FirmwareIdentity.load(), r.identity);
        const gv::RawFrameLayout& l = gv::FrameLayout;
        // The frame size must follow its parts: 2000 + 2000 + 0 + 512 = 4512 for TRX, 3 * 2048 +
        // 64 = 6208 for Qui.
        EXPECT_EQ(std::vector<int32_t>({l.I, l.Q, l.Ref, l.Hdr, l.frameSize}),
                  std::vector<int32_t>({r.i, r.q, r.ref, r.hdr, r.i + r.q + r.ref + r.hdr}));
        EXPECT_EQ(gv::DeviceSlots[0].watchdog.enabled, r.watchdog);
        if (r.known)
            EXPECT_TRUE(logLines().empty());
        else
            EXPECT_EQ(logLines(), (std::vector<std::string>{
                                      std::string("Undefined MORVA product \"") + r.code + "\""}));
    }
    EXPECT_TRUE(ui::Responder::Shown().empty());
}

// ---- the manual window ----

TEST_F(AutoConfig, ManualStartRunsOneWholeSdkCycle) {
    // State copied while the service window is up. The SDK is deinitialised once that window
    // closes, so it has to be captured inside the handler.
    struct Seen {
        int32_t identity = -1, watchdog = -1;
        std::vector<int32_t> layout;
        bool manualHidden = false, full = false;
    };
    struct Case {
        // Item indexes of the three combo boxes; -1 leaves a box at its initial choice. Header
        // index 2 is 512, index 1 of the I/Q box is 2000 and index 1 of the Ref box is 0.
        int hdr, iq, ref;
        std::string preset;
        bool watchdog;
        std::vector<int32_t> layout;
        int32_t identity;
    };
    for (const Case& c : {Case{-1, -1, -1, "1", false, {2048, 2048, 2048, 64}, 1},
                          Case{2, 1, 1, "5", true, {2000, 2000, 0, 512}, 5},
                          Case{1, 0, 0, "8", false, {2048, 2048, 2048, 128}, 8}}) {
        SCOPED_TRACE(c.preset);
        TManualConfigMainForm w(nullptr);
        if (c.hdr >= 0) w.AdvComboBox_RawSize_Hdr.SetItemIndex(c.hdr);
        if (c.iq >= 0) w.AdvComboBox_RawSize_IQ.SetItemIndex(c.iq);
        if (c.ref >= 0) w.AdvComboBox_RawSize_Ref.SetItemIndex(c.ref);
        w.AdvEdit_ManualPreset.SetText(c.preset);
        w.cbWatchDogAvailable.SetChecked(c.watchdog);
        Seen seen;
        std::vector<ui::TForm*> modal;
        ui::Responder::Reset();
        // Captures this pass's locals by reference, so a new handler has to be installed in each
        // pass; the old one would refer to objects that are gone.
        ui::Responder::SetHandler(
            [&](const ui::DialogRequest& r) -> std::optional<ui::DialogAnswer> {
                if (r.kind != ui::DialogKind::Form) return ui::DialogAnswer::Result(ui::mrOk);
                modal.push_back(r.form);
                const gv::RawFrameLayout& l = gv::FrameLayout;
                seen.layout = {l.I, l.Q, l.Ref, l.Hdr};
                seen.identity = gv::FirmwareIdentity.load();
                seen.watchdog = gv::DeviceSlots[0].watchdog.enabled;
                seen.manualHidden = !w.Visible();
                seen.full = MainForm && MainForm->tbtnExit.Visible() &&
                            MainForm->itemMenuScanconnect.Visible();
                return ui::DialogAnswer::Result(ui::mrOk);
            });
        w.Show();
        // Cleared right before the click so that the order below is built from this start alone.
        clearTrace();
        w.btnStartUI.Click();
        ASSERT_EQ(modal.size(), 1u);
        EXPECT_NE(modal[0], nullptr);
        EXPECT_EQ(seen.layout, c.layout);
        EXPECT_EQ(seen.identity, c.identity);
        EXPECT_EQ(seen.watchdog, c.watchdog ? 1 : 0);
        EXPECT_TRUE(seen.manualHidden);
        EXPECT_TRUE(seen.full);
        EXPECT_EQ(MainForm, nullptr);  // deinitialised after the service window closed
        EXPECT_FALSE(w.Visible());
        // The configuration ran in this order (after DSK_Init, which would have reset the layout).
        std::vector<std::string> order;
        for (const TraceLine& l : traceLines())
            for (const char* name :
                 {"DSK_SetUsbRawDataSize", "DSK_SetStmFirmwareIdent", "DSK_SetWatchDogAvailable"})
                if (l.source == "SDK" && l.tag == name && (order.empty() || order.back() != name))
                    order.push_back(name);
        EXPECT_EQ(order,
                  (std::vector<std::string>{"DSK_SetUsbRawDataSize", "DSK_SetStmFirmwareIdent",
                                            "DSK_SetWatchDogAvailable"}));
    }

    // CLOSE touches nothing; an emptied preset ends START after the layout, the window open.
    TManualConfigMainForm w(nullptr);
    w.Show();
    w.btnClose.Click();
    EXPECT_FALSE(w.Visible());
    EXPECT_EQ(MainForm, nullptr);
    w.Show();
    w.AdvEdit_ManualPreset.SetText("");
    // A value that START would overwrite. Finding 4 afterwards shows that the empty preset stopped
    // it before the identity was set, while I = 2000 shows that the layout had already been
    // written.
    gv::FirmwareIdentity = 4;
    w.AdvComboBox_RawSize_IQ.SetItemIndex(1);
    EXPECT_ANY_THROW(w.btnStartUI.Click());
    // MainForm was null before this click, so DSK_Init ran during it and the exception left the
    // SDK initialised.
    EXPECT_NE(MainForm, nullptr);
    EXPECT_EQ(gv::FrameLayout.I, 2000);
    EXPECT_EQ(gv::FirmwareIdentity.load(), 4);
    EXPECT_TRUE(w.Visible());
}
