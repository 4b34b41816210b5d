/*
 * Checks the measurement file header at byte level: where each field lies, how a file's layout is
 * recognised, and how an old header becomes a current one. The tests build the bytes themselves
 * and compare them with offsets written out here, so a field that moves in the library fails even
 * if its setter and getter still agree. Reading a file joins the parts: the version decides the
 * layout, and an old header is widened to 4084 bytes in memory.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "dbl_test.h"
#include "rvdf.h"

using namespace rvdf;

TEST(Rvdf, CurrentLayoutBytesAreLittleEndianAndZeroPadded) {
    RvdfHdr2 h;
    EXPECT_EQ(h.bytes.size(), 4084u);
    h.SetHeaderSize(4084);
    // 4084 = 0x0FF4, 200 = 0xC8.
    EXPECT_EQ((std::vector<uint8_t>(h.bytes.begin(), h.bytes.begin() + 8)),
              (std::vector<uint8_t>{0xF4, 0x0F, 0, 0, 0xC8, 0, 0, 0}));
    const struct {
        void (RvdfHdr2::*set)(std::string_view);
        void (RvdfHdr2::*get)(char*) const;
        size_t offset, width;
    } fields[] = {{&RvdfHdr2::SetName, &RvdfHdr2::GetName, 76, 255},
                  {&RvdfHdr2::SetDateBirth, &RvdfHdr2::GetDateBirth, 331, 10},
                  {&RvdfHdr2::SetSex, &RvdfHdr2::GetSex, 341, 1},
                  {&RvdfHdr2::SetObserver, &RvdfHdr2::GetObserver, 616, 255},
                  {&RvdfHdr2::SetRecIdent, &RvdfHdr2::GetRecIdent, 871, 255},
                  {&RvdfHdr2::SetNote, &RvdfHdr2::GetNote, 1126, 255},
                  {&RvdfHdr2::SetDiagnosis, &RvdfHdr2::GetDiagnosis, 1381, 255}};
    // Each field goes through the same steps: a short text, a text longer than the field, and an
    // empty one. For the one-byte sex field the short text is already cut to "M".
    for (const auto& f : fields) {
        SCOPED_TRACE(f.offset);
        // Filling the field with 0x55 first means that a setter which left the rest of the field
        // alone would be caught by the zero check.
        std::memset(&h.bytes[f.offset], 0x55, f.width);
        (h.*f.set)(
            "M\xFC"
            "ller");
        const std::string expect = std::string(
                                       "M\xFC"
                                       "ller")
                                       .substr(0, f.width);
        EXPECT_EQ(std::memcmp(&h.bytes[f.offset], expect.data(), expect.size()), 0);
        for (size_t i = expect.size(); i < f.width; ++i) ASSERT_EQ(h.bytes[f.offset + i], 0) << i;
        // One byte more than the field, since a text that fills it still needs a terminator in the
        // buffer.
        std::vector<char> buffer(f.width + 1, 0);
        (h.*f.get)(buffer.data());
        EXPECT_EQ(std::string(buffer.data()), expect);
        (h.*f.set)(std::string(300, 'x'));
        EXPECT_EQ(h.Text(f.offset, f.width), std::string(f.width, 'x'));
        (h.*f.set)("");
        EXPECT_EQ(h.Text(f.offset, f.width), "");
    }
    // A full made PID has no terminator and reads whole.
    const std::string pid = "PID20261218-09-05-33ABCDEF01";
    ASSERT_EQ(pid.size(), 28u);
    std::memcpy(&h.bytes[28], pid.data(), 28);
    // 28 characters and the terminator.
    char buf[29] = {};
    h.GetPid(buf);
    EXPECT_EQ(std::string(buf), pid);
}

TEST(Rvdf, LayoutDetection) {
    const auto first8 = [](std::initializer_list<uint8_t> b) {
        std::array<uint8_t, 8> a{};
        std::copy(b.begin(), b.end(), a.begin());
        return a;
    };
    // With header size 0x0C5E = 3166, bytes 4 to 7 are the text "1.6" and a revision: 160 + 1 =
    // 161. With 0x0FF4 = 4084 the same characters are read as a little-endian integer, 0x00362E31
    // = 3550769. The layout is old for versions below 200, which includes 199, 0 and the signed
    // -1.
    const struct {
        std::array<uint8_t, 8> bytes;
        int32_t version;
        bool old;
    } cases[] = {
        {first8({0x5E, 0x0C, 0, 0, '1', '.', '6', 0}), 160, true},
        {first8({0x5E, 0x0C, 0, 0, '1', '.', '6', 1}), 161, true},
        {first8({0xF4, 0x0F, 0, 0, '1', '.', '6', 0}), 3550769, false},
        {first8({0xF4, 0x0F, 0, 0, 0xC8, 0, 0, 0}), 200, false},
        {first8({0xF4, 0x0F, 0, 0, 0xC7, 0, 0, 0}), 199, true},
        {first8({0, 0, 0, 0, 0, 0, 0, 0}), 0, true},
        {first8({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), -1, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DetectVersion(c.bytes.data()), c.version);
        EXPECT_EQ(IsOldLayout(DetectVersion(c.bytes.data())), c.old);
    }
}

TEST(Rvdf, OldHeadersAreWidenedFieldByField) {
    dbltest::TempDir dir;
    RvdfHdr1 old;
    old.Clear();
    EXPECT_EQ(ReadInt32(&old.bytes[4]), 160);
    WriteInt32(&old.bytes[0], 3166);
    // Four bytes with no terminator: the last one is the revision 1, which makes version 161.
    std::memcpy(&old.bytes[4], "1.6\1", 4);
    // Every byte of the old header's fields and blocks gets a value of its own.
    for (size_t i = 8; i < kHdr1Size; ++i) old.bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    std::memset(&old.bytes[76], 'N', 20);  // a full 20-byte name
    const auto file = dir.path() / "old.rvdf";
    std::vector<uint8_t> content(old.bytes.begin(), old.bytes.end());
    content.resize(kHdr1Size + 500, 0xEE);  // data after the header is not header
    dbltest::WriteBytes(file, content);

    int32_t version = 0;
    auto h = ReadHeader(file, &version);
    ASSERT_TRUE(h);
    EXPECT_EQ(version, 161);
    // Size and version are those of the new layout, not copies of the old 3166 and 161; the
    // version found in the file is returned through the pointer.
    EXPECT_EQ(h->HeaderSize(), 4084);
    EXPECT_EQ(h->Version(), 200);
    EXPECT_EQ(h->Text(76, 255), std::string(20, 'N'));
    // The old name ends at 76 + 20 = 96, and the widened field runs to 331, where the date of
    // birth begins. All between must be zero.
    for (size_t i = 96; i < 331; ++i) ASSERT_EQ(h->bytes[i], 0) << i;
    // Old offset and width, then new offset and width. The date of birth, for example, moves from
    // 96 to 331 and grows from 8 to 10 bytes, the last two zero. The name is missing here because
    // it was checked above.
    const struct {
        size_t from, width, to, newWidth;
    } moves[] = {{8, 4, 8, 4},          {12, 16, 12, 16},        {28, 28, 28, 28},
                 {56, 20, 56, 20},      {96, 8, 331, 10},        {104, 1, 341, 1},
                 {105, 32, 342, 255},   {137, 17, 597, 17},      {154, 2, 614, 2},
                 {156, 20, 616, 255},   {176, 32, 871, 255},     {208, 255, 1126, 255},
                 {463, 255, 1381, 255}, {718, 2048, 1636, 2048}, {2766, 400, 3684, 400}};
    for (const auto& m : moves) {
        SCOPED_TRACE(m.to);
        EXPECT_EQ(std::memcmp(&h->bytes[m.to], &old.bytes[m.from], m.width), 0);
        for (size_t i = m.width; i < m.newWidth; ++i) ASSERT_EQ(h->bytes[m.to + i], 0);
    }
    // A file that cannot be read gives an empty result instead of an exception.
    EXPECT_FALSE(ReadHeader(dir.path() / "missing.rvdf"));
}
