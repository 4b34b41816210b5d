/* A plain C host of the SDK with threads of its own, as an integrator writes one: loads the
   library by path, calls DSK_Init on its main thread, which then runs no event loop, and
     1. calls, from a worker thread, exports that show a message box (a bad index, an unknown
        handle, a bad parameter index), with and without DSK_Mute: each returns, its box goes
        to the trace log;
     2. calls the write exports right after the scan: each is refused with -2792 and the board
        keeps its calibration serial and its probe; after the reads the writes go through and
        the probe keeps the status byte the board reported;
     3. reads one board from two threads at once, and two boards at once: every read succeeds.
   Run without a display and with LINKVEX_SIMULATE=2. Every wait of the host is bounded: a call
   that does not return within its time ends the host with exit code 3. Standard output holds
   only lines beginning "host: ". Exit code 0 when every check holds, 1 when one failed, 2 when
   the SDK cannot be loaded. */

#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "host_support.h"

typedef void (*log_fn)(const char*);
typedef int32_t (*fn_void)(void);
typedef int32_t (*fn_u8)(uint8_t);
typedef int32_t (*fn_i32)(int32_t);
typedef int32_t (*fn_log)(log_fn);
typedef int32_t (*fn_layout)(int32_t, int32_t, int32_t, int32_t);
typedef void* (*fn_handle)(int32_t);
typedef int32_t (*fn_device)(void*);
typedef int32_t (*fn_device_text)(void*, char*, int32_t*);
typedef int32_t (*fn_read)(void*, float*, int32_t*);
typedef float (*fn_get_param)(int32_t);
typedef int32_t (*fn_set_param)(int32_t, float);

static fn_u8 mute;
static fn_handle get_handle;
static fn_device_text get_sn;
static fn_device_text board_serial;
static fn_get_param get_param;
static fn_set_param set_param;
static fn_read read_board, read_probe, read_calib;
static fn_device write_board, write_probe, write_calib;

static pthread_mutex_t trace_lock = PTHREAD_MUTEX_INITIALIZER;
static int dialog_records = 0;

static void on_trace(const char* record) {
    pthread_mutex_lock(&trace_lock);
    if (strstr(record, "Dialog without a user")) ++dialog_records;
    pthread_mutex_unlock(&trace_lock);
}

static int dialogs(void) {
    pthread_mutex_lock(&trace_lock);
    const int n = dialog_records;
    pthread_mutex_unlock(&trace_lock);
    return n;
}

/* Runs `body` on a thread of its own and waits for it at most `seconds`. */
struct job {
    void* (*body)(void*);
    void* arg;
    volatile int done;
};

static void* run_job(void* p) {
    struct job* j = (struct job*)p;
    j->body(j->arg);
    __atomic_store_n(&j->done, 1, __ATOMIC_SEQ_CST);
    return NULL;
}

static void bounded(void* (*body)(void*), void* arg, int seconds, const char* what) {
    struct job j = {body, arg, 0};
    pthread_t t;
    if (pthread_create(&t, NULL, run_job, &j) != 0) {
        check(0, "pthread_create");
        return;
    }
    for (int i = 0; i < seconds * 100 && !__atomic_load_n(&j.done, __ATOMIC_SEQ_CST); ++i) {
        struct timespec ts = {0, 10000000L};
        nanosleep(&ts, NULL);
    }
    if (!__atomic_load_n(&j.done, __ATOMIC_SEQ_CST)) {
        fprintf(stderr, "FAILED: %s did not return within %d s\n", what, seconds);
        fflush(stderr);
        _exit(3);
    }
    pthread_join(t, NULL);
}

/* ---- 1. boxes from a worker ---- */

static void* boxes(void* arg) {
    const int quiet = *(const int*)arg;
    mute(quiet ? 1 : 0);
    const int before = dialogs();
    char text[64];
    int32_t length = -5;
    if (!quiet) {
        check(get_handle(7) == NULL, "DSK_GetDeviceHandle(7) from a worker");
        check(get_sn((void*)16, text, &length) == -2796, "DSK_GetSN(unknown handle) from a worker");
        check(length == -5, "DSK_GetSN(unknown handle) leaves the length");
    }
    check(get_param(77) == 0.0f, "DSK_GetParam(77) from a worker");
    check(set_param(45, 1.0f) == -2792, "DSK_SetParam(45, 1) from a worker");
    check(dialogs() == before + (quiet ? 2 : 4), "every box of the worker went to the trace log");
    return NULL;
}

/* ---- 2. writes right after the scan ---- */

static void* writes(void* arg) {
    void* h = arg;
    float v[49];
    int32_t n = 0;
    char serial[64], after[64];
    int32_t length = 0, lengthAfter = 0;
    memset(serial, 0, sizeof serial);
    memset(after, 0, sizeof after);
    check(board_serial(h, serial, &length) == 0 && length == 8, "calibration serial before");
    check(write_calib(h) == -2792, "DSK_WriteBoardCalib right after the scan is refused");
    check(write_probe(h) == -2792, "DSK_WriteProbe right after the scan is refused");
    check(write_board(h) == -2792, "DSK_WriteBoard right after the scan is refused");
    check(board_serial(h, after, &lengthAfter) == 0 && lengthAfter == 8 &&
              memcmp(serial, after, 8) == 0,
          "the board keeps its calibration serial");
    check(read_probe(h, v, &n) == 0 && n == 49, "DSK_ReadProbe");
    const float probeSerial = v[21], probeNumber = v[23], status = v[40];
    check(probeSerial != 0.0f && probeNumber != 0.0f, "the board kept its probe");
    check(status != 0.0f, "the board reports a probe status byte");
    check(write_probe(h) == -2773, "DSK_WriteProbe after DSK_ReadProbe");
    check(read_probe(h, v, &n) == 0, "DSK_ReadProbe after the write");
    check(v[21] == probeSerial && v[23] == probeNumber, "the written probe is the one read");
    check(v[40] == status, "the probe keeps the status byte the board reported");
    check(read_calib(h, v, &n) == 0, "DSK_ReadBoardCalib");
    check(write_calib(h) == -2773, "DSK_WriteBoardCalib after DSK_ReadBoardCalib");
    check(read_board(h, v, &n) == 0, "DSK_ReadBoard");
    check(write_board(h) == -2773, "DSK_WriteBoard after DSK_ReadBoard");
    memset(after, 0, sizeof after);
    check(board_serial(h, after, &lengthAfter) == 0 && memcmp(serial, after, 8) == 0,
          "the calibration serial written is the one read");
    return NULL;
}

/* ---- 3. two threads at once ---- */

struct reader {
    void* h;
    int failed;
};

static void* reads(void* arg) {
    struct reader* r = (struct reader*)arg;
    float v[49];
    int32_t n = 0;
    for (int i = 0; i < 20; ++i)
        if (read_board(r->h, v, &n) != 0 || n != 49) ++r->failed;
    return NULL;
}

static void* two_readers(void* arg) {
    struct reader* both = (struct reader*)arg;
    pthread_t t[2];
    for (int i = 0; i < 2; ++i) pthread_create(&t[i], NULL, reads, &both[i]);
    for (int i = 0; i < 2; ++i) pthread_join(t[i], NULL);
    return NULL;
}

int main(int argc, char** argv) {
    void* lib = open_library(argc, argv, "<path of the library>");
    if (!lib) return 2;
    fn_log set_log = (fn_log)need(lib, "DSK_SetLoggingCallback");
    fn_void init = (fn_void)need(lib, "DSK_Init");
    fn_void deinit = (fn_void)need(lib, "DSK_Deinit");
    fn_i32 ident = (fn_i32)need(lib, "DSK_SetStmFirmwareIdent");
    fn_layout layout = (fn_layout)need(lib, "DSK_SetUsbRawDataSize");
    fn_void scan_connect = (fn_void)need(lib, "DSK_ScanAndConnect");
    fn_void disconnect = (fn_void)need(lib, "DSK_DisconnectAndClose");
    mute = (fn_u8)need(lib, "DSK_Mute");
    get_handle = (fn_handle)need(lib, "DSK_GetDeviceHandle");
    get_sn = (fn_device_text)need(lib, "DSK_GetSN");
    board_serial = (fn_device_text)need(lib, "DSK_GetBoardSerialNumber");
    get_param = (fn_get_param)need(lib, "DSK_GetParam");
    set_param = (fn_set_param)need(lib, "DSK_SetParam");
    read_board = (fn_read)need(lib, "DSK_ReadBoard");
    read_probe = (fn_read)need(lib, "DSK_ReadProbe");
    read_calib = (fn_read)need(lib, "DSK_ReadBoardCalib");
    write_board = (fn_device)need(lib, "DSK_WriteBoard");
    write_probe = (fn_device)need(lib, "DSK_WriteProbe");
    write_calib = (fn_device)need(lib, "DSK_WriteBoardCalib");
    if (failures) return 1;
    set_log(on_trace);
    check(init() == 0, "DSK_Init");
    check(ident(5) == 0, "DSK_SetStmFirmwareIdent");
    check(layout(2000, 2000, 0, 512) == 0, "DSK_SetUsbRawDataSize");

    for (int quiet = 0; quiet < 2; ++quiet) bounded(boxes, &quiet, 60, "a call that shows a box");
    printf("host: boxes done\n");

    check(scan_connect() == 2, "DSK_ScanAndConnect");
    void* h0 = get_handle(0);
    void* h1 = get_handle(1);
    check(h0 != NULL && h1 != NULL, "two handles");
    bounded(writes, h0, 120, "the writes");
    printf("host: writes done\n");

    struct reader same[2] = {{h0, 0}, {h0, 0}};
    bounded(two_readers, same, 240, "two readers of one board");
    check(same[0].failed == 0 && same[1].failed == 0,
          "two threads on one board: every read succeeds");
    struct reader apart[2] = {{h0, 0}, {h1, 0}};
    bounded(two_readers, apart, 240, "readers of two boards");
    check(apart[0].failed == 0 && apart[1].failed == 0,
          "two threads on two boards: every read succeeds");
    printf("host: readers done\n");

    disconnect();
    deinit();
    return failures ? 1 : 0;
}
