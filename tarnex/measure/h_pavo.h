#pragma once
// The measurement interface as the main program uses it: the Pavo functions, the one shared
// text buffer their texts arrive in, and the text conversions.

#include <array>
#include <cstdint>
#include <string>

#include "pavo.h"

namespace h_pavo {

inline constexpr int32_t barrlen = pavo_textbuffer;
extern std::array<char, barrlen> barr;  // texts of the Pavo functions
extern int32_t sl;                      // length of the text in barr
extern int32_t lerr;                    // result of the last probe read

// Zero-fills the buffers (program start).
void init();
// The text in barr of the length sl.
std::string text();
// Text of Pavo's own code (empty when the length is not positive).
std::string pavo_errortxt(int32_t code);

}  // namespace h_pavo

// The first length bytes of buffer as a text of one character per byte (clamped to the
// shared buffer's size).
std::string pavo_DSK_convert2str(const char* buffer, int32_t length);
