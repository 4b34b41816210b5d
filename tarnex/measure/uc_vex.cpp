/*
 * Keeps the state of one board channel and decodes its frame headers. convertheader turns the raw
 * bytes into a float vector, puts the frame on a continuous time axis, counts missed frames and
 * passes the probe's part to the bubble or flow decoder. The other board calls (hello,
 * descriptors, calibration, probe data) go through usbHandle and share h_pavo's text buffer.
 * send_algoopts takes the calibration from the current header, so a header has to be decoded
 * first.
 */
#include "uc_vex.h"

#include <cmath>
#include <filesystem>

#include "h_pavo.h"
#include "mv_ostrings.h"
#include "mymessage.h"
#include "quen.h"
#include "settingvalues.h"
#include "u_convert2headervec.h"
#include "uc_trx.h"
#include "uc_vexdatacalc.h"

namespace fs = std::filesystem;
namespace H = ut_quen::ENheadvec;

namespace {

int32_t rnd(float v) {
    return static_cast<int32_t>(std::lround(v));
}
// The cast keeps the low eight bits: 255 stays 255, but -1 becomes 255 too. The signed probe type
// therefore goes through rnd.
uint8_t rndb(float v) {
    return static_cast<uint8_t>(rnd(v));
}

}  // namespace

Tvex::Tvex()
    : lz_timer(std::make_unique<o_timer>()),
      fsimdat(std::make_unique<o_header>()),
      chatimer(std::make_unique<o_timer>()),
      overtimer(std::make_unique<o_timer>()) {
    clear();
    set_length();
    simdatname.clear();
    is_open = false;
}

Tvex::~Tvex() {
    if (fsimdat) fsimdat->fclose();
    clear();
    is_open = false;
}

void Tvex::clear() {
    usbHandle = nullptr;
    rnr = r_nr{};
    rboarddesc = r_boarddescriptor{};
}

void Tvex::set_length() {
    usbdata.assign(co_anz_get, 0);
    wi.assign(1024, 0);
    wq.assign(1024, 0);
    wr.assign(1024, 0);
    datai.assign(1024, 0.0f);
    dataq.assign(1024, 0.0f);
    datar.assign(1024, 0.0f);
}

bool Tvex::get_hallo(uint8_t checkident, int32_t& error) {
    error = -1;
    if (system && system->allchavar.pavo_running) {
        uf_def::mymessage(false, false, "Error !!!",
                          "Get_Hello nicht erlaubt w\xE4hrend threads!!!", ui::mtError, ui::mbOK);
        return false;
    }
    bool answer = false;
    try {
        // Cleared first, so that the status byte of an earlier answer cannot pass for a new one
        // when the read delivers nothing.
        std::fill(headerarr.begin(), headerarr.begin() + 128, uint8_t{0});
        pavo_DSK_ReadHeaderData(usbHandle, checkident, 512, headerarr.data());
        // Without a handle the answer counts as given; with one, the board itself must have set
        // the status byte.
        answer = !usbHandle || headerarr[121] == 1;
    } catch (...) {
        answer = false;
    }
    error = convertheader(headerarr.data(), rheaderakt);
    return answer;
}

int32_t Tvex::get_boardinfo() {
    pavo_DSK_GetFirmwareVersion(usbHandle, h_pavo::barr.data(), &h_pavo::sl);
    // Taken out of the shared buffer at once, because a later call such as errortxt overwrites it.
    rboarddesc.firmwares = h_pavo::text();
    std::array<char, h_pavo::barrlen> m{}, p{}, s{};
    int32_t ml = 0, pl = 0, sl = 0;
    pavo_DSK_GetUsbDescriptors(usbHandle, m.data(), &ml, p.data(), &pl, s.data(), &sl);
    rboarddesc.manufac = pavo_DSK_convert2str(m.data(), ml);
    rboarddesc.produkt = pavo_DSK_convert2str(p.data(), pl);
    rboarddesc.USBsn = pavo_DSK_convert2str(s.data(), sl);
    const std::string product = ansiUpperCase(rboarddesc.produkt);
    if (system) {
        // The type belongs to the whole system: the board read last decides, and a product text
        // with neither name leaves it unchanged.
        if (product.find("TRX") != std::string::npos) system->boardtype = btTRX;
        if (product.find("KLV") != std::string::npos) system->boardtype = btKLV;
    }
    return 0;
}

int32_t Tvex::read_boardcalib() {
    dskcalibarr.fill(0.0f);
    int32_t count = 0;
    return pavo_DSK_ReadBoardCalib(usbHandle, dskcalibarr.data(), &count);
}

// Reads the stored values of the board (0) or the probe (1) and converts them into the current
// header. Without withcalib the calibration read last is used again; a calibration result other
// than 0 skips the second read.
int32_t Tvex::read_probe(uint8_t probe, bool withcalib) {
    dskarr.fill(0.0f);
    int32_t result = withcalib ? read_boardcalib() : 0;
    if (result == 0) {
        int32_t count = 0;
        if (probe == 0)
            result = pavo_DSK_ReadBoard(usbHandle, dskarr.data(), &count);
        else if (probe == 1)
            result = pavo_DSK_ReadProbe(usbHandle, dskarr.data(), &count);
    }
    // Values 26 to 38 come from the board calibration, whichever source was read.
    std::copy(dskcalibarr.begin() + 26, dskcalibarr.begin() + 39, dskarr.begin() + 26);
    errortxt(result);
    // A negative code is an error and leaves the header's probe as it was.
    if (result >= 0)
        r_probe::convert_dsk(rheaderakt.headerprobe, probe == 1, dskarr.data(), dskcalibarr.data());
    h_pavo::lerr = result;
    return result;
}

int32_t Tvex::write_probe(uint8_t) {
    return -2000;
}

// Writes this channel's calibration into the caller's vector before sending it, so the vector is
// changed after the call. The pair 1 and 0 stays in place unless a bubble probe is connected.
int32_t Tvex::send_algoopts(float* v) {
    namespace A = ut_quen::ENalgo;
    v[A::caliba] = 1;
    v[A::calibB] = 0;
    calibusea = 1;
    calibuseb = 0;
    r_probe& p = rheaderakt.headerprobe;
    if (p.typ == 1) {
        const r_settingvalues sv = settingvalues();
        if (sv.view) v[A::bubdist] = static_cast<float>(sv.mindist);
        float a = p.bubprobe.calib_A, b = p.bubprobe.calib_B;
        // A pair stored for this slot replaces the probe's own; without one the probe's values are
        // used and recorded as the override as well.
        if (sv.overcalib) {
            const int bid = rnr.bid;
            if (bid >= 0 && bid < static_cast<int>(sv.cal.size()) &&
                sv.cal[static_cast<size_t>(bid)]) {
                const std::array<double, 2>& cal = *sv.cal[static_cast<size_t>(bid)];
                a = static_cast<float>(cal[0]);
                b = static_cast<float>(cal[1]);
            }
            p.bubprobe.calib_OW_A = a;
            p.bubprobe.calib_OW_B = b;
        } else {
            // -1000 marks that no override was in force.
            p.bubprobe.calib_OW_A = -1000;
            p.bubprobe.calib_OW_B = -1000;
        }
        calibusea = a;
        calibuseb = b;
        v[A::caliba] = a;
        v[A::calibB] = b;
    }
    if (rnr.devid <= 2) return _quen_setpara(rnr.devid, v);
    uf_def::mymessage(true, false, "Error !!!",
                      "set algo options: devid can only 0,1,2\ris = " + std::to_string(rnr.devid),
                      ui::mtError, ui::mbOK);
    return -1000;
}

void Tvex::audio(bool on) {
    pavo_DSK_SetAudioEnabled(usbHandle, on ? 1 : 0, 1);
}

std::string Tvex::errortxt(int32_t code) {
    pavo_DSK_GetErrorMessage(code, h_pavo::barr.data(), &h_pavo::sl);
    return h_pavo::text();
}

// For slot 2 the file "run0.dat" leads to "run2.dat" in the same folder. A file replayed before is
// closed first, and the slot number is taken even when no file is found.
bool Tvex::set_simdat(uint8_t slot, const std::string& file) {
    rnr.bid = slot;
    if (fsimdat) fsimdat->fclose();
    std::error_code ec;
    if (file.empty() || !fs::exists(file, ec)) {
        simdatname.clear();
        return false;
    }
    const fs::path p(file);
    std::string stem = p.stem().string();
    if (!stem.empty()) stem.back() = static_cast<char>('0' + slot);
    const fs::path own = p.parent_path() / (stem + p.extension().string());
    const bool exists = fs::exists(own, ec);
    // When the slot has no file of its own the given one serves, so several slots can replay the
    // same file; the result false tells this case apart.
    simdatname = exists ? own.string() : file;
    return exists;
}

// Starts the frame count anew. With zs 0 and zact 500, zs becomes 501 and frame 501 then decodes
// to zact 0.
void Tvex::setzerocount() {
    r_header& h = rheaderakt;
    h.zact += 1;
    h.zlast = h.zact - 1;
    h.zs = h.zact;
    h.zfail = 0;
    rz = 0;
}

// mtime_ms0 survives, because taking a new first time in the middle of a simulation file would
// move its time axis.
int32_t Tvex::clearheader(r_header& h) {
    const int64_t keep = h.mtime_ms0;
    h = r_header{};
    h.mtime_ms0 = keep;
    h.err_sonst = h.err_platine = h.status_system = h.hallo_ident = h.Hallo_status = h.Audio = 255;
    h.paltinen_sync = 255.0f;
    h.headerprobe.typ = 255;
    h.headerprobe.status = 255;
    return 0;
}

int32_t Tvex::convertheader(const uint8_t* bytes, r_header& h) {
    float* v = headvec_.data();
    const int32_t r = u_convert2headervec::convert2headvec(bytes, v);
    if (r != 0) {
        clearheader(h);
        return r;
    }
    h.zact = static_cast<uint32_t>(std::llround(v[H::framenr])) - h.zs;
    // Frame 12 after frame 9 adds 12 - 9 - 1 = 2 missed frames.
    h.zfail = h.zfail + (h.zact - h.zlast - 1);
    h.mtime_ms = std::llround(v[H::time]);
    bool wrap = false;
    constexpr int64_t day = 86400000;
    if (!sim) {
        // After a restart the axis goes on from the system's offset. The previous time is dropped,
        // so that a smaller new time is not taken for a passed midnight.
        if (h.neustartflag) {
            h.neustartflag = false;
            h.mtime_offsetms = system ? system->allchavar.offsetmisec : 0;
            h.last_mtime_ms = 0;
            h.zlast = 0;
        }
        // The board's clock starts again at midnight: 100 after 86399900 adds a day and gives
        // 86400100. The rising frame number is required so that a repeated frame adds none.
        if (h.mtime_ms + h.mtime_offsetms < h.last_mtime_ms && h.zact > h.zlast)
            h.mtime_offsetms += day;
    } else {
        if (h.mtime_ms0 < 0) h.mtime_ms0 = h.mtime_ms;
        h.mtime_ms -= h.mtime_ms0;
        // The file's time went back. With a higher frame number it passed midnight; otherwise the
        // file began again, and after 59990 ms the new pass starts at (59 + 2) * 1000 = 61000 ms.
        if (h.mtime_ms + h.mtime_offsetms < h.last_mtime_ms) {
            wrap = true;
            if (h.zact > h.zlast)
                h.mtime_offsetms += day;
            else
                h.mtime_offsetms = (h.last_mtime_ms / 1000 + 2) * 1000;
        }
    }
    // A time before the start is moved to 0, and the other channels get the same offset so that
    // all stay on one axis.
    if (h.mtime_ms + h.mtime_offsetms < 0) {
        h.mtime_offsetms = -h.mtime_ms;
        if (system)
            for (Tvexdatacalc* c : system->fchannels)
                if (c) c->vex->rheaderakt.mtime_offsetms = h.mtime_offsetms;
    }
    h.mtime_ms += h.mtime_offsetms;
    h.last_mtime_ms = h.mtime_ms;
    h.zlast = h.zact;
    if (wrap) {
        h.last_mtime_ms = 0;
        h.zlast = 0;
    }
    r_probe& p = h.headerprobe;
    p.temp_stm = v[H::temp_stm];
    h.typ1 = rndb(v[H::typ1]);
    h.status1 = rndb(v[H::status1]);
    h.typ2 = rndb(v[H::typ2]);
    h.status2 = rndb(v[H::status2]);
    h.typ3 = rndb(v[H::typ3]);
    h.status3 = rndb(v[H::status3]);
    h.err_sonst = rndb(v[H::err_sonst]);
    h.err_platine = rndb(v[H::err_platine]);
    h.status_system = rndb(v[H::status_system]);
    h.hallo_ident = rndb(v[H::hallo_ident]);
    h.Hallo_status = rndb(v[H::hallo_status]);
    h.Audio = rndb(v[H::audio]);
    h.prf = v[H::prf];
    h.paltinen_sync = v[H::platinen_sync];
    p.status = rndb(v[H::status]);
    // The sign is kept: -1 and -2 are decoded like 1 and 2 below, and check4warnings turns them
    // into the codes 99 and 98.
    p.typ = rnd(v[H::typ]);
    int32_t result = 0;
    switch (p.typ) {
        case 0:
            result = 2;
            p.probecolor = p.probesize = 0;
            break;
        case 1:
        case -1:
            convertheader_bubble(v, h);
            break;
        case 2:
        case -2:
            convertheader_flow(v, h);
            break;
        default:
            result = p.typ;
            p.probecolor = p.probesize = 0;
            break;
    }
    if (p.probecolor > 4) p.probecolor = 0;
    // A negative selected_col wins over the probe: -3 gives probecolor 3 and stays in force for
    // later headers. Otherwise it follows the probe.
    if (p.selected_col < 0)
        p.probecolor = static_cast<uint8_t>(-p.selected_col);
    else
        p.selected_col = static_cast<int8_t>(p.probecolor);
    if (p.selected_pos < 0)
        p.probecolor = static_cast<uint8_t>(-p.selected_pos);
    else
        p.selected_pos = static_cast<int8_t>(p.probecolor);
    p.setstrings();
    rz += 1;
    // The first header after setzerocount is compared with the old zlast, and the unsigned
    // difference would be huge; zfail is therefore held at 0 for nine headers.
    if (rz < 10) h.zfail = 0;
    return result;
}

int32_t Tvex::convertheader_bubble(const float* v, r_header& h) {
    r_probe& p = h.headerprobe;
    r_bubprobe& b = p.bubprobe;
    p.temp_probe = v[H::temp_pro];
    b.stats[0] = {v[H::bubpro_staMWI1],  v[H::bubpro_staMWQ1],  v[H::bubpro_staMWR1],
                  v[H::bubpro_staMini1], v[H::bubpro_staMaxi1], v[H::bubpro_staStDv1]};
    b.stats[1] = {v[H::bubpro_staMWI2],  v[H::bubpro_staMWQ2],  v[H::bubpro_staMWR2],
                  v[H::bubpro_staMini2], v[H::bubpro_staMaxi2], v[H::bubpro_staStDv2]};
    b.head_bub = static_cast<uint16_t>(rnd(v[H::bubpro_headbub]));
    b.head_ref = static_cast<uint16_t>(rnd(v[H::bubpro_headref]));
    b.head_NFI = static_cast<uint16_t>(rnd(v[H::bubpro_headNFI]));
    b.head_NFQ = static_cast<uint16_t>(rnd(v[H::bubpro_headNFQ]));
    b.Probe_Serie = rnd(v[H::bubpro_serie]);
    p.probesize = rndb(v[H::pro_size]);
    b.Probe_number = rnd(v[H::bubpro_number]);
    p.probecolor = rndb(v[H::pro_color]);
    b.calib_A = v[H::bubpro_calibA];
    b.calib_B = v[H::bubpro_calibB];
    return 0;
}

int32_t Tvex::convertheader_flow(const float* v, r_header& h) {
    r_probe& p = h.headerprobe;
    r_floprobe& f = p.floprobe;
    p.temp_probe = v[H::temp_pro];
    p.probecolor = rndb(v[H::pro_color]);
    p.probesize = rndb(v[H::pro_size]);
    f.number = rnd(v[H::flopro_number]);
    f.swver = rnd(v[H::flopro_SWVer]);
    f.HWver = rnd(v[H::flopro_HWVer]);
    f.flowvalue = v[H::flopro_flow];
    f.zeroadj = v[H::flopro_zeroadj];
    f.largestBub = v[H::flopro_largestBub];
    f.Deverr = v[H::flopro_Deverr];
    f.measerr = v[H::flopro_measerr];
    f.warning = v[H::flopro_warning];
    f.checksum = v[H::flopro_checksum];
    f.err = {rnd(v[H::flopro_err_valACD]), rnd(v[H::flopro_err_ADC]), rnd(v[H::flopro_err_Att]),
             rnd(v[H::flopro_err_stm])};
    f.errid = {rnd(v[H::flopro_errid_valadc]), rnd(v[H::flopro_errid_adc]),
               rnd(v[H::flopro_errid_att]), rnd(v[H::flopro_errid_stm])};
    f.errzero = {rnd(v[H::flopro_errzero_valadc]), rnd(v[H::flopro_errzero_adc]),
                 rnd(v[H::flopro_errzero_att]), rnd(v[H::flopro_errzero_stm])};
    return 0;
}
