#pragma once
/* The DSK_ exports of the older device SDK build (libPlovset.so). C-compatible.
   Results are signed 32-bit: 0 success, the build's own codes -2799..-2735 (texts through
   DSK_GetErrorMessage; they are numbered otherwise than libPlovkit.so's) or a code of the USB
   transport passed through. Exceptions to "0 is success": a write the board confirmed gives
   -2775 ("Read confirmation status array from usb device successfully"): DSK_WriteBoard,
   DSK_WriteBoardStd, DSK_WriteProbe, DSK_WriteBoardCalib and DSK_SetWatchDogInterval (on boards
   of identities 3, 5 and 7); DSK_ScanDevice and DSK_ScanAndConnect give the device count;
   DSK_GetUsbDescriptors the length of the last text read; DSK_GetErrorMessage the length of the
   text. A device handle is the transport's device
   object of a board the SDK's scan holds; a null handle, or one no device slot holds, gives -2797
   ("Index of the device is either < 0 or exceeded max number of connected devices") before anything
   is sent. Texts are 8-bit (Windows-1252) and leave an export without a terminating zero, with
   their length in a length out. Every trace line an export writes itself names the source
   "RvVexDopp" (where libPlovkit.so's name "SDK") and ends with "\n"; the lines of the service
   window's units that an export runs name those units, as in libPlovkit.so.

   Start-up sequence of a host:
     DSK_SetLoggingCallback(sink)     first; NULL drops the records
     DSK_Init()                       the firmware identity becomes 1
     DSK_SetStmFirmwareIdent(5)       after DSK_Init: it also sets the connector buttons
     DSK_SetUsbRawDataSize(2000, 2000, 0, 512)
     DSK_ScanAndConnect()
     DSK_ReadBoardCalib (13 values), DSK_ReadProbe, DSK_ReadBoard (49 values) per board
     DSK_StartMeasuring ... DSK_StopMeasuring
     DSK_DisconnectAndClose(), DSK_Deinit()

   Threads: every export may be called from any thread of the host, and no export waits for a
   thread of the host. Without a window up, a message the SDK would show goes to the trace log and
   takes its default button, and its wait bars stay hidden, on the calling thread, whichever
   thread ran DSK_Init (that thread may run no loop, or have ended). The exchanges with one board
   take turns in the order they were asked for. Each export returns its own command's result; the
   last result (DSK_GetErrorCode) is process-wide: for a host with one thread the result of its
   last command, with several threads that of whichever command stored one last. The board
   commands share the service form's fields, one for all boards: a host with threads runs a
   board's read and the write that follows it with no other board command of its own between.
   A board measures from a start request to a stop request, however each was sent: started by
   DSK_StartMeasuring, DSK_StartSimulatedMeasuring, the service window, or the host's own start
   request (command 0x80: 0xFC, 0x00, 0x00, 0x80 in bytes 3..62, byte 10 0x00, 0xFD) written with
   DSK_Write or DSK_Request; until DSK_StopMeasuring, a stop of the service window, the host's own
   stop request (0xFC, 0x00, 0x00, 0x82 in bytes 3..62, 0xFD) written with DSK_Write or
   DSK_Request, or the next scan (64 bytes are a request as the board takes them: 0xFC in byte 0,
   0xFD in byte 63, the command in byte 3). A board that measures takes no board command: each
   is refused at once with -2793 (the data format code), nothing sent and no box shown, so its
   frames stay whole. Until its next call of an export with a result code, the thread that got
   such a refusal is given "Command refused: the board is measuring (stop it first)" by
   DSK_GetErrorMessage for -2793 (the trace log has the same line); any other call's -2793 keeps
   "The data format is wrong". DSK_GetErrorMessage runs on the calling thread and changes nothing
   of what the thread was told.
   DSK_Init, DSK_AutoConfig and DSK_Deinit wait for the calls other threads have running (a
   modal DSK_ShowUi until its window is closed), and a call that comes while one of them runs
   waits until it has returned (DSK_AutoConfig's windows closed).
   After DSK_Deinit, until the next DSK_Init, every call is refused at once with -2799 and sends
   nothing (NULL for a handle, 0 for DSK_ShowUi and DSK_SelectConnector, -1 for
   DSK_SetUsbTimeoutMilliSec, XGRID_Init and XGRID_Set); taken as before are DSK_Init,
   DSK_AutoConfig, DSK_Deinit, DSK_DisconnectAndClose, DSK_Version,
   DSK_SetLoggingCallback, DSK_Mute, DSK_GetErrorCode, DSK_GetErrorMessage and the settings
   DSK_Init keeps (DSK_SetStmFirmwareIdent, DSK_SetUsbRawDataSize, DSK_SetWatchDogAvailable). A
   call that waits for the SDK's window thread when DSK_Deinit ends it runs there first; one that
   comes later is refused in the same way.

   Frames: after DSK_StartMeasuring a firmware-7 board sends 25 frames a second, each of the size
   of the layout in force: 4512 bytes for DSK_SetUsbRawDataSize(2000, 2000, 0, 512), that is the
   header (bytes 0..511: FB FB FB at 0..2, a 24-bit big-endian frame counter at 3..5 counting
   from 1, the board status at 121, FE FE FE at 125..127), then the I block (512..2511) and the Q
   block (2512..4511) of 1000 16-bit little-endian samples each. Read one frame per call:
     DSK_Read(device, buffer, 4512, &moved, 500, 0)   0 with moved 4512: one whole frame
   or in two reads, the 512 header bytes and then, when byte 121 is 2 or 130 (1: the board is not
   measuring), the 4000 sample bytes. A read ends early when its count is smaller than what is
   left of the frame, or at the time-out (-7, with moved what did arrive). Whatever part of a
   frame such a read took, the rest of that frame comes first on the next read, which ends where
   the frame ends (0, moved what was left); the read after it starts on a whole frame again. A
   frame counter that is not one above the last one read tells of a frame missed.

   When a call waits for the user: only with the service window up (DSK_ShowUi) and DSK_Mute(0).
   A board command's boxes then wait for OK: DSK_WriteProbe's success box "Write parameter to
   probe completed", the question of DSK_WriteBoardStd for each board, a failed command's error
   box. With DSK_Mute(1), or without a window up, nothing waits.

   The service window (examples/window_host.c beside this header shows it, built for this library
   with WINDOW_HOST_OLDER_BUILD=1): a host needs nothing but the calls. When DSK_ShowUi or
   DSK_AutoConfig is to show a window, the host has no view of its own and a display is there
   (DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM set), the SDK installs its view itself and runs its
   windows on a thread of its own: a modal DSK_ShowUi returns once the user has closed the window;
   after a modeless one the window stays up and usable while the host goes on, with or without an
   event loop of its own, until the user closes it or the host calls DSK_Deinit, which takes the
   view down (the thread waits for the next window, and the library stays loaded, until the process
   ends). Meanwhile every call that touches the window, from any thread of the host, runs on the
   SDK's thread while the calling thread waits (the raw transfers DSK_Write, DSK_Read, DSK_Request,
   DSK_PurgeDevice and DSK_ResetWatchDog run on the calling thread), and the trace callback may be
   called from there. Messages are real boxes while a window of the SDK is up; once the user has
   closed the last one they go to the trace log again. Closing the window closes the USB library
   (scan again before the next board command). Without a display no window is shown: a message goes
   to the trace log and takes its default button, and a modal DSK_ShowUi returns at once with the
   boards still connected. */

#include <stdint.h>

#include "mv_export.h"

/* Host sink of one finished trace line (zero-terminated 8-bit text). */
typedef void (*DSK_LoggingCallback)(const char* line);

/* ---- frame, last result and lifecycle ---- */
MV_API int32_t DSK_Init(void);
MV_API int32_t DSK_Deinit(void);
/* "Plovset.dll Version a.b.c.d Build d-m-yyyy h:m:s"; buffer of 256 bytes; always 0. */
MV_API int32_t DSK_Version(char* buffer, int32_t* length);
MV_API int32_t DSK_SetLoggingCallback(DSK_LoggingCallback callback);
MV_API int32_t DSK_SetUsbTimeoutMilliSec(uint32_t milliseconds);
MV_API int32_t DSK_Mute(uint8_t quiet);
MV_API int32_t DSK_GetErrorCode(void);
MV_API void DSK_Test(void);
MV_API int32_t DSK_GetErrorMessage(int32_t code, char* buffer, int32_t* length);

/* ---- firmware identity, connectors, raw frame layout ---- */
/* With the service window made: 5 enables C1 and C2, 1, 2, 3, 4, 6 and 7 only C1, each then
   selecting C1; other identities leave the buttons. Always 0. */
MV_API int32_t DSK_SetStmFirmwareIdent(int32_t identity);
MV_API int32_t DSK_SetUsbRawDataSize(int32_t i, int32_t q, int32_t ref, int32_t hdr);
MV_API int32_t DSK_SetWatchDogAvailable(uint8_t available);
/* Shows the service window as it is (modal nonzero: returns when it is closed; 0: returns at
   once and leaves it up). A modal window that cannot be shown (no display) is not shown and does
   not count as closed. Always 0. */
MV_API int32_t DSK_ShowUi(uint8_t modal);
/* Connector 1 or 2; any other number is taken as 1 (with a warning unless muted). Always 0. */
MV_API int32_t DSK_SelectConnector(int32_t connector);
MV_API int32_t DSK_SetWorkingBoard(int32_t index);

/* ---- wait bar and grid window, while the SDK's windows exist ---- */
MV_API void Wait(uint8_t show, const char* top, const char* bottom, int32_t position);
MV_API int32_t XGRID_Init(const char* caption, int32_t rows, int32_t columns,
                          const int32_t* widths);
MV_API int32_t XGRID_Set(int32_t row, int32_t column, const char* text);

MV_API void DSK_AutoConfig(int32_t mode);

/* ---- measurement start and stop ---- */
MV_API int32_t DSK_StartMeasuring(void* device);
MV_API int32_t DSK_StartSimulatedMeasuring(void* device, uint16_t amplitude, uint16_t slope,
                                           uint16_t bubbleFrequency, uint16_t dopplerFrequency);
/* Stop request, purge at once, header request. A firmware-7 board (identity 3, 5, 7) must answer
   with its handshake and echo the request ID in header byte 120 (a header layout of 512 bytes),
   else -2747 and, unless muted, the error box "Read handshake after stopped measurement failed";
   other boards give 0. */
MV_API int32_t DSK_StopMeasuring(void* device);

/* ---- header data: -2778 when the board refuses the request (not the last result) ---- */
MV_API int32_t DSK_ReadHeaderData(void* device, uint8_t requestId, int32_t count, uint8_t* buffer);

/* ---- raw transfer, purge and watchdog ---- */
/* Always 500 ms, transport log off. */
MV_API int32_t DSK_Write(void* device, uint8_t* buffer, int32_t count, int32_t* transferred);
MV_API int32_t DSK_Read(void* device, uint8_t* buffer, int32_t count, int32_t* transferred,
                        int32_t timeoutMs, uint8_t log);
MV_API int32_t DSK_Request(void* device, uint8_t* request, int32_t requestLength, uint8_t* answer,
                           int32_t answerLength, int32_t timeoutMs, uint8_t log);
MV_API int32_t DSK_ResetWatchDog(void* device);
/* Drains the board; a handle no device slot holds is skipped. No result. */
MV_API void DSK_PurgeDevice(void* device);
/* -2775 when the board confirmed the interval, -2779 when it refuses it. */
MV_API int32_t DSK_SetWatchDogInterval(void* device, uint16_t interval);

/* ---- external command (0x90) to a firmware-7 board ----
   0 when the board confirmed the command; -2777 (also as last result) when it refused the
   request; else the confirmation's code. The confirmation is shown, also when muted. */
MV_API int32_t DSK_SendExCommand(void* device, uint8_t command);

/* ---- flow sensor zero adjustment (identities 3 and 5) ----
   0 adjusted; -2744..-2736 the board's failure step; -2746 an undefined answer or another
   identity (the last result then kept); -2789 the request refused. */
MV_API int32_t DSK_FlowSensorAutoZeroAdjust(void* device, uint8_t connector, int32_t waitMs);

/* ---- board parameter sets through the service window ----
   Reads: values room for 49 (count 49), the calibration read 13 (count 13); the values are
   handed out also when the read fails; a null values or count pointer gives -2793 before
   anything is sent. Writes: values 6..38 of a 39-value array go into the window's fields first;
   the count is not used; a null array gives -2793. */
MV_API int32_t DSK_ReadBoardCalib(void* device, float* values, int32_t* count);
MV_API int32_t DSK_ReadProbe(void* device, float* values, int32_t* count);
MV_API int32_t DSK_ReadBoard(void* device, float* values, int32_t* count);
MV_API int32_t DSK_ReadBoardStd(void* device, float* values, int32_t* count);
MV_API int32_t DSK_WriteProbe(void* device, const float* values, int32_t count);
MV_API int32_t DSK_WriteBoard(void* device, const float* values, int32_t count);
MV_API int32_t DSK_WriteBoardStd(void* device, const float* values, int32_t count);
MV_API int32_t DSK_WriteBoardCalib(void* device, const float* values, int32_t count);

/* ---- single board parameters by value ----
   A setter puts the value into its field (limited to the field's range: HF gains 7.502442..55.5
   dB, NF gain 5.92..40 dB, NF filter 0.5..25 kHz, receiver times 0..65535 us) and writes the
   board parameter set: 0 when the board confirmed it, else the failure's code. The board stores
   a receiver gate only inside the pulse repetition period (value 7 of DSK_ReadBoard, in us), and
   the conversion fits the times into it without a word: a gate that would end beyond the period
   is shortened (to at least 0.5 us), a start at or beyond the period's end is moved there, with
   the gate at 0.5 us (100 us period: (100, 50), (5000, 100) and (65535, 65535) are all stored as
   98.4375 and 0.5), and a start below the smallest the board takes is raised to it. The result
   is 0 all the same: DSK_GetReceiver tells what was stored. Receiver on <= 0 only switches the
   receiver off; the times are not used. A getter reads the board's set and hands out the fields
   (receiver on 1 or 0), also after a failed read; null outs are skipped. The receiver's times
   are those the board holds, as DSK_ReadBoard gives them (values 11 and 12), also while it is
   off. */
MV_API int32_t DSK_SetHFGain(void* device, float bubbleGainDb, float referenceGainDb);
MV_API int32_t DSK_GetHFGain(void* device, float* bubbleGainDb, float* referenceGainDb);
MV_API int32_t DSK_SetNFGain(void* device, float gainDb);
MV_API int32_t DSK_GetNFGain(void* device, float* gainDb);
MV_API int32_t DSK_SetNFFilterFreq(void* device, float frequencyKHz);
MV_API int32_t DSK_GetNFFilterFreq(void* device, float* frequencyKHz);
MV_API int32_t DSK_SetReceiver(void* device, int32_t on, float startTimeUs, float gateSizeUs);
MV_API int32_t DSK_GetReceiver(void* device, int32_t* on, float* startTimeUs, float* gateSizeUs);

/* ---- connection and identity; texts without terminating zero ---- */
MV_API int32_t DSK_ScanDevice(void);
MV_API int32_t DSK_Connect(void* device);
MV_API int32_t DSK_ScanAndConnect(void);
MV_API int32_t DSK_SetAudioEnabled(void* device, uint8_t on, uint8_t loop);
MV_API int32_t DSK_DisconnectAndClose(void);
/* -2797 (also the last result) for a handle no device slot holds. */
MV_API int32_t DSK_GetSN(void* device, char* buffer, int32_t* length);
MV_API int32_t DSK_GetBoardSerialNumber(void* device, char* buffer, int32_t* length);
MV_API void* DSK_GetDeviceHandle(int32_t index);
MV_API int32_t DSK_GetUsbDescriptors(void* device, char* manufacturer, int32_t* manufacturerLength,
                                     char* product, int32_t* productLength, char* serialNumber,
                                     int32_t* serialNumberLength);
/* Identities 1, 4, 6 read the version, 3, 5, 7 give the one the last handshake stored. */
MV_API int32_t DSK_GetFirmwareVersion(void* device, char* buffer, int32_t* length);
