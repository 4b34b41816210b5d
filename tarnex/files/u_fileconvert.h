#pragma once
// The conversion object: the four derived files of one measurement (time course, per-second
// and whole-measurement histograms, comments), created from a block file second by second and
// opened again when a converted measurement is loaded.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "u_filecmt.h"
#include "u_filehst.h"
#include "u_filertc.h"

class tfileconvert {
  public:
    tfileconvert();
    ~tfileconvert();
    tfileconvert(const tfileconvert&) = delete;
    tfileconvert& operator=(const tfileconvert&) = delete;

    // 0 idle; -10 minus the failures after new; 10 plus the failures after open.
    int32_t fstatus = 0;
    std::string errortxt;
    std::unique_ptr<t_filertc> tfilertc;
    std::unique_ptr<t_filehst> tfilehst;
    std::unique_ptr<T_filehst2000> tfilehst2000;
    std::unique_ptr<t_filecmt> tfilecmt;
    // The files the last new created (data files and text twins).
    std::vector<std::string> created;
    // Over-range count, count and volume of the time-course rows converted so far, per row
    // position (board).
    std::array<std::array<double, 3>, 3> rtcsums{};
    bool tracking = false;
    std::array<std::array<uint64_t, 32>, 3> setclasses{};  // one bit per class

    // The measurement system the files are converted from and loaded into, given to the four
    // files too; without one nothing converts or loads.
    void set_engine(TTrx* engine);
    TTrx* engine() const { return engine_; }
    // Where the conversion and the four files show their errors and progress; without one
    // they show nothing.
    void set_view(file_view* view);

    // 0, or minus the sum of 1 ".tc", 4 ".his", 8 ".his2000", 16 ".cmt" not created.
    int32_t new_(const std::string& dat);
    // 0, or the sum of 1 ".tc", 2 its end marker, 4 ".his", 8 ".cmt", 16 ".his2000" missing.
    int32_t open(const std::string& dat);
    // Finishes a conversion begun by new, closes every file and reports the collected errors.
    void close();
    // Writes out the records the derived files hold back; false when a write failed.
    bool flush();
    // 0; -1 the second lies before the row being built; 2 writing the previous row failed.
    int32_t add_rtc(int32_t second, int32_t channel);
    // 0; -1 the second lies before the row being built; -2 a board failed; 1 the write failed.
    int32_t add_hst(int32_t second);
    // From now on add_hst visits only the classes noted, on per-second histograms that were
    // all zero when this was called, until close; otherwise it scans every class.
    void track_classes();
    // Class c of the per-second histogram of channel i was set.
    void note_class(size_t channel, uint16_t c) {
        if (tracking && channel < 3 && c < 2048)
            setclasses[channel][c / 64] |= uint64_t{1} << (c % 64);
    }
    // Puts the measurement sums of the time course into the cells 2001 to 2003 of every
    // channel's whole-measurement histogram, as a loaded measurement holds them.
    void set_hiallsums();
    void save_header(o_header& header);
    // Nothing held back or read ahead from files opened before.
    void resetblocks();
    int32_t load_header(o_header& header, int& pos);
    // Deletes the files the last new created.
    void delete_created();

  private:
    TTrx* engine_ = nullptr;
    file_view* view_ = nullptr;
};

extern tfileconvert* fileconvert;
