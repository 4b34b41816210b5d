#include "R4O3_GlobalVars.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "Globalvariables.h"
#include "SDK.h"
#include "board_scan.h"
#include "core_sinks.h"
#include "raw_frame_layout.h"
#include "request_packets.h"
#include "runvel.h"
#include "sdk_trace.h"

namespace R4O3_GlobalVars {

using namespace Globalvariables;
using sdktrace::dumpDec;
using sdktrace::dumpHex;
using sdktrace::handleHex;
using sdktrace::hexLower;
using sdktrace::hexUpper;
using sdktrace::transportText;

namespace {
constexpr const char* kSource = "R4O3_GlobalVars";

// The slot whose parameter array was read last, -1 for none.
std::atomic<int32_t> lastParamBoard{-1};

int32_t SlotIndex(const DeviceSlot& slot) {
    const DeviceSlot* first = DeviceSlots.data();
    return &slot >= first && &slot < first + kMaxDevices ? static_cast<int32_t>(&slot - first) : -1;
}

// INFO line of an exchange, also into the data explorer's log; the older build's line number.
#define INFO_AND_GUI(tag, olderLine, text)                        \
    do {                                                          \
        const std::string _t = (text);                            \
        SDK_TRACE_AT(rvlog::INFO, kSource, tag, olderLine) << _t; \
        GuiLog(_t);                                               \
    } while (0)

}  // namespace

void ClearProtocolBuffers() {
    for (DeviceSlot& slot : DeviceSlots) {
        slot.paramArray.fill(0);
        slot.handshakeAnswer.fill(0);
        slot.confirmationAnswer.fill(0);
        slot.connectResponse.fill(0);
    }
    lastParamBoard = -1;
}

const std::array<uint8_t, 256>& LastParamArray() {
    static const std::array<uint8_t, 256> kNone{};
    const int32_t board = lastParamBoard.load();
    return board >= 0 && board < kMaxDevices ? DeviceSlots[static_cast<size_t>(board)].paramArray
                                             : kNone;
}

// ---- parameter array ----

int32_t getAndProcessUsbParamByteArray(RvUSB_Device handle) {
    constexpr const char* tag = "getAndProcessUsbParamByteArray";
    const int32_t timeout = GetUsbTimeOutMs();
    {
        std::ostringstream m;
        m << "getAndProcessUsbParamByteArray"
          << " UsbHandle: 0x" << handleHex(handle) << ", USB timeout: " << timeout << " ms ";
        INFO_AND_GUI(tag, 29, m.str());
    }
    // The array is taken only when all 256 bytes arrived; a short or failed read leaves the
    // last good array in place.
    std::array<uint8_t, 256> received{};
    int32_t count = 0;
    const int32_t result = LVX_Read(handle, received.data(), static_cast<int32_t>(received.size()),
                                    &count, UsableTimeout(timeout), 0);
    INFO_AND_GUI(
        tag, 32,
        "Get 256 bytes data" + std::string(": ") + dumpDec(received.data(), received.size()));
    if (result >= 0 && count == static_cast<int32_t>(received.size())) {
        DeviceSlot& slot = ContextOf(handle);
        slot.paramArray = received;
        lastParamBoard = SlotIndex(slot);
        if (coreSinks.paramsRead) coreSinks.paramsRead(slot.paramArray.data());
        return 0;
    }
    std::ostringstream& m = ResetProtocolTextStream();
    if (result < 0)
        m << "Read 256 bytes data array failed. Error code " << result << ": "
          << transportText(result);
    else
        m << "Read 256 bytes data array failed. Received " << count << " of 256 bytes";
    const std::string text = m.str();
    SDK_TRACE_AT(rvlog::ERR, kSource, tag, 41) << text;
    ShowErrorUnlessQuiet(text);
    return SDK::SDK_ERR_READ_256;
}

// ---- confirmation status ----

int32_t ConfirmationStatusCode(uint8_t status) {
    using SDK::Entry;
    if (status == 250) return SDK::SDK_CONFIRMATION_OK;
    if (status >= 1 && status <= 9) return SDK::Code(Entry::ConfirmationStatus1, status - 1);
    if (status == 11) return SDK::Code(Entry::ConfirmationStatus11);
    if (status == 12) return SDK::Code(Entry::ConfirmationStatus12);
    return SDK::SDK_ERR_STATUS_UNDEFINED;
}

std::string ConfirmationStatusSummary(const uint8_t* a, int32_t statusCode) {
    auto stateItem = [](const char* label, uint8_t v, uint8_t low, const char* lowText,
                        uint8_t high, const char* highText) {
        std::string s = std::string("  t + ") + label + ": ";
        if (v == low)
            s += "0x" + hexLower(v) + " " + lowText;
        else if (v == high)
            s += "0x" + hexLower(v) + " " + highText;
        else
            s += "Undefined confirm code received ( 0x" + hexLower(v) + " )";
        return s + "  n ";
    };
    std::string s;
    s += "  t + Status: 0x" + hexLower(a[10]) + " " + SDK::ErrorTextOfCode(statusCode) + "  n ";
    s += "  t + Checksum: 0x" + hexLower(a[0]) + ", 0x" + hexLower(a[1]) + "  n ";
    s += stateItem("STM", a[2], 0x51, "All internal communication completed.STM ready", 0x50,
                   "All internal communication did not complete.STM not ready");
    s += stateItem("ATX", a[3], 0x61, "All internal loops completed.ATX ready", 0x60,
                   "All internal loops did not complete.ATX not ready");
    s += stateItem("NFI / Q", a[11], 0x0C, "NFI / Q not set", 0x1C, "NFI / Q set");
    s += stateItem("NFI State", a[12], 0x0A, "NFI State not set", 0x1A, "NFI State set");
    s += "  t + NFI Read Word Poti1: " + std::to_string(rawframe::be16(a, 13)) + "  n ";
    s += stateItem("NFQ State", a[15], 0x0B, "NFQ State not set", 0x1B, "NFQ State set");
    s += "  t + NFQ Read Word Poti2: " + std::to_string(rawframe::be16(a, 16)) + "  n ";
    s += "  t + RefGain: " + std::to_string(rawframe::be16(a, 18)) + "  n ";
    s += "  t + BubGain: " + std::to_string(rawframe::be16(a, 20)) + "  n ";
    return s;
}

int32_t getAndCheckConfirmationStatusArray(RvUSB_Device handle, uint16_t expectedChecksum) {
    constexpr const char* tag = "getAndCheckConfirmationStatusArray";
    const int32_t timeout = GetUsbTimeOutMs();
    {
        std::ostringstream m;
        m << "getAndCheckConfirmationStatusArray"
          << " UsbHandle: 0x" << handleHex(handle) << ", USB timeout: " << timeout << " ms";
        INFO_AND_GUI(tag, 81, m.str());
    }
    auto& arr = ContextOf(handle).confirmationAnswer;
    arr.fill(0);
    int32_t count = 0;
    const int32_t result = LVX_Read(handle, arr.data(), 64, &count, UsableTimeout(timeout), 0);
    // Only the result is judged: the bytes of a short answer that did not arrive stay zero, so
    // it fails on its status byte or its checksum.
    if (result < 0) {
        std::ostringstream& m = ResetProtocolTextStream();
        m << "Read confirmation status array failed. Error code " << result << ": "
          << transportText(result);
        const std::string text = m.str();
        SDK_TRACE_AT(rvlog::ERR, kSource, tag, 91) << text;
        ShowErrorUnlessQuiet(text);
        return SDK::SDK_ERR_READ_CONFIRMATION;
    }
    INFO_AND_GUI(tag, 97,
                 "Get confirmation status array (DEC)" + std::string(": ") +
                     dumpDec(arr.data(), arr.size()));
    INFO_AND_GUI(tag, 98,
                 "Get confirmation status array (HEX)" + std::string(": ") +
                     dumpHex(arr.data(), arr.size()));
    const int32_t statusCode = ConfirmationStatusCode(arr[10]);
    int32_t code = statusCode;
    if (rawframe::be16(arr.data(), 0) != expectedChecksum)
        code = SDK::SDK_ERR_CONFIRMATION_CHECKSUM;
    // The older build ends with the comparison; the current one adds the summary line.
    if constexpr (!sdktraits::kOlderBuild) {
        const std::string summary = ConfirmationStatusSummary(arr.data(), statusCode);
        SDK_TRACE(rvlog::INFO, kSource, tag) << summary;
        GuiLog(summary);
    }
    return code;
}

// ---- handshake ----

int32_t HandshakeStatusCode(uint8_t status) {
    using SDK::Entry;
    switch (status) {
        case 250:
            return 0;
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
            return SDK::Code(Entry::HandshakeStatus1, status - 1);
        case 11:
            return SDK::Code(Entry::HandshakeStatus11);
        case 12:
            return SDK::Code(Entry::HandshakeStatus12);
        case 21:
            return SDK::Code(Entry::HandshakeStatus21);
        case 22:
            return SDK::Code(Entry::HandshakeStatus22);
        case 100:
            return SDK::Code(Entry::HandshakeStatus100);
        default:
            return SDK::SDK_ERR_STATUS_UNDEFINED;
    }
}

std::string FormatFirmwareVersion(const uint8_t* b) {
    std::string s;
    s += "ATX: " + std::to_string(b[0] / 10) + "." + std::to_string(b[0] % 10);
    s += "   STM: " + std::to_string(b[1] / 10) + "." + std::to_string(b[1] % 10) + "." +
         std::to_string(b[2]);
    auto ch = [&](int i) { return static_cast<char>(b[i]); };
    s += "   Date: ";
    s += ch(3);
    s += ch(4);
    s += ".";
    s += ch(5);
    s += ch(6);
    s += ".";
    for (int i = 7; i <= 10; ++i) s += ch(i);
    s += " ";
    s += ch(11);
    s += ch(12);
    s += ":";
    s += ch(13);
    s += ch(14);
    s += ":";
    s += ch(15);
    s += ch(16);
    return s;
}

int32_t getAndCheckHandShakeArray(RvUSB_Device handle, uint8_t command) {
    constexpr const char* tag = "getAndCheckHandShakeArray";
    const int32_t identity = FirmwareIdentity.load();
    if (identity != 3 && identity != 5 && identity != 7) return SDK::SDK_ERR_HANDSHAKE_FIRMWARE;
    const int32_t index = H2I(handle);
    // Only a slot's handle reaches the transport.
    if (index < 0) return SDK::SDK_ERR_INVALID_HANDLE;
    DeviceSlot& slot = DeviceSlots[static_cast<size_t>(index)];

    auto report = [&](int line, const std::string& text) {
        sdktrace::TraceLine(rvlog::ERR, kSource, tag, line) << text;
        ShowErrorUnlessQuiet(text);
    };

    auto& arr = slot.handshakeAnswer;
    arr.fill(0);  // never judge bytes of an earlier answer
    int32_t count = 0;
    const int32_t result = LVX_Read(handle, arr.data(), 64, &count, 6000, 0);
    if (result < 0) {
        {
            const std::lock_guard held(slot.held);
            slot.firmwareVersion = "No firmware version available";
        }
        std::ostringstream& m = ResetProtocolTextStream();
        m << "Read hand shake array failed. Error code " << result << ": " << LVX_CvtErrMsg(result);
        report(sdktraits::Line(213, __LINE__), m.str());
        return SDK::SDK_ERR_HANDSHAKE_READ;
    }
    {
        std::ostringstream m;
        m << "Get hand shake response array of board 0x" << handleHex(handle) << " to command 0x"
          << hexLower(command) << ": " << dumpHex(arr.data(), arr.size());
        INFO_AND_GUI(tag, 219, m.str());
    }
    if (count != 64 || !reqpkt::AnswerOf(arr.data(), command)) {
        ResetProtocolTextStream() << "Hand shake data array has wrong format.";
        report(sdktraits::Line(260, __LINE__), ProtocolTextStream().str());
        return SDK::SDK_ERR_HANDSHAKE_FORMAT;
    }
    {
        const std::lock_guard held(slot.held);
        slot.firmwareVersion = FormatFirmwareVersion(arr.data() + 30);
    }
    const uint8_t status = arr[10];
    if (status == 0xFA) {
        INFO_AND_GUI(tag, 233, std::string("Hand shake check result: ") + SDK::ErrorTextOfCode(0));
        return 0;
    }
    const int32_t code = HandshakeStatusCode(status);
    std::ostringstream& m = ResetProtocolTextStream();
    m << (sdktraits::kOlderBuild ? "Hand shake check result (10.Byte = "
                                 : "Hand shake check result (10. Byte = ")
      << static_cast<int>(status) << "): " << SDK::ErrorTextOfCode(code);
    report(sdktraits::Line(252, __LINE__), m.str());
    return code;
}

// ---- connect ----

std::string SerialIdHex(const uint8_t* id) {
    std::string s;
    char hex[3];
    for (int i = 0; i < 12; ++i) {
        if (i == 4 || i == 8) s += "-";
        std::snprintf(hex, sizeof hex, "%02X", id[i]);
        s += hex;
    }
    return s;
}

std::string SerialNumberText(const uint8_t* r) {
    std::string s;
    for (int i = 47; i <= 51; ++i) s += static_cast<char>(r[i]);
    return s + "_" + SerialIdHex(r + 52);
}

const char* HardwareStatusText(uint8_t status) {
    switch (status) {
        case 250:
            return "HW OK";
        case 1:
            return "HW defect";
        case 2:
            return "HW failed on initialising - retry to connect";
        case 3:
            return "HW failed on operation but not during a measurement - retry to connect";
        case 4:
            return "HW failed during a measurement - retry to connect";
        case 5:
            return "HW failed during because board calib data are unuseable - STM and ATX+Fuses "
                   "must be reprogramed";
        default:
            return "undefined hardware status byte -> ask Kimo";
    }
}

void LogConnectionData(const uint8_t* r) {
    constexpr const char* tag = "connect";
    // Labels are Windows-1252: 0x96 en dash, 0xE4 a umlaut, 0xFC u umlaut.
    struct Field {
        int byte;
        int olderLine;
        const char* label;
    };
    static const Field kFields[] = {
        {1, 340, "  : anwendung (1-Halbrin, 2-Tembra, 3-Quillo)"},
        {2, 342,
         "  : hw (1-Rev.1.5 ohne IDT-Schaltkreis; 2-Rev.1.5 mit IDT-Schaltkreis & die "
         "Aenderungen fuer Sender& Trigger HW2_PC9; 3-)"},
        {3, 344,
         "  : status Trigger_HW2 (PC9-Leitung) 0-keine Leitung, d.h. entweder HW1 oder HW2 & "
         "die Leitung kaputt ist; 1-die Leitung ist da, d.h. HW2"},
        {4, 346,
         "  : status IDT-Schaltkreis: 0-kein Schaltkreis, d.h.entweder HW1 oder HW2 & der "
         "Schaltkreis nicht in Ordnung ist; 1-der Schaltkreis ist da, d.h. HW2"},
        {5, 348,
         "  : TO_STM_error (250 wenn keine Fehlern), ansonst s. Tabelle "
         "Timeout_Error_30.08.2019.xls"},
        {6, 350,
         "  : RTC_Zustand: 0x02 \x96 RTC ist nicht konfiguriert; 0x12 \x96 RTC ist "
         "konfiguriert; 0x22 - RTC konfigiriert, aber Kalendar konnte nicht konfiguriert "
         "werden"},
        {7, 352, "  : ATXmega_Zustand: 0x08 \x96 ATXmega l\xE4uft nicht; 0x18 \x96 ATXmega ist ok"},
        {8, 354,
         "  : SPI_Kommunikation_Test: 250-SPI funktioniert; 60-es wurde zur Kommunikation "
         "gar nicht gekommen (ATX ist bzw. war zu dem Zeitpunkt nicht da); "},
        {-1, 356,
         "         -->61-Testbyte wurde in STM mit dem Fehler empfangen;ATX hat richtig "
         "gelesen; 62-CRC-Byte wurde in STM mit dem Fehler empfangen; ATX hat richtig "
         "gelesen. 71-ATXmega hat Test-byte oder CRC-Byte falsch gelesen; 200-ATXmega hat "
         "entweder gar nichts zur\xFC"
         "ck geschickt oder Unsinn."},
        {9, 358,
         "  : Einstellungszustaende: 0x0C \x96 Platine (NF I/Q) ist nicht eingestellt; "
         "0x1C \x96 Platine (NF, I/Q) ist eingestellt"},
        {10, 360,
         "  : NF I_Zustand: 0x0A \x96 NF I ist nicht eingestellt; 0x1A \x96 NF I ist "
         "eingestellt; 0x2A \x96 NF I befindetsich noch in Init-Zustand nach dem Start des "
         "Geraetes (sollte noch nichts einstellen)"},
        {13, 362,
         "  : NF Q_Zustand: 0x0B \x96 NF Q ist nicht eingestellt; 0x1B \x96 NF Q ist "
         "eingestellt; 0x2B \x96 NF Q befindetsich noch in Init-Zustand nach dem Start des "
         "Geraetes (sollte noch nichts einstellen)"},
    };
    INFO_AND_GUI(tag, 325, std::string("Connection data received: "));
    INFO_AND_GUI(tag, 338,
                 hexUpper(r[0]) + "  : status byte: " + " (" + HardwareStatusText(r[0]) + ")");
    for (const Field& f : kFields) {
        if (f.byte < 0)
            INFO_AND_GUI(tag, f.olderLine, std::string(f.label));
        else
            INFO_AND_GUI(tag, f.olderLine, hexUpper(r[f.byte]) + f.label);
    }
    INFO_AND_GUI(tag, 364,
                 hexUpper(r[16]) +
                     "  : Sonde_Zustand (s. Blatt Sonde_Zustaende in derDatei "
                     "Kopfdaten_18.09.2019.xlsx: " +
                     hexUpper(r[16]));
}

int32_t connect(RvUSB_Device handle, char* serialNumber) {
    constexpr const char* tag = "connect";
    const RvDateTime now = *RvNow();
    {
        char stamp[64];
        std::snprintf(stamp, sizeof stamp, "[%02d-%02d-%d %02d:%02d:%02d.%03d] [#Plovkit#] ",
                      now.day, now.month, now.year, now.hour, now.minute, now.second,
                      now.millisecond);
        INFO_AND_GUI(tag, 274,
                     std::string(stamp) + "Connect to 0x" + handleHex(handle) + " (0x63)");
    }
    SetBoardConnected(handle, false);
    if (serialNumber) std::memset(serialNumber, 0, 128);
    PurgeUsb(handle);
    DeviceSlot& slot = ContextOf(handle);
    const RequestPacket& request = slot.requests[CONNECT];
    auto& response = slot.connectResponse;
    int32_t transferred = 0;
    INFO_AND_GUI(
        tag, 280,
        "Send CONNECT request" + std::string(": ") + dumpHex(request.data(), request.size()));
    const int32_t written = SendConnectRequest(handle, &transferred);
    if (written < 0) {
        SDK_TRACE_AT(rvlog::ERR, kSource, tag, 283)
            << "Can not write data to usb device: " << LVX_CvtErrMsg(written);
        PurgeUsb(handle);
        return SDK::SDK_ERR_WRITE_DATA;
    }
    if (getAndCheckHandShakeArray(handle, RequestCode(CONNECT)) != 0) return SDK::SDK_ERR_CONNECT;
    const int32_t read = LVX_Read(handle, response.data(), 64, &transferred, 2000, 0);
    {
        std::ostringstream m;
        m << "Received " << transferred << " bytes "
          << ": " << dumpHex(response.data(), response.size());
        INFO_AND_GUI(tag, 294, m.str());
    }
    if (read < 0) {
        const std::string transport = LVX_CvtErrMsg(read);
        if constexpr (sdktraits::kOlderBuild)
            SDK_TRACE_AT(rvlog::ERR, kSource, tag, 296) << transport;
        std::ostringstream m;
        m << "Can not read " << 64 << " bytes data from usb device: " << transport;
        INFO_AND_GUI(tag, 297, m.str());
        return SDK::SDK_ERR_CONNECT;
    }
    const std::string serial = SerialNumberText(response.data());
    if (serialNumber)
        std::memcpy(serialNumber, serial.data(), std::min<size_t>(serial.size(), 128));
    INFO_AND_GUI(tag, 321,
                 "Found SN: " + std::string(serialNumber ? serialNumber : serial.c_str()));
    LogConnectionData(response.data());
    SetBoardConnected(handle, true);
    return 0;
}

}  // namespace R4O3_GlobalVars
