#include "uc_vexdatacalc.h"

#include <cmath>
#include <cstdio>

#include "mv_files.h"
#include "uf_settings.h"

namespace {

std::string fixed2(float v) {
    char t[64];
    std::snprintf(t, sizeof t, "%.2f", double(v));
    return t;
}

std::string prefix(int bid) { return "B" + std::to_string(bid) + "_"; }

}  // namespace

void Tvexdatacalc::write_probeheader(o_header& h) {
    const r_nr& n = vex->rnr;
    const r_probe& p = vex->rheaderakt.headerprobe;
    const std::string P = prefix(n.bid);
    auto integer = [&](const std::string& name, long long v) { h.add(name, std::to_string(v)); };
    integer("Bid", n.bid);
    integer("Devid", n.devid);
    integer(P + "Chanr", n.chanr);
    integer(P + "Typ", p.typ);
    integer(P + "Status", p.status);
    h.add(P + "SNstr", p.SNstr);
    h.add(P + "sizestr", p.sizestr);
    integer(P + "probecolor", p.probecolor);
    integer(P + "probesize", p.probesize);
    integer(P + "selected_col", p.selected_col);
    integer(P + "selected_pos", p.selected_pos);
    integer(P + "selcolor", p.selcolor);
    h.add(P + "selpos", p.selposition);
    if (p.typ == 1) {
        const r_bubprobe& b = p.bubprobe;
        integer(P + "Bub_Probe_serie", b.Probe_Serie);
        integer(P + "Bub_Probe_number", b.Probe_number);
        h.add(P + "Bub_Calib_A", fixed2(b.calib_A));
        h.add(P + "Bub_Calib_B", fixed2(b.calib_B));
        if (f_settings && f_settings->cb_overcalib->get_checked()) {
            h.add(P + "Bub_Calib_OW_A", fixed2(b.calib_OW_A));
            h.add(P + "Bub_Calib_OW_B", fixed2(b.calib_OW_B));
        }
        h.add(P + "Bub_Probe_bub", fixed2(b.probe.bub));
        h.add(P + "Bub_Probe_ref", fixed2(b.probe.ref));
        h.add(P + "Bub_Probe_nf", fixed2(b.probe.nf));
    } else if (p.typ == 2) {
        integer(P + "Flow_number", p.floprobe.number);
        integer(P + "Flow_HW", p.floprobe.HWver);
        integer(P + "Flow_SW", p.floprobe.swver);
    }
}

void Tvexdatacalc::read_probeheader(o_header& h, int* pposi) {
    int local = 0;
    int& pos = pposi ? *pposi : local;
    auto number = [&](const std::string& name) { return h.get_value(pos, name); };
    auto integer = [&](const std::string& name) {
        return static_cast<int32_t>(std::lround(number(name)));
    };
    r_nr& n = vex->rnr;
    r_probe& p = vex->rheaderakt.headerprobe;
    const int32_t bid = integer("Bid");
    const int32_t devid = integer("Devid");
    const std::string P = prefix(bid);
    if (bid < 0 || bid > 2) {
        n.bid = 255;
        n.devid = 255;
    } else {
        n.bid = static_cast<uint8_t>(bid);
        n.devid = static_cast<uint8_t>(devid);
    }
    n.chanr = static_cast<uint8_t>(integer(P + "Chanr"));
    p.typ = integer(P + "Typ");
    p.status = static_cast<uint8_t>(integer(P + "Status"));
    h.get_string(pos, P + "SNstr", p.SNstr);
    h.get_string(pos, P + "sizestr", p.sizestr);
    p.probecolor = static_cast<uint8_t>(integer(P + "probecolor"));
    p.probesize = static_cast<uint8_t>(integer(P + "probesize"));
    p.selected_col = static_cast<int8_t>(integer(P + "selected_col"));
    p.selected_pos = static_cast<int8_t>(integer(P + "selected_pos"));
    p.selcolor = integer(P + "selcolor");
    h.get_string(pos, P + "selpos", p.selposition);
    if (p.typ == 1) {
        r_bubprobe& b = p.bubprobe;
        b.Probe_Serie = integer(P + "Bub_Probe_serie");
        b.Probe_number = integer(P + "Bub_Probe_number");
        b.calib_A = static_cast<float>(number(P + "Bub_Calib_A"));
        b.calib_B = static_cast<float>(number(P + "Bub_Calib_B"));
        b.probe.bub = static_cast<float>(number(P + "Bub_Probe_bub"));
        b.probe.ref = static_cast<float>(number(P + "Bub_Probe_ref"));
        b.probe.nf = static_cast<float>(number(P + "Bub_Probe_nf"));
    } else if (p.typ == 2) {
        p.floprobe.number = integer(P + "Flow_number");
        p.floprobe.HWver = integer(P + "Flow_HW");
        p.floprobe.swver = integer(P + "Flow_SW");
    }
}
