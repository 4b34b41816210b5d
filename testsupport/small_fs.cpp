/*
 * Mounts a tmpfs for a test and records its path in a process-wide slot table, which the stop
 * handler walks to unmount what is still there. The constructor claims a slot before it mounts,
 * and the destructor unmounts before it gives the slot back, so a stop signal in between still
 * finds the path. A failed step leaves mounted_ false and the reason in why_.
 */
#include "small_fs.h"

#include <sys/mount.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

namespace mvtest {

namespace {

// The folders mounted now, for the stop signals' handler: fixed slots it can read without
// allocating or locking.
constexpr size_t kSlots = 8;
constexpr size_t kPathMax = 4096;
struct Slot {
    std::atomic<bool> used{false};
    char path[kPathMax] = {};
};
std::array<Slot, kSlots> slots;
std::array<struct sigaction, 3> before{};
constexpr std::array<int, 3> kStops{SIGTERM, SIGINT, SIGHUP};

// A test stopped (a suite stopped by its caller) leaves no mount behind: each mount is taken
// away, then the signal does what it did before.
void onStop(int sig) {
    for (Slot& s : slots)
        if (s.used.load()) ::umount2(s.path, MNT_DETACH);
    // The signal is blocked while its handler runs, so the raise below takes effect after the
    // return, under the restored action.
    for (size_t i = 0; i < kStops.size(); ++i)
        if (kStops[i] == sig) ::sigaction(sig, &before[i], nullptr);
    ::raise(sig);
}

void watchStops() {
    static std::once_flag once;
    // Installed once per process; a second round would save onStop itself as the earlier action.
    std::call_once(once, [] {
        for (size_t i = 0; i < kStops.size(); ++i) {
            struct sigaction a {};
            a.sa_handler = onStop;
            sigemptyset(&a.sa_mask);
            ::sigaction(kStops[i], &a, &before[i]);
        }
    });
}

// Gives the index of the claimed slot, or -1 when the path does not fit or all eight slots are in
// use.
int take(const std::filesystem::path& p) {
    const std::string s = p.string();
    if (s.size() >= kPathMax) return -1;
    for (size_t i = 0; i < kSlots; ++i) {
        if (slots[i].used.load()) continue;
        // The path, with its closing zero, is written before the flag is set, so the handler does
        // not read a half-copied name.
        std::memcpy(slots[i].path, s.c_str(), s.size() + 1);
        slots[i].used.store(true);
        return int(i);
    }
    return -1;
}

}  // namespace

SmallFs::SmallFs(const std::filesystem::path& folder, uint64_t bytes) : path_(folder) {
    if (::geteuid() != 0) {
        why_ = "mounting a small file system needs root";
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(path_, ec);
    watchStops();
    slot_ = take(path_);
    if (slot_ < 0) {
        why_ = "too many small file systems at once";
        return;
    }
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        why_ = std::string("no tmpfs can be mounted here: ") + std::strerror(errno);
        slots[size_t(slot_)].used.store(false);
        slot_ = -1;
        return;
    }
    mounted_ = true;
}

SmallFs::~SmallFs() {
    // MNT_DETACH takes the mount out of the tree even while files on it are open.
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    if (slot_ >= 0) slots[size_t(slot_)].used.store(false);
}

bool SmallFs::resize(uint64_t bytes) {
    if (!mounted_) return false;
    const std::string options = "size=" + std::to_string(bytes);
    // A remount changes the limit and keeps the files; tmpfs refuses a size below what is already
    // in use.
    return ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT, options.c_str()) == 0;
}

}  // namespace mvtest
