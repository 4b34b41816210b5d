/* A plain C host written from the shipped header alone (include/plovkit.h of the run tree, or
   include/plovset.h when built with THREADS_OLDER_BUILD) and linked against the library, with
   threads of its own. The first argument names the case, the second how many seconds its threads
   run (default 3; init-loop: how many loops), a third "checks-only" leaves the board commands out
   of the frames case, a number repeats the deinit-window case as often:
     window-modeless  the main thread shows the service window modelessly; two host threads call
                      board, identity and status exports on boards 0 and 1, the main thread reads
                      board 2's probe, and the user clicks the window's read buttons meanwhile
     window-modal     the same with the window shown modally from a worker thread, and a third
                      thread reading board 2's probe
     two-threads      no window: one thread reads and writes board 0, another reads board 1, its
                      probe and its serial number
     frames           (newer build) one thread reads board 2's frames while another checks the
                      connection of every board and a third sends board commands to board 2,
                      which are refused at once
     stopped-by-write the main program's measurement: every board started with
                      DSK_StartMeasuring and its frames read, then stopped with the host's own
                      stop request through DSK_Write, purged and its header read; a command on a
                      measuring board is refused and the text of the refusal says why; after the
                      stop the reads give 0 and each board's values as before. Start and stop
                      requests the host sends itself with DSK_Write or DSK_Request count alike
     deinit-window    the service window modeless, two threads reading the boards and their
                      identity; after the seconds the main thread calls DSK_Deinit: every call
                      returns within 5 s, with its own result or -2799, and -2799 once
                      DSK_Deinit has returned
     init-loop        no window: the main thread sets the SDK up, scans, disconnects and ends it
                      as often as the second argument says, while three threads ask for handles
                      and read through them (and, newer build, set and read a parameter)
     params           (newer build) no window: two threads each set and read back a field of
                      their own; every value read is the one its thread set, while a third
                      chooses connectors and a fourth checks board 1's gains; then board 2's
                      flow zero is adjusted beside reads of board 1: each result as alone
     start-stop       no window: one thread starts and stops board 2 while the main thread reads
                      and writes board 1: every write is confirmed
   Every result must be its own command's, and the text of a refusal its reason: a read gives 0 and
   its 49 values, a write the confirmation code or the refusal of fields that hold another board's
   values (-2792), the identity queries the texts read before the threads began. After the modal
   window is closed a call that fails shows no box. Every frame must come whole and follow the one
   before. Prints "host: <case> done", then the counts of commands, of wrong results and of short
   frames. Exit code 0 when every check holds, 1 when one failed, 2 for a bad argument; a host that
   does not end in time is ended by its alarm. */

#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#if THREADS_OLDER_BUILD
#include <plovset.h>
#define CONFIRMED (-2775)
#define REFUSED (-2793)
#else
#include <plovkit.h>
#define CONFIRMED (-2773)
#define REFUSED (-2792)
#endif

#include "host_support.h"
#include "threads_window_clicks.h"

enum { kBoards = 3 };

static long seconds = 3;
static volatile int stop_all = 0;
static long commands = 0, wrong = 0, frames_read = 0, short_frames = 0, jumps = 0;
static pthread_mutex_t counts = PTHREAD_MUTEX_INITIALIZER;

static void* handles[kBoards];
static char serials[kBoards][64], versions[kBoards][64];
static int32_t serial_lengths[kBoards], version_lengths[kBoards];

static volatile int unanswered = 0;

static void on_trace(const char* line) {
    if (strstr(line, "Dialog without a user")) __atomic_add_fetch(&unanswered, 1, __ATOMIC_SEQ_CST);
}

static int stopping(void) {
    return __atomic_load_n(&stop_all, __ATOMIC_SEQ_CST);
}

static void pause_ms(long ms) {
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, NULL);
}

/* One command's result: counted, and a wrong one named (the first few) on standard error. */
static void result(int ok, const char* what, int board, int32_t code) {
    pthread_mutex_lock(&counts);
    ++commands;
    if (!ok && ++wrong <= 10) fprintf(stderr, "wrong result: %s(%d) gave %d\n", what, board, code);
    pthread_mutex_unlock(&counts);
}

/* The SDK's text of a result holds `wanted`. */
static int text_says(int32_t code, const char* wanted) {
    char text[256];
    int32_t n = 0;
    DSK_GetErrorMessage(code, text, &n);
    return n > 0 && n < 256 && strstr(text, wanted) != NULL;
}

static void read_board(int b) {
    float v[64];
    int32_t n = 0;
    const int32_t r = DSK_ReadBoard(handles[b], v, &n);
    result(r == 0 && n == 49, "DSK_ReadBoard", b, r);
}

static void write_board(int b) {
#if THREADS_OLDER_BUILD
    float v[64];
    int32_t n = 0;
    if (DSK_ReadBoard(handles[b], v, &n) != 0) return;
    const int32_t r = DSK_WriteBoard(handles[b], v, 49);
#else
    const int32_t r = DSK_WriteBoard(handles[b]);
#endif
    result(r == CONFIRMED || r == REFUSED, "DSK_WriteBoard", b, r);
}

static void read_probe(int b) {
    float v[64];
    int32_t n = 0;
    const int32_t r = DSK_ReadProbe(handles[b], v, &n);
    result(r == 0 && n == 49, "DSK_ReadProbe", b, r);
}

static void identity(int b) {
    char text[256];
    int32_t n = 0;
    int32_t r = DSK_GetSN(handles[b], text, &n);
    result(r == 0 && n == serial_lengths[b] && memcmp(text, serials[b], (size_t)n) == 0,
           "DSK_GetSN", b, r);
    n = 0;
    r = DSK_GetFirmwareVersion(handles[b], text, &n);
    result(r == 0 && n == version_lengths[b] && memcmp(text, versions[b], (size_t)n) == 0,
           "DSK_GetFirmwareVersion", b, r);
}

static void status(int b) {
    char manufacturer[128], product[128], serial[128];
    int32_t m = 0, p = 0, s = 0;
    const int32_t r = DSK_GetUsbDescriptors(handles[b], manufacturer, &m, product, &p, serial, &s);
    result(r >= 0 && s > 0, "DSK_GetUsbDescriptors", b, r);
#if !THREADS_OLDER_BUILD
    const int32_t index = DSK_GetDeviceIndex(handles[b]);
    result(index == b, "DSK_GetDeviceIndex", b, index);
#endif
}

/* What each thread of a window case runs until the time is up. */
static void* board0_commands(void* arg) {
    (void)arg;
    while (!stopping()) {
        read_board(0);
        write_board(0);
        identity(0);
        status(0);
    }
    return NULL;
}

static void* board1_commands(void* arg) {
    (void)arg;
    while (!stopping()) {
        read_board(1);
        read_probe(1);
        identity(1);
        status(1);
    }
    return NULL;
}

static void* board2_probe(void* arg) {
    (void)arg;
    while (!stopping()) read_probe(2);
    return NULL;
}

/* The two threads of the case without a window. */
static void* reads_and_writes0(void* arg) {
    (void)arg;
    while (!stopping()) {
        read_board(0);
        write_board(0);
    }
    return NULL;
}

static void* reads1(void* arg) {
    (void)arg;
    char text[256];
    while (!stopping()) {
        read_board(1);
        read_probe(1);
        int32_t n = 0;
        const int32_t r = DSK_GetSN(handles[1], text, &n);
        result(r == 0 && n == serial_lengths[1] && memcmp(text, serials[1], (size_t)n) == 0,
               "DSK_GetSN", 1, r);
    }
    return NULL;
}

#if !THREADS_OLDER_BUILD
static uint32_t counter_of(const uint8_t* f) {
    return ((uint32_t)f[3] << 16) | ((uint32_t)f[4] << 8) | f[5];
}

static void* frame_reader(void* arg) {
    (void)arg;
    static uint8_t frame[4512];
    uint32_t last = 0;
    int have_last = 0;
    while (!stopping()) {
        int32_t moved = 0;
        const int32_t r = DSK_Read(handles[2], frame, 4512, &moved, 500, 0);
        pthread_mutex_lock(&counts);
        ++frames_read;
        if (r != 0 || moved != 4512) {
            if (++short_frames <= 10)
                fprintf(stderr, "short frame: DSK_Read gave %d, %d bytes\n", r, moved);
            have_last = 0;
        } else {
            if (have_last && counter_of(frame) != last + 1) ++jumps;
            last = counter_of(frame);
            have_last = 1;
        }
        pthread_mutex_unlock(&counts);
    }
    return NULL;
}

/* Board commands on the measuring board: refused at once, nothing sent. */
static void* measuring_commands(void* arg) {
    (void)arg;
    float v[64];
    int32_t n = 0;
    while (!stopping()) {
        int32_t r = DSK_ReadBoard(handles[2], v, &n);
        result(r == REFUSED, "DSK_ReadBoard on the measuring board", 2, r);
        /* The thread's own refusal, whatever the other threads call meanwhile. */
        result(text_says(r, "the board is measuring"), "the refusal's text", 2, r);
        r = DSK_ReadProbe(handles[2], v, &n);
        result(r == REFUSED, "DSK_ReadProbe on the measuring board", 2, r);
        pause_ms(20);
    }
    return NULL;
}

static void* connection_checks(void* arg) {
    (void)arg;
    while (!stopping()) {
        for (int b = 0; b < kBoards; ++b) {
            char text[64];
            memset(text, 0, sizeof text);
            const int32_t r = DSK_CheckConnection(handles[b], text);
            /* A measuring board is answered from what the SDK knows; the others are read. */
            result(r == 0 && strncmp(text, "Connection OK.", 14) == 0, "DSK_CheckConnection", b, r);
        }
    }
    return NULL;
}
#endif

static void run_threads(void* (*const bodies[])(void*), int n) {
    pthread_t t[4];
    for (int i = 0; i < n; ++i) check(pthread_create(&t[i], NULL, bodies[i], NULL) == 0, "thread");
    pause_ms(seconds * 1000);
    __atomic_store_n(&stop_all, 1, __ATOMIC_SEQ_CST);
    for (int i = 0; i < n; ++i) pthread_join(t[i], NULL);
}

static void* show_modal(void* arg) {
    int32_t* r = (int32_t*)arg;
#if THREADS_OLDER_BUILD
    *r = DSK_ShowUi(1);
#else
    *r = DSK_ShowUi(1, 0);
#endif
    return NULL;
}

static void set_up(int boards) {
    check(DSK_Init() == 0, "DSK_Init");
    check(DSK_SetStmFirmwareIdent(5) == 0, "DSK_SetStmFirmwareIdent");
    check(DSK_SetUsbRawDataSize(2000, 2000, 0, 512) == 0, "DSK_SetUsbRawDataSize");
    check(DSK_ScanAndConnect() == boards, "DSK_ScanAndConnect");
    for (int b = 0; b < boards; ++b) {
        handles[b] = DSK_GetDeviceHandle(b);
        check(handles[b] != NULL, "DSK_GetDeviceHandle");
        check(DSK_GetSN(handles[b], serials[b], &serial_lengths[b]) == 0, "DSK_GetSN before");
        check(DSK_GetFirmwareVersion(handles[b], versions[b], &version_lengths[b]) == 0,
              "DSK_GetFirmwareVersion before");
    }
}

/* ---- a measurement stopped by the host's own stop request ---- */

/* A request as the boards take it: 0xFC, no checksum, the code in bytes 3 to 62, 0xFD. */
static void make_request(uint8_t* p, uint8_t code) {
    memset(p, code, 64);
    p[0] = 0xFC;
    p[1] = p[2] = 0;
    p[63] = 0xFD;
}

static int32_t write_request(void* device, uint8_t* request) {
    int32_t written = 0;
#if THREADS_OLDER_BUILD
    return DSK_Write(device, request, 64, &written);
#else
    return DSK_Write(device, request, 64, &written, 50, 0);
#endif
}

/* Whole frames of a measuring board, each beginning FB FB FB. */
static int read_frames(int b, int count) {
    static uint8_t frame[4512];
    for (int i = 0; i < count; ++i) {
        int32_t moved = 0;
        const int32_t r = DSK_Read(handles[b], frame, 4512, &moved, 500, 0);
        if (r != 0 || moved != 4512 || frame[0] != 0xFB || frame[1] != 0xFB || frame[2] != 0xFB)
            return 0;
    }
    return 1;
}

/* A board's probe and board values as DSK_ReadProbe and DSK_ReadBoard give them. */
struct board_values {
    float probe[64], board[64];
};

static int read_values(int b, struct board_values* v, const char* when) {
    char what[160];
    int32_t n = 0, m = 0;
    const int32_t probe = DSK_ReadProbe(handles[b], v->probe, &n);
    snprintf(what, sizeof what, "DSK_ReadProbe %s", when);
    result(probe == 0 && n == 49, what, b, probe);
    const int32_t board = DSK_ReadBoard(handles[b], v->board, &m);
    snprintf(what, sizeof what, "DSK_ReadBoard %s", when);
    result(board == 0 && m == 49, what, b, board);
    return probe == 0 && board == 0;
}

static int same_values(const struct board_values* a, const struct board_values* b) {
    for (int i = 0; i < 49; ++i)
        if (a->probe[i] != b->probe[i] || a->board[i] != b->board[i]) return 0;
    return 1;
}

static void stopped_by_write_case(void) {
    set_up(kBoards);
    if (failures) return;
    uint8_t stop[64], start[64], header[512];
    make_request(stop, 0x82);
    make_request(start, 0x80);
    start[10] = 0x00; /* a real measurement, not the board's simulated signal */
    struct board_values before[kBoards], after;
    for (int b = 0; b < kBoards; ++b) read_values(b, &before[b], "before the measurement");
    for (int b = 0; b < kBoards; ++b)
        result(DSK_StartMeasuring(handles[b]) == 0, "DSK_StartMeasuring", b, 0);
    for (int b = 0; b < kBoards; ++b) result(read_frames(b, 5), "frames of the measurement", b, 0);
    float v[64];
    int32_t n = 0;
    int32_t r = DSK_ReadProbe(handles[0], v, &n);
    result(r == REFUSED, "DSK_ReadProbe on a measuring board", 0, r);
    result(text_says(r, "the board is measuring"), "the refusal's text names the measuring", 0, r);
    /* The main program's stop: its own stop request, then purge and header, board by board. */
    for (int b = 0; b < kBoards; ++b)
        result(write_request(handles[b], stop) == 0, "the stop request through DSK_Write", b, 0);
    for (int b = 0; b < kBoards; ++b) DSK_PurgeDevice(handles[b]);
    for (int b = 0; b < kBoards; ++b) {
        r = DSK_ReadHeaderData(handles[b], 0x42, 512, header);
        result(r == 0, "DSK_ReadHeaderData after the stop", b, r);
    }
    for (int b = 0; b < kBoards; ++b) {
        read_values(b, &after, "after the stop request");
        result(same_values(&after, &before[b]), "the board's values after the stop", b, 0);
    }
    char text[256];
    n = 0;
    r = DSK_GetBoardSerialNumber(handles[0], text, &n);
    result(r == 0 && n == 8, "DSK_GetBoardSerialNumber after the stop", 0, r);
#if !THREADS_OLDER_BUILD
    memset(text, 0, sizeof text);
    r = DSK_CheckConnection(handles[0], text);
    result(r == 0 && strncmp(text, "Connection OK.", 14) == 0 && !strstr(text, "measuring"),
           "DSK_CheckConnection after the stop reads the board", 0, r);
#endif
    /* A bad argument keeps the table's text. */
    r = DSK_ReadBoard(handles[0], NULL, &n);
    result(r == REFUSED && text_says(r, "The data format is wrong"),
           "DSK_ReadBoard without values: the bad argument's text", 0, r);
    /* The start request written with DSK_Write starts the measuring as well, the stop request
       sent with DSK_Request ends it. */
    result(write_request(handles[1], start) == 0, "the start request through DSK_Write", 1, 0);
    uint8_t handshake[64];
    int32_t moved = 0;
    r = DSK_Read(handles[1], handshake, 64, &moved, 500, 0);
    result(r == 0 && moved == 64 && handshake[0] == 0xFC && handshake[3] == 0x80 &&
               handshake[10] == 0xFA,
           "the start request's handshake", 1, r);
    result(read_frames(1, 3), "frames after the start request", 1, 0);
    r = DSK_ReadBoard(handles[1], v, &n);
    result(r == REFUSED, "DSK_ReadBoard after the start request", 1, r);
    r = DSK_Request(handles[1], stop, 64, NULL, 0, 50, 0);
    result(r == 0, "the stop request through DSK_Request", 1, r);
    DSK_PurgeDevice(handles[1]);
    read_values(1, &after, "after the stop request through DSK_Request");
    result(same_values(&after, &before[1]), "board 1's values after that stop", 1, 0);
    /* And the other way round: the start request with its handshake through DSK_Request. */
    memset(handshake, 0, sizeof handshake);
    r = DSK_Request(handles[2], start, 64, handshake, 64, 500, 0);
    result(r == 0 && handshake[0] == 0xFC && handshake[3] == 0x80 && handshake[10] == 0xFA,
           "the start request and its handshake through DSK_Request", 2, r);
    result(read_frames(2, 3), "frames after that start request", 2, 0);
    r = DSK_ReadProbe(handles[2], v, &n);
    result(r == REFUSED, "DSK_ReadProbe after the start request through DSK_Request", 2, r);
    result(write_request(handles[2], stop) == 0, "the stop request through DSK_Write", 2, 0);
    DSK_PurgeDevice(handles[2]);
    read_values(2, &after, "after that stop");
    result(same_values(&after, &before[2]), "board 2's values after that stop", 2, 0);
}

static void window_case(int modal) {
    set_up(kBoards);
    if (failures) return;
    int32_t shown = -1;
    pthread_t shower;
    if (modal) {
        check(pthread_create(&shower, NULL, show_modal, &shown) == 0, "thread");
    } else {
#if THREADS_OLDER_BUILD
        shown = DSK_ShowUi(0);
#else
        shown = DSK_ShowUi(0, 0);
#endif
        check(shown == 0, "DSK_ShowUi modeless");
    }
    check(window_clicks_wait_up(modal), "the service window is up");
    window_clicks_start();
    if (modal) {
        void* (*const bodies[])(void*) = {board0_commands, board1_commands, board2_probe};
        run_threads(bodies, 3);
    } else {
        void* (*const bodies[])(void*) = {board0_commands, board1_commands};
        pthread_t t[2];
        for (int i = 0; i < 2; ++i)
            check(pthread_create(&t[i], NULL, bodies[i], NULL) == 0, "thread");
        const time_t end = time(NULL) + seconds;
        while (time(NULL) < end) read_probe(2);
        __atomic_store_n(&stop_all, 1, __ATOMIC_SEQ_CST);
        for (int i = 0; i < 2; ++i) pthread_join(t[i], NULL);
    }
    const int clicks = window_clicks_stop();
    check(clicks > 0, "the read buttons were clicked");
    if (modal) {
        check(window_clicks_close(), "the window's close box");
        pthread_join(shower, NULL);
        check(shown == 0, "DSK_ShowUi modal returns once the window is closed");
        /* The window is closed (and with it the USB library): a bad index shows no box to wait
           on, it goes to the trace log. */
        const int before = __atomic_load_n(&unanswered, __ATOMIC_SEQ_CST);
        DSK_Mute(0);
        check(DSK_GetDeviceHandle(7) == NULL, "DSK_GetDeviceHandle(7) after the window closed");
        DSK_Mute(1);
        check(__atomic_load_n(&unanswered, __ATOMIC_SEQ_CST) == before + 1,
              "its box went to the trace log");
    }
}

static long now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

/* The SDK refuses a call once DSK_Deinit has ended it, and a call that met DSK_Deinit. */
enum { kEnded = -2799 };
static volatile int deinit_returned = 0;
static long longest_ms = 0;

/* One call of a thread beside DSK_Deinit: its own result, or the refusal; after DSK_Deinit
   returned, the refusal only. Its time is counted. */
static void beside_deinit(int ok, const char* what, int board, int32_t code, int after, long ms) {
    pthread_mutex_lock(&counts);
    if (ms > longest_ms) longest_ms = ms;
    pthread_mutex_unlock(&counts);
    result(after ? code == kEnded : ok || code == kEnded, what, board, code);
}

static void* reads_beside_deinit(void* arg) {
    int* finished = (int*)arg;
    char text[256];
    float v[64];
    while (!stopping()) {
        for (int b = 0; b < kBoards; ++b) {
            int after = __atomic_load_n(&deinit_returned, __ATOMIC_SEQ_CST);
            long t = now_ms();
            int32_t n = 0;
            int32_t r = DSK_ReadBoard(handles[b], v, &n);
            beside_deinit(r == 0 && n == 49, "DSK_ReadBoard", b, r, after, now_ms() - t);
            after = __atomic_load_n(&deinit_returned, __ATOMIC_SEQ_CST);
            t = now_ms();
            n = 0;
            r = DSK_GetFirmwareVersion(handles[b], text, &n);
            beside_deinit(
                r == 0 && n == version_lengths[b] && memcmp(text, versions[b], (size_t)n) == 0,
                "DSK_GetFirmwareVersion", b, r, after, now_ms() - t);
            after = __atomic_load_n(&deinit_returned, __ATOMIC_SEQ_CST);
            t = now_ms();
            n = 0;
            r = DSK_GetSN(handles[b], text, &n);
            beside_deinit(
                r == 0 && n == serial_lengths[b] && memcmp(text, serials[b], (size_t)n) == 0,
                "DSK_GetSN", b, r, after, now_ms() - t);
#if !THREADS_OLDER_BUILD
            after = __atomic_load_n(&deinit_returned, __ATOMIC_SEQ_CST);
            t = now_ms();
            memset(text, 0, sizeof text);
            r = DSK_CheckConnection(handles[b], text);
            beside_deinit(r == 0 && strncmp(text, "Connection OK.", 14) == 0, "DSK_CheckConnection",
                          b, r, after, now_ms() - t);
#endif
        }
    }
    __atomic_store_n(finished, 1, __ATOMIC_SEQ_CST);
    return NULL;
}

/* The modeless window up, two threads calling, DSK_Deinit from the main thread. A thread whose
   call does not return is named and the host ends at once (its threads cannot be joined). */
static void deinit_window_round(void) {
    __atomic_store_n(&stop_all, 0, __ATOMIC_SEQ_CST);
    __atomic_store_n(&deinit_returned, 0, __ATOMIC_SEQ_CST);
    set_up(kBoards);
    if (failures) return;
#if THREADS_OLDER_BUILD
    check(DSK_ShowUi(0) == 0, "DSK_ShowUi modeless");
#else
    check(DSK_ShowUi(0, 0) == 0, "DSK_ShowUi modeless");
#endif
    check(window_clicks_wait_up(0), "the service window is up");
    pthread_t t[2];
    int finished[2] = {0, 0};
    for (int i = 0; i < 2; ++i)
        check(pthread_create(&t[i], NULL, reads_beside_deinit, &finished[i]) == 0, "thread");
    pause_ms(seconds * 1000);
    const long start = now_ms();
    check(DSK_Deinit() == 0, "DSK_Deinit beside the threads");
    const long took = now_ms() - start;
    __atomic_store_n(&deinit_returned, 1, __ATOMIC_SEQ_CST);
    /* What every call gives now, at once. */
    float v[64];
    char text[64];
    int32_t n = 0;
    check(DSK_ReadBoard(handles[0], v, &n) == kEnded, "DSK_ReadBoard after DSK_Deinit");
    check(DSK_GetSN(handles[0], text, &n) == kEnded, "DSK_GetSN after DSK_Deinit");
    check(DSK_GetDeviceHandle(0) == NULL, "DSK_GetDeviceHandle after DSK_Deinit");
    pause_ms(1000);
    __atomic_store_n(&stop_all, 1, __ATOMIC_SEQ_CST);
    const long end = now_ms() + 5000;
    while ((!__atomic_load_n(&finished[0], __ATOMIC_SEQ_CST) ||
            !__atomic_load_n(&finished[1], __ATOMIC_SEQ_CST)) &&
           now_ms() < end)
        pause_ms(10);
    for (int i = 0; i < 2; ++i) {
        if (__atomic_load_n(&finished[i], __ATOMIC_SEQ_CST)) continue;
        fprintf(stderr, "FAILED: thread %d: a call did not return after DSK_Deinit\n", i);
        _exit(1);
    }
    for (int i = 0; i < 2; ++i) pthread_join(t[i], NULL);
    fprintf(stderr, "deinit: %ld ms, longest call %ld ms\n", took, longest_ms);
    check(longest_ms < 5000, "every call returned within 5 s");
}

/* The rounds one after the other: each sets the SDK up again and shows the window again. */
static void deinit_window_case(long rounds) {
    for (long i = 0; i < rounds && !failures; ++i) deinit_window_round();
}

/* Workers beside the main thread's start and end of the SDK: any result but a crash. */
static void* handles_and_reads(void* arg) {
    (void)arg;
    float v[64];
    char text[256];
    while (!stopping()) {
        for (int b = 0; b < kBoards; ++b) {
            void* h = DSK_GetDeviceHandle(b);
            int32_t n = 0;
            DSK_ReadBoard(h, v, &n);
            DSK_GetSN(h, text, &n);
            result(1, "reads", b, 0);
        }
    }
    return NULL;
}

static void* handles_and_identity(void* arg) {
    (void)arg;
    char text[256];
    while (!stopping()) {
        for (int b = 0; b < kBoards; ++b) {
            void* h = DSK_GetDeviceHandle(b);
            int32_t n = 0;
            DSK_GetFirmwareVersion(h, text, &n);
#if !THREADS_OLDER_BUILD
            DSK_CheckConnection(h, text);
            DSK_GetDeviceIndex(h);
#endif
            result(1, "identity", b, 0);
        }
    }
    return NULL;
}

#if !THREADS_OLDER_BUILD
static void* cycles_param(void* arg) {
    (void)arg;
    while (!stopping()) {
        DSK_GetParam(9);
        DSK_SetParam(9, 3.0f);
        result(1, "parameter", 0, 0);
    }
    return NULL;
}
#endif

static void init_loop_case(long loops) {
    void* (*const bodies[])(void*) = {
        handles_and_reads,
        handles_and_identity,
#if !THREADS_OLDER_BUILD
        cycles_param
#endif
    };
    const int n = (int)(sizeof bodies / sizeof bodies[0]);
    pthread_t t[3];
    for (int i = 0; i < n; ++i) check(pthread_create(&t[i], NULL, bodies[i], NULL) == 0, "thread");
    for (long i = 0; i < loops && !failures; ++i) {
        check(DSK_Init() == 0, "DSK_Init in the loop");
        DSK_Mute(1);
        check(DSK_SetStmFirmwareIdent(5) == 0, "DSK_SetStmFirmwareIdent in the loop");
        check(DSK_SetUsbRawDataSize(2000, 2000, 0, 512) == 0, "DSK_SetUsbRawDataSize in the loop");
        check(DSK_ScanAndConnect() == kBoards, "DSK_ScanAndConnect in the loop");
        DSK_DisconnectAndClose();
        check(DSK_Deinit() == 0, "DSK_Deinit in the loop");
    }
    __atomic_store_n(&stop_all, 1, __ATOMIC_SEQ_CST);
    for (int i = 0; i < n; ++i) pthread_join(t[i], NULL);
    /* The tail of main ends the SDK once more: it is set up again for it. */
    check(DSK_Init() == 0, "DSK_Init after the loop");
}

#if !THREADS_OLDER_BUILD
/* Each thread sets a field of its own and reads it back: a value other than the one the field
   keeps of what the thread set (read back before the threads start) is lost. */
struct own_field {
    int32_t index;
    float values[4];
    long lost;
    float kept[4];
};

static void* set_and_read_back(void* arg) {
    struct own_field* f = (struct own_field*)arg;
    for (unsigned i = 0; !stopping(); ++i) {
        const float v = f->values[i % 4];
        const int32_t r = DSK_SetParam(f->index, v);
        const float back = DSK_GetParam(f->index);
        result(r == 0, "DSK_SetParam", f->index, r);
        if (back != f->kept[i % 4] && ++f->lost <= 5)
            fprintf(stderr, "lost: field %d set to %g read as %g\n", f->index, (double)v,
                    (double)back);
    }
    return NULL;
}

/* Beside them, two threads change or read the form through other exports: one chooses the
   connector, one checks board 1's gains (which reads the fields and the calibration), each with
   the result it gives alone. Then board 2's flow zero adjustment (a probe read and its request
   through the form) runs beside another thread's reads of board 1: each its own result. */
struct form_command {
    int32_t alone;
    long runs;
};
static struct form_command gains, flow_zero;

static void* chooses_connectors(void* arg) {
    long* runs = (long*)arg;
    for (int32_t i = 0; !stopping(); ++i, ++*runs) {
        const int32_t r = DSK_SelectConnector(1 + i % 3);
        result(r == 0, "DSK_SelectConnector", 1 + i % 3, r);
    }
    return NULL;
}

static void* checks_gains(void* arg) {
    (void)arg;
    for (; !stopping(); ++gains.runs) {
        const int32_t r = DSK_CheckGainsOutOfRange(handles[1]);
        result(r == gains.alone, "DSK_CheckGainsOutOfRange", 1, r);
    }
    return NULL;
}

static void* adjusts_flow_zero(void* arg) {
    (void)arg;
    for (; !stopping(); ++flow_zero.runs) {
        const int32_t r = DSK_FlowSensorAutoZeroAdjust(handles[2], 1, 0);
        result(r == flow_zero.alone, "DSK_FlowSensorAutoZeroAdjust", 2, r);
    }
    return NULL;
}

static void* reads1_only(void* arg) {
    (void)arg;
    while (!stopping()) {
        read_board(1);
        read_probe(1);
    }
    return NULL;
}

static void params_case(void) {
    set_up(kBoards);
    if (failures) return;
    gains.alone = DSK_CheckGainsOutOfRange(handles[1]);
    check(DSK_CheckGainsOutOfRange(handles[1]) == gains.alone, "DSK_CheckGainsOutOfRange again");
    flow_zero.alone = DSK_FlowSensorAutoZeroAdjust(handles[2], 1, 0);
    check(DSK_FlowSensorAutoZeroAdjust(handles[2], 1, 0) == flow_zero.alone,
          "DSK_FlowSensorAutoZeroAdjust again");
    long choices = 0;
    struct own_field fields[2] = {{9, {1.0f, 2.0f, 3.0f, 4.0f}, 0, {0}},
                                  {16, {10.0f, 20.0f, 30.0f, 40.0f}, 0, {0}}};
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 4; ++k) {
            check(DSK_SetParam(fields[i].index, fields[i].values[k]) == 0, "DSK_SetParam alone");
            fields[i].kept[k] = DSK_GetParam(fields[i].index);
        }
    pthread_t t[4];
    for (int i = 0; i < 2; ++i)
        check(pthread_create(&t[i], NULL, set_and_read_back, &fields[i]) == 0, "thread");
    check(pthread_create(&t[2], NULL, chooses_connectors, &choices) == 0, "thread");
    check(pthread_create(&t[3], NULL, checks_gains, NULL) == 0, "thread");
    pause_ms(seconds * 1000);
    __atomic_store_n(&stop_all, 1, __ATOMIC_SEQ_CST);
    for (int i = 0; i < 4; ++i) pthread_join(t[i], NULL);
    fprintf(stderr, "params: %ld lost of field 9, %ld lost of field 16\n", fields[0].lost,
            fields[1].lost);
    fprintf(stderr, "beside: %ld connector choices, %ld gain checks (alone %d)\n", choices,
            gains.runs, gains.alone);
    check(fields[0].lost == 0 && fields[1].lost == 0, "every value read back is the one set");
    check(choices > 0 && gains.runs > 0, "the exports beside the fields ran");
    __atomic_store_n(&stop_all, 0, __ATOMIC_SEQ_CST);
    void* (*const bodies[])(void*) = {adjusts_flow_zero, reads1_only};
    run_threads(bodies, 2);
    fprintf(stderr, "flow zero: %ld adjustments (alone %d) beside board 1's reads\n",
            flow_zero.runs, flow_zero.alone);
    check(flow_zero.runs > 0, "the flow zero adjustments ran");
}
#endif

static void* starts_and_stops(void* arg) {
    (void)arg;
    while (!stopping()) {
        int32_t r = DSK_StartMeasuring(handles[2]);
        result(r == 0, "DSK_StartMeasuring", 2, r);
        pause_ms(20);
        r = DSK_StopMeasuring(handles[2]);
        result(r == 0, "DSK_StopMeasuring", 2, r);
    }
    return NULL;
}

static void start_stop_case(void) {
    set_up(kBoards);
    if (failures) return;
    pthread_t t;
    check(pthread_create(&t, NULL, starts_and_stops, NULL) == 0, "thread");
    const time_t end = time(NULL) + seconds;
    long writes = 0, unconfirmed = 0;
    while (time(NULL) < end) {
        float v[64];
        int32_t n = 0;
        int32_t r = DSK_ReadBoard(handles[1], v, &n);
        result(r == 0 && n == 49, "DSK_ReadBoard", 1, r);
#if THREADS_OLDER_BUILD
        r = DSK_WriteBoard(handles[1], v, 49);
#else
        r = DSK_WriteBoard(handles[1]);
#endif
        ++writes;
        if (r != CONFIRMED) ++unconfirmed;
        result(r == CONFIRMED, "DSK_WriteBoard", 1, r);
    }
    __atomic_store_n(&stop_all, 1, __ATOMIC_SEQ_CST);
    pthread_join(t, NULL);
    fprintf(stderr, "start-stop: %ld writes, %ld not confirmed\n", writes, unconfirmed);
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s <case> [seconds]\n", argv[0]);
        return 2;
    }
    const char* which = argv[1];
    if (argc > 2) seconds = strtol(argv[2], NULL, 10);
    if (seconds < 1) seconds = 1;
    /* A loop of the SDK's start and end takes a few seconds. */
    const long rounds = argc > 3 ? strtol(argv[3], NULL, 10) : 1;
    alarm((unsigned)(seconds * (strcmp(which, "init-loop") == 0 ? 10 : (rounds > 1 ? rounds : 1)) +
                     200));
    DSK_SetLoggingCallback(on_trace);
    DSK_Mute(1);
    if (strcmp(which, "window-modeless") == 0) {
        window_case(0);
    } else if (strcmp(which, "window-modal") == 0) {
        window_case(1);
    } else if (strcmp(which, "two-threads") == 0) {
        set_up(kBoards);
        void* (*const bodies[])(void*) = {reads_and_writes0, reads1};
        if (!failures) run_threads(bodies, 2);
#if !THREADS_OLDER_BUILD
    } else if (strcmp(which, "frames") == 0) {
        set_up(kBoards);
        check(DSK_StartMeasuring(handles[2]) == 0, "DSK_StartMeasuring");
        /* "checks-only" as third argument leaves the board commands out. */
        const int checksOnly = argc > 3 && strcmp(argv[3], "checks-only") == 0;
        void* (*const bodies[])(void*) = {frame_reader, connection_checks, measuring_commands};
        if (!failures) run_threads(bodies, checksOnly ? 2 : 3);
        check(DSK_StopMeasuring(handles[2]) == 0, "DSK_StopMeasuring");
        check(frames_read > 0, "frames were read");
#endif
    } else if (strcmp(which, "stopped-by-write") == 0) {
        stopped_by_write_case();
    } else if (strcmp(which, "deinit-window") == 0) {
        deinit_window_case(argc > 3 ? strtol(argv[3], NULL, 10) : 1);
    } else if (strcmp(which, "init-loop") == 0) {
        init_loop_case(seconds);
#if !THREADS_OLDER_BUILD
    } else if (strcmp(which, "params") == 0) {
        params_case();
#endif
    } else if (strcmp(which, "start-stop") == 0) {
        start_stop_case();
    } else {
        fprintf(stderr, "unknown case %s\n", which);
        return 2;
    }
    check(commands > 0, "commands ran");
    check(wrong == 0, "every result was its own command's");
    check(short_frames == 0 && jumps == 0, "every frame came whole and in turn");
    DSK_DisconnectAndClose();
    check(DSK_Deinit() == 0, "DSK_Deinit");
    printf("host: %s done\n", which);
    fprintf(stderr, "counts: %ld commands, %ld wrong, %ld frames, %ld short, %ld counter jumps\n",
            commands, wrong, frames_read, short_frames, jumps);
    return failures ? 1 : 0;
}
