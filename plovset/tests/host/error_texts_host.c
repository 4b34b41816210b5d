/* A plain C host of the older build's result-code texts: loads libPlovset.so by the path given
   as its argument and asks DSK_GetErrorMessage for every code of the build's own band, for the
   codes around it and for a code the transport answers. Exit code 0 when every text is as
   expected, 1 when one differs, 2 when the library or an export cannot be loaded. */

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "host_support.h"

/* Loads the SDK library, compares the texts it returns for result codes with a table in this host,
   and turns any mismatch into the exit code. main resolves the SDK's message function and the
   transport's, then hands one of them with a code to expect or text_of. text_of makes the call and
   checks length, terminator and zero padding, while expect adds the comparison with the wanted
   text. Each of them adds to the shared counter failures and carries on, so one run reports every
   difference. */
typedef int32_t (*fn_message)(int32_t, char*, int32_t*);

/* The older build's texts, from -2799 down to -2735, without gaps. */
static const char* const kTexts[] = {
    "Pointer to main form is null. It might be not initialized.",
    "Hardware identification undefined. Available are: 1->Solvik, 2->Halbrin, 3->Tarnex, 4->manual "
    "configuration",
    "Index of the device is either < 0 or exceeded max number of connected devices",
    "Stop measuring failed. The DLL might not be initialized or the USB handle is wrong",
    "Start measuring failed. The DLL might not be initialized or the USB handle is wrong",
    "The USB handle is wrong",
    "The data format is wrong",
    "Scan device failed: Linkvex can not be initialized",
    "Scan device failed: No device found",
    "Scan device failed: Can not open device",
    "Can not write data to usb device",
    "Can not connect to usb device",
    "Can not connect to usb device. Hardware status failed",
    "Can not write parameter set to usb device",
    "Can not write parameter set to probe",
    "Can not write calibration data to board",
    "Can not read parameter set from usb device",
    "Can not read probe parameter",
    "Can not read calibration data from usb device",
    "Can not set audio status",
    "Can not set watchdog interval",
    "Can not read header data",
    "Send an external command to device failed",
    "Can not read 256 bytes data array from the usb device",
    "Read confirmation status array from usb device successfully",
    "Can not read confirmation status array from usb device",
    "Check confirmation status array from usb device failed: Wrong checksum",
    "Check confirmation status array from usb device failed: NFI/NFQ was not set",
    "Check confirmation status array from usb device failed: STM did not finished",
    "Check confirmation status array from usb device failed: ATX did not finished",
    "Check confirmation status array from usb device failed: Platine (NFIQ) was not set. No "
    "communication to ATX for HF setting",
    "Check confirmation status array from usb device failed: ATX was not available after writing "
    "pages",
    "Check confirmation status array from usb device failed: SPI communication to ATX (READ_CALIB) "
    "after WRITE_CALIB failed",
    "Check confirmation status array from usb device failed: SPI communication to ATX (READ_CALIB) "
    "after WRITE_CALIB failed. Platine (NFIQ) was not set",
    "Check confirmation status array from usb device failed: Write board calib data to eeprom "
    "failed. Board calib values are unusable! STM and ATX must be reprogramed.",
    "Check confirmation status array from usb device failed: PROBE_WRITE from PC failed",
    "Check confirmation status array from usb device failed: Data input for setting sound exceeded "
    "range [0, 1]",
    "Check confirmation status array from usb device failed: Checksum sent from pc and received by "
    "uC are not identical",
    "Hand shake check only available from STM firmware version 7.0",
    "Hand shake data has wrong format",
    "Get hand shake data from board failed",
    "Status byte from hand shake array is 0xFA -> Everything was OK",
    "Status byte from hand shake array is 0x01 -> Something is broken",
    "Status byte from hand shake array is 0x02 -> Initialization HW failed but it might be able to "
    "reinitialize",
    "Status byte from hand shake array is 0x03 -> HW in operation failed - not during a "
    "measurement",
    "Status byte from hand shake array is 0x04 -> HW in operation failed - during a measurement",
    "Status byte from hand shake array is 0x05 -> Write board calib data to eeprom failed. Board "
    "calib values are unusable! STM and ATX must be reprogramed.",
    "Status byte from hand shake array is 0x0B -> Flow sensor is connected (Bubble Probe is "
    "expected)",
    "Status byte from hand shake array is 0x0C -> No sensor is not connected (Bubble Probe is "
    "expected)",
    "Status byte from hand shake array is 0x15 (21) -> No sensor is not connected (Flow sensor is "
    "expected by this command)",
    "Status byte from hand shake array is 0x16 (22) -> Flow sensor must have the status byte 0x96",
    "Status byte from hand shake array is 0x64 (100) -> The device does not recognize the external "
    "command",
    "Read handshake after stopped measurement failed",
    "Flow auto adjust failed. Undefined error code!",
    "Return byte = 250 -> No error ->  Flow sensor auto adjust successed!!!",
    "Return byte = 10 -> ADC-Fehler ist aufgetretten ->  Flow sensor auto adjust failed!!!",
    "Return byte = 20 -> TO bei Zero_0 aufgetretten ->  Flow sensor auto adjust failed!!!",
    "Return byte = 21 -> Fehler im Byte[4] bei \"Zero_0\" aufgetretten ->  Flow sensor auto adjust "
    "failed!!!",
    "Return byte = 22 -> Der eingestellte Wert bei \"Zero_0\" ist nicht 0 ->  Flow sensor auto "
    "adjust failed!!!",
    "Return byte = 30 -> TO bei \"Flow_cmd_GetValues\" aufgetretten ->  Flow sensor auto adjust "
    "failed!!!",
    "Return byte = 31 -> State<>0 bei \"Flow_cmd_GetValues\" aufgetretten ->  Flow sensor auto "
    "adjust failed!!!",
    "Return byte = 40 -> TO bei Flow_Zero aufgetretten ->  Flow sensor auto adjust failed!!!",
    "Return byte = 41 -> Fehler im Byte[4] bei \"Flow_Zero\" aufgetretten ->  Flow sensor auto "
    "adjust failed!!!",
    "Return byte = 42 -> Der eingestellte Wert bei \"Flow_Zero\" ist ungleich der gew\xFC"
    "nschten Wert -> Flow sensor auto adjust failed!!!",
    "Status byte undefined",
};
/* Adjacent string literals join, so an entry ends at its comma, not at its line end. A comma lost
   between two texts would merge them and shift every later text by one code; main's test for 65
   entries catches that. The cast gives an int, which suits the signed loop index and %d. */
enum { kCount = (int)(sizeof kTexts / sizeof kTexts[0]) };

/* The two texts the older build has no code for. */
static const char* const kAbsent[] = {
    "The device handle is invalid. Device might not be connected to host or not exist.",
    "Send an external configuration data to device failed",
};

/* The text of `code` as `get` hands it out: result and length are the text's length, the 256
   bytes behind it are zero. */
static int text_of(fn_message get, int32_t code, char* text) {
    /* -1 can't pass as a valid length, so a call that leaves length unwritten fails the test
       below, whatever it returns. */
    int32_t length = -1;
    /* The fill is non-zero, so a byte the call leaves untouched can't be taken for a terminator or
       for zero padding. */
    memset(text, 0x55, 256);
    const int32_t n = get(code, text, &length);
    /* The range test must stand before text[n], since n is the index. The largest length accepted
       is 255, which puts the terminator in the last byte of the buffer. */
    if (n != length || n < 0 || n > 255 || text[n] != '\0') {
        fprintf(stderr, "FAILED: code %d: result %d, length %d\n", code, n, length);
        ++failures;
        /* Callers don't look at the result but read the buffer afterwards, so it has to hold a
           valid string after a failure too. expect then compares the empty text with the wanted
           one and usually counts a second failure for the same code. */
        text[0] = '\0';
        return -1;
    }
    /* Starts at the terminator and runs to the end of the buffer. For "ok", n is 2 and bytes 2 to
       255 must be zero. */
    for (int i = n; i < 256; ++i)
        if (text[i] != '\0') {
            fprintf(stderr, "FAILED: code %d: byte %d behind the text is not zero\n", code, i);
            ++failures;
            /* One report per code is enough; without the break a single unpadded text could count
               more than 200 failures. */
            break;
        }
    return n;
}

static void expect(fn_message get, int32_t code, const char* want) {
    char text[256];
    /* The buffer needs the full 256 bytes, because text_of fills and inspects that many whatever
       the length of the text. */
    text_of(get, code, text);
    /* The comparison is by bytes. One table text holds the single byte 0xFC, so the table has to
       keep that escape and not a UTF-8 sequence. */
    if (strcmp(text, want) != 0) {
        fprintf(stderr, "FAILED: code %d gives \"%s\", not \"%s\"\n", code, text, want);
        ++failures;
    }
}

int main(int argc, char** argv) {
    void* lib = open_library(argc, argv, "path/to/libPlovset.so");
    if (!lib) return 2;
    fn_message message = (fn_message)dlsym(lib, "DSK_GetErrorMessage");
    /* The transport the library links, found through the library's own handle. */
    fn_message transport = (fn_message)dlsym(lib, "LVX_GetErrorMessage");
    if (!message || !transport) {
        fprintf(stderr, "missing export DSK_GetErrorMessage or LVX_GetErrorMessage\n");
        return 2;
    }

    /* Codes are derived from positions in the table, so its size is checked before it is used: 65
       texts from -2799 end at -2735. */
    if (kCount != 65) {
        fprintf(stderr, "FAILED: %d texts in the host's table\n", kCount);
        ++failures;
    }
    /* The index is the distance from the lowest code: i = 2 asks for -2797 and expects the text
       about the device index, i = 64 asks for -2735 and expects "Status byte undefined". */
    for (int i = 0; i < kCount; ++i) expect(message, -2799 + i, kTexts[i]);
    expect(message, 0, "ok");
    /* The codes next to both ends of the table, -2734 and -2800, show that the lookup stops
       exactly there and doesn't run into a neighbouring text. */
    expect(message, -2734, "Undefined error code");
    expect(message, -2733, "Undefined error code");
    expect(message, -2800, "Undefined error code");
    expect(message, -2600, "Undefined error code");

    /* Outside the band the transport answers. */
    char want[256];
    /* The wanted text is fetched from the transport at run time, so this host keeps no copy of the
       transport's wording. It passes the same length and padding checks as the SDK's answer. */
    text_of(transport, 1, want);
    expect(message, 1, want);
    text_of(transport, -7, want);
    expect(message, -7, want);

    /* No code of the band gives one of the texts the build lacks. */
    for (int32_t code = -2800; code <= -2600; ++code) {
        char text[256];
        text_of(message, code, text);
        for (size_t k = 0; k < sizeof kAbsent / sizeof kAbsent[0]; ++k)
            if (strcmp(text, kAbsent[k]) == 0) {
                fprintf(stderr, "FAILED: code %d gives \"%s\"\n", code, text);
                ++failures;
            }
    }

    /* The first number is the size of the table; the extra codes asked for above aren't in it. */
    printf("host: %d texts checked, %d failures\n", kCount, failures);
    dlclose(lib);
    /* The count is reduced to 0 or 1 because an exit status keeps just its low eight bits: 256
       failures would otherwise read as success. */
    return failures ? 1 : 0;
}
