#pragma once
// The channel object of the measurement system: channel data with its raw-data file, the
// per-frame hand-over from the reading thread, the per-second evaluation (time-course record,
// histograms, warnings), the time-course arrays and the probe description it writes into and
// reads from file headers.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "uc_atomic.h"
#include "uc_vexdata.h"

class o_header;

// What the reading threads may read of the GUI's state: the GUI writes these mirrors, the
// per-frame callback only reads them.
struct r_livegate {
    std::atomic<bool> visible{false};   // the live window is shown
    std::atomic<bool> paused{false};    // its pause switch is down
    std::atomic<bool> simul{false};     // the running threads replay files
    std::atomic<bool> stopping{false};  // a stop of the threads has begun
    std::atomic<int32_t> buttonerg{0};  // result of the message window
    std::array<Tatomic, 3> cbstep;      // simulation step per device id

    // After a change of the above (or of a channel's live flag): wakes a reading thread that
    // waits in the callback.
    void changed();
    // Reading thread: waits while held() is true, woken by changed(); a look at least every
    // 20 ms in case a change came without it.
    void wait_while(const std::function<bool()>& held);

  private:
    std::mutex lock_;
    std::condition_variable cv_;
};
extern r_livegate livegate;

// Per-frame callback of the calculation library (reading thread of slot adevid).
void quen_callback(uint8_t adevid, float* poutarr);

class loop_view;

class Tvexdatacalc : public Tvexdata {
  public:
    static constexpr int32_t outrows = 33;
    static constexpr int32_t outlen = 2049;
    static_assert(outrows == tatom2live::rows && outlen == tatom2live::stride);

    Tvexdatacalc();

    int32_t tc_lpos = 0;  // index last written by add2tc
    // The live copy of the channel's output matrix (rows x 2049), and the live peak bars. The
    // data loop takes it by exchange with the hand-over's matrix: read it through liverow, never
    // keep a pointer into it across passes.
    std::unique_ptr<float[]> liveoutarr;
    std::array<float, outlen> livepeaks2{};
    std::string charawdat;  // the slot's raw-data file of the current measurement
    // The size classes of the live frames taken within the last second, oldest first: the live
    // size histogram shows their sum, so a bubble stays in it for a second, the period the
    // screen draws it at, instead of the 40 ms of its frame.
    struct r_liveclasses {
        std::chrono::steady_clock::time_point taken;
        std::array<float, 8> classes{};
        bool filtered = false;
    };
    static constexpr std::chrono::milliseconds livewindow{1000};
    std::deque<r_liveclasses> liveclasses;

    float* liverow(int32_t row) { return liveoutarr.get() + row * outlen; }
    const float* liverow(int32_t row) const { return liveoutarr.get() + row * outlen; }

    // Measurement second: histograms (bubble probes), record, drawing, block file; the
    // drawing's progress marker (4 when all went well).
    int32_t eval_sec(int32_t abstime);
    // Pre-check second: the record only; 0.
    int32_t eval_vorcheck(int32_t abstime);
    // Fills rtc from the channel's per-second sums; rtc_werr.
    int32_t eval_tcr(int32_t abstime);
    void eval_hisec();
    // 0 none, positive an error, negative a warning; fills rwarning.
    int32_t check4warnings();
    static void doppler_check(float* pdoppler, float* plastdoppler);
    // Appends rtc at pos with the second sec (loading); 0, or 1 when copying failed.
    int32_t add2tc(int32_t pos, int32_t sec);
    // Appends a second to the time course (echt false: a gap second).
    void add(bool echt, float time);
    void shift_tc();
    void clear_alls();
    std::string getflowerrortxt();
    std::string getflow_isok_errortxt();

    // Drawing of the channel's frame and the comment window.
    int32_t draw_tc();
    // The seconds missing before `second` become gap points, each with its "data lost" comment
    // at the second before.
    void mark_lost(int32_t second);
    int32_t draw_acts();
    // The live frame's bubbles into the window of the last second, the window's sum drawn.
    int32_t draw_hilog();
    void draw_totalvalues();
    void draw_values_bubble();
    void draw_values_flow();
    int32_t drawtcall();
    // Counts the frame's bubbles (row Bubbles) into the eight size classes.
    void bubble2hilogy(const float* pbubarr, float* philogy);

    // Adds the probe items of this channel's slot ("Bid", "Devid", "B<slot>_..." items).
    void write_probeheader(o_header& file_tc);
    // Reads them back from *pposi on; a slot above 2 leaves the channel without a board.
    void read_probeheader(o_header& file_tc, int* pposi);

  private:
    // Where the channel draws: its system's data-loop view; none without a system or view.
    loop_view* drawing() const;
    // The screen parts of the evaluation: the break button, the channel frame, comments.
    bool break_on() const;
    bool frame_errordetails() const;
    void frame_acc(const std::string& text);
    void frame_warning(bool show, const std::string& text);
    void frame_reset();
    void add_comment(uint8_t bid, const std::string& shrt, const std::string& txt, float time,
                     bool warn);
};

// Number of bubbles of a frame's bubble row that may be read: n, at most cell 0 and the
// row's capacity.
int32_t bubblecount(const float* pbubarr, int32_t n);
