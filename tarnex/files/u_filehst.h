#pragma once
// The histogram files of a stored measurement: ".his" with one row per second of the number
// and volume histograms (203 classes of 10 um) of the boards 0, 1, 2, and ".his2000" with the
// whole-measurement 1-um histograms of the three boards.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "mv_files.h"
#include "u_fileblocks.h"
#include "ut_quen.h"

class TTrx;
class file_view;

inline constexpr int32_t hst_classes = 203;
inline constexpr int32_t zeilehst_len = 4 + 2 * 3 * hst_classes * 4;  // 4876
inline constexpr int32_t hst2000_len = ut_quen::hiseclen * 4;         // 8044 per board

struct r_zeilehst {
    int32_t sectime = 0;
    std::array<std::array<float, hst_classes>, 3> hinumsec{};
    std::array<std::array<float, hst_classes>, 3> hivolsec{};
};

class t_filehst {
  public:
    t_filehst();
    virtual ~t_filehst();
    t_filehst(const t_filehst&) = delete;
    t_filehst& operator=(const t_filehst&) = delete;

    int32_t sofnum = 4, sofvol = 4;
    int32_t vlenge = hst_classes;
    int32_t soz = zeilehst_len;
    int32_t posi = 0, posistart = 0, posiend = 0;
    std::unique_ptr<o_header> headfile;
    std::unique_ptr<o_fchar> ftxt;
    r_zeilehst aktzeile;
    r_zeilehst selzeilen;
    t_appendbuffer out;  // the rows saved, written in large pieces
    t_readwindow in;     // the rows read, read in large pieces

    // The measurement system whose channels take the histograms read and give those saved;
    // without one they are skipped.
    void set_engine(TTrx* engine) { engine_ = engine; }
    // Where the file hides the wait window after a range; without one it does nothing.
    void set_view(file_view* view) { view_ = view; }

    // Appends aktzeile and its text twin lines; 0, or 1.
    virtual int32_t save();
    void clear_selzeilen();
    void add_selzeilen(const r_zeilehst& row);
    // File position of the row a range from second s is read from; negative when none.
    int32_t find_start(int32_t s);
    // 0; 1 no start row; 2 the file end was passed; 12 an exception.
    int32_t load_range(int32_t sec_start, int32_t sec_stop);

    static void row2bytes(const r_zeilehst& row, uint8_t* p);
    static void bytes2row(const uint8_t* p, r_zeilehst& row);
    static std::string twinline(const r_zeilehst& row, int32_t board);
    int32_t rowcount() const;
    bool read_row(int32_t k, r_zeilehst& row);

  protected:
    bool reopen();
    TTrx* engine_ = nullptr;
    file_view* view_ = nullptr;
};

class T_filehst2000 : public t_filehst {
  public:
    // The three boards' whole-measurement histograms, then the text twin; 0, or 1.
    int32_t save() override;
    // Reads them back from just after the header; 0, or 1.
    int32_t load();
};
