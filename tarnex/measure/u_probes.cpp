/*
 * Turns a flat array of float readings into a probe record and derives its display texts.
 * convert_dsk first gets the probe type from the status code, since the type decides which
 * readings are taken, then fills the board values, and ends in setstrings, which builds serial,
 * size, colour and position from the fields just stored. The helpers round readings and map size
 * codes to texts.
 */
#include "u_probes.h"

#include <cmath>
#include <cstdlib>

#include "engineview.h"
#include "u_convert2headervec.h"
#include "uc_trx.h"

namespace {

// Rounds to nearest with halves away from zero, so 2.5 gives 3; a plain cast would turn 2.99 into
// 2.
int32_t rnd(float v) {
    return static_cast<int32_t>(std::lround(v));
}
float round2(float v) {
    return static_cast<float>(std::round(double(v) * 100.0) / 100.0);
}

const char* bubbleSize(int32_t size) {
    switch (size) {
        case 0:
            return "not defined";
        case 1:
            return "3/8\"";
        case 2:
            return "1/4\"";
        case 3:
            return "1/2\"";
        case 4:
            return "3/16\"";
        case 5:
            return "Dial";
        case 6:
            return "3/4\"";
        default:
            return "special";
    }
}

// The codes differ from the bubble table: 1/4" is code 4 here but code 2 there, so the type must
// be known before a size is looked up.
const char* flowSize(int32_t size) {
    switch (size) {
        case 0:
            return "not defined";
        case 1:
            return "3/8\"";
        case 4:
            return "1/4\"";
        case 2:
        case 3:
            return "? \" ";
        default:
            return "special";
    }
}

}  // namespace

int32_t r_probe::get_typ(int32_t statuscode) {
    return u_convert2headervec::get_typ(statuscode);
}

void r_probe::setstrings() {
    if (probecolor > 4) probecolor = 0;
    switch (typ) {
        case -2:
            SNstr = "Flow problems";
            sizestr = "none";
            break;
        case -1:
            SNstr = "Bubble problems";
            sizestr = "none";
            break;
        case 1:
            sizestr = bubbleSize(probesize);
            // Size 1 becomes the letter A, so series 12, size 3, number 45 reads "12-C-45".
            SNstr = std::to_string(bubprobe.Probe_Serie) + "-" +
                    std::string(1, static_cast<char>(probesize + 64)) + "-" +
                    std::to_string(bubprobe.Probe_number);
            break;
        case 2:
            sizestr = flowSize(probesize);
            SNstr = std::to_string(probesize) + "-" + std::to_string(floprobe.number);
            break;
        default:
            SNstr = "none";
            sizestr = "none";
            break;
    }
    // While loading, the texts above are already renewed, but selcolor and selposition keep their
    // former values, as they also do when colpos fails.
    if (trx && trx->allchavar.loading) return;
    std::array<int32_t, 5> colours{};
    std::array<std::string, 5> positions;
    if (!engineview()->colpos(colours, positions)) return;
    const auto col = static_cast<size_t>(std::abs(int(selected_col)));
    const auto pos = static_cast<size_t>(std::abs(int(selected_pos)));
    if (col < colours.size()) selcolor = colours[col];
    if (pos < positions.size()) selposition = positions[pos];
}

// Reads v up to index 40 for every type and up to 48 for type 2. Returns the type found.
int32_t r_probe::convert_dsk(r_probe& p, bool probe, const float* v, const float* calib) {
    (void)calib;
    p.status = static_cast<uint8_t>(rnd(v[40]));
    p.typ = get_typ(p.status);
    auto& b = p.bubprobe;
    if (p.typ == 1) {
        p.probecolor = static_cast<uint8_t>(rnd(v[20]));
        p.probesize = static_cast<uint8_t>(rnd(v[22]));
        // One call fills one gain set, chosen by the flag; the other keeps its values.
        r_gains& g = probe ? b.probe : b.board;
        g.bub = v[16];
        g.ref = v[17];
        g.nf = v[18];
        b.Probe_Serie = rnd(v[21]);
        b.Probe_number = rnd(v[23]);
        b.calib_A = v[24];
        b.calib_B = v[25];
    } else if (p.typ == 2) {
        p.probecolor = static_cast<uint8_t>(rnd(v[44]));
        p.probesize = static_cast<uint8_t>(rnd(v[46]));
        p.floprobe.err.stm = rnd(v[41]);
        p.floprobe.err.att = rnd(v[42]);
        p.floprobe.err.adc = rnd(v[43]);
        p.floprobe.number = rnd(v[45]);
        p.floprobe.HWver = rnd(v[47]);
        p.floprobe.swver = rnd(v[48]);
    } else {
        p.probecolor = 0;
        p.probesize = 0;
    }
    // The reading holds tenths: 23 becomes 2.3.
    b.dsk_boardHW = static_cast<float>(rnd(v[35])) / 10.0f;
    b.boardcalib.nf = round2(v[36]);
    b.boardcalib.bub = round2(v[37]);
    b.boardcalib.ref = round2(v[38]);
    // A leading 0 keeps the serial stored earlier; otherwise at most nine character codes replace
    // it.
    if (v[26] != 0.0f) {
        b.dsk_boardsn.clear();
        // A shorter serial is padded with 0: the text ends there (no NUL in a text).
        for (int i = 26; i <= 34 && rnd(v[i]) != 0; ++i)
            b.dsk_boardsn += static_cast<char>(rnd(v[i]));
    }
    // Must precede the two copies below, because setstrings uses them as indices.
    if (p.probecolor > 4) p.probecolor = 0;
    p.selected_col = static_cast<int8_t>(p.probecolor);
    p.selected_pos = static_cast<int8_t>(p.probecolor);
    p.setstrings();
    return p.typ;
}
