#include "fair_lock.h"

#include <chrono>
#include <optional>

#include "forms.h"

namespace Globalvariables {

void FairLock::Take(std::thread::id self) {
    owner_ = self;
    depth_ = 1;
}

void FairLock::Skip(uint64_t ticket) {
    if (serving_ == ticket) {
        ++serving_;
        while (abandoned_.erase(serving_) > 0) ++serving_;
        turn_.notify_all();
    } else {
        abandoned_.insert(ticket);
    }
}

void FairLock::lock() {
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock lk(m_);
    if (owner_ == self) {
        ++depth_;
        return;
    }
    ++waiting_;
    if (!ui::Application::IsGuiThread()) {
        const uint64_t ticket = next_++;
        turn_.wait(lk, [&] { return serving_ == ticket; });
        --waiting_;
        Take(self);
        return;
    }
    WaitServing(lk);
    --waiting_;
}

// The GUI thread polls for its turn and serves posted calls between its looks, with a short sleep
// rather than a timed wait: ThreadSanitizer does not see every timed wait's lock.
void FairLock::WaitServing(std::unique_lock<std::mutex>& lk) {
    const std::thread::id self = std::this_thread::get_id();
    std::optional<uint64_t> own;  // a ticket of this wait alone, when another thread polls
    for (;;) {
        if (owner_ == self) {  // a call served meanwhile took the turn and still holds the lock
            ++depth_;
            return;
        }
        if (!own && poller_ != self) {
            if (poller_ == std::thread::id{}) {
                poller_ = self;
                pollTicket_ = next_++;
            } else {
                own = next_++;
            }
        }
        const uint64_t ticket = own ? *own : pollTicket_;
        if (serving_ == ticket) {
            if (!own) poller_ = std::thread::id{};
            Take(self);
            return;
        }
        lk.unlock();
        try {
            ui::Application::ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } catch (...) {
            lk.lock();
            // An outer wait of this thread draws a new ticket when it looks again.
            if (!own && poller_ == self) poller_ = std::thread::id{};
            --waiting_;
            Skip(ticket);
            throw;
        }
        lk.lock();
    }
}

void FairLock::unlock() {
    const std::lock_guard lk(m_);
    if (--depth_ > 0) return;
    owner_ = std::thread::id{};
    Skip(serving_);
}

int FairLock::Waiting() const {
    const std::lock_guard lk(m_);
    return waiting_;
}

}  // namespace Globalvariables
