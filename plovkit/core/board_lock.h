// The lock of a device slot: the exchanges with one board wait for each other instead of mixing
// their bytes; the exchanges with different boards run side by side. Each board takes its callers
// in turn (FairLock): a command waits for the exchanges asked for before it, never for a loop of
// another thread. A thread may take a lock it holds again. The GUI thread keeps serving posted
// calls while it waits, so a caller that holds a board and waits for the GUI thread cannot block
// it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "Globalvariables.h"

namespace Globalvariables {

class BoardLock {
  public:
    // The slot that holds `handle`; nothing is locked for a handle no slot holds, also when a
    // scan gave its slot another board while this waited.
    explicit BoardLock(const void* handle);
    // Every slot, in slot order: for what changes the slots (scan, disconnect).
    struct Every {};
    explicit BoardLock(Every);
    ~BoardLock();
    BoardLock(const BoardLock&) = delete;
    BoardLock& operator=(const BoardLock&) = delete;
    // Whether a slot is locked: for a handle, whether it still names a board of the scan.
    bool Held() const;

  private:
    std::array<bool, kMaxDevices> held_{};
};

// One exchange's hold of its boards: every exchange of the core takes it itself, whoever calls it
// (a caller that holds a board already takes it again at no cost). Boards are taken in the order
// given, which is slot order wherever several are.
class SlotLock {
  public:
    explicit SlotLock(DeviceSlot& slot);
    explicit SlotLock(std::span<DeviceSlot> slots);
    ~SlotLock();
    SlotLock(const SlotLock&) = delete;
    SlotLock& operator=(const SlotLock&) = delete;

  private:
    std::span<DeviceSlot> slots_;
};

// The service form's lock: the board commands that run through the one form (its fields, its
// selection) wait for each other. Taken after the board's lock, never before it.
class FormLock {
  public:
    FormLock();
    ~FormLock();
    FormLock(const FormLock&) = delete;
    FormLock& operator=(const FormLock&) = delete;
};

}  // namespace Globalvariables
