/*
 * Stores and reads histograms in rows of fixed length, so that a row's position follows from its
 * index. Saved rows go through an append buffer, and reads go through a window that is reset when
 * the file grows or is opened again. A range of seconds is summed by searching for its first row,
 * adding rows up to its last second and handing the sums to the channels. The whole-measurement
 * file has no rows: it holds one block per channel, written and read directly.
 */
#include "u_filehst.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "fileview.h"
#include "mv_ostrings.h"
#include "mvtools.h"
#include "u_filertc.h"
#include "uc_trx.h"
#include "uc_vexdatacalc.h"

using namespace filebytes;

namespace {

// The classes of a row lie in memory in the file's order and, on a little-endian machine,
// with its bytes.
static_assert(sizeof(r_zeilehst::hinumsec) == 3 * hst_classes * 4 &&
              sizeof(r_zeilehst::hivolsec) == 3 * hst_classes * 4);
// Chooses between copying the arrays whole and converting value by value. Both ways have to give
// the same bytes, so a change to the row layout must be made in both branches.
constexpr bool kFileOrder = std::endian::native == std::endian::little;

std::string fixed(double v, int precision, int digits) {
    return floatToStrFixed(v, precision, digits, '.');
}

}  // namespace

t_filehst::t_filehst()
    : headfile(std::make_unique<o_header>()), ftxt(std::make_unique<o_fchar>()) {}

t_filehst::~t_filehst() = default;

// Needs room for 4876 bytes at p: the second, 2436 bytes of counts, then the volumes from byte
// 2440 on. Within a part the boards follow each other, so the count of board 1, class 13 lies at 4
// + 4 * (203 + 13) = 868.
void t_filehst::row2bytes(const r_zeilehst& row, uint8_t* p) {
    put_i32(p, row.sectime);
    uint8_t* q = p + 4;
    if constexpr (kFileOrder) {
        std::memcpy(q, row.hinumsec.data(), sizeof row.hinumsec);
        std::memcpy(q + sizeof row.hinumsec, row.hivolsec.data(), sizeof row.hivolsec);
        return;
    }
    for (const auto* part : {&row.hinumsec, &row.hivolsec})
        for (const auto& board : *part)
            for (float v : board) {
                put_f32(q, v);
                q += 4;
            }
}

void t_filehst::bytes2row(const uint8_t* p, r_zeilehst& row) {
    row.sectime = get_i32(p);
    const uint8_t* q = p + 4;
    if constexpr (kFileOrder) {
        std::memcpy(row.hinumsec.data(), q, sizeof row.hinumsec);
        std::memcpy(row.hivolsec.data(), q + sizeof row.hinumsec, sizeof row.hivolsec);
        return;
    }
    for (auto* part : {&row.hinumsec, &row.hivolsec})
        for (auto& board : *part)
            for (float& v : board) {
                v = get_f32(q);
                q += 4;
            }
}

// Classes 1 to 199 count as in range and 200 to 202 as over range. Class 0 enters neither sum but
// does appear in the list of counts at the end.
std::string t_filehst::twinline(const r_zeilehst& row, int32_t j) {
    const auto& num = row.hinumsec[static_cast<size_t>(j)];
    const auto& vol = row.hivolsec[static_cast<size_t>(j)];
    double numin = 0, numover = 0, volin = 0, volover = 0;
    for (size_t k = 1; k <= 199; ++k) {
        numin += num[k];
        volin += vol[k];
    }
    for (size_t k = 200; k <= 202; ++k) {
        numover += num[k];
        volover += vol[k];
    }
    std::string s = std::to_string(row.sectime) + tz + std::to_string(j) + tz;
    s += std::string("numin, numover, volin, volover") + tz;
    s += fixed(numin, 6, 0) + tz + fixed(numover, 6, 0) + tz + fixed(volin, 6, 2) + tz +
         fixed(volover, 6, 2) + tz;
    s += std::string("hst") + tz;
    for (float v : num) s += fixed(v, 6, 0) + tz;
    return s;
}

int32_t t_filehst::save() {
    try {
        uint8_t bytes[zeilehst_len];
        row2bytes(aktzeile, bytes);
        // The window may hold bytes read before this row existed, so it is dropped before the file
        // grows.
        in.reset();
        if (!out.add(*headfile, bytes, static_cast<size_t>(soz))) return 1;
        if (ftxt->is_open())
            for (int32_t j = 0; j < 3; ++j) ftxt->fwriteln(twinline(aktzeile, j));
        return 0;
    } catch (...) {
        return 1;
    }
}

void t_filehst::clear_selzeilen() {
    selzeilen = r_zeilehst{};
    vlenge = hst_classes;
    sofnum = sofvol = 4;
}

void t_filehst::add_selzeilen(const r_zeilehst& row) {
    for (size_t b = 0; b < 3; ++b)
        for (size_t k = 0; k < static_cast<size_t>(hst_classes); ++k) {
            selzeilen.hinumsec[b][k] += row.hinumsec[b][k];
            selzeilen.hivolsec[b][k] += row.hivolsec[b][k];
        }
}

// Opens the file again under the name it had before. The window is emptied first because its
// content belongs to the earlier opening, and the row limits are taken anew from the file.
bool t_filehst::reopen() {
    if (headfile->is_open()) return true;
    in.reset();
    if (headfile->fname.empty() || !headfile->fopen(headfile->fname)) return false;
    posistart = static_cast<int32_t>(headfile->startdata);
    posiend = static_cast<int32_t>(headfile->ff.filesize());
    return true;
}

// The division drops an incomplete last row: with 9852 bytes of data, 9852 / 4876 gives 2 rows and
// the remaining 100 bytes are ignored.
int32_t t_filehst::rowcount() const {
    const int32_t n = (posiend - posistart) / soz;
    return posiend > posistart && n > 0 ? n : 0;
}

bool t_filehst::read_row(int32_t k, r_zeilehst& row) {
    if (k < 0 || k >= rowcount() || !headfile->is_open()) return false;
    uint8_t bytes[zeilehst_len];
    posi = posistart + k * soz;
    if (!in.read(headfile->ff, posi, bytes, soz)) return false;
    bytes2row(bytes, row);
    posi += soz;
    return true;
}

// Returns a byte position, not a row index. With rows for seconds 0, 5 and 9 and s = 7 it finds
// the row of second 5, which load_range then passes over because it lies before the range. This
// relies on seconds that do not fall from row to row.
int32_t t_filehst::find_start(int32_t s) {
    if (!reopen()) return -1;
    try {
        const int32_t rows = rowcount();
        if (rows == 0) return -4;
        // Seconds rise from row to row: the last row with a second up to s, else the first.
        int32_t lo = 0, hi = rows - 1;
        r_zeilehst row;
        while (lo < hi) {
            // Rounds up because lo = mid must make progress: with lo = 3 and hi = 4, rounding down
            // would give mid = 3 again and again.
            const int32_t mid = lo + (hi - lo + 1) / 2;
            if (!read_row(mid, row)) return -2;
            if (row.sectime <= s)
                lo = mid;
            else
                hi = mid - 1;
        }
        return posistart + lo * soz;
    } catch (...) {
        return -3;
    }
}

// Both ends of the range are included. The loop ends cleanly only at a row past sec_stop, so a
// range reaching to the last row returns 2 although its sums are complete. The channels receive
// the sums on failure too, which are zeros when no start row was found.
int32_t t_filehst::load_range(int32_t sec_start, int32_t sec_stop) {
    clear_selzeilen();
    int32_t result = 0;
    const int32_t start = find_start(sec_start);
    if (start < 0) {
        result = 1;
    } else {
        try {
            r_zeilehst row;
            int32_t k = (start - posistart) / soz;
            while (true) {
                if (!read_row(k, row)) {
                    result = 2;
                    break;
                }
                if (row.sectime >= sec_start && row.sectime <= sec_stop) add_selzeilen(row);
                if (row.sectime > sec_stop) break;
                ++k;
            }
        } catch (...) {
            result = 12;
        }
    }
    if (engine_)
        for (size_t i = 0; i < 3; ++i) {
            Tvexdatacalc* ch = engine_->boardchannels[i];
            if (!ch) continue;
            for (size_t j = 0; j < static_cast<size_t>(hst_classes); ++j) {
                ch->sel_rhidraw.hidrawbub[j] = selzeilen.hinumsec[i][j];
                ch->sel_rhidraw.hidrawvol[j] = selzeilen.hivolsec[i][j];
            }
        }
    if (view_) view_->wait_hide();
    return result;
}

// Appends one block of 8044 bytes per channel at the file end. A missing channel is written as
// zeros, so the blocks keep their places. Calling it twice adds a second set, while load reads
// from just after the header.
int32_t T_filehst2000::save() {
    try {
        if (!engine_ || !headfile->is_open()) return 1;
        ufile& f = headfile->ff;
        if (!f.seek(f.filesize())) return 1;
        for (Tvexdatacalc* ch : engine_->boardchannels) {
            uint8_t bytes[hst2000_len] = {};
            if (ch)
                for (size_t i = 0; i < ch->hiall.size(); ++i) put_f32(bytes + 4 * i, ch->hiall[i]);
            if (f.blockwrite(bytes, hst2000_len) != hst2000_len) return 1;
        }
        if (ftxt->is_open()) {
            ftxt->fwriteln(std::string("x") + tz + "CH1" + tz + "CH2" + tz + "CH3");
            for (size_t i = 0; i < static_cast<size_t>(ut_quen::hiseclen); ++i) {
                std::string s = std::to_string(i) + tz;
                for (Tvexdatacalc* ch : engine_->boardchannels)
                    s += fixed(ch ? ch->hiall[i] : 0.0f, 6, 0) + tz;
                ftxt->fwriteln(s);
            }
        }
        return 0;
    } catch (...) {
        return 1;
    }
}

int32_t T_filehst2000::load() {
    try {
        if (!engine_ || !headfile->is_open()) return 1;
        ufile& f = headfile->ff;
        if (!f.seek(headfile->startdata)) return 1;
        int32_t result = 0;
        for (Tvexdatacalc* ch : engine_->boardchannels) {
            if (!ch) continue;
            ch->hiall.fill(0);
            uint8_t bytes[hst2000_len] = {};
            const int64_t got = f.blockread(bytes, hst2000_len);
            // A short block is reported with 1, but the whole values it contains are still taken;
            // the cells after them stay at the zeros filled in above.
            if (got != hst2000_len) result = 1;
            for (int64_t j = 0; j + 4 <= got; j += 4)
                ch->hiall[static_cast<size_t>(j / 4)] = get_f32(bytes + j);
        }
        return result;
    } catch (...) {
        return 1;
    }
}
