/* A plain C host of the older SDK build: loads libPlovset.so by path and checks
     - its export table: exactly the DSK_ names of plovset.h in the library's dynamic symbols,
       none of the current build's names it lacks;
     - DSK_GetErrorMessage for its own numbering;
     - trace lines through DSK_SetLoggingCallback: they name RvVexDopp and end with "\n";
     - DSK_SetReceiver right after the scan, at the board's own 100 us repetition period: the
       board holds the receiver gate given and keeps its period;
     - DSK_Write's four arguments on a simulated board that takes nothing: the transport's
       time-out code after its fixed 500 ms (the fault comes from libBoardSim.so beside it).
   Run with LINKVEX_SIMULATE=1. Exit code 0 when every check holds, 1 when one failed, 2 when
   the library cannot be loaded. */

#include <elf.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "host_support.h"

/* Checks an SDK library from outside, first by its symbols and then by calling it against a
   simulated board. The symbol checks come first and end the run on a failure, because the later
   steps call through pointers obtained from dlsym. After that the order matters: the trace
   callback is set before DSK_Init, the data layout before the scan, and the scan supplies the
   device handle that the receiver and write checks need. on_trace collects records in lines and
   nlines, which main reads back. Failed checks add to the shared counter failures, which decides
   the exit code. */
typedef void (*log_fn)(const char*);
typedef int32_t (*fn_void)(void);
typedef int32_t (*fn_u8)(uint8_t);
typedef int32_t (*fn_i32)(int32_t);
typedef int32_t (*fn_log)(log_fn);
typedef int32_t (*fn_layout)(int32_t, int32_t, int32_t, int32_t);
typedef int32_t (*fn_message)(int32_t, char*, int32_t*);
typedef void* (*fn_handle)(int32_t);
typedef int32_t (*fn_write)(void*, uint8_t*, int32_t, int32_t*);
typedef int (*fn_inject)(int, int, int, int);
typedef int32_t (*fn_set_receiver)(void*, int32_t, float, float);
typedef int32_t (*fn_get_receiver)(void*, int32_t*, float*, float*);
typedef int32_t (*fn_values)(void*, float*, int32_t*);

/* The order is free, as listed searches from the start. A name added or removed here changes the
   expected count through COUNT, but the number 54 in main's check message is plain text and has to
   be changed by hand. */
static const char* const kExports[] = {"DSK_AutoConfig",
                                       "DSK_Connect",
                                       "DSK_Deinit",
                                       "DSK_DisconnectAndClose",
                                       "DSK_FlowSensorAutoZeroAdjust",
                                       "DSK_GetBoardSerialNumber",
                                       "DSK_GetDeviceHandle",
                                       "DSK_GetErrorCode",
                                       "DSK_GetErrorMessage",
                                       "DSK_GetFirmwareVersion",
                                       "DSK_GetSN",
                                       "DSK_GetUsbDescriptors",
                                       "DSK_Init",
                                       "DSK_Mute",
                                       "DSK_PurgeDevice",
                                       "DSK_Read",
                                       "DSK_ReadBoard",
                                       "DSK_ReadBoardCalib",
                                       "DSK_ReadBoardStd",
                                       "DSK_ReadHeaderData",
                                       "DSK_ReadProbe",
                                       "DSK_Request",
                                       "DSK_ResetWatchDog",
                                       "DSK_ScanAndConnect",
                                       "DSK_ScanDevice",
                                       "DSK_SelectConnector",
                                       "DSK_SendExCommand",
                                       "DSK_SetAudioEnabled",
                                       "DSK_SetLoggingCallback",
                                       "DSK_SetStmFirmwareIdent",
                                       "DSK_SetUsbRawDataSize",
                                       "DSK_SetUsbTimeoutMilliSec",
                                       "DSK_SetWatchDogAvailable",
                                       "DSK_SetWatchDogInterval",
                                       "DSK_SetWorkingBoard",
                                       "DSK_ShowUi",
                                       "DSK_StartMeasuring",
                                       "DSK_StartSimulatedMeasuring",
                                       "DSK_StopMeasuring",
                                       "DSK_Test",
                                       "DSK_Version",
                                       "DSK_Write",
                                       "DSK_WriteBoard",
                                       "DSK_WriteBoardCalib",
                                       "DSK_WriteBoardStd",
                                       "DSK_WriteProbe",
                                       "DSK_SetHFGain",
                                       "DSK_GetHFGain",
                                       "DSK_SetNFGain",
                                       "DSK_GetNFGain",
                                       "DSK_SetNFFilterFreq",
                                       "DSK_GetNFFilterFreq",
                                       "DSK_SetReceiver",
                                       "DSK_GetReceiver"};
/* These are looked up with dlsym, which also searches the library's dependencies, so none of those
   may offer such a name either. */
static const char* const kAbsent[] = {"DSK_CheckConnection",
                                      "DSK_CheckGainsOutOfRange",
                                      "DSK_GetAndCheckConfirmationStatusArray",
                                      "DSK_GetAndCheckHandshake",
                                      "DSK_GetDeviceHandleBySN",
                                      "DSK_GetDeviceIndex",
                                      "DSK_GetLastProbeStatus",
                                      "DSK_GetParam",
                                      "DSK_GetParams",
                                      "DSK_GetUi",
                                      "DSK_IndentifyBoard",
                                      "DSK_PerformUiFunction",
                                      "DSK_RefreshParams",
                                      "DSK_SendConfigData",
                                      "DSK_SetParam",
                                      "DSK_SetParams",
                                      "DSK_SetUsbContext"};
/* Works on true arrays only; given a pointer it would divide the size of the pointer instead. */
#define COUNT(a) (sizeof(a) / sizeof((a)[0]))

static int listed(const char* name) {
    /* Compares whole names, so an export that merely begins with a listed name still counts as
       unexpected. */
    for (size_t i = 0; i < COUNT(kExports); ++i)
        if (strcmp(kExports[i], name) == 0) return 1;
    return 0;
}

/* The defined global functions whose names begin with DSK_ in the file's dynamic symbol table:
   each must be one of kExports; returns how many there are, -1 when the file is no ELF64. */
static int dynamic_dsk_names(const char* path) {
    /* Reads the file itself rather than asking the loader, since dlsym can confirm a known name
       but can't list unknown ones. */
    FILE* f = fopen(path, "rb");
    if (!f) return -1;
    fseek(f, 0, SEEK_END);
    const long size = ftell(f);
    fseek(f, 0, SEEK_SET);
    unsigned char* image = malloc((size_t)size);
    /* Zero when the allocation failed or the read came up short; the test below then stops before
       image is dereferenced. */
    const int read_all = image && fread(image, 1, (size_t)size, f) == (size_t)size;
    fclose(f);
    /* Stays -1 until a dynamic symbol section is found, which keeps "no table" apart from a table
       without matching names, which gives 0. */
    int found = -1;
    const Elf64_Ehdr* eh = (const Elf64_Ehdr*)image;
    /* The order protects the reads: the buffer must be filled and longer than a header before the
       magic bytes and the class are looked at. The class matters because the structures used below
       have the 64-bit layout. */
    if (read_all && size > (long)sizeof *eh && memcmp(eh->e_ident, ELFMAG, SELFMAG) == 0 &&
        eh->e_ident[EI_CLASS] == ELFCLASS64) {
        const Elf64_Shdr* sections = (const Elf64_Shdr*)(image + eh->e_shoff);
        for (int s = 0; s < eh->e_shnum; ++s) {
            if (sections[s].sh_type != SHT_DYNSYM) continue;
            /* The image is the file as stored, not as loaded, so positions come from sh_offset and
               not from virtual addresses. */
            const Elf64_Sym* symbols = (const Elf64_Sym*)(image + sections[s].sh_offset);
            /* sh_link of a symbol section is the index of the section holding its strings; st_name
               is an offset into that one. */
            const char* names = (const char*)(image + sections[sections[s].sh_link].sh_offset);
            /* An Elf64_Sym takes 24 bytes, so a section of 2400 bytes gives 100 entries. */
            const size_t n = sections[s].sh_size / sizeof(Elf64_Sym);
            found = 0;
            for (size_t k = 0; k < n; ++k) {
                const char* name = names + symbols[k].st_name;
                /* Undefined entries are names the library imports, so they are no exports of its
                   own. Data symbols and names without the prefix are passed over too. */
                if (symbols[k].st_shndx == SHN_UNDEF ||
                    ELF64_ST_TYPE(symbols[k].st_info) != STT_FUNC || strncmp(name, "DSK_", 4) != 0)
                    continue;
                /* Counted before the lookup, so an unexpected name also upsets the total that main
                   compares. */
                ++found;
                if (!listed(name)) {
                    fprintf(stderr, "unexpected export %s\n", name);
                    ++failures;
                }
            }
        }
    }
    /* The names point into this buffer, so it is released only after the last one has been
       printed. A null image is fine for free. */
    free(image);
    return found;
}

/* Trace records as they arrive. */
static char lines[64][512];
/* The number of records held. main sets it back to 0 to start a new collection, and on_trace then
   overwrites the old records. */
static int nlines = 0;
static void on_trace(const char* record) {
    /* Records beyond the 64th are dropped. */
    if (nlines < 64) {
        /* The text is copied so that main can read it after the callback has returned. At most 511
           bytes are written and the rest of those is padded with zeros; byte 511 keeps its zero
           from static storage, so each record ends properly even when a slot is reused. A longer
           record loses its tail, its line feed included. */
        strncpy(lines[nlines], record, sizeof lines[0] - 1);
        ++nlines;
    }
}

/* The monotonic clock isn't moved by changes to the system time, so differences are reliable while
   a single value means little. 2 s and 500000000 ns give 2500.0. */
static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

int main(int argc, char** argv) {
    void* lib = open_library(argc, argv, "<path of libPlovset.so>");
    if (!lib) return 2;

    for (size_t i = 0; i < COUNT(kExports); ++i)
        if (!dlsym(lib, kExports[i])) {
            fprintf(stderr, "missing export %s\n", kExports[i]);
            ++failures;
        }
    for (size_t i = 0; i < COUNT(kAbsent); ++i)
        if (dlsym(lib, kAbsent[i])) {
            fprintf(stderr, "export %s must not be there\n", kAbsent[i]);
            ++failures;
        }
    /* Completes the two loops above. dlsym would also accept a name supplied by a dependency, but
       such a name is missing from this file's own table and leaves the count at 53. The cast keeps
       the comparison signed, as the function may return -1. */
    check(dynamic_dsk_names(argv[1]) == (int)COUNT(kExports), "54 DSK_ exports in the table");
    /* Any missing export would leave a null pointer among those fetched below, and calling it
       would crash the host. */
    if (failures) return 1;

    fn_log set_log = (fn_log)dlsym(lib, "DSK_SetLoggingCallback");
    fn_void init = (fn_void)dlsym(lib, "DSK_Init");
    fn_void deinit = (fn_void)dlsym(lib, "DSK_Deinit");
    fn_u8 mute = (fn_u8)dlsym(lib, "DSK_Mute");
    fn_i32 identity = (fn_i32)dlsym(lib, "DSK_SetStmFirmwareIdent");
    fn_layout layout = (fn_layout)dlsym(lib, "DSK_SetUsbRawDataSize");
    fn_message message = (fn_message)dlsym(lib, "DSK_GetErrorMessage");
    fn_void scan = (fn_void)dlsym(lib, "DSK_ScanAndConnect");
    fn_handle handle = (fn_handle)dlsym(lib, "DSK_GetDeviceHandle");
    fn_write write = (fn_write)dlsym(lib, "DSK_Write");
    fn_set_receiver set_receiver = (fn_set_receiver)dlsym(lib, "DSK_SetReceiver");
    fn_get_receiver get_receiver = (fn_get_receiver)dlsym(lib, "DSK_GetReceiver");
    fn_values read_board = (fn_values)dlsym(lib, "DSK_ReadBoard");

    /* Samples of the numbering: codes inside the band, its last code, the first one past it, and
       0. */
    static const struct {
        int32_t code;
        const char* text;
    } texts[] = {
        {-2797, "Index of the device is either < 0 or exceeded max number of connected devices"},
        {-2775, "Read confirmation status array from usb device successfully"},
        {-2735, "Status byte undefined"},
        {-2734, "Undefined error code"},
        {0, "ok"},
    };
    for (size_t i = 0; i < COUNT(texts); ++i) {
        char text[256];
        int32_t length = -1;
        message(texts[i].code, text, &length);
        /* The lengths are compared first, so the -1 of an unwritten length never reaches memcmp as
           a huge size. For "ok" two bytes are compared. */
        const int ok = length == (int32_t)strlen(texts[i].text) &&
                       memcmp(text, texts[i].text, (size_t)length) == 0;
        if (!ok) fprintf(stderr, "text of %d\n", texts[i].code);
        check(ok, "DSK_GetErrorMessage");
    }

    check(set_log(on_trace) == 0, "DSK_SetLoggingCallback");
    check(mute(1) == 0, "DSK_Mute");
    check(init() == 0, "DSK_Init");
    check(identity(5) == 0, "DSK_SetStmFirmwareIdent 5");
    /* Drops the records of the calls above, so the search below sees only what arrives from here
       on, with all 64 slots free. */
    nlines = 0;
    check(layout(2000, 2000, 0, 512) == 0, "DSK_SetUsbRawDataSize");
    int traced = 0;
    for (int i = 0; i < nlines; ++i) {
        const size_t n = strlen(lines[i]);
        /* One record has to meet all conditions together; they may not be spread over several. n >
           0 keeps lines[i][n - 1] inside the record when it is empty. */
        if (strstr(lines[i], " RvVexDopp:DSK_SetUsbRawDataSize:") &&
            strstr(lines[i], "Set USB raw data size [bytes] I:2000") && n > 0 &&
            lines[i][n - 1] == '\n')
            traced = 1;
    }
    check(traced, "the layout's trace line names RvVexDopp and ends with a line feed");

    check(scan() == 1, "one simulated board");
    void* device = handle(0);
    check(device != NULL, "its handle");

    /* A null handle has already been counted as a failure, so the steps that need a device are
       left out and the run still reaches DSK_Deinit. */
    if (device) {
        /* The starting values lie outside what the check accepts, so a call that reports success
           without filling them in is noticed. */
        int32_t on = -1, count = 0;
        float start = 0, gate = 0;
        float values[64] = {0};
        check(set_receiver(device, 1, 40.0f, 20.0f) == 0, "DSK_SetReceiver(1, 40, 20)");
        check(get_receiver(device, &on, &start, &gate) == 0, "DSK_GetReceiver");
        if (on != 1 || start < 39.95f || start > 40.05f || gate < 19.95f || gate > 20.05f)
            fprintf(stderr, "receiver %d, %g us, %g us\n", on, start, gate);
        /* The read-back may differ from the setting by less than 0.05 us: 40.03 passes for the
           start, 40.06 does not. */
        check(on == 1 && start > 39.95f && start < 40.05f && gate > 19.95f && gate < 20.05f,
              "the board holds the receiver gate 40 us, 20 us");
        /* Read after the receiver was set, so it shows that the setting left the period alone. The
           count is tested before values[7], which makes sure that element was delivered; the array
           has room for 64 values and 49 are expected. */
        check(read_board(device, values, &count) == 0 && count == 49 && values[7] == 100.0f,
              "and its repetition period of 100 us");
    }

    /* The transport beside the SDK carries the simulated boards. */
    char beside[4096];
    snprintf(beside, sizeof beside, "%s", argv[1]);
    char* slash = strrchr(beside, '/');
    /* Replaces the file name and keeps the directory. For "out/libPlovset.so" the slash is at
       index 3, so writing starts at index 4 with 4092 bytes left and gives "out/libBoardSim.so".
       Without a slash the whole buffer is overwritten. */
    snprintf(slash ? slash + 1 : beside, sizeof beside - (size_t)(slash ? slash + 1 - beside : 0),
             "libBoardSim.so");
    /* RTLD_NOLOAD returns a handle only if the library is already in the process. The fault has to
       be set in the very instance the SDK is using; with none loaded, inject stays null and the
       next check fails. */
    void* sim = dlopen(beside, RTLD_NOW | RTLD_NOLOAD);
    fn_inject inject = sim ? (fn_inject)dlsym(sim, "boardsim_inject") : NULL;
    check(inject != NULL, "boardsim_inject beside the SDK");
    if (inject && device) {
        uint8_t packet[64];
        memset(packet, 0x25, sizeof packet);
        packet[0] = 0xFC;
        packet[1] = packet[2] = 0;
        packet[63] = 0xFD;
        int32_t moved = -1;
        /* The same packet first goes through without a fault, so the later failure can be put down
           to the fault and not to the packet or the handle. */
        check(write(device, packet, 64, &moved) == 0 && moved == 64,
              "DSK_Write to a healthy board");
        check(inject(0, 1 /* WriteTimeout */, 1, 0) == 0, "write fault");
        /* Clears the 64 left by the first write, so the 0 expected below must come from the
           failing call itself. */
        moved = -1;
        const double start = now_ms();
        const int32_t r = write(device, packet, 64, &moved);
        const double took = now_ms() - start;
        if (r != -7) fprintf(stderr, "DSK_Write gave %d\n", r);
        check(r == -7 && moved == 0, "DSK_Write to a board taking nothing: the time-out code");
        /* Only a lower bound, set 100 ms below the nominal wait, so a slow machine can't fail it.
           A write that gave up at once would. */
        check(took >= 400.0, "after the fixed 500 ms");
        /* Gives back the reference taken by dlopen above; the SDK's own use of the library is
           unaffected. */
        dlclose(sim);
    }

    /* Runs after the last use of the device handle, and also when no board was found. */
    check(deinit() == 0, "DSK_Deinit");
    if (failures) fprintf(stderr, "%d check(s) failed\n", failures);
    return failures ? 1 : 0;
}
