/* A plain C host of the service window, parameter value, wait and grid exports: loads the
   library by path and calls each of them before DSK_Init, after it and after DSK_Deinit.
   It runs without DSK_Mute, without a display (so without a view) or with a toolkit that draws
   into memory only (QT_QPA_PLATFORM=offscreen): either way nobody sees a box, so the boxes the
   SDK shows go to the trace log, take their default button and are written to standard output.
   Standard output holds only lines beginning "host: ".
   Exit code 0 when every check holds, 1 when one failed, 2 when the SDK cannot be loaded. */

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "host_support.h"

typedef void (*log_fn)(const char*);
typedef int32_t (*fn_void)(void);
typedef int32_t (*fn_log)(log_fn);
typedef int32_t (*fn_show)(uint8_t, int32_t);
typedef void* (*fn_get_ui)(int32_t);
typedef void (*fn_perform)(int32_t, const char*);
typedef int32_t (*fn_i32)(int32_t);
typedef int32_t (*fn_floats)(float*);
typedef float (*fn_get_param)(int32_t);
typedef int32_t (*fn_set_param)(int32_t, float);
typedef const char* (*fn_text)(void);
typedef void (*fn_wait)(uint8_t, const char*, const char*, int32_t);
typedef int32_t (*fn_grid_init)(const char*, int32_t, int32_t, const int32_t*);
typedef int32_t (*fn_grid_set)(int32_t, int32_t, const char*);

/* A box nobody can answer (no display, or a toolkit that draws into memory only) is a trace
   record: its caption, text and buttons go to standard output. */
static void on_trace(const char* record) {
    const char* box = record ? strstr(record, "Dialog without a user, ") : NULL;
    if (!box) return;
    box += strlen("Dialog without a user, ");
    printf("host: box %.*s\n", (int)strcspn(box, "\r\n"), box);
    fflush(stdout);
}

int main(int argc, char** argv) {
    void* lib = open_library(argc, argv, "<path of the library>");
    if (!lib) return 2;
    fn_log set_log = (fn_log)need(lib, "DSK_SetLoggingCallback");
    fn_void init = (fn_void)need(lib, "DSK_Init");
    fn_void deinit = (fn_void)need(lib, "DSK_Deinit");
    fn_void last_result = (fn_void)need(lib, "DSK_GetErrorCode");
    fn_show show_ui = (fn_show)need(lib, "DSK_ShowUi");
    fn_get_ui get_ui = (fn_get_ui)need(lib, "DSK_GetUi");
    fn_perform perform = (fn_perform)need(lib, "DSK_PerformUiFunction");
    fn_i32 connector = (fn_i32)need(lib, "DSK_SelectConnector");
    fn_i32 working = (fn_i32)need(lib, "DSK_SetWorkingBoard");
    fn_floats get_params = (fn_floats)need(lib, "DSK_GetParams");
    fn_floats set_params = (fn_floats)need(lib, "DSK_SetParams");
    fn_get_param get_param = (fn_get_param)need(lib, "DSK_GetParam");
    fn_set_param set_param = (fn_set_param)need(lib, "DSK_SetParam");
    fn_void refresh = (fn_void)need(lib, "DSK_RefreshParams");
    fn_text probe_status = (fn_text)need(lib, "DSK_GetLastProbeStatus");
    fn_wait wait = (fn_wait)need(lib, "Wait");
    fn_grid_init grid_init = (fn_grid_init)need(lib, "XGRID_Init");
    fn_grid_set grid_set = (fn_grid_set)need(lib, "XGRID_Set");
    if (failures) return 1;
    set_log(on_trace);

    float values[50];
    const char* text;
    for (int phase = 0; phase < 3; ++phase) {
        const int up = phase == 1; /* before DSK_Init, after it, after DSK_Deinit */
        if (phase == 1) check(init() == 0, "DSK_Init");
        if (phase == 2) check(deinit() == 0, "DSK_Deinit");
        check(show_ui(0, 1) == 0, "DSK_ShowUi reduced");
        check(show_ui(0, 0) == 0, "DSK_ShowUi full");
        check((get_ui(2) != NULL) == up, "DSK_GetUi 2");
        check(get_ui(7) == NULL, "DSK_GetUi 7");
        perform(3, "0000");
        check(connector(3) == 0, "DSK_SelectConnector 3");
        check(connector(-1) == 0, "DSK_SelectConnector -1");
        check(working(0) == (up ? -2796 : -2799), "DSK_SetWorkingBoard without boards");
        memset(values, 0, sizeof values);
        check(get_params(values) == (up ? 0 : -2799), "DSK_GetParams");
        check(set_params(values) == (up ? 0 : -2799), "DSK_SetParams");
        check(get_params(NULL) == (up ? -2792 : -2799), "DSK_GetParams NULL");
        check(set_param(35, 57) == (up ? 0 : -2799), "DSK_SetParam 35");
        check(get_param(35) == (up ? 57.0f : -2799.0f), "DSK_GetParam 35");
        check(get_param(50) == (up ? 0.0f : -2799.0f), "DSK_GetParam 50");
        check(refresh() == (up ? 0 : -2799), "DSK_RefreshParams");
        text = probe_status();
        check(text != NULL && strcmp(text, up ? "Undefined probe status byte: 0"
                                              : "ADC_ERRC_MAIN_FORM_NOT_INITIALIZED") == 0,
              "DSK_GetLastProbeStatus");
        check(last_result() == (up ? 0 : -2799), "last result after DSK_GetLastProbeStatus");
        wait(1, "Please wait for the end of the long operation", "", -1);
        wait(0, "", "", 0);
        check(grid_init("Grid", 3, 2, NULL) == (up ? 0 : -1), "XGRID_Init");
        check(grid_set(1, 1, "x") == (up ? 0 : -1), "XGRID_Set");
        check(grid_set(9, 1, "x") == -1, "XGRID_Set outside");
        printf("host: phase %d done\n", phase);
    }
    return failures ? 1 : 0;
}
