// Helpers shared by the board command units of the service main form (firmware-7 command set,
// old protocol, the form's board reads and writes).
#pragma once

#include <cstdint>
#include <string>

#include "Globalvariables.h"
#include "board_exchanges.h"
#include "dialogs.h"
#include "raw_frame_layout.h"
#include "rawvo.h"

class TMainForm;

namespace fw7 {

inline constexpr const char* kNoBoardText = " No usb board available";
inline constexpr const char* kReadOneText =
    "Data can only be read from ONE device. Please select one device!";
inline constexpr const char* kWriteOnText =
    "Data can only be written on ONE device. Please select one device!";
inline constexpr const char* kWriteToText =
    "Data can only be written to ONE device. Please select one device!";
inline constexpr const char* kIndexRangeText = "Board index expired range: 0,1,2";
inline constexpr int32_t kRequestTimeoutMs = 500;
inline constexpr int32_t kAfterWriteTimeoutMs = 500;

// "[dd-mm-yyyy hh:mm:ss.mmm] [#Plovkit#] " followed by `message`, stamped now.
std::string TaggedText(const std::string& message);

// The error message dialog with one OK button, unless the quiet flag is set.
inline void ErrorDialog(const std::string& text) {
    if (!Globalvariables::QuietFlag.load()) ui::MessageDlg(text, ui::mtError, ui::mbOK, 0);
}

// 16-bit big-endian value of two bytes.
inline uint16_t Be16(const uint8_t* p) {
    return rawframe::be16(p, 0);
}

// True when `answer` is framed by 0xFC and 0xFD and carries `code` in bytes 3 to 9.
bool IsAnswerOf(const uint8_t* answer, uint8_t code);

// The slot index when it names a found board with a handle, else -1.
int32_t UsableSlot(int32_t board);

// The board index of a board write: true when it names a found board (0 to 2), else false
// after the "no board" box or the index range dialog.
bool WritableBoard(uint8_t board);

// An INFO trace line of the firmware-7 commands, also appended to the explorer's log.
void Info(const char* tag, const std::string& text);

// What the form shows of a firmware-7 command's opening: the request's log title, the operation
// named in a failed-send report, and the dialog of a refused request (optionally followed by the
// text of the handshake check's code).
struct Shown {
    const char* logTitle;
    const char* operation;
    const char* refusedText;
    bool withRefusalReason = false;
};

// The request sent to board `b`: its result into the form, the request logged, a failed send
// reported.
void RequestSent(TMainForm& m, int32_t b, const Shown& shown, const uint8_t* request, int32_t code);
// True when an exchange ended before its board took the request: a failed send (already
// reported), or a refusal, whose code goes into the form's and the process-wide last result,
// followed by the dialog.
bool EndedUnopened(TMainForm& m, const boardcore::ExchangeResult& r, const Shown& shown);
// A step sink that shows the opening and nothing else.
boardcore::StepSink OpeningSink(TMainForm& m, int32_t b, const Shown& shown);

// The written request of a command whose refusal the caller reports: its result into the
// form, the request logged in hexadecimal under `title`.
void HandshakeStep(TMainForm& m, const char* title, const uint8_t* request, int32_t code);
// After such a command: true for a refused handshake, whose code goes into the form's and the
// process-wide last result; else false.
bool RefusedHandshake(TMainForm& m, const boardcore::ExchangeResult& r);

// The calibration read of board `b` of the selection shown around the core's read: the 0x69
// request and the answer's steps, then the answer taken: false after a failure, which is
// reported; a refused handshake or a short answer leave the calibration read's code.
boardcore::StepSink CalibAnswerSink(TMainForm& m, int32_t b);
bool CalibAnswerTaken(TMainForm& m, const boardcore::ExchangeResult& r, const char* tag);

// True after refusing a calibration block of fewer than 31 bytes: an ERR line under `source` and
// `tag`, the last result -2780 and, unless quiet, "Read calib failed".
bool CalibBlockShort(TMainForm& m, int32_t received, const char* source, const char* tag);

// Converts para_arr into the form's fields, tracing (under `source` and `tag`) the array
// and the float list before and after.
void ConvertWithTrace(TMainForm& m, const char* source, const char* tag);

// ---- steps the frame display of both builds shares (ADC_Stm7_display.cpp) ----

inline constexpr const char* kRawDataFailed =
    "There is problem while processing the raw data (see detailed message for further "
    "information). Please check the usb connection and restart the measurement.";
inline constexpr const char* kBubbleFailed =
    "There is problem while processing the raw data (see detailed message for further "
    "information). Please try restart the measurement.";
// The decoder's error text, at most 1023 characters, as the detail of the exception dialog.
void ShowDecodeFailure(RawDataHandle h, const char* message);
// The board description's first five characters ("Pre_D" for a pressure board).
std::string BoardKind(const Globalvariables::DeviceSlot& slot);
// Decodes the header of the board's frame: false after showing the decoder's failure, else
// true with the board's pulse repetition time taken from it (whole microseconds, else 40).
bool DecodeFrameHeader(Globalvariables::DeviceSlot& slot);
// Decodes the bubble part of the board's frame with standard deviation and statistics on, taper
// and padding off: false after showing the decoder's failure.
bool DecodeBubbleFrame(Globalvariables::DeviceSlot& slot);
// The header in the hex viewer when the panel asks for it and the board is the first selected.
void ShowHexHeaderIfAsked(TMainForm& m, uint8_t board);
// A pressure board's signed count in mbar, (c - 16384) x 350 / 13107, and in mmHg.
struct Pressure {
    float mbar = 0;
    float mmHg = 0;
};
Pressure PressureOfCount(int16_t count);

}  // namespace fw7
