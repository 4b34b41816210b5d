// The lock of a board's exchanges takes its callers in the order they asked, also when the holder
// asks again at once, and the GUI thread that waits for it serves posted calls that ask for it too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "fair_lock.h"
#include "forms.h"

using Globalvariables::FairLock;

namespace {

// Waits for pred at most a generous bound; true when it became true.
template <class P>
bool Eventually(P pred) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

TEST(FairLock, AWaitingThreadGoesBeforeTheHolderAsksAgain) {
    FairLock lock;
    std::atomic<int> turns{0};
    std::atomic<bool> waiterHad{false};
    std::thread holder([&] {
        for (int round = 0; round < 20; ++round) {
            lock.lock();
            lock.lock();  // a thread takes a lock it holds again
            lock.unlock();
            if (round > 0) {
                // The waiter asked while this held the lock: its turn comes before this one's.
                EXPECT_TRUE(waiterHad.exchange(false)) << "round " << round;
            }
            ++turns;
            if (round < 19 && !Eventually([&] { return lock.Waiting() == 1; })) {
                ADD_FAILURE() << "the waiter never asked";
                lock.unlock();
                return;
            }
            lock.unlock();
        }
    });
    std::thread waiter([&] {
        for (int round = 0; round < 19; ++round) {
            ASSERT_TRUE(Eventually([&] { return turns.load() > round; }));
            lock.lock();
            waiterHad = true;
            lock.unlock();
        }
    });
    waiter.join();
    holder.join();
    EXPECT_EQ(turns.load(), 20);
}

TEST(FairLock, TheGuiThreadServesPostedCallsThatAskForTheLockWhileItWaits) {
    FairLock lock;
    std::atomic<bool> posted{false}, gotIt{false}, done{false};
    lock.lock();  // a worker's exchange
    // A GUI thread of its own, so a wait that never ends fails the test instead of hanging it.
    std::thread gui([&] {
        ui::Application::SetGuiThread();
        ui::Application::Queue([&] {
            lock.lock();
            posted = true;
            lock.unlock();
        });
        lock.lock();
        gotIt = true;
        lock.unlock();
        done = true;
    });
    // Both the GUI thread's wait and the posted call's wait are queued behind the worker.
    EXPECT_TRUE(Eventually([&] { return lock.Waiting() == 2; }));
    lock.unlock();
    const bool ended = Eventually([&] { return done.load(); });
    EXPECT_TRUE(ended) << "the GUI thread's wait did not end";
    EXPECT_TRUE(posted.load());
    EXPECT_TRUE(gotIt.load());
    if (ended) {
        gui.join();
    } else {
        gui.detach();
    }
    ui::Application::SetGuiThread();
}
