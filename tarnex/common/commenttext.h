#pragma once
// The texts the comment window and the comment file share.

#include <cstdint>
#include <string>

inline const std::string bubbreakwarn = "Bubble Break On";
