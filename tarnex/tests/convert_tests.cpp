// Conversion of block files written by the block-file writer into the derived files, and
// loading a stored measurement into the channels and screens.

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>

#include "commenttext.h"
#include "measfile_support.h"
#include "small_fs.h"
#include "u_blockfile.h"
#include "u_messen.h"
#include "uf_message.h"

namespace fs = std::filesystem;

namespace {

struct Gen {
    int first = 1, last = 120, boards = 3;
    bool finalComment = false;
    std::vector<int> sizes = {10, 25, 40};  // one bubble of each size per second and board
    // Seconds of board 1 with "Bubble Break" down, stored as the per-second evaluation stores
    // them: the histogram, the break warning and a record without bubble values.
    std::vector<int> breaks = {};
};

}  // namespace

class ConvertTest : public MeasfileTest {
  protected:
    void writeBlocks(const Gen& g) {
        trx->anzdev = g.boards;
        ASSERT_TRUE(blockfile->new_(dat));
        for (int s = g.first; s <= g.last; ++s)
            for (int b = 0; b < g.boards; ++b) {
                std::array<float, ut_quen::hiseclen> hs{};
                for (int size : g.sizes) hs[size_t(size)] += 1;
                ASSERT_EQ(blockfile->save_hisec(b, s, hs.data()), 0);
                const bool pause =
                    b == 1 && std::find(g.breaks.begin(), g.breaks.end(), s) != g.breaks.end();
                if (pause) {
                    r_warning w{0, true, uint8_t(b), "Err", bubbreakwarn};
                    ASSERT_EQ(blockfile->work_warn(false, w, s, b), 0);
                }
                r_tc r;
                r.rnr = {uint8_t(b), uint8_t(b), uint8_t(b)};
                r.typ = 1;
                r.time = s;
                r.rbub = {99, 9, 9, 50, 1, 2};
                if (pause) r.rbub = {ut_quen::nanbub, 0, 0, 50, 1, 2};
                r.temp_stm = 30;
                ASSERT_EQ(blockfile->work_rtc(false, r, s, b), 0);
            }
        if (g.finalComment) {
            r_warning w{0, false, 255, "Co1", "end of test"};
            ASSERT_EQ(blockfile->work_warn(false, w, g.last, 255), 0);
        }
        blockfile->close();
    }
    size_t rows(const std::string& file, size_t rowlen, size_t tail = 0) {
        return (fs::file_size(file) - size_t(headerEnd(file)) - tail) / rowlen;
    }
    std::string message() const { return f_message ? f_message->message : std::string(); }
};

TEST_F(ConvertTest, BlocksBecomeRowsWithRecountedBubblesAndTheExtraHistogramRow) {
    writeBlocks({.finalComment = true});
    // A block cut short at the end is skipped; the duration comes from the last whole block.
    std::string all = readAll(dat);
    all += std::string(30, char(0xFA));
    writeAll(dat, all);
    ASSERT_EQ(blockfile->convert2pp(dat), 0);
    EXPECT_EQ(trx->duration, 120);
    // Row 0 is empty; seconds 1..120 follow, then marker and histograms.
    EXPECT_EQ(rows(dat + ".tc", 232, 4878), 121u);
    EXPECT_EQ(rows(dat + ".his", 4876), 122u);
    ASSERT_EQ(fileconvert->open(dat), 0);
    r_zeilertc row;
    ASSERT_TRUE(fileconvert->tfilertc->read_row(0, row));
    EXPECT_EQ(row.sectime, 0);
    EXPECT_EQ(row.rtcarr[1].typ, 0);
    ASSERT_TRUE(fileconvert->tfilertc->read_row(5, row));
    EXPECT_EQ(row.sectime, 5);
    // 10 um is below the display threshold of 20: two bubbles counted, not the stored 99.
    EXPECT_EQ(row.rtcarr[2].rbub.num, 2);
    EXPECT_EQ(row.rtcarr[2].rbub.acc, 50);
    EXPECT_EQ(row.rtcarr[2].rnr.bid, 2);
    r_zeilehst h;
    ASSERT_TRUE(fileconvert->tfilehst->read_row(121, h));
    EXPECT_EQ(h.sectime, 121);
    ASSERT_TRUE(fileconvert->tfilehst->read_row(120, h));
    EXPECT_EQ(h.hinumsec[1][2], 1);
    EXPECT_EQ(h.hinumsec[1][1], 0);
    r_warning w;
    ASSERT_TRUE(fileconvert->tfilecmt->getline(w));
    EXPECT_EQ(w.xtime, 120);
    EXPECT_EQ(w.bid, 255);
    fileconvert->close();
    EXPECT_EQ(PatDB->pactrec->note, "[00:02:00]");
}

TEST_F(ConvertTest, ConvertingAtTheEndOfAMeasurementAndLaterGivesTheSameFiles) {
    writeBlocks({.last = 30});
    const std::vector<std::string> exts = {".tc", ".his", ".his2000", ".cmt"};
    const auto convert = [&] {
        std::vector<std::string> files;
        for (const std::string& e : exts) fs::remove(dat + e);
        EXPECT_EQ(blockfile->load(dat), 0);
        for (const std::string& e : exts) files.push_back(readAll(dat + e));
        return files;
    };
    // At the end of a measurement the per-second histograms still hold its last second.
    for (int k = 0; k < 3; ++k) {
        slot(k).vex->hisec[40] = 1;
        slot(k).vex->hisec[ut_quen::his_over] = 1;
    }
    const std::vector<std::string> first = convert();
    EXPECT_EQ(slot(0).hiall[40], 30);
    EXPECT_EQ(slot(0).all_rhidraw.hidrawbub[4], 30);
    EXPECT_EQ(slot(0).all_rhidraw.hidrawbub[201], 0);
    ASSERT_EQ(fileconvert->open(dat), 0);
    r_zeilehst row;
    ASSERT_TRUE(fileconvert->tfilehst->read_row(0, row));
    for (const auto& board : row.hinumsec)
        EXPECT_TRUE(std::all_of(board.begin(), board.end(), [](float v) { return v == 0; }));
    fileconvert->close();
    EXPECT_EQ(convert(), first);
}

TEST_F(ConvertTest, BreakSecondsStayInTheHistogramsAndOutOfTheTotals) {
    writeBlocks({.last = 20, .breaks = {5, 6, 7, 20}});
    ASSERT_EQ(blockfile->load(dat), 0);
    // Two bubbles counted a second (10 um lies below the display threshold); a break second's
    // record has no bubble values, so it counts for no total.
    EXPECT_EQ(slot(0).rtc.sum_num, 40);
    EXPECT_EQ(slot(1).rtc.sum_num, 32);
    // The histograms hold every second's bubbles, the break seconds' too.
    for (int k = 0; k < 3; ++k) {
        const Tvexdatacalc& c = slot(k);
        float drawn = 0;
        for (float v : c.all_rhidraw.hidrawbub) drawn += v;
        EXPECT_EQ(drawn, 40) << k;
        float classes = 0;
        for (int d = 0; d <= 2000; ++d) classes += c.hiall[size_t(d)];
        EXPECT_EQ(classes, 40) << k;
        EXPECT_EQ(c.hiall[25], 20) << k;
    }
    ASSERT_EQ(fileconvert->open(dat), 0);
    r_zeilehst row;
    ASSERT_TRUE(fileconvert->tfilehst->read_row(6, row));
    EXPECT_EQ(row.hinumsec[0][2], 1);
    EXPECT_EQ(row.hinumsec[1][2], 1);
    EXPECT_EQ(row.hinumsec[2][4], 1);
    ASSERT_TRUE(fileconvert->tfilehst->read_row(20, row));
    EXPECT_EQ(row.hinumsec[1][4], 1);
    fileconvert->close();
    // The break seconds stay in the comment list.
    EXPECT_NE(readAll(dat + ".cmt").find(bubbreakwarn), std::string::npos);
}

TEST_F(ConvertTest, DurationTextTimeErrorsAndAMissingBlockFile) {
    writeBlocks({.first = 3725, .last = 3725, .boards = 1});
    // A second block for an earlier second of the same board comes too late.
    ASSERT_GE(blockfile->open(dat), 1);
    blockfile->fheader->ff.seek(blockfile->fheader->ff.filesize());
    r_tc r;
    r.rnr = {0, 0, 0};
    r.typ = 1;
    r.time = 100;
    ASSERT_EQ(blockfile->work_rtc(false, r, 100, 0), 0);
    // A final comment for all boards still counts for the duration.
    r_warning w{0, false, 255, "Co1", "end"};
    ASSERT_EQ(blockfile->work_warn(false, w, 3725, 255), 0);
    blockfile->close();
    PatDB->pactrec->note.clear();
    ASSERT_EQ(blockfile->convert2pp(dat), 0);
    EXPECT_EQ(PatDB->pactrec->note, "[01:02:05]");
    EXPECT_EQ(trx->duration, 3725);
    EXPECT_NE(message().find("tc convert: time to small"), std::string::npos) << message();
    EXPECT_EQ(blockfile->convert2pp(dir.file("none.trx")), 1);
    EXPECT_EQ(message(), "error loading:none.trx");
    EXPECT_FALSE(fs::exists(dir.file("none.trx.tc")));
}

TEST_F(ConvertTest, AFailedConversionLeavesNothingHalfWritten) {
    writeBlocks({.last = 10});
    // The histogram file cannot be created where a folder of its name is.
    fs::create_directory(dat + ".his");
    writeAll(dat + ".his/keep", "x");
    EXPECT_NE(blockfile->convert2pp(dat), 0);
    EXPECT_EQ(message(), "error loading:M0001.trx");
    for (const char* ext : {".tc", ".his2000", ".cmt"}) EXPECT_FALSE(fs::exists(dat + ext)) << ext;
    EXPECT_TRUE(fs::is_directory(dat + ".his"));
}

TEST_F(ConvertTest, LoadConvertsOnceShowsTheRunAndReconvertsAfterAThresholdChange) {
    writeBlocks({.last = 3600, .finalComment = true});
    ASSERT_EQ(blockfile->load(dat), 0);
    EXPECT_TRUE(trx->allchavar.loaded);
    EXPECT_FALSE(trx->allchavar.loading);
    EXPECT_EQ(tc_anz, 3601);
    EXPECT_EQ(slot(0).vnum[100], 2);
    EXPECT_EQ(slot(1).rtc.sum_num, 2 * 3600);
    EXPECT_EQ(slot(1).hiall[ut_quen::his_count], 2 * 3600);
    EXPECT_EQ(slot(1).hiall[25], 3600);
    EXPECT_EQ(slot(1).hiall[10], 0);
    EXPECT_TRUE(f_mess->p_main->Visible());
    EXPECT_FALSE(f_mess->b_stop->Visible());
    const auto stamp = fs::last_write_time(dat + ".tc");
    // Unchanged threshold: the derived files are loaded as they are.
    ASSERT_EQ(blockfile->load(dat), 0);
    EXPECT_EQ(fs::last_write_time(dat + ".tc"), stamp);
    // A new display threshold converts again: only the 40-um bubbles count now.
    f_settings->fr_threshdisplay->set_value(30);
    ASSERT_EQ(blockfile->load(dat), 0);
    EXPECT_EQ(slot(2).rtc.sum_num, 3600);
    ASSERT_EQ(blockfile->load_hst2000(dat + ".his2000"), 0);
    EXPECT_EQ(slot(2).hiall[40], 3600);
    EXPECT_EQ(slot(2).hiall[25], 0);
    // The stored 1-um histograms carry the measurement sums behind their classes.
    EXPECT_EQ(slot(2).hiall[ut_quen::his_count], 3600);
    EXPECT_EQ(slot(2).rtc.sum_num, 3600);
    EXPECT_EQ(slot(1).rtc.sum_vol, slot(1).hiall[ut_quen::his_vol]);
    EXPECT_GT(slot(1).rtc.sum_vol, 0);
    EXPECT_EQ(blockfile->load_hst2000(dat + ".none"), 1);
}

TEST_F(ConvertTest, DerivedFilesWithoutTheBlockFileStayIntact) {
    writeBlocks({.last = 30});
    ASSERT_EQ(blockfile->load(dat), 0);
    fs::remove(dat);
    const auto size = fs::file_size(dat + ".tc");
    // The text-twin switch does not delete the only copy.
    f_settings->cb_trx2ascii->set_checked(true);
    ASSERT_EQ(blockfile->load(dat), 0);
    EXPECT_EQ(slot(0).rtc.sum_num, 60);
    // After a threshold change the repeated conversion fails and nothing is loaded.
    f_settings->fr_threshdisplay->set_value(30);
    EXPECT_NE(blockfile->load(dat), 0);
    EXPECT_EQ(message(), "error loading:M0001.trx");
    EXPECT_FALSE(trx->allchavar.loaded);
    EXPECT_EQ(fs::file_size(dat + ".tc"), size);
    EXPECT_TRUE(fs::exists(dat + ".his"));
    // Without block file and derived files nothing can be loaded.
    EXPECT_EQ(blockfile->load(dir.file("none.trx")), -1);
}

TEST_F(ConvertTest, ProcedureTextsAndTheBlockFileAtTheStart) {
    trx->last_error = -64994;
    trx->allchavar.simdat = "/data/sim0.rawvo3";
    const std::vector<std::pair<int, std::string>> texts = {
        {0, "Ok, measurement finished !"},
        {-6, "-6: Pre check canceled"},
        {21, "21: Exception while automatic restart\r(pavoerror=-64994)"},
        {-23, "-23: No automatic Simualtion restart possible\r(pavoerror=-64994)"},
        {10, "10: Simulation file not found\r/data/sim0.rawvo3"},
        {26, "26: Disc space less than reserve"},
        {-102, "-102: No valid database selected"},
        {7, "error=7"}};
    for (const auto& [code, text] : texts)
        EXPECT_EQ(u_messen::errors_messen(*trx, code), text) << code;
    // A data folder that cannot be written refuses the start; the code deletes the record.
    const fs::path ro = dir.path() / "ro";
    fs::create_directory(ro);
    fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec);
    PatDB->dbdatadir = ro.string() + "/";
    PatDB->pactrec->path = "M0002";
    if (::geteuid() != 0) {
        EXPECT_EQ(u_messen::Mess_start(*trx, 0), u_messen::number(u_messen::Code::NoBlockFile));
        EXPECT_FALSE(fs::exists(ro / "M0002.trx"));
    }
    fs::permissions(ro, fs::perms::owner_all);
    ASSERT_EQ(u_messen::Mess_start(*trx, 0), 0);
    EXPECT_TRUE(fs::exists(ro / "M0002.trx"));
    EXPECT_TRUE(f_mess->p_messen->Visible());
    u_messen::Mess_stop(*trx, true);
    EXPECT_FALSE(blockfile->fheader->is_open());
    EXPECT_TRUE(f_mess->p_loaded->Visible());
    u_messen::del_lastmess(PatDB->pactrec->MID);
    EXPECT_FALSE(fs::exists(ro / "M0002.trx"));
}

TEST_F(ConvertTest, EveryProcedureCodeKeepsItsNumberAndItsText) {
    using u_messen::Code;
    trx->last_error = -7;
    trx->allchavar.simdat = "s.rawvo3";
    struct Case {
        Code code;
        int32_t number;
        std::string text;
    };
    const std::vector<Case> cases = {
        {Code::Ok, 0, "Ok, measurement finished !"},
        {Code::NoProbe, 1, "1: No probe connected, no measurement"},
        {Code::DatabaseCanceled, 2, "2: Database selection canceled"},
        {Code::NoPatient, 3, "3: No valid Patient selected"},
        {Code::PrecheckStartFailed, 4, "4: Error starting pre check"},
        {Code::PrecheckRaised, 5, "5: Exception while pre check"},
        {Code::PrecheckCanceled, 6, "6: Pre check canceled"},
        {Code::NoBlockFile, 7, "error=7"},
        {Code::SimFileMissing, 10, "10: Simulation file not found\rs.rawvo3"},
        {Code::SimHeaderUnreadable, 11, "11: Error reading Simulation header\rs.rawvo3"},
        {Code::BoardsLost, 20, "20: Lost reconnection to board(s)"},
        {Code::RestartRaised, 21, "21: Exception while automatic restart\r(pavoerror=-7)"},
        {Code::RestartFailed, 22, "22: No automatic restart possible\r(pavoerror=-7)"},
        {Code::SimRestartFailed, 23,
         "23: No automatic Simualtion restart possible\r(pavoerror=-7)"},
        {Code::RescanFailedPrecheck, 24, "24: No automatic rescan while precheck possible"},
        {Code::RescanFailedMeasurement, 25, "25: No automatic rescan while measurement possible"},
        {Code::DiscBelowReserve, 26, "26: Disc space less than reserve"},
        {Code::PrecheckRecord, 100, "error=100"},
        {Code::NoDatabase, 102, "102: No valid database selected"},
        {Code::PrecheckBroken, 1000, "error=1000"}};
    for (const Case& c : cases) {
        EXPECT_EQ(u_messen::number(c.code), c.number) << c.text;
        EXPECT_EQ(u_messen::errors_messen(*trx, c.number), c.text) << c.number;
    }
    EXPECT_EQ(u_messen::number(Code::PassRaised), -3);
    // The sign is kept in the text, ignored in the look-up.
    EXPECT_EQ(u_messen::errors_messen(*trx, -1000), "error=-1000");
    EXPECT_EQ(u_messen::errors_messen(*trx, -11), "-11: Error reading Simulation header\rs.rawvo3");
    EXPECT_EQ(u_messen::errors_messen(*trx, INT32_MIN), "error=" + std::to_string(INT32_MIN));
}

TEST_F(ConvertTest, AFailedBlockWriteIsReportedOnce) {
    ASSERT_TRUE(blockfile->new_(dat));
    blockfile->fheader->ff.close();  // the file is gone from under the writer
    r_tc r;
    r.rnr = {0, 0, 0};
    r.typ = 1;
    r.time = 1;
    EXPECT_EQ(blockfile->work_rtc(false, r, 1, 0), 1);
    EXPECT_EQ(message(),
              "error writing: " + dat + "\rThe measurement is not stored from second 1 on.");
    f_message->message.clear();
    EXPECT_EQ(blockfile->work_rtc(false, r, 2, 0), 1);
    EXPECT_EQ(message(), "");
    blockfile->close();
}

// The derived files of a fixed measurement keep their bytes, whatever way they are read and
// written (digests of the files as the conversion wrote them one record at a time; the break
// seconds' bubbles in the histograms).
TEST_F(ConvertTest, DerivedFilesKeepTheirBytes) {
    writeBlocks({.last = 90,
                 .finalComment = true,
                 .sizes = {10, 25, 40, 333, 1500, 2000},
                 .breaks = {5, 6, 61}});
    ASSERT_EQ(blockfile->convert2pp(dat), 0);
    const auto digest = [](const std::string& bytes) {
        uint64_t h = 1469598103934665603ull;  // FNV-1a
        for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
        return h;
    };
    struct File {
        const char* ext;
        size_t size;
        uint64_t digest;
    };
    const File files[] = {{".tc", 26782, 0xdc60559f8fbf67f9ull},
                          {".his", 449384, 0x6ef6a634ed400b11ull},
                          {".his2000", 24924, 0x737f06bcb2fe2f62ull},
                          {".cmt", 560, 0xc986d89cfc6589bbull}};
    for (const File& f : files) {
        SCOPED_TRACE(f.ext);
        const std::string bytes = readAll(dat + f.ext);
        EXPECT_EQ(bytes.size(), f.size);
        EXPECT_EQ(digest(bytes), f.digest);
    }
}

namespace {

// The seconds of the blocks of a block file, in file order; -1 for a block that does not read.
std::vector<int> blockSeconds(const std::string& file) {
    std::vector<int> out;
    const int64_t first = blockfile->open(file);
    EXPECT_GT(first, 0);
    ufile& f = blockfile->fheader->ff;
    const int64_t size = f.filesize();
    while (f.filepos() + blocklen <= size) {
        int32_t kind = 0, board = 0, second = 0;
        if (blockfile->read_it() != 0 || blockfile->get_kennung(kind, board, second) != 0)
            out.push_back(-1);
        else
            out.push_back(second);
    }
    blockfile->close();
    return out;
}

}  // namespace

// A disc that fills while measuring: a block is whole or not there, the user learns the second
// from which on nothing is stored and, once it is stored again, the board's range not stored,
// and every block written around the gap reads back.
TEST_F(ConvertTest, ADiscFullWhileMeasuringLeavesWholeBlocksAndNamesTheSeconds) {
    mvtest::SmallFs disc(dir.path() / "disc", 16 * 1024);
    if (!disc.mounted()) GTEST_SKIP() << disc.why();
    const std::string d = (disc.path() / "M0001.trx").string();
    trx->anzdev = 1;
    ASSERT_TRUE(blockfile->new_(d));
    const auto write = [](int s) {
        r_tc r;
        r.rnr = {0, 0, 0};
        r.typ = 1;
        r.time = s;
        r.rbub = {9, 9, 9, 50, 1, 2};
        return blockfile->work_rtc(false, r, s, 0);
    };
    int full = 1;
    while (full < 5000 && write(full) == 0) ++full;
    ASSERT_LT(full, 5000) << "the disc never filled";
    EXPECT_EQ(message(), "error writing: " + d + "\rThe measurement is not stored from second " +
                             std::to_string(full) + " on (No space left on device).");
    EXPECT_EQ((fs::file_size(d) - size_t(headerEnd(d))) % blocklen, 0u)
        << "a block was left in part";
    f_message->message.clear();
    for (int s = full + 1; s < full + 5; ++s) EXPECT_EQ(write(s), 1);
    EXPECT_EQ(message(), "") << "told once while the disc stays full";
    ASSERT_TRUE(disc.resize(256 * 1024));
    const int again = full + 5;
    for (int s = again; s < again + 40; ++s) ASSERT_EQ(write(s), 0) << s;
    EXPECT_EQ(message(), "writing again: " + d +
                             "\rThe measurement is stored again; not stored:\rboard A: seconds " +
                             std::to_string(full) + " to " + std::to_string(again - 1));
    blockfile->close();
    std::vector<int> want;
    for (int s = 1; s < full; ++s) want.push_back(s);
    // Before the first second stored again, the "data lost" warnings of the seconds that were
    // not, each at the second before: a reader meets them in time order.
    for (int s = full; s < again; ++s) want.push_back(s - 1);
    for (int s = again; s < again + 40; ++s) want.push_back(s);
    EXPECT_EQ(blockSeconds(d), want);
}

// A disc that fills in the middle of the seconds of three boards: each board's second is
// whole in the file (its histogram blocks with its time-course block) or not there at all;
// once there is room again, every second not stored has its "data lost" warning (at the
// second before, as a gap in the run), the file reads and converts, and the loaded time
// course has a gap there.
TEST_F(ConvertTest, ASecondThatDoesNotFitIsLeftOutWholeAndMarkedAsLost) {
    mvtest::SmallFs disc(dir.path() / "disc", 24 * 1024);
    if (!disc.mounted()) GTEST_SKIP() << disc.why();
    const std::string d = (disc.path() / "M0001.trx").string();
    trx->anzdev = 3;
    ASSERT_TRUE(blockfile->new_(d));
    std::set<std::pair<int, int>> stored;  // (board, second)
    const auto second = [&](int s) {
        bool any = false;
        for (int b = 0; b < 3; ++b) {
            std::array<float, ut_quen::hiseclen> hs{};
            hs[25] = 30;  // three histogram blocks
            blockfile->save_hisec(b, s, hs.data());
            r_tc r;
            r.rnr = {uint8_t(b), uint8_t(b), uint8_t(b)};
            r.typ = 1;
            r.time = s;
            r.rbub = {30, 9, 9, 50, 1, 2};
            if (blockfile->work_rtc(false, r, s, b) == 0) {
                stored.insert({b, s});
                any = true;
            }
        }
        return any;
    };
    int s = 1;
    while (s < 2000 && second(s) && stored.size() == size_t(3 * s)) ++s;
    ASSERT_LT(s, 2000) << "the disc never filled";
    const int full = s;
    for (++s; s < full + 5; ++s) EXPECT_FALSE(second(s));
    ASSERT_TRUE(disc.resize(512 * 1024));
    const int again = s;
    for (; s < again + 20; ++s) ASSERT_TRUE(second(s)) << s;
    const int last = s - 1;
    blockfile->close();
    // The box names each board's own range not stored (the disc fills between two boards of
    // one second).
    std::string ranges;
    for (int b = 0; b < 3; ++b) {
        int from = -1, to = -1;
        for (int t = 1; t <= last; ++t)
            if (!stored.count({b, t})) {
                if (from < 0) from = t;
                to = t;
            }
        ASSERT_GE(from, 0) << b;
        ranges += std::string("\rboard ") + char('A' + b) + ": seconds " + std::to_string(from) +
                  " to " + std::to_string(to);
    }
    EXPECT_NE(message().find("; not stored:" + ranges), std::string::npos) << message();

    std::map<std::pair<int, int>, std::array<int, 4>> blocks;  // count by kind
    std::set<std::pair<int, int>> lostmarks;
    ASSERT_GT(blockfile->open(d), 0);
    ufile& f = blockfile->fheader->ff;
    const int64_t size = f.filesize();
    while (f.filepos() + blocklen <= size) {
        int32_t kind = 0, board = 0, sec = 0;
        ASSERT_EQ(blockfile->read_it(), 0) << "every block whole";
        ASSERT_EQ(blockfile->get_kennung(kind, board, sec), 0);
        ASSERT_TRUE(kind >= 1 && kind <= 3) << kind;
        ++blocks[{board, sec}][size_t(kind)];
        if (kind == 1) {
            r_warning w;
            ASSERT_EQ(blockfile->work_warn(true, w, sec, board), 0);
            EXPECT_TRUE(w.warn);
            EXPECT_EQ(w.shrt, "War");
            EXPECT_EQ(w.txt, "data lost");
            lostmarks.insert({board, sec});
        }
    }
    blockfile->close();
    EXPECT_EQ(size % blocklen, headerEnd(d) % blocklen);
    std::set<std::pair<int, int>> lost;
    for (int b = 0; b < 3; ++b)
        for (int t = 1; t <= last; ++t) {
            const auto it = blocks.find({b, t});
            const std::array<int, 4> n = it == blocks.end() ? std::array<int, 4>{} : it->second;
            if (stored.count({b, t})) {
                EXPECT_EQ(n[2], 1) << b << " " << t;
                EXPECT_EQ(n[3], 3) << b << " " << t;
            } else {
                EXPECT_EQ(n[2] + n[3], 0) << "a second left in part: " << b << " " << t;
                lost.insert({b, t - 1});
            }
        }
    ASSERT_FALSE(lost.empty());
    EXPECT_EQ(lostmarks, lost);

    ASSERT_EQ(blockfile->load(d), 0);
    EXPECT_EQ(trx->duration, last);
    for (int b = 0; b < 3; ++b) {
        const Tvexdatacalc& c = *trx->boardchannels[size_t(b)];
        for (int t = 1; t <= last; ++t) {
            SCOPED_TRACE(testing::Message() << b << " " << t);
            ASSERT_LT(size_t(t), c.vtime.size());
            EXPECT_EQ(c.vtime[size_t(t)], float(t)) << "one point per second";
            if (stored.count({b, t}))
                EXPECT_NE(c.vnum[size_t(t)], ut_quen::nanbub);
            else
                EXPECT_EQ(c.vnum[size_t(t)], ut_quen::nanbub) << "a gap";
        }
    }
}

// A conversion that cannot write its files says so before anything else and leaves none of
// them; once there is room, loading the measurement, whose last block was cut, loads every
// whole block.
TEST_F(ConvertTest, AConversionThatCannotWriteSaysSoAndALaterLoadTakesTheWholeBlocks) {
    writeBlocks({.last = 60});
    std::string all = readAll(dat);
    all += std::string(30, char(0xFA));  // a block cut short by the end of the disc
    const uint64_t room = (all.size() / 4096 + 3) * 4096;
    mvtest::SmallFs disc(dir.path() / "disc", room);
    if (!disc.mounted()) GTEST_SKIP() << disc.why();
    const std::string d = (disc.path() / "M0001.trx").string();
    writeAll(d, all);
    ui::Responder::PushResult(ui::mrOk);
    EXPECT_NE(blockfile->convert2pp(d), 0);
    const auto shown = ui::Responder::Shown();
    ASSERT_EQ(shown.size(), 1u) << "the failure is shown and waits for the user";
    EXPECT_EQ(shown[0].request.text.rfind("error writing: " + d + ".", 0), 0u)
        << shown[0].request.text;
    EXPECT_NE(shown[0].request.text.find("(No space left on device)\rThe measurement could not be "
                                         "converted; it stays stored in M0001.trx."),
              std::string::npos)
        << shown[0].request.text;
    for (const auto& e : fs::directory_iterator(disc.path()))
        EXPECT_EQ(e.path().filename(), "M0001.trx") << "left behind: " << e.path();
    ASSERT_TRUE(disc.resize(8 * 1024 * 1024));
    EXPECT_EQ(blockfile->load(d), 0);
    EXPECT_EQ(trx->duration, 60);
    EXPECT_EQ(rows(d + ".tc", 232, 4878), 61u);
    // Derived files left empty by an earlier failure are made again at the next load.
    for (const char* ext : {".tc", ".his"}) fs::resize_file(d + ext, 0);
    EXPECT_EQ(blockfile->load(d), 0);
    EXPECT_EQ(rows(d + ".tc", 232, 4878), 61u);
}

// The conversion's own rounding and class volumes give the library's values bit for bit:
// halves, signs of zero, whole and huge values, NaN.
TEST(ConvertArithmetic, RoundingAndClassVolumesMatchTheLibrary) {
    const double values[] = {0.0,    -0.0,    0.3,   -0.3,   0.5,     -0.5,  0.49999999999999994,
                             1.5,    -1.5,    2.5,   -2.5,   7.0,     -7.0,  1e15 + 0.5,
                             4.5e15, -4.6e15, 1e300, -1e300, 123.456, -99.5, std::nan("")};
    for (double x : values) {
        SCOPED_TRACE(x);
        EXPECT_EQ(std::bit_cast<uint64_t>(roundHalfAway(x)),
                  std::bit_cast<uint64_t>(std::round(x)));
    }
    for (int32_t c = 0; c <= 2010; ++c)
        ASSERT_EQ(std::bit_cast<uint64_t>(classVolume(c)), std::bit_cast<uint64_t>(ballVolume(c)))
            << c;
}
