#pragma once
// The measurement system object: the three channels in device order and in board-slot order
// A, B, C, the run state of the acquisition, device discovery, the measurement threads, the
// file simulation and raw-data saving.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ut_trx.h"

class Tvexdatacalc;
class o_header;
class engine_view;
class loop_view;
namespace ui {
class TFrame;
}

enum Tboardtype : uint8_t { btTRX = 0, btKLV = 1 };

class TTrx {
  public:
    // The object, or null when the set-up of the device library or the calculation raised.
    static TTrx* create(const std::string& name);
    ~TTrx();
    TTrx(const TTrx&) = delete;
    TTrx& operator=(const TTrx&) = delete;

    std::string nome;
    int32_t datanz = 0, getanz = 0;
    Tboardtype boardtype = btTRX;
    std::array<Tvexdatacalc*, 3> fchannels{};  // device order
    bool tc_anz_loaded = false;
    int32_t last_error = 0;
    std::array<Tvexdatacalc*, 3> boardchannels{};  // slot order A, B, C
    std::array<Tvexdatacalc*, 3> Colchannels{};
    r_allchavar allchavar;
    int32_t anzdev = 3;
    int32_t anzopen = -1;
    int32_t duration = 0;
    // Where the system shows its state, and where the data loop draws its channels (the
    // program's start gives it the screens'); without them nothing is shown.
    engine_view* view = nullptr;
    loop_view* draw = nullptr;
    // Set while an automatic restart stops, rescans and starts: each board still there keeps
    // its device position (so that its slot keeps its channel and what it measured so far),
    // and the GUI thread serves its messages while a board call blocks.
    bool restarting = false;

    // Binds the channels to the measurement screen's frames "Cha0".."Cha2", then clear_all.
    void init(const std::array<ui::TFrame*, 3>& frames);
    void clear_all();
    void set_length();
    void set_size();
    void close();
    void set_standard_algoopts();
    static bool typvalid(uint8_t kind) { return kind == 1 || kind == 2; }

    // Discovery: 0; 1 sorting failed; 2 fewer boards than slots; 3 no device; other: the
    // hand-over of the handles failed.
    int32_t reset(bool showmessage);
    // Per slot the name of its board; empty for a virtual device.
    std::array<std::string, 3> board_serials() const;
    // The boards of `had` (from board_serials) whose slot has no board now, one line each
    // ("board A: " and the name it had); empty when none was lost.
    std::string lost_boards(const std::array<std::string, 3>& had) const;
    // The boards of `had` whose slot has no board now are left out: later restarts neither
    // connect them nor wait for them.
    void keep_out(const std::array<std::string, 3>& had);
    // Leaves the board of slot k out (a board that fell silent or answers badly during a
    // restart): its slot goes on as a virtual device until the board answers again.
    void leave_out(size_t k);
    // A board left out is looked for again on a thread of its own while the others measure;
    // each call (the data loop's, once a pass) takes in the boards that answered: their slots
    // measure again from their next second. The slots taken in.
    std::vector<size_t> take_back();
    // Starts looking for the boards left out (when there are any).
    void start_looking();
    // Ends the looking for boards left out; with `wait`, until its thread has ended (a board
    // call in hand is waited for).
    void stop_looking(bool wait);
    // Slots with a board.
    int32_t boards_left() const;
    // A restart found no board left; the next discovery that finds a board clears it, so that
    // the next measurement is not taken for a simulation without boards.
    bool lost_all = false;
    int32_t pavo_start();
    int32_t pavo_stop(bool quiet);
    int32_t pavo_stop_slow(bool quiet);
    int32_t start_sim();
    int32_t set_simdats(const std::string& file);
    int32_t get_simdatheaders();
    void set_rawdats(const std::string& file);
    bool rawsave() const { return frawsave; }
    void set_rawsave(bool value);
    bool flowsensorpause(int32_t milliseconds);

    // Record 0 of slot k's raw-data file (exactly co_anz_get bytes).
    std::string rawheader(int k) const;

  private:
    explicit TTrx(const std::string& name);
    // Waits, serving posted calls, until no reading thread runs; with `always` false only
    // when no measurement is running (threads left over from a stop that timed out).
    void end_threads(bool always);
    // The handles of a rescan, each board at the device position it had at the last discovery;
    // a board new to them takes a position that had none, else the first one left.
    std::array<void*, 3> former_positions(const std::array<void*, 3>& found) const;
    // The scan of a restart: each board found is connected once, a board left out is not
    // connected at all; per device index the handle of a connected board. `found` counts the
    // boards found.
    std::array<void*, 3> rescan(int32_t& found);
    bool kept_out(const std::string& name) const;
    void looking();
    bool frawsave = false;
    // Per device position the board left out there: its name and the handle it is asked on
    // (null: not there at the last scan).
    struct Away {
        std::string name;
        void* handle = nullptr;
    };
    std::array<Away, 3> away_;
    std::mutex looklock_;  // away_'s handles as the looking thread asks them, lookstop_
    std::condition_variable lookwake_;
    bool lookstop_ = false;
    std::array<void*, 3> asked_{};                 // under looklock_: what the looking thread asks
    std::array<std::atomic<bool>, 3> answered_{};  // the board of that position answered
    std::thread looker_;
    std::array<std::string, 3> device_sn_;  // per device position its board's serial, or empty
    std::vector<std::string> kept_out_;     // names of the boards left out of this measurement
};

extern TTrx* trx;

namespace uf_def {

// The time texts of the comment window and the comment file; with the day time of the
// measurement's start where `mitoffset` and the engine's day time are on.
std::string get_timestr(bool mitoffset, int32_t wie, int32_t sec, bool& plong, int32_t gesamt);

}  // namespace uf_def
