// Typed arrays, and the delimited, binary and formatted file readers and writers.
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "export_guard.h"
#include "runvel.h"
#include "rv_types.h"
#include "sys.h"

namespace rv {

int elementSize(int32_t type) {
    switch (type) {
        case rvInt8:
        case rvUInt8:
            return 1;
        case rvInt16:
        case rvUInt16:
            return 2;
        case rvInt32:
        case rvUInt32:
        case rvSingle:
            return 4;
        case rvDouble:
            return 8;
        default:
            return 0;
    }
}

namespace {
template <class T>
void convert(const void* data, int32_t count, std::vector<double>& out) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (int32_t i = 0; i < count; ++i) {
        T v;
        std::memcpy(&v, p + static_cast<size_t>(i) * sizeof(T), sizeof(T));
        out.push_back(static_cast<double>(v));
    }
}
}  // namespace

bool toDoubles(const void* data, int32_t count, int32_t type, std::vector<double>& out) {
    out.clear();
    if (!data || count < 0 || elementSize(type) == 0) return false;
    out.reserve(static_cast<size_t>(count));
    switch (type) {
        case rvInt8:
            convert<int8_t>(data, count, out);
            break;
        case rvUInt8:
            convert<uint8_t>(data, count, out);
            break;
        case rvInt16:
            convert<int16_t>(data, count, out);
            break;
        case rvUInt16:
            convert<uint16_t>(data, count, out);
            break;
        case rvInt32:
            convert<int32_t>(data, count, out);
            break;
        case rvUInt32:
            convert<uint32_t>(data, count, out);
            break;
        case rvSingle:
            convert<float>(data, count, out);
            break;
        case rvDouble:
            convert<double>(data, count, out);
            break;
        default:
            return false;
    }
    return true;
}

}  // namespace rv

namespace {
std::filesystem::path P(const char* s) {
    return sys::pathFromCp1252(s ? s : "");
}

// Numbers in files use '.' whatever the locale.
std::string number(double v) {
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

double parse(const std::string& cell) {
    size_t b = 0;
    while (b < cell.size() && (cell[b] == ' ' || cell[b] == '\t' || cell[b] == '+')) ++b;
    double v = 0;
    std::from_chars(cell.data() + b, cell.data() + cell.size(), v);
    return v;
}

void fixDecimalPoint(char* s) {
    const char* dp = std::localeconv()->decimal_point;
    if (!dp || !dp[0] || (dp[0] == '.' && !dp[1])) return;
    for (char* p = s; *p; ++p)
        if (*p == dp[0]) *p = '.';
}
}  // namespace

MV_API int32_t Rvdlmread(const char* fileName, char delimiter, double* data, int32_t capacity,
                         int32_t* cols) {
    return sys::guardExport<int32_t>(-1, "Rvdlmread", [&]() -> int32_t {
        std::ifstream in(P(fileName));
        if (!in || !data || capacity < 0) return -1;
        int32_t n = 0, firstCols = -1;
        std::string line;
        while (std::getline(in, line) && n < capacity) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            int32_t c = 0;
            std::stringstream ss(line);
            std::string cell;
            while (std::getline(ss, cell, delimiter) && n < capacity) {
                for (char& ch : cell)
                    if (ch == ',' && delimiter != ',') ch = '.';
                data[n++] = parse(cell);
                ++c;
            }
            if (firstCols < 0) firstCols = c;
        }
        if (cols) *cols = firstCols < 0 ? 0 : firstCols;
        return n;
    });
}

MV_API int32_t Rvdlmwrite(const char* fileName, char delimiter, const double* data, int32_t rows,
                          int32_t cols) {
    return sys::guardExport<int32_t>(-1, "Rvdlmwrite", [&]() -> int32_t {
        if (!data || rows < 0 || cols < 0) return -1;
        std::string out;
        for (int32_t r = 0; r < rows; ++r) {
            for (int32_t c = 0; c < cols; ++c) {
                if (c) out += delimiter;
                out += number(data[static_cast<size_t>(r) * cols + c]);
            }
            out += "\r\n";
        }
        return sys::writeFile(P(fileName), out) ? 0 : -1;
    });
}

MV_API int32_t Rvbinread(const char* fileName, void* data, int32_t capacity) {
    return sys::guardExport<int32_t>(-1, "Rvbinread", [&]() -> int32_t {
        std::ifstream in(P(fileName), std::ios::binary);
        if (!in || !data || capacity < 0) return -1;
        in.read(static_cast<char*>(data), capacity);
        return static_cast<int32_t>(in.gcount());
    });
}

MV_API int32_t Rvbinwrite(const char* fileName, const void* data, int32_t bytes) {
    return sys::guardExport<int32_t>(-1, "Rvbinwrite", [&]() -> int32_t {
        if (!data || bytes < 0) return -1;
        return sys::writeFile(P(fileName),
                              std::string_view(static_cast<const char*>(data), size_t(bytes)))
                   ? 0
                   : -1;
    });
}

MV_API int32_t Rvfmtwrite(const char* fileName, const char* format, const void* data, int32_t count,
                          int32_t type) {
    return sys::guardExport<int32_t>(-1, "Rvfmtwrite", [&]() -> int32_t {
        std::vector<double> v;
        if (!rv::toDoubles(data, count, type, v)) return -1;
        // Only one floating-point conversion is accepted, so the caller's format cannot
        // read arguments that are not there.
        std::string fmt = format && *format ? format : "%g";
        int conversions = 0;
        bool ok = true;
        for (size_t i = 0; i < fmt.size(); ++i) {
            if (fmt[i] != '%') continue;
            if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
                ++i;
                continue;
            }
            size_t j = i + 1;
            while (j < fmt.size() && std::strchr("-+ #0123456789.", fmt[j])) ++j;
            if (j >= fmt.size() || !std::strchr("eEfFgG", fmt[j])) ok = false;
            ++conversions;
            i = j;
        }
        if (!ok || conversions != 1) fmt = "%g";
        std::string out;
        char buf[128];
        for (double d : v) {
            std::snprintf(buf, sizeof buf, fmt.c_str(), d);
            fixDecimalPoint(buf);
            out += std::string(buf) + "\r\n";
        }
        return sys::writeFile(P(fileName), out) ? 0 : -1;
    });
}
