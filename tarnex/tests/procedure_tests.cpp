// The measurement procedure in the whole program on simulated boards and on a raw-data
// simulation without boards: the record dialog, the pre check ended by the measurement or
// simulation button or cancelled by the back button, about ten seconds of measurement stopped
// through the question's Yes, the stored measurement loaded into the screens; and the refusals
// (no database, a cancelled record dialog, a data folder the block file cannot be written to).
// The steps a user takes run from a timer inside the procedure's own message loop.

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "gauss_dll.h"
#include "mv_ostrings.h"
#include "procedure_support.h"
#include "settingvalues.h"
#include "u_blockfile.h"
#include "u_fileconvert.h"
#include "uf_7z.h"
#include "uf_comments.h"
#include "uf_db.h"
#include "uf_export.h"
#include "uf_volume.h"
#include "ufr_channelmess.h"
#include "ufr_hochlabel.h"
#include "xlsx_reader.h"

namespace fs = std::filesystem;

TEST_F(Procedure, ThePreCheckEndsWithTheMeasurementButtonOrIsCancelledByBack) {
    start(3);
    Tf_main& m = *f_main;
    // As the procedure does before its pre check: no device auto refresh meanwhile.
    m.bs_proberefresh->SetDown(false);
    f_status->fStatustimer->SetEnabled(false);
    // Ended by the measurement button once every board has delivered: the threads run on
    // into the measurement proper.
    {
        Script user({{[&] {
                          return trx->allchavar.vorcheck && f_status->p_main->Visible() &&
                                 m.bs_measure->get_enabled() && allAtSecond(2);
                      },
                      [&] { m.bs_measure->Click(); }}},
                    60000, [&] { m.bs_back->Click(); });
        EXPECT_EQ(u_messen::vorcheck_messung(*trx), 0);
        EXPECT_TRUE(user.through());
        EXPECT_FALSE(trx->allchavar.vorcheck);
        EXPECT_TRUE(trx->allchavar.pavo_running);
        EXPECT_TRUE(m.bs_measure->Down());
        EXPECT_FALSE(m.bs_measure->get_enabled());
        for (int k = 0; k < 3; ++k)
            EXPECT_GE(trx->boardchannels[size_t(k)]->vex->rheaderakt.headerprobe.typ, 1) << k;
        u_messen::Mess_stop(*trx, true);
        EXPECT_FALSE(trx->allchavar.pavo_running);
    }
    // Cancelled by the back button: -6, the threads stopped.
    {
        Script user({{[] { return trx->allchavar.vorcheck && allAtSecond(1); },
                      [&] { m.bs_back->Click(); }}},
                    60000, [&] { m.bs_back->Click(); });
        EXPECT_EQ(u_messen::vorcheck_messung(*trx), -6);
        EXPECT_TRUE(user.through());
        EXPECT_FALSE(trx->allchavar.vorcheck);
        EXPECT_FALSE(trx->allchavar.pavo_running);
    }
}

TEST_F(Procedure, WithoutADatabaseOrItsRecordNothingStarts) {
    start(3);
    Tf_main& m = *f_main;
    // No database: the chooser runs; cancelled, the measurement is refused.
    delete PatDB;
    PatDB = new c_trxdb;
    ui::Responder::Reset();
    ui::Responder::Push(ui::DialogAnswer::Result(ui::mrCancel));  // no file chosen
    m.bs_measure->Click();
    EXPECT_EQ(shown(), "-102: No valid database selected");
    EXPECT_FALSE(trx->allchavar.pavo_running);
    EXPECT_FALSE(m.bs_measure->Down());
    EXPECT_EQ(m.bs_measure->Caption(), m.b_measure_new);
    EXPECT_TRUE(m.Visible());
    EXPECT_TRUE(m.bs_proberefresh->Down());
    EXPECT_TRUE(f_mess->b_back->Visible());
    EXPECT_FALSE(f_mess->b_stop->Visible());
    // The database chosen, its record dialog cancelled: no record is left behind.
    ASSERT_EQ(
        PatDB->init(dir.file("Database/TRX.rdb"), dir.file("Database/Data"), dir.file("Archives")),
        0);
    {
        Script user({{[] { return PatDB->form() && PatDB->form()->f_tabboth->Visible(); },
                      [] { PatDB->form()->f_tabboth->b_cancel->Click(); }}},
                    60000, bail());
        m.bs_measure->Click();
        EXPECT_TRUE(user.through());
    }
    EXPECT_EQ(shown(), "2: Database selection canceled");
    EXPECT_EQ(records(), 0);
    EXPECT_FALSE(trx->allchavar.pavo_running);
}

TEST_F(Procedure, OnThreeBoardsAMeasurementIsStoredLoadedAndShown) {
    start(3);
    Tf_main& m = *f_main;
    Script user({confirmNewRecord(), endPreCheck(m.bs_measure), askToStop(10), answerYes()}, 120000,
                bail());
    m.bs_measure->Click();
    EXPECT_TRUE(user.through());
    EXPECT_EQ(shown(), "");
    expectLoaded(10);
    EXPECT_TRUE(f_volume->cb_mute->Checked());  // muted after the measurement
    EXPECT_TRUE(m.bs_proberefresh->Down());     // the auto refresh is back
}

// A board lost while "Finish measurement?" waits for its answer: the question stays until it
// is answered (the restart's message waits behind it), the measurement goes on meanwhile, and
// the answer still ends it; the restart's message follows.
TEST_F(Procedure, AnOpenQuestionOutlivesTheMessageOfARestart) {
    start(3);
    Tf_main& m = *f_main;
    const auto asked = [] {
        return f_message && f_message->Visible() && f_message->message == "Finish measurement?";
    };
    bool stillAsked = false;
    int64_t restartedAt = -1;
    Script user({confirmNewRecord(),
                 endPreCheck(m.bs_measure),
                 askToStop(3),
                 {asked, [] { boardsim::Bench::instance().board(1)->unplug(); }},
                 {[] { return f_message && !f_message->waiting.empty(); },
                  [&] {
                      restartedAt = trx->allchavar.offsetmisec;
                      stillAsked =
                          asked() && f_message->buttonerg != 6 && trx->allchavar.pavo_running;
                  }},
                 {[] { return trx->duration >= std::lround(trx->allchavar.offsetmisec / 1e3) + 3; },
                  [] { f_message->b_yes->Click(); }}},
                120000, bail());
    m.bs_measure->Click();
    EXPECT_TRUE(user.through());
    EXPECT_TRUE(stillAsked) << "the question was replaced";
    EXPECT_GT(restartedAt, 0);
    EXPECT_TRUE(trx->allchavar.loaded) << "the answer ended the measurement";
    EXPECT_EQ(records(), 1);
    const std::string after = shown();
    EXPECT_EQ(after.rfind("20: Lost reconnection to board(s)", 0), 0u) << after;
    EXPECT_NE(after.find("\rboard B: "), std::string::npos) << after;
    EXPECT_NE(after.find("\rThe measurement goes on with the other boards."), std::string::npos)
        << after;
}

// The screen far behind when "Yes" is pressed (the GUI thread kept busy while the boards go on
// delivering): every second delivered up to the press is still evaluated and stored.
TEST_F(Procedure, SecondsWaitingWhenTheMeasurementEndsAreStored) {
    start(3);
    Tf_main& m = *f_main;
    int64_t delivered = -1, waiting = 0;
    Script::Step busyThenYes{
        [] {
            return f_message && f_message->Visible() && f_message->message == "Finish measurement?";
        },
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(3500));
            for (int k = 0; k < 3; ++k) {
                const auto h = trx->boardchannels[size_t(k)]->vex->RB.handle;
                const int64_t w = RB_GetWritingIndex(h) - RB_GetReadingIndex(h);
                waiting = std::max(waiting, w);
                const int64_t last = headerSecond(k) + w;
                delivered = delivered < 0 ? last : std::min(delivered, last);
            }
            f_message->b_yes->Click();
        }};
    Script user({confirmNewRecord(), endPreCheck(m.bs_measure), askToStop(4), busyThenYes}, 120000,
                bail());
    m.bs_measure->Click();
    EXPECT_TRUE(user.through());
    EXPECT_EQ(shown(), "");
    EXPECT_GE(waiting, 2);  // the boards delivered while the screen was busy
    expectLoaded(4);
    EXPECT_GE(trx->duration, delivered);
}

namespace {

// What the block file holds, read byte by byte as it is laid out: per board the sizes of every
// stored bubble by second, and the seconds whose time-course record has no bubble values.
struct StoredBoard {
    std::map<int32_t, std::vector<int32_t>> bubbles;
    std::set<int32_t> nodata;
};
std::array<StoredBoard, 3> readBlocks(const std::string& trxfile) {
    std::array<StoredBoard, 3> boards;
    const int64_t first = blockfile->open(trxfile);
    blockfile->close();
    const std::string bytes = readAll(trxfile);
    const auto u8 = [&](size_t i) { return uint32_t(uint8_t(bytes[i])); };
    const auto i32 = [&](size_t i) {
        return u8(i) | u8(i + 1) << 8 | u8(i + 2) << 16 | u8(i + 3) << 24;
    };
    for (size_t at = size_t(first); at + 64 <= bytes.size(); at += 64) {
        if (u8(at) + u8(at + 1) + u8(at + 61) + u8(at + 62) + u8(at + 63) != 1262) continue;
        const uint32_t kind = u8(at + 2) % 80, board = u8(at + 2) / 80;
        const auto second = int32_t(i32(at + 3));
        if (board > 2) continue;
        StoredBoard& b = boards[board];
        if (kind == 3)
            for (uint32_t e = 0; e < u8(at + 7); ++e)
                b.bubbles[second].push_back(int32_t(u8(at + 8 + 4 * e) | u8(at + 9 + 4 * e) << 8));
        if (kind == 2 && u8(at + 8) == 1 && std::bit_cast<float>(i32(at + 21)) == ut_quen::nanbub)
            b.nodata.insert(second);
    }
    return boards;
}

// The singles at the end of a file.
std::vector<float> tailFloats(const std::string& file, size_t n) {
    const std::string bytes = readAll(file);
    if (bytes.size() < 4 * n) return {};
    std::vector<float> v(n);
    const size_t at = bytes.size() - 4 * n;
    for (size_t i = 0; i < n; ++i) {
        uint32_t u = 0;
        for (size_t k = 0; k < 4; ++k) u |= uint32_t(uint8_t(bytes[at + 4 * i + k])) << (8 * k);
        v[i] = std::bit_cast<float>(u);
    }
    return v;
}

}  // namespace

// A measurement as a nurse makes it on three boards whose probes see the demo bubbles: a
// bubble break over a few seconds and two comments, stopped and loaded.
class StoredMeasurement : public Procedure {
  protected:
    void measure() {
        start(3, true);
        Tf_main& m = *f_main;
        const auto at = [](int s, std::function<void()> act) {
            return Script::Step{[s] {
                                    return !trx->allchavar.vorcheck &&
                                           trx->allchavar.pavo_running && trx->duration >= s;
                                },
                                std::move(act)};
        };
        const auto breakButton = [] { f_mess->bs_break->Click(); };
        Script user({confirmNewRecord(), endPreCheck(m.bs_measure), at(3, breakButton),
                     at(4, [] { f_comments->bc2->Click(); }), at(7, breakButton),
                     at(8, [] { f_comments->bc3->Click(); }), askToStop(11), answerYes()},
                    120000, bail());
        m.bs_measure->Click();
        ASSERT_TRUE(user.through());
        EXPECT_EQ(shown(), "");
        expectLoaded(11);
        trxfile = PatDB->readstr(5) + ".trx";
        // The break's on and off and the two comments, for all boards.
        const std::string cmt = readAll(trxfile + ".cmt");
        int general = 0;
        for (size_t at = 0; at + 140 <= cmt.size(); at += 140)
            general += uint8_t(cmt[at + 4]) == 255;
        EXPECT_EQ(general, 4);
        blocks = readBlocks(trxfile);
        thresh = int32_t(std::lround(settingvalues().thresh_display));
        for (size_t b = 0; b < 3; ++b) {
            limit[b] = ut_quen::overrangesize(
                trx->boardchannels[b]->vex->rheaderakt.headerprobe.probesize);
            ASSERT_GE(blocks[b].nodata.size(), 3u) << b;  // the break seconds
        }
    }
    // The bubbles of a board that count (from the display threshold on), of every second or of
    // the seconds with bubble values only; the last class is the over-range one.
    std::array<double, 2002> counted(size_t b, bool everySecond) const {
        std::array<double, 2002> h{};
        for (const auto& [second, sizes] : blocks[b].bubbles) {
            if (!everySecond && blocks[b].nodata.count(second)) continue;
            for (int32_t c : sizes)
                if (c >= thresh && c <= 2010) h[size_t(c < limit[b] ? c : 2001)] += 1;
        }
        return h;
    }
    static double sum(const std::array<double, 2002>& h) {
        double s = 0;
        for (double v : h) s += v;
        return s;
    }
    std::string trxfile;
    std::array<StoredBoard, 3> blocks;
    int32_t thresh = 0;
    std::array<int32_t, 3> limit{};
    r_zeilehst row_;
};

// The histograms hold the bubbles of every stored second, the break's too; the totals count
// the seconds with bubble values only. The files, the loaded screen and a later conversion say
// the same.
TEST_F(StoredMeasurement, BreakSecondsStayInTheHistogramsAndOutOfTheTotals) {
    ASSERT_NO_FATAL_FAILURE(measure());
    double inBreaks = 0;
    const auto check = [&] {
        const std::vector<float> his2000 = tailFloats(trxfile + ".his2000", 3 * 2011),
                                 tc = tailFloats(trxfile + ".tc", 3 * 406);
        ASSERT_EQ(his2000.size(), 3u * 2011);
        ASSERT_EQ(tc.size(), 3u * 406);
        ASSERT_EQ(fileconvert->open(trxfile), 0);
        for (size_t b = 0; b < 3; ++b) {
            const Tvexdatacalc& c = *trx->boardchannels[b];
            const std::array<double, 2002> all = counted(b, true), totals = counted(b, false);
            inBreaks += sum(all) - sum(totals);
            std::array<double, 203> tens{}, rows{};
            for (size_t d = 0; d <= 2000; ++d) {
                EXPECT_EQ(his2000[2011 * b + d], all[d]) << b << " " << d;
                EXPECT_EQ(c.hiall[d], all[d]) << b << " " << d;
                tens[d / 10] += all[d];
            }
            tens[201] = all[2001];
            for (int32_t r = 0; fileconvert->tfilehst->read_row(r, row_); ++r)
                for (size_t k = 0; k < 201; ++k) rows[k] += row_.hinumsec[b][k];
            for (size_t k = 0; k < 202; ++k) {
                EXPECT_EQ(tc[406 * b + k], tens[k]) << b << " " << k;
                EXPECT_EQ(c.all_rhidraw.hidrawbub[k], tens[k]) << b << " " << k;
                if (k < 201) {
                    EXPECT_EQ(rows[k], tens[k]) << b << " " << k;
                }
            }
            EXPECT_EQ(c.rtc.sum_num, sum(totals)) << b;
            EXPECT_EQ(c.rtc.sum_over, totals[2001]) << b;
        }
        fileconvert->close();
    };
    check();
    EXPECT_GT(inBreaks, 0);  // the break seconds had bubbles
    // Converted again from the block file, long after the measurement: the same bytes.
    std::vector<std::string> first;
    const std::vector<std::string> exts = {".tc", ".his", ".his2000", ".cmt"};
    for (const std::string& e : exts) {
        first.push_back(readAll(trxfile + e));
        fs::remove(trxfile + e);
    }
    ASSERT_EQ(blockfile->load(trxfile), 0);
    for (size_t i = 0; i < exts.size(); ++i)
        EXPECT_TRUE(readAll(trxfile + exts[i]) == first[i]) << exts[i];
    check();
}

// The workbook's time-course sheet: each Number column sums to the channel's bubble count, a
// break second's bubble cells are empty (its comment cell names the break), and no cell holds
// the marker of a missing value.
TEST_F(StoredMeasurement, TheWorkbookSumsToTheBubbleCountAndLeavesBreakSecondsEmpty) {
    ASSERT_NO_FATAL_FAILURE(measure());
    ui::Responder::PushResult(ui::mrOk);
    f_export->b_excelClick();
    ASSERT_EQ(f_export->last_result, 0);
    const std::vector<XlsxSheet> sheets = readXlsx(Tf_export::get_expname() + ".xlsx");
    ASSERT_EQ(sheets.size(), 2u);
    const XlsxSheet& tc = sheets[0];
    int header = -1, comments = -1;
    for (const auto& [at, c] : tc.cells) {
        if (at.second == 0 && c.isText && c.text == "Time in s") header = at.first;
        if (c.isText && c.text == "Warnings/Comments") comments = at.second;
        if (c.isText) continue;
        for (float marker : {ut_quen::nanbub, ut_quen::nanflow}) {
            EXPECT_GT(std::fabs(c.number - double(marker)), 1e-6)
                << "row " << at.first << " column " << at.second;
        }
    }
    ASSERT_GE(header, 0);
    ASSERT_GT(comments, 0);
    int columns = 0;
    for (int col = 1; col < comments; ++col) {
        const std::string name = tc.text(header, col);
        if (name.size() < 4 || name.substr(name.size() - 6) != "Number") continue;
        ++columns;
        // The channel of the column's number, as the sheet picks it.
        const auto k = uint8_t(name[3] - '1');
        size_t b = 0;
        for (size_t i = 0; i < 3; ++i)
            if (trx->boardchannels[i]->vex->rnr.chanr == k) b = i;
        double column = 0;
        for (int s = 0; s <= trx->duration; ++s) {
            const XlsxCell* c = tc.at(header + 1 + s, col);
            if (blocks[b].nodata.count(s)) {
                EXPECT_EQ(c, nullptr) << name << " second " << s;
                EXPECT_EQ(tc.at(header + 1 + s, col + 1), nullptr) << name << " second " << s;
            } else if (c) {
                column += c->number;
            }
        }
        EXPECT_EQ(column, sum(counted(b, false))) << name;
        EXPECT_EQ(column, trx->boardchannels[b]->rtc.sum_num) << name;
    }
    EXPECT_EQ(columns, 3);
    // The break is named in the comments of its seconds.
    const int32_t s = *std::next(blocks[0].nodata.begin());
    EXPECT_NE(tc.text(header + 1 + s, comments).find("Bubble Break On"), std::string::npos);
}

// The Gauss window over the loaded measurement's volume histogram: its "Count" row counts the
// whole units of the classes it is handed (each class's nl, the over-range bubbles as the last
// class), read here from the time-course file's trailing histograms.
TEST_F(StoredMeasurement, TheGaussCountRowCountsTheWholeUnitsOfTheHistogramItFits) {
    ASSERT_NO_FATAL_FAILURE(measure());
    gauss_show(1);
    gauss_refresh();
    Tf_gausshist& g = *f_gauss;
    ASSERT_TRUE(g.fitted_volume);
    EXPECT_EQ(g.colgrid->Cells(0, 3), "Count");
    const std::vector<float> tc = tailFloats(trxfile + ".tc", 3 * 406);
    ASSERT_EQ(tc.size(), 3u * 406);
    for (size_t b = 0; b < 3; ++b) {
        double units = std::floor(counted(b, false)[2001]);  // the over-range bubbles
        for (size_t k = 0; k <= 200; ++k) units += std::floor(tc[406 * b + 203 + k]);
        const int col = trx->boardchannels[b]->vex->rnr.chanr + 1;
        EXPECT_EQ(g.colgrid->Cells(col, 3), floatToStrFixed(units, 4, 0)) << b;
    }
    gauss_show(0);
}

// "refresh" after the measurement's data is gone: nothing of its fit stays in the table or
// in the plot.
TEST_F(StoredMeasurement, TheGaussWindowKeepsNoFitOfAMeasurementNoLongerLoaded) {
    ASSERT_NO_FATAL_FAILURE(measure());
    gauss_show(1);
    gauss_refresh();
    Tf_gausshist& g = *f_gauss;
    const auto fitted = [&] {
        int cells = 0, curves = 0;
        for (int k = 1; k <= 3; ++k) {
            for (int r : {4, 6, 8, 9}) {
                const std::string v = g.colgrid->Cells(k, r);
                cells += !v.empty() && v.find_first_not_of("0.,-") != std::string::npos;
            }
            for (int c : {k - 1, k + 11, k + 14}) curves += g.scope->Channels(c).Count() > 0;
        }
        return std::pair{cells, curves};
    };
    EXPECT_GT(fitted().first, 0);
    EXPECT_GT(fitted().second, 0);
    trx->clear_all();  // as the start of the next measurement empties the channels
    g.b_refresh->Click();
    EXPECT_EQ(fitted(), std::pair(0, 0));
    gauss_show(0);
}

// A block file damaged on disc: time-course records whose counts no measurement gives (far
// below zero, not a number). The measurement loads and its totals show no number.
TEST_F(StoredMeasurement, ADamagedBlockFileLoadsAndItsImpossibleCountsShowNoNumber) {
    ASSERT_NO_FATAL_FAILURE(measure());
    std::string bytes = readAll(trxfile);
    const int64_t first = blockfile->open(trxfile);
    blockfile->close();
    const auto put = [&](size_t at, float v) {
        const auto u = std::bit_cast<uint32_t>(v);
        for (size_t k = 0; k < 4; ++k) bytes[at + k] = char(u >> (8 * k));
    };
    // Board 0 a count of -1.7e38; board 1 a negative count with over-ranges that sum to NaN;
    // board 2 a negative count with a volume that is not a number.
    std::array<int, 3> damaged{};
    for (size_t at = size_t(first); at + 64 <= bytes.size(); at += 64) {
        const auto kind = uint8_t(bytes[at + 2]) % 80, board = uint8_t(bytes[at + 2]) / 80;
        if (kind != 2 || board > 2 || uint8_t(bytes[at + 8]) != 1 || damaged[board] == 2) continue;
        const float inf = std::numeric_limits<float>::infinity();
        if (board == 0) put(at + 21, -1.7e38f);
        if (board == 1) {
            put(at + 21, -1);
            put(at + 29, damaged[1] == 0 ? inf : -inf);
        }
        if (board == 2) {
            put(at + 21, -1);
            put(at + 25, std::numeric_limits<float>::quiet_NaN());
        }
        ++damaged[board];
    }
    ASSERT_EQ(damaged, (std::array<int, 3>{2, 2, 2}));
    writeAll(trxfile, bytes);
    for (const char* e : {".tc", ".his", ".his2000", ".cmt"}) fs::remove(trxfile + e);
    ASSERT_EQ(blockfile->load(trxfile), 0);
    const auto frames = f_mess->frames();
    const auto caption = [&](size_t b, Tfr_hochlabel* Tfr_channelmess::*label) {
        for (Tfr_channelmess* f : frames)
            if (f && f->fpvex == trx->boardchannels[b]->vex.get())
                return (f->*label)->Label0->Caption() + (f->*label)->Label2->Caption();
        return std::string("no frame");
    };
    EXPECT_EQ(caption(0, &Tfr_channelmess::hl_number), "");
    EXPECT_EQ(caption(1, &Tfr_channelmess::hl_over), "");
    EXPECT_EQ(caption(2, &Tfr_channelmess::hl_volume), "");
    // The other counts of the boards still show.
    EXPECT_NE(caption(0, &Tfr_channelmess::hl_over), "");
    EXPECT_NE(caption(2, &Tfr_channelmess::hl_number), "");
    // The Gauss window takes the damaged sums as well.
    gauss_show(1);
    gauss_refresh();
    gauss_show(0);
}

TEST_F(Procedure, ARawDataSimulationWithoutBoardsIsMeasuredLikeBoards) {
    start(0);
    writeSimulationSet(40);
    Tf_main& m = *f_main;
    // Without boards the simulation button ends the pre check.
    Script user({confirmNewRecord(), endPreCheck(m.b_simul), askToStop(10), answerYes()}, 120000,
                bail());
    m.bs_measure->Click();
    EXPECT_TRUE(user.through());
    EXPECT_EQ(shown(), "");
    expectLoaded(10);
    // Each slot's bubbles were counted from its own file.
    for (int k = 0; k < 3; ++k) EXPECT_GT(trx->boardchannels[size_t(k)]->rtc.sum_num, 0.0f) << k;
}

// Without boards and without the simulation file the pre check cannot start: the final
// message names the file, and the record goes.
TEST_F(Procedure, APreCheckWithoutBoardsOrSimulationFileNamesTheFile) {
    start(0);
    const std::string missing = PatDB->readstr(2) + "gone0.rawvo3";
    trx->allchavar.simdat = missing;
    f_settings->fr_pathsim->set_value(missing);
    Script user({confirmNewRecord()}, 120000, bail());
    f_main->bs_measure->Click();
    EXPECT_TRUE(user.through());
    EXPECT_EQ(shown(), "-10: Simulation file not found\r" + missing);
    EXPECT_EQ(records(), 0);
    EXPECT_FALSE(trx->allchavar.pavo_running);
}

TEST_F(Procedure, ACancelledPreCheckOrAnUnwritableFolderDeletesTheRecord) {
    start(3);
    Tf_main& m = *f_main;
    {
        Script user({confirmNewRecord(),
                     {[] { return trx->allchavar.vorcheck && allAtSecond(1); },
                      [&] { m.bs_back->Click(); }}},
                    120000, bail());
        m.bs_measure->Click();
        EXPECT_TRUE(user.through());
    }
    EXPECT_EQ(shown(), "-6: Pre check canceled");
    EXPECT_EQ(records(), 0);
    EXPECT_FALSE(fs::exists(PatDB->readstr(5) + ".trx"));
    EXPECT_FALSE(trx->allchavar.pavo_running);
    EXPECT_FALSE(trx->allchavar.loaded);
    // A data folder the block file cannot be written into refuses the start after the pre
    // check. The administrator writes into a read-only folder, so for root it lies below a file.
    const fs::path ro = dir.path() / "Database" / "ro";
    if (::geteuid() != 0) {
        fs::create_directory(ro);
        fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec);
        PatDB->dbdatadir = ro.string() + "/";
    } else {
        writeAll(ro.string(), "a file");
        PatDB->dbdatadir = ro.string() + "/Data/";
    }
    {
        Script user({confirmNewRecord(), endPreCheck(m.bs_measure)}, 120000, bail());
        m.bs_measure->Click();
        EXPECT_TRUE(user.through());
    }
    EXPECT_EQ(shown(), "error=" + std::to_string(u_messen::number(u_messen::Code::NoBlockFile)));
    EXPECT_EQ(records(), 0);
    EXPECT_FALSE(trx->allchavar.pavo_running);
    EXPECT_FALSE(trx->allchavar.loaded);
    fs::permissions(dir.path() / "Database", fs::perms::owner_all, fs::perm_options::add);
}

namespace {

// Every file and folder below folder with its permission bits.
std::map<std::string, unsigned> modes(const fs::path& folder) {
    std::map<std::string, unsigned> m;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0)
            m[fs::relative(it->path(), folder).string()] = st.st_mode & 07777;
    }
    return m;
}

// Whether another user (nobody) can open the file for reading; nullopt when this test cannot
// become another user.
std::optional<bool> otherUserReads(const fs::path& file) {
    if (::geteuid() != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
        ::_exit(fd >= 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 2) return std::nullopt;
    return WEXITSTATUS(status) == 0;
}

}  // namespace

// Patients' data is the program's user's alone whatever the umask: a measurement, its export,
// its archive and the settings are 0600 in folders of 0700, a data folder found open is
// narrowed at the start, and another user reads none of it.
TEST_F(Procedure, WhatAMeasurementAnExportAnArchiveAndTheSettingsWriteIsTheUsersAlone) {
    const mode_t before = ::umask(022);
    struct Restore {
        mode_t m;
        ~Restore() { ::umask(m); }
    } restore{before};
    ASSERT_EQ(::chmod(dir.file("Database").c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir.file("Database/TRX.rdb").c_str(), 0644), 0);
    start(3);
    EXPECT_EQ(fs::status(dir.file("Database")).permissions(), fs::perms(0700));
    Tf_main& m = *f_main;
    Script user({confirmNewRecord(), endPreCheck(m.bs_measure), askToStop(3), answerYes()}, 120000,
                bail());
    m.bs_measure->Click();
    ASSERT_TRUE(user.through());
    expectLoaded(3);
    // The export of the loaded measurement: the workbook and the text of its histograms.
    ui::Responder::PushResult(ui::mrOk);
    f_export->mcb_tchist->set_checked(true);
    f_export->b_excelClick();
    // Its archive, with the archive window's log.
    {
        sqldb::Database db(dir.file("Database/TRX.rdb"), sqldb::OpenMode::ReadWrite);
        db.execute("UPDATE Record SET State = State | 8", {});
    }
    Tf_db& table = *PatDB->form();
    table.tabPat.Refresh();
    table.tabRec.Refresh();
    ui::Responder::Push(
        ui::DialogAnswer::Form(102, [&](ui::TForm&) { table.f_7z->b_start->Click(); }));
    ui::Responder::PushResult(ui::mrOk);  // the final message
    EXPECT_EQ(table.archiv_it(), 0);
    // The settings, written at the close.
    ASSERT_TRUE(closeProgram());

    const auto made = modes(dir.path());
    size_t files = 0;
    bool workbook = false, archive = false;
    for (const auto& [name, mode] : made) {
        if (name.rfind("locks", 0) == 0 || name.rfind("secrets", 0) == 0) continue;
        const bool folder = fs::is_directory(dir.path() / name);
        EXPECT_EQ(mode, folder ? 0700u : 0600u) << name;
        if (!folder) ++files;
        workbook = workbook || name.ends_with(".xlsx");
        archive = archive || (name.rfind("Archives/", 0) == 0 && name.ends_with(".7z"));
    }
    EXPECT_TRUE(workbook && archive) << files << " files";
    EXPECT_TRUE(made.count("tarnex.ini") && made.count("Exports") && made.count("Database/Data"));
    // Another user: a file open to all in the run folder (0755, as the program folder) is the
    // control that the user gets that far.
    ::chmod(dir.path().c_str(), 0755);
    std::ofstream(dir.file("open.txt")) << "for all";
    ::chmod(dir.file("open.txt").c_str(), 0644);
    const auto control = otherUserReads(dir.path() / "open.txt");
    if (!control || !*control) {
        std::cout << "[  SKIPPED ] another user's read: "
                  << (control ? "the test's folders are closed to others"
                              : "the test cannot become another user (not root)")
                  << "\n";
        return;
    }
    for (const auto& [name, mode] : made) {
        if (name.rfind("locks", 0) == 0 || name.rfind("secrets", 0) == 0) continue;
        if (!fs::is_directory(dir.path() / name)) {
            EXPECT_EQ(otherUserReads(dir.path() / name), std::optional<bool>(false)) << name;
        }
    }
}
