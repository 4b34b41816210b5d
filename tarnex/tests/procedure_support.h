#pragma once
// The whole program on simulated boards with a user's steps of a measurement: a script run
// from a timer inside the procedure's own message loop, and the steps and checks of one
// measurement.

#include <chrono>
#include <cmath>
#include <functional>

#include "extctrls.h"
#include "rawgen.h"
#include "shell_support.h"
#include "trxrb.h"
#include "u_messen.h"
#include "uc_vexdatacalc.h"
#include "uf_db.h"
#include "uf_editboth.h"
#include "uf_mess.h"
#include "uf_settings.h"
#include "uf_status.h"
#include "uf_tabboth.h"

// Steps run in order from the message loop: each waits for its condition, then acts once.
// When the steps are not through within the time given, `bail` runs once instead, so that a
// procedure waiting for a step that never comes still ends.
class Script {
  public:
    struct Step {
        std::function<bool()> when;
        std::function<void()> act;
    };
    Script(std::vector<Step> steps, int timeoutMs, std::function<void()> bail)
        : steps_(std::move(steps)),
          bail_(std::move(bail)),
          timer_(nullptr),
          end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs)) {
        timer_.SetInterval(20);
        timer_.OnTimer = [this](ui::TObject*) {
            if (done()) return;
            if (std::chrono::steady_clock::now() > end_) {
                next_ = steps_.size() + 1;
                if (bail_) bail_();
            } else if (steps_[next_].when()) {
                steps_[next_++].act();
            }
        };
        timer_.SetEnabled(true);
    }
    bool done() const { return next_ >= steps_.size(); }
    bool through() const { return next_ == steps_.size(); }

  private:
    std::vector<Step> steps_;
    std::function<void()> bail_;
    size_t next_ = 0;
    ui::TTimer timer_;
    std::chrono::steady_clock::time_point end_;
};

inline int64_t headerSecond(int slot) {
    return std::llround(double(trx->boardchannels[size_t(slot)]->vex->rheaderakt.mtime_ms) /
                        1000.0);
}
// Every slot's current header has reached the second s of the running threads.
inline bool allAtSecond(int64_t s) {
    for (int k = 0; k < 3; ++k)
        if (headerSecond(k) < s) return false;
    return true;
}

class Procedure : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        ui::Responder::SetHandler([](const ui::DialogRequest&) { return std::nullopt; });
    }
    void TearDown() override {
        if (trx && trx->allchavar.pavo_running) trx->pavo_stop(true);
        ShellTest::TearDown();
    }
    // The program on that many simulated boards (with `bubbles`, their probes see the demo
    // scene's bubbles).
    void start(int boards, bool bubbles = false) {
        if (boards == 0)
            boardsim::Bench::instance().configure({});
        else if (bubbles)
            boardsim::Bench::instance().configureDemo(boards);
        else
            boardsim::Bench::instance().configureDefault(boards);
        ASSERT_EQ(startProgram(), 0);
        ASSERT_EQ(trx->anzopen, boards);
    }
    // A simulation set of three files, one per slot, with probes of three colours; chosen as
    // the simulation file.
    void writeSimulationSet(int seconds) {
        const std::string folder = PatDB->readstr(2);
        for (int k = 0; k < 3; ++k) {
            rawgen::Scene scene = rawgen::Scene::demo();
            scene.seed = uint32_t(7 + k);
            scene.probeColor = uint8_t(k == 0 ? 1 : k == 1 ? 3 : 2);
            scene.probeNumber = uint16_t(500 + k);
            ASSERT_TRUE(rawgen::writeRawFile(folder + "sim" + std::to_string(k) + ".rawvo3", scene,
                                             rawgen::Layout::firmware7(), uint32_t(25 * seconds)));
        }
        trx->allchavar.simdat = folder + "sim0.rawvo3";
        f_settings->fr_pathsim->set_value(trx->allchavar.simdat);
    }
    std::string shown() const {
        return f_message && f_message->Visible() ? f_message->message : "";
    }

    // What a user does in one measurement, as script steps.
    Script::Step confirmNewRecord() {
        return {[] { return PatDB->form() && PatDB->form()->f_tabboth->Visible(); },
                [] {
                    PatDB->form()->f_tabboth->b_select->Click();
                    PatDB->form()->f_editboth->b_start->Click();
                }};
    }
    Script::Step endPreCheck(Tbswitch* button) {
        return {[button] {
                    return trx->allchavar.vorcheck && f_status->p_main->Visible() &&
                           button->Visible() && button->get_enabled() && allAtSecond(2);
                },
                [button] { button->Click(); }};
    }
    // Asks to stop once the measurement has run that long; notes whether the running
    // measurement's screen was shown without the main form's own button bar.
    Script::Step askToStop(int seconds) {
        return {[seconds] {
                    return !trx->allchavar.vorcheck && trx->allchavar.pavo_running &&
                           trx->duration >= seconds;
                },
                [this] {
                    measuringView = f_mess->p_main->Visible() && f_mess->p_messen->Visible() &&
                                    f_mess->b_stop->Visible() && !f_main->p_bleft->Visible();
                    f_mess->b_stop->Click();
                }};
    }
    bool measuringView = false;
    Script::Step answerYes() {
        return {[] {
                    return f_message && f_message->Visible() &&
                           f_message->message == "Finish measurement?";
                },
                [] { f_message->b_yes->Click(); }};
    }
    // Ends whatever the procedure waits for: the record dialog, the pre check or the loop.
    std::function<void()> bail() {
        return [] {
            if (PatDB->form() && PatDB->form()->f_tabboth->Visible())
                PatDB->form()->f_tabboth->b_cancel->Click();
            else if (trx->allchavar.vorcheck)
                f_main->bs_back->Click();
            else
                trx->allchavar.messcanceled = true;
        };
    }
    int records() {
        sqldb::Database db(dir.file("Database/TRX.rdb"), sqldb::OpenMode::ReadOnly);
        const auto r = db.query("SELECT COUNT(*) FROM Record", {});
        return r.rows.empty() || !r.rows[0][0] ? -1 : std::stoi(*r.rows[0][0]);
    }
    // The stored measurement is loaded into the measurement screen.
    void expectLoaded(int seconds) {
        EXPECT_TRUE(measuringView);
        const std::string base = PatDB->readstr(5);
        for (const char* ext : {".trx", ".trx.tc", ".trx.his", ".trx.his2000", ".trx.cmt"})
            EXPECT_TRUE(std::filesystem::exists(base + ext)) << base << ext;
        EXPECT_TRUE(trx->allchavar.loaded);
        EXPECT_FALSE(trx->allchavar.pavo_running);
        EXPECT_GE(trx->duration, seconds);
        EXPECT_TRUE(f_mess->p_main->Visible());
        EXPECT_TRUE(f_mess->p_loaded->Visible());
        EXPECT_TRUE(f_mess->b_back->Visible());
        EXPECT_FALSE(f_mess->b_stop->Visible());
        EXPECT_EQ(f_main->bs_measure->Caption(), f_main->b_measure_new);
        EXPECT_TRUE(f_main->Visible());
        EXPECT_EQ(records(), 1);
        // Every slot's seconds from the first on, under the slot's own board number.
        for (int k = 0; k < 3; ++k) {
            const Tvexdatacalc& c = *trx->boardchannels[size_t(k)];
            EXPECT_EQ(c.vex->rnr.bid, k);
            ASSERT_GT(c.vtime.size(), size_t(seconds));
            for (int i = 0; i <= seconds; ++i) EXPECT_EQ(c.vtime[size_t(i)], float(i)) << k;
        }
    }
};
