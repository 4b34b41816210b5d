/* A plain C host of the SDK and the example of its start-up sequence: loads the library by path
   (libPlovkit.so, or the older build's libPlovset.so with its file name "Plovset.dll" as second
   argument) and runs, in this order,
     DSK_SetLoggingCallback   first, so that no trace record goes to standard output
     DSK_Init
     DSK_SetStmFirmwareIdent  5, the firmware-7 boards
     DSK_SetWatchDogAvailable 1
     DSK_SetUsbRawDataSize    2000, 2000, 0, 512: the firmware-7 frame of 4512 bytes (DSK_Init
                              sets the older boards' 6208-byte layout; with it a firmware-7 board
                              cannot be stopped cleanly)
     DSK_SetUsbTimeoutMilliSec
     DSK_ScanAndConnect       then, per board, DSK_GetSN, DSK_ReadBoardCalib, DSK_ReadProbe and
                              DSK_ReadBoard
     DSK_StartMeasuring and DSK_StopMeasuring on every board
     DSK_DisconnectAndClose and DSK_Deinit.
   It never calls DSK_Mute: a message the SDK would show goes to the trace log and is answered
   with its default button. Standard output holds only the host's own lines, each beginning
   with "host: "; trace records at level WARN or ERR are counted and copied to standard error.
   With LINKVEX_SIMULATE=3 the three simulated boards are found.
   Exit code 0 when every check holds, 1 when one failed, 2 when the SDK cannot be loaded. */

#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "host_support.h"

typedef void (*log_fn)(const char*);
typedef int32_t (*fn_void)(void);
typedef int32_t (*fn_u8)(uint8_t);
typedef int32_t (*fn_i32)(int32_t);
typedef int32_t (*fn_u32)(uint32_t);
typedef int32_t (*fn_log)(log_fn);
typedef int32_t (*fn_layout)(int32_t, int32_t, int32_t, int32_t);
typedef int32_t (*fn_text)(char*, int32_t*);
typedef int32_t (*fn_message)(int32_t, char*, int32_t*);
typedef void* (*fn_handle)(int32_t);
typedef int32_t (*fn_device)(void*);
typedef int32_t (*fn_device_text)(void*, char*, int32_t*);
typedef int32_t (*fn_read)(void*, float*, int32_t*);

static int records = 0;
static int warnings = 0;

/* One finished trace record: "<date> <time> <LEVEL>:<thread> <text>". */
static void on_trace(const char* record) {
    ++records;
    if (strstr(record, " WARN:") || strstr(record, " ERR:")) {
        ++warnings;
        fprintf(stderr, "trace: %s\n", record);
    }
}

static void pause_ms(long ms) {
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, NULL);
}

/* The text out of an export, without its terminating zero, as a C string. */
static const char* text_of(const char* buffer, int32_t length, char* shown, size_t room) {
    size_t n = length > 0 ? (size_t)length : 0;
    if (n >= room) n = room - 1;
    memcpy(shown, buffer, n);
    shown[n] = 0;
    return shown;
}

int main(int argc, char** argv) {
    void* lib = open_library(argc, argv, "<path of the library> [its file name, Plovkit.dll]");
    if (!lib) return 2;
    const char* file = argc > 2 ? argv[2] : "Plovkit.dll";
    fn_log set_log = (fn_log)need(lib, "DSK_SetLoggingCallback");
    fn_void init = (fn_void)need(lib, "DSK_Init");
    fn_void deinit = (fn_void)need(lib, "DSK_Deinit");
    fn_i32 identity = (fn_i32)need(lib, "DSK_SetStmFirmwareIdent");
    fn_u8 watchdog = (fn_u8)need(lib, "DSK_SetWatchDogAvailable");
    fn_layout layout = (fn_layout)need(lib, "DSK_SetUsbRawDataSize");
    fn_u32 timeout = (fn_u32)need(lib, "DSK_SetUsbTimeoutMilliSec");
    fn_text version = (fn_text)need(lib, "DSK_Version");
    fn_void last_result = (fn_void)need(lib, "DSK_GetErrorCode");
    fn_message message = (fn_message)need(lib, "DSK_GetErrorMessage");
    fn_void scan = (fn_void)need(lib, "DSK_ScanAndConnect");
    fn_handle handle = (fn_handle)need(lib, "DSK_GetDeviceHandle");
    fn_device_text serial = (fn_device_text)need(lib, "DSK_GetSN");
    fn_read read_calib = (fn_read)need(lib, "DSK_ReadBoardCalib");
    fn_read read_probe = (fn_read)need(lib, "DSK_ReadProbe");
    fn_read read_board = (fn_read)need(lib, "DSK_ReadBoard");
    fn_device start = (fn_device)need(lib, "DSK_StartMeasuring");
    fn_device stop = (fn_device)need(lib, "DSK_StopMeasuring");
    fn_void disconnect = (fn_void)need(lib, "DSK_DisconnectAndClose");
    if (failures) return 1;

    char text[300], shown[301];
    int32_t length = -1;

    check(set_log(on_trace) == 0, "DSK_SetLoggingCallback");
    check(init() == 0, "DSK_Init");
    check(identity(5) == 0, "DSK_SetStmFirmwareIdent 5");
    check(watchdog(1) == 0, "DSK_SetWatchDogAvailable on");
    check(layout(2000, 2000, 0, 512) == 0, "DSK_SetUsbRawDataSize 2000/2000/0/512");
    check(timeout(500) == 500, "DSK_SetUsbTimeoutMilliSec 500");

    memset(text, 0x7F, sizeof text);
    check(version(text, &length) == 0, "DSK_Version result");
    check(length > 0 && length <= 256, "DSK_Version length");
    if (length > 0 && length <= 256) {
        unsigned a, b, c, d;
        int day, month, year, hour, minute, second;
        text_of(text, length, shown, sizeof shown);
        printf("host: %s\n", shown);
        check(text[length] == 0x7F, "DSK_Version writes no terminating zero");
        char pattern[96];
        snprintf(pattern, sizeof pattern,
                 "%s Version %%u.%%u.%%u.%%u Build %%d-%%d-%%d %%d:%%d:%%d", file);
        check(sscanf(shown, pattern, &a, &b, &c, &d, &day, &month, &year, &hour, &minute,
                     &second) == 10,
              "DSK_Version text");
    }
    length = 0;
    check(message(-2799, text, &length) == 58 && length == 58 &&
              memcmp(text, "Pointer to main form is null.", 29) == 0,
          "DSK_GetErrorMessage -2799");

    const int32_t boards = scan();
    check(boards >= 0, "DSK_ScanAndConnect");
    check(last_result() == 0, "last result after the scan");
    printf("host: boards found: %d\n", boards);

    for (int32_t i = 0; i < boards; ++i) {
        void* device = handle(i);
        float values[49];
        int32_t count = 0;
        check(device != NULL, "DSK_GetDeviceHandle");
        length = 0;
        check(serial(device, text, &length) == 0 && length > 0, "DSK_GetSN");
        text_of(text, length, shown, sizeof shown);
        /* The older build hands out the 13 calibration values only. */
        const int32_t calib_count = strcmp(file, "Plovset.dll") == 0 ? 13 : 49;
        check(read_calib(device, values, &count) == 0 && count == calib_count,
              "DSK_ReadBoardCalib");
        check(last_result() == 0, "last result after DSK_ReadBoardCalib");
        const float hardware = values[0];
        check(read_probe(device, values, &count) == 0 && count == 49, "DSK_ReadProbe");
        check(last_result() == 0, "last result after DSK_ReadProbe");
        const float probe_number = values[23];
        const float probe_kind = values[39];
        check(read_board(device, values, &count) == 0 && count == 49, "DSK_ReadBoard");
        check(last_result() == 0, "last result after DSK_ReadBoard");
        printf(
            "host: board %d %s: hardware %.0f, probe kind %.0f number %.0f, frequency code %.0f, "
            "PRF %.0f\n",
            i, shown, hardware, probe_kind, probe_number, values[6], values[7]);
    }

    for (int32_t i = 0; i < boards; ++i) check(start(handle(i)) == 0, "DSK_StartMeasuring");
    if (boards > 0) {
        printf("host: measuring on %d board(s)\n", boards);
        pause_ms(300);
    }
    for (int32_t i = 0; i < boards; ++i) check(stop(handle(i)) == 0, "DSK_StopMeasuring");
    if (boards > 0) printf("host: measuring stopped\n");

    check(disconnect() == 0, "DSK_DisconnectAndClose");
    check(deinit() == 0, "DSK_Deinit");
    check(timeout(500) == -1, "no time-out field after DSK_Deinit");
    /* Start-up again after the tear-down. */
    check(init() == 0, "DSK_Init again");
    check(timeout(250) == 250, "time-out field again");
    check(deinit() == 0, "DSK_Deinit again");

    check(records > 0, "trace records reach the callback");
    printf("host: %d trace records, %d warnings or errors\n", records, warnings);
    if (failures) fprintf(stderr, "%d check(s) failed\n", failures);
    return failures ? 1 : 0;
}
