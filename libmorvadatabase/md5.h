#pragma once
// The MD5 message digest (RFC 1321).

#include <array>
#include <cstddef>
#include <cstdint>

namespace dbl {

std::array<uint8_t, 16> Md5(const void* data, size_t length);

}  // namespace dbl
