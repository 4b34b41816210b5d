#pragma once
// Header records of ".rvdf" measurement files: the old layout (version 160/161, 3166 bytes) and
// the current one (version 200, 4084 bytes). Each record is a byte image of its layout;
// numbers are little-endian, texts zero-padded to their field and unterminated when full.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace rvdf {

constexpr size_t kHdr1Size = 3166;
constexpr size_t kHdr2Size = 4084;
constexpr int32_t kHdr2Version = 200;

int32_t ReadInt32(const uint8_t* p);
void WriteInt32(uint8_t* p, int32_t v);

class RvdfHdr1 {
  public:
    RvdfHdr1();    // version bytes: the integer 160
    void Clear();  // every byte 0 except the version bytes
    std::array<uint8_t, kHdr1Size> bytes{};
};

class RvdfHdr2 {
  public:
    RvdfHdr2();    // version word 200
    void Clear();  // every byte 0 except the version word

    void SetHeaderSize(int32_t size);
    void SetVersion(int32_t version);
    int32_t HeaderSize() const { return ReadInt32(&bytes[0]); }
    int32_t Version() const { return ReadInt32(&bytes[4]); }

    // Getters copy the field's full width into a buffer of at least width + 1 zeroed bytes.
    void GetPid(char* buffer) const { get(28, 28, buffer); }
    void GetMid(char* buffer) const { get(56, 20, buffer); }
    void GetName(char* buffer) const { get(76, 255, buffer); }
    void GetDateBirth(char* buffer) const { get(331, 10, buffer); }
    void GetSex(char* buffer) const { get(341, 1, buffer); }
    void GetPatIdent(char* buffer) const { get(342, 255, buffer); }
    void GetRecDate(char* buffer) const { get(597, 17, buffer); }
    void GetNumber(char* buffer) const { get(614, 2, buffer); }
    void GetObserver(char* buffer) const { get(616, 255, buffer); }
    void GetRecIdent(char* buffer) const { get(871, 255, buffer); }
    void GetNote(char* buffer) const { get(1126, 255, buffer); }
    void GetDiagnosis(char* buffer) const { get(1381, 255, buffer); }

    // Setters store the text's bytes up to the width and zero the rest of the field.
    void SetName(std::string_view text) { set(76, 255, text); }
    void SetDateBirth(std::string_view text) { set(331, 10, text); }
    void SetSex(std::string_view text) { set(341, 1, text); }
    void SetObserver(std::string_view text) { set(616, 255, text); }
    void SetRecIdent(std::string_view text) { set(871, 255, text); }
    void SetNote(std::string_view text) { set(1126, 255, text); }
    void SetDiagnosis(std::string_view text) { set(1381, 255, text); }

    // A field as text: up to its first zero byte.
    std::string Text(size_t offset, size_t width) const;

    std::array<uint8_t, kHdr2Size> bytes{};

  private:
    void get(size_t offset, size_t width, char* buffer) const;
    void set(size_t offset, size_t width, std::string_view text);
};

// The version of a file from its first 8 bytes: 160 or 161 for the old layout's "1.6" text with
// the size word 3166, else the signed integer at bytes 4 to 7.
int32_t DetectVersion(const uint8_t* first8);
// True when a header of that version has the old layout (every version below 200).
inline bool IsOldLayout(int32_t version) {
    return version < kHdr2Version;
}
// An old header widened into a current one.
RvdfHdr2 Widen(const RvdfHdr1& old);

// Reads a file's header as the import does: the layout detected, an old one widened. nullopt
// when the file cannot be read. The detected version goes to version when given.
std::optional<RvdfHdr2> ReadHeader(const std::filesystem::path& file, int32_t* version = nullptr);

}  // namespace rvdf
