#pragma once
// Trace line form of the SDK's own units: " <source>:<tag>:<line> - <message>".

#include <cstddef>
#include <cstdint>
#include <string>

#include "rvlog.h"

#define SDK_TRACE(level, source, tag)                                                    \
    rvlog::logstream(&rvlog::traceLogger, (level)).out()                                 \
        << " " << (source) << ":" << (tag) << ":" << __LINE__ << " - "

namespace sdktrace {

// Lower-case hexadecimal without prefix or leading zeros ("0" for zero).
std::string hexLower(uint64_t value);
// Upper-case hexadecimal without prefix or leading zeros.
std::string hexUpper(uint64_t value);
// A handle's value as lower-case hexadecimal.
std::string handleHex(const void* handle);
// Every byte in lower-case hexadecimal, each followed by ",".
std::string dumpHex(const uint8_t* data, size_t size);
// Every byte as an unsigned decimal number, each followed by ",".
std::string dumpDec(const uint8_t* data, size_t size);

// The transport's text of a result code.
std::string transportText(int32_t code);

}  // namespace sdktrace
