/* A plain C host of the SDK: loads the library by path (libPlovkit.so, or the older build's
   libPlovset.so with its file name "Plovset.dll" as second argument), runs the main program's
   start-up sequence and the tear-down, and checks what it gets back. Exit code 0 when all holds. */

#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

typedef int32_t (*fn_void)(void);
typedef int32_t (*fn_u8)(uint8_t);
typedef int32_t (*fn_i32)(int32_t);
typedef int32_t (*fn_u32)(uint32_t);
typedef int32_t (*fn_layout)(int32_t, int32_t, int32_t, int32_t);
typedef int32_t (*fn_text)(char*, int32_t*);
typedef int32_t (*fn_message)(int32_t, char*, int32_t*);

static int failures = 0;

static void check(int ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

static void* need(void* lib, const char* name) {
    void* f = dlsym(lib, name);
    if (!f) {
        fprintf(stderr, "missing export %s\n", name);
        ++failures;
    }
    return f;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s <path of the library> [its file name, Plovkit.dll]\n", argv[0]);
        return 2;
    }
    const char* file = argc > 2 ? argv[2] : "Plovkit.dll";
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    fn_u8 mute = (fn_u8)need(lib, "DSK_Mute");
    fn_void init = (fn_void)need(lib, "DSK_Init");
    fn_void deinit = (fn_void)need(lib, "DSK_Deinit");
    fn_i32 identity = (fn_i32)need(lib, "DSK_SetStmFirmwareIdent");
    fn_u8 watchdog = (fn_u8)need(lib, "DSK_SetWatchDogAvailable");
    fn_layout layout = (fn_layout)need(lib, "DSK_SetUsbRawDataSize");
    fn_u32 timeout = (fn_u32)need(lib, "DSK_SetUsbTimeoutMilliSec");
    fn_text version = (fn_text)need(lib, "DSK_Version");
    fn_void lastResult = (fn_void)need(lib, "DSK_GetErrorCode");
    fn_message message = (fn_message)need(lib, "DSK_GetErrorMessage");
    if (failures) return 1;

    /* The start-up sequence of the main program's measurement system. */
    check(mute(1) == 0, "DSK_Mute");
    check(init() == 0, "DSK_Init");
    check(identity(5) == 0, "DSK_SetStmFirmwareIdent 5");
    check(watchdog(1) == 0, "DSK_SetWatchDogAvailable on");
    check(layout(2000, 2000, 0, 512) == 0, "DSK_SetUsbRawDataSize 2000/2000/0/512");
    check(timeout(500) == 500, "DSK_SetUsbTimeoutMilliSec 500");

    char text[300];
    int32_t length = -1;
    memset(text, 0x7F, sizeof text);
    check(version(text, &length) == 0, "DSK_Version result");
    check(length > 0 && length <= 256, "DSK_Version length");
    if (length > 0 && length <= 256) {
        char shown[257];
        unsigned a, b, c, d;
        int day, month, year, hour, minute, second;
        memcpy(shown, text, (size_t)length);
        shown[length] = 0;
        printf("%s\n", shown);
        check(text[length] == 0x7F, "DSK_Version writes no terminating zero");
        char pattern[96];
        snprintf(pattern, sizeof pattern,
                 "%s Version %%u.%%u.%%u.%%u Build %%d-%%d-%%d %%d:%%d:%%d", file);
        check(sscanf(shown, pattern, &a, &b, &c, &d, &day, &month, &year, &hour, &minute,
                     &second) == 10,
              "DSK_Version text");
    }
    check(lastResult() == 0, "last result after start-up");

    length = 0;
    check(message(-2799, text, &length) == 58 && length == 58 &&
              memcmp(text, "Pointer to main form is null.", 29) == 0,
          "DSK_GetErrorMessage -2799");

    check(deinit() == 0, "DSK_Deinit");
    check(timeout(500) == -1, "no time-out field after DSK_Deinit");
    /* Start-up again after the tear-down. */
    check(init() == 0, "DSK_Init again");
    check(timeout(250) == 250, "time-out field again");
    check(deinit() == 0, "DSK_Deinit again");

    if (failures) fprintf(stderr, "%d check(s) failed\n", failures);
    return failures ? 1 : 0;
}
