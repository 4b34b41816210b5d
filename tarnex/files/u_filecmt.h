#pragma once
// The comment file of a stored measurement: 140-byte records (second, board or 255 for a
// comment for all boards, short text and text as length-prefixed single-byte strings).

#include <cstdint>
#include <memory>
#include <string>

#include "mv_files.h"
#include "u_fileblocks.h"
#include "ut_trx.h"

namespace ui {
class TMemo;
}
class Tvexdata;
class TTrx;
class file_view;

inline constexpr int32_t comment_len = 140;
inline constexpr size_t comment_stxtlen = 3;
inline constexpr size_t comment_ltxtlen = 128;

class t_filecmt {
  public:
    t_filecmt();
    ~t_filecmt();
    t_filecmt(const t_filecmt&) = delete;
    t_filecmt& operator=(const t_filecmt&) = delete;

    std::string last_comment_mtxt;
    std::unique_ptr<o_funt> fcmtbin;
    std::unique_ptr<o_fchar> ftxt;
    t_appendbuffer out;  // the records added, written in large pieces
    t_readwindow in;     // the records read, read in large pieces

    // The measurement system whose duration and channels the records are read against; without
    // one the duration is 0.
    void set_engine(TTrx* engine) { engine_ = engine; }
    // Where the file shows its wait window while it loads; without one it shows nothing.
    void set_view(file_view* view) { view_ = view; }

    // Appends the channel's warning record as a comment record of that second.
    void add(int32_t second, const Tvexdata& channel);
    // The next record; false when no whole record is left.
    bool getline(r_warning& rwarning);
    // 0; 10 the file cannot be opened; 11 an exception.
    int32_t load_all(ui::TMemo* memo);
    // 0; -1 the duration is 0; -2 the file cannot be opened; else the failed reads. With
    // timed, each line starts with the record's time (the screen's log; the workbook's
    // per-second column has its time already).
    int32_t load_range(int32_t sec_start, int32_t sec_stop, ui::TMemo* memo, bool timed = false);

    static void record2bytes(int32_t second, const r_warning& w, uint8_t* p);
    static std::string twinline(int32_t second, const r_warning& w);

  private:
    bool reopen();
    TTrx* engine_ = nullptr;
    file_view* view_ = nullptr;
};
