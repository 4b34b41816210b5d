// A lock handed on in the order it was asked for (a ticket lock): a thread waits at most for the
// holds asked for before its own, however often another thread asks again. A thread may take a
// lock it holds again. The GUI thread keeps serving posted calls while it waits; a posted call
// that asks for the same lock meanwhile takes the GUI thread's turn, so it cannot block it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>

namespace Globalvariables {

class FairLock {
  public:
    FairLock() = default;
    FairLock(const FairLock&) = delete;
    FairLock& operator=(const FairLock&) = delete;

    void lock();
    void unlock();
    // Threads waiting for their turn now.
    int Waiting() const;

  private:
    void WaitServing(std::unique_lock<std::mutex>& lk);
    void Take(std::thread::id self);
    void Skip(uint64_t ticket);

    mutable std::mutex m_;
    std::condition_variable turn_;
    uint64_t next_ = 0;     // the next ticket drawn
    uint64_t serving_ = 0;  // the ticket whose turn it is
    std::thread::id owner_;
    int depth_ = 0;
    int waiting_ = 0;
    // The ticket the GUI thread waits with, shared by the waits of the calls it serves meanwhile.
    std::thread::id poller_;
    uint64_t pollTicket_ = 0;
    // Tickets whose waits ended by an exception: their turns pass on at once.
    std::set<uint64_t> abandoned_;
};

}  // namespace Globalvariables
