/* A plain C host of the older build written from the shipped header alone (include/plovset.h of
   the run tree) and linked against libPlovset.so, on one simulated firmware-7 board without a
   display: DSK_SetReceiver with times the pulse period holds and with times it cannot hold, and
   switched off; after each, DSK_GetReceiver and DSK_ReadBoard tell the same receiver. Every step
   is bounded: a call that does not return within 60 s ends the host with exit code 3. Standard
   output holds only lines beginning "host: ". Exit code 0 when every check holds, 1 when one
   failed. */

#include <math.h>
#include <plovset.h>
#include <stdint.h>
#include <stdio.h>

#include "host_steps.h"
#include "host_support.h"

static void on_trace(const char* line) {
    (void)line;
}

static int same(float a, float b) {
    return fabsf(a - b) < 1e-4f;
}

/* The receiver as both reads give it; false when they differ. */
static int agree(void* h, int32_t* on, float* start, float* gate, float* period) {
    float v[49];
    int32_t count = 0;
    begin("DSK_GetReceiver");
    check(DSK_GetReceiver(h, on, start, gate) == 0, "DSK_GetReceiver");
    begin("DSK_ReadBoard");
    check(DSK_ReadBoard(h, v, &count) == 0 && count == 49, "DSK_ReadBoard");
    *period = v[7];
    fprintf(stderr, "receiver %d %g %g, read %g %g %g, period %g\n", *on, *start, *gate, v[10],
            v[11], v[12], v[7]);
    return *on == (v[10] != 0.0f ? 1 : 0) && same(*start, v[11]) && same(*gate, v[12]);
}

int main(void) {
    bound_steps(60);
    DSK_SetLoggingCallback(on_trace);
    begin("DSK_Init");
    check(DSK_Init() == 0, "DSK_Init");
    check(DSK_SetStmFirmwareIdent(5) == 0, "DSK_SetStmFirmwareIdent");
    check(DSK_SetUsbRawDataSize(2000, 2000, 0, 512) == 0, "DSK_SetUsbRawDataSize");
    begin("DSK_ScanAndConnect");
    check(DSK_ScanAndConnect() == 1, "DSK_ScanAndConnect");
    void* h = DSK_GetDeviceHandle(0);
    /* Within the period, at its end, beyond it, and the largest times the fields take. */
    static const float asked[][2] = {{40, 20}, {60, 30}, {100, 50}, {5000, 100}, {65535, 65535}};
    for (unsigned i = 0; i < sizeof asked / sizeof asked[0]; ++i) {
        int32_t on = -1;
        float start = -1, gate = -1, period = 0;
        begin("DSK_SetReceiver on");
        check(DSK_SetReceiver(h, 1, asked[i][0], asked[i][1]) == 0, "DSK_SetReceiver on");
        check(agree(h, &on, &start, &gate, &period), "both reads tell the same receiver");
        check(on == 1, "the receiver is on");
        check(start + gate <= period + 1e-3f, "the gate lies within the pulse period");
        if (asked[i][0] + asked[i][1] <= period)
            check(same(start, asked[i][0]) && same(gate, asked[i][1]),
                  "times the period holds are stored as asked");
    }
    int32_t on = -1;
    float start = -1, gate = -1, period = 0;
    begin("DSK_SetReceiver off");
    check(DSK_SetReceiver(h, 0, 10, 10) == 0, "DSK_SetReceiver off");
    check(agree(h, &on, &start, &gate, &period), "both reads tell the same receiver when off");
    check(on == 0, "the receiver is off");
    begin("DSK_DisconnectAndClose");
    DSK_DisconnectAndClose();
    DSK_Deinit();
    printf("host: receiver done\n");
    fflush(stdout);
    return failures ? 1 : 0;
}
