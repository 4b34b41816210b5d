/*
 * Runs a set of three measuring boards: finds and sorts them, starts and stops their reading
 * threads, replays raw-data files in their place and takes silent boards back into a running
 * measurement. The same three channels stand in two orders: fchannels by device position, which
 * the threads and calculation instances follow, and boardchannels by slot A, B, C, which reset
 * sorts. A run goes through reset, pavo_start and pavo_stop. Meanwhile a looking thread asks the
 * boards left out, and take_back joins those that answered; the two share asked_, answered_ and
 * lookstop_ under looklock_. Handles come from the last scan, so looking ends before a new one.
 */
#include "uc_trx.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "commentview.h"
#include "engineview.h"
#include "forms.h"
#include "h_pavo.h"
#include "mv_files.h"
#include "mv_omess.h"
#include "mv_oreg.h"
#include "mv_ostrings.h"
#include "mvtools.h"
#include "mymessage.h"
#include "quen.h"
#include "settingvalues.h"
#include "sys.h"
#include "trxrb.h"
#include "trxthrmgmt.h"
#include "u_probes.h"
#include "uc_db.h"
#include "uc_vexdatacalc.h"

// get_timestr tests this for null before it reads the day offset, so times can be formatted before
// the object exists.
TTrx* trx = nullptr;

namespace fs = std::filesystem;

namespace {

// A board call that can block for seconds (a stop or a scan with a board that does not answer).
// During a restart it runs on a thread of its own while the GUI thread serves its messages, so
// the screen keeps painting and the wait window shows what is waited for.
template <class F>
auto blocking(bool serve, F&& call) -> decltype(call()) {
    // Off the GUI thread there are no messages to serve, so the call runs in place there, just as
    // it does without serve.
    if (!serve || !ui::Application::IsGuiThread()) return call();
    // The result is built empty first and assigned by the worker, so call must return a value that
    // can be default-constructed; a void call does not fit.
    decltype(call()) result{};
    std::exception_ptr error;
    std::thread worker([&] {
        try {
            result = call();
        } catch (...) {
            error = std::current_exception();
        }
    });
    // The worker writes result and error by reference to this frame, so neither may be read, nor
    // the function left, before the thread has been joined.
    ui::Application::JoinServing(worker);
    // An exception that left the thread's own function would end the program. It is carried over
    // and thrown again here, so callers can catch it as if the call had run in place.
    if (error) std::rethrow_exception(error);
    return result;
}

}  // namespace

namespace {

bool fileExists(const std::string& name) {
    std::error_code ec;
    // The error_code form does not throw: a path that cannot be queried counts as no file, and so
    // does a directory.
    return !name.empty() && fs::is_regular_file(name, ec);
}

void progress(const std::string& text) {
    if (mvtools::omessage) mvtools::omessage->show("Moment please", text);
}

void progressClose() {
    if (mvtools::omessage) mvtools::omessage->close();
}

// The USB serial number of a board: the name the boards are told by in messages.
std::string usb_name(void* handle) {
    std::array<char, h_pavo::barrlen> m{}, p{}, s{};
    int32_t ml = 0, pl = 0, sl = 0;
    pavo_DSK_GetUsbDescriptors(handle, m.data(), &ml, p.data(), &pl, s.data(), &sl);
    // An empty result means that the board has no usable name. Callers test for it, because such a
    // board cannot be found again in kept_out_ or away_.
    return sl > 0 ? pavo_DSK_convert2str(s.data(), sl) : std::string();
}

// The items of a header as they lie behind its length field, each without its CR.
std::vector<std::string> headerItems(const o_header& h) {
    std::vector<std::string> items;
    const std::string all = h.bytes();
    std::string cur;
    // An item is stored when its end byte is met, so text behind the last end byte is dropped and
    // two end bytes in a row give an empty item.
    for (size_t i = static_cast<size_t>(h.startdata); i < all.size(); ++i) {
        if (all[i] == h.htz) {
            items.push_back(cur);
            cur.clear();
        } else {
            cur += all[i];
        }
    }
    return items;
}

}  // namespace

TTrx::TTrx(const std::string& name) {
    boardtype = btTRX;
    tc_anz_loaded = false;
    last_error = 0;
    allchavar.daytime = allchavar.vorcheck = allchavar.pavo_running = false;
    allchavar.activeorg = allchavar.loaded = allchavar.simul = allchavar.simulated = false;
    allchavar.simpause = 39;
    const std::string program = mvtools::oreg ? mvtools::oreg->programpath : std::string();
    allchavar.dbdat = program + databasedir + "/TRX.rdb";
    allchavar.simdat = program + databasedir + "/" + datadir + "/Demo0.rawvo3";
    nome = name;
    anzdev = 3;
    // -1 stands for no discovery yet; reset replaces it with 0 or more.
    anzopen = -1;
}

TTrx* TTrx::create(const std::string& name) {
    TTrx* t = new TTrx(name);
    // Any exception on the way destroys the half-built object and yields null, so the caller has
    // to test the result before use.
    try {
        pavo_DSK_Mute(1);
        pavo_DSK_Init();
        pavo_DSK_SetStmFirmwareIdent(5);
        pavo_DSK_SetWatchDogAvailable(1);
        pavo_DSK_SetUsbRawDataSize(2000, 2000, 0, 512);
        pavo_DSK_SetUsbTimeoutMilliSec(co_timeout);
        h_pavo::sl = 0;
        pavo_DSK_Version(h_pavo::barr.data(), &h_pavo::sl);
        t->allchavar.version_dsk = h_pavo::text();
        for (int i = 0; i < 3; ++i) {
            t->fchannels[i] = new Tvexdatacalc;
            t->fchannels[i]->vex->system = t;
            t->boardchannels[i] = t->fchannels[i];
        }
        _quen_init();
        _quen_setCallbackproc(&quen_callback);
        for (int i = 0; i < 3; ++i) {
            // Channel i is tied to calculation instance i here: ring handle, lengths and field
            // positions come from that instance. The pairing goes by device position and outlasts
            // the sort, since reset reorders boardchannels and leaves fchannels as it is.
            ut_quen::r_rb& rb = t->fchannels[i]->vex->RB;
            rb.handle = _quen_RBhandle(i, &rb.seclen, &rb.bytelen);
            _quen_RBPosi(i, &rb.hipos, &rb.sumpos, &rb.sumheadpos, &rb.headpos);
            rb.buf.assign(ut_quen::rb_reclen, 0.0f);
        }
    } catch (...) {
        delete t;
        return nullptr;
    }
    t->set_standard_algoopts();
    return t;
}

TTrx::~TTrx() {
    // Both kinds of threads must have ended before the lines below: they use board handles, the
    // calculation and the channels, all of which are released next.
    stop_looking(true);
    end_threads(true);
    _quen_free();
    pavo_DSK_Deinit();
    pavo_deinit();
    for (auto& c : fchannels) {
        delete c;
        c = nullptr;
    }
    // These are the same pointers as in fchannels, already deleted above, so they are just
    // dropped.
    boardchannels = {};
}

void TTrx::init(const std::array<ui::TFrame*, 3>& frames) {
    for (int i = 0; i < 3; ++i) {
        if (!view) continue;
        view->frame_bind(*fchannels[i], frames[i]);
        view->frame_name(*fchannels[i], "Cha" + std::to_string(i));
    }
    clear_all();
}

void TTrx::clear_all() {
    allchavar.loading = allchavar.loaded = allchavar.simulated = false;
    for (Tvexdatacalc* c : fchannels) {
        c->clear_alls();
        if (view) view->frame_clear(*c);
        if (view) view->frame_probe(*c);
        c->vex->rheaderstart.headerprobe.clear();
        c->vex->rheaderakt.headerprobe.clear();
    }
    if (comment_view* v = commentview()) v->init();
}

void TTrx::set_length() {
    for (Tvexdatacalc* c : fchannels) c->set_length();
}

void TTrx::set_size() {
    for (Tvexdatacalc* c : fchannels) c->set_size();
}

void TTrx::close() {
    stop_looking(true);
    end_threads(true);
    pavo_DSK_DisconnectAndClose();
}

// A reading thread that outlived the stop's wait still reads its board and runs the
// calculation and the callback on these channels: nothing of that is freed, closed or reset
// before it has ended. It ends at its next look at the stop flag.
void TTrx::end_threads(bool always) {
    // Without always, a running measurement is left alone. What can remain otherwise is a thread
    // that outlived its stop, since pavo_stop_slow clears pavo_running even when the stop returned
    // an error code.
    if (!always && allchavar.pavo_running) return;
    auto running = [] {
        for (uint8_t s = 0; s < 3; ++s)
            if (ThrMgmt_GetThrState(s) == 1) return true;
        return false;
    };
    if (running()) {
        // The flag is set before the gate is signalled, so that a thread woken by the signal
        // already finds it set.
        livegate.stopping = true;
        livegate.changed();
        ThrMgmt_Kill();
        while (running()) {
            // Messages are served while waiting, so the screen stays alive. The wait has no time
            // limit: it lasts until no thread reports state 1.
            ui::Application::ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        allchavar.pavo_running = false;
    }
    ThrMgmt_Kill();  // joins the ended threads the thread manager still lists
}

void TTrx::set_standard_algoopts() {
    const double dirfak = settingvalues().dirfak;
    ut_quen::set_standard_algovalues(allchavar.algovalues.data(), dirfak);
    // Each option first gets its bare number, then those with a default entry get their text as
    // well. An entry at position 7 thus reads "7: " and its text, while a position without an
    // entry keeps "7: ".
    for (int32_t i = 0; i < ut_quen::algolen; ++i)
        allchavar.algostrings[static_cast<size_t>(i)] = std::to_string(i) + ": ";
    for (const auto& d : ut_quen::algodefaults)
        allchavar.algostrings[static_cast<size_t>(d.pos)] = std::to_string(d.pos) + ": " + d.text;
}

// ---- discovery ---------------------------------------------------------------------------------

int32_t TTrx::reset(bool showmessage) {
    // A scan gives every board a new handle: the looking thread's are of the last one.
    stop_looking(true);
    // Runs before the channels are cleared and the devices closed below, because a thread left
    // over from an earlier stop would still be using both.
    end_threads(false);
    progress("Refresh devices");
    // The result of the discovery: 0 all boards found and assigned, 1 sorting failed, 2 the number
    // of boards differs from anzdev, 3 no board. Other values come from pavo_assign_usb_handles.
    int32_t state = 0;
    // A slot's mark tells how it was filled: '-' still free, 'A' to 'D' by the marker in the
    // serial, '.' by a channel without a serial, '?' by nothing, which fails the sort.
    struct Slot {
        char mark = '-';
        Tvexdatacalc* channel = nullptr;
    };
    std::array<Slot, 3> slots{};
    for (Tvexdatacalc* c : fchannels) {
        Tvex& v = *c->vex;
        v.is_open = false;
        v.usbHandle = nullptr;
        v.rnr = r_nr{};
        v.clear();
        v.rboarddesc.USBsn = "-";
        v.datarun = false;
    }
    pavo_DSK_DisconnectAndClose();
    progress("Count devices");
    // A discovery outside a restart starts a new set of boards.
    if (!restarting) {
        // Within a restart both lists stay, since rescan uses them to tell which boards not to
        // connect and which position a board had.
        kept_out_.clear();
        away_ = {};
    }
    std::array<void*, 3> handles{};
    if (settingvalues().forcesimul) {
        anzopen = 0;
    } else if (restarting) {
        int32_t found = 0;
        handles = blocking(true, [&] { return rescan(found); });
        const auto connected = static_cast<int32_t>(
            std::count_if(handles.begin(), handles.end(), [](void* h) { return h != nullptr; }));
        // 3 stands for no connect failed, whatever the number found: two found and two connected
        // give 3, three found and two connected give 2. The count of boards that also answer cuts
        // it down further below, so the first case ends at 2 as well.
        anzopen = connected == 0 ? 0 : connected == found ? 3 : connected;
    } else {
        anzopen = blocking(restarting, [] { return pavo_DSK_ScanAndConnect(); });
        if (anzopen > 0)
            for (int p = 0; p < 3; ++p) handles[p] = pavo_DSK_GetDeviceHandle(p);
    }
    if (anzopen <= 0) {
        state = 3;
        anzopen = 0;
        device_sn_ = {};
    } else {
        // A new scan may list the boards in another order. Each goes back to its former position,
        // so that its channel, ring and thread position stay with it.
        if (restarting) handles = former_positions(handles);
        for (int p = 0; p < 3; ++p) {
            progress("Check device \r" + std::to_string(p));
            Tvex& v = *fchannels[p]->vex;
            v.usbHandle = handles[p];
            v.rboarddesc.name = v.usbHandle ? usb_name(v.usbHandle) : std::string();
            if (v.usbHandle) {
                pavo_DSK_SetWatchDogInterval(v.usbHandle, watchdogcounts);
                pavo_DSK_PurgeDevice(v.usbHandle);
                int32_t error = 0;
                // A board that does not answer during a restart is left out at once, so that
                // the refresh after the discovery does not wait for it again.
                if (!v.get_hallo(10, error) && restarting) {
                    if (!v.rboarddesc.name.empty()) {
                        kept_out_.push_back(v.rboarddesc.name);
                        away_[static_cast<size_t>(p)] = {v.rboarddesc.name, v.usbHandle};
                    }
                    // With its handle gone, the rest of this pass treats the position as empty: it
                    // becomes a virtual device, gets a virtual serial and leaves device_sn_ empty.
                    // The handle itself lives on in away_, where start_looking finds it.
                    v.usbHandle = nullptr;
                    v.rboarddesc.name.clear();
                }
            } else {
                pavo_DSK_SetWatchDogInterval(v.usbHandle, watchdogcounts);
            }
            _quen_setvirtualdevice(p, v.usbHandle == nullptr);
            v.rnr.devid = static_cast<uint8_t>(p);
            h_pavo::sl = 0;
            if (v.usbHandle) {
                v.is_open = true;
                pavo_DSK_GetSN(v.usbHandle, h_pavo::barr.data(), &h_pavo::sl);
            } else {
                v.is_open = false;
                pavo_DSK_GetVirtualSN(p, h_pavo::barr.data(), &h_pavo::sl);
            }
            v.rboarddesc.USBsn = h_pavo::text();
            // Real serials alone are kept, not virtual ones: former_positions matches boards
            // against this list and reads an empty entry as a position free for a new board.
            device_sn_[p] = v.usbHandle ? v.rboarddesc.USBsn : std::string();
            h_pavo::sl = 0;
            pavo_DSK_GetFirmwareVersion(v.usbHandle, h_pavo::barr.data(), &h_pavo::sl);
            v.rboarddesc.firmwares = h_pavo::text();
        }
        if (restarting) {
            const int32_t left = static_cast<int32_t>(
                std::count_if(fchannels.begin(), fchannels.end(),
                              [](const Tvexdatacalc* c) { return c->vex->usbHandle != nullptr; }));
            // Boards were found, but each stayed silent and was left out above; the outcome is the
            // same as with no board at all.
            if (left == 0) {
                state = 3;
                device_sn_ = {};
            }
            // Corrects the count by the boards that answered. With three connected and one silent,
            // left is 2 and anzopen falls from 3 to 2.
            anzopen = left == 3 ? 3 : std::min(anzopen, left);
        }
    }
    if (anzopen > 0 || settingvalues().forcesimul) lost_all = false;
    progress("Sort devices");
    if (state == 0) {
        static constexpr std::array<std::pair<const char*, int>, 6> markers = {
            {{"VOK_A", 0}, {"VOK_B", 1}, {"VOK_C", 2}, {"TRX_A", 0}, {"TRX_B", 1}, {"TRX_C", 2}}};
        for (Tvexdatacalc* c : fchannels) {
            // The serial is compared in upper case and the marker may stand anywhere in it, so a
            // serial containing "trx_b" goes to slot 1.
            const std::string s = ansiUpperCase(c->vex->rboarddesc.USBsn);
            for (const auto& [marker, k] : markers)
                if (s.find(marker) != std::string::npos)
                    slots[static_cast<size_t>(k)] = {static_cast<char>('A' + k), c};
            // These serials name no slot of their own, so such a board takes the first slot that
            // has no mark yet.
            if (s.find("FLO_D") != std::string::npos || s.find("TRX_D") != std::string::npos)
                for (Slot& slot : slots)
                    if (slot.mark == '-') {
                        slot = {'D', c};
                        break;
                    }
        }
        for (Slot& slot : slots) {
            if (slot.mark != '-') continue;
            slot.mark = '?';
            // An unclaimed slot takes a channel whose serial reads "-". The serial is then changed
            // to ":", so that the next unclaimed slot cannot take the same channel again.
            for (Tvexdatacalc* c : fchannels)
                if (c->vex->rboarddesc.USBsn == "-") {
                    slot = {'.', c};
                    c->vex->usbHandle = nullptr;
                    c->vex->rboarddesc.USBsn = ":";
                    break;
                }
            if (slot.mark == '?') state = 1;
        }
    }
    // A failed sort keeps the previous slot order, and with it each channel's slot.
    for (int k = 0; k < 3; ++k) {
        if (state == 0) boardchannels[k] = slots[k].channel;
        // bid leads from a channel back to its slot; take_back uses it as the index into
        // boardchannels.
        boardchannels[k]->vex->rnr.bid = static_cast<uint8_t>(k);
    }
    if (state == 0 && view) view->status_channels(boardchannels);
    try {
        if (state == 0)
            state = pavo_assign_usb_handles(boardchannels[0]->vex->usbHandle,
                                            boardchannels[1]->vex->usbHandle,
                                            boardchannels[2]->vex->usbHandle);
    } catch (...) {
    }
    // Tested after sorting and assigning, so missing boards are reported without undoing either.
    // With anzdev 3 and two boards, the text ends in "2|3".
    if (state == 0 && anzdev != anzopen) state = 2;
    if (state != 0) progressClose();
    std::string text;
    switch (state) {
        case 0:
            break;
        case 1:
            text = "error while board sorting";
            break;
        case 2:
            text = "no connection to all boards: " + std::to_string(anzopen) + "|" +
                   std::to_string(anzdev);
            break;
        case 3:
            text = "no device connected";
            break;
        default:
            text = "error while assign USB handle";
            break;
    }
    if (anzopen == 0 && view) view->proberefresh_off();
    if (!text.empty()) {
        text += "\r";
        text += "(autorefresh is switched off)";
        // A restart says itself which boards it lost; a box of its rescan would come late.
        if (showmessage && !restarting)
            uf_def::mymessage(false, false, "Information", text, ui::mtInformation, ui::mbOK);
    }
    // A restart that lost every board leaves a measurement on boards, not a simulation.
    if (!restarting) allchavar.simul = anzopen == 0;
    if (mvtools::omessage) mvtools::omessage->hide();
    return state;
}

// Scans without connecting, then connects board by board, so a refused connect costs that board
// alone. The result keeps the scan's index, with null for a board left out or refused, while found
// counts every handle the scan gave.
std::array<void*, 3> TTrx::rescan(int32_t& found) {
    std::array<void*, 3> out{};
    found = 0;
    // A negative count, as from a failed scan, becomes 0, and more than three boards are cut to
    // the three the arrays hold.
    const int32_t n = std::clamp(pavo_DSK_ScanDevice(), 0, 3);
    for (int32_t i = 0; i < n; ++i) {
        void* h = pavo_DSK_GetDeviceHandle(i);
        if (!h) continue;
        ++found;
        const std::string name = usb_name(h);
        // A board left out is not connected here (it may be silent): it is asked on its new
        // handle beside the boards that measure.
        const bool away = kept_out(name);
        if (!away && pavo_DSK_Connect(h) == 0) {
            out[static_cast<size_t>(i)] = h;
            continue;
        }
        // A board without a name could not be recognised at the next scan, so it counts as found
        // but is not noted as left out.
        if (name.empty()) continue;
        if (!away) kept_out_.push_back(name);
        for (size_t p = 0; p < 3; ++p)
            if (away_[p].name == name || (!away && fchannels[p]->vex->rboarddesc.name == name)) {
                // The scan gave the board a new handle, so the old one in away_ is replaced. A
                // board already away keeps its position; one refused just now takes the position
                // of the channel that last bore its name.
                away_[p] = {name, h};
                break;
            }
    }
    return out;
}

bool TTrx::kept_out(const std::string& name) const {
    return !name.empty() && std::find(kept_out_.begin(), kept_out_.end(), name) != kept_out_.end();
}

std::array<void*, 3> TTrx::former_positions(const std::array<void*, 3>& found) const {
    // Places the boards in three steps: by equal serial, then at positions that had no board, then
    // wherever there is room. With former serials X, Y and none, a scan finding Y and Z puts Y at
    // position 1 and Z at position 2, while 0 stays open for X.
    std::array<std::string, 3> sn;
    for (size_t q = 0; q < 3; ++q) {
        if (!found[q]) continue;
        h_pavo::sl = 0;
        pavo_DSK_GetSN(found[q], h_pavo::barr.data(), &h_pavo::sl);
        sn[q] = h_pavo::text();
    }
    std::array<void*, 3> out{};
    // Marks the handles already given out, so that two boards reporting the same serial do not
    // lead to one handle standing at two positions.
    std::array<bool, 3> placed{};
    for (size_t p = 0; p < 3; ++p)
        for (size_t q = 0; q < 3 && !device_sn_[p].empty(); ++q)
            if (found[q] && !placed[q] && sn[q] == device_sn_[p]) {
                out[p] = found[q];
                placed[q] = true;
                break;
            }
    for (size_t q = 0; q < 3; ++q) {
        if (!found[q] || placed[q]) continue;
        for (size_t p = 0; p < 3; ++p)
            if (!out[p] && device_sn_[p].empty()) {
                out[p] = found[q];
                placed[q] = true;
                break;
            }
        // Last resort: every position still open belonged to a board that did not come back, and
        // the new board takes the first of them.
        for (size_t p = 0; p < 3 && !placed[q]; ++p)
            if (!out[p]) {
                out[p] = found[q];
                placed[q] = true;
            }
    }
    return out;
}

// Gives one text per slot, empty where no board is connected. A caller keeps the result from
// before a restart and hands it to lost_boards or keep_out as had; both compare slot by slot, so
// the slot order must not change in between.
std::array<std::string, 3> TTrx::board_serials() const {
    std::array<std::string, 3> serials;
    for (size_t k = 0; k < 3; ++k) {
        const Tvex* v = boardchannels[k] ? boardchannels[k]->vex.get() : nullptr;
        if (v && v->usbHandle)
            serials[k] = v->rboarddesc.name.empty() ? v->rboarddesc.USBsn : v->rboarddesc.name;
    }
    return serials;
}

// A slot's board is lost when the slot had a board and has none now.
std::string TTrx::lost_boards(const std::array<std::string, 3>& had) const {
    // With "S1", "S2" and an empty text before, and just "S1" now, the result is "board B: S2".
    // The third slot had no board, so it counts as no loss.
    const std::array<std::string, 3> now = board_serials();
    std::string text;
    for (size_t k = 0; k < 3; ++k) {
        if (had[k].empty() || !now[k].empty()) continue;
        if (!text.empty()) text += "\r";
        text += std::string("board ") + char('A' + k) + ": " + had[k];
    }
    return text;
}

void TTrx::keep_out(const std::array<std::string, 3>& had) {
    const std::array<std::string, 3> now = board_serials();
    for (size_t k = 0; k < 3; ++k) {
        if (had[k].empty() || !now[k].empty()) continue;
        if (!kept_out(had[k])) kept_out_.push_back(had[k]);
        // kept_out_ goes by name but away_ by device position, so slot k is first turned into the
        // position of its channel; 3 means not found.
        const auto p = static_cast<size_t>(
            std::find(fchannels.begin(), fchannels.end(), boardchannels[k]) - fchannels.begin());
        // An entry that already has a name may hold the handle rescan stored, which start_looking
        // needs, so it is not overwritten. An entry made here has a name but no handle and is not
        // asked until a later scan supplies one.
        if (p < 3 && away_[p].name.empty()) away_[p].name = had[k];
    }
}

// Takes a board out of the running set while the others go on: its name and handle move to the
// lists of boards left out, and its channel turns into a virtual device. A slot without a board is
// left as it is.
void TTrx::leave_out(size_t k) {
    Tvexdatacalc* c = boardchannels[k];
    if (!c || !c->vex->usbHandle) return;
    Tvex& v = *c->vex;
    if (!v.rboarddesc.name.empty() && !kept_out(v.rboarddesc.name))
        kept_out_.push_back(v.rboarddesc.name);
    const auto p =
        static_cast<size_t>(std::find(fchannels.begin(), fchannels.end(), c) - fchannels.begin());
    // The handle has to be saved before it is cleared below, or the looking thread would have
    // nothing to ask.
    if (p < 3) away_[p] = {v.rboarddesc.name, v.usbHandle};
    v.usbHandle = nullptr;
    v.is_open = false;
    if (p < 3) {
        _quen_setvirtualdevice(static_cast<int32_t>(p), true);
        device_sn_[p].clear();
    }
    h_pavo::sl = 0;
    pavo_DSK_GetVirtualSN(static_cast<int32_t>(k), h_pavo::barr.data(), &h_pavo::sl);
    v.rboarddesc.USBsn = h_pavo::text();
    // The slots are assigned anew with null in this one, so that the handle of the board just left
    // out is no longer among them.
    pavo_assign_usb_handles(boardchannels[0]->vex->usbHandle, boardchannels[1]->vex->usbHandle,
                            boardchannels[2]->vex->usbHandle);
    const int32_t left = boards_left();
    anzopen = left == 3 ? 3 : left;
}

void TTrx::start_looking() {
    std::array<void*, 3> ask{};
    bool any = false;
    for (size_t p = 0; p < 3; ++p) {
        // A position is asked about when it has no board now and a handle from the last scan is
        // known.
        ask[p] = fchannels[p]->vex->usbHandle ? nullptr : away_[p].handle;
        any = any || ask[p];
    }
    if (!any) return;
    {
        std::lock_guard<std::mutex> held(looklock_);
        // A thread told to end takes no new handles: it is waited for first.
        if (!lookstop_ && looker_.joinable()) {
            // A running thread gets new handles in place. An unchanged handle keeps its answered_
            // flag, so an answer that take_back has not yet collected is not lost.
            for (size_t p = 0; p < 3; ++p)
                if (ask[p] && asked_[p] != ask[p]) {
                    asked_[p] = ask[p];
                    answered_[p] = false;
                }
            lookwake_.notify_all();
            return;
        }
    }
    // Called with looklock_ free: stop_looking takes that lock itself, and the thread it waits for
    // needs it to finish its round.
    stop_looking(true);
    std::lock_guard<std::mutex> held(looklock_);
    lookstop_ = false;
    asked_ = ask;
    for (auto& a : answered_) a = false;
    // Assigning to a thread object that is still joinable ends the program, which is why the old
    // thread was joined above.
    looker_ = std::thread([this] { looking(); });
}

// Each board left out is asked about again and again, as a restart asks a board it found: its
// stop (it may still stream), its connect, then the information request. A silent board
// costs this thread its time-outs alone.
void TTrx::looking() {
    // The lock is held except during the board calls and the pause, so a slow board does not block
    // the GUI thread at start_looking, stop_looking or take_back.
    std::unique_lock<std::mutex> lock(looklock_);
    int again = 0;  // rounds asked again at once
    while (!lookstop_) {
        // A board that answered but badly is asked again at once, a few times; one silent or
        // gone, after half a second.
        bool answering = false;
        for (size_t p = 0; p < 3 && !lookstop_; ++p) {
            void* const h = asked_[p];
            // Once a board has answered it is not called again, which leaves its handle to
            // take_back on the other thread.
            if (!h || answered_[p]) continue;
            lock.unlock();
            bool ok = false;
            try {
                // A board left out may still stream: it is stopped first.
                const bool stopped = pavo_DSK_StopMeasuring(h) == 0;
                pavo_DSK_PurgeDevice(h);
                const bool connected = pavo_DSK_Connect(h) == 0;
                if (connected) {
                    pavo_DSK_SetWatchDogInterval(h, watchdogcounts);
                    pavo_DSK_PurgeDevice(h);
                    // Starts as zeros, so a read that delivers nothing leaves byte 121 at 0 and
                    // counts as no answer.
                    std::array<uint8_t, 512> head{};
                    pavo_DSK_ReadHeaderData(h, 10, 512, head.data());
                    ok = head[121] == 1;
                }
                // The board took the stop or the connect but gave no valid header, so a quick
                // repeat is worthwhile. One such board is enough to speed up the whole round.
                answering = answering || (!ok && (stopped || connected));
            } catch (...) {
                ok = false;
            }
            lock.lock();
            // The handle may have been withdrawn or replaced while the lock was open; an answer
            // counts just for the handle still being asked.
            if (ok && asked_[p] == h) answered_[p] = true;
        }
        again = answering ? again + 1 : 0;
        // Rounds one to three with a badly answering board go on at once; the fourth makes again
        // 4, which resets it and takes the half-second pause.
        if (again == 0 || again > 3) {
            again = 0;
            lookwake_.wait_for(lock, std::chrono::milliseconds(500), [this] { return lookstop_; });
        }
    }
}

void TTrx::stop_looking(bool wait) {
    {
        std::lock_guard<std::mutex> held(looklock_);
        lookstop_ = true;
        // Withdrawing the handles makes a call still in progress end without effect, because its
        // late answer no longer matches asked_.
        asked_ = {};
        for (auto& a : answered_) a = false;
    }
    lookwake_.notify_all();
    // Without wait the thread may still be inside a board call and stays joinable; a later call
    // with wait has to join it before its handles become invalid.
    if (wait && looker_.joinable()) looker_.join();
}

std::vector<size_t> TTrx::take_back() {
    std::vector<size_t> slots;
    // Boards are taken back into a running measurement on boards alone. During a restart the
    // discovery hands out the handles itself.
    if (!allchavar.pavo_running || allchavar.simul || restarting) return slots;
    for (size_t p = 0; p < 3; ++p) {
        if (!answered_[p]) continue;
        void* h = nullptr;
        {
            std::lock_guard<std::mutex> held(looklock_);
            // The test above is a quick look; the decision is made again under the lock, since
            // stop_looking may have withdrawn the handle in between. Clearing both entries makes
            // this thread the handle's sole user.
            h = answered_[p] ? asked_[p] : nullptr;
            asked_[p] = nullptr;
            answered_[p] = false;
        }
        Tvexdatacalc* c = fchannels[p];
        Tvex& v = *c->vex;
        if (!h || v.usbHandle) continue;
        // Nothing computes this slot while it is made ready: the calculation of the virtual
        // device ends first (the reset waits for it), then its ring is read by no one but us.
        _quen_setvirtualdevice(static_cast<int32_t>(p), false);
        _quen_reset(static_cast<int32_t>(p));
        RB_Reset(v.RB.handle);
        v.usbHandle = h;
        v.is_open = true;
        v.rboarddesc.name = away_[p].name;
        h_pavo::sl = 0;
        pavo_DSK_GetSN(h, h_pavo::barr.data(), &h_pavo::sl);
        v.rboarddesc.USBsn = h_pavo::text();
        v.send_algoopts(allchavar.algovalues.data());
        pavo_assign_usb_handles(boardchannels[0]->vex->usbHandle, boardchannels[1]->vex->usbHandle,
                                boardchannels[2]->vex->usbHandle);
        // Its seconds go on from the time that passed, after every second already measured,
        // as after a restart.
        allchavar.offsetmisec = std::max(sys::monotonicMicros() / 1000 - allchavar.start_steady_ms,
                                         (std::max<int64_t>(allchavar.timemin, -1) + 1) * 1000);
        v.rheaderakt.neustartflag = true;
        v.hasnewdats = false;
        v.overtimer->init(overtout * 1000);
        const size_t k = static_cast<size_t>(v.rnr.bid);
        if (ThrMgmt_StartSlot(static_cast<uint8_t>(p), h) != 0) {
            // The board is gone again: leave_out undoes the steps above and puts its handle back
            // into away_, and start_looking then asks it anew. The entries below are thus changed
            // after a successful start alone.
            if (k < 3) leave_out(k);
            start_looking();
            continue;
        }
        // From here on the board counts as present: its serial reserves the position for the next
        // restart, and with its name off the list, rescan connects it normally.
        device_sn_[p] = v.rboarddesc.USBsn;
        kept_out_.erase(std::remove(kept_out_.begin(), kept_out_.end(), away_[p].name),
                        kept_out_.end());
        away_[p] = {};
        v.rejoined = true;
        const int32_t left = boards_left();
        anzopen = left == 3 ? 3 : left;
        slots.push_back(k);
    }
    return slots;
}

int32_t TTrx::boards_left() const {
    return static_cast<int32_t>(
        std::count_if(boardchannels.begin(), boardchannels.end(),
                      [](const Tvexdatacalc* c) { return c && c->vex->usbHandle != nullptr; }));
}

// ---- threads --------------------------------------------------------------------------------

int32_t TTrx::pavo_start() {
    try {
        end_threads(false);
        allchavar.messcanceled = false;
        livegate.simul = allchavar.simul;
        livegate.stopping = false;
        int32_t error = 0;
        for (int i = 0; i < 3; ++i) {
            // The ring is reached by slot and the calculation by device position; as both run over
            // all three, the difference in order does not matter here.
            RB_Reset(boardchannels[i]->vex->RB.handle);
            _quen_reset(i);
        }
        if (allchavar.simul) {
            error = start_sim();
        } else {
            for (int i = 0; i < 3; ++i) {
                Tvex& v = *fchannels[i]->vex;
                _quen_setvirtualdevice(i, v.usbHandle == nullptr);
                const int32_t n = v.send_algoopts(allchavar.algovalues.data());
                if (n != 0) {
                    // The sum tells position and code together: code 2 at position 1 gives 202.
                    // With code 5 at position 0 as well, it is 105 + 202 = 307. Any nonzero sum
                    // keeps the threads from starting.
                    error += (i + 1) * 100 + n;
                    v.errortxt(n);
                }
            }
            if (error == 0) {
                // Handles go in device order, so the thread at position p fills the ring of
                // fchannels[p]. A position without a board passes null.
                void* h[3] = {fchannels[0]->vex->usbHandle, fchannels[1]->vex->usbHandle,
                              fchannels[2]->vex->usbHandle};
                const r_settingvalues sv = settingvalues();
                if (sv.mcsimul)
                    error = ThrMgmt_StartSimulatedMeasuring(
                        h[0], h[1], h[2], static_cast<uint16_t>(sv.mcsimamp),
                        static_cast<uint16_t>(sv.mcsimslope),
                        static_cast<uint16_t>(sv.mcsimfreqbub),
                        static_cast<uint16_t>(sv.mcsimfreqdopp));
                else
                    error = ThrMgmt_Start(h[0], h[1], h[2]);
            }
        }
        if (error == 0) allchavar.pavo_running = true;
        last_error = error;
        return error;
    } catch (...) {
        return -1000;
    }
}

int32_t TTrx::start_sim() {
    std::array<std::string, 3> names;
    int32_t found = 0, sum = 0;
    std::string missing;  // slot files named but gone since they were chosen
    for (Tvexdatacalc* c : boardchannels) {
        Tvex& v = *c->vex;
        if (!fileExists(v.simdatname)) {
            // Only a name whose file is gone counts as missing; a slot without a name simply takes
            // no part.
            if (!v.simdatname.empty()) missing += "\r" + v.simdatname;
            continue;
        }
        // The thread and calculation instance of a position in device order serve the
        // channel there, so its options go to that instance, whatever device number the
        // file's header names (files of one set may all name the same).
        const auto p = static_cast<size_t>(std::find(fchannels.begin(), fchannels.end(), c) -
                                           fchannels.begin());
        v.rnr.devid = static_cast<uint8_t>(p);
        names[p] = v.simdatname;
        ++found;
        sum += v.send_algoopts(allchavar.algovalues.data());
    }
    // Just an empty note is filled, with the file name of the first slot, so a text already
    // entered is kept.
    if (sum == 0 && PatDB && PatDB->pactrec && PatDB->pactrec->note.empty()) {
        PatDB->pactrec->note =
            " " + fs::path(boardchannels[0]->vex->simdatname).filename().string();
        PatDB->setrec(*PatDB->pactrec);
    }
    // Nothing is started when no file was found or a channel refused its options. A missing file
    // beside a usable one leads to the message below, and the simulation still starts.
    if (sum != 0 || found == 0) {
        uf_def::mymessage(true, false, "Error !!!",
                          "There are no valid data for simulation\r" + allchavar.simdat,
                          ui::mtError, ui::mbOK);
        return -2000;
    }
    if (!missing.empty())
        uf_def::mymessage(false, false, "Error !!!", "Simulation file not found" + missing,
                          ui::mtError, ui::mbOK);
    // Every slot of a simulation is computed from its own file, never as a virtual device
    // from slot 0's frames (a start on boards may have marked empty slots virtual).
    for (int32_t i = 0; i < 3; ++i) _quen_setvirtualdevice(i, false);
    const bool loop = settingvalues().siminfinite || allchavar.vorcheck;
    const float cfg[2] = {loop ? 1.0f : 0.0f, static_cast<float>(allchavar.simpause)};
    int32_t result = 0;
    try {
        // The names stand in device order, with an empty text at each position that has no file.
        result = ThrMgmt_StartSim(names[0].c_str(), names[1].c_str(), names[2].c_str(), cfg);
    } catch (...) {
        uf_def::mymessage(true, false, "Error !!!",
                          "Problems starting the simulation files\r" +
                              h_pavo::pavo_errortxt(result) + "\r" + allchavar.simdat,
                          ui::mtError, ui::mbOK);
        return -3000;
    }
    for (Tvexdatacalc* c : boardchannels) c->vex->rheaderakt.mtime_ms0 = -1;
    return result;
}

int32_t TTrx::pavo_stop_slow(bool quiet) {
    // A measurement that ends looks for no board any more; the board call in hand ends on its
    // own, and the next discovery waits for it.
    if (!restarting) stop_looking(false);
    if (!quiet) progress("Stop data");
    int32_t result = 0;
    // A reading thread that waits for the live window lets go once the stop begins.
    livegate.stopping = true;
    livegate.changed();
    try {
        void* h[3] = {boardchannels[0]->vex->usbHandle, boardchannels[1]->vex->usbHandle,
                      boardchannels[2]->vex->usbHandle};
        result = blocking(restarting, [&h] { return ThrMgmt_Stop(h[0], h[1], h[2], 0); });
        last_error = result;
        // Cleared whatever code the stop returned; a thread that has not ended yet is waited for
        // by end_threads at the next start or discovery.
        allchavar.pavo_running = false;
    } catch (...) {
        result = -1000;
    }
    progressClose();
    return result;
}

int32_t TTrx::pavo_stop(bool quiet) {
    try {
        int32_t result = pavo_stop_slow(quiet);
        // For this one code the stop is followed by ThrMgmt_Kill, whose result is returned in its
        // place. Other codes go straight to the caller.
        if (result == -64994) result = blocking(restarting, [] { return ThrMgmt_Kill(); });
        return result;
    } catch (...) {
        return -1000;
    }
}

// ---- simulation and raw-data files -----------------------------------------------------------

int32_t TTrx::set_simdats(const std::string&) {
    int32_t n = 0;
    // The file is taken from allchavar.simdat, not from the argument, so it must be set before the
    // call. The result counts the slots that accepted it.
    for (int k = 0; k < 3; ++k)
        if (boardchannels[k]->vex->set_simdat(static_cast<uint8_t>(k), allchavar.simdat)) ++n;
    return n;
}

int32_t TTrx::get_simdatheaders() {
    int32_t n = 0;
    for (Tvexdatacalc* c : boardchannels) {
        Tvex& v = *c->vex;
        // Cleared before the file test, so a slot without a file does not keep showing the probe
        // of the previous one.
        v.rheaderakt.headerprobe.clear();
        if (!fileExists(v.simdatname)) continue;
        o_header& h = *v.fsimdat;
        if (h.fopen(v.simdatname) && h.fs > 500) {
            // pos carries the reading position from the firmware item on to read_probeheader, so
            // the order of these two calls matters.
            int pos = 0;
            v.rboarddesc.firmwares = h.get_string(pos, "Firmware");
            c->read_probeheader(h, &pos);
            ++n;
        }
        h.fclose();
    }
    return n;
}

void TTrx::set_rawdats(const std::string& file) {
    const std::string ext = fs::path(file).extension().string();
    // The slot number goes between name and extension: "run.rawvo3" gives run0.rawvo3, run1.rawvo3
    // and run2.rawvo3.
    const std::string base = file.substr(0, file.size() - ext.size());
    for (int k = 0; k < 3; ++k) {
        std::string& name = boardchannels[k]->charawdat;
        name = base + std::to_string(k) + ext;
        std::error_code ec;
        // An older file of that name is removed, because set_rawsave writes its header just where
        // no file exists yet.
        fs::remove(name, ec);
    }
}

std::string TTrx::rawheader(int k) const {
    constexpr int32_t last = co_anz_get - 1;
    const Tvexdatacalc& c = *boardchannels[static_cast<size_t>(k)];
    // Collected without a size limit first and then copied one by one into the record, so that the
    // cut falls between two items and not inside one.
    o_header items;
    items.add("Firmware", c.vex->rboarddesc.firmwares);
    items.add("Attiny", "0.8.1.5");
    items.add("pavo_DSK_dll", allchavar.version_dsk);
    items.add("pavo_dll", allchavar.version_pavo);
    const_cast<Tvexdatacalc&>(c).write_probeheader(items);
    // Items that would leave no room for the closing dot line are left out, so the record
    // always ends at its last byte.
    o_header h;
    for (const std::string& item : headerItems(items)) {
        if (h.off + item.size() + 1 > static_cast<size_t>(last - 1)) break;
        h.add2(item);
    }
    // Dots and one end byte fill the record up. Were last 511 and off 400 after the items, 110
    // dots and the end byte would bring off to 511.
    h.add2(std::string(static_cast<size_t>(last - h.off - 1), '.'));
    return h.bytes();
}

void TTrx::set_rawsave(bool value) {
    frawsave = value;
    if (view) view->rawsave_switch(value);
    const auto path = [&](int p) { return fchannels[p]->charawdat; };
    // Without a running measurement, switching on merely stores the wish and shows it; files and
    // threads are touched once this is called during a run.
    if (allchavar.pavo_running && !allchavar.vorcheck && value) {
        for (int k = 0; k < 3; ++k) {
            const std::string& name = boardchannels[k]->charawdat;
            // A file that exists already has its header, so switching off and on again within a
            // run does not write a second one. The header goes in before the threads are told to
            // save, which puts it ahead of the data.
            if (name.empty() || fileExists(name)) continue;
            ufile f;
            if (f.open(name, ufile::Mode::Create)) {
                const std::string rec = rawheader(k);
                f.blockwrite(rec.data(), static_cast<int64_t>(rec.size()));
                f.close();
            }
        }
        // Position p of the thread manager is the reading thread of fchannels[p].
        ThrMgmt_SaveRaw(1, path(0).c_str(), path(1).c_str(), path(2).c_str());
    }
    if (!value) ThrMgmt_SaveRaw(0, path(0).c_str(), path(1).c_str(), path(2).c_str());
}

bool TTrx::flowsensorpause(int32_t milliseconds) {
    if (allchavar.simul) return false;
    bool flow = false;
    // One slot with probe kind 2 is enough.
    for (Tvexdatacalc* c : boardchannels) flow = flow || c->vex->rheaderakt.headerprobe.typ == 2;
    // With 0 milliseconds the method just answers whether a flow sensor is present, with neither
    // message nor wait.
    if (flow && milliseconds != 0) {
        uf_def::mymessage(false, false, "Moment please", "Start pre check\r\nWait for flow sensor",
                          ui::mtInformation, 0);
        // The sleep below blocks this thread, so the message box has to be painted beforehand.
        ui::Application::ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
    return flow;
}

namespace uf_def {

std::string get_timestr(bool mitoffset, int32_t wie, int32_t sec, bool& plong, int32_t gesamt) {
    plong = false;
    char t[64];
    if (mitoffset && trx && trx->allchavar.daytime) {
        const int32_t off = static_cast<int32_t>(std::lround(trx->allchavar.abs_offsettime));
        sec += off;
        gesamt += off;
        // The time of day wraps at midnight: an offset of 82800 and 7200 seconds make 90000, which
        // leaves 3600 and prints 01:00. A negative remainder is raised by one day, so -60 becomes
        // 86340, or 23:59.
        int32_t s = sec % 86400;
        if (s < 0) s += 86400;
        const int h = s / 3600, m = (s / 60) % 60, ss = s % 60;
        if (wie == 1)
            std::snprintf(t, sizeof t, "%.2d:%.2d", h, m);
        else if (wie == 2)
            std::snprintf(t, sizeof t, "%.2d:%.2d:%.2d", h, m, ss);
        else
            return {};
        return t;
    }
    const int32_t days = sec / 86400, rest = sec % 86400;
    // Days go into the hours instead of wrapping: 93784 seconds are one day, 2 hours, 3 minutes
    // and 4 seconds and print as 26:03:04. For wie other than 1 or 2 it is 026:03:04, and plong
    // reports the longer form.
    const int h = days * 24 + rest / 3600, m = (rest / 60) % 60, s = rest % 60;
    if (wie == 1)
        std::snprintf(t, sizeof t, "%.2d:%.2d", h, m);
    else if (wie == 2)
        std::snprintf(t, sizeof t, "%.2d:%.2d:%.2d", h, m, s);
    else {
        std::snprintf(t, sizeof t, "%.3d:%.2d:%.2d", h, m, s);
        plong = true;
    }
    return t;
}

}  // namespace uf_def
