/*
 * Converts a measurement second by second into derived files and opens such files again. After
 * new_ has created them, add_rtc and add_hst take rising seconds: a time-course row is held until
 * a later second arrives, while a histogram row is saved at once. close saves the last rows and
 * appends the tail of the time-course file, which open searches for to learn where the rows end.
 * The range of fstatus tells the two uses apart, so close adds rows and tail only after new_.
 */
#include "u_fileconvert.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "fileview.h"
#include "mv_ostrings.h"
#include "settingvalues.h"
#include "sys.h"
#include "u_blockfile.h"
#include "uc_trx.h"
#include "uc_vexdatacalc.h"

tfileconvert* fileconvert = nullptr;

namespace {

void remove(const std::string& name) {
    std::error_code ec;
    std::filesystem::remove(sys::pathFromCp1252(name), ec);
}

}  // namespace

tfileconvert::tfileconvert()
    : tfilertc(std::make_unique<t_filertc>()),
      tfilehst(std::make_unique<t_filehst>()),
      tfilehst2000(std::make_unique<T_filehst2000>()),
      tfilecmt(std::make_unique<t_filecmt>()) {}

void tfileconvert::set_view(file_view* view) {
    view_ = view;
    tfilertc->set_view(view);
    tfilehst->set_view(view);
    tfilehst2000->set_view(view);
    tfilecmt->set_view(view);
}

void tfileconvert::set_engine(TTrx* engine) {
    engine_ = engine;
    tfilertc->set_engine(engine);
    tfilehst->set_engine(engine);
    tfilehst2000->set_engine(engine);
    tfilecmt->set_engine(engine);
}

// Writes the rows the buffers still hold, but neither saves the time-course row being built nor
// adds the tail with the end marker; close has to run first for that.
tfileconvert::~tfileconvert() {
    flush();
    tfilertc->headfile->fclose();
    tfilehst->headfile->fclose();
    tfilehst2000->headfile->fclose();
    tfilecmt->fcmtbin->fclose();
}

void tfileconvert::save_header(o_header& header) {
    if (blockfile)
        blockfile->save_header(header);
    else
        header.clear();
    header.add("Duration", std::to_string(engine_ ? engine_->duration : 0));
}

int32_t tfileconvert::load_header(o_header& header, int& pos) {
    if (blockfile) blockfile->load_header(header, pos);
    // The engine counts whole seconds, so a stored 12.6 becomes 13. open comes here for each
    // header it could open, and the last one read decides the duration.
    if (engine_)
        engine_->duration = static_cast<int32_t>(std::lround(header.get_value(pos, "Duration")));
    return 0;
}

// Counts failures down from -10 and returns them shifted by 10: with ".his" and ".his2000" not
// created, fstatus is -10 - 4 - 8 = -22 and the result -12. A failure does not stop the creation
// of the other files.
int32_t tfileconvert::new_(const std::string& dat) {
    fstatus = -10;
    errortxt.clear();
    created.clear();
    rtcsums = {};
    // Has to come before the first fnew: rows still held for earlier files would otherwise be
    // written into the new ones.
    resetblocks();
    const bool twins = settingvalues().trx2ascii;
    const auto make = [&](o_header& h, o_fchar& txt, const std::string& name, int32_t failure) {
        remove(name);
        save_header(h);
        // A file made but not written whole (disc full) goes with the others on failure.
        created.push_back(name);
        if (!h.fnew(name)) fstatus -= failure;
        if (twins) {
            if (txt.fnew(name + ".txt")) created.push_back(name + ".txt");
        }
    };
    make(*tfilertc->headfile, *tfilertc->ftxt, dat + ext_tc, 1);
    t_filertc::clear_zeile(tfilertc->zeile);
    // No board has a record in the row yet. A stale mark would make add_rtc subtract a record that
    // was never added to rtcsums.
    tfilertc->belegt = {};
    make(*tfilehst->headfile, *tfilehst->ftxt, dat + ext_hst, 4);
    tfilehst->aktzeile = r_zeilehst{};
    make(*tfilehst2000->headfile, *tfilehst2000->ftxt, dat + ext_hst2000, 8);
    const std::string cmt = dat + ext_cmt;
    if (tfilecmt->fcmtbin->fnew(cmt))
        created.push_back(cmt);
    else
        fstatus -= 16;
    if (twins && tfilecmt->ftxt->fnew(cmt + ".txt")) created.push_back(cmt + ".txt");
    return fstatus + 10;
}

void tfileconvert::track_classes() {
    tracking = true;
    for (auto& s : setclasses) s.fill(0);
}

// The three calls stand before the && because it would skip the later buffers after a first
// failure. The ".his2000" file is absent since its save writes straight to the file.
bool tfileconvert::flush() {
    const bool rtc = tfilertc->out.flush();
    const bool hst = tfilehst->out.flush();
    const bool cmt = tfilecmt->out.flush();
    return rtc && hst && cmt;
}

void tfileconvert::resetblocks() {
    for (t_appendbuffer* b : {&tfilertc->out, &tfilehst->out, &tfilecmt->out}) b->discard();
    for (t_readwindow* w : {&tfilertc->in, &tfilehst->in, &tfilehst2000->in, &tfilecmt->in})
        w->reset();
}

void tfileconvert::delete_created() {
    for (const std::string& name : created) remove(name);
    created.clear();
}

int32_t tfileconvert::open(const std::string& dat) {
    fstatus = 10;
    created.clear();
    resetblocks();
    if (engine_) engine_->allchavar.loading = true;
    // Time course: its rows end at the end marker.
    t_filertc& rtc = *tfilertc;
    rtc.posi = 0;
    rtc.zeile.sectime = 0;
    if (rtc.headfile->fopen(dat + ext_tc)) {
        int pos = 0;
        load_header(*rtc.headfile, pos);
        rtc.posistart = static_cast<int32_t>(rtc.headfile->startdata);
        // Stays 0 when no marker is found, which makes rowcount report no rows although the file
        // is open.
        rtc.posiend = 0;
        ufile& f = rtc.headfile->ff;
        const int64_t size = f.filesize();
        const int64_t from = size - 4883 + 1;
        bool found = false;
        for (int64_t i = 0; i <= 1000 && !found; ++i) {
            const int64_t at = from + i;
            // In a short file the first positions lie in the header or even below 0; they are
            // passed over without ending the search.
            if (at < rtc.posistart || at + 6 > size) continue;
            uint8_t m[6];
            if (f.seek(at) && f.blockread(m, 6) == 6 &&
                std::equal(m, m + 6, hst_block_const.begin())) {
                rtc.posiend = static_cast<int32_t>(at);
                found = true;
            }
        }
        if (!found) fstatus += 2;
    } else {
        fstatus += 1;
    }
    if (!tfilecmt->fcmtbin->fopen(dat + ext_cmt)) fstatus += 8;
    const auto openhst = [&](t_filehst& h, const std::string& name, int32_t failure) {
        h.posi = h.posistart = h.posiend = 0;
        h.aktzeile.sectime = 0;
        if (!h.headfile->fopen(name)) {
            fstatus += failure;
            return;
        }
        int pos = 0;
        load_header(*h.headfile, pos);
        h.posistart = static_cast<int32_t>(h.headfile->startdata);
        h.posiend = static_cast<int32_t>(h.headfile->ff.filesize());
    };
    openhst(*tfilehst, dat + ext_hst, 4);
    openhst(*tfilehst2000, dat + ext_hst2000, 16);
    return fstatus - 10;
}

void tfileconvert::close() {
    // True only after new_: open leaves 10 or more and an idle object has 0. The lower bound
    // admits failures that add up to 10 at most, such as ".tc" and ".his2000" with 9.
    if (fstatus >= -20 && fstatus <= -10 && engine_) {
        const int32_t s = tfilertc->zeile.sectime;
        // The first call moves on to second s + 1 and thereby saves the row of second s. The row
        // of s + 1 is only begun and never written.
        for (int32_t c = 0; c < 3; ++c) add_rtc(s + 1, c);
        // Saves what the per-second histograms still hold and adds it to the whole-measurement
        // sums. The tail below stores those sums, so this has to come first.
        add_hst(s + 1);
        // The tail goes directly to the end of the file; rows still in the buffer would land
        // behind the marker, where they are not counted as rows.
        flush();
        ufile& f = tfilertc->headfile->ff;
        if (tfilertc->headfile->is_open() && f.seek(f.filesize())) {
            f.blockwrite(hst_block_const.data(), int64_t(hst_block_const.size()));
            for (int32_t b = 0; b < 3; ++b) {
                // The histograms in board order: the channel of that board, else the slot's.
                Tvexdatacalc* ch = engine_->boardchannels[static_cast<size_t>(b)];
                for (Tvexdatacalc* c : engine_->boardchannels)
                    if (c && c->vex && c->vex->rnr.bid == b) ch = c;
                // Zeroed so that a missing channel still takes its full space and the next board's
                // block stays where load_hst4tc reads it.
                uint8_t bytes[2 * hidraw_len] = {};
                if (ch)
                    for (size_t k = 0; k < 203; ++k) {
                        filebytes::put_f32(bytes + 4 * k, ch->all_rhidraw.hidrawbub[k]);
                        filebytes::put_f32(bytes + hidraw_len + 4 * k,
                                           ch->all_rhidraw.hidrawvol[k]);
                    }
                f.blockwrite(bytes, 2 * hidraw_len);
            }
        }
    }
    flush();
    resetblocks();
    tracking = false;
    for (auto& c : setclasses) c.fill(0);
    tfilertc->headfile->fclose();
    tfilertc->ftxt->fclose();
    tfilehst->headfile->fclose();
    tfilehst->ftxt->fclose();
    tfilehst2000->headfile->fclose();
    tfilehst2000->ftxt->fclose();
    tfilecmt->fcmtbin->fclose();
    tfilecmt->ftxt->fclose();
    fstatus = 0;
    if (errortxt.size() > 500) errortxt = "to many time errors;";
    if (!errortxt.empty())
        if (view_) view_->error(false, errortxt);
    errortxt.clear();
}

// Puts one channel's record into the row being built. With the row at second 7, a call for 10
// saves row 7 and starts row 10, writing nothing for 8 and 9. A later call for 9 returns -1 and
// changes neither row nor sums. If saving fails, the new record is still taken.
int32_t tfileconvert::add_rtc(int32_t s, int32_t channel) {
    if (!engine_ || channel < 0 || channel > 2) return -1;
    Tvexdatacalc& ch = *engine_->boardchannels[static_cast<size_t>(channel)];
    t_filertc& f = *tfilertc;
    int32_t result = 0;
    if (f.zeile.sectime < s)
        result = f.save();
    else if (s < f.zeile.sectime)
        result = -1;
    // A board number outside the slots takes the channel's own position.
    const uint8_t bid =
        ch.vex && ch.vex->rnr.bid <= 2 ? ch.vex->rnr.bid : static_cast<uint8_t>(channel);
    if (result >= 0) {
        f.zeile.sectime = s;
        if (ch.rtc.rbub.num >= 0) {
            // The counters gathered since the last accepted record replace the record's own
            // values. They are zeroed below only on acceptance, so a rejected call leaves them for
            // the next one.
            ch.rtc.rbub.over = static_cast<float>(ch.tmp_hiover);
            ch.rtc.rbub.num = static_cast<float>(ch.tmp_hinum);
            ch.rtc.rbub.vol = ch.tmp_hivol;
        }
        // A second record of the same second and board replaces the first one in the row.
        const auto sum = [this, bid](const r_tc& r, double sign) {
            if (r.rbub.num == ut_quen::nanbub) return;
            rtcsums[bid][0] += sign * r.rbub.over;
            rtcsums[bid][1] += sign * r.rbub.num;
            rtcsums[bid][2] += sign * r.rbub.vol;
        };
        // With a record of 12 bubbles and then one of 5 for the same second and board, the sum
        // goes +12, -12, +5 and ends at 5. The old record must be subtracted before it is
        // overwritten.
        if (f.belegt[bid]) sum(f.zeile.rtcarr[bid], -1);
        sum(ch.rtc, 1);
        f.zeile.rtcarr[bid] = ch.rtc;
        f.belegt[bid] = true;
        ch.tmp_hinum = ch.tmp_hiover = 0;
        ch.tmp_hivol = 0;
    }
    if (result != 0)
        errortxt += "\rtime=" + std::to_string(s) + file_tz + "bid=" + std::to_string(bid) +
                    file_tz + "tc convert: " + (result == -1 ? "time to small" : "exception");
    return result;
}

void tfileconvert::set_hiallsums() {
    if (!engine_) return;
    for (size_t i = 0; i < 3; ++i) {
        Tvexdatacalc* ch = engine_->boardchannels[i];
        if (!ch) continue;
        const size_t b = ch->vex && ch->vex->rnr.bid <= 2 ? ch->vex->rnr.bid : i;
        ch->hiall[ut_quen::his_over] = static_cast<float>(rtcsums[b][0]);
        ch->hiall[ut_quen::his_count] = static_cast<float>(rtcsums[b][1]);
        ch->hiall[ut_quen::his_vol] = static_cast<float>(rtcsums[b][2]);
    }
}

// Folds the 1-um counts of one second into a row and into the channel's sums, then saves the row.
// Seconds may repeat but not fall: a repeated second gives a second row, an earlier one returns
// -1.
int32_t tfileconvert::add_hst(int32_t s) {
    if (!engine_) return -2;
    t_filehst& h = *tfilehst;
    int32_t result = 0;
    int32_t board = 0;
    if (s < h.aktzeile.sectime) {
        result = -1;
    } else {
        h.aktzeile.sectime = s;
        for (size_t i = 0; i < 3 && result == 0; ++i) {
            try {
                Tvexdatacalc& ch = *engine_->boardchannels[i];
                Tvex& vex = *ch.vex;
                const size_t b = vex.rnr.bid <= 2 ? vex.rnr.bid : i;
                board = static_cast<int32_t>(b);
                const int32_t limit = ut_quen::overrangesize(vex.rheaderakt.headerprobe.probesize);
                ch.sel_rhidraw.hidrawbub.fill(0);
                ch.sel_rhidraw.hidrawvol.fill(0);
                // The classes in rising order, as the scan of all of them visits them (the
                // sums keep their order).
                const std::array<uint64_t, 32>& set = setclasses[i];
                size_t word = 0;
                uint64_t bits = tracking ? set[0] : ~uint64_t{0};
                for (;;) {
                    while (bits == 0 && ++word < set.size())
                        bits = tracking ? set[word] : ~uint64_t{0};
                    if (bits == 0) break;
                    // The lowest set bit gives the class: bit 9 of word 2 is 64 * 2 + 9 = 137,
                    // which belongs to the 10-um class 13.
                    const int32_t j = static_cast<int32_t>(
                        64 * word + static_cast<size_t>(__builtin_ctzll(bits)));
                    bits &= bits - 1;
                    if (j > 2000) break;
                    const float c = vex.hisec[static_cast<size_t>(j)];
                    if (c == 0) continue;
                    double f = 0;
                    size_t k = 0, g = 0;
                    if (j < limit) {
                        f = classVolume(j);
                        k = static_cast<size_t>(j / 10);
                        g = static_cast<size_t>(j);
                    } else {
                        // From the limit on, a bubble counts with the volume of the limit class,
                        // however large its own class is, and gathers in cell 201 of the row and
                        // cell 2001 of hiall.
                        f = classVolume(limit);
                        k = 201;
                        g = 2001;
                    }
                    ch.hiall[g] += c;
                    h.aktzeile.hinumsec[b][k] += static_cast<float>(roundHalfAway(c));
                    // The row takes the volume unrounded and the count rounded; the sums below do
                    // the opposite, so adding up rows need not reproduce them exactly.
                    h.aktzeile.hivolsec[b][k] += static_cast<float>(c * f);
                    ch.all_rhidraw.hidrawbub[k] += c;
                    ch.sel_rhidraw.hidrawbub[k] += c;
                    const auto v = static_cast<float>(roundHalfAway(c * f));
                    ch.all_rhidraw.hidrawvol[k] += v;
                    ch.sel_rhidraw.hidrawvol[k] += v;
                }
                // This over-range count goes into the sums only; the saved row does not contain
                // it.
                ch.all_rhidraw.hidrawbub[201] += vex.hisec[ut_quen::his_over];
                ch.sel_rhidraw.hidrawbub[201] += vex.hisec[ut_quen::his_over];
            } catch (...) {
                result = -2;
            }
        }
        if (result == 0) result = h.save();
    }
    // Runs whatever the result was, so the counts of a rejected or failed second are dropped and
    // do not slip into the next row.
    h.aktzeile = r_zeilehst{};
    h.aktzeile.sectime = s;
    for (size_t i = 0; i < 3; ++i) {
        Tvexdatacalc* ch = engine_->boardchannels[i];
        if (!ch || !ch->vex) continue;
        auto& hs = ch->vex->hisec;
        if (tracking) {
            for (size_t w = 0; w < setclasses[i].size(); ++w)
                for (uint64_t bits = setclasses[i][w]; bits; bits &= bits - 1) {
                    const size_t c = 64 * w + static_cast<size_t>(__builtin_ctzll(bits));
                    if (c < hs.size()) hs[c] = 0;
                }
            std::fill(hs.begin() + 2001, hs.end(), 0.0f);
        } else {
            hs.fill(0);
        }
        setclasses[i].fill(0);
    }
    if (result != 0)
        errortxt += "\rtime=" + std::to_string(s) + file_tz + "bid=" + std::to_string(board) +
                    file_tz + "his convert: " +
                    (result == -2   ? "exception "
                     : result == -1 ? "time to small"
                                    : "error saving his file");
    return result;
}
