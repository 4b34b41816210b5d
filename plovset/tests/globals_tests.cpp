// The older build's global state: result codes, request packets, firmware identity, parameter
// arrays, handle mapping, time-out, purge, log sink, window creation and the form's values.
#include <array>

#include "ADC.h"
#include "ADC_detail.h"
#include "SDK.h"
#include "SdkWindows.h"
#include "SetFormParameterValues.h"
#include "U_vextypes.h"
#include "plovset.h"
#include "runvel.h"
#include "sdk_fixture.h"
#include "vexconvert.h"

using namespace Globalvariables;

namespace {
constexpr const char* kGv = "globalVariables";

// Taken before any test runs: the identity the library holds at load.
const int32_t gIdentityAtLoad = FirmwareIdentity.load();

// Makes a handle that matches no attached board. The pointer is for lookup only; nothing may
// dereference it.
RvUSB_Device fake(uintptr_t v) {
    return reinterpret_cast<RvUSB_Device>(v);
}

using Line = NumberedLine;
std::vector<Line> lines(const std::string& source, const std::string& tag) {
    return numberedLines(source, tag);
}

// Adds nothing to its base. The derived name gives these tests their own suite while they keep the
// fixture's helpers.
class Plovset : public SdkWindowsBoards {};

// ---- result codes ----

TEST(PlovsetCodes, EachTextHasItsOwnNumberBesideTheSdkNumber) {
    using SDK::Entry;
    struct Case {
        Entry entry;
        int32_t older;
        int32_t current;
        const char* text;
    };
    // IndexRange and InvalidHandle share one text and therefore one older number, -2797, while
    // their entries still count separately in the current numbering. That shifts the later
    // entries: StartMeasuring is -2795 against -2794, and from Read256 on the two columns differ
    // by two, -2776 against -2774.
    const Case cases[] = {
        {Entry::NoMainForm, -2799, -2799,
         "Pointer to main form is null. It might be not initialized."},
        {Entry::IndexRange, -2797, -2796,
         "Index of the device is either < 0 or exceeded max number of connected devices"},
        {Entry::InvalidHandle, -2797, -2797,
         "Index of the device is either < 0 or exceeded max number of connected devices"},
        {Entry::StartMeasuring, -2795, -2794,
         "Start measuring failed. The DLL might not be initialized or the USB handle is wrong"},
        {Entry::WriteData, -2789, -2788, "Can not write data to usb device"},
        {Entry::Connect, -2788, -2787, "Can not connect to usb device"},
        {Entry::SetAudio, -2780, -2779, "Can not set audio status"},
        {Entry::ExCommand, -2777, -2776, "Send an external command to device failed"},
        {Entry::Read256, -2776, -2774, "Can not read 256 bytes data array from the usb device"},
        {Entry::ConfirmationOk, -2775, -2773,
         "Read confirmation status array from usb device successfully"},
        {Entry::ConfirmationChecksum, -2762, -2760,
         "Check confirmation status array from usb device failed: Checksum sent from pc and "
         "received by uC are not identical"},
        {Entry::HandshakeFirmware, -2761, -2759,
         "Hand shake check only available from STM firmware version 7.0"},
        {Entry::StopHandshake, -2747, -2745, "Read handshake after stopped measurement failed"},
        {Entry::FlowOk, -2745, -2743,
         "Return byte = 250 -> No error ->  Flow sensor auto adjust successed!!!"},
        {Entry::StatusUndefined, -2735, -2733, "Status byte undefined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SDK::Code(c.entry), c.older);
        // The current number comes from the entry's position added to the first code, so inserting
        // or moving an entry changes this column.
        EXPECT_EQ(SDK::kFirstCode + static_cast<int32_t>(c.entry), c.current);
        char text[256];
        int32_t length = 0;
        // The return value is the length of the text without its terminator. The same code must
        // lead back to the text, so this also checks the way from number to entry.
        EXPECT_EQ(DSK_GetErrorMessage(c.older, text, &length),
                  static_cast<int32_t>(strlen(c.text)));
        EXPECT_STREQ(text, c.text);
    }
    // -2734 and -2733 lie just above the band and -2800 just below it. StatusUndefined has -2733
    // as its current number, but a lookup goes by the older one, so that number finds no text
    // here.
    for (int32_t code : {-2734, -2733, -2800})
        EXPECT_STREQ(SDK::ErrorTextOfCode(code), "Undefined error code") << code;
    EXPECT_STREQ(SDK::ErrorTextOfCode(0), "ok");
    // The band has no gaps: 65 codes, each with a text of its own entry.
    for (int32_t code = -2799; code <= -2735; ++code)
        EXPECT_STRNE(SDK::ErrorTextOfCode(code), "Undefined error code") << code;
    EXPECT_EQ(SDK::kLastCode, -2735);
}

// ---- request packets ----

TEST(PlovsetPackets, TwentyTwoPacketsWithoutConfigurationDataAndIdentification) {
    // The order follows RequestPacketId, because the loop casts the index to that type. The
    // repeated 0x65 at positions 10 and 11 is intended: two requests share that code.
    const std::array<uint8_t, 22> codes{0x63, 0x77, 0x78, 0x79, 0x75, 0x37, 0x39, 0x30,
                                        0x80, 0x82, 0x65, 0x65, 0x66, 0x29, 0x69, 0x67,
                                        0x95, 0x25, 0x27, 0x26, 0x90, 0x54};
    ASSERT_EQ(kRequestPacketCount, 22);
    PrepareRequestPackets();
    for (int i = 0; i < kRequestPacketCount; ++i) {
        SCOPED_TRACE(i);
        // The expected packet starts as the code in every byte, then gets its fixed bytes: 0xFC in
        // front, two zeros, and 0xFD at index 63. For index 0 that reads FC 00 00 63 63 and so on
        // up to FD.
        RequestPacket golden;
        golden.fill(codes[static_cast<size_t>(i)]);
        golden[0] = 0xFC;
        golden[1] = golden[2] = 0;
        golden[63] = 0xFD;
        if (i == START_MEASURING) golden[10] = 0;
        // The two audio requests carry their state in bytes 10 to 13 instead of the repeated code,
        // ones for on and zeros for off. Starting a measurement clears byte 10 alone.
        for (size_t b = 10; b <= 13; ++b) {
            if (i == AUDIO_ON) golden[b] = 1;
            if (i == AUDIO_OFF) golden[b] = 0;
        }
        EXPECT_EQ(DeviceSlots[0].requests[static_cast<size_t>(i)], golden);
        EXPECT_EQ(RequestCode(static_cast<RequestPacketId>(i)), codes[static_cast<size_t>(i)]);
    }
}

// ---- firmware identity ----

TEST_F(Plovset, IdentityIsZeroAtLoadAndOneAfterEveryCreationOfTheMainForm) {
    EXPECT_EQ(gIdentityAtLoad, 0);
    QuietFlag = true;
    ASSERT_EQ(DSK_SetStmFirmwareIdent(7), 0);
    ASSERT_EQ(DSK_Init(), 0);
    EXPECT_EQ(FirmwareIdentity.load(), 1);  // set before the form: lost
    // The form took the conversion library's four arrays.
    EXPECT_EQ(static_cast<void*>(trans_arr_ref), static_cast<void*>(ConvertByteRecordPtr()));
    EXPECT_EQ(static_cast<void*>(ftrans_arr_ref), static_cast<void*>(ConvertFloatRecordPtr()));
    EXPECT_EQ(static_cast<void*>(para_arr_ref), static_cast<void*>(ConvertParamArrayPtr()));
    EXPECT_EQ(static_cast<void*>(calib_arr_ref), static_cast<void*>(ConvertCalibArrayPtr()));
    ASSERT_EQ(DSK_SetStmFirmwareIdent(7), 0);
    // The identity is reset when the main form is made, not on each call of DSK_Init. With the
    // windows still there the 7 set just before survives.
    ASSERT_EQ(DSK_Init(), 0);  // the windows exist: nothing is made anew
    EXPECT_EQ(FirmwareIdentity.load(), 7);
    attach(1);
    ASSERT_EQ(deviceCount.load(), 1);
    // After DSK_Deinit the next DSK_Init builds a new main form, so the identity falls back to 1.
    // The board attached before is gone too, from the count as well as from its slot.
    ASSERT_EQ(DSK_Deinit(), 0);
    ASSERT_EQ(DSK_Init(), 0);
    EXPECT_EQ(FirmwareIdentity.load(), 1);
    EXPECT_EQ(deviceCount.load(), 0);
    EXPECT_EQ(DeviceSlots[0].handle, nullptr);
}

// ---- parameter arrays ----

TEST(PlovsetArrays, ClearingZeroFillsExactlyItsByteCountsAndTheFormCreationNullsThePointers) {
    BindParameterArrayPointers();
    ASSERT_EQ(static_cast<void*>(trans_arr_ref), static_cast<void*>(ConvertByteRecordPtr()));
    // Every element gets a value other than zero first, so that a cleared element can be told from
    // one that was left alone.
    trans_arr_ref->fill(0xA5);
    ftrans_arr_ref->fill(7.5f);
    para_arr_ref->fill(0xA5);
    calib_arr_ref->fill(0xA5);
    ClearParameterArrays();
    // True if the first n elements are zero and every later one is not. It therefore catches
    // clearing too much as well as too little, but needs the arrays prefilled with nonzero values.
    auto zeroUpTo = [](const auto& a, size_t n) {
        for (size_t i = 0; i < a.size(); ++i)
            if ((a[i] == 0) != (i < n)) return false;
        return true;
    };
    EXPECT_TRUE(zeroUpTo(*trans_arr_ref, 55));
    EXPECT_TRUE(zeroUpTo(*ftrans_arr_ref, 55));
    EXPECT_TRUE(zeroUpTo(*para_arr_ref, 255));
    EXPECT_TRUE(zeroUpTo(*calib_arr_ref, 31));
    EXPECT_EQ((*trans_arr_ref)[55], 0xA5);
    EXPECT_EQ((*ftrans_arr_ref)[55], 7.5f);
    EXPECT_EQ((*para_arr_ref)[255], 0xA5);
    // This resets the pointers, not the arrays behind them. Code that uses the pointers afterwards
    // has to bind them again first.
    InitGlobalVariables();
    EXPECT_EQ(trans_arr_ref, nullptr);
    EXPECT_EQ(ftrans_arr_ref, nullptr);
    EXPECT_EQ(para_arr_ref, nullptr);
    EXPECT_EQ(calib_arr_ref, nullptr);
}

// ---- words of byte pairs ----

TEST(PlovsetWords, DigitsReadAsDecimalAndLettersGiveTheWord) {
    struct Case {
        uint8_t first, second;
        int32_t word;
    };
    // The second byte is the high one. 0x34 and 0x12 form 0x1234, whose hex digits are all
    // decimal, so the result is 1234. 0xA0 and 0x12 form 0x12A0, which contains a letter, so the
    // word itself is returned, 4768 in decimal.
    const Case cases[] = {{0x34, 0x12, 1234}, {0x09, 0x00, 9},      {0x00, 0x00, 0},
                          {0x99, 0x99, 9999}, {0xA0, 0x12, 0x12A0}, {0x12, 0xFF, 0xFF12}};
    for (const Case& c : cases) {
        // No case expects -1, so an output that the call leaves unwritten shows up as a failure.
        int32_t w1 = -1, w2 = -1;
        BytePairsToWords(c.first, c.second, w1, c.first, c.second, w2);
        EXPECT_EQ(w1, c.word) << int(c.first) << " " << int(c.second);
        EXPECT_EQ(w2, c.word);
    }
}

// ---- trace lines of the global state ----

TEST_F(Plovset, TraceLinesCarryTheOlderLineNumbersAndEndWithALineFeed) {
    explorer();
    // The two failures have different results: -1 for a null handle and -2 for one that is not
    // found.
    EXPECT_EQ(H2I(nullptr), -1);
    EXPECT_EQ(H2I(fake(0x10)), -2);
    EXPECT_EQ(I2H(-1), nullptr);
    EXPECT_EQ(I2H(0), nullptr);  // the device count is 0
    LoggingStreamOutputCallback("transport line");
    EXPECT_EQ(GetUsbTimeOutMs(), 2000);  // no control panel
    // Without a control panel the value has nowhere to go: the call returns -1 and writes no trace
    // line, which is why only the 750 appears in the list below.
    EXPECT_EQ(SetUsbTimeOutMs(750), -1);
    panel();
    EXPECT_EQ(SetUsbTimeOutMs(750), 750);
    EXPECT_EQ(
        lines(kGv, "H2I"),
        (std::vector<Line>{
            {"ERR", 156, "Convert usb device handle to device index failed. Device handle is 0.\n"},
            {"ERR", 168,
             "Convert usb device handle to device index failed. Device handle not found.\n"}}));
    EXPECT_EQ(lines(kGv, "I2H"),
              (std::vector<Line>{{"ERR", 177, "Index of the device (-1) exceeded range [0, 0]\n"},
                                 {"ERR", 177, "Index of the device (0) exceeded range [0, 0]\n"}}));
    EXPECT_EQ(lines(kGv, "LoggingStreamOutputCallback"),
              (std::vector<Line>{{"INFO", 269, "transport line\n"}}));
    EXPECT_EQ(lines(kGv, "GetUsbTimeOutMs"),
              (std::vector<Line>{{"INFO", 516, "Current timeout is: 2000 ms\n"}}));
    EXPECT_EQ(lines(kGv, "SetUsbTimeOutMs"),
              (std::vector<Line>{{"INFO", 527, "Set timeout 750ms\n"}}));
    // The explorer gets the same texts without the line feed that the trace adds. The failed
    // handle and index conversions are absent here, as they go to the trace alone.
    EXPECT_EQ(guiLines(), (std::vector<std::string>{"transport line", "Current timeout is: 2000 ms",
                                                    "Set timeout 750ms"}));
    // The exports' lines name the older build's source.
    ASSERT_EQ(DSK_SetUsbRawDataSize(2000, 2000, 0, 512), 0);
    const auto layout = messages("RvVexDopp", "DSK_SetUsbRawDataSize", "INFO");
    ASSERT_EQ(layout.size(), 1u);
    EXPECT_EQ(layout[0].back(), '\n');
    EXPECT_TRUE(messages("SDK", "DSK_SetUsbRawDataSize").empty());
    char version[256] = {};
    int32_t length = 0;
    DSK_Version(version, &length);
    // Finding the text at position 0 means the string starts with it; the version number that
    // follows is left open.
    EXPECT_EQ(std::string(version).rfind("Plovset.dll Version ", 0), 0u) << version;
}

TEST_F(Plovset, TimeOutTextThatIsNoWholeNumberGivesTheDefault) {
    struct Case {
        const char* text;
        int32_t ms;
    };
    // The text is accepted or refused as a whole: "2.5" gives 2000 and is not cut down to 2.
    for (const Case& c : {Case{"2.5", 2000}, Case{"", 2000}, Case{"x1", 2000}, Case{"750", 750}}) {
        panel().edit_usb_time_out.SetText(c.text);
        // Drops what earlier steps and cases traced, so the comparison below sees the message of
        // this case alone.
        clearTrace();
        EXPECT_EQ(GetUsbTimeOutMs(), c.ms) << c.text;
        EXPECT_EQ(
            messages(kGv, "GetUsbTimeOutMs"),
            std::vector<std::string>{"Current timeout is: " + std::to_string(c.ms) + " ms\n"});
    }
}

TEST_F(Plovset, PurgeOfAnIdleBoardNamesItsLinesInItsMessagesAndReachesTheExplorer) {
    attach(1);
    explorer();
    PurgeUsb(handle(0));
    const auto purge = lines(kGv, "PurgeUsb");
    ASSERT_EQ(purge.size(), 2u);
    const std::string returned = "PurgeUsb::543: Purge returned " + std::string(LVX_CvtErrMsg(-7));
    EXPECT_EQ(purge[0], (Line{"INFO", 543, returned + "\n"}));
    EXPECT_EQ(purge[1].line, 548);
    // The time taken differs from run to run, so only the text before and after it is compared.
    EXPECT_EQ(purge[1].message.rfind("PurgeUsb::548: Purge took ", 0), 0u);
    EXPECT_TRUE(purge[1].message.ends_with(" ms. Received 0 bytes\n")) << purge[1].message;
    const auto gui = guiLines();
    ASSERT_EQ(gui.size(), 2u);
    EXPECT_EQ(gui[0], returned);
    // The explorer's line lacks the line feed, so it is added before comparing. Comparing with the
    // traced message also shows that both carry the same measured time.
    EXPECT_EQ(gui[1] + "\n", purge[1].message);
}

// ---- window creation ----

// Records the busy dialog's bottom texts as they are set, with the windows existing then.
class BusyRecorder : public ui::View {
  public:
    struct Shown {
        std::string text;
        bool mainForm;
        bool panel;
        // Lets EXPECT_EQ compare whole vectors of records, including the state of the two windows.
        bool operator==(const Shown&) const = default;
        // GoogleTest finds this function through the argument type and uses it to print a record
        // when a comparison fails.
        friend void PrintTo(const Shown& s, std::ostream* os) {
            *os << "{\"" << s.text << "\", " << s.mainForm << ", " << s.panel << "}";
        }
    };
    std::vector<Shown> shown;

    void Wake() override {}
    void ProcessEvents() override {}
    void WaitEvents(int) override {}
    void Run() override {}
    void Quit() override {}
    // Called for changes of any component, so it first narrows down to the label lblBottom owned
    // by the RvBusyDlg form and ignores the rest.
    void Changed(ui::TComponent* c, std::string_view) override {
        auto* label = dynamic_cast<ui::TLabel*>(c);
        if (!label || label->Name() != "lblBottom" || !label->Owner() ||
            label->Owner()->Name() != "RvBusyDlg")
            return;
        const std::string& text = label->Caption();
        // Skips an empty text at the start and a text equal to the last one recorded. The sequence
        // "", "A", "A", "B" is thus kept as "A", "B".
        if (shown.empty() ? text.empty() : shown.back().text == text) return;
        // The global window pointers are read at the moment of the change. This is what lets the
        // test prove the order in which the windows are made.
        shown.push_back({label->Caption(), MainForm != nullptr, CtrlPanelDlg != nullptr});
    }
    void Destroyed(ui::TComponent*) override {}
    void FormVisibilityChanged(ui::TForm*) override {}
    std::optional<ui::DialogAnswer> ShowDialog(const ui::DialogRequest&) override {
        return std::nullopt;
    }
    bool SaveFormPng(ui::TForm*, const std::string&) override { return false; }
    void SetFocus(ui::TWinControl*) override {}
    // A fixed 7 by 14 pixels per character keeps layout independent of installed fonts: "abc"
    // measures 21 by 14.
    ui::TSize TextExtent(const std::string& text, const ui::TFont&) override {
        return {static_cast<int>(text.size()) * 7, 14};
    }
    bool LoadImage(const std::string&, int&, int&, std::vector<uint32_t>&) override {
        return false;
    }
    bool SaveImage(const ui::TBitmap&, const std::string&) override { return false; }
};

// Throws when the dialog is missing, so the test fails there instead of working on a null form.
ui::TForm& busyForm() {
    for (ui::TForm* f : ui::Screen().Forms())
        if (f->Name() == "RvBusyDlg") return *f;
    throw std::runtime_error("no busy dialog");
}

TEST_F(Plovset, MainFormIsMadeBeforeTheControlPanelAndQuietShowsNothing) {
    BusyRecorder recorder;
    ui::Application::SetView(&recorder);
    // Declared after the recorder and so destroyed before it. The application lets go of the view
    // while it still exists, even if an ASSERT leaves the test early.
    struct ViewOff {
        ~ViewOff() { ui::Application::SetView(nullptr); }
    } viewOff;
    CreateSdkWindows();
    using S = BusyRecorder::Shown;
    // Each text appears before its window is made: the main form is still missing at the first,
    // and exists at the second while the panel does not. Both exist before the grid and the hex
    // view are announced.
    EXPECT_EQ(recorder.shown,
              (std::vector<S>{{"Creating main windows. Please wait...", false, false},
                              {"Creating control panel windows. Please wait...", true, false},
                              {"Creating grid. Please wait...", true, true},
                              {"Creating hex view. Please wait...", true, true}}));
    EXPECT_FALSE(busyForm().Visible());
    ASSERT_NE(RvWaitbar, nullptr);
    EXPECT_EQ(RvWaitbar->FormStyle(), ui::fsStayOnTop);
    // The control panel reads the main form's settings file.
    ASSERT_NE(CtrlPanelDlg, nullptr);
    // The addresses are compared, because the panel refers to the main form's own object and not
    // to a copy. The main form therefore has to be made first.
    EXPECT_EQ(CtrlPanelDlg->IniFile, &MainForm->IniFile);
    EXPECT_EQ(CtrlPanelDlg->edit_usb_time_out.Text(), "2000");
    // A second call does nothing.
    TMainForm* first = MainForm;
    recorder.shown.clear();
    CreateSdkWindows();
    EXPECT_EQ(MainForm, first);
    EXPECT_TRUE(recorder.shown.empty());

    // Quiet: no busy texts, the wait bar is left as it is, the busy dialog is still closed.
    DestroySdkWindows();
    QuietFlag = true;
    // Leaves the busy dialog in use beforehand, so that the later check proves quiet creation
    // closes it and not merely that it was never opened.
    RvBusyDlg(1, "Initializing", "left open", 2);
    // The call above may have been recorded too; clearing here leaves only what the window
    // creation itself shows.
    recorder.shown.clear();
    CreateSdkWindows();
    EXPECT_EQ(recorder.shown, (std::vector<S>{}));
    ASSERT_NE(RvWaitbar, nullptr);
    EXPECT_NE(RvWaitbar->FormStyle(), ui::fsStayOnTop);
    EXPECT_FALSE(busyForm().Visible());
    ASSERT_NE(MainForm, nullptr);
    ASSERT_NE(CtrlPanelDlg, nullptr);
}

// ---- the host's values into the main form ----

class FormValues : public Plovset {
  protected:
    void SetUp() override {
        Plovset::SetUp();
        // Quiet is on just while the windows are made. It is switched off again because the tests
        // count the message boxes that appear.
        QuietFlag = true;
        ASSERT_EQ(DSK_Init(), 0);
        QuietFlag = false;
        ASSERT_NE(MainForm, nullptr);
        values_.fill(0.0f);
        values_[6] = 16.0f;  // a frequency of the first hardware
    }
    TMainForm& f() { return *MainForm; }
    std::array<float, 49> values_{};
};

TEST_F(FormValues, RevisionDigitsSerialTextChecksAndIndexes) {
    struct Revision {
        float value;
        double tens, units;
    };
    // The value is cut to a whole number and then to a byte before it is split into digits: 23.9
    // becomes 23, giving 2 and 3, and 300 becomes 300 - 256 = 44, giving 4 and 4.
    for (const Revision& r : {Revision{23.0f, 2, 3}, Revision{23.9f, 2, 3}, Revision{300.0f, 4, 4},
                              Revision{0.0f, 0, 0}}) {
        values_[35] = r.value;
        SetFormParameterValues(values_.data(), 49);
        EXPECT_EQ(f().Board_Parameter_Panel_HW_Rev_Byte0.FloatValue(), r.tens) << r.value;
        EXPECT_EQ(f().Board_Parameter_Panel_HW_Rev_Byte1.FloatValue(), r.units) << r.value;
    }
    struct Serial {
        std::array<float, 9> codes;
        const char* text;
    };
    // Each float is one character code, and the first zero ends the text, so the 67 after it is
    // dropped. Nine codes without a zero are all used. Codes are cut like the revision: 73.9 gives
    // 73, "I", and 321 gives 321 - 256 = 65, "A".
    for (const Serial& s : {Serial{{65, 66, 0, 67, 0, 0, 0, 0, 0}, "AB"},
                            Serial{{65, 66, 67, 68, 69, 70, 71, 72, 73.9f}, "ABCDEFGHI"},
                            Serial{{321, 66, 0, 0, 0, 0, 0, 0, 0}, "AB"}}) {
        // The nine codes fill indexes 26 to 34, directly below the revision at 35.
        std::copy(s.codes.begin(), s.codes.end(), values_.begin() + 26);
        SetFormParameterValues(values_.data(), 49);
        EXPECT_EQ(f().Board_Parameter_SN.Text(), s.text);
    }
    // A check box is on for any value other than zero. Cutting 0.5 to a whole number first would
    // turn it off.
    values_[8] = 0.5f;
    values_[10] = 0.0f;
    // List indexes are cut, not rounded: 2.7 and 2.9 both select entry 2. The gain at index 36
    // keeps its fraction.
    values_[20] = 2.7f;
    values_[22] = 2.9f;
    values_[36] = 1.5f;
    SetFormParameterValues(values_.data(), 0);  // the count is not consulted
    EXPECT_TRUE(f().Timing_Sender_Enabled.Checked());
    EXPECT_FALSE(f().Timing_Receiver_Enabled.Checked());
    EXPECT_EQ(f().Probe_Parameter_Color.ItemIndex(), 2);
    EXPECT_EQ(f().Probe_Parameter_Probe_Type.ItemIndex(), 2);
    EXPECT_EQ(f().Probe_Parameter_Probe_Type.Text(), "C");
    EXPECT_EQ(f().Board_Parameter_NF_Gain_Adjust.FloatValue(), 1.5);
    EXPECT_TRUE(dialogTexts().empty());
}

TEST_F(FormValues, UnknownFrequencyIsReportedAndTheOtherFieldsAreStillSet) {
    // This frequency is not among the known ones. It must cost one message box and must not stop
    // the fields that follow.
    values_[6] = 7.0f;
    values_[8] = 1.0f;
    SetFormParameterValues(values_.data(), 49);
    const auto boxes = dialogTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Freq MHz value (", 0), 0u);
    EXPECT_TRUE(f().Timing_Sender_Enabled.Checked());
    // Without values or without the main form nothing is set.
    f().Board_Parameter_SN.SetText("kept");
    SetFormParameterValues(nullptr, 49);
    EXPECT_EQ(f().Board_Parameter_SN.Text(), "kept");
    ASSERT_EQ(DSK_Deinit(), 0);
    // The form no longer exists, so the call only has to return. f() must not be used from here
    // on, as it dereferences MainForm.
    SetFormParameterValues(values_.data(), 49);
}

}  // namespace
