#include "board_lock.h"

#include <algorithm>
#include <mutex>

namespace Globalvariables {
namespace {

// The slot's handle is written under its `held` lock, which no exchange holds for long.
bool Holds(const DeviceSlot& slot, const void* handle) {
    const std::lock_guard<std::mutex> held(slot.held);
    return slot.handle == handle;
}

FairLock& TheFormLock() {
    static FairLock lock;
    return lock;
}

}  // namespace

BoardLock::BoardLock(const void* handle) {
    if (!handle) return;
    const int32_t n = std::clamp(deviceCount.load(), 0, kMaxDevices);
    for (int32_t i = 0; i < n; ++i) {
        const auto at = static_cast<size_t>(i);
        if (!Holds(DeviceSlots[at], handle)) continue;
        DeviceSlots[at].lock.lock();
        // A scan that ran while this waited may have given the slot another board.
        if (!Holds(DeviceSlots[at], handle)) {
            DeviceSlots[at].lock.unlock();
            return;
        }
        held_[at] = true;
        return;
    }
}

BoardLock::BoardLock(Every) {
    for (size_t i = 0; i < held_.size(); ++i) {
        DeviceSlots[i].lock.lock();
        held_[i] = true;
    }
}

bool BoardLock::Held() const {
    return std::find(held_.begin(), held_.end(), true) != held_.end();
}

BoardLock::~BoardLock() {
    for (size_t i = held_.size(); i-- > 0;)
        if (held_[i]) DeviceSlots[i].lock.unlock();
}

SlotLock::SlotLock(DeviceSlot& slot) : SlotLock(std::span<DeviceSlot>(&slot, 1)) {}

SlotLock::SlotLock(std::span<DeviceSlot> slots) : slots_(slots) {
    for (DeviceSlot& s : slots_) s.lock.lock();
}

SlotLock::~SlotLock() {
    for (size_t i = slots_.size(); i-- > 0;) slots_[i].lock.unlock();
}

FormLock::FormLock() {
    TheFormLock().lock();
}
FormLock::~FormLock() {
    TheFormLock().unlock();
}

}  // namespace Globalvariables
