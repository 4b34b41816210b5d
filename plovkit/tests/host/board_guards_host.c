/* A plain C host of the SDK's guards, written from the public header alone and linked against the
   library (libPlovkit.so, or libPlovset.so when built with BOARD_GUARDS_OLDER_BUILD), on the
   simulated boards of LINKVEX_SIMULATE=2, without a display. The first argument names the check:
     fields    a refused command changes nothing; a write sends only fields read from its board
               or given for it, each field for itself
     locks     an exchange that reaches a board outside the board commands waits for the
               exchange already running on that board
     status    the status queries answer from what the SDK holds while a read waits for the board
     watchdog  one fault of the watchdog interval's exchange fails that one command
     codes     the codes the header gives: the descriptors' length, the last result of a scan
     rescans   scan after scan: each connects both boards with the conversion's code 0; and
               board commands of another thread on the handles of the scan before wait for
               the scan and are refused or run on their own board, never hang
     older     (older build) the confirmation code of its writes, its calibration read's count
   The faults come from libBoardSim.so, which carries the simulated boards. A call that does not
   return in time ends the host by its alarm. Exit code 0 when every check holds, 1 when one
   failed. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <math.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#if BOARD_GUARDS_OLDER_BUILD
#include "plovset.h"
#else
#include "plovkit.h"
#endif

static int failures = 0;

static void check(int ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

static void on_trace(const char* line) {
    (void)line;
}

static void* board(int index) {
    return DSK_GetDeviceHandle(index);
}

static void scan(void) {
    check(DSK_ScanAndConnect() == 2, "DSK_ScanAndConnect: two boards");
}

#if !BOARD_GUARDS_OLDER_BUILD

static void pause_ms(long ms) {
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, NULL);
}

/* Faults of the simulated boards (the values of boardsim::Fault). */
enum {
    kReadTimeout = 0,
    kWriteTimeout = 1,
    kPartialTimeout = 2,
    kPipe = 3,
    kIo = 4,
    kOverflow = 5,
    kNotFound = 6,
    kNoAnswer = 7,
    kShortAnswer = 8,
    kWrongChecksum = 11,
    kRefusedStatus = 12,
    kRefusedConfirmation = 13
};

static int inject(int board, int fault, int value) {
    typedef int (*fn_inject)(int, int, int, int);
    static fn_inject f = NULL;
    if (!f) f = (fn_inject)dlsym(RTLD_DEFAULT, "boardsim_inject");
    check(f != NULL, "boardsim_inject");
    return f ? f(board, fault, 1, value) : -1;
}

static int near(float a, float b) {
    return fabsf(a - b) < 0.05f;
}

/* A read of `bytes` on a board that sends nothing: it waits for its whole time-out. */
struct silent_read {
    void* device;
    int32_t timeoutMs;
    volatile int started, done;
    int32_t result;
};

static void* read_silent(void* arg) {
    struct silent_read* r = (struct silent_read*)arg;
    static uint8_t frame[4512];
    int32_t got = 0;
    __atomic_store_n(&r->started, 1, __ATOMIC_SEQ_CST);
    r->result = DSK_Read(r->device, frame, (int32_t)sizeof frame, &got, r->timeoutMs, 0);
    __atomic_store_n(&r->done, 1, __ATOMIC_SEQ_CST);
    return NULL;
}

/* Starts the read and returns once it has had time to reach the board. */
static pthread_t start_silent_read(struct silent_read* r) {
    pthread_t t;
    pthread_create(&t, NULL, read_silent, r);
    while (!__atomic_load_n(&r->started, __ATOMIC_SEQ_CST)) pause_ms(5);
    pause_ms(300);
    return t;
}

static int read_done(struct silent_read* r) {
    return __atomic_load_n(&r->done, __ATOMIC_SEQ_CST);
}

/* ---- fields ---- */

static void fields(void) {
    float v[64];
    int32_t n = 0;
    /* Right after a scan the fields hold nothing of board 1: a refused command, a read of
       another part or one given field makes no write of board 1's set-up possible. */
    static const char* const kBefore[] = {"a refused DSK_WriteBoard", "a refused DSK_WriteBoardStd",
                                          "a refused DSK_WriteProbe",
                                          "a refused DSK_WriteBoardCalib", "DSK_ReadBoardCalib"};
    for (int k = 0; k < 5; ++k) {
        char what[160];
        scan();
        void* h1 = board(1);
        int32_t r = 0;
        switch (k) {
            case 0:
                r = DSK_WriteBoard(h1);
                break;
            case 1:
                r = DSK_WriteBoardStd(h1);
                break;
            case 2:
                r = DSK_WriteProbe(h1);
                break;
            case 3:
                r = DSK_WriteBoardCalib(h1);
                break;
            default:
                r = DSK_ReadBoardCalib(h1, v, &n) == 0 ? -2792 : 0;
                break;
        }
        snprintf(what, sizeof what, "%s right after the scan", kBefore[k]);
        check(r == -2792, what);
        check(DSK_SetParam(9, 7.0f) == 0, "DSK_SetParam(9, 7)");
        snprintf(what, sizeof what, "after %s and one given field, DSK_WriteBoard is refused",
                 kBefore[k]);
        check(DSK_WriteBoard(h1) == -2792, what);
        snprintf(what, sizeof what, "after %s and one given field, DSK_WriteBoardStd is refused",
                 kBefore[k]);
        check(DSK_WriteBoardStd(h1) == -2792, what);
        check(DSK_ReadBoard(h1, v, &n) == 0 && n == 49, "DSK_ReadBoard");
        snprintf(what, sizeof what, "after %s board 1 keeps its set-up", kBefore[k]);
        check(near(v[7], 100.0f) && v[8] == 1.0f && v[9] == 4.0f && near(v[11], 40.0f) &&
                  near(v[12], 20.0f) && near(v[16], 30.0f),
              what);
    }
    /* A given field goes with the fields read from its board. */
    scan();
    void* h0 = board(0);
    void* h1 = board(1);
    check(DSK_ReadBoard(h1, v, &n) == 0, "DSK_ReadBoard(1)");
    check(DSK_SetParam(9, 7.0f) == 0, "DSK_SetParam(9, 7)");
    check(DSK_WriteBoard(h0) == -2792, "board 1's fields are not written to board 0");
    check(DSK_WriteBoard(h1) == -2773, "board 1's fields with cycles 7 written to board 1");
    check(DSK_ReadBoard(h1, v, &n) == 0 && v[9] == 7.0f && near(v[7], 100.0f) &&
              near(v[11], 40.0f) && near(v[16], 30.0f),
          "board 1 holds cycles 7 and the rest of its set-up");
    /* The calibration: a field given after a read of the board part alone is not enough. */
    scan();
    h1 = board(1);
    check(DSK_ReadBoard(h1, v, &n) == 0, "DSK_ReadBoard(1)");
    check(DSK_SetParam(36, 1.5f) == 0, "DSK_SetParam(36, 1.5)");
    check(DSK_WriteBoardCalib(h1) == -2792, "a calibration of one given field is refused");
    float calib[64];
    check(DSK_ReadBoardCalib(h1, calib, &n) == 0, "DSK_ReadBoardCalib(1)");
    check(DSK_SetParam(36, 1.5f) == 0, "DSK_SetParam(36, 1.5)");
    check(DSK_WriteBoardCalib(h1) == -2773, "the calibration read with one field given");
    check(DSK_ReadBoardCalib(h1, v, &n) == 0 && near(v[36], 1.5f) && v[26] == calib[26] &&
              v[35] == calib[35] && near(v[37], calib[37]),
          "board 1's calibration holds the given field and the rest as read");
    /* The probe. */
    scan();
    h1 = board(1);
    check(DSK_SetParam(21, 5.0f) == 0, "DSK_SetParam(21, 5)");
    check(DSK_WriteProbe(h1) == -2792, "a probe of one given field is refused");
    check(DSK_ReadProbe(h1, v, &n) == 0, "DSK_ReadProbe(1)");
    const float number = v[23];
    check(DSK_SetParam(21, 5.0f) == 0, "DSK_SetParam(21, 5)");
    check(DSK_WriteProbe(h1) == -2773, "the probe read with one field given");
    check(DSK_ReadProbe(h1, v, &n) == 0 && v[21] == 5.0f && v[23] == number,
          "board 1's probe holds the given serial and its number");
    printf("host: fields done\n");
}

/* ---- locks ---- */

struct commands {
    void* device;
    volatile int done;
    int failed;
};

/* Board commands on one board, each a whole exchange of several transfers. */
static void* run_commands(void* arg) {
    struct commands* c = (struct commands*)arg;
    float v[64];
    int32_t n = 0;
    for (int i = 0; i < 8; ++i) {
        if (DSK_ReadBoard(c->device, v, &n) != 0) ++c->failed;
        if (DSK_WriteBoard(c->device) != -2773) ++c->failed;
    }
    __atomic_store_n(&c->done, 1, __ATOMIC_SEQ_CST);
    return NULL;
}

static void locks(void) {
    scan();
    /* The stop and drain of DSK_SetWorkingBoard come between the transfers of the board
       commands of another thread only when an exchange does not hold its board. */
    struct commands c = {board(0), 0, 0};
    pthread_t t;
    pthread_create(&t, NULL, run_commands, &c);
    int selections = 0;
    while (!__atomic_load_n(&c.done, __ATOMIC_SEQ_CST)) {
        DSK_SetWorkingBoard(0); /* its result is the last result, the other thread's too */
        ++selections;
    }
    pthread_join(t, NULL);
    check(selections > 0, "DSK_SetWorkingBoard ran");
    check(c.failed == 0, "every board command beside DSK_SetWorkingBoard succeeded");
    /* A read that waits for the board holds it: the drain waits until it has ended. */
    struct silent_read r = {board(0), 3000, 0, 0, 0};
    pthread_t reader = start_silent_read(&r);
    DSK_SetWorkingBoard(0);
    check(read_done(&r), "the stop and drain of DSK_SetWorkingBoard waited for the read");
    pthread_join(reader, NULL);
    check(r.result == -7, "the read ended by its own time-out");
    printf("host: locks done\n");
}

/* ---- status ---- */

static void status(void) {
    scan();
    void* h0 = board(0);
    struct silent_read r = {h0, 5000, 0, 0, 0};
    pthread_t t = start_silent_read(&r);
    char text[600];
    int32_t length = -1;
    check(DSK_GetSN(h0, text, &length) == 0 && length > 5 && memcmp(text, "TRX_A", 5) == 0,
          "DSK_GetSN");
    check(DSK_GetDeviceIndex(h0) == 0, "DSK_GetDeviceIndex");
    check(DSK_GetDeviceHandleBySN("TRX_A") == h0, "DSK_GetDeviceHandleBySN");
    length = -1;
    check(DSK_GetFirmwareVersion(h0, text, &length) == 0 && length > 0, "DSK_GetFirmwareVersion");
    check(!read_done(&r), "the status queries answered while the read waits for the board");
    pthread_join(t, NULL);
    printf("host: status done\n");
}

/* ---- watchdog ---- */

static void watchdog(void) {
    scan();
    void* h0 = board(0);
    struct cell {
        const char* what;
        int fault, value;
    };
    static const struct cell cells[] = {
        {"read time-out", kReadTimeout, 0},
        {"write time-out", kWriteTimeout, 0},
        {"partial answer, then time-out", kPartialTimeout, 30},
        {"pipe error", kPipe, 0},
        {"i/o error", kIo, 0},
        {"overflow", kOverflow, 0},
        {"not found", kNotFound, 0},
        {"no answer", kNoAnswer, 0},
        {"short answer", kShortAnswer, 10},
        {"wrong checksum", kWrongChecksum, 0},
        {"refused handshake", kRefusedStatus, 1},
        {"refused confirmation", kRefusedConfirmation, 1},
    };
    float v[64];
    int32_t n = 0;
    for (size_t i = 0; i < sizeof cells / sizeof cells[0]; ++i) {
        char what[160];
        check(inject(0, cells[i].fault, cells[i].value) == 0, "the fault");
        const int32_t failed = DSK_SetWatchDogInterval(h0, 100);
        snprintf(what, sizeof what, "%s: the watchdog interval fails (%d)", cells[i].what, failed);
        check(failed != -2773 && failed < 0, what);
        const int32_t next = DSK_SetWatchDogInterval(h0, 200);
        snprintf(what, sizeof what, "%s: the next command succeeds (%d)", cells[i].what, next);
        check(next == -2773, what);
        snprintf(what, sizeof what, "%s: and the one after it", cells[i].what);
        check(DSK_ReadBoard(h0, v, &n) == 0, what);
    }
    printf("host: watchdog done\n");
}

/* ---- codes ---- */

static void codes(void) {
    scan();
    void* h0 = board(0);
    char m[128], p[128], s[128];
    int32_t ml = -1, pl = -1, sl = -1;
    const int32_t all = DSK_GetUsbDescriptors(h0, m, &ml, p, &pl, s, &sl);
    check(ml == 5 && pl > 0 && sl == 10, "the three descriptor texts");
    check(all == sl, "DSK_GetUsbDescriptors: the length of the last text read");
    ml = -1;
    check(DSK_GetUsbDescriptors(h0, m, &ml, NULL, NULL, NULL, NULL) == 5 && ml == 5,
          "DSK_GetUsbDescriptors of the manufacturer alone: its length");
    check(DSK_GetUsbDescriptors(h0, NULL, NULL, NULL, NULL, NULL, NULL) == 0,
          "DSK_GetUsbDescriptors without a buffer: 0");
    /* Healthy boards: the conversion that ends each scan changes nothing, whatever the timing. */
    int changed = 0;
    for (int i = 0; i < 60; ++i) {
        check(DSK_ScanAndConnect() == 2, "DSK_ScanAndConnect");
        if (DSK_GetErrorCode() != 0) ++changed;
    }
    check(changed == 0, "DSK_GetErrorCode after DSK_ScanAndConnect of healthy boards is 0");
    printf("host: codes done\n");
}

/* ---- rescans ---- */

struct rescan_commands {
    volatile int stop;
    int boards, commands;
};

/* Board commands on whatever the handles are now: across the other thread's scans each handle
   of a scan before is stale by the time its command runs. */
static void* run_rescan_commands(void* arg) {
    struct rescan_commands* c = (struct rescan_commands*)arg;
    float v[64];
    int32_t n = 0;
    unsigned seed = 7;
    while (!__atomic_load_n(&c->stop, __ATOMIC_SEQ_CST)) {
        void* h = board((int)(rand_r(&seed) % (unsigned)c->boards));
        DSK_ReadProbe(h, v, &n);
        DSK_ReadBoard(h, v, &n);
        ++c->commands;
    }
    return NULL;
}

static double seconds_now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static void rescans(void) {
    /* Three boards: a stale handle of a later board than the selected one. */
    const char* simulated = getenv("LINKVEX_SIMULATE");
    const int boards = simulated ? atoi(simulated) : 0;
    check(DSK_ScanAndConnect() == boards, "DSK_ScanAndConnect: every board");
    /* Healthy boards, one thread: the conversion that ends each scan changes nothing. */
    int scans = 0, counted = 0, coded = 0;
    const double end = seconds_now() + 40.0;
    while (scans < 300 && seconds_now() < end) {
        const int32_t count = DSK_ScanAndConnect();
        const int32_t code = DSK_GetErrorCode();
        ++scans;
        if (count != boards) ++counted;
        if (code != 0) {
            if (coded++ == 0) fprintf(stderr, "scan %d: last result %d\n", scans, code);
        }
    }
    check(scans >= 20, "scans ran");
    check(counted == 0, "every scan connected every board");
    check(coded == 0, "the last result of every scan of healthy boards is 0");
    /* Another thread's board commands meanwhile: they wait for the scan, and a command whose
       handle the scan replaced is refused (-2797) instead of running on another board. */
    struct rescan_commands c = {0, boards, 0};
    pthread_t t;
    pthread_create(&t, NULL, run_rescan_commands, &c);
    counted = 0;
    for (int i = 0; i < 60; ++i)
        if (DSK_ScanAndConnect() != boards) ++counted;
    __atomic_store_n(&c.stop, 1, __ATOMIC_SEQ_CST);
    pthread_join(t, NULL);
    check(counted == 0, "every scan beside the other thread's commands connected every board");
    check(c.commands > 0, "the other thread's commands ran");
    printf("host: rescans done\n");
}

#else

/* ---- older ---- */

static void older(void) {
    scan();
    void* h0 = board(0);
    float v[64], calib[64], probe[64];
    int32_t n = 0;
    check(DSK_ReadBoard(h0, v, &n) == 0 && n == 49, "DSK_ReadBoard");
    check(DSK_WriteBoard(h0, v, 49) == -2775, "DSK_WriteBoard: the confirmation code");
    check(DSK_ReadProbe(h0, probe, &n) == 0, "DSK_ReadProbe");
    check(DSK_WriteProbe(h0, probe, 49) == -2775, "DSK_WriteProbe: the confirmation code");
    n = 64;
    check(DSK_ReadBoardCalib(h0, calib, &n) == 0 && n == 13, "DSK_ReadBoardCalib: 13 values");
    check(DSK_ReadBoard(h0, v, &n) == 0, "DSK_ReadBoard");
    check(DSK_WriteBoardCalib(h0, v, 49) == -2775, "DSK_WriteBoardCalib: the confirmation code");
    check(DSK_SetWatchDogInterval(h0, 100) == -2775,
          "DSK_SetWatchDogInterval: the confirmation code");
    n = 64;
    check(DSK_ReadBoardCalib(h0, NULL, &n) == -2793 && n == 64,
          "DSK_ReadBoardCalib without values: -2793, the count kept");
    check(DSK_ReadBoardCalib(h0, calib, NULL) == -2793, "DSK_ReadBoardCalib without a count");
    check(DSK_ReadBoard(h0, NULL, &n) == -2793, "DSK_ReadBoard without values");
    printf("host: older done\n");
}

#endif

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s <check>\n", argv[0]);
        return 2;
    }
    alarm(200);
    DSK_SetLoggingCallback(on_trace);
    check(DSK_Init() == 0, "DSK_Init");
    check(DSK_SetStmFirmwareIdent(5) == 0, "DSK_SetStmFirmwareIdent(5)");
    check(DSK_SetUsbRawDataSize(2000, 2000, 0, 512) == 0, "DSK_SetUsbRawDataSize");
    DSK_Mute(1);
    const char* what = argv[1];
#if BOARD_GUARDS_OLDER_BUILD
    if (strcmp(what, "older") == 0) older();
#else
    if (strcmp(what, "fields") == 0)
        fields();
    else if (strcmp(what, "locks") == 0)
        locks();
    else if (strcmp(what, "status") == 0)
        status();
    else if (strcmp(what, "watchdog") == 0)
        watchdog();
    else if (strcmp(what, "codes") == 0)
        codes();
    else if (strcmp(what, "rescans") == 0)
        rescans();
#endif
    else
        check(0, "a check of this build");
    DSK_DisconnectAndClose();
    DSK_Deinit();
    return failures ? 1 : 0;
}
