#pragma once
// Calculation instance of one board slot: frame driver, head decoding and frame-number
// check, flow statistics, closing of the seconds into the ring buffer and the parameter
// hand-over.

#include <array>
#include <cstdint>

#include "c_quen_peaks.h"
#include "tatomicquenparam.h"
#include "trxrb.h"

// Ring-buffer binding of an instance.
struct r_rb {
    RB_Handle handle = nullptr;
    std::array<uint8_t, ut_quen::rb_bytelen> buffer{};  // one record, little-endian singles
    uint32_t seclen = ut_quen::rb_seclen;
    uint32_t bytelen = ut_quen::rb_bytelen;
    int32_t sendedlen = 0;
    int32_t hipos = ut_quen::rb_hipos, sumpos = ut_quen::rb_sumpos;
    int32_t sumheadpos = ut_quen::rb_sumheadpos, headpos = ut_quen::rb_headpos;
};

class c_quen : public c_quen_peaks {
  public:
    static constexpr int32_t res_framegap = -100;

    c_quen() = default;
    ~c_quen() override;

    // Set-up of the instance for a slot; 0, or 1 when an error was raised.
    int32_t setup(int32_t slot);
    // Frame driver; the result of the frame (see _quen_calc).
    int32_t calc(bool simul, const uint8_t* head, const uint16_t* PI, const uint16_t* PQ);

    o_stat stat_flowvalue, stat_largestbub;
    int32_t flowzok = 0;
    int32_t z = 0;  // closed seconds
    tatomicquenparam atomicpara;
    r_rb RB;

  private:
    int32_t convertheader(bool simul, const uint8_t* head);
    void closesecond(const uint8_t* head);
    void takesamples(const uint8_t* PI, const uint8_t* PQ);
};
