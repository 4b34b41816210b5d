#pragma once
// The data loop's pass: one per-second record per channel from the ring buffers, the
// evaluation of the common second, the live hand-over and the drawing; and the automatic
// restart of the measurement threads when a board falls silent.

#include <cstdint>
#include <string>

class TTrx;

// Every step works on the measurement system it is given.
namespace u_messen {

// One measurement from the measurement button to the final message: disc and database checks,
// the pre check, the data loop until the stop question is answered Yes, the stop and the
// reload of the stored measurement. 0, or the code errors_messen turns into its text.
int32_t Messung(TTrx& t);
// The pre check on the live status screen: 0 when it ended with the measurement button, else
// the negated code (-4 start failed, -5 a pass raised, -6 cancelled by the back button, -1000
// an exception, or the last pass's result negated).
int32_t vorcheck_messung(TTrx& t);

// 0 nothing special; 100 a pre-check record was evaluated; -3 an error in the pass; 23 a
// simulated channel with a probe stayed silent; a restart's result; the last evaluation's
// result.
int32_t getdata(TTrx& t);
// Between two passes: when the last pass found nothing new, waits for the next message or
// timer, at most one frame period (records and live frames are not signalled); otherwise
// only lets the message queue run.
void rest();
// The boards' frame period (25 frames per second).
inline constexpr int frame_period_ms = 40;
// 0 restarted; 20 the stop failed (then the rescan decides); 21 the restart raised; 22 the
// restart failed; 24 or 25 the rescan after a failed stop failed (pre check, measurement).
int32_t neustart(TTrx& t);

// The code of a measurement to refuse a start without its block file.
inline constexpr int32_t mess_noblockfile = 7;

// The result text of a measurement code.
std::string errors_messen(const TTrx& t, int32_t code);
// 26 when the free disc space is below the reserve, else 0.
int32_t checkdisc();
// 10 no simulation file of the set; 11 none of their headers could be read; else code.
int32_t check_start_simul(TTrx& t, int32_t code);
// Mode 1 starts the threads (their result), mode 0 the block file and the raw-data names (0,
// or mess_noblockfile when the block file cannot be created); the common steps always.
int32_t Mess_start(TTrx& t, uint8_t mode);
// Stops the threads and closes the block file.
void Mess_stop(TTrx& t, bool quiet);
// Deletes the block file of the current record and the record of that identifier.
void del_lastmess(double mid);

}  // namespace u_messen
