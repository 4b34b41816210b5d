#pragma once
/* The DSK_ exports of the device SDK (libPlovkit.so). C-compatible.
   Results are signed 32-bit: 0 success, the SDK's own codes -2799..-2733 (texts through
   DSK_GetErrorMessage) or a code of the USB transport passed through. Exceptions to "0 is
   success": a write the board confirmed gives -2773 ("Read confirmation status array from usb
   device successfully"): DSK_WriteBoard, DSK_WriteBoardStd, DSK_WriteProbe, DSK_WriteBoardCalib,
   DSK_SetWatchDogInterval, DSK_SendConfigData, DSK_SendExCommand and
   DSK_GetAndCheckConfirmationStatusArray; DSK_ScanDevice and DSK_ScanAndConnect give the device
   count; DSK_GetUsbDescriptors the length of the last text read; DSK_GetErrorMessage the length
   of the text.
   A device handle is the transport's device object of a board the SDK's scan holds. A null
   handle gives -2797; so does a handle the scan does not hold (one of an earlier scan, say),
   except DSK_GetSN (-2796, the device index is out of range) and DSK_GetDeviceIndex (-2).
   An argument an export cannot take is refused with -2792 ("The data format is wrong") before
   anything is sent, and nothing is changed: a null out-pointer of the read exports and of
   DSK_GetSN, DSK_GetBoardSerialNumber and DSK_GetFirmwareVersion, a value that is not a finite
   number for DSK_SetParam, a negative count or a null buffer of DSK_Write, DSK_Read and
   DSK_Request, a header count outside 0..1024 or a null buffer of DSK_ReadHeaderData. Flags
   are bytes where 0 is off and any other value on (DSK_SetAudioEnabled: on, and loop 0 for
   the USB loop, any other value for the measuring loop).
   Texts are 8-bit (Windows-1252) and leave an export without a terminating zero, with their
   length in a length out.

   Threads: every export may be called from any thread of the host. The exchanges with one board
   wait for each other (one lock per board), so two threads on one board take turns instead of
   mixing bytes, in the order they asked: a command waits for the exchanges asked for before it,
   however often another thread asks. Different boards' exchanges run side by side, apart from
   the board commands of the service form (the reads and writes below, connect, audio, identify,
   the flow zero adjustment, the gain check), which also wait for each other because they share
   the form's fields. No export waits for a
   thread of the host: without a window up, a message the SDK would show goes to the trace log and
   takes its default button, and its wait bars stay hidden, on the calling thread, whichever
   thread ran DSK_Init (that thread may run no loop, or have ended).
   Each export returns its own command's result, whichever other threads call meanwhile. The last
   result (DSK_GetErrorCode) is process-wide: for a host with one thread it is the result of its
   last command; with several threads it is the one of whichever command stored one last, of any
   thread: use the results the exports return.
   DSK_Init, DSK_AutoConfig and DSK_Deinit wait for the calls other threads have running (a
   modal DSK_ShowUi until its window is closed), and a call that comes while one of them runs
   waits until it has returned (DSK_AutoConfig's windows closed).
   After DSK_Deinit, until the next DSK_Init, every call is refused at once and sends nothing:
   -2799, NULL for a handle or a window, -2799.0 for DSK_GetParam, 0 for DSK_ShowUi and
   DSK_SelectConnector, -1 for DSK_SetUsbTimeoutMilliSec, XGRID_Init and XGRID_Set; taken as
   before are DSK_Init, DSK_AutoConfig, DSK_Deinit, DSK_DisconnectAndClose, DSK_Version,
   DSK_SetLoggingCallback, DSK_SetUsbContext, DSK_Mute, DSK_GetErrorCode, DSK_GetErrorMessage and
   the settings DSK_Init keeps (DSK_SetStmFirmwareIdent, DSK_SetUsbRawDataSize,
   DSK_SetWatchDogAvailable). A call that waits for the SDK's window thread (see below) when
   DSK_Deinit ends it runs there first; one that comes later is refused in the same way.
   The parameter value exports (DSK_GetParam, DSK_SetParam, DSK_GetParams, DSK_SetParams,
   DSK_RefreshParams, DSK_GetLastProbeStatus) and the window exports' changes of the form
   (DSK_SelectConnector, DSK_GetUi, DSK_PerformUiFunction, DSK_ShowUi until it shows the window)
   wait for the board commands and for each other as those do: a value a thread set is the one it
   reads back, unless another thread set that field meanwhile or a board read refilled the fields.
   The form's fields are one for all boards: a read of one board and a write of another by two
   threads meet in them, and a write whose fields another thread's read refilled with another
   board's values is refused (-2792, nothing sent). A host with threads that writes a board runs
   the board's read (or DSK_SetParam of the fields it gives) and the write with no other board
   command of its own between them, e.g. under a lock of the host's around both.

   Start-up sequence of a host (examples/startup_host.c beside this header runs it in full):
     DSK_SetLoggingCallback(sink)     first: until a callback is installed, every trace record
                                      goes to standard output, without line ends. NULL drops
                                      the records of the SDK and of the transport.
     DSK_Init()
     DSK_SetStmFirmwareIdent(5)       firmware-7 boards
     DSK_SetUsbRawDataSize(2000, 2000, 0, 512)
                                      the firmware-7 frame of 4512 bytes. DSK_Init sets the older
                                      boards' 6208-byte layout each time; with it a firmware-7
                                      board starts measuring but cannot be stopped cleanly
                                      (DSK_StopMeasuring gives -2745).
     DSK_ScanAndConnect()             the number of boards; LINKVEX_SIMULATE=1..3 gives that many
                                      simulated boards instead of the USB bus
     DSK_ReadBoardCalib, DSK_ReadProbe, DSK_ReadBoard per board
     DSK_StartMeasuring ... DSK_StopMeasuring
     DSK_DisconnectAndClose(), DSK_Deinit()
   A message the SDK shows has no window in a host without a view: it goes to the trace log
   (caption, text, buttons) and takes its default button, from whichever thread the call came;
   DSK_Mute(1) keeps most of them from being shown at all.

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
   DSK_StopMeasuring ends the stream and drains what the board still sent.

   When a call waits for the user: only with a window of the SDK up (DSK_ShowUi, DSK_GetUi) and
   DSK_Mute(0). A board write the board confirmed then waits for OK: DSK_WriteProbe on its success
   box "Write parameter to probe completed", DSK_WriteBoard and DSK_WriteBoardStd on the gain
   check window that follows them; DSK_WriteBoardStd first asks for each board whether to write
   it as the standard parameter set; a failed command waits for OK on its error box. With
   DSK_Mute(1) none of these wait (the verdict of DSK_CheckGainsOutOfRange, called by the host,
   is shown also when muted). Without a window up nothing waits: see Threads.

   The SDK's windows (examples/window_host.c beside this header shows them): a host needs nothing
   but the calls. When DSK_ShowUi, DSK_GetUi or DSK_AutoConfig is to show a window, the host has no
   view of its own and a display is there (DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM set), the SDK
   installs its view itself and runs its windows on a thread of its own from then on: a modal
   DSK_ShowUi returns once the user has closed the window; after a modeless one the window stays up
   and usable while the host goes on, whether or not the host runs an event loop, until the user
   closes it or the host calls DSK_Deinit, which takes the view down (the thread waits for the next
   window, and the library stays loaded, until the process ends). Meanwhile every call that touches
   the windows, from any thread of the host, runs on the SDK's thread while the calling thread waits
   (the raw transfers DSK_Write, DSK_Read, DSK_Request, DSK_PurgeDevice and DSK_ResetWatchDog run on
   the calling thread), and the trace callback may be called from the SDK's thread. Messages are
   then real boxes that wait for the user while a window of the SDK is up; once the user has closed
   the last one they go to the trace log again. With QT_QPA_PLATFORM=offscreen (windows drawn into
   memory, seen by nobody) the messages of the host's calls go to the trace log also while a window
   is up. Closing the service window closes the USB library (the host scans again before its next
   board command). Without a display the windows stay hidden as above: a modal DSK_ShowUi then
   returns at once and the boards stay connected. */

#include <stdint.h>

#include "mv_export.h"

/* Host sink of one finished trace line (zero-terminated 8-bit text, no line end). */
typedef void (*DSK_LoggingCallback)(const char* line);

/* ---- frame, last result and lifecycle ---- */
MV_API int32_t DSK_Init(void);
MV_API int32_t DSK_Deinit(void);
/* "Plovkit.dll Version a.b.c.d Build d-m-yyyy h:m:s"; buffer of 256 bytes; always 0. */
MV_API int32_t DSK_Version(char* buffer, int32_t* length);
/* Install before DSK_Init; NULL drops the trace records. */
MV_API int32_t DSK_SetLoggingCallback(DSK_LoggingCallback callback);
MV_API int32_t DSK_SetUsbContext(void* context);
/* The time-out just set, or -1 before DSK_Init. */
MV_API int32_t DSK_SetUsbTimeoutMilliSec(uint32_t milliseconds);
MV_API int32_t DSK_Mute(uint8_t quiet);
MV_API int32_t DSK_GetErrorCode(void);
MV_API void DSK_Test(void);

/* ---- result code texts; buffer of 256 bytes ----
   The table's text of a code, with one exception: a board command refused with -2792 because
   its board measures (see the board commands below) is told so. Until its next call of an
   export with a result code, the thread that got that refusal is given "Command refused: the
   board is measuring (stop it first)" for -2792 (the trace log has the same line); any other
   call's -2792 keeps "The data format is wrong". DSK_GetErrorMessage runs on the calling thread
   and changes nothing of what the thread was told. */
MV_API int32_t DSK_GetErrorMessage(int32_t code, char* buffer, int32_t* length);

/* ---- firmware identity and raw frame layout ---- */
/* Identities 0..8 of the list; any other is refused with -2792 (the bad-argument code), also
   as last result, and the identity kept. */
MV_API int32_t DSK_SetStmFirmwareIdent(int32_t identity);
/* A layout outside the buffers (a negative count, I below 2 (no sample) or above 2048, Hdr above
   1024, or Hdr + I + Q + max(I, Ref) above 6784) is refused with -2792 and the layout kept. */
MV_API int32_t DSK_SetUsbRawDataSize(int32_t i, int32_t q, int32_t ref, int32_t hdr);
MV_API int32_t DSK_SetWatchDogAvailable(uint8_t available);

/* ---- service window ---- */
/* Shows the service window (see the top of this file for how it is shown to any host).
   Mode 1 hides the scan-and-connect, disconnect and exit commands, any other mode shows them;
   modal nonzero returns when the window is closed (a window already up goes down first), modal 0
   returns at once and leaves the window up. A modal window that cannot be shown (no display) is
   not shown and does not count as closed. 0 without DSK_Init. */
MV_API int32_t DSK_ShowUi(uint8_t modal, int32_t mode);
/* Layout 1 (timing and gain, 600 wide) or 2 (with board and probe, 800 wide), shown; the form
   object stays the SDK's. NULL without DSK_Init or for another layout. */
MV_API void* DSK_GetUi(int32_t layout);
/* 1 save parameters, 2 open parameters, 3 redraw; only with the access code of the setting
   "AccessCode" in section [UiFunction] of PlovkitAccess.ini beside the host program (four
   digits). Without that setting nothing is ever run. */
MV_API void DSK_PerformUiFunction(int32_t function, const char* access);
/* Connector 1, 2 or 3 (3: both connectors for a firmware-7 probe read); always 0. */
MV_API int32_t DSK_SelectConnector(int32_t connector);
/* Makes a connected board (0 .. device count - 1) the working and only selected board, stops
   and drains it; the last result, not cleared. -2799 without DSK_Init, -2796 for another index. */
MV_API int32_t DSK_SetWorkingBoard(int32_t index);

/* ---- parameter values of the service window (index 0..49) ----
    0 hardware selection (list position)   1 sender mode            2 signal input
    3..5 file number bytes 0..2            6 frequency (MHz)        7 PRF time
    8 sender enabled (0/1)                 9 cycles                10 receiver enabled (0/1)
   11 receiver start time                 12 receiver gate size    13 peak detector enabled (0/1)
   14 peak detector start time            15 peak detector gate size
   16 bubble HF gain                      17 reference HF gain     18 Doppler NF gain
   19 NF filter frequency                 20 probe colour (1..)    21 probe serial
   22 probe type (1..)                    23 probe number          24 probe calibration A
   25 probe calibration B                 26..34 board serial number, one character each
   35 board HW revision (byte 0 * 10 + byte 1)                     36 board NF gain adjust
   37 board HF bubble gain adjust         38 board HF reference gain adjust
   39 probe state of the last status byte (0, 1, 2)                40 last probe status byte
   41..43 flow sensor identity bytes 0, 5, 12                      44 flow sensor colour
   45 flow sensor serial number           46 flow sensor size      47 flow sensor HW version
   48 flow sensor SW version              49 flow sensor ATT version (a * 1000000 + b * 1000 + c)
   0..19 are the board part, 20..25 the probe, 26..38 the calibration; 39..49 are read only. */
/* All fifty values into `values` (room for 50); -2792 for a null array. */
MV_API int32_t DSK_GetParams(float* values);
/* Values 0..38 from `values` into the fields, then the full update; -2792 for a null array. */
MV_API int32_t DSK_SetParams(float* values);
/* -2799.0 without DSK_Init; an index outside 0..49 shows an error box and gives 0. */
MV_API float DSK_GetParam(int32_t index);
/* 0..38 are written; 39..48 are refused and 49 or any other index is undefined, each with an
   error box (shown also when quiet) and -2792 (the bad-argument code), also as last result. */
MV_API int32_t DSK_SetParam(int32_t index, float value);
MV_API int32_t DSK_RefreshParams(void);
/* Text of the probe status byte of the last parameter read; valid until the next call. */
MV_API const char* DSK_GetLastProbeStatus(void);

/* ---- wait bar and grid window, while the SDK's windows exist ---- */
/* Show nonzero: texts (40 characters or more shortened) and progress (negative: no bar);
   zero hides the bar. */
MV_API void Wait(uint8_t show, const char* top, const char* bottom, int32_t position);
/* rows + 1 by columns + 1 cells with the row numbers in column 0; widths (columns entries, or
   NULL) above 0 set a column's width. -1 without the window, for a negative count or for more
   than 1048576 cells; the grid is then kept. */
MV_API int32_t XGRID_Init(const char* caption, int32_t rows, int32_t columns,
                          const int32_t* widths);
/* Grid coordinates (row 0 and column 0 are the headings); -1 without the window or outside
   the grid. */
MV_API int32_t XGRID_Set(int32_t row, int32_t column, const char* text);

/* ---- automatic configuration ---- */
/* Scans the bus and, when all boards carry one product code (the first three characters of
   their serial numbers), runs DSK_Init and sets identity, watchdog availability and frame
   layout for it. Boards of different products, no board or a failed USB start: nothing is
   configured and the configuration window is shown modally. Runs on the thread of the SDK's
   windows; the argument is not used. */
MV_API void DSK_AutoConfig(int32_t mode);

/* ---- measurement start and stop ---- */
MV_API int32_t DSK_StartMeasuring(void* device);
MV_API int32_t DSK_StartSimulatedMeasuring(void* device, uint16_t amplitude, uint16_t slope,
                                           uint16_t bubbleFrequency, uint16_t dopplerFrequency);
MV_API int32_t DSK_StopMeasuring(void* device);

/* ---- header data; count at most 1024 ---- */
MV_API int32_t DSK_ReadHeaderData(void* device, uint8_t requestId, int32_t count, uint8_t* buffer);

/* ---- raw transfer, purge and watchdog ---- */
MV_API int32_t DSK_Write(void* device, uint8_t* buffer, int32_t count, int32_t* transferred,
                         int32_t timeoutMs, uint8_t log);
MV_API int32_t DSK_Read(void* device, uint8_t* buffer, int32_t count, int32_t* transferred,
                        int32_t timeoutMs, uint8_t log);
MV_API int32_t DSK_Request(void* device, uint8_t* request, int32_t requestLength, uint8_t* answer,
                           int32_t answerLength, int32_t timeoutMs, uint8_t log);
MV_API int32_t DSK_ResetWatchDog(void* device);
MV_API int32_t DSK_PurgeDevice(void* device);
MV_API int32_t DSK_SetWatchDogInterval(void* device, uint16_t interval);
MV_API int32_t DSK_GetAndCheckHandshake(void* device, uint8_t command);
MV_API int32_t DSK_GetAndCheckConfirmationStatusArray(void* device, uint16_t checksum,
                                                      uint8_t* status64);

/* ---- external configuration data (0x91) and commands (0x90) to a firmware-7 board ----
   -2773 when the board confirmed the block; -2775 (data) or -2776 (command) when it refused the
   request, also as last result; a null block is refused with -2792. The block pointer is read
   for exactly 64 bytes. */
MV_API int32_t DSK_SendConfigData(void* device, uint8_t* block64);
MV_API int32_t DSK_SendExCommand(void* device, uint8_t command);

/* ---- flow sensor zero adjustment (identities 3 and 5) ----
   The board of the handle adjusts the zero level of the flow sensor on `connector` (1 or 2)
   while nothing flows; its answer is read after waitMs milliseconds (a negative wait is 0), which
   stay in the service window's wait field. Another connector is refused with -2792 (the
   bad-argument code), also as last result, before anything is sent. 0 adjusted; -2742..-2734
   the board's failure step;
   -2744 an undefined answer or another identity; -2788 no board, not exactly one selected board
   or the request refused; -2797 unknown handle; -2799 before DSK_Init. Blocks for the wait. */
MV_API int32_t DSK_FlowSensorAutoZeroAdjust(void* device, uint8_t connector, int32_t waitMs);

/* ---- gain range check ----
   Reads the board's header data (at least 247 bytes: a shorter layout is refused with -2792
   before anything is sent), logs the gain report and shows the verdict modally, also when
   muted; without a window up the verdict, and a refusal, go to the trace log on the calling
   thread. The board's gain flag (250 accepted, 1 range exceeded); a failed header read gives
   its code; -2797 unknown handle; -2799 before DSK_Init. */
MV_API int32_t DSK_CheckGainsOutOfRange(void* device);

/* ---- board commands of the service form (values: room for 49, count out 49) ----
   A read hands out the values of the parameter value array; a read that succeeded leaves the
   service form's fields holding that board's values (the board part for DSK_ReadBoard and
   DSK_ReadBoardStd, the calibration for DSK_ReadBoardCalib). DSK_ReadProbe refreshes the probe
   fields and the board part: the board answers with its parameter set around the probe's
   record. The board part then counts as read from the board only when it is the set the SDK
   last read from that board (DSK_ReadBoard) or had it confirm (DSK_WriteBoard); otherwise
   DSK_WriteBoard and DSK_WriteBoardStd are refused with -2792 until the next DSK_ReadBoard or
   DSK_ReadBoardStd (or until each field they send is given), so that no write sends back a set the
   board no longer holds. A write sends the form's fields: only when each field it sends holds a
   value read from that board or given for it (that one field by DSK_SetParam/DSK_SetParams while it
   was the board of the last board command), otherwise it is refused with -2792 and nothing is sent.
   DSK_WriteBoard and DSK_WriteBoardStd send the board part (0..19), DSK_WriteProbe the probe
   (20..25), DSK_WriteBoardCalib the calibration (26..38). The probe status byte written is the one
   the board reported. A refused command changes nothing, the board of the last command included.
   A board measures from a start request to a stop request, however each was sent: started by
   DSK_StartMeasuring, DSK_StartSimulatedMeasuring, the service window, or the host's own start
   request (command 0x80: 0xFC, 0x00, 0x00, 0x80 in bytes 3..62, byte 10 0x00, 0xFD) written with
   DSK_Write or DSK_Request; until DSK_StopMeasuring, a stop of the service window, the host's own
   stop request (0xFC, 0x00, 0x00, 0x82 in bytes 3..62, 0xFD) written with DSK_Write or
   DSK_Request, or the next scan. The SDK takes a host's 64 bytes as a request as the board does:
   0xFC in byte 0, 0xFD in byte 63, the command in byte 3. A board that measures takes no board
   command: each of these, DSK_SetWatchDogInterval and DSK_GetBoardSerialNumber are refused at
   once with -2792, nothing sent and no box shown, so its frames stay whole (DSK_SetAudioEnabled
   is sent); DSK_GetErrorMessage then tells the reason (see there). */
MV_API int32_t DSK_IndentifyBoard(void* device);
MV_API int32_t DSK_ReadBoardCalib(void* device, float* values, int32_t* count);
MV_API int32_t DSK_ReadProbe(void* device, float* values, int32_t* count);
MV_API int32_t DSK_ReadBoard(void* device, float* values, int32_t* count);
MV_API int32_t DSK_ReadBoardStd(void* device, float* values, int32_t* count);
MV_API int32_t DSK_WriteProbe(void* device);
MV_API int32_t DSK_WriteBoard(void* device);
MV_API int32_t DSK_WriteBoardStd(void* device);
MV_API int32_t DSK_WriteBoardCalib(void* device);
/* The device count of the scan; its outcome is the last result. */
MV_API int32_t DSK_ScanDevice(void);
MV_API int32_t DSK_Connect(void* device);
/* The device count when every board found was connected, else a negative code. With every
   board connected, the last result is the code of the parameter conversion that ends the scan:
   0, or above 0 the number of a value it had to change (named in the trace log). */
MV_API int32_t DSK_ScanAndConnect(void);
MV_API int32_t DSK_SetAudioEnabled(void* device, uint8_t on, uint8_t loop);
MV_API int32_t DSK_DisconnectAndClose(void);

/* ---- device handles and identity; texts without terminating zero ----
   DSK_GetSN, DSK_GetDeviceIndex, DSK_GetDeviceHandle, DSK_GetDeviceHandleBySN and, for firmware-7
   boards, DSK_GetFirmwareVersion answer from what the SDK holds, without waiting for a board's
   exchange (a frame read, say). */
/* Serial number text of the connect, up to 32 characters. */
MV_API int32_t DSK_GetSN(void* device, char* buffer, int32_t* length);
/* The 8 serial number bytes of the board's calibration data. */
MV_API int32_t DSK_GetBoardSerialNumber(void* device, char* buffer, int32_t* length);
/* A text of at most 56 characters on the board's data pipe; a null or unknown handle (also
   before DSK_Init) gives -2797 and leaves the buffer untouched. A board that measures (see the
   board commands) is not read, so its frames stay whole: 0 and "Connection OK. The board is
   measuring." */
MV_API int32_t DSK_CheckConnection(void* device, char* buffer);
MV_API void* DSK_GetDeviceHandleBySN(const char* boardCode);
MV_API void* DSK_GetDeviceHandle(int32_t index);
MV_API int32_t DSK_GetDeviceIndex(void* device);
/* Each text at most 127 characters. The length of the last text read (0 without a buffer), or
   a negative code: -1992 without the device descriptor, else the USB library's code. */
MV_API int32_t DSK_GetUsbDescriptors(void* device, char* manufacturer, int32_t* manufacturerLength,
                                     char* product, int32_t* productLength, char* serialNumber,
                                     int32_t* serialNumberLength);
/* At most 53 characters. An unknown handle gives -2797, also as last result, and length 0. */
MV_API int32_t DSK_GetFirmwareVersion(void* device, char* buffer, int32_t* length);
