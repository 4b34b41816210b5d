// The service window's board commands on simulated boards through the real transport: scan and
// connect, the board selection, audio, purge, the stop sequence, identification and the
// old-protocol calibration commands, reached through the exports and the bound controls.
#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

#include "ADC_Stm7_detail.h"
#include "SDK.h"
#include "form_fixture.h"
#include "plovkit.h"

using boardsim::BoardConfig;
using boardsim::Fault;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace gv = Globalvariables;
using Bytes = std::vector<uint8_t>;

namespace {

// Shown last, after the specific dialog, when a connect fails. The failure table compares it as
// the beginning of a dialog text, so the wording here must match the window's character for
// character.
constexpr const char* kConnectWarning =
    "Connection to one or more devices failed.\nPlease try \"disconnect\" then \"scan&connect\". "
    "Or restart the Qurim program.";
// Expected before the general connect warning when a board answers but reports a bad hardware
// status. With QuietFlag set neither of the two dialogs appears.
constexpr const char* kHardwareWarning =
    "Hardware check failed.\nPlease see connection response for details!";

// An old-protocol board whose serial bytes are 0x00, 0x11, .. 0xBB (plus the index).
BoardConfig OldBoard(int index, uint8_t hardwareStatus = 250) {
    // The index is added to each serial byte so that boards stay distinguishable: board 1 gets
    // 0x01, 0x12, .. 0xBC, which the window shows as 01122334-45566778-899AABBC. The largest byte
    // is 0xBB plus the index, so an index above 68 would wrap.
    BoardConfig c = BoardConfig::oldBoard(index);
    for (int i = 0; i < 12; ++i)
        c.serial[static_cast<size_t>(i)] = static_cast<uint8_t>(0x11 * i + index);
    // 250 is the status of a board in order; the connect summary shows it as 255 for the old
    // protocol. The failure cases pass 1, which ends up as 0 in the summary.
    c.hardwareStatus = hardwareStatus;
    return c;
}

// The position in the list is also the board's index, so the letters in the serials run TRX_A,
// TRX_B, TRX_C.
std::vector<BoardConfig> Fw7Boards(int n) {
    std::vector<BoardConfig> c;
    for (int i = 0; i < n; ++i) c.push_back(BoardConfig::firmware7(i));
    return c;
}

}  // namespace

// Fixture for two starting points. bench() only sets up simulated boards, for tests that scan by
// themselves; opened() builds on it and fills the slots directly, for tests of a single command.
// The helpers below read back what the window showed and what the boards received.
class BoardCommands : public FormTest {
  protected:
    // Boards on the bench, not yet scanned.
    void bench(std::vector<BoardConfig> c, int identity, double speed = 20.0) {
        gv::FirmwareIdentity = identity;
        // The first board decides the protocol for the whole bench, so a list must not mix both
        // kinds. An empty list counts as firmware 7, which the "no board" case relies on. This has
        // to be read before the list is moved away below.
        const bool old = !c.empty() && c.front().oldProtocol();
        // The raw frame layout must fit the protocol of the boards. A failing ASSERT leaves
        // bench() but not the calling test, which then runs on with an unconfigured bench.
        ASSERT_TRUE(old ? gv::SetRawFrameLayout(2048, 2048, 2048, 64)
                        : gv::SetRawFrameLayout(2000, 2000, 0, 512));
        boardsim::Bench::instance().configure(std::move(c));
        boardsim::Bench::instance().setSpeed(speed);
        // Dialogs raised before this point are dropped, so that a test counts just those of its
        // own command.
        forgetDialogs();
    }
    // Boards scanned and opened into the slots, board 0 selected, nothing received yet.
    void opened(std::vector<BoardConfig> c, int identity) {
        // The size is taken first because the list is moved into attach() and must not be asked
        // afterwards.
        const size_t n = c.size();
        // bench() takes the list by value, so this call works on a copy and the original is still
        // whole for attach().
        bench(c, identity);
        attach(std::move(c), 20.0);
        for (size_t i = 0; i < n; ++i) {
            // Short fixed serials replace the real ones, so that tests can expect texts such as
            // "Start identifying board SN0". Clearing the boards' received messages lets request
            // counts start at zero.
            gv::DeviceSlots[i].serialNumber = "SN" + std::to_string(i);
            board(i)->clearReceived();
        }
        form().SelectedBoards = {0};
        clearTrace();
    }
    // Taking the records also empties them, so a second call returns just the dialogs shown since
    // the first. Tests that need both the text and the caption must take the records once
    // themselves.
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const ui::DialogRecord& r : takeDialogs()) out.push_back(r.request.text);
        return out;
    }
    std::string panel(int i) { return form().StatusBar.Panels(i).Text(); }
    // OUT messages of board i that carry `code` in bytes 3 to 9.
    size_t requestsTo(size_t i, uint8_t code) {
        // The size is checked first, since a data message may be shorter than the 64 bytes of a
        // packet and must not be read beyond its end. Requests carry their code at the same place
        // as answers, so the answer check serves for them too.
        size_t n = 0;
        for (const auto& m : board(i)->received())
            if (m.size() == 64 && fw7::IsAnswerOf(m.data(), code)) ++n;
        return n;
    }
    // Lines of the communication log, which is kept apart from the lines that a command writes
    // under its own name.
    std::vector<std::string> comm() { return messages("ADC", "TMainForm::DispCommStatus"); }
};

// ---- scan and connect -------------------------------------------------------------------------

TEST_F(BoardCommands, ScanAndConnectTakesTheBoardsToConnectedWithBoard0Selected) {
    struct Case {
        const char* name;
        std::vector<BoardConfig> boards;
        int identity;
        std::vector<std::string> serials;
        // Expected third summary byte: firmware-7 boards keep 250, while old-protocol boards in
        // order are reported as 255.
        uint8_t hardwareOk;
    };
    const Case cases[] = {
        {"three firmware-7 boards",
         Fw7Boards(3),
         5,
         {"TRX_A_00010203-04050607-08090A0B", "TRX_B_10111213-14151617-18191A1B",
          "TRX_C_20212223-24252627-28292A2B"},
         250},
        {"two identity-6 boards",
         {OldBoard(0), OldBoard(1)},
         6,
         {"AB123_00112233-44556677-8899AABB", "AB124_01122334-45566778-899AABBC"},
         255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.boards.size());
        bench(c.boards, c.identity);
        // Set to values that the scan must treat differently: the timing choice has to survive,
        // while the stale selection of board 2 has to be replaced by board 0. In the two-board
        // case a board 2 does not even exist.
        form().Timing_Freq_MHz.SetItemIndex(2);
        form().SelectedBoards = {2};
        clearTrace();

        EXPECT_EQ(DSK_ScanAndConnect(), n);
        EXPECT_EQ(gv::LastResult.load(), 0);
        EXPECT_TRUE(texts().empty());
        EXPECT_THAT(messages("ADC", "TMainForm::DoScan"),
                    Contains("Found " + std::to_string(n) + " usb device(s)"));
        // Fatal on purpose, as the checks below index the slots and the list by this count.
        ASSERT_EQ(gv::deviceCount.load(), n);
        const ui::TStringList& list = form().AdvPanel_General_Device_ListBox.Items();
        ASSERT_EQ(list.Count(), n);
        EXPECT_EQ(form().AdvPanel_General_Device_ListBox.Font().Name(), "Helvetica");
        EXPECT_EQ(form().AdvPanel_General_Device_ListBox.Font().Size(), 12);
        for (int i = 0; i < n; ++i) {
            const gv::DeviceSlot& s = gv::DeviceSlots[static_cast<size_t>(i)];
            // The full serial is the board's name followed by its twelve serial bytes in three
            // groups of four. The list box must show the same string as the slot, in slot order.
            EXPECT_EQ(s.serialNumber, c.serials[static_cast<size_t>(i)]);
            EXPECT_EQ(list[i], s.serialNumber);
            EXPECT_EQ(s.connectionSummary[0], 1) << i;  // application
            EXPECT_EQ(s.connectionSummary[1], 1) << i;  // hardware number
            EXPECT_EQ(s.connectionSummary[2], c.hardwareOk) << i;
            EXPECT_EQ(s.uiState, 0) << i;
        }
        EXPECT_EQ(form().SelectedBoards, std::vector<uint8_t>{0});
        EXPECT_EQ(form().AdvPanel_General_Device_ListBox.ItemIndex(), 0);
        EXPECT_EQ(panel(2), "");
        EXPECT_EQ(form().AdvPanel_General_HardwareSelection.ItemIndex(), 1);
        EXPECT_EQ(form().Timing_Freq_MHz.ItemIndex(), 2);
        EXPECT_TRUE(form().tbtnStartReadingData.Enabled());
        // The display boxes follow the number of boards. The two-board case runs second in the
        // same window, so ShowVok3 must also be switched off again, not just on.
        EXPECT_EQ(CtrlPanelDlg->ShowVok2.Checked(), n >= 2);
        EXPECT_EQ(CtrlPanelDlg->ShowVok3.Checked(), n >= 3);
        // The default of -1 differs from both valid values, so a key that was never written fails
        // the check instead of passing as 0.
        EXPECT_EQ(form().IniFile.ReadFloat("ControlPanel", "ShowVok3", -1), n >= 3 ? 1 : 0);
    }
}

// The old-protocol connect report: stamped first line, lower-case dumps, labels of 20 characters.
TEST_F(BoardCommands, OldProtocolConnectReport) {
    bench({OldBoard(0)}, 4);
    EXPECT_EQ(DSK_ScanAndConnect(), 1);
    const auto lines = messages("ADC", "TMainForm::DoConnect");
    // Guards the direct access to the first three lines below.
    ASSERT_GE(lines.size(), 9u);
    EXPECT_THAT(
        lines[0],
        ::testing::MatchesRegex(
            R"(\[[0-9]{2}-[0-9]{2}-[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}\] \[#Plovkit#\] Connect to 0x[0-9a-f]+)"));
    // Builds the expected 64-byte request: fc, two zeros, sixty times 63 at positions 3 to 62, and
    // fd at position 63. This dump writes bytes without leading zeros and ends each with a comma.
    std::string connect = "Send CONNECT request: fc,0,0,";
    for (int i = 3; i < 63; ++i) connect += "63,";
    EXPECT_EQ(lines[1], connect + "fd,");
    EXPECT_THAT(lines[2],
                ::testing::StartsWith("Received 64 bytes: 0,0,0,0,0,0,0,0,0,0,4,1a,1b,1c,12,18,"));
    EXPECT_THAT(lines, Contains("Hardware Information of AB123_00112233-44556677-8899AABB"));
    EXPECT_THAT(lines, Contains(" +anwendung:          1 (1->Halbrin; 2->Tembra; 3->Quillo)"));
    EXPECT_THAT(lines,
                Contains(::testing::StartsWith(" +hardwareOK:       255 (0->Hardware nicht ok!")));
    // The same answer goes to the communication log in another format, with two digits per byte:
    // "00,00," here against "0,0," in the connect report.
    EXPECT_THAT(comm(),
                Contains(::testing::StartsWith(
                    "Connect response array to AB123_00112233-44556677-8899AABB (HEX): 00,00,")));
}

TEST_F(BoardCommands, ScanAndConnectFailures) {
    struct Case {
        const char* name;
        std::vector<BoardConfig> boards;
        int identity;
        bool quiet;
        // Runs after bench() and before the scan, because faults can be injected only into boards
        // that are already configured. An empty function means there is nothing to prepare.
        std::function<void()> arm;
        int32_t result;
        int32_t count;
        std::vector<std::string> dialogs;  // beginnings of the texts
        // An empty panel1 means that panel is not compared, while panel2 is compared in each case
        // and an empty value demands a blank panel.
        std::string panel1, panel2;
        // Also shows how a simulated number is narrowed to a byte: 257 becomes 257 - 256 = 1, both
        // in the slot and in the panel text.
        uint8_t hardwareNumber;  // of slot 0
        std::function<void()> check;
    };
    // Returns a preparation step that switches the simulation on with the given text. The text is
    // kept as a pointer, which is fine for the string literals used here but would dangle for a
    // temporary string.
    auto simulate = [](const char* number) {
        return [number] {
            CtrlPanelDlg->cbHwSimulation.SetChecked(true);
            CtrlPanelDlg->EditHwSim.SetText(number);
        };
    };
    const Case cases[] = {
        {"no board",
         {},
         5,
         false,
         {},
         0,
         0,
         {"No MORVA device(s) found"},
         "<FONT color=\"#FF0000\"><BLINK>No device(s) found</BLINK></FONT>",
         "",
         0,
         {}},
        {"the open of board 1 fails",
         Fw7Boards(3),
         5,
         false,
         [this] { board(1)->inject(Fault::OpenFails, 1, -3); },
         -2787,
         3,
         {"Open device '' failed (Error code -1978) \n", kConnectWarning},
         "Connection etablished...",
         "",
         1,
         [this] {
             // Connecting stops at the first failure: slot 2 stays without a handle and board 2
             // hears nothing. Slot 1 still holds a non-null handle, so a handle alone does not
             // tell that its open succeeded. The device count stays 3, yet the list box holds just
             // board 0.
             EXPECT_NE(gv::DeviceSlots[0].handle, nullptr);
             EXPECT_NE(gv::DeviceSlots[1].handle, nullptr);
             EXPECT_EQ(gv::DeviceSlots[2].handle, nullptr);
             EXPECT_THAT(form().MsgSlots[2],
                         ::testing::StartsWith("Open device '' failed (Error code -1978)"));
             EXPECT_TRUE(board(1)->received().empty());
             EXPECT_TRUE(board(2)->received().empty());
             EXPECT_EQ(form().AdvPanel_General_Device_ListBox.Items().Count(), 1);
             EXPECT_TRUE(form().itemMenuRevision.Enabled());
         }},
        {"hardware not in order",
         {OldBoard(0, 1)},
         6,
         false,
         [] {},
         -2787,
         1,
         {kHardwareWarning, kConnectWarning},
         "Probe OK (ec=0x36)",
         "",
         1,
         [this] {
             // A board with bad hardware is still counted and listed; what it does not get is the
             // selection, which is checked after the scan below.
             EXPECT_EQ(form().AdvPanel_General_Device_ListBox.Items().Count(), 1);
             EXPECT_EQ(gv::DeviceSlots[0].connectionSummary[2], 0);
         }},
        {"hardware not in order, quiet",
         {OldBoard(0, 1)},
         6,
         true,
         {},
         -2787,
         1,
         {},
         "Probe OK (ec=0x36)",
         "",
         1,
         {}},
        {"simulated hardware number 3",
         {OldBoard(0)},
         6,
         false,
         simulate("3"),
         1,
         1,
         {},
         "",
         "<FONT color=\"#FF0000\"><BLINK>Simulated HwNr: 3</BLINK></FONT>",
         3,
         [] {
             // The connect report must show the simulated number too, not the one the board sent.
             EXPECT_THAT(messages("ADC", "TMainForm::DoConnect"),
                         Contains(::testing::StartsWith(" +hardwarenummer:     3 (1->Rev.1.5")));
         }},
        {"simulated hardware number 257",
         {OldBoard(0)},
         6,
         false,
         simulate("257"),
         1,
         1,
         {},
         "",
         "<FONT color=\"#FF0000\"><BLINK>Simulated HwNr: 1</BLINK></FONT>",
         1,
         {}},
        // The board connects with its own number; the control panel's settings write then
        // refuses the field, which the export reports.
        {"simulated hardware number abc",
         {OldBoard(0)},
         6,
         false,
         simulate("abc"),
         -2787,
         1,
         {},
         "",
         "",
         1,
         [this] {
             // The connect itself has succeeded by the time the field is refused, so the window
             // counts the boards as connected although the export returns an error.
             EXPECT_TRUE(form().ScanConnectedAll);
             EXPECT_THAT(messages("ADC", "TMainForm::DoConnect", "WARN"),
                         ElementsAre("Simulated hardware number is no whole number: abc"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test for an empty list comes first because the first case has no board to look at.
        const bool notOk = !c.boards.empty() && c.boards[0].hardwareStatus != 250;
        bench(c.boards, c.identity);
        // The cases share one window, so the simulation switched on by an earlier case has to be
        // switched off before the next one is prepared.
        CtrlPanelDlg->cbHwSimulation.SetChecked(false);
        gv::QuietFlag = c.quiet;
        if (c.arm) c.arm();
        // Starts from an empty selection, so that a selection found after a hardware failure could
        // only come from the scan.
        form().SelectedBoards.clear();
        clearTrace();
        EXPECT_EQ(DSK_ScanAndConnect(), c.result);
        // Reset before the checks, because a fatal assertion below would otherwise leave the flag
        // set.
        gv::QuietFlag = false;
        EXPECT_EQ(gv::deviceCount.load(), c.count);
        const auto shown = texts();
        // Fatal on a differing count, since the loop below indexes the expected texts by the shown
        // ones. The loop compares beginnings because a dialog may go on after the expected part.
        ASSERT_EQ(shown.size(), c.dialogs.size());
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_THAT(shown[i], ::testing::StartsWith(c.dialogs[i]));
        if (!c.panel1.empty()) {
            EXPECT_EQ(panel(1), c.panel1);
        }
        EXPECT_EQ(panel(2), c.panel2);
        if (c.count > 0) {
            EXPECT_EQ(gv::DeviceSlots[0].connectionSummary[1], c.hardwareNumber);
        }
        // After a hardware failure no board is selected, but the revision and purge menu items
        // must stay usable.
        if (notOk) {
            EXPECT_TRUE(form().SelectedBoards.empty());
            EXPECT_TRUE(form().itemMenuRevision.Enabled());
            EXPECT_TRUE(form().itemMenuPurge.Enabled());
        }
        if (c.check) c.check();
    }
}

// ---- a user's road through the window ---------------------------------------------------------

TEST_F(BoardCommands, ScanClickAudioAndPurgeThroughTheControls) {
    bench(Fw7Boards(3), 5);
    form().tbtnScanAndConnect.Click();
    ASSERT_EQ(gv::deviceCount.load(), 3);
    // The connect has already sent requests to the boards; dropping them leaves just what the
    // following clicks send.
    for (size_t i = 0; i < 3; ++i) board(i)->clearReceived();

    // Picking a row replaces the selection made by the scan, so the audio and purge clicks below
    // must reach board 1 and leave boards 0 and 2 untouched.
    form().AdvPanel_General_Device_ListBox.UserSelect(1);
    EXPECT_EQ(form().SelectedBoards, std::vector<uint8_t>{1});
    EXPECT_EQ(panel(1), "Selected " + gv::DeviceSlots[1].serialNumber);

    form().tbtnAudioOnUsbLoop.Click();
    EXPECT_EQ(panel(1), "Set audio completed...");
    EXPECT_EQ(requestsTo(1, 0x66), 1u);
    EXPECT_TRUE(board(0)->received().empty());
    EXPECT_TRUE(board(2)->received().empty());

    board(1)->clearReceived();
    form().itemMenuPurge.Click();
    EXPECT_EQ(panel(1), "Purge usb buffer completed...");
    EXPECT_TRUE(board(1)->received().empty());  // firmware 7: read and dropped, no stop request
    EXPECT_THAT(comm(), Contains("---------------Start cleaning usb buffer from " +
                                 gv::DeviceSlots[1].serialNumber + "---------------"));
    EXPECT_TRUE(texts().empty());
}

// Every bound board command refuses without a board, each with its own box or dialog.
TEST_F(BoardCommands, BoundCommandsWithoutABoard) {
    const std::string none = fw7::kNoBoardText;
    struct Case {
        const char* name;
        std::function<void()> click;
    };
    TMainForm& m = form();
    const Case cases[] = {
        {"purge", [&] { m.itemMenuPurge.OnClick(nullptr); }},
        {"identify", [&] { m.itemMenuBoardIdentify.OnClick(nullptr); }},
        {"read calib", [&] { m.tbtnReadBoardCalib.OnClick(nullptr); }},
        {"read calib menu", [&] { m.itemMenuReadcalib.OnClick(nullptr); }},
        {"write calib", [&] { m.itemMenuWritecalib.OnClick(nullptr); }},
        {"audio", [&] { m.tbtnAudioOffMearingLoop.OnClick(nullptr); }},
        {"read board", [&] { m.itemMenuReadboard.OnClick(nullptr); }},
        {"read probe", [&] { m.tbtnReadProbe.OnClick(nullptr); }},
    };
    gv::FirmwareIdentity = 6;
    // Dialogs are dropped before each click, so exactly one must come from the command under test.
    // Only the caption is compared, as the texts differ between the commands.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forgetDialogs();
        c.click();
        const auto shown = takeDialogs();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].request.caption, kQurimCaption);
    }
}

// ---- audio ------------------------------------------------------------------------------------

TEST_F(BoardCommands, AudioButtonsByIdentity) {
    // The three outcomes: Measuring is one packet 0x65 with the switch value inside, UsbLoop is a
    // request 0x66 followed by a message that starts with the value, and Box is a dialog with
    // nothing sent.
    enum Sent { Measuring, UsbLoop, Box };
    struct Case {
        int identity;
        std::array<Sent, 4> sent;  // on usb, off usb, on measuring, off measuring
    };
    // Identities 1 and 4 use the same request for both pairs of buttons; identity 5 alone tells
    // the USB loop from the measuring loop. Identity 2 stands for an undefined one.
    const Case cases[] = {
        {1, {Measuring, Measuring, Measuring, Measuring}},
        {4, {Measuring, Measuring, Measuring, Measuring}},
        {5, {UsbLoop, UsbLoop, Measuring, Measuring}},
        {2, {Box, Box, Box, Box}},
    };
    TMainForm& m = form();
    // Must keep the order of Case::sent. Even positions switch on and odd ones off, from which the
    // expected value is computed below.
    ui::TToolButton* buttons[] = {&m.tbtnAudioOnUsbLoop, &m.tbtnAudioOffUsbLoop,
                                  &m.tbtnAudioOnMearingLoop, &m.tbtnAudioOffMearingLoop};
    for (const Case& c : cases) {
        opened({c.identity == 5 ? BoardConfig::firmware7(0) : BoardConfig::oldBoard(0, 6)},
               c.identity);
        for (size_t k = 0; k < 4; ++k) {
            SCOPED_TRACE("identity " + std::to_string(c.identity) + ", button " +
                         std::to_string(k));
            const uint8_t on = k % 2 == 0 ? 1 : 0;
            board(0)->clearReceived();
            // A marker value: for an undefined identity the handler must leave the result alone,
            // so 9 has to be still there afterwards.
            m.SetLastResult(9);
            buttons[k]->OnClick(nullptr);
            const auto got = board(0)->received();
            const auto shown = texts();
            if (c.sent[k] == Box) {
                EXPECT_TRUE(got.empty());
                EXPECT_EQ(shown, std::vector<std::string>{" Undefined STM version identity: 2"});
                EXPECT_EQ(m.LastResult, 9);
            } else if (c.sent[k] == Measuring) {
                Bytes want = Packet(0x65);
                // The switch value is repeated in the four bytes 10 to 13; the rest of the packet
                // stays as built.
                std::fill(want.begin() + 10, want.begin() + 14, on);
                EXPECT_EQ(got, std::vector<Bytes>{want});
                EXPECT_EQ(board(0)->audio(), on);
            } else {
                // The request and its value travel as two separate messages, and their order
                // matters: the value is in the first byte of the second one.
                ASSERT_EQ(got.size(), 2u);
                EXPECT_TRUE(fw7::IsAnswerOf(got[0].data(), 0x66));
                EXPECT_EQ(got[1][0], on);
            }
        }
    }
    // The export selects the board of the handle first.
    opened(Fw7Boards(2), 5);
    // opened() has left board 0 selected, so the call must move the selection to board 1 before it
    // sends anything.
    EXPECT_EQ(DSK_SetAudioEnabled(handle(1), 1, 0), 0);
    EXPECT_EQ(form().SelectedBoards, std::vector<uint8_t>{1});
    EXPECT_EQ(requestsTo(1, 0x66), 1u);
    EXPECT_TRUE(board(0)->received().empty());
}

// ---- purge ------------------------------------------------------------------------------------

TEST_F(BoardCommands, PurgeByIdentity) {
    struct Case {
        int identity;
        // Old protocol, identity 4: one stop request 0x82. Firmware 7 and the undefined identity
        // send none, and the undefined one adds a dialog but still ends with the completed text.
        size_t stopRequests;
        bool announced;
        std::vector<std::string> dialogs;
    };
    const Case cases[] = {
        {4, 1, true, {}},
        {5, 0, false, {}},
        {2, 0, false, {" Undefined STM version identity: 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identity);
        opened({c.identity == 5 ? BoardConfig::firmware7(0) : BoardConfig::oldBoard(0, 4)},
               c.identity);
        // Two different markers, one in the form and one global, prove that a purge changes
        // neither result.
        form().SetLastResult(7);
        gv::LastResult = 8;
        form().btnPurgeDeviceClick(nullptr);
        EXPECT_EQ(requestsTo(0, 0x82), c.stopRequests);
        // The total equals the number of stop requests, so nothing else may have been sent.
        EXPECT_EQ(board(0)->received().size(), c.stopRequests);
        EXPECT_EQ(panel(1), "Purge usb buffer completed...");
        const auto lines = comm();
        EXPECT_THAT(lines,
                    Contains("---------------Start cleaning usb buffer from SN0---------------"));
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Send STOP READ request and purge device"),
                  c.announced ? 1 : 0);
        EXPECT_EQ(texts(), c.dialogs);
        EXPECT_EQ(form().LastResult, 7);
        EXPECT_EQ(gv::LastResult.load(), 8);
    }

    opened({BoardConfig::oldBoard(0, 4), BoardConfig::oldBoard(1, 4)}, 4);
    // Purge works on exactly one board. With two selected it must refuse before touching a board
    // or the panel, which the marker text "before" shows.
    form().SelectedBoards = {0, 1};
    form().SetStatusPanelText("before", 1);
    form().btnPurgeDeviceClick(nullptr);
    EXPECT_EQ(texts(), std::vector<std::string>{"Please select ONE device to purge!"});
    EXPECT_TRUE(board(0)->received().empty());
    EXPECT_TRUE(board(1)->received().empty());
    EXPECT_EQ(panel(1), "before");
}

// ---- stop sequence ----------------------------------------------------------------------------

TEST_F(BoardCommands, StopSequence) {
    struct Case {
        const char* name;
        std::vector<BoardConfig> boards;
        int identity;
        bool refuseBoard1;
        std::vector<std::string> dialogs;
        // 3 is the value set before the stop, so a successful stop leaves the earlier result as it
        // is and just a failed handshake overwrites it.
        int32_t last;
        // One line per board whose handshake was accepted: two for two good boards, one when board
        // 1 refuses, none where no header is requested.
        size_t okLines;
    };
    const Case cases[] = {
        {"two old-protocol boards",
         {BoardConfig::oldBoard(0), BoardConfig::oldBoard(1)},
         6,
         false,
         {},
         3,
         0},
        {"two firmware-7 boards", Fw7Boards(2), 5, false, {}, 3, 2},
        {"board 1 refuses the handshake",
         Fw7Boards(2),
         5,
         true,
         {"Hand shake check result (10. Byte = 1): Status byte from hand shake array is 0x01 -> "
          "Something is broken",
          "Read handshake after stopped measurement failed"},
         SDK::SDK_ERR_STOP_HANDSHAKE,
         1},
        // Only firmware-7 boards answer the header request with a handshake.
        {"undefined identity 8: no header check", Fw7Boards(2), 8, false, {}, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened(c.boards, c.identity);
        if (c.refuseBoard1) board(1)->inject(Fault::RefusedStatus, 1);
        // No acquisition runs in this test, so the flags are raised by hand as if the threads had
        // ended. The stop is expected to lower the first one again, which is checked at the end.
        for (auto& f : form().ThreadEndedFlag) f.exchange(1);
        gv::LastResult = 3;
        form().ExeBtnStopClicked();
        EXPECT_EQ(texts(), c.dialogs);
        EXPECT_EQ(gv::LastResult.load(), c.last);
        for (size_t b = 0; b < 2; ++b) {
            // opened() selects just board 0, yet both boards must get the stop request: the
            // sequence does not go by the selection. A refusal by board 1 changes nothing about
            // the requests sent.
            EXPECT_EQ(requestsTo(b, 0x82), 1u) << b;
            EXPECT_EQ(requestsTo(b, 0x26), adc::IsStm7(c.identity) ? 1u : 0u) << b;
        }
        const auto lines = messages("ADC", "TMainForm::ExeBtnStopClicked");
        ASSERT_GE(lines.size(), 2u);
        EXPECT_THAT(lines[0], HasSubstr("] [#Plovkit#] Stop Measurement: Send (0x82) -> Purge -> "
                                        "Get header data and check HS"));
        EXPECT_EQ(lines[1], "Sleep 500 milliseconds");
        EXPECT_EQ(static_cast<size_t>(std::count(lines.begin(), lines.end(),
                                                 "Check status_id ok->Stop read successed")),
                  c.okLines);
        EXPECT_EQ(panel(1), "Acquiring raw data stopped");
        EXPECT_EQ(form().AcquisitionFlag.load(), 0);
        EXPECT_EQ(form().ThreadEndedFlag[0].load(), 0);
    }
}

// ---- identification ---------------------------------------------------------------------------

TEST_F(BoardCommands, IdentificationEndToEnd) {
    opened(Fw7Boards(1), 5);
    explorer();
    EXPECT_EQ(DSK_IndentifyBoard(handle(0)), 0);
    EXPECT_EQ(gv::LastResult.load(), 0);
    EXPECT_EQ(board(0)->received(), std::vector<Bytes>{Packet(0x62)});
    EXPECT_EQ(panel(1), "Start identifying board SN0");
    const auto lines = messages("ADC", "TMainForm::itemMenuBoardIdentifyClick");
    // Fatal because the lines are indexed below. Their order is part of the check: start, wait,
    // the response in decimal and in hex, then the verdict on the status byte.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_THAT(lines[0], ::testing::EndsWith("] [#Plovkit#] Start identifying board SN0"));
    EXPECT_EQ(lines[1], "Waiting 8000 milliseconds");
    EXPECT_THAT(lines[2],
                ::testing::StartsWith("Board identify response data (DEC): 252,0,0,98,98,"));
    // The same bytes as in the decimal line: 252 is fc and 98 is 62. The outgoing request is
    // logged in upper case with two digits per byte instead.
    EXPECT_THAT(lines[3],
                ::testing::StartsWith("Board identify response data (HEX): fc,0,0,62,62,"));
    EXPECT_EQ(lines[4], "Received status byte 250: Identification is performing.");
    EXPECT_THAT(guiLines(), Contains("Received status byte 250: Identification is performing."));
    EXPECT_THAT(comm(),
                Contains(::testing::StartsWith("Send request board identify (HEX): FC,00,00,62,")));
}

TEST_F(BoardCommands, IdentificationRefusedHandshake) {
    struct Case {
        const char* name;
        BoardConfig config;
        int identity;
    };
    const Case cases[] = {
        {"refused status", BoardConfig::firmware7(0), 5},
        {"old protocol", BoardConfig::oldBoard(0), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened({c.config}, c.identity);
        // Just the firmware-7 board needs a fault. The old-protocol board fails without one, as it
        // gives no handshake that this command accepts.
        if (c.identity == 5) board(0)->inject(Fault::RefusedStatus, 1);
        // Suppresses the failure dialog, so the error has to arrive through the return value and
        // both stored results.
        gv::QuietFlag = true;
        EXPECT_EQ(DSK_IndentifyBoard(handle(0)), SDK::SDK_ERR_WRITE_DATA);
        gv::QuietFlag = false;
        EXPECT_EQ(form().LastResult, SDK::SDK_ERR_WRITE_DATA);
        EXPECT_EQ(gv::LastResult.load(), SDK::SDK_ERR_WRITE_DATA);
        EXPECT_EQ(requestsTo(0, 0x62), 1u);
        EXPECT_EQ(messages("ADC", "TMainForm::itemMenuBoardIdentifyClick").size(), 1u);  // no wait
        EXPECT_TRUE(texts().empty());
    }
}

// ---- calibration, old protocol ----------------------------------------------------------------

TEST_F(BoardCommands, OldCalibrationReadShowsTheRevisionDigits) {
    opened({BoardConfig::oldBoard(0)}, 6);
    TMainForm& m = form();
    struct Case {
        uint8_t revision;
        int tens, ones;
        uint8_t stored;  // what the refresh from the fields leaves in the array
    };
    // 23 splits into 2 and 3, and 7 gets a leading 0. 100 does not fit two digits and shows as 99;
    // limiting each digit alone would give 9 and 0 instead. The fields are then written back, so
    // the stored byte becomes 99 as well.
    for (const Case& k : {Case{23, 2, 3, 23}, Case{7, 0, 7, 7}, Case{100, 9, 9, 99}}) {
        SCOPED_TRACE(static_cast<int>(k.revision));
        c().fill(0);
        c()[4] = 1;  // hardware number
        c()[5] = k.revision;
        // Fills bytes 6 to 13 with 'A' + 6 = 'G' up to 'A' + 13 = 'N', which the serial field must
        // show as GHIJKLMN.
        for (int i = 6; i < 14; ++i) c()[static_cast<size_t>(i)] = static_cast<uint8_t>('A' + i);
        m.DoWriteCalib();
        ASSERT_EQ(m.LastResult, 0);
        // Wiped after the write, so the values checked below can only have come back from the
        // board. The 5 put into the tens field is wrong for all three cases and must be
        // overwritten.
        c().fill(0);
        m.Board_Parameter_Panel_HW_Rev_Byte0.SetValue(5);
        m.btnReadCalibClick(nullptr);
        EXPECT_EQ(panel(1), "Read calib completed...");
        EXPECT_EQ(c()[5], k.stored);
        EXPECT_EQ(m.Board_Parameter_Panel_HW_Rev_Byte0.Value(), k.tens);
        EXPECT_EQ(m.Board_Parameter_Panel_HW_Rev_Byte1.Value(), k.ones);
        EXPECT_EQ(m.Board_Parameter_SN.Text().substr(0, 8), "GHIJKLMN");
    }
}

TEST_F(BoardCommands, OldCalibrationReadRefusesAShortBlock) {
    opened({BoardConfig::oldBoard(0)}, 6);
    TMainForm& m = form();
    // A known pattern, saved for comparison: a block that arrives incomplete must not be taken
    // over even in part, nor may the serial field change.
    c().fill(0x21);
    const auto before = c();
    m.Board_Parameter_SN.SetText("KEEP");
    m.SetStatusPanelText("", 1);
    // The fault has to last for two answers, since the read first gets a confirmation and then the
    // block. 20 bytes are fewer than the 31 that the block needs.
    board(0)->inject(Fault::ShortAnswer, 2, 20);  // the confirmation and the block
    m.btnReadCalibClick(nullptr);
    EXPECT_EQ(m.LastResult, -2780);
    EXPECT_EQ(c(), before);
    EXPECT_EQ(m.Board_Parameter_SN.Text(), "KEEP");
    // The panel stays at the start text, because the completed text is for a successful read.
    EXPECT_EQ(panel(1), "Start reading calib data from SN0");
    EXPECT_EQ(texts(), std::vector<std::string>{"Read calib failed"});
    EXPECT_THAT(messages("ADC", "TMainForm::DoReadCalib", "ERR"),
                ElementsAre("Calibration answer too short: 20 of 31 bytes"));
}

TEST_F(BoardCommands, OldCalibrationWrite) {
    opened({BoardConfig::oldBoard(0)}, 6);
    TMainForm& m = form();
    c().fill(0xFF);
    m.btnWriteCalibClick(nullptr);
    EXPECT_EQ(m.LastResult, 0);
    EXPECT_EQ(panel(1), "Write calib completed...");
    const auto got = board(0)->received();
    // A write sends two messages: the stop request 0x82 first, then the calibration packet.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], Packet(0x82));
    // Layout of the expected packet: three header bytes, the code 0x67 in bytes 3 to 9, the 31
    // calibration bytes in 10 to 40, zeros up to 62 and the end byte 0xFD in 63.
    Bytes want(64, 0);
    want[0] = 0xFC;
    want[1] = 0x1E;
    want[2] = 0xE1;
    std::fill(want.begin() + 3, want.begin() + 10, 0x67);
    std::fill(want.begin() + 10, want.begin() + 41, 0xFF);
    want[63] = 0xFD;
    EXPECT_EQ(got[1], want);
    EXPECT_THAT(comm(), Contains("###- - ->Checksum OK"));

    // A board that echoes another checksum: the controllers are still heard, the write fails.
    float values[49];
    int32_t count = 0;
    ASSERT_EQ(DSK_ReadBoardCalib(handle(0), values, &count), 0);  // the export writes what it read
    // Drops the log of the first write and of the read, so that the checksum and ready lines below
    // belong to the failing write.
    clearTrace();
    m.SetStatusPanelText("", 1);
    board(0)->inject(Fault::WrongChecksum);
    EXPECT_EQ(DSK_WriteBoardCalib(handle(0)), -2783);
    EXPECT_EQ(panel(1), "Start writing calib data to SN0");
    EXPECT_THAT(comm(), ::testing::IsSupersetOf({"###- - ->Checksum not OK", "###- - ->STM ready",
                                                 "###- - ->ATX ready"}));
    EXPECT_TRUE(texts().empty());
}

// The first byte holds the sign in bit 7 and the integer part in the lower seven bits, the second
// the hundredths as a plain number: -1.5 gives 0x80 + 1 = 0x81 and 50 = 0x32.
TEST(CvtGainDbToBytes, SignIntegerPartAndHundredths) {
    struct Case {
        double dB;
        uint8_t b0, b1;
    };
    // Edge cases: 0.005 rounds up to one hundredth, -0.004 keeps its sign though its digits are
    // zero, and -0.0 counts as positive. 130 exceeds seven bits and wraps to 130 - 128 = 2,
    // leaving the sign bit clear.
    const Case cases[] = {{2.35, 0x02, 0x23}, {-1.5, 0x81, 0x32},  {5.0, 0x05, 0x00},
                          {-5.0, 0x85, 0x00}, {0.005, 0x00, 0x01}, {-0.004, 0x80, 0x00},
                          {-0.0, 0x00, 0x00}, {130.0, 0x02, 0x00}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dB);
        // Preset to a value that no case expects, so a byte left unwritten is noticed.
        uint8_t out[2] = {0xAA, 0xAA};
        TMainForm::CvtGainDbToBytes(c.dB, out);
        EXPECT_EQ(out[0], c.b0);
        EXPECT_EQ(out[1], c.b1);
    }
}
