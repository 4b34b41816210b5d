#pragma once
// The time-course file of a stored measurement: a text header, one 232-byte row per second
// with the records of the boards 0, 1, 2 side by side, an end marker and the whole-measurement
// number and volume histograms of the three boards.

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <string>

#include "mv_files.h"
#include "mv_mathe.h"
#include "u_fileblocks.h"
#include "ut_trx.h"

class TTrx;
class file_view;

// Little-endian fields of the measurement files.
namespace filebytes {
inline void put_u32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint32_t get_u32(const uint8_t* p) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(p[i]) << (8 * i);
    return v;
}
inline void put_f32(uint8_t* p, float v) {
    put_u32(p, std::bit_cast<uint32_t>(v));
}
inline float get_f32(const uint8_t* p) {
    return std::bit_cast<float>(get_u32(p));
}
inline void put_i32(uint8_t* p, int32_t v) {
    put_u32(p, static_cast<uint32_t>(v));
}
inline int32_t get_i32(const uint8_t* p) {
    return static_cast<int32_t>(get_u32(p));
}
}  // namespace filebytes

inline constexpr int32_t rtc_len = 76;
inline constexpr int32_t zeilertc_len = 4 + 3 * rtc_len;  // 232
inline constexpr std::array<uint8_t, 6> hst_block_const = {0xFF, 0xFE, 0xFF, 0xFE, 0xFF, 0xFE};
inline constexpr int32_t hidraw_len = 203 * 4;  // one histogram of a board, 812 bytes

void rtc2bytes(const r_tc& rtc, uint8_t* p);
void bytes2rtc(const uint8_t* p, r_tc& rtc);

struct r_zeilertc {
    int32_t sectime = 0;
    std::array<r_tc, 3> rtcarr{};
};

struct o_tcstat {
    o_stat num, vol, over, acc, doppler, temp_stm, temp_pro, failruns, scat, anz_ok, largestbub,
        flow;
    void reset();
};

class o_tcstatzeile {
  public:
    int32_t sectime = 0;
    std::array<o_tcstat, 3> meanarr{};

    o_tcstatzeile() { reset(); }
    void reset();
    void add(const r_zeilertc& row);
    // Sums of the counts, means of the rest; resets the statistics.
    void get_sum(r_zeilertc& row);
    // Means of the rows collected; resets the statistics.
    void get_mean(r_zeilertc& row);
};

class t_filertc {
  public:
    t_filertc();
    ~t_filertc();
    t_filertc(const t_filertc&) = delete;
    t_filertc& operator=(const t_filertc&) = delete;

    o_tcstatzeile otcstatzeile;
    o_tcstatzeile ostatall;
    int32_t posi = 0, posistart = 0, posiend = 0;
    std::unique_ptr<o_header> headfile;
    std::unique_ptr<o_fchar> ftxt;
    r_zeilertc zeile;
    std::array<bool, 3> belegt{};
    t_appendbuffer out;  // the rows saved, written in large pieces
    t_readwindow in;     // the rows read, read in large pieces

    // The measurement system whose channels the rows are loaded into; without one nothing
    // loads.
    void set_engine(TTrx* engine) { engine_ = engine; }
    // Where the file shows its wait window, its errors and the frames' statistics; without one
    // it shows nothing.
    void set_view(file_view* view) { view_ = view; }

    // Appends zeile (and its text twin line), then clears it keeping its second; 0, or 2.
    int32_t save();
    static void clear_zeile(r_zeilertc& row);
    static int32_t calc_meandauer(int32_t duration);
    // 0; 1 a row could not be read; 20 or 21 from load_hst4tc.
    int32_t load_all();
    // 0; 20 no end marker; 21 an exception.
    int32_t load_hst4tc();
    // 0; 1 past the last row; 11 or 12 exceptions; a failed reopen's result.
    int32_t load_range(int32_t sec_start, int32_t sec_stop);
    void show_stats();

    // The text twin line of a row (without its line end).
    static std::string twinline(const r_zeilertc& row);
    // Number of whole rows between posistart and posiend.
    int32_t rowcount() const;
    // Reads row k (0 = the first); false when it is not a whole row before posiend.
    bool read_row(int32_t k, r_zeilertc& row);

  private:
    TTrx* engine_ = nullptr;
    file_view* view_ = nullptr;
};
