#pragma once
// The file a measurement is written to second by second and loaded back from; the block file
// (files/) is the one there is.

#include <cstdint>
#include <string>

#include "seam.h"
#include "ut_trx.h"

class measure_file {
  public:
    virtual ~measure_file() = default;
    // Creates dat (an existing file is replaced) with the header; true when created.
    virtual bool new_(const std::string& dat) = 0;
    virtual void close() = 0;
    // A second's record of the board's channel (get false: written).
    virtual int32_t work_rtc(bool get, r_tc& rtc, int32_t second, int32_t board) = 0;
    // A second's histogram of the board's channel.
    virtual int32_t save_hisec(int32_t board, int32_t second, const float* hisec) = 0;
    // Loads the measurement of dat (converting when needed) into the channels and screens; 0,
    // -1 when no conversion could be made, else the failed step's result.
    virtual int32_t load(const std::string& dat) = 0;
};

// The block file; null before the program's start made it and after its end.
inline constinit seam<measure_file*()> measurefile_entry{};
SEAM_LISTED(measurefile_entry);
inline measure_file* measurefile() {
    return measurefile_entry();
}
