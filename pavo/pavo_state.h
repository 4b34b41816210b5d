#pragma once
// Library-wide state of Pavo: the slot table and the working copies of the virtual answers.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace pavo {

inline constexpr int kSlots = 3;
inline constexpr int kVirtualValues = 49;

using ValueRecord = std::array<float, kVirtualValues>;

struct State {
    // Written by pavo_assign_usb_handles, read by the acquisition threads' starts.
    std::array<std::atomic<void*>, kSlots> slots{};
    // Zero until pavo_init fills them from the built-in records; a host that never runs it
    // receives zeros from every virtual read.
    std::array<uint8_t, 512> virtualHeader{};
    ValueRecord virtualBoard{};
    ValueRecord virtualStd{};
    ValueRecord virtualCalib{};
    ValueRecord virtualProbe{};
    std::string lastText;  // text produced last by pavo_get_error_code_string
    // Boards the last scan found but could not connect; their handles are not handed out.
    std::array<bool, kSlots> unconnected{};
};

State& state();

// The built-in records of a virtual device.
const std::array<uint8_t, 512>& builtinHeader();
const ValueRecord& builtinBoard();  // also the standard-set and calibration record
const ValueRecord& builtinProbe();

// Fills the working copies from the built-in records (pavo_init).
void fillVirtualCopies();

}  // namespace pavo
