#pragma once
// Trace line form of the SDK's own units: " <source>:<tag>:<line> - <message>", followed by the
// build's line end.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "rvlog.h"
#include "sdk_traits.h"

namespace sdktrace {

// One trace line; the text streamed into it ends with the build's line end.
class TraceLine {
  public:
    template <class Source, class Tag>
    TraceLine(int32_t level, const Source& source, const Tag& tag, int line)
        : stream_(&rvlog::traceLogger, level) {
        stream_ << " " << source << ":" << tag << ":" << line << " - ";
    }
    ~TraceLine() { stream_ << sdktraits::kLineEnd; }
    TraceLine(const TraceLine&) = delete;
    TraceLine& operator=(const TraceLine&) = delete;

    template <class T>
    TraceLine& operator<<(const T& value) {
        stream_ << value;
        return *this;
    }
    TraceLine& operator<<(std::ostream& (*manipulator)(std::ostream&)) {
        stream_ << manipulator;
        return *this;
    }
    TraceLine& operator<<(std::ios_base& (*manipulator)(std::ios_base&)) {
        stream_ << manipulator;
        return *this;
    }

  private:
    rvlog::logstream stream_;
};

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

// A trace line of the SDK's units with the compiler's line number.
#define SDK_TRACE(level, source, tag) ::sdktrace::TraceLine((level), (source), (tag), __LINE__)
// The same, carrying the older build's fixed line number there.
#define SDK_TRACE_AT(level, source, tag, olderLine) \
    ::sdktrace::TraceLine((level), (source), (tag), ::sdktraits::Line((olderLine), __LINE__))
