// Helpers shared by the board command units of the service main form (firmware-7 command set,
// old protocol, the form's board reads and writes).
#pragma once

#include <cstdint>
#include <string>

#include "Globalvariables.h"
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

// The opening every firmware-7 command shares: the prepared request, its log title, the
// operation named in a failed-send report, the handshake echo and what a refused handshake
// leaves (code, dialog text, optionally followed by the text of the handshake's code).
struct Opening {
    const char* logTitle;
    const char* operation;
    uint8_t echo;
    int32_t refusedCode;
    const char* refusedText;
    bool withRefusalReason = false;
};

// Sends (500 ms), logs and reports the request of board `b`, then checks the handshake. False
// after a failure, which is already reported.
bool SendAndHandshake(TMainForm& m, int32_t b, struct LvxDevice_* h, const uint8_t* request,
                      const Opening& o);

// Writes the 64-byte `request` (500 ms), logs it in hexadecimal under `title` and checks the
// handshake echo `echo`; the last result holds the handshake's result. A refused handshake
// puts `refusedCode` into the form's and the process-wide last result: false then.
bool WriteAndHandshake(TMainForm& m, struct LvxDevice_* h,
                       const Globalvariables::RequestPacket& request, const char* title,
                       uint8_t echo, int32_t refusedCode);

// The calibration read up to a usable answer, for board `b` of the selection: the time-out
// logged, the 0x69 request and its handshake, the answer read into the USB answer buffer. False
// after a failure, which is reported; a refused handshake or a short answer leave the
// calibration read's code.
bool ReadCalibAnswer(TMainForm& m, int32_t b, struct LvxDevice_* h, const char* tag);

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
