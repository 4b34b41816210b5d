#pragma once
// Stopwatch and period timer on the high-resolution monotonic counter.

#include <cstdint>

class o_timer {
  public:
    int64_t internzeit = 0;
    int64_t mp_ms[11] = {};
    int64_t dmp[11] = {};
    int64_t difftime = 0;
    int64_t start = 0;

    void init(int64_t periodMs);
    double get_dt();
    bool over_cont();
    bool over();
    int64_t lz_sec() const;
    int64_t laufz() const;
    double lz() const;
    void set_mp(int n);
    void calc_deltas();
    // Busy wait; with Break the application's pending messages are served on every pass.
    void Pause(float microseconds, bool Break);

    // Counter ticks and their frequency (ticks per second).
    static int64_t counter();
    static int64_t frequency();

    // Served by the waiting loop of Pause when Break is set; the program tools install it.
    using ProcessMessagesFn = void (*)();
    static void set_process_messages(ProcessMessagesFn fn);
};
