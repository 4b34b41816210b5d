// The measurement procedure in the whole program on simulated boards: the pre check ended by
// the measurement button or cancelled by the back button, and the refusals before it starts.
// The steps a user takes run from a timer inside the procedure's own message loop.

#include <chrono>
#include <cmath>
#include <functional>

#include "extctrls.h"
#include "trxrb.h"
#include "shell_support.h"
#include "u_messen.h"
#include "uc_vexdatacalc.h"
#include "uf_mess.h"
#include "uf_settings.h"
#include "uf_status.h"

namespace fs = std::filesystem;

namespace {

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
        : steps_(std::move(steps)), bail_(std::move(bail)), timer_(nullptr),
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

int64_t headerSecond(int slot) {
    return std::llround(double(trx->boardchannels[size_t(slot)]->vex->rheaderakt.mtime_ms) / 1000.0);
}
// Every slot's current header has reached the second s of the running threads.
bool allAtSecond(int64_t s) {
    for (int k = 0; k < 3; ++k)
        if (headerSecond(k) < s) return false;
    return true;
}

class Procedure : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ui::Responder::SetHandler([](const ui::DialogRequest&) { return std::nullopt; });
        ASSERT_EQ(startProgram(), 0);
        ASSERT_EQ(trx->anzopen, 3);
    }
    void TearDown() override {
        if (trx && trx->allchavar.pavo_running) trx->pavo_stop(true);
        ShellTest::TearDown();
    }
    std::string shown() const { return f_message && f_message->Visible() ? f_message->message : ""; }
};

}  // namespace

TEST_F(Procedure, ThePreCheckEndsWithTheMeasurementButtonOrIsCancelledByBack) {
    Tf_main& m = *f_main;
    // As the procedure does before its pre check: no device auto refresh meanwhile.
    m.bs_proberefresh->SetDown(false);
    f_status->fStatustimer->SetEnabled(false);
    // Ended by the measurement button once every board has delivered: the threads run on
    // into the measurement proper.
    {
        Script user({{[&] { return trx->allchavar.vorcheck && f_status->p_main->Visible() && m.bs_measure->get_enabled() && allAtSecond(2); },
                      [&] { m.bs_measure->Click(); }}},
                    60000, [&] { m.bs_back->Click(); });
        EXPECT_EQ(u_messen::vorcheck_messung(), 0);
        EXPECT_TRUE(user.through());
        EXPECT_FALSE(trx->allchavar.vorcheck);
        EXPECT_TRUE(trx->allchavar.pavo_running);
        EXPECT_TRUE(m.bs_measure->Down());
        EXPECT_FALSE(m.bs_measure->get_enabled());
        for (int k = 0; k < 3; ++k) EXPECT_GE(trx->boardchannels[size_t(k)]->vex->rheaderakt.headerprobe.typ, 1) << k;
        u_messen::Mess_stop(true);
        EXPECT_FALSE(trx->allchavar.pavo_running);
    }
    // Cancelled by the back button: -6, the threads stopped.
    {
        Script user({{[] { return trx->allchavar.vorcheck && allAtSecond(1); }, [&] { m.bs_back->Click(); }}}, 60000,
                    [&] { m.bs_back->Click(); });
        EXPECT_EQ(u_messen::vorcheck_messung(), -6);
        EXPECT_TRUE(user.through());
        EXPECT_FALSE(trx->allchavar.vorcheck);
        EXPECT_FALSE(trx->allchavar.pavo_running);
    }
}

TEST_F(Procedure, WithoutADatabaseOrItsRecordNothingStarts) {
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
}

