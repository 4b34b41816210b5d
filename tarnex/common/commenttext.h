#pragma once
// The texts the comment window and the comment file share.

#include <cstdint>
#include <string>

inline const std::string bubbreakwarn = "Bubble Break On";

namespace uf_def {

// The time texts of the comment window and the comment file.
std::string get_timestr(bool mitoffset, int32_t wie, int32_t sec, bool& plong, int32_t gesamt);

}  // namespace uf_def
