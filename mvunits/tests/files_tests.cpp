/*
 * Checks the file classes down to single bytes: the item header with its length field, text lines
 * ended by CR LF, files of fixed-size records, and clean-up by file name. Most tests write into
 * their own TempDir and read the result back raw or through a second object. The tests on a small
 * disc mount a file system of a few KiB and skip themselves where that is not possible.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "mv_files.h"
#include "mv_ostrings.h"
#include "small_fs.h"
#include "test_util.h"

using namespace std::string_literals;

namespace {

// Runs a block under a given system decimal separator.
struct DecimalSeparatorScope {
    // The separator is a process-wide setting, so the destructor puts it back even when an ASSERT
    // leaves the test early.
    char saved;
    explicit DecimalSeparatorScope(char sep) : saved(systemFormatSettings().DecimalSeparator) {
        systemFormatSettings().DecimalSeparator = sep;
    }
    ~DecimalSeparatorScope() { systemFormatSettings().DecimalSeparator = saved; }
};

TEST(ItemHeader, GoldenBytes) {
    o_header h;
    EXPECT_EQ(h.bytes(), "5\r\0\0\0\0"s);

    h.clear();
    ASSERT_TRUE(h.add("a", "1"));
    // off is the index of the last header byte: the length field takes bytes 0 to 5, and the four
    // bytes of "a=1\r" move it from 5 to 9.
    EXPECT_EQ(h.off, 9);
    EXPECT_EQ(h.bytes(), "9\r\0\0\0\0a=1\r"s);

    TempDir dir;
    const std::string name = dir.file("a.trx");
    // fnew writes the header and leaves the file open behind it, so the records can follow
    // directly.
    ASSERT_TRUE(h.fnew(name));
    const uint8_t rec[3] = {0xAB, 0x00, 0xFF};
    ASSERT_EQ(h.ff.blockwrite(rec, 3), 3);
    h.fclose();
    EXPECT_EQ(readAll(name), "9\r\0\0\0\0a=1\r\xAB\0\xFF"s);

    o_header r;
    ASSERT_TRUE(r.fopen(name));
    EXPECT_EQ(r.off, 9);
    // The records start at off + 1 = 10, and with three of them the file has 13 bytes.
    EXPECT_EQ(r.startdata, 10);
    EXPECT_EQ(r.fs, 13);
    uint8_t back[3] = {};
    EXPECT_EQ(r.ff.blockread(back, 3), 3);  // left positioned at the records
    EXPECT_EQ(back[0], 0xAB);
    EXPECT_EQ(back[2], 0xFF);
    int pos = 0;
    EXPECT_EQ(r.get_string(pos, "a"), "1");
    // A hit moves the position behind the item found, here behind the whole header.
    EXPECT_EQ(pos, 10);
}

TEST(ItemHeader, FiveDigitLengthHasNoCrAndReadsBack) {
    o_header h;
    const std::string value(96, 'v');
    // Items k0 to k9 take 100 bytes each and k10 to k99 take 101, so the loop ends after 100 items
    // at off = 5 + 1000 + 9090 = 10095.
    int n = 0;
    while (h.off < 10000) ASSERT_TRUE(h.add("k" + std::to_string(n++), value));
    const std::string b = h.bytes();
    EXPECT_EQ(b.substr(0, 5), std::to_string(h.off));
    // The fifth digit takes the place of the CR, while the sixth byte of the field stays zero.
    EXPECT_EQ(b[5], '\0');

    TempDir dir;
    ASSERT_TRUE(h.fnew(dir.file("big.tc")));
    h.fclose();
    o_header r;
    ASSERT_TRUE(r.fopen(dir.file("big.tc")));
    EXPECT_EQ(r.off, h.off);
    int pos = 0;
    // Lookup goes by containment, so the "=" ties the match to the end of a key.
    EXPECT_EQ(r.get_string(pos, "k" + std::to_string(n - 1) + "="), value);
}

TEST(ItemHeader, AppendBeyondTheBufferIsRefused) {
    o_header h;
    const std::string big(16000, 'x');
    ASSERT_TRUE(h.add("a", big));
    // "a=", 16000 characters and the CR bring off to 16008; the next item needs 403 bytes and
    // would end at 16411. A refused item must leave off untouched.
    const uint16_t off = h.off;
    EXPECT_FALSE(h.add("b", std::string(400, 'y')));
    EXPECT_EQ(h.off, off);
    // 373 characters plus "c=" and the CR are 376 bytes, and 16008 + 376 is exactly 16384.
    EXPECT_TRUE(h.add("c", std::string(16384 - off - 3, 'z')));  // exactly up to the last byte
    EXPECT_EQ(h.off, o_header::kMaxOff);
    EXPECT_FALSE(h.add2(""));
}

TEST(ItemHeader, CorruptHeadersAreRefused) {
    // Gives the case with length 4 a file that is long enough, so that it is refused for its value
    // and not for a short file.
    const std::string body(64, 'q');
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"shorter than the length field", "5\r\0\0"s},
        {"length not a number", "x\r\0\0\0\0a=1\r"s},
        {"length below the minimum", "4\r\0\0\0\0"s + body},
        {"length beyond the buffer", "65535\0"s + body},
        {"length beyond the 16-bit field", "99999\0"s + body},
        {"length past the end of the file", "900\r\0\0a=1\r"s},
        {"length field without digits", "\r\n\0\0\0\0"s + body},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = dir.file("corrupt.trx");
        writeAll(name, c.bytes);
        o_header h;
        // An item from earlier use must be gone after a refused open, or a caller would read
        // values of another file.
        h.add("stale", "1");
        EXPECT_FALSE(h.fopen(name));
        EXPECT_EQ(h.off, 5);  // an empty header
        EXPECT_FALSE(h.is_open());
        int pos = 0;
        EXPECT_EQ(h.find_id(pos, "stale"), "");
    }
    // A header that fills the whole file up to its last byte is still read.
    const std::string name = dir.file("exact.trx");
    // Length 9 covers bytes 0 to 9, the whole file, so there are no records and the end is reached
    // at once.
    writeAll(name, "9\r\0\0\0\0a=1\r"s);
    o_header h;
    EXPECT_TRUE(h.fopen(name));
    EXPECT_TRUE(h.feof());
}

TEST(ItemHeader, LfInTheLengthFieldIsIgnored) {
    TempDir dir;
    const std::string name = dir.file("lf.trx");
    // The LF takes one of the padding bytes, so the field keeps its six bytes and the first item
    // its place.
    writeAll(name, "9\r\n\0\0\0a=1\rDATA"s);
    o_header h;
    ASSERT_TRUE(h.fopen(name));
    EXPECT_EQ(h.off, 9);
}

TEST(ItemHeader, ValuesWithEitherDecimalSeparator) {
    for (char sep : {'.', ','}) {
        DecimalSeparatorScope scope(sep);
        SCOPED_TRACE(std::string("system separator ") + sep);
        o_header h;
        h.add("x", "1,5");
        h.add("y", "1.5");
        h.add("name", "Hans");
        int pos = 0;
        EXPECT_DOUBLE_EQ(h.get_value(pos, "x"), 1.5);
        EXPECT_DOUBLE_EQ(h.get_value(pos, "y"), 1.5);
        // A missing key gives -1 and a value that is no number gives 0, so a stored -1 cannot be
        // told from a missing key.
        EXPECT_DOUBLE_EQ(h.get_value(pos, "missing"), -1.0);
        EXPECT_DOUBLE_EQ(h.get_value(pos, "name"), 0.0);
    }
}

TEST(ItemHeader, LookupOrder) {
    o_header h;
    h.add("xabc", "1");
    h.add("abc", "2");
    h.add("Speed", "3");
    int pos = 0;
    // The search from position 0 returns the first item together with the last byte of the length
    // field, a zero. The explicit length 7 keeps the expected string from ending at that zero.
    EXPECT_EQ(h.find_id(pos, "abc"), std::string("\0xabc=1", 7));  // containment, header order
    // Exact case at the position first, then from the start without regard to case.
    pos = 0;
    // Steps over "xabc=1", which would match by containment again.
    h.get_next(pos);
    EXPECT_EQ(h.find_id(pos, "abc"), "abc=2");
    pos = 0;
    EXPECT_DOUBLE_EQ(h.get_value(pos, "SPEED"), 3.0);
    const int after = pos;
    EXPECT_EQ(h.find_id(pos, "nothing"), "");
    EXPECT_EQ(pos, after);  // restored on a miss
    // Reading item after item from the start.
    pos = 0;
    EXPECT_EQ(h.get_nextstring(pos), "1");
    EXPECT_DOUBLE_EQ(h.get_nextvalue(pos), 2.0);
    EXPECT_EQ(h.get_next(pos), "Speed=3");
    // A position beyond off is the sign that no item is left.
    EXPECT_GT(pos, h.off);
}

TEST(TextFile, LinesAndEnd) {
    TempDir dir;
    const std::string name = dir.file("t.txt");
    o_fchar f;
    ASSERT_TRUE(f.fnew(name));
    f.fwriteln("first");
    // fwrite adds no line end, so this line is closed by the end of the file.
    f.fwrite("M\xFCller\rx\ny");  // lone CR and LF stay inside the line
    f.fclose();
    EXPECT_EQ(readAll(name), "first\r\nM\xFCller\rx\ny");
    ASSERT_TRUE(f.fopen(name));
    EXPECT_EQ(f.freadln(), "first");
    EXPECT_FALSE(f.feof());
    EXPECT_EQ(f.freadln(), "M\xFCller\rx\ny");  // last line without CR LF comes whole
    EXPECT_TRUE(f.feof());
    f.fclose();

    writeAll(name, "a\r\n");
    ASSERT_TRUE(f.fopen(name));
    EXPECT_EQ(f.freadln(), "a");
    // A CR LF at the very end does not open another, empty line; reading on gives empty strings.
    EXPECT_TRUE(f.feof());
    EXPECT_EQ(f.freadln(), "");
    f.fclose();

    EXPECT_FALSE(f.fopen(dir.file("missing.txt")));
    ASSERT_TRUE(f.fappend(name));
    f.fwriteln("b");
    f.fclose();
    EXPECT_EQ(readAll(name), "a\r\nb\r\n");
}

TEST(TextFile, NextFieldHelpers) {
    std::string t = "12.5;7";
    // The field is cut from the text together with its separator, so repeated calls walk along a
    // line.
    EXPECT_DOUBLE_EQ(o_fchar::get_nextzahl(t, ';'), 12.5);
    EXPECT_EQ(t, "7");
    t = "x=-3e2 mm|rest";
    // The number is picked out of the surrounding text: "-3e2" from "x=-3e2 mm".
    EXPECT_DOUBLE_EQ(o_fchar::get_nextzahl(t, '|'), -300.0);
    t = "abc";
    EXPECT_DOUBLE_EQ(o_fchar::get_nextzahl(t, ';'), 0.0);
    // Without a separator the whole text is used up, so a loop over the fields comes to an end.
    EXPECT_EQ(t, "");
}

TEST(BinaryFile, CreateOpenAndGroups) {
    TempDir dir;
    o_funt f;
    EXPECT_FALSE(f.fnew(""));
    EXPECT_FALSE(f.fopen(dir.file("none.bin")));
    ASSERT_TRUE(f.nnew(dir.file("sub/deeper/m.bin"), 4));  // folders made on the way
    const uint8_t rec[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Counts are in records: eight bytes are two records of four.
    EXPECT_EQ(f.ff.blockwrite(rec, 2), 2);
    f.fclose();
    ASSERT_TRUE(f.nopen(dir.file("sub/deeper/m.bin"), 4));
    EXPECT_EQ(f.fsize, 2);
    EXPECT_EQ(f.fm, 2);
    f.fclose();

    for (const char* n : {"meas.trx", "meas.tc", "meas.his", "measure.txt", "meas_01.trx", "x.TC"})
        writeAll(dir.file(n), "1");
    writeAll(dir.file("empty.dat"), "");
    // fclearfiles and fdeletefiles take no path; they work from the file opened last, even after
    // it is closed.
    ASSERT_TRUE(f.fopen(dir.file("meas.trx")));
    f.fclose();
    f.fclearfiles("tc");  // empty files and every .tc in any case
    EXPECT_FALSE(std::filesystem::exists(dir.file("empty.dat")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.TC")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("meas.tc")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("meas.his")));
    f.fdeletefiles();  // the same name with any extension, nothing else
    EXPECT_FALSE(std::filesystem::exists(dir.file("meas.trx")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("meas.his")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("measure.txt")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("meas_01.trx")));
}

}  // namespace

// A file of 100-byte records on a disc that fills: a write that falls short keeps its whole
// records only, the file ends on a record boundary, and writing goes on there once there is
// room again.
namespace {

bool mountedAt(const std::filesystem::path& p) {
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    // The mount point stands between blanks in its line, so ".../disc" does not match ".../disc2".
    while (std::getline(in, line))
        if (line.find(" " + p.string() + " ") != std::string::npos) return true;
    return false;
}

}  // namespace

// A test stopped by its suite's caller while its small disc is mounted leaves no mount behind
// (no later removal of its folder could reach below it).
TEST(SmallDisc, IsUnmountedWhenItsProcessIsStopped) {
    TempDir dir;
    const std::filesystem::path where = std::filesystem::path(dir.file("disc"));
    {
        // A trial mount decides whether to skip; the end of its block unmounts it, so the child
        // starts with a free folder.
        mvtest::SmallFs probe(where, 8 * 1024);
        if (!probe.mounted()) GTEST_SKIP() << probe.why();
    }
    ASSERT_FALSE(mountedAt(where));
    // The child reports through this pipe once its disc is mounted, so the signal cannot arrive
    // before there is a mount to clean up.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        mvtest::SmallFs disc(where, 8 * 1024);
        const char ok = disc.mounted() ? 'y' : 'n';
        if (write(ready[1], &ok, 1) != 1) _exit(2);
        // The child never leaves this loop by itself, so the destructor of disc does not run and
        // the unmounting has to come from the handling of the signal.
        for (;;) pause();
    }
    // With the parent's write end closed, read returns 0 if the child dies early instead of
    // waiting forever.
    close(ready[1]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    close(ready[0]);
    EXPECT_EQ(ok, 'y');
    EXPECT_TRUE(mountedAt(where));
    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must still end by SIGTERM itself, so that its caller sees a stopped process and
    // not a normal exit.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    EXPECT_FALSE(mountedAt(where));
    // After a failed check the mount is detached here, so that the TempDir can still be removed.
    if (mountedAt(where)) umount2(where.c_str(), MNT_DETACH);
}

TEST(BinaryFile, AWriteOnAFullDiscLeavesWholeRecordsOnly) {
    TempDir dir;
    mvtest::SmallFs disc(std::filesystem::path(dir.file("disc")), 8 * 1024);
    if (!disc.mounted()) GTEST_SKIP() << disc.why();
    const std::string name = (disc.path() / "r.bin").string();
    ufile f;
    ASSERT_TRUE(f.open(name, ufile::Mode::Create, 100));
    std::vector<uint8_t> rec(3 * 100, 0x5A);
    int64_t written = 0, last = 3;
    // 1000 records are 100000 bytes, far above the 8 KiB of the disc, so the loop ends even if no
    // write ever falls short.
    while (written < 1000 && last == 3) {
        last = f.blockwrite(rec.data(), 3);
        written += last;
    }
    ASSERT_LT(last, 3) << "the disc never filled";
    EXPECT_TRUE(f.write_failed());
    EXPECT_EQ(f.last_error(), ENOSPC);
    EXPECT_EQ(std::filesystem::file_size(name), uint64_t(written) * 100);
    // The position counts whole records too, so the next write joins on without a gap.
    EXPECT_EQ(f.filepos(), written);
    ASSERT_TRUE(disc.resize(64 * 1024));
    EXPECT_EQ(f.blockwrite(rec.data(), 3), 3);
    EXPECT_EQ(std::filesystem::file_size(name), uint64_t(written + 3) * 100);
    EXPECT_TRUE(f.write_failed()) << "kept until the file is opened again";
    f.close();
    EXPECT_TRUE(f.write_failed());
    ASSERT_TRUE(f.open(name, ufile::Mode::ReadOnly, 100));
    EXPECT_FALSE(f.write_failed());
}
