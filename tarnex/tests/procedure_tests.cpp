// The measurement procedure in the whole program on simulated boards and on a raw-data
// simulation without boards: the record dialog, the pre check ended by the measurement or
// simulation button or cancelled by the back button, about ten seconds of measurement stopped
// through the question's Yes, the stored measurement loaded into the screens; and the refusals
// (no database, a cancelled record dialog, a data folder the block file cannot be written to).
// The steps a user takes run from a timer inside the procedure's own message loop.

#include <unistd.h>

#include <thread>

#include "procedure_support.h"
#include "u_blockfile.h"
#include "uf_volume.h"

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

TEST_F(Procedure, BreakSecondsStayOutOfTheStoredHistogramsAndALaterConversionGivesTheSameFiles) {
    start(3, true);
    Tf_main& m = *f_main;
    const auto measuring = [](int s) {
        return [s] {
            return !trx->allchavar.vorcheck && trx->allchavar.pavo_running && trx->duration >= s;
        };
    };
    const auto press = [] { f_mess->bs_break->Click(); };
    Script user({confirmNewRecord(),
                 endPreCheck(m.bs_measure),
                 {measuring(3), press},
                 {measuring(7), press},
                 askToStop(10),
                 answerYes()},
                120000, bail());
    m.bs_measure->Click();
    EXPECT_TRUE(user.through());
    EXPECT_EQ(shown(), "");
    expectLoaded(10);
    const std::string trxfile = PatDB->readstr(5) + ".trx";
    EXPECT_NE(readAll(trxfile + ".cmt").find("Bubble Break On"), std::string::npos);
    const auto totalsAndHistograms = [] {
        for (int k = 0; k < 3; ++k) {
            const Tvexdatacalc& c = *trx->boardchannels[size_t(k)];
            EXPECT_GT(c.rtc.sum_num, 0.0f) << k;
            float drawn = 0, classes = 0;
            for (float v : c.all_rhidraw.hidrawbub) drawn += v;
            for (int d = 0; d <= ut_quen::his_over; ++d) classes += c.hiall[size_t(d)];
            EXPECT_EQ(drawn, c.rtc.sum_num) << k;
            EXPECT_EQ(classes, c.rtc.sum_num) << k;
            int breaks = 0;
            for (int s = 0; s <= trx->duration && size_t(s) < c.vnum.size(); ++s)
                breaks += c.vnum[size_t(s)] == ut_quen::nanbub;
            EXPECT_GE(breaks, 3) << k;
        }
    };
    totalsAndHistograms();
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
    totalsAndHistograms();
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
    EXPECT_EQ(shown(), "error=" + std::to_string(u_messen::mess_noblockfile));
    EXPECT_EQ(records(), 0);
    EXPECT_FALSE(trx->allchavar.pavo_running);
    EXPECT_FALSE(trx->allchavar.loaded);
    fs::permissions(dir.path() / "Database", fs::perms::owner_all, fs::perm_options::add);
}
