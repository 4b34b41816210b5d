// The connect exchange and the connection data record against simulated boards.
#include <cstring>
#include <regex>

#include "R4O3_GlobalVars.h"
#include "sdk_fixture.h"
#include "sdk_trace.h"

using boardsim::BoardConfig;
using boardsim::Fault;
using namespace Globalvariables;
using R4O3_GlobalVars::connect;

namespace {
constexpr const char* kSrc = "R4O3_GlobalVars";

BoardConfig namedBoard(uint8_t hardwareStatus = 250) {
    BoardConfig c = BoardConfig::firmware7(0);
    c.name = "A1234";
    for (uint8_t i = 0; i < 12; ++i) c.serial[i] = i;
    c.hardwareStatus = hardwareStatus;
    c.application = 2;
    c.hardwareNumber = 2;
    return c;
}

// The field log of the board's answer, as the record gives it.
std::vector<std::string> fieldLog(const std::array<uint8_t, 64>& r, const std::string& statusText) {
    auto v = [&](int i) { return sdktrace::hexUpper(r[static_cast<size_t>(i)]); };
    return {
        "Connection data received: ",
        v(0) + "  : status byte:  (" + statusText + ")",
        v(1) + "  : anwendung (1-Halbrin, 2-Tembra, 3-Quillo)",
        v(2) +
            "  : hw (1-Rev.1.5 ohne IDT-Schaltkreis; 2-Rev.1.5 mit IDT-Schaltkreis & die "
            "Aenderungen fuer Sender& Trigger HW2_PC9; 3-)",
        v(3) +
            "  : status Trigger_HW2 (PC9-Leitung) 0-keine Leitung, d.h. entweder HW1 oder HW2 & "
            "die Leitung kaputt ist; 1-die Leitung ist da, d.h. HW2",
        v(4) +
            "  : status IDT-Schaltkreis: 0-kein Schaltkreis, d.h.entweder HW1 oder HW2 & der "
            "Schaltkreis nicht in Ordnung ist; 1-der Schaltkreis ist da, d.h. HW2",
        v(5) +
            "  : TO_STM_error (250 wenn keine Fehlern), ansonst s. Tabelle "
            "Timeout_Error_30.08.2019.xls",
        v(6) +
            "  : RTC_Zustand: 0x02 \x96 RTC ist nicht konfiguriert; 0x12 \x96 RTC ist "
            "konfiguriert; 0x22 - RTC konfigiriert, aber Kalendar konnte nicht konfiguriert werden",
        v(7) + "  : ATXmega_Zustand: 0x08 \x96 ATXmega l\xE4uft nicht; 0x18 \x96 ATXmega ist ok",
        v(8) +
            "  : SPI_Kommunikation_Test: 250-SPI funktioniert; 60-es wurde zur Kommunikation gar "
            "nicht gekommen (ATX ist bzw. war zu dem Zeitpunkt nicht da); ",
        "         -->61-Testbyte wurde in STM mit dem Fehler empfangen;ATX hat richtig gelesen; "
        "62-CRC-Byte wurde in STM mit dem Fehler empfangen; ATX hat richtig gelesen. 71-ATXmega "
        "hat Test-byte oder CRC-Byte falsch gelesen; 200-ATXmega hat entweder gar nichts zur\xFC"
        "ck geschickt oder Unsinn.",
        v(9) +
            "  : Einstellungszustaende: 0x0C \x96 Platine (NF I/Q) ist nicht eingestellt; 0x1C "
            "\x96 Platine (NF, I/Q) ist eingestellt",
        v(10) +
            "  : NF I_Zustand: 0x0A \x96 NF I ist nicht eingestellt; 0x1A \x96 NF I ist "
            "eingestellt; 0x2A \x96 NF I befindetsich noch in Init-Zustand nach dem Start des "
            "Geraetes (sollte noch nichts einstellen)",
        v(13) +
            "  : NF Q_Zustand: 0x0B \x96 NF Q ist nicht eingestellt; 0x1B \x96 NF Q ist "
            "eingestellt; 0x2B \x96 NF Q befindetsich noch in Init-Zustand nach dem Start des "
            "Geraetes (sollte noch nichts einstellen)",
        v(16) +
            "  : Sonde_Zustand (s. Blatt Sonde_Zustaende in derDatei Kopfdaten_18.09.2019.xlsx: " +
            v(16),
    };
}

class Connect : public SdkBoards {};

TEST_F(Connect, ExchangeGivesTheSerialNumberTheRecordAndItsFieldLog) {
    attach({namedBoard()});
    explorer();
    char sn[128];
    std::memset(sn, 'x', sizeof sn);
    ASSERT_EQ(connect(handle(0), sn), 0);
    EXPECT_STREQ(sn, "A1234_00010203-04050607-08090A0B");
    for (size_t i = 32; i < 128; ++i) ASSERT_EQ(sn[i], 0);

    // The record is the board's answer: status, application, hardware number, states, name.
    const auto& r = ContextOf(handle(0)).connectResponse;
    EXPECT_EQ(r[0], 250);
    EXPECT_EQ(r[1], 2);
    EXPECT_EQ(r[2], 2);
    EXPECT_EQ(std::string(r.begin() + 47, r.begin() + 52), "A1234");

    const auto lines = messages(kSrc, "connect", "INFO");
    ASSERT_EQ(lines.size(), 4u + 15u);
    EXPECT_TRUE(std::regex_match(
        lines[0],
        std::regex(R"(\[\d\d-\d\d-\d{4} \d\d:\d\d:\d\d\.\d{3}\] \[#Plovkit#\] Connect to 0x)" +
                   sdktrace::handleHex(handle(0)) + R"( \(0x63\))")))
        << lines[0];
    EXPECT_EQ(lines[1], "Send CONNECT request: " +
                            sdktrace::dumpHex(DeviceSlots[0].requests[CONNECT].data(), 64));
    EXPECT_EQ(lines[1].substr(0, 33), "Send CONNECT request: fc,0,0,63,6");
    EXPECT_EQ(lines[2], "Received 64 bytes : " + sdktrace::dumpHex(r.data(), 64));
    EXPECT_EQ(lines[3], "Found SN: A1234_00010203-04050607-08090A0B");
    const std::vector<std::string> fields(lines.begin() + 4, lines.end() - 1);
    const auto expected = fieldLog(r, "HW OK");
    EXPECT_EQ(std::vector<std::string>(fields.begin(), fields.end()),
              std::vector<std::string>(expected.begin(), expected.end() - 1));
    EXPECT_EQ(lines.back(), expected.back());
    EXPECT_EQ(lines[5], "FA  : status byte:  (HW OK)");

    // The same texts reach the data explorer's log, the handshake's lines among them.
    const auto gui = guiLines();
    for (const std::string& l : lines)
        EXPECT_NE(std::find(gui.begin(), gui.end(), l), gui.end()) << l;
    // The board got the prepared request unchanged after the purge.
    const auto got = board(0)->received();
    ASSERT_FALSE(got.empty());
    EXPECT_TRUE(
        std::equal(got.back().begin(), got.back().end(), DeviceSlots[0].requests[CONNECT].begin()));
}

TEST_F(Connect, HardwareStatusOnlyChoosesTheStatusText) {
    struct Case {
        uint8_t status;
        const char* line;
    };
    const Case cases[] = {
        {2, "2  : status byte:  (HW failed on initialising - retry to connect)"},
        {5,
         "5  : status byte:  (HW failed during because board calib data are unuseable - STM and "
         "ATX+Fuses must be reprogramed)"},
        {6, "6  : status byte:  (undefined hardware status byte -> ask Kimo)"},
        {0, "0  : status byte:  (undefined hardware status byte -> ask Kimo)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.status));
        attach({namedBoard(c.status)});
        clearTrace();
        char sn[128];
        EXPECT_EQ(connect(handle(0), sn), 0);
        const auto lines = messages(kSrc, "connect", "INFO");
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end());
        LVX_Deinit();
    }
}

TEST_F(Connect, FailedWriteOrRefusedHandshakeLeavesAnEmptyText) {
    attach({namedBoard()});
    char sn[128];
    // The write is refused.
    std::memset(sn, 'x', sizeof sn);
    board(0)->inject(Fault::WriteTimeout, 1);
    EXPECT_EQ(connect(handle(0), sn), -2788);
    for (char ch : sn) ASSERT_EQ(ch, 0);
    EXPECT_EQ(messages(kSrc, "connect", "ERR"),
              std::vector<std::string>{"Can not write data to usb device: " +
                                       std::string(LVX_CvtErrMsg(-7))});
    // The handshake is refused: no connection data is read.
    clearTrace();
    ui::Responder::PushResult(ui::mrOk);
    board(0)->inject(Fault::RefusedStatus, 1, 1);
    EXPECT_EQ(connect(handle(0), sn), -2787);
    EXPECT_EQ(sn[0], 0);
    for (const std::string& l : messages(kSrc, "connect"))
        EXPECT_EQ(l.rfind("Received", 0), std::string::npos) << l;
}

}  // namespace
