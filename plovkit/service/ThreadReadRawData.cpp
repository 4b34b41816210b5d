/*
 * Runs one detached thread per object, which reads a board's frames into a private buffer and
 * passes each to the GUI thread, until it is told to stop or the connection is lost. A registry
 * shared by all these threads, guarded by one mutex, holds the live objects, the count per board
 * and the read time-outs in use. The static methods work from that registry alone, so they need no
 * pointer to an object that may already have deleted itself. Since the threads call into the GUI
 * thread, whoever waits for them there has to keep serving messages.
 */
#include "ThreadReadRawData.h"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <mutex>
#include <set>
#include <thread>

#include "ADC.h"
#include "Globalvariables.h"
#include "board_start.h"
#include "sdk_trace.h"
#include "ui.h"

using namespace Globalvariables;

namespace {
constexpr const char* kSource = "ThreadReadRawData";
constexpr uint8_t kWatchdogInterval = 10;
constexpr int32_t kWatchdogTimeoutMs = 50;

// The lock guards all three containers. The time-outs are a multiset because two boards may read
// with the same value, and the end of one must leave the other's entry in place.
struct Registry {
    std::mutex lock;
    std::set<ThreadReadRawData*> live;
    std::array<int32_t, kMaxDevices> perBoard{};
    std::multiset<int32_t> timeouts;
};
Registry& registry() {
    static Registry* r = new Registry;  // outlives every thread, also at unload
    return *r;
}
}  // namespace

// An index beyond the last board is clamped to the last one, so it can index the per-board arrays.
// The form is remembered here and compared with MainForm later, to notice that the window has
// gone.
ThreadReadRawData::ThreadReadRawData(bool createSuspended, uint8_t boardIndex)
    : boardIndex_(std::min<uint8_t>(boardIndex, kMaxDevices - 1)),
      form_(MainForm),
      receive_(kFrameBufferBytes, 0) {
    if (!createSuspended) Launch();
}

ThreadReadRawData::~ThreadReadRawData() = default;

void ThreadReadRawData::Start() {
    if (!launched_) Launch();
}

void ThreadReadRawData::Launch() {
    launched_ = true;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> g(r.lock);
        r.live.insert(this);
        // Counted before the thread exists, so Running already includes it when Launch returns.
        ++r.perBoard[boardIndex_];
    }
    std::thread([this] {
        pthread_setname_np(pthread_self(), "ReadRawData");
        // Copied because the count is lowered after the object has been deleted.
        const uint8_t board = boardIndex_;
        try {
            Execute();
        } catch (const std::exception& e) {
            SDK_TRACE(rvlog::ERR, kSource, "Execute") << "Reading thread of board " << int(board)
                                                      << " ended by an exception: " << e.what();
        } catch (...) {
            SDK_TRACE(rvlog::ERR, kSource, "Execute")
                << "Reading thread of board " << int(board) << " ended by an exception";
        }
        Registry& r = registry();
        {
            std::lock_guard<std::mutex> g(r.lock);
            // Taken out of the live set before the delete: EndAll calls Terminate on the set's
            // pointers under the same lock, so it never meets a freed object.
            r.live.erase(this);
        }
        delete this;  // free on terminate
        std::lock_guard<std::mutex> g(r.lock);
        // Lowered last, so a count of 0 means that the board's objects are already destroyed.
        --r.perBoard[board];
    }).detach();
}

int32_t ThreadReadRawData::Running() {
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    int32_t n = 0;
    for (int32_t c : r.perBoard) n += c;
    return n;
}

int32_t ThreadReadRawData::Running(uint8_t board) {
    if (board >= kMaxDevices) return 0;
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    return r.perBoard[board];
}

int32_t ThreadReadRawData::LongestReadTimeoutMs() {
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    return r.timeouts.empty() ? 0 : *r.timeouts.rbegin();
}

bool ThreadReadRawData::WaitUntilEnded(int32_t count, int64_t timeoutMs) {
    const int32_t n = std::clamp(count, 0, kMaxDevices);
    auto none = [n] {
        for (int32_t b = 0; b < n; ++b)
            if (Running(static_cast<uint8_t>(b)) > 0) return false;
        return true;
    };
    // The wait serves messages because a reading thread may be inside Synchronize; a plain
    // blocking wait on the GUI thread would leave both waiting for each other.
    return ui::Application::WaitFor(none,
                                    static_cast<int>(std::clamp<int64_t>(timeoutMs, 0, INT32_MAX)));
}

bool ThreadReadRawData::EndAll() {
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> g(r.lock);
        for (ThreadReadRawData* t : r.live) t->Terminate();
    }
    // The lock is released by now, as the threads need it to sign off. A thread may have just
    // begun a read, so the wait is the longest time-out plus a second: 3000 ms for a time-out of
    // 2000.
    return WaitUntilEnded(kMaxDevices, static_cast<int64_t>(LongestReadTimeoutMs()) + 1000);
}

void ThreadReadRawData::Execute() {
    const uint8_t b = boardIndex_;
    TMainForm* form = form_;
    if (!form) return;
    // 2.
    ui::Application::Synchronize([this] { timeoutMs_ = GetUsbTimeOutMs(); });
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> g(r.lock);
        r.timeouts.insert(timeoutMs_);
    }
    // Removes the entry however Execute is left, also by an exception. Erasing through the
    // iterator drops one entry, where erasing by value would drop all equal ones.
    struct TimeoutEntry {
        int32_t ms;
        ~TimeoutEntry() {
            Registry& r = registry();
            std::lock_guard<std::mutex> g(r.lock);
            auto it = r.timeouts.find(ms);
            if (it != r.timeouts.end()) r.timeouts.erase(it);
        }
    } timeoutEntry{timeoutMs_};
    // 3., 4.
    form->ThreadEndedFlag[b].exchange(0);
    DeviceSlot& slot = DeviceSlots[b];
    std::atomic_ref<uint8_t>(slot.watchdog.counter).store(0);
    std::atomic_ref<uint8_t>(slot.watchdog.interval).store(kWatchdogInterval);

    for (;;) {
        // Both stop requests are looked at only between reads, so a read in progress delays the
        // end by up to its time-out.
        if (Terminated()) break;
        if (form->StopFlag[b].load() == 1) break;
        const int32_t frameSize = FrameLayout.frameSize;
        const FrameRead read = ReadMeasuringFrame(slot.handle, receive_.data(), receive_.size(),
                                                  frameSize, &transferred_, timeoutMs_);
        if (read == FrameRead::Frame) {
            ui::Application::Synchronize([&] {
                if (MainForm != form) return;  // the window is gone
                std::vector<uint8_t>& fb = slot.frameBuffer;
                // The copy is limited to the slot's buffer, should that be smaller than the frame.
                const size_t n = std::min(static_cast<size_t>(frameSize), fb.size());
                std::memcpy(fb.data(), receive_.data(), n);
                form->WriteRawFrameToFile(b);
                form->ProcessRawFrame(b);
            });
        } else if (read == FrameRead::ConnectionLost) {
            // The frame read has already asked the GUI thread for the device reset.
            break;
        }
        WatchdogStep();
    }
    form->ThreadEndedFlag[b].exchange(1);
}

// Runs once per pass of the read loop, whether or not a frame came. With an interval of 10 the
// counter climbs from 0 to 10 in ten passes, and the eleventh sends the reset and starts again at
// 0.
void ThreadReadRawData::WatchdogStep() {
    WatchdogRecord& w = DeviceSlots[boardIndex_].watchdog;
    if (std::atomic_ref<uint8_t>(w.enabled).load() == 0) return;
    std::atomic_ref<uint8_t> counter(w.counter);
    if (counter.load() == std::atomic_ref<uint8_t>(w.interval).load()) {
        counter.store(0);
        SendWatchdogReset(DeviceSlots[boardIndex_].handle, kWatchdogTimeoutMs, &transferred_);
    } else {
        counter.store(static_cast<uint8_t>(counter.load() + 1));
    }
}
