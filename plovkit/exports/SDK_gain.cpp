// Gain range check: the board's header data carries a gain status flag and the set and actual
// gain words of its four receive channels; the check converts them into dB, logs a report and
// shows the verdict with a grid of user input, calibration, set and actual values.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ADC.h"
#include "Globalvariables.h"
#include "HwParam.h"
#include "SDK.h"
#include "SDK_frame.h"
#include "board_lock.h"
#include "raw_frame_layout.h"
#include "runvel.h"
#include "rvlog.h"
#include "sdk_exports.h"
#include "sdk_trace.h"

// The older build has no gain range check.
#if !PLOVSET_BUILD

namespace gv = Globalvariables;

namespace {

constexpr const char* kTag = "DSK_CheckGainsOutOfRange";
constexpr const char* kCaption = "Gain Out-of-Range Check";
constexpr uint8_t kGainHeaderRequestId = 0x42;
constexpr int32_t kFlagOffset = 230;
constexpr int32_t kNeededHeader = 247;  // the gain bytes end at offset 246
constexpr const char* kOutOfRange = "Gains out of range. See below message for further information";
constexpr const char* kSeparator = "---------------------------------------------";

float HfGainDb(uint16_t word) {
    return static_cast<float>(static_cast<long double>(word) * 50 / 4095 + 5.5L);
}

float NfGainDb(uint16_t word) {
    const auto x = static_cast<float>(static_cast<long double>(word) * 100 / 1023 + 1);
    return static_cast<float>(20 * std::log10(static_cast<long double>(x)));
}

std::string Format(const char* pattern, double a) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, a);
    return text;
}

std::string Format(const char* pattern, double a, double b) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

// A board with only a message: the check could not be made.
void ShowRefusal(const std::string& text) {
    SDK_LOG(rvlog::ERR, kTag, text);
    RvMsgBoxHandle board = RvMbCreate();
    RvMbSetMsg(board, kCaption, text.c_str(), "");
    RvMbShow(board, 0, 1);
    RvMbDestroy(board);
}

}  // namespace

MV_API int32_t DSK_CheckGainsOutOfRange(void* device) {
    return sdkframe::Guard(kTag, SDK::SDK_ERR_READ_HEADER, [&]() -> int32_t {
        const Globalvariables::BoardLock boardLock(device);
        if (!sdkframe::KnownHandle(device)) return SDK::SDK_ERR_INVALID_HANDLE;
        if (!MainForm) return sdkframe::SetLast(SDK::SDK_ERR_NO_MAIN_FORM);
        const int32_t n = gv::FrameLayout.Hdr;
        // The gain bytes lie outside a shorter header: nothing is read beyond it.
        if (n < kNeededHeader) {
            ShowRefusal("The header of " + std::to_string(n) + " bytes holds no gain data (" +
                        std::to_string(kNeededHeader) + " bytes needed)");
            return SDK::SDK_ERR_DATA_FORMAT;
        }
        std::vector<uint8_t> header(static_cast<size_t>(n), 0);
        const int32_t read = DSK_ReadHeaderData(device, kGainHeaderRequestId, n, header.data());
        // Zeros would read as "Range OK": a header that did not arrive is no verdict.
        if (read < 0) {
            ShowRefusal(SDK::ErrorTextOfCode(read));
            return read;
        }
        const uint8_t* h = header.data();
        SDK_LOG(rvlog::INFO, kTag,
                "Header (" + std::to_string(n) + "bytes): " + sdktrace::dumpDec(h, header.size()));
        const uint8_t flag = h[kFlagOffset];
        SDK_LOG(rvlog::INFO, kTag,
                "Flag Byte[230] is: " + std::to_string(flag) +
                    " (250->set parameter OK 1->Range of NF/HF exceeded)");

        uint16_t words[8];
        for (int k = 0; k < 8; ++k) words[k] = rawframe::be16(h, 231 + 2 * k);
        // bub, ref, nfi, nfq, then the actual values in the same order.
        float db[8];
        for (int k = 0; k < 8; ++k) db[k] = (k % 4 < 2) ? HfGainDb(words[k]) : NfGainDb(words[k]);
        // The calibration the board commands store and the fields the host set, read together
        // under the form's lock (after the board's); the boxes wait outside it.
        struct Row {
            const char* name;
            const char* range;
            int32_t input;
            int32_t calib;  // -1: none
        };
        const Row rows[4] = {{"Bubble", "7.5/55.5", 16, 37},
                             {"Ref.", "7.5/55.5", 17, 38},
                             {"NFI", "5.92/40", 18, 36},
                             {"NFQ", "5.92/40", 18, -1}};
        float f[39] = {};
        float inputs[4] = {}, calibs[4] = {};
        {
            const Globalvariables::FormLock formLock;
            const U_vextypes::ftrans_arr& record = *gv::ftrans_arr_ref;
            for (int k = 36; k <= 38; ++k) f[k] = record[k];
            for (int k = 0; k < 4; ++k) {
                inputs[k] = DSK_GetParam(rows[k].input);
                if (rows[k].calib >= 0) calibs[k] = DSK_GetParam(rows[k].calib);
            }
        }

        const std::string crlf = "\r\n";
        std::string r =
            std::string(flag == 250 ? "All gains (HF/NF/Calib) are OK!" : kOutOfRange) + crlf;
        r += crlf + kSeparator + crlf;
        r += std::string("Soll-Wert/Ist-Wert") + crlf + kSeparator + crlf;
        const char* gainLines[4] = {"BubGain %.2f/%.2f", "RefGain %.2f/%.2f", "NFIGain %.2f/%.2f",
                                    "NFQGain %.2f/%.2f"};
        for (int k = 0; k < 4; ++k) r += Format(gainLines[k], db[k], db[k + 4]) + crlf;
        r += std::string(kSeparator) + crlf;
        r += std::string("Board calibration data") + crlf + kSeparator + crlf;
        r += Format("NFGain %.2f", f[36]) + crlf + Format("HFBubGain %.2f", f[37]) + crlf +
             Format("HFRefGain %.2f", f[38]) + crlf + kSeparator + crlf;
        r += std::string("Formulars") + crlf + kSeparator + crlf;
        for (const char* l :
             {"NFI = NFI_Vorgabe + NF_Calib", "NFQ = NFQ_Vorgabe",
              "HFBub = HFBub_Vorgabe + HFBub_Calib", "HFRef = HFRef_Vorgabe + HFRef_Calib"})
            r += std::string(l) + crlf;
        r += std::string(kSeparator) + crlf;
        r += std::string("Bytes data") + crlf + kSeparator + crlf;
        static const char* const labels[17] = {
            "Flag",   "BubHi",  "BubLo",  "RefHi",  "RefLo",  "NFIHi",  "NFILo",  "NFQHi", "NFQLo",
            "actBHi", "actBLo", "actRHi", "actRLo", "actIHi", "actILo", "actQHi", "actQLo"};
        for (int k = 0; k < 17; ++k) {
            char line[64];
            std::snprintf(line, sizeof line, "Hdr[%d] = %3d (%s)", kFlagOffset + k,
                          h[kFlagOffset + k], labels[k]);
            r += line + crlf;
        }
        r += std::string(kSeparator) + crlf;
        r += std::string("Word data") + crlf + kSeparator + crlf;
        static const char* const wordNames[8] = {
            "bub = ",     "ref = ",     "nfi = ",     "nfq = ",
            "act_bub = ", "act_ref = ", "act_nfi = ", "act_nfq = "};
        for (int k = 0; k < 8; ++k) r += wordNames[k] + std::to_string(words[k]) + crlf;
        r += crlf;
        SDK_LOG(rvlog::INFO, kTag, r);

        const char separator = gv::RegionalDecimalSeparator();
        auto number = [&](float v) { return TableNumberText(RoundedHundredths(v), separator); };
        RvMsgBoxHandle board = RvMbCreate();
        RvMbShowGrid(board, 5, 6);
        const char* head[6] = {"Gain [dB]", "Min/Max",   "User input",
                               "Calib",     "Soll-Wert", "Ist-Wert"};
        for (int c = 0; c < 6; ++c) RvMbSetGrid(board, 0, c, head[c]);
        for (int k = 0; k < 4; ++k) {
            const int32_t row = k + 1;
            RvMbSetGrid(board, row, 0, rows[k].name);
            RvMbSetGrid(board, row, 1, rows[k].range);
            RvMbSetGrid(board, row, 2, number(inputs[k]).c_str());
            RvMbSetGrid(board, row, 3, rows[k].calib < 0 ? "-" : number(calibs[k]).c_str());
            RvMbSetGrid(board, row, 4, number(db[k]).c_str());
            RvMbSetGrid(board, row, 5, number(db[k + 4]).c_str());
        }
        // The verdict shows also while muted.
        const bool exceeded = flag == 1;
        RvMbSetMsg(board, kCaption, exceeded ? kOutOfRange : "Range OK", exceeded ? r.c_str() : "");
        RvMbShow(board, 1, 1);
        RvMbDestroy(board);
        return flag;
    });
}

#endif
