#pragma once
// The data loop's pass: one per-second record per channel from the ring buffers, the
// evaluation of the common second, the live hand-over and the drawing; and the automatic
// restart of the measurement threads when a board falls silent.

#include <cstdint>
#include <string>

class TTrx;

// Every step works on the measurement system it is given.
namespace u_messen {

// The codes of a measurement, its pre check and the data loop's passes. Where a code is
// returned, negated or shown, its number is what travels: the step results stay integers.
enum class Code : int32_t {
    Ok = 0,
    NoProbe = 1,
    DatabaseCanceled = 2,
    NoPatient = 3,
    PrecheckStartFailed = 4,
    PrecheckRaised = 5,
    PrecheckCanceled = 6,
    NoBlockFile = 7,  // a start refused without its block file
    SimFileMissing = 10,
    SimHeaderUnreadable = 11,
    BoardsLost = 20,
    RestartRaised = 21,
    RestartFailed = 22,
    SimRestartFailed = 23,  // a simulated channel with a probe stayed silent
    RescanFailedPrecheck = 24,
    RescanFailedMeasurement = 25,
    DiscBelowReserve = 26,
    PrecheckRecord = 100,  // a pass evaluated a pre-check record
    NoDatabase = 102,
    PrecheckBroken = 1000,  // no screens to run the pre check on, or it threw
    PassRaised = -3,        // a step of a pass threw
};

constexpr int32_t number(Code c) {
    return static_cast<int32_t>(c);
}

// One measurement from the measurement button to the final message: disc and database checks,
// the pre check, the data loop until the stop question is answered Yes, the stop and the
// reload of the stored measurement. 0, or the code errors_messen turns into its text.
int32_t Messung(TTrx& t);
// The pre check on the live status screen: 0 when it ended with the measurement button, else
// the negated code (PrecheckStartFailed, PrecheckRaised, PrecheckCanceled, PrecheckBroken, a
// simulation file's code, or the last pass's result).
int32_t vorcheck_messung(TTrx& t);

// Ok nothing special; PrecheckRecord; PassRaised; SimRestartFailed; a restart's result; the
// last evaluation's result.
int32_t getdata(TTrx& t);
// Between two passes: when the last pass found nothing new, waits for the next message or
// timer, at most one frame period (records and live frames are not signalled); otherwise
// only lets the message queue run.
void rest();
// The boards' frame period (25 frames per second).
inline constexpr int frame_period_ms = 40;
// Ok restarted; RestartFailed, RestartRaised, or a rescan after a failed stop that failed
// (RescanFailedPrecheck, RescanFailedMeasurement).
int32_t neustart(TTrx& t);

// The result text of a measurement code (its sign ignored, its number shown).
std::string errors_messen(const TTrx& t, int32_t code);
// DiscBelowReserve when the free disc space is below the reserve, else Ok.
int32_t checkdisc();
// SimFileMissing no simulation file of the set; SimHeaderUnreadable none of their headers
// could be read; else code.
int32_t check_start_simul(TTrx& t, int32_t code);
// Mode 1 starts the threads (their result), mode 0 the block file and the raw-data names (Ok,
// or NoBlockFile when the block file cannot be created); the common steps always.
int32_t Mess_start(TTrx& t, uint8_t mode);
// Stops the threads and closes the block file.
void Mess_stop(TTrx& t, bool quiet);
// Deletes the block file of the current record and the record of that identifier.
void del_lastmess(double mid);

}  // namespace u_messen
