/*
 * Measures elapsed time and periods in microsecond ticks. init sets both the period start and the
 * run start; get_dt and over_cont read the first, the lz functions and laufz the second.
 */
#include "mv_otimer.h"

#include <atomic>

#include "sys.h"

namespace {
std::atomic<o_timer::ProcessMessagesFn> g_processMessages{nullptr};
}

int64_t o_timer::counter() {
    return sys::monotonicMicros();
}
int64_t o_timer::frequency() {
    return 1000000;
}

void o_timer::set_process_messages(ProcessMessagesFn fn) {
    g_processMessages = fn;
}

void o_timer::init(int64_t periodMs) {
    internzeit = counter();
    start = internzeit;
    difftime = periodMs;
}

double o_timer::get_dt() {
    const int64_t now = counter();
    // Moves the start back if the counter is behind it, so the result is never negative.
    if (now < internzeit) internzeit = now;
    return double(now - internzeit) / double(frequency());
}

bool o_timer::over_cont() {
    return get_dt() * 1000.0 >= double(difftime);
}

bool o_timer::over() {
    if (!over_cont()) return false;
    // Restarting also resets start, so laufz then counts from this expiry.
    init(difftime);
    return true;
}

int64_t o_timer::lz_sec() const {
    return (counter() - start) / frequency();
}
int64_t o_timer::laufz() const {
    return (counter() - start) * 1000 / frequency();
}
double o_timer::lz() const {
    return double(counter() - start) * 1e6 / double(frequency());
}

void o_timer::set_mp(int n) {
    if (n >= 0 && n <= 10) mp_ms[n] = laufz();
}

void o_timer::calc_deltas() {
    for (int i = 0; i <= 10; ++i) dmp[i] = mp_ms[i] - mp_ms[0];
}

void o_timer::Pause(float microseconds, bool Break) {
    const int64_t begin = counter();
    const double ticks = double(microseconds) * double(frequency()) / 1e6;
    while (double(counter() - begin) < ticks) {
        if (Break) {
            // Loaded once, so the pointer tested is the one called. Time spent in it counts
            // towards the pause.
            if (auto fn = g_processMessages.load()) fn();
        }
    }
}
