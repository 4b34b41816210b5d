/* The plain C host of the service window (window_host.c), callable from a test harness. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

enum { WINDOW_HOST_STOP = 0, WINDOW_HOST_GO_ON = 1, WINDOW_HOST_SHOW_AGAIN = 2 };

/* Asked on every turn of the host's own work after the modeless call: go on, show the window
   again, or stop (the host then disconnects and calls DSK_Deinit). */
typedef int (*window_host_step)(void* context, int turn);

/* Runs the host on a loaded library; 0 when every check held. */
int window_host_run(void* lib, window_host_step step, void* context);

#ifdef __cplusplus
}
#endif
