#pragma once
// The measurement block file: a text header followed by 64-byte blocks, each with a start
// marker, a kind byte (kind + 80 x board), a 32-bit second, 54 payload bytes and an end marker.
// Kinds: 1 warning or comment, 2 time-course second, 3 histogram second.

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "measurefile.h"
#include "mv_files.h"
#include "ut_trx.h"

class TTrx;
class file_view;

inline constexpr int32_t posi_start = 7;
inline constexpr int32_t chasize = 80;
inline constexpr float blockfileversion = 3.0f;
inline constexpr int32_t blocklen = 64;
inline constexpr int32_t hisec_perblock = 13;
// Volume in nanolitres of a bubble of size d (um).
double ballVolume(double d);
// ballVolume of a whole size 0 .. 2010 (a histogram class), the same value from a table.
double classVolume(int32_t c);
// std::round of x (halves away from zero), the same value without the library call.
inline double roundHalfAway(double x) {
    if (!(x > -4503599627370496.0 && x < 4503599627370496.0)) return x;  // whole, or NaN
    // Without branches, which the fractions would mispredict: x - trunc(x) is exact, and
    // twice it truncated is 1 from a half on, -1 from minus a half on, else 0. The result
    // keeps the sign of x, also as a zero.
    const auto t = static_cast<int64_t>(x);
    const auto r = t + static_cast<int64_t>(2.0 * (x - static_cast<double>(t)));
    return std::copysign(static_cast<double>(r), x);
}
// Version read from the last header (0 when it had none).
extern float ablockfileversion;

class Tblockfile final : public measure_file {
  public:
    Tblockfile();
    ~Tblockfile() override;
    Tblockfile(const Tblockfile&) = delete;
    Tblockfile& operator=(const Tblockfile&) = delete;

    std::array<uint8_t, blocklen> blockarray{};
    std::unique_ptr<o_header> fheader;
    int32_t tmp_threshmeasure = 0, tmp_threshdisplay = 0;
    int32_t posi = posi_start;
    int32_t lasterr = 0;            // result of the last block operation
    bool writeerror_shown = false;  // writing this file fails now, and the user was told
    int32_t notstored_from = -1;    // the second of the first block that could not be written
    int32_t notstored_to = -1;      // the last second not stored since then
    int64_t room_end = 0;           // the file's end that writing reached before it failed

    // The measurement system whose values go into the header and whose channels a load fills;
    // without one the header takes the defaults and nothing converts or loads.
    void set_engine(TTrx* engine) { engine_ = engine; }
    TTrx* engine() const { return engine_; }
    // Where the file shows its wait window, its errors and a loaded measurement; without one
    // it shows nothing.
    void set_view(file_view* view) { view_ = view; }

    // Creates dat (an existing file is replaced) with the header; true when created.
    bool new_(const std::string& dat) override;
    // Opens dat and reads its header: the file position of the first block, or -1.
    int64_t open(const std::string& dat);
    void close() override;
    void save_header(o_header& header);
    // Reads the header items from pos on; the file position of the first block.
    int64_t load_header(o_header& header, int& pos);

    int32_t work_warn(bool get, r_warning& rwarning, int32_t second, int32_t board);
    int32_t work_rtc(bool get, r_tc& rtc, int32_t second, int32_t board) override;
    int32_t save_hisec(int32_t board, int32_t second, const float* hisec) override;
    // Adds the histogram block just read to the channel of the board's slot.
    int32_t get_hst(int32_t board);
    // With the display threshold given (a conversion reads it once, not per block).
    int32_t get_hst(int32_t board, double thresh);
    int32_t read_it();
    // The markers of the block in blockarray checked: lasterr, 5 when they are wrong.
    int32_t check_it();
    int32_t get_kennung(int32_t& kind, int32_t& board, int32_t& second);

    // Converts the block file dat into its derived files; 0 or an error code.
    int32_t convert2pp(const std::string& dat);
    // Loads the measurement of dat (converting when needed) into the channels and screens; 0,
    // -1 when no conversion could be made, else the failed step's result.
    int32_t load(const std::string& dat) override;
    // Loads only the whole-measurement histograms of the ".his2000" file dat; 0, 1 or 20.
    int32_t load_hst2000(const std::string& dat);
    // The measurement duration: the second of the last whole block with a nonzero second.
    int32_t find_duration(int64_t firstblock);

  private:
    TTrx* engine_ = nullptr;
    file_view* view_ = nullptr;
    // An error message (modal: waits for the user).
    void tell(bool modal, const std::string& text) const;
    int32_t write_it();
    void write_lost();
    // The board's second being written: where it began in the file and whether a block of it
    // could not be written.
    struct Unit {
        bool open = false;
        bool failed = false;
        int32_t board = -1, second = -1;
        int64_t at = 0;
        std::vector<int32_t> marked;  // the seconds whose "data lost" warnings it holds
    };
    Unit unit_;
    // A "data lost" warning in blockarray: the second it marks as lost.
    bool lost_mark(int32_t& lostsecond);
    // Per board the first and the last second not stored since the user was told.
    std::array<std::pair<int32_t, int32_t>, 3> notstored_{{{-1, -1}, {-1, -1}, {-1, -1}}};
    void not_stored(int32_t board, int32_t second);
    // Per board the seconds not stored since its last "data lost" warnings.
    std::array<std::vector<int32_t>, 3> lost_;
    int32_t set_kennung(int32_t kind, int32_t board, int32_t second);
    int32_t work_value(bool get, int32_t& pos, int32_t n, uint8_t* p);
    int32_t work_single(bool get, int32_t& pos, float& v);
    int32_t work_byte(bool get, int32_t& pos, uint8_t& v);
    // A length byte and up to capacity single-byte characters.
    int32_t work_text(bool get, int32_t& pos, std::string& text, size_t capacity);
    int32_t work_blase(int32_t board, bool get, int32_t& pos, uint16_t& pclass, uint16_t& pnumber);
};

extern Tblockfile* blockfile;
