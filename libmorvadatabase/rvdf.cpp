#include "rvdf.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace rvdf {

int32_t ReadInt32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 |
                                static_cast<uint32_t>(p[3]) << 24);
}

void WriteInt32(uint8_t* p, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

RvdfHdr1::RvdfHdr1() {
    WriteInt32(&bytes[4], 160);
}

void RvdfHdr1::Clear() {
    std::fill(bytes.begin(), bytes.end(), 0);
    WriteInt32(&bytes[4], 160);
}

RvdfHdr2::RvdfHdr2() {
    SetVersion(kHdr2Version);
}

void RvdfHdr2::Clear() {
    const int32_t version = Version();
    std::fill(bytes.begin(), bytes.end(), 0);
    SetVersion(version);
}

void RvdfHdr2::SetHeaderSize(int32_t size) {
    WriteInt32(&bytes[0], size);
}

void RvdfHdr2::SetVersion(int32_t version) {
    std::memset(&bytes[4], 0, 4);
    WriteInt32(&bytes[4], version);
}

void RvdfHdr2::get(size_t offset, size_t width, char* buffer) const {
    std::memcpy(buffer, &bytes[offset], width);
}

void RvdfHdr2::set(size_t offset, size_t width, std::string_view text) {
    const size_t n = std::min(width, text.size());
    std::memset(&bytes[offset], 0, width);
    std::memcpy(&bytes[offset], text.data(), n);
}

std::string RvdfHdr2::Text(size_t offset, size_t width) const {
    const auto* begin = reinterpret_cast<const char*>(&bytes[offset]);
    return std::string(begin, strnlen(begin, width));
}

int32_t DetectVersion(const uint8_t* first8) {
    const int32_t size = ReadInt32(first8);
    if (first8[4] == '1' && first8[5] == '.' && first8[6] == '6' && size == 3166) {
        if (first8[7] == 0) return 160;
        if (first8[7] == 1) return 161;
    }
    return ReadInt32(first8 + 4);
}

RvdfHdr2 Widen(const RvdfHdr1& old) {
    RvdfHdr2 h;
    h.Clear();
    h.SetHeaderSize(static_cast<int32_t>(kHdr2Size));
    h.SetVersion(kHdr2Version);
    struct Move {
        size_t from, width, to;
    };
    static constexpr Move moves[] = {
        {8, 4, 8},        {12, 16, 12},     {28, 28, 28},      {56, 20, 56},
        {76, 20, 76},     {96, 8, 331},     {104, 1, 341},     {105, 32, 342},
        {137, 17, 597},   {154, 2, 614},    {156, 20, 616},    {176, 32, 871},
        {208, 255, 1126}, {463, 255, 1381}, {718, 2048, 1636}, {2766, 400, 3684}};
    for (const Move& m : moves) std::memcpy(&h.bytes[m.to], &old.bytes[m.from], m.width);
    return h;
}

std::optional<RvdfHdr2> ReadHeader(const std::filesystem::path& file, int32_t* version) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    uint8_t first[8] = {};
    in.read(reinterpret_cast<char*>(first), 8);
    const int32_t v = DetectVersion(first);
    if (version) *version = v;
    in.clear();
    in.seekg(0);
    if (!IsOldLayout(v)) {
        RvdfHdr2 h;
        h.bytes.fill(0);
        in.read(reinterpret_cast<char*>(h.bytes.data()), kHdr2Size);
        return h;
    }
    RvdfHdr1 old;
    old.bytes.fill(0);
    in.read(reinterpret_cast<char*>(old.bytes.data()), kHdr1Size);
    return Widen(old);
}

}  // namespace rvdf
