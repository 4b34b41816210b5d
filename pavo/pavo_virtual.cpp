// The built-in records of a virtual device and the library-wide state.

#include <algorithm>

#include "pavo_state.h"
#include "raw_frame_layout.h"

namespace pavo {
namespace {

// Builds the records that a slot without a board answers with, and owns the one State object of
// the library. The make functions run once each, behind the static constants of the builtin
// functions. fillVirtualCopies then copies those constants into the state, which the read wrappers
// use.
std::array<uint8_t, 512> makeHeader() {
    std::array<uint8_t, 512> h{};
    rawframe::putSync(h.data());
    h[64] = 0x01;  // measure types of connectors 1..3
    h[65] = 0x02;
    h[66] = 0xFF;
    h[67] = 0x32;  // probe status of connectors 1..3
    h[68] = 0x32;
    h[69] = 0xFF;
    h[88] = 0x07;
    h[89] = 0x7F;
    h[117] = 0xFA;
    h[118] = 0x1C;
    h[120] = 0x04;
    h[121] = 0x01;  // board status
    h[230] = 0x01;
    h[232] = h[234] = 0xA4;
    h[236] = h[238] = 0x0A;
    h[240] = h[242] = 0xA4;
    h[244] = 0x0A;
    h[246] = 0x0B;
    h[251] = 0xFA;
    return h;
}

// Fills indices 0 to 19 from head, 26 to 32 with the character codes of the name, and 39 and 40.
// The rest stays 0.
ValueRecord makeBoard() {
    ValueRecord v{};
    const float head[] = {3, 0,      0,    3, 255,    255,  8,      40,     0,      1,
                          0, 0.781f, 0.5f, 0, 0.531f, 0.5f, 7.502f, 7.502f, 5.922f, 10.135f};
    std::copy(std::begin(head), std::end(head), v.begin());
    const float name[] = {86, 73, 82, 45, 68, 69, 86};  // "VIR-DEV"
    std::copy(std::begin(name), std::end(name), v.begin() + 26);
    v[39] = 1;   // probe kind
    v[40] = 50;  // probe status
    return v;
}

ValueRecord makeProbe() {
    ValueRecord v = makeBoard();
    // These 13 values replace indices 26 to 38, name included; 89 lands at 35. Indices 0 to 19, 39
    // and 40 keep the board's values.
    const float tail[] = {97, 97, 97, 97, 97, 97, 97, 98, 0, 89, 1.229f, -4.005f, 0};
    std::copy(std::begin(tail), std::end(tail), v.begin() + 26);
    return v;
}

}  // namespace

State& state() {
    // Created at the first call, so it is ready even for code that runs during static
    // initialization.
    static State s;
    return s;
}

const std::array<uint8_t, 512>& builtinHeader() {
    static const auto h = makeHeader();
    return h;
}
const ValueRecord& builtinBoard() {
    static const auto v = makeBoard();
    return v;
}
const ValueRecord& builtinProbe() {
    static const auto v = makeProbe();
    return v;
}

void fillVirtualCopies() {
    State& s = state();
    s.virtualHeader = builtinHeader();
    s.virtualBoard = builtinBoard();
    s.virtualStd = builtinBoard();
    s.virtualCalib = builtinBoard();
    s.virtualProbe = builtinProbe();
}

}  // namespace pavo
