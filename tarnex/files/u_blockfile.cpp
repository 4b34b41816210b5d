/*
 * Stores a measurement as a text header followed by fixed-length blocks, and turns such a file
 * into the derived files that get loaded and shown. On writing, a block is built in blockarray by
 * set_kennung and the work_ methods, then write_it frames it and puts it in the file, keeping a
 * board's second whole. On reading, convert2pp walks the blocks, gathers histograms per second in
 * the engine's channels and hands the rows to fileconvert. load opens these derived files and
 * converts again where they are absent, broken or made with another display threshold. blockarray,
 * posi and lasterr are shared by nearly all methods, so one block is handled at a time.
 */
#include "u_blockfile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numbers>

#include "commentview.h"
#include "fileview.h"
#include "mv_ostrings.h"
#include "mv_otimer.h"
#include "mvtools.h"
#include "settingvalues.h"
#include "sys.h"
#include "u_fileconvert.h"
#include "uc_db.h"
#include "uc_trx.h"
#include "uc_vexdatacalc.h"

// Version of the header read last by load_header. work_rtc picks its reading layout from it, so a
// header has to be loaded before time-course blocks are read.
float ablockfileversion = 0;
Tblockfile* blockfile = nullptr;

// Registered in measurefile_entry at the end, so lower layers reach the block file without
// including this unit. The pointer is read at each call and is null until blockfile has been set.
static measure_file* fill_measurefile() {
    return blockfile;
}

namespace {

// Frame bytes of a block: 0xFA (250) twice in front and 0xFE (254) three times behind, so 500 +
// 762 = 1262 is the sum check_it expects.
constexpr uint8_t kStart = 0xFA;
constexpr uint8_t kEnd = 0xFE;
constexpr int32_t kMarkerSum = 2 * kStart + 3 * kEnd;  // 1262
constexpr int32_t kPayloadEnd = 61;                    // first byte of the end marker

}  // namespace

// Volume of a ball of diameter d. With d in µm the factor 1e-6 gives nanolitres: d = 100 yields
// about 0.5236.
double ballVolume(double d) {
    return std::numbers::pi / 6.0 * d * d * d * 1e-6;
}

namespace {
// Volumes of the whole-number classes 0 to 2010, the range get_hst accepts, so that the per-bubble
// loop needs no computation.
const std::array<double, 2011> classVolumes = [] {
    std::array<double, 2011> v{};
    for (size_t k = 0; k < v.size(); ++k) v[k] = ballVolume(static_cast<double>(k));
    return v;
}();
}  // namespace

// Classes outside the table are computed directly, so a caller gets the same formula for any c.
double classVolume(int32_t c) {
    return c >= 0 && c <= 2010 ? classVolumes[static_cast<size_t>(c)] : ballVolume(c);
}

Tblockfile::Tblockfile() : fheader(std::make_unique<o_header>()) {}

Tblockfile::~Tblockfile() {
    close();
}

// Without a view the message is dropped; the callers carry the failure in their return value or in
// lasterr as well.
void Tblockfile::tell(bool modal, const std::string& text) const {
    if (view_) view_->error(modal, text);
}

// The bookkeeping of failed writes belongs to one file. It is reset here, as otherwise seconds
// lost in the previous file would be written into the new one as warnings. The header is filled
// before fnew creates the file.
bool Tblockfile::new_(const std::string& dat) {
    writeerror_shown = false;
    notstored_from = notstored_to = -1;
    room_end = 0;
    unit_ = {};
    for (std::vector<int32_t>& l : lost_) l.clear();
    notstored_.fill({-1, -1});
    save_header(*fheader);
    return fheader->fnew(dat);
}

// Returns the position of the first block, or -1 when the file does not open; convert2pp takes
// anything below 1 as a failure.
int64_t Tblockfile::open(const std::string& dat) {
    if (!fheader->fopen(dat)) return -1;
    int pos = 0;
    return load_header(*fheader, pos);
}

void Tblockfile::close() {
    if (fheader) fheader->fclose();
}

// Fills h from the engine, the settings and the patient record. Without an engine it states three
// boards, not simulated, start 0. load_header looks the entries up by name, so a changed name has
// to change in both methods.
void Tblockfile::save_header(o_header& h) {
    h.clear();
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", double(blockfileversion));
    h.add("Blockfileversion", text);
    h.add("Devanz", std::to_string(engine_ ? engine_->anzdev : 3));
    h.add("Simulated", engine_ && engine_->allchavar.simulated ? "1" : "0");
    const double start = engine_ ? engine_->allchavar.abs_startdatetime : 0.0;
    h.add("AbsStartDateTime_String", dateToStr(start) + " " + timeToStr(start));
    h.add("AbsStartDateTime_Value", floatToStr(start));
    // Thresholds are stored as whole numbers. load rounds the current display threshold the same
    // way before comparing, so 10.3 and 10 count as equal.
    const auto rounded = [](float v) { return std::to_string(std::lround(v)); };
    const r_settingvalues sv = settingvalues();
    h.add("Thresh meas", rounded(sv.thresh_measure));
    h.add("Thresh disp", rounded(sv.thresh_display));
    if (PatDB) PatDB->write_fileheader(h);
    if (engine_)
        for (int32_t k = 0; k < engine_->anzdev && k < 3; ++k)
            engine_->boardchannels[static_cast<size_t>(k)]->write_probeheader(h);
}

// Takes the header's values over into the engine, the patient record and the two tmp_thresh
// variables. The lookups share pos and follow the order in which save_header adds the entries. It
// serves the header of an ".hst2000" style file too, as load_hst2000 passes its own.
int64_t Tblockfile::load_header(o_header& h, int& pos) {
    const int64_t first = h.startdata;
    ablockfileversion = static_cast<float>(h.get_value(pos, "BlockFileVersion"));
    const auto rounded = [&](const char* name) { return std::lround(h.get_value(pos, name)); };
    const long devanz = rounded("Devanz");
    if (engine_) {
        // A board count outside the slots leaves all three slots.
        engine_->anzdev = devanz >= 1 && devanz <= 3 ? static_cast<int32_t>(devanz) : 3;
        engine_->allchavar.simulated = rounded("Simulated") == 1;
        const double start = h.get_value(pos, "AbsStartDateTime_Value");
        engine_->allchavar.abs_startdatetime = start;
        // The fraction of the day in seconds: a start value ending in .25 gives 0.25 * 86400 =
        // 21600, which is six o'clock.
        engine_->allchavar.abs_offsettime =
            static_cast<float>((start - std::floor(start)) * 86400.0);
    }
    tmp_threshmeasure = static_cast<int32_t>(rounded("Thresh meas"));
    tmp_threshdisplay = static_cast<int32_t>(rounded("Thresh disp"));
    if (PatDB) PatDB->read_fileheader(h, pos);
    if (engine_)
        for (int32_t k = 0; k < engine_->anzdev; ++k)
            engine_->boardchannels[static_cast<size_t>(k)]->read_probeheader(h, &pos);
    return first;
}

// ---- blocks ----------------------------------------------------------------------------------

int32_t Tblockfile::set_kennung(int32_t kind, int32_t board, int32_t second) {
    // Begins a new block: the clearing keeps bytes of the previous block out of unused payload.
    // Kind and board then share byte 2 as kind + chasize * board, which get_kennung splits by
    // division and remainder, so a kind must stay below chasize. Any board above 2 becomes 3,
    // meaning all boards.
    blockarray.fill(0);
    lasterr = 0;
    if (board > 2) board = 3;
    const int32_t b = kind + chasize * board;
    if (b > 255) {
        tell(false, "Byte groesser als 255");
        lasterr = 1;
        posi = -1;
        return lasterr;
    }
    blockarray[2] = static_cast<uint8_t>(b);
    const auto s = static_cast<uint32_t>(second);
    // The second goes into bytes 3 to 6, lowest byte first, whatever the machine's byte order: 300
    // (0x12C) is stored as 2C 01 00 00.
    for (int i = 0; i < 4; ++i) blockarray[3 + i] = static_cast<uint8_t>(s >> (8 * i));
    posi = posi_start;
    return lasterr;
}

// Splits the head of blockarray and sets posi to the start of the payload. It also resets lasterr,
// so an earlier error has to be looked at before this call.
int32_t Tblockfile::get_kennung(int32_t& kind, int32_t& board, int32_t& second) {
    board = blockarray[2] / chasize;
    kind = blockarray[2] % chasize;
    uint32_t s = 0;
    for (int i = 0; i < 4; ++i) s |= uint32_t(blockarray[3 + i]) << (8 * i);
    second = static_cast<int32_t>(s);
    posi = posi_start;
    lasterr = 0;
    // Board 3 stands for all boards and comes back as -1, a larger number as -2. Neither may be
    // used as an index into the channels before it is mapped to a real board.
    if (board == 3) {
        board = -1;
        lasterr = -1;
    } else if (board > 3) {
        board = -2;
        lasterr = -2;
    }
    return lasterr;
}

// The one bounds check for payload access in both directions. A value must lie between posi_start
// and the end marker; otherwise nothing is copied and pos stays. On success pos moves behind the
// value, so successive calls read or write successive fields.
int32_t Tblockfile::work_value(bool get, int32_t& pos, int32_t n, uint8_t* p) {
    if (pos < posi_start || pos + n > kPayloadEnd) {
        tell(false, "error beim aussortieren aus blockarray");
        return 1;
    }
    for (int32_t i = 0; i < n; ++i) {
        if (get)
            p[i] = blockarray[static_cast<size_t>(pos + i)];
        else
            blockarray[static_cast<size_t>(pos + i)] = p[i];
    }
    pos += n;
    return 0;
}

// Carries a float as its 32-bit pattern, lowest byte first: 1.0 (0x3F800000) becomes 00 00 80 3F.
// When the read fails, v keeps its value.
int32_t Tblockfile::work_single(bool get, int32_t& pos, float& v) {
    uint8_t b[4];
    const uint32_t bits = std::bit_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(bits >> (8 * i));
    const int32_t r = work_value(get, pos, 4, b);
    if (r == 0 && get) {
        uint32_t x = 0;
        for (int i = 0; i < 4; ++i) x |= uint32_t(b[i]) << (8 * i);
        v = std::bit_cast<float>(x);
    }
    return r;
}

int32_t Tblockfile::work_byte(bool get, int32_t& pos, uint8_t& v) {
    return work_value(get, pos, 1, &v);
}

// A text takes capacity + 1 bytes whatever its length: a length byte, the characters, then zeros.
// The fields behind it therefore stay at fixed places. Longer text is cut to capacity.
int32_t Tblockfile::work_text(bool get, int32_t& pos, std::string& text, size_t capacity) {
    std::string bytes(capacity + 1, '\0');
    if (!get) {
        const size_t n = std::min(text.size(), capacity);
        bytes[0] = static_cast<char>(n);
        text.copy(bytes.data() + 1, n);
    }
    const int32_t r = work_value(get, pos, static_cast<int32_t>(bytes.size()),
                                 reinterpret_cast<uint8_t*>(bytes.data()));
    if (r == 0 && get) {
        // A damaged length byte cannot reach past the field.
        const size_t n = std::min<size_t>(static_cast<uint8_t>(bytes[0]), capacity);
        text.assign(bytes.data() + 1, n);
    }
    return r;
}

// One bubble entry of four bytes: the class, then the running number, each 16 bits with the low
// byte first. Class 300 with number 2 gives 2C 01 02 00. get_hst decodes the same layout itself,
// so both must change together.
int32_t Tblockfile::work_blase(int32_t, bool get, int32_t& pos, uint16_t& pclass,
                               uint16_t& pnumber) {
    uint8_t b[4] = {static_cast<uint8_t>(pclass), static_cast<uint8_t>(pclass >> 8),
                    static_cast<uint8_t>(pnumber), static_cast<uint8_t>(pnumber >> 8)};
    const int32_t r = work_value(get, pos, 4, b);
    if (r == 0 && get) {
        pclass = static_cast<uint16_t>(b[0] | b[1] << 8);
        pnumber = static_cast<uint16_t>(b[2] | b[3] << 8);
    }
    return r;
}

// A board's second (its histogram blocks, the warnings written meanwhile and its time-course
// block) is whole in the file or not there: a block that cannot be written cuts the file back
// to where that second began, and the rest of the second is not written. Once writing works
// again, the seconds not stored get their "data lost" warnings, as a gap in the run does.
int32_t Tblockfile::write_it() {
    // The markers are set only now, after the payload, so a block built by any of the methods gets
    // them here.
    blockarray[0] = blockarray[1] = kStart;
    blockarray[61] = blockarray[62] = blockarray[63] = kEnd;
    ufile& f = fheader->ff;
    const int32_t kind = blockarray[2] % chasize, board = blockarray[2] / chasize;
    uint32_t s = 0;
    for (int i = 0; i < 4; ++i) s |= uint32_t(blockarray[3 + i]) << (8 * i);
    const auto second = static_cast<int32_t>(s);
    const bool opens =
        (kind == 2 || kind == 3) && !(unit_.open && unit_.board == board && unit_.second == second);
    if (opens) {
        // The warnings of the seconds not stored go before any later second, where a reader
        // going through the file meets them in time order; while they do not fit they wait.
        write_lost();
        // The start position is taken after write_lost, so cutting this second back leaves the
        // warnings just written for earlier seconds in the file.
        unit_ = {true, false, board, second, f.filepos(), {}};
    }
    // Kept in a local because the next line may close the unit, while this last block still has to
    // be treated as part of it.
    const bool inunit = unit_.open;
    if (kind == 2) unit_.open = false;  // the time-course block ends the board's second
    // A gap's own warning that is not stored waits with the seconds not stored, whatever
    // made the gap (a restart while the disc is full).
    int32_t marks = -1;
    const bool mark = kind == 1 && board <= 2 && lost_mark(marks);
    // The second has already been cut out of the file, so its remaining blocks are refused. A gap
    // warning among them is remembered, since it reports a different second from the one being
    // dropped.
    if (inunit && unit_.failed) {
        if (mark) lost_[static_cast<size_t>(board)].push_back(marks);
        return lasterr = 1;
    }
    const int64_t at = f.filepos();
    // A short write gives 1 and an exception 2; both go through the same cut back below.
    try {
        lasterr = f.blockwrite(blockarray.data(), blocklen) == blocklen ? 0 : 1;
    } catch (...) {
        lasterr = 2;
    }
    if (lasterr != 0) {
        // Remembers the farthest point the file reached before the cut. If it got to byte 10,000
        // and is cut back to 9,600, a second ending at 9,900 does not yet count as recovery, but
        // one ending at 10,100 does.
        if (f.is_open()) room_end = std::max(room_end, f.filesize());
        const int64_t back = inunit ? unit_.at : at;
        // Removes what was written since the unit or the single block began. The seek is repeated
        // afterwards, so the next write starts there whether or not there was anything to
        // truncate.
        if (f.is_open() && f.filesize() > back && f.seek(back)) f.truncate();
        f.seek(back);
        if (inunit) {
            unit_.failed = true;
            if (unit_.board >= 0 && unit_.board <= 2) {
                // The unit's warnings written so far went with it.
                std::vector<int32_t>& l = lost_[static_cast<size_t>(unit_.board)];
                l.insert(l.end(), unit_.marked.begin(), unit_.marked.end());
                // The second itself joins the list, and write_lost will mark it before the next
                // second that is begun.
                l.push_back(unit_.second);
                not_stored(unit_.board, unit_.second);
            }
        }
        if (mark) lost_[static_cast<size_t>(board)].push_back(marks);
    } else if (mark && inunit) {
        // A warning stored inside an unfinished second may still be cut away with it, so it is
        // noted until the unit is replaced by the next one.
        unit_.marked.push_back(marks);
    }
    if (lasterr != 0) notstored_to = std::max(notstored_to, second);
    // The user learns from which second on the measurement is not stored, and once a board's
    // second is stored whole again beyond the end writing had reached (what fits in the room a
    // second cut back left is no sign that the disc has room again), the whole range that was
    // not.
    if (lasterr != 0 && !writeerror_shown) {
        // One message per outage: the flag suppresses further ones until a whole second has been
        // stored again, or new_ begins another file.
        writeerror_shown = true;
        notstored_from = notstored_to = second;
        const int e = f.last_error();
        tell(false, "error writing: " + fheader->fname +
                        "\rThe measurement is not stored from second " + std::to_string(second) +
                        " on" + (e != 0 ? std::string(" (") + std::strerror(e) + ")" : "") + ".");
    } else if (lasterr == 0 && writeerror_shown && inunit && kind == 2 && f.filepos() > room_end) {
        writeerror_shown = false;
        // Each board's own range: the boards' seconds are written one board after the other,
        // so one board's last second not stored may be one another board has stored, and no
        // one second is where all boards are stored again.
        std::string ranges;
        for (size_t b = 0; b < notstored_.size(); ++b) {
            // Boards appear as letters, index 0 as A. A board that lost seconds 118 to 121 at
            // index 1 reads "board B: seconds 118 to 121"; boards with -1 lost nothing and are
            // left out.
            const auto [from, to] = notstored_[b];
            if (from < 0) continue;
            ranges += std::string("\rboard ") + char('A' + b) + ": seconds " +
                      std::to_string(from) + " to " + std::to_string(to);
        }
        notstored_.fill({-1, -1});
        tell(false, "writing again: " + fheader->fname +
                        "\rThe measurement is stored again; not stored:" + ranges);
    }
    return lasterr;
}

// Tells whether the block in blockarray is a "data lost" warning of a single board, and which
// second it reports. It parses with its own pos but goes through get_kennung, which changes posi
// and lasterr; write_it sets lasterr anew afterwards.
bool Tblockfile::lost_mark(int32_t& lostsecond) {
    int32_t kind = 0, board = 0, second = 0;
    if (get_kennung(kind, board, second) != 0 || kind != 1) return false;
    int32_t pos = posi_start;
    uint8_t warn = 0;
    std::string shrt, txt;
    if (work_byte(true, pos, warn) != 0 || work_text(true, pos, shrt, r_warning::shrtlen) != 0 ||
        work_text(true, pos, txt, r_warning::txtlen) != 0 || txt != "data lost")
        return false;
    lostsecond = second + 1;  // the warning stands at the second before the one lost
    return true;
}

// Widens the board's range to include second. It keeps just the two ends: 5 and then 9 give 5 to
// 9, even if seconds between them were stored.
void Tblockfile::not_stored(int32_t board, int32_t second) {
    auto& [from, to] = notstored_[static_cast<size_t>(board)];
    from = from < 0 ? second : std::min(from, second);
    to = std::max(to, second);
}

// Each second g not stored gets a "data lost" warning at the second before it, as the data
// loop marks a gap; kept while they do not fit.
void Tblockfile::write_lost() {
    ufile& f = fheader->ff;
    // The warnings are built in blockarray, which already holds the block write_it is about to
    // store, so that block is put aside and restored at the end. They go straight to the file,
    // outside write_it's handling of units and failures.
    const std::array<uint8_t, blocklen> pending = blockarray;
    for (size_t b = 0; b < lost_.size(); ++b) {
        std::vector<int32_t>& l = lost_[b];
        if (l.empty()) continue;
        // A second can be noted more than once, by a gap warning and by a failed unit. Sorted and
        // made unique, 7, 5, 7 becomes 5, 7 and leads to warnings at seconds 4 and 6.
        std::sort(l.begin(), l.end());
        l.erase(std::unique(l.begin(), l.end()), l.end());
        const int64_t at = f.filepos();
        bool whole = true;
        for (size_t i = 0; i < l.size() && whole; ++i) {
            std::string shrt = "War", txt = "data lost";
            int32_t pos = posi_start;
            uint8_t warn = 1;
            // Second 0 has none before it, so its warning stands at 0.
            whole = set_kennung(1, static_cast<int32_t>(b), std::max(l[i] - 1, 0)) == 0 &&
                    work_byte(false, pos, warn) == 0 &&
                    work_text(false, pos, shrt, r_warning::shrtlen) == 0 &&
                    work_text(false, pos, txt, r_warning::txtlen) == 0;
            blockarray[0] = blockarray[1] = kStart;
            blockarray[61] = blockarray[62] = blockarray[63] = kEnd;
            try {
                whole = whole && f.blockwrite(blockarray.data(), blocklen) == blocklen;
            } catch (...) {
                whole = false;
            }
        }
        // A board's list is written completely or not at all. After a failure the file is cut back
        // to where this list began and the list is kept whole, so a later try does not store some
        // warnings twice.
        if (whole) {
            l.clear();
        } else {
            if (f.is_open() && f.filesize() > at && f.seek(at)) f.truncate();
            f.seek(at);
        }
    }
    blockarray = pending;
}

// Reads the block at the current file position. The array is cleared first, so after a short read
// the absent end markers are zeros and check_it rejects the block instead of meeting bytes of the
// previous one.
int32_t Tblockfile::read_it() {
    blockarray.fill(0);
    lasterr = 0;
    try {
        if (fheader->ff.blockread(blockarray.data(), blocklen) < blocklen) lasterr = 3;
    } catch (...) {
        lasterr = 4;
    }
    return check_it();
}

// Compares the sum of the five marker bytes. A mismatch sets 5 over an earlier read error; a match
// leaves lasterr as it was, so the caller sees 0 only if reading went well too.
int32_t Tblockfile::check_it() {
    const int32_t sum =
        blockarray[0] + blockarray[1] + blockarray[61] + blockarray[62] + blockarray[63];
    if (sum != kMarkerSum) lasterr = 5;
    return lasterr;
}

// Reads or writes a warning block: flag, short text, long text, in this order for both directions.
// Reading expects get_kennung to have supplied second and board. The first failing step stops the
// rest and its code is returned.
int32_t Tblockfile::work_warn(bool get, r_warning& w, int32_t second, int32_t board) {
    int32_t r = 0;
    int32_t pos = posi_start;
    uint8_t warn = w.warn ? 1 : 0;
    if (get) {
        w.bid = static_cast<uint8_t>(board);
        // The time is held in days: second 43200 gives 0.5.
        w.xtime = static_cast<float>(second / 86400.0);
        r = work_byte(true, pos, warn);
        if (r == 0) w.warn = warn == 1;
        if (r == 0) r = work_text(true, pos, w.shrt, r_warning::shrtlen);
        if (r == 0) r = work_text(true, pos, w.txt, r_warning::txtlen);
        return lasterr = r;
    }
    r = set_kennung(1, board, second);
    if (r == 0) r = work_byte(false, pos, warn);
    if (r == 0) r = work_text(false, pos, w.shrt, r_warning::shrtlen);
    if (r == 0) r = work_text(false, pos, w.txt, r_warning::txtlen);
    if (r == 0) r = write_it();
    return lasterr = r;
}

// One field list serves both directions, so the order of the calls is the file layout. Reading
// takes board and second from the arguments; writing takes them from rtc itself and ends in
// write_it.
int32_t Tblockfile::work_rtc(bool get, r_tc& rtc, int32_t second, int32_t board) {
    int32_t version = 3;
    if (get) {
        rtc = r_tc{};
        uc_vexdata::clearfree_rtc(rtc);
        rtc.rnr.bid = static_cast<uint8_t>(board);
        rtc.time = second;
        // Set before reading because the layout holds a doppler value just for typ 1; with other
        // types -1 remains.
        rtc.rbub.doppler = -1.0f;
        // Versions 1 and 2 have their own layouts, and anything else is read as 3. Writing uses
        // layout 3, whatever file was loaded before.
        const long v = std::lround(ablockfileversion);
        version = v == 1 || v == 2 ? static_cast<int32_t>(v) : 3;
    } else {
        const int32_t r = set_kennung(2, rtc.rnr.bid, rtc.time);
        if (r != 0) return r;
    }
    int32_t pos = posi_start;
    int32_t r = 0;
    // After the first error these helpers do nothing, so no field is taken from a shifted
    // position.
    const auto f = [&](float& x) {
        if (r == 0) r = work_single(get, pos, x);
    };
    const auto b = [&](uint8_t& x) {
        if (r == 0) r = work_byte(get, pos, x);
    };
    b(rtc.rnr.chanr);
    b(rtc.typ);
    // Version 1 carries eight values here, including the running sums, where later versions carry
    // three. The part chosen by typ follows directly, so reading the wrong set would shift it.
    if (version == 1) {
        for (float* x : {&rtc.sum_num, &rtc.sum_vol, &rtc.sum_over, &rtc.temp_stm, &rtc.temp_pro,
                         &rtc.mean_flow, &rtc.failruns, &rtc.r3})
            f(*x);
    } else {
        f(rtc.failruns);
        f(rtc.temp_stm);
        f(rtc.temp_pro);
    }
    if (rtc.typ == 1) {
        f(rtc.rbub.num);
        f(rtc.rbub.vol);
        f(rtc.rbub.over);
        f(rtc.rbub.acc);
        f(rtc.rbub.doppler);
        // The last bubble value came with version 3; a version 2 block ends before it.
        if (version == 3) f(rtc.rbub.scat);
    } else if (rtc.typ == 2) {
        f(rtc.rflow.anz_ok);
        f(rtc.rflow.largestbub);
        f(rtc.rflow.flow);
    }
    if (!get && r == 0) r = write_it();
    return lasterr = r;
}

// Writes a board's histogram of one second as single bubbles: a class cell of 3 at class 40
// becomes the entries (40,0), (40,1), (40,2). The cell his_over is included. It should precede the
// board's time-course block, which closes the second in write_it.
int32_t Tblockfile::save_hisec(int32_t board, int32_t second, const float* hisec) {
    try {
        int32_t count = 0;
        const auto start = [&] {
            set_kennung(3, board, second);
            // The first payload byte is reserved for the entry count, which is known only when the
            // block is flushed.
            posi = posi_start + 1;
            count = 0;
        };
        const auto flush = [&] {
            blockarray[posi_start] = static_cast<uint8_t>(count);
            write_it();
        };
        start();
        for (int32_t i = 0; i <= ut_quen::his_over; ++i) {
            const long n = std::lround(hisec[i]);
            for (long j = 0; j < n; ++j) {
                auto c = static_cast<uint16_t>(i);
                auto k = static_cast<uint16_t>(j);
                work_blase(board, false, posi, c, k);
                ++count;
                // Flushes as soon as another four-byte entry would reach the end marker, then
                // begins a block with the same kind, board and second.
                if (posi + 4 >= 63) {
                    flush();
                    start();
                }
            }
        }
        // When the last entry just filled a block, the fresh one is empty and is not written. A
        // second without bubbles produces no histogram block at all.
        if (count > 0) flush();
        return lasterr = 0;
    } catch (...) {
        return lasterr = 1;
    }
}

int32_t Tblockfile::get_hst(int32_t board) {
    return get_hst(board, settingvalues().thresh_display);
}

// Adds the entries of the histogram block in blockarray to the board's current second, in
// vex.hisec and the tmp_ sums. Several blocks of one second add up, so the caller must have stored
// and cleared the previous second first.
int32_t Tblockfile::get_hst(int32_t board, double thresh) {
    if (!engine_ || board < 0 || board > 2) return lasterr = 1;
    Tvexdatacalc& ch = *engine_->boardchannels[static_cast<size_t>(board)];
    Tvex& vex = *ch.vex;
    int32_t pos = posi_start;
    int32_t n = blockarray[static_cast<size_t>(pos)];
    pos = posi_start + 1;
    if (n > hisec_perblock) {
        // A block holds at most 13 entries; a damaged count is reported once.
        tell(false, "error beim aussortieren aus blockarray");
        n = hisec_perblock;
    }
    const int32_t limit = ut_quen::overrangesize(vex.rheaderakt.headerprobe.probesize);
    // The sums in registers, the entries read straight from the block (the bytes work_blase
    // takes, with its bounds).
    int32_t hiover = ch.tmp_hiover, hinum = ch.tmp_hinum;
    float hivol = ch.tmp_hivol;
    for (int32_t e = 0; e < n; ++e) {
        if (pos < posi_start || pos + 4 > kPayloadEnd) {
            tell(false, "error beim aussortieren aus blockarray");
            break;
        }
        const auto c = static_cast<uint16_t>(blockarray[static_cast<size_t>(pos)] |
                                             blockarray[static_cast<size_t>(pos) + 1] << 8);
        // pos moves on before the class is judged, so a rejected or skipped entry does not put the
        // following ones out of step.
        pos += 4;
        if (c > 2010) {
            tell(false, "size to gro\xDF");
            continue;
        }
        // Classes below the threshold count neither in the histogram nor in the sums: with 20,
        // class 19 is dropped and class 20 kept. Derived files therefore depend on the threshold
        // they were made with.
        if (c < thresh) continue;
        double v = 0;
        if (c < limit) {
            // Asked before the increment: a class is noted when its cell leaves zero, not for each
            // bubble.
            if (fileconvert && vex.hisec[c] == 0)
                fileconvert->note_class(static_cast<size_t>(board), c);
            vex.hisec[c] += 1;
            v = classVolume(c);
        } else {
            // From limit on, a bubble has no class cell of its own. It counts as over range and
            // adds the volume of class limit, whatever its real size; it is part of the total
            // count as well.
            hiover += 1;
            v = classVolume(limit);
        }
        hinum += 1;
        hivol += static_cast<float>(v);
    }
    ch.tmp_hiover = hiover;
    ch.tmp_hinum = hinum;
    ch.tmp_hivol = hivol;
    // The cells behind the classes receive the running totals, not increments, so they are right
    // after each block of the second.
    vex.hisec[ut_quen::his_over] = static_cast<float>(hiover);
    vex.hisec[ut_quen::his_count] = static_cast<float>(hinum);
    vex.hisec[ut_quen::his_vol] = hivol;
    posi = pos;
    return lasterr = 0;
}

// ---- conversion and loading -----------------------------------------------------------------

namespace {

// The error_code form does not throw for file system errors; a name that cannot be examined counts
// as not existing. Names are in code page 1252 and are converted for the file system.
bool exists(const std::string& name) {
    std::error_code ec;
    return std::filesystem::exists(sys::pathFromCp1252(name), ec);
}

void removeFile(const std::string& name) {
    std::error_code ec;
    std::filesystem::remove(sys::pathFromCp1252(name), ec);
}

}  // namespace

// Finds the last second by going backwards from the end, and sets the file back to firstblock for
// the conversion. With ten whole blocks and half a one behind them, k starts at 9.
int32_t Tblockfile::find_duration(int64_t firstblock) {
    int32_t duration = 0;
    ufile& f = fheader->ff;
    const int64_t size = f.filesize();
    // Whole blocks counted from the header end; a cut last block is not one.
    for (int64_t k = (size - firstblock) / blocklen - 1; k >= 0; --k) {
        // An unreadable block ends the search with what has been found so far.
        if (!f.seek(firstblock + k * blocklen) || read_it() != 0) break;
        int32_t kind = 0, board = 0, second = 0;
        // A comment for all boards (board 3) is a block like the others here.
        if (get_kennung(kind, board, second) > 0 || board == -2) break;
        duration = second;
        // Blocks standing at second 0 say nothing about the length, so the search goes on to the
        // block before; if all do, the duration is 0.
        if (second != 0) break;
    }
    f.seek(firstblock);
    return duration;
}

// Makes the derived files from the block file and returns 0 when all of them were written whole.
// It goes through cleanup and closing also after an error, so the wait window is hidden and the
// files are closed in either case.
int32_t Tblockfile::convert2pp(const std::string& dat) {
    if (!engine_ || !fileconvert) return 1;
    // Emptied before anything can fail, because delete_created at the end relies on this list and
    // must not remove files of an earlier conversion.
    fileconvert->created.clear();
    int32_t error = 0;
    bool made = false;  // the derived files were begun
    const int64_t first = open(dat);
    if (first < 1) error = 1;
    if (error == 0) {
        engine_->duration = find_duration(first);
        try {
            if (PatDB && PatDB->pactrec && PatDB->pactrec->note.empty()) {
                // An empty note is filled with the duration in brackets and stored. An exception
                // here is swallowed, since the conversion does not depend on the note.
                PatDB->pactrec->note =
                    "[" + mvtools::ostr->durationstr(true, engine_->duration / 86400.0) + "]";
                PatDB->setrec(*PatDB->pactrec);
            }
        } catch (...) {
        }
        error = fileconvert->new_(dat);
        made = true;
    }
    o_timer ptimer;
    ptimer.init(300);
    if (view_) view_->wait_show("Moment please", "Measurement convert");
    t_filertc::clear_zeile(fileconvert->tfilertc->zeile);
    // The per-second histograms may still hold the last second of a measurement.
    for (Tvexdatacalc* ch : engine_->boardchannels) {
        ch->tmp_hinum = ch->tmp_hiover = 0;
        ch->tmp_hivol = 0;
        if (ch->vex) ch->vex->hisec.fill(0);
    }
    // The second whose histogram is being gathered in the channels.
    int32_t hsec = 0;
    fileconvert->track_classes();
    // Read once, so the whole file is filtered with one threshold.
    const double thresh = settingvalues().thresh_display;
    if (error == 0) {
        ufile& f = fheader->ff;
        const int64_t size = f.filesize();
        // The blocks are read in large pieces, each piece with one read; a cut last block
        // reads short as it did alone.
        std::vector<uint8_t> piece(size_t{1} << 20);
        int64_t pieceat = first, piecelen = 0;
        int64_t at = first;
        while (at < size) {
            try {
                if (at >= pieceat + piecelen) {
                    pieceat = at;
                    // A failed seek counts as an empty piece and ends the loop.
                    piecelen = f.seek(at)
                                   ? f.blockread(piece.data(), static_cast<int64_t>(piece.size()))
                                   : 0;
                    if (piecelen <= 0) break;
                }
                const int64_t got = std::min<int64_t>(blocklen, pieceat + piecelen - at);
                blockarray.fill(0);
                std::copy_n(piece.data() + (at - pieceat), got, blockarray.data());
                // Moves on before the block is checked, so a damaged block is skipped and reading
                // resumes at the next block boundary.
                at += got;
                lasterr = got < blocklen ? 3 : 0;
                if (check_it() != 0) continue;
                int32_t kind = 0, board = 0, second = 0;
                const int32_t k = get_kennung(kind, board, second);
                // A comment for all boards arrives as -1 and is filed with the first channel, as
                // there is no channel for all.
                if (board < 0) board = 0;
                if (k > 0) continue;
                Tvexdatacalc& ch = *engine_->boardchannels[static_cast<size_t>(board)];
                if (kind == 1) {
                    if (work_warn(true, ch.rwarning, second, board) == 0)
                        fileconvert->tfilecmt->add(second, ch);
                } else if (kind == 2) {
                    const int32_t r = work_rtc(true, ch.rtc, second, board);
                    // The check works on the channel's own last value and comes before add_rtc, so
                    // the stored row holds the checked value.
                    Tvexdatacalc::doppler_check(&ch.rtc.rbub.doppler, &ch.rtc_lastdoppler);
                    if (r == 0) fileconvert->add_rtc(second, board);
                } else if (kind == 3) {
                    // A histogram block of a later second completes the one gathered so far. For
                    // blocks of seconds 4, 4, 5 the row for 4 is added at the third block, before
                    // get_hst adds the first bubbles of 5.
                    if (hsec < second) fileconvert->add_hst(hsec);
                    hsec = second;
                    get_hst(board, thresh);
                } else {
                    lasterr = 4;
                }
            } catch (...) {
                lasterr = 9;
            }
            // The clock is asked once a piece of blocks, not per block.
            if (((at - first) & 0xFFFF) < blocklen && ptimer.over() && view_)
                view_->wait_progress(double(size), double(at));
        }
        f.seek(at);
    }
    // No later block follows the last second, so its histogram is added here; the rows held back
    // are then flushed before the totals are computed and saved.
    int32_t last = fileconvert->add_hst(hsec);
    if (!fileconvert->flush() && last == 0) last = 1;  // the rows held back could not be written
    int32_t result = error != 0 ? error : last;
    fileconvert->set_hiallsums();
    fileconvert->tfilehst2000->save();
    if (view_) view_->wait_hide();
    close();
    fileconvert->close();
    // A derived file that could not be written whole (disc full) fails the conversion, and
    // the user is told so before anything else.
    if (made)
        for (o_funt* d : {static_cast<o_funt*>(fileconvert->tfilertc->headfile.get()),
                          static_cast<o_funt*>(fileconvert->tfilehst->headfile.get()),
                          static_cast<o_funt*>(fileconvert->tfilehst2000->headfile.get()),
                          static_cast<o_funt*>(fileconvert->tfilecmt->fcmtbin.get())}) {
            // Looked at after closing, so errors that show up in the final writes are included.
            // The first failed file is reported and the others are not, and an earlier error code
            // is kept.
            if (!d->ff.write_failed()) continue;
            if (result == 0) result = 10;
            const int e = d->ff.last_error();
            tell(true, "error writing: " + d->fname +
                           (e != 0 ? std::string(" (") + std::strerror(e) + ")" : "") +
                           "\rThe measurement could not be converted; it stays stored in " +
                           extractFileName(dat) + ".");
            break;
        }
    if (result != 0) {
        // Nothing half written stays behind: the next load converts again.
        fileconvert->delete_created();
        tell(false, "error loading:" + extractFileName(dat));
    }
    return result;
}

// Loads a measurement by its base name and returns 0 on success. The derived files are preferred,
// and the block file is converted when they cannot be used. The loading state and the wait window
// are ended whatever the result.
int32_t Tblockfile::load(const std::string& dat) {
    if (!engine_ || !fileconvert) return -1;
    file_view* v = view_;
    if (v) v->wait_show("Moment please", "Data loading");
    if (v) v->loading(true);
    engine_->clear_all();
    const std::string tc = dat + ext_tc, his = dat + ext_hst;
    const bool have_trx = exists(dat);
    // The derived files go only when the block file can make them again.
    if (settingvalues().trx2ascii && have_trx)
        for (const std::string& ext : {ext_hst, ext_hst2000, ext_tc, ext_cmt})
            removeFile(dat + ext);
    int32_t result = 0;
    // Both the histogram and the time-course file have to exist; if one is absent, the conversion
    // makes them all again, and without a block file the load fails.
    if (!(exists(his) && exists(tc))) result = have_trx && convert2pp(dat) == 0 ? 0 : -1;
    if (result == 0) {
        result = fileconvert->open(dat);
        // Derived files left broken (a conversion cut short) are made again from the block file.
        if (result != 0 && have_trx) {
            fileconvert->close();
            result = convert2pp(dat);
            if (result == 0) result = fileconvert->open(dat);
        }
        const long thresh = std::lround(settingvalues().thresh_display);
        // Bubbles below the display threshold were left out during conversion and cannot be
        // brought back from the derived files. A threshold of 10 from the header and 20 in the
        // settings therefore leads to a new conversion.
        if (result == 0 && tmp_threshdisplay != thresh) {
            fileconvert->close();
            result = convert2pp(dat);
            if (result == 0) result = fileconvert->open(dat);
        }
        if (result == 0) result = fileconvert->tfilertc->load_all();
        if (result == 0) result = fileconvert->tfilecmt->load_all(nullptr);
        if (result == 0) result = fileconvert->tfilehst2000->load();
        if (result == 0)
            for (Tvexdatacalc* ch : engine_->boardchannels) {
                // Must follow load, which fills hiall: the totals come from the time course and
                // replace those cells. load_hst2000 copies the other way because it reads no time
                // course.
                ch->hiall[ut_quen::his_over] = ch->rtc.sum_over;
                ch->hiall[ut_quen::his_count] = ch->rtc.sum_num;
                ch->hiall[ut_quen::his_vol] = ch->rtc.sum_vol;
            }
        fileconvert->close();
    }
    if (result == 0) {
        engine_->allchavar.loaded = true;
        for (Tvexdatacalc* ch : engine_->boardchannels) {
            if (v) v->loaded_channel(*ch);
            ch->drawtcall();
        }
        if (comment_view* c = commentview()) c->set_totalshow(1);
        if (v) v->loaded_scopes();
    }
    engine_->allchavar.loading = false;
    if (v) v->loading(false);
    if (v) v->wait_hide();
    if (v) v->loaded_shown();
    return result;
}

// Loads the overall histogram alone, with its header and without time course or comments. The
// channels are cleared first, so they are empty even if the file does not open. Returns 1 when it
// cannot be opened and 20 after an exception.
int32_t Tblockfile::load_hst2000(const std::string& dat) {
    try {
        if (!engine_ || !fileconvert) return 1;
        engine_->clear_all();
        T_filehst2000& h = *fileconvert->tfilehst2000;
        if (!h.headfile->fopen(dat)) return 1;
        int pos = 0;
        load_header(*h.headfile, pos);
        const int32_t result = h.load();
        h.headfile->fclose();
        // The measurement sums travel in the cells behind the classes.
        if (result == 0)
            for (Tvexdatacalc* ch : engine_->boardchannels) {
                if (!ch) continue;
                ch->rtc.sum_over = ch->hiall[ut_quen::his_over];
                ch->rtc.sum_num = ch->hiall[ut_quen::his_count];
                ch->rtc.sum_vol = ch->hiall[ut_quen::his_vol];
            }
        return result;
    } catch (...) {
        return 20;
    }
}

// The entries this unit fills for the layers below it.
[[maybe_unused]] static const bool kEntriesFilled =
    (measurefile_entry.fill = &fill_measurefile, true);
