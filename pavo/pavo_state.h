#pragma once
// Library-wide state of Pavo: the slot table and the working copies of the virtual answers.

#include <array>
#include <cstdint>
#include <string>

namespace pavo {

struct State {
    std::array<void*, 3> slots{};
    // Zero until the acquisition start-up fills them from the built-in records; a host that
    // never runs it receives zeros from every virtual read.
    std::array<uint8_t, 512> virtualHeader{};
    std::array<float, 49> virtualBoard{};
    std::array<float, 49> virtualProbe{};
    std::array<float, 49> virtualCalib{};
    std::string lastText;  // text produced last by pavo_get_error_code_string
};

State& state();

}  // namespace pavo
