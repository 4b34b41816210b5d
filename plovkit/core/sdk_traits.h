#pragma once
// What the SDK's two builds differ in by value. The older build compiles the same units with
// PLOVSET_BUILD defined; a step that differs inside a shared routine tests kOlderBuild with
// `if constexpr`, a definition only one build has stands behind `#if PLOVSET_BUILD`.

#include <array>
#include <cstdint>

#ifndef PLOVSET_BUILD
#define PLOVSET_BUILD 0
#endif

namespace sdktraits {

inline constexpr bool kOlderBuild = PLOVSET_BUILD != 0;

// Source name of the exports' trace lines.
inline constexpr const char* kExportSource = kOlderBuild ? "RvVexDopp" : "SDK";
// Appended to every trace text of the SDK's own units (never to log windows or boxes).
inline constexpr const char* kLineEnd = kOlderBuild ? "\n" : "";
// The library file the version texts are read from, and the parameter set file.
inline constexpr const char* kLibraryFile = kOlderBuild ? "Plovset.dll" : "Plovkit.dll";
inline constexpr const char* kIniFile = kOlderBuild ? "Plovset.ini" : "Plovkit.ini";

// The frequency list's texts: always with a decimal comma, or as the control panel chooses.
inline constexpr bool kCommaFrequencies = kOlderBuild;
// Hardware entry 3 offers 1, 2 and 4 MHz (older build) or 1, 2, 4 and 8 MHz.
inline constexpr bool kEntry3Without8MHz = kOlderBuild;

// Service form resource: PRF field label, NF gain adjustment range (+-dB), the HF gains
// default, and whether the board calibration read button and the identify, gain range and
// configuration data menu items exist.
inline constexpr const char* kPrfLabel = kOlderBuild ? "PRF Time [\xB5s]" : "PRT [\xB5s]";
inline constexpr int kNfAdjustLimit = kOlderBuild ? 100 : 5;
inline constexpr int kHfGainDefault = kOlderBuild ? 164 : 60;
inline constexpr bool kHasSdkOnlyControls = !kOlderBuild;
// The parameter file read also restores the probe fields.
inline constexpr bool kReadProbeSettings = kOlderBuild;
// Probe status texts start with their code ("ec=0x36: Probe OK") or end with it.
inline constexpr bool kProbeStatusCodeFirst = kOlderBuild;
// The flow sensor's serial and versions also go into the float record.
inline constexpr bool kFlowSensorIntoRecord = !kOlderBuild;
// Filling the fields from the record sets the receiver's and peak detector's field enables and
// traces the board group.
inline constexpr bool kFillSetsTimingEnables = !kOlderBuild;
// All three gain adjustments in the 2-byte gain form (older build) or the HF ones in the
// 410-offset form and the NF one linear.
inline constexpr bool kAllGainsTwoByte = kOlderBuild;
// The refresh after a read clears the arrays and rebuilds the calibration array first.
inline constexpr bool kReadRebuildsCalib = kOlderBuild;
// Dump titles of the float record before and after a conversion.
inline constexpr const char* kOrigFtrans = kOlderBuild ? "orig ftrans" : "Orig ftrans";
inline constexpr const char* kConvertedFtrans =
    kOlderBuild ? "converted ftrans" : "Converted ftrans";
// The update cycle writes its record and array dumps (older build) or the arrays' listing.
inline constexpr bool kCycleDumps = kOlderBuild;
// The range report's field names and wording: the older build's German ones.
inline constexpr bool kGermanRangeTexts = kOlderBuild;

// The firmware-7 commands: the connect failure dialog breaks the line after "Connection
// failed."; the calibration data block is dumped in hexadecimal and decimal or in hexadecimal
// only; a good parameter array read keeps the conversion's result or reports 0.
inline constexpr const char* kConnectFailedHead =
    kOlderBuild ? "Connection failed.\n" : "Connection failed.";
inline constexpr bool kCalibBlockDecimalDump = !kOlderBuild;
inline constexpr bool kParamReadKeepsConversionResult = kOlderBuild;

// Firmware identity at load, and the one every creation of the main form sets (-1: untouched).
inline constexpr int32_t kIdentityAtLoad = kOlderBuild ? 0 : 5;
inline constexpr int32_t kIdentityAtFormCreation = kOlderBuild ? 1 : -1;

// Command codes of the prepared request packets, in table order; the older build has neither
// the external configuration data (0x91) nor the board identification (0x62).
#if PLOVSET_BUILD
inline constexpr std::array<uint8_t, 22> kRequestCodes{
    0x63, 0x77, 0x78, 0x79, 0x75, 0x37, 0x39, 0x30, 0x80, 0x82, 0x65,
    0x65, 0x66, 0x29, 0x69, 0x67, 0x95, 0x25, 0x27, 0x26, 0x90, 0x54};
#else
inline constexpr std::array<uint8_t, 24> kRequestCodes{
    0x63, 0x77, 0x78, 0x79, 0x75, 0x37, 0x39, 0x30, 0x80, 0x82, 0x65, 0x65,
    0x66, 0x29, 0x69, 0x67, 0x95, 0x25, 0x27, 0x26, 0x90, 0x91, 0x54, 0x62};
#endif

// The about box's module list, by the names the files have in the run tree; the older build
// names the outside conversion library first.
#if PLOVSET_BUILD
inline constexpr std::array<const char*, 7> kAboutModules{"libVexDopplerConvert.so",
                                                          "libPlovset.so",
                                                          "libLinkvex.so",
                                                          "libRunvel.so",
                                                          "libNumvex.so",
                                                          "libRawvo.so",
                                                          "libToolwen.so"};
#else
inline constexpr std::array<const char*, 6> kAboutModules{"libPlovkit.so", "libLinkvex.so",
                                                          "libRunvel.so",  "libNumvex.so",
                                                          "libRawvo.so",   "libToolwen.so"};
#endif

// The start's reset also empties each board's 4096-byte display buffer and its counter.
inline constexpr bool kResetClearsDisplayBuffers = !kOlderBuild;
// Every bubble frame of connector 1 is shown (older build) or one in the panel's refresh number.
inline constexpr bool kShowEveryBubbleFrame = kOlderBuild;
// The diagram window's option bar follows the identity, and identity 7 keeps its REF box.
inline constexpr bool kIdentitySetsOptionBar = !kOlderBuild;
// The diagram window turns to a fixed dialog border while measuring.
inline constexpr bool kFixedBorderWhileMeasuring = !kOlderBuild;
// Raw-data file names carry the date and time to the millisecond ("2013-05-07_09-08-07-045")
// and no value tables are kept beside them.
inline constexpr bool kRawNamesToTheMillisecond = kOlderBuild;

// Source line a trace line carries: the older build's fixed number, else the compiler's.
constexpr int Line(int older, int current) {
    return kOlderBuild ? older : current;
}

// The scan stores the transport's result as the form's last result and tests the stored value
// (older build), or tests it directly and leaves the last result 0.
inline constexpr bool kScanResultIsLastResult = kOlderBuild;
// The first selection after a connect ends by converting the fields into the parameter arrays.
inline constexpr bool kFirstSelectionConverts = !kOlderBuild;
// Widths of the main tool bar, which the expert tool bar follows, and of the expert tool bar.
inline constexpr int kMainToolBarWidth = kOlderBuild ? 649 : 670;
inline constexpr int kExpertToolBarWidth = kOlderBuild ? 78 : 55;
// The old-protocol board write of the current build pauses 500 ms after the STM status line
// and reads its confirmations with the USB time-out; the older build goes on at once and reads
// them with the fixed 500 ms.
inline constexpr bool kWritePausesAfterStmStatus = !kOlderBuild;
inline constexpr bool kWriteConfirmsWithUsbTimeout = !kOlderBuild;

}  // namespace sdktraits
