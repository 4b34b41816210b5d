/* The user of the service window beside a plain C host (threads_window_host.c): looks at the
   window and clicks its read buttons through the toolkit, on the thread the window lives on. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when the service window is up (modal or not, as asked) within a generous bound. */
int window_clicks_wait_up(int modal);
/* A thread of the user's that clicks ReBo, RePro and ReCalib in turn until stopped. */
void window_clicks_start(void);
/* Stops that thread; the clicks it made. */
int window_clicks_stop(void);
/* The window's close box; 1 when the window went. */
int window_clicks_close(void);

#ifdef __cplusplus
}
#endif
