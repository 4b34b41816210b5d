/* A plain C host written from the shipped header alone (include/plovkit.h of the run tree) and
   linked against libPlovkit.so, without a display. Its first argument names one case:
     init-on-worker        a worker thread runs DSK_Init, sets the SDK up, scans and ends; the main
                           thread then reads a board, disconnects and ends the SDK
     autoconfig-on-worker  the same with DSK_AutoConfig(0) on the worker
     gain-check-on-worker  DSK_CheckGainsOutOfRange from a worker: the verdict, and the refusal of
                           a header too short for the gain data
     headless-modal        DSK_ShowUi(1, mode) with no window to show: the boards stay connected
     frames                frames read as the header says: whole, in two parts, and what
                           follows a read that took part of a frame
   Every step is bounded: a call that does not return within its time ends the host with exit
   code 3. Standard output holds only lines beginning "host: ". Exit code 0 when every check
   holds, 1 when one failed. */

#include <plovkit.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host_steps.h"
#include "host_support.h"

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static int unanswered = 0;

static void on_trace(const char* line) {
    pthread_mutex_lock(&lock);
    if (strstr(line, "Dialog without a user")) ++unanswered;
    pthread_mutex_unlock(&lock);
}

static int boxes(void) {
    pthread_mutex_lock(&lock);
    const int n = unanswered;
    pthread_mutex_unlock(&lock);
    return n;
}

static void on_worker(void* (*body)(void*), void* arg) {
    pthread_t t;
    if (pthread_create(&t, NULL, body, arg) != 0) {
        check(0, "pthread_create");
        return;
    }
    pthread_join(t, NULL);
}

static void set_up(void) {
    begin("DSK_Init");
    check(DSK_Init() == 0, "DSK_Init");
    check(DSK_SetStmFirmwareIdent(5) == 0, "DSK_SetStmFirmwareIdent");
    check(DSK_SetUsbRawDataSize(2000, 2000, 0, 512) == 0, "DSK_SetUsbRawDataSize");
    begin("DSK_ScanAndConnect");
    check(DSK_ScanAndConnect() == 2, "DSK_ScanAndConnect");
}

static void read_then_end(void) {
    float values[49];
    int32_t count = 0;
    begin("DSK_ReadBoard after the worker ended");
    check(DSK_ReadBoard(DSK_GetDeviceHandle(0), values, &count) == 0 && count == 49,
          "DSK_ReadBoard on the main thread");
    begin("DSK_DisconnectAndClose after the worker ended");
    DSK_DisconnectAndClose();
    begin("DSK_Deinit after the worker ended");
    check(DSK_Deinit() == 0, "DSK_Deinit");
}

/* ---- DSK_Init on a worker ---- */

static void* init_body(void* arg) {
    (void)arg;
    set_up();
    return NULL;
}

static void* autoconfig_body(void* arg) {
    (void)arg;
    begin("DSK_AutoConfig(0)");
    DSK_AutoConfig(0);
    begin("DSK_ScanAndConnect after DSK_AutoConfig");
    check(DSK_ScanAndConnect() == 2, "DSK_ScanAndConnect after DSK_AutoConfig");
    return NULL;
}

/* ---- the gain range check on a worker ---- */

static void* gain_body(void* arg) {
    void* h = arg;
    const int before = boxes();
    begin("DSK_CheckGainsOutOfRange from a worker");
    const int32_t flag = DSK_CheckGainsOutOfRange(h);
    check(flag == 250 || flag == 1, "DSK_CheckGainsOutOfRange gives the board's gain flag");
    check(boxes() == before + 1, "the verdict went to the trace log");
    check(DSK_SetUsbRawDataSize(2000, 2000, 0, 64) == 0, "a 64-byte header");
    begin("DSK_CheckGainsOutOfRange with a short header from a worker");
    check(DSK_CheckGainsOutOfRange(h) == -2792, "a header without gain data is refused");
    check(boxes() == before + 2, "the refusal went to the trace log");
    return NULL;
}

/* ---- a modal window that cannot be shown ---- */

static void headless_modal(void) {
    float values[49];
    int32_t count = 0;
    for (int32_t mode = 0; mode < 2; ++mode) {
        begin("DSK_ShowUi(1, mode) without a display");
        check(DSK_ShowUi(1, mode) == 0, "DSK_ShowUi(1, mode)");
        begin("DSK_ReadBoard after DSK_ShowUi(1, mode)");
        check(DSK_ReadBoard(DSK_GetDeviceHandle(0), values, &count) == 0 && count == 49,
              "the boards stay connected after a window that was not shown");
    }
}

/* ---- frames as the header says they are read ---- */

static uint32_t counter_of(const uint8_t* f) {
    return ((uint32_t)f[3] << 16) | ((uint32_t)f[4] << 8) | f[5];
}

static int whole(const uint8_t* f) {
    return f[0] == 0xFB && f[1] == 0xFB && f[2] == 0xFB && f[125] == 0xFE && f[126] == 0xFE &&
           f[127] == 0xFE;
}

static void frames(void) {
    static uint8_t frame[4512];
    void* h = DSK_GetDeviceHandle(0);
    int32_t moved = 0;
    uint32_t last = 0;
    begin("DSK_StartMeasuring");
    check(DSK_StartMeasuring(h) == 0, "DSK_StartMeasuring");
    for (int i = 0; i < 3; ++i) {
        begin("DSK_Read of a whole frame");
        check(DSK_Read(h, frame, 4512, &moved, 500, 0) == 0 && moved == 4512, "a whole frame");
        check(whole(frame), "the frame begins with its sync bytes");
        if (i > 0) check(counter_of(frame) == last + 1, "frames follow each other");
        last = counter_of(frame);
    }
    /* The header first, then the samples the status byte announces. */
    begin("DSK_Read of a header");
    check(DSK_Read(h, frame, 512, &moved, 500, 0) == 0 && moved == 512, "the header");
    check(whole(frame) && counter_of(frame) == last + 1, "the header of the next frame");
    check(frame[121] == 2 || frame[121] == 130, "the status byte announces samples");
    last = counter_of(frame);
    begin("DSK_Read of the samples");
    check(DSK_Read(h, frame + 512, 4000, &moved, 500, 0) == 0 && moved == 4000, "the samples");
    /* A read that took part of a frame: the rest comes next, then a whole frame again. */
    begin("DSK_Read of part of a frame");
    check(DSK_Read(h, frame, 1000, &moved, 500, 0) == 0 && moved == 1000, "part of a frame");
    check(whole(frame) && counter_of(frame) == last + 1, "the part is the next frame's start");
    last = counter_of(frame);
    begin("DSK_Read after part of a frame");
    check(DSK_Read(h, frame, 4512, &moved, 500, 0) == 0 && moved == 3512,
          "the rest of that frame comes next");
    begin("DSK_Read after the rest");
    check(DSK_Read(h, frame, 4512, &moved, 500, 0) == 0 && moved == 4512, "then a whole frame");
    check(whole(frame) && counter_of(frame) == last + 1, "the frame after the split one");
    begin("DSK_StopMeasuring");
    check(DSK_StopMeasuring(h) == 0, "DSK_StopMeasuring");
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s <case>\n", argv[0]);
        return 2;
    }
    const char* which = argv[1];
    bound_steps(60);
    DSK_SetLoggingCallback(on_trace);
    if (strcmp(which, "init-on-worker") == 0) {
        on_worker(init_body, NULL);
        read_then_end();
    } else if (strcmp(which, "autoconfig-on-worker") == 0) {
        on_worker(autoconfig_body, NULL);
        read_then_end();
    } else if (strcmp(which, "gain-check-on-worker") == 0) {
        set_up();
        on_worker(gain_body, DSK_GetDeviceHandle(0));
        begin("DSK_DisconnectAndClose");
        DSK_DisconnectAndClose();
        DSK_Deinit();
    } else if (strcmp(which, "headless-modal") == 0) {
        set_up();
        headless_modal();
        begin("DSK_DisconnectAndClose");
        DSK_DisconnectAndClose();
        DSK_Deinit();
    } else if (strcmp(which, "frames") == 0) {
        set_up();
        frames();
        begin("DSK_DisconnectAndClose");
        DSK_DisconnectAndClose();
        DSK_Deinit();
    } else {
        fprintf(stderr, "unknown case %s\n", which);
        return 2;
    }
    printf("host: %s done\n", which);
    fflush(stdout);
    return failures ? 1 : 0;
}
