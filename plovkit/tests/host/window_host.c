/* A plain C host that shows the SDK's service window: it loads the library by path (libPlovkit.so,
   or the older build's libPlovset.so when built with WINDOW_HOST_OLDER_BUILD), sets the SDK up for
   the firmware-7 boards, scans and then
     DSK_ShowUi modal      the window runs until the user closes it; then the call returns
     DSK_ScanAndConnect    again: closing the window closed the USB library
     a call that fails     with no window up its box goes to the trace log, nobody waits on it
     DSK_ShowUi modeless   the call returns at once; the window stays up and usable while the
                           host goes on with work of its own (here: reading the first board's
                           probe, then sleeping), until the user closes it
     DSK_DisconnectAndClose, DSK_Deinit   the window goes, if it is still up.
   It needs nothing but the documented calls: the SDK shows its windows itself. With
   LINKVEX_SIMULATE=3 the window shows three simulated boards:
     LINKVEX_SIMULATE=3 build/release/tests/plovkit_window_host build/release/dist/libPlovkit.so 30
   The second argument is how many seconds the host goes on after the modeless call (default 30).
   Standard output holds only lines beginning "host: ". Exit code 0 when every check holds, 1 when
   one failed, 2 when the SDK cannot be loaded. */

#include "window_host.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "host_support.h"

typedef void (*log_fn)(const char*);
typedef int32_t (*fn_void)(void);
typedef int32_t (*fn_i32)(int32_t);
typedef int32_t (*fn_log)(log_fn);
typedef int32_t (*fn_layout)(int32_t, int32_t, int32_t, int32_t);
typedef void* (*fn_handle)(int32_t);
typedef int32_t (*fn_read)(void*, float*, int32_t*);
typedef int32_t (*fn_set_param)(int32_t, float);
#if WINDOW_HOST_OLDER_BUILD
typedef int32_t (*fn_show)(uint8_t);
#define SHOW(fn, modal) (fn)(modal)
#else
typedef int32_t (*fn_show)(uint8_t, int32_t);
#define SHOW(fn, modal) (fn)((modal), 0)
#endif

static volatile int unanswered = 0;

static void on_trace(const char* record) {
    if (strstr(record, "Dialog without a user"))
        __atomic_add_fetch(&unanswered, 1, __ATOMIC_SEQ_CST);
}

static void pause_ms(long ms) {
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, NULL);
}

int window_host_run(void* lib, window_host_step step, void* context) {
    fn_log set_log = (fn_log)need(lib, "DSK_SetLoggingCallback");
    fn_void init = (fn_void)need(lib, "DSK_Init");
    fn_void deinit = (fn_void)need(lib, "DSK_Deinit");
    fn_i32 ident = (fn_i32)need(lib, "DSK_SetStmFirmwareIdent");
    fn_layout layout = (fn_layout)need(lib, "DSK_SetUsbRawDataSize");
    fn_void scan = (fn_void)need(lib, "DSK_ScanAndConnect");
    fn_void disconnect = (fn_void)need(lib, "DSK_DisconnectAndClose");
    fn_handle handle = (fn_handle)need(lib, "DSK_GetDeviceHandle");
    fn_read read_probe = (fn_read)need(lib, "DSK_ReadProbe");
    fn_show show = (fn_show)need(lib, "DSK_ShowUi");
#if WINDOW_HOST_OLDER_BUILD
    fn_i32 select_connector = (fn_i32)need(lib, "DSK_SelectConnector");
#else
    fn_set_param set_param = (fn_set_param)need(lib, "DSK_SetParam");
#endif
    int before;
    float values[64];
    int32_t count = 0;
    int boards;
    int turn = 0;
    int what;
    if (failures) return 1;
    set_log(on_trace);
    check(init() == 0, "DSK_Init");
    check(ident(5) == 0, "DSK_SetStmFirmwareIdent");
    check(layout(2000, 2000, 0, 512) == 0, "DSK_SetUsbRawDataSize");
    boards = scan();
    printf("host: %d boards\n", boards);
    fflush(stdout);

    check(SHOW(show, 1) == 0, "DSK_ShowUi modal");
    printf("host: modal window closed\n");
    fflush(stdout);
    /* Closing the window closed the USB library: the boards are connected again. */
    boards = scan();
    /* No window is up: a call that fails shows no box to wait on, it goes to the trace log. */
    before = __atomic_load_n(&unanswered, __ATOMIC_SEQ_CST);
#if WINDOW_HOST_OLDER_BUILD
    check(select_connector(7) == 0, "DSK_SelectConnector(7) after the window closed");
#else
    check(set_param(45, 1.0f) == -2792, "DSK_SetParam(45, 1) after the window closed");
#endif
    check(__atomic_load_n(&unanswered, __ATOMIC_SEQ_CST) == before + 1,
          "its box went to the trace log");
    printf("host: no box after the window closed\n");
    fflush(stdout);

    check(SHOW(show, 0) == 0, "DSK_ShowUi modeless");
    printf("host: modeless window shown\n");
    fflush(stdout);
    /* The host's own work while the window is up. */
    while ((what = step(context, turn++)) != WINDOW_HOST_STOP) {
        if (what == WINDOW_HOST_SHOW_AGAIN) {
            check(SHOW(show, 0) == 0, "DSK_ShowUi modeless again");
            printf("host: modeless window shown again\n");
            fflush(stdout);
        }
        /* A board command while the window is up (before the user can have closed it). */
        if (boards > 0 && turn == 1) {
            count = 0;
            check(read_probe(handle(0), values, &count) == 0,
                  "DSK_ReadProbe while the window is up");
        }
        pause_ms(50);
    }
    disconnect();
    check(deinit() == 0, "DSK_Deinit");
    printf("host: done\n");
    fflush(stdout);
    return failures ? 1 : 0;
}

#ifndef WINDOW_HOST_NO_MAIN
static long seconds = 30;

/* Goes on for the given seconds (20 turns of 50 ms each). */
static int until_time(void* context, int turn) {
    (void)context;
    return turn < seconds * 20 ? WINDOW_HOST_GO_ON : WINDOW_HOST_STOP;
}

int main(int argc, char** argv) {
    void* lib = open_library(argc, argv, "<path of the library> [seconds]");
    if (!lib) return 2;
    if (argc > 2) seconds = strtol(argv[2], NULL, 10);
    return window_host_run(lib, until_time, NULL);
}
#endif
