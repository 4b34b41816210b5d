// The older SDK build's conversion library: the shared conversion steps on the library's own
// arrays, with the three gain adjustments carried in the 2-byte gain form beside them.
#include "vexconvert.h"

#include <algorithm>
#include <array>
#include <memory>
#include <sstream>
#include <string>

#include "U_vexconvert_kimo.h"
#include "U_vexconvert_zu.h"
#include "U_vextypes.h"
#include "dialogs.h"
#include "forms.h"
#include "gain_bytes.h"
#include "stdctrls.h"

namespace {

using U_vextypes::calib_arr;
using U_vextypes::ftrans_arr;
using U_vextypes::para_arr;
using U_vextypes::trans_arr;

// Whatever the shared units' state holds, these are the library's own: the arrays the form
// points at for the library's whole life.
struct Arrays {
    ftrans_arr floats{};
    trans_arr record{};
    para_arr param{};
    calib_arr calib{};
    // The gain adjustments in the calibration array's 2-byte form and order (15-16 HF
    // reference, 17-18 HF bubble, 19-20 NF).
    std::array<uint8_t, 6> gains{};
};
Arrays g;

constexpr size_t kGainsAt = 15;  // first gain byte of the calibration array
// Float record elements of the HF reference, HF bubble and NF adjustments, in gains order.
constexpr size_t kGainFloat[3] = {38, 37, 36};

// The shared units' encodings of 0 dB: the HF adjustments 410, the NF adjustment linear 1000.
constexpr uint16_t kNeutralHf = 410, kNeutralNf = 1000;

void PutWord(uint8_t* at, uint16_t v) {
    at[0] = static_cast<uint8_t>(v >> 8);
    at[1] = static_cast<uint8_t>(v & 0xFF);
}

void NeutralCalibGains(calib_arr& c) {
    PutWord(&c[kGainsAt], kNeutralHf);
    PutWord(&c[kGainsAt + 2], kNeutralHf);
    PutWord(&c[kGainsAt + 4], kNeutralNf);
}

// The shared steps write the calibration gains only for a known hardware type and a set that
// was converted.
bool CalibTouched(uint8_t hwType, int32_t result) {
    return hwType >= 1 && hwType <= 3 && result >= 0;
}

int32_t RecordToBoard() {
    ftrans_arr floats = g.floats;
    for (size_t i = 0; i < 3; ++i) {
        gainbytes::DbToBytes(g.floats[kGainFloat[i]], &g.gains[2 * i]);
        floats[kGainFloat[i]] = 0.0f;  // the shared units see 0 dB
    }
    return U_vexconvert_zu::ftrans2itrans(true, floats, g.record);
}

int32_t RecordFromBoard() {
    U_vexconvert_zu::ftrans2itrans(false, g.floats, g.record);
    for (size_t i = 0; i < 3; ++i)
        g.floats[kGainFloat[i]] = gainbytes::BytesToDb(g.gains[2 * i], g.gains[2 * i + 1]);
    return 0;
}

int32_t ArraysToBoard() {
    const int32_t r = U_vexconvert_kimo::set_parameter_standard(g.record, g.param, g.calib);
    if (CalibTouched(g.record[0], r))
        std::copy(g.gains.begin(), g.gains.end(), g.calib.begin() + kGainsAt);
    return r;
}

int32_t ArraysFromBoard() {
    calib_arr calib = g.calib;
    NeutralCalibGains(calib);
    const int32_t r = U_vexconvert_kimo::get_parameter_standard(g.record, g.param, calib);
    // The shared steps took the neutral gains into the byte record; the 2-byte form stays here.
    if (CalibTouched(calib[4], r))
        std::copy_n(g.calib.begin() + kGainsAt, g.gains.size(), g.gains.begin());
    return r;
}

// ---- the library's window --------------------------------------------------------------------

std::string ListFloats(const ftrans_arr& f) {
    std::ostringstream s;
    for (float v : f) s << v << ",";
    return s.str();
}

template <size_t N>
std::string ListBytes(const std::array<uint8_t, N>& a) {
    std::string s;
    for (uint8_t b : a) s += std::to_string(b) + ",";
    return s;
}

class TVexConvertForm : public ui::TForm {
  public:
    ui::TMemo memArrays{this};

    TVexConvertForm() : ui::TForm(nullptr) {
        SetName("VexConvertForm");
        SetCaption("VEX Doppler Convert");
        SetPosition(ui::poScreenCenter);
        SetBounds(0, 0, 640, 360);
        memArrays.SetName("memArrays");
        memArrays.SetParent(this);
        memArrays.SetAlign(ui::alClient);
        memArrays.SetReadOnly(true);
        memArrays.SetWordWrap(true);
        memArrays.SetScrollBars(ui::ssVertical);
        memArrays.Font().SetName("Courier New");
    }

    void Fill() {
        ui::TStringList& l = memArrays.Lines();
        l.Clear();
        l.Add("Float record (56): " + ListFloats(g.floats));
        l.Add("Byte record (56): " + ListBytes(g.record));
        l.Add("Param array (256): " + ListBytes(g.param));
        l.Add("Calib array (31): " + ListBytes(g.calib));
    }
};

// Freed by ConvertDeinit only: a window the host left open is not destroyed with the library's
// statics, after the form layer's own state.
TVexConvertForm* gWindow = nullptr;

// No exception leaves an export: it becomes the library's failure code.
constexpr int32_t kFailed = -9999;

template <class F>
int32_t Guarded(F&& f) {
    try {
        return f();
    } catch (...) {
        return kFailed;
    }
}

}  // namespace

MV_API int32_t ConvertInit(void) {
    g.floats.fill(0.0f);
    g.record.fill(0);
    g.param.fill(0);
    g.calib.fill(0);
    g.gains.fill(0);
    return 0;
}

MV_API float* ConvertFloatRecordPtr(void) {
    return g.floats.data();
}
MV_API uint8_t* ConvertByteRecordPtr(void) {
    return g.record.data();
}
MV_API uint8_t* ConvertParamArrayPtr(void) {
    return g.param.data();
}
MV_API uint8_t* ConvertCalibArrayPtr(void) {
    return g.calib.data();
}

MV_API int32_t ConvertRecord(int32_t direction) {
    return Guarded([direction] { return direction ? RecordToBoard() : RecordFromBoard(); });
}

MV_API int32_t ConvertArrays(int32_t direction) {
    return Guarded([direction] { return direction ? ArraysToBoard() : ArraysFromBoard(); });
}

MV_API int32_t ConvertArraysWithMessages(int32_t direction, int32_t show) {
    const int32_t r = ConvertArrays(direction);
    if (show) {
        Guarded([&] {
            std::ostringstream s;
            s << (direction ? "Parameter conversion to the board"
                            : "Parameter conversion from the board")
              << ": result " << r
              << (r < 0   ? " (not converted)"
                  : r > 0 ? " (converted with changes)"
                          : " (OK)");
            ui::MessageDlgCaption("VEX Doppler Convert", s.str(),
                                  r < 0 ? ui::mtError : ui::mtInformation, ui::mbOK);
            return 0;
        });
    }
    return r;
}

MV_API int32_t ConvertShowWindow(int32_t show) {
    if (!show) return 0;
    return Guarded([] {
        if (!gWindow) gWindow = new TVexConvertForm;
        gWindow->Fill();
        gWindow->Show();
        return 0;
    });
}

MV_API int32_t ConvertDeinit(void) {
    return Guarded([] {
        delete gWindow;
        gWindow = nullptr;
        return 0;
    });
}
