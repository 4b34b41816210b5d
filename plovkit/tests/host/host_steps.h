/* Bounded steps of a plain C host: each step names itself with begin(); a watchdog thread ends
   the host with exit code 3 when one step has not ended within the given seconds. */
#pragma once

#include <pthread.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

static const char* volatile step_name = "start";
static int step_number = 0;
static int step_seconds = 60;

static inline void begin(const char* what) {
    step_name = what;
    __atomic_add_fetch(&step_number, 1, __ATOMIC_SEQ_CST);
}

static inline void* step_watchdog(void* arg) {
    (void)arg;
    int last = -1;
    int still = 0;
    for (;;) {
        struct timespec ts = {1, 0};
        nanosleep(&ts, NULL);
        const int now = __atomic_load_n(&step_number, __ATOMIC_SEQ_CST);
        still = now == last ? still + 1 : 0;
        last = now;
        if (still >= step_seconds) {
            fprintf(stderr, "FAILED: %s did not return within %d s\n", step_name, step_seconds);
            fflush(stderr);
            _exit(3);
        }
    }
    return NULL;
}

/* Starts the watchdog; every step from now on has `seconds` to end. */
static inline void bound_steps(int seconds) {
    pthread_t dog;
    step_seconds = seconds;
    if (pthread_create(&dog, NULL, step_watchdog, NULL) == 0) pthread_detach(dog);
}
