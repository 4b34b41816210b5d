// What the data loop shows on three simulated boards through the real SDK, thread manager and
// calculation, with the Qt view offscreen: after at least N records of each board the
// time-course curve, the total count and the size histogram of every channel frame hold exactly
// the values of the records evaluated, and each record reaches the screen soon after it arrived in
// its ring buffer, while the loop rests between records.

#include <QLabel>
#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "mv_datetime.h"
#include "qcustomplot.h"
#include "trx_support.h"
#include "u_blockfile.h"
#include "u_messen.h"
#include "u_scopes.h"
#include "uc_db.h"
#include "uf_comments.h"
#include "uf_mess.h"
#include "ufr_channelmess.h"
#include "ufr_hochlabel.h"
#include "ui_qt.h"

namespace P = ut_quen::ENoutpara;

namespace {

using Clock = std::chrono::steady_clock;

// The times at which the ring buffers' writing indices passed each record.
class Arrivals {
  public:
    explicit Arrivals(const std::array<void*, 3>& rings)
        : rings_(rings), watcher_([this] { watch(); }) {}
    ~Arrivals() {
        stop_ = true;
        watcher_.join();
    }
    std::optional<Clock::time_point> at(int slot, int64_t index) {
        std::lock_guard g(m_);
        auto& v = times_[size_t(slot)];
        if (index < 0 || index >= int64_t(v.size())) return std::nullopt;
        return v[size_t(index)];
    }

  private:
    void watch() {
        while (!stop_) {
            for (int k = 0; k < 3; ++k) {
                const int64_t w = RB_GetWritingIndex(rings_[size_t(k)]);
                std::lock_guard g(m_);
                auto& v = times_[size_t(k)];
                while (int64_t(v.size()) < w) v.push_back(Clock::now());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::array<void*, 3> rings_;
    std::mutex m_;
    std::array<std::vector<Clock::time_point>, 3> times_;
    std::atomic<bool> stop_{false};
    std::thread watcher_;
};

// One record as the data loop read and evaluated it.
struct Record {
    int32_t second = 0;
    float count = 0;
    std::vector<float> classes;  // the 1-um size classes of the record
    int64_t ring = 0;            // its index in the ring buffer
};

class LiveScreen : public TrxTest {
  protected:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ui_qt::install();
        TrxTest::SetUp();
        PatDB = new c_trxdb;
        blockfile = new Tblockfile;
        bindToScreens();
        scopes = new Tscopes;
        f_comments = ui::Application::CreateForm<Tf_comments>(nullptr);
        f_mess = ui::Application::CreateForm<Tf_mess>(nullptr);
    }
    void TearDown() override {
        if (trx && trx->allchavar.pavo_running) trx->pavo_stop(true);
        delete blockfile;
        blockfile = nullptr;
        ui::Free(f_mess);
        f_mess = nullptr;
        ui::Free(f_comments);
        f_comments = nullptr;
        delete scopes;
        scopes = nullptr;
        delete PatDB;
        PatDB = nullptr;
        TrxTest::TearDown();
        ui_qt::uninstall();
    }
    // Three boards whose probes see the demonstration bubbles, on the measurement screen as the
    // data loop shows it, with a block file to write.
    void prepare() {
        boardsim::Bench::instance().configureDemo(3);
        trx = TTrx::create("trx");
        ASSERT_NE(trx, nullptr);
        bindToScreens();
        TTrx& t = *trx;
        t.init({f_mess->fr_channelmess1, f_mess->fr_channelmess2, f_mess->fr_channelmess3});
        f_mess->Init();
        ASSERT_EQ(t.reset(false), 0);
        f_mess->Show();
        f_mess->p_main->Show();
        for (auto* c : t.boardchannels) {
            c->clear_alls();
            r_header& h = c->vex->rheaderakt;
            h.mtime_ms = h.last_mtime_ms = h.mtime_offsetms = 0;
            h.mtime_ms0 = -1;
            h.neustartflag = false;
            c->vex->hasnewdats = false;
            c->vex->overtimer->init(overtout * 1000);
            frame(c)->p_bubvalues->SetTag(0);  // the totals of the run
        }
        ASSERT_TRUE(blockfile->new_(dir.file("M0001.trx")));
    }
    // The threads started and the time axis at its beginning, as a new measurement starts.
    void start() {
        TTrx& t = *trx;
        r_allchavar& a = t.allchavar;
        ASSERT_EQ(t.pavo_start(), 0);
        a.abs_starttime = nowDateTime();
        a.offsetmisec = 0;
        a.timemin = a.lasttimemin = 0;
        for (auto* c : t.boardchannels) {
            c->vex->rheaderstart = c->vex->rheaderakt;
            c->vex->firstrun = true;
            c->vex->rheaderakt.zlast = 0xFFFFFFFFu;
        }
    }
    static Tfr_channelmess* frame(Tvexdatacalc* c) { return channel_frame(c); }
    static QCustomPlot* plot(ui::TScope* s) {
        return qobject_cast<QCustomPlot*>(ui_qt::widgetOf(s));
    }
    // The value the plot's channel draws at key x, if any.
    static std::optional<double> shownAt(ui::TScope* s, int channel, double x) {
        QCustomPlot* p = plot(s);
        if (!p || p->graphCount() <= channel) return std::nullopt;
        auto data = p->graph(channel)->data();
        for (auto it = data->constBegin(); it != data->constEnd(); ++it)
            if (it->key == x) return it->value;
        return std::nullopt;
    }
    static std::string shownText(ui::TLabel* l) {
        if (auto* q = qobject_cast<QLabel*>(ui_qt::widgetOf(l))) return q->text().toStdString();
        return l->Caption();
    }
};

}  // namespace

TEST_F(LiveScreen, EveryRecordOfThreeBoardsReachesTheScreenWithExactlyItsValues) {
    constexpr int N = 5;
    prepare();
    ASSERT_FALSE(HasFatalFailure());
    TTrx& t = *trx;
    r_allchavar& a = t.allchavar;
    std::array<void*, 3> rings{};
    for (int k = 0; k < 3; ++k) rings[size_t(k)] = t.boardchannels[size_t(k)]->vex->RB.handle;
    Arrivals arrivals(rings);
    start();
    ASSERT_FALSE(HasFatalFailure());

    // The data loop as the measurement runs it, each evaluated record noted as it was read.
    std::array<std::vector<Record>, 3> records;
    std::array<std::map<int32_t, Clock::time_point>, 3> onScreen;
    std::array<int32_t, 3> lastSecond{};
    for (int k = 0; k < 3; ++k) lastSecond[size_t(k)] = t.boardchannels[size_t(k)]->rtc_lasttime;
    auto enough = [&] {
        for (const auto& r : records)
            if (r.size() < size_t(N)) return false;
        return true;
    };
    const auto end = Clock::now() + std::chrono::seconds(120);
    while (!enough() && !a.messcanceled && Clock::now() < end) {
        u_messen::getdata(*trx);
        for (int k = 0; k < 3; ++k) {
            Tvexdatacalc& c = *t.boardchannels[size_t(k)];
            if (c.rtc_lasttime == lastSecond[size_t(k)]) continue;
            lastSecond[size_t(k)] = c.rtc_lasttime;
            Record r;
            r.second = c.rtc_lasttime;
            r.count = c.vex->sumsec[P::bubanz];
            r.classes.assign(c.vex->hisec.begin(), c.vex->hisec.begin() + 2001);
            r.ring = RB_GetReadingIndex(c.vex->RB.handle) - 1;
            records[size_t(k)].push_back(std::move(r));
        }
        u_messen::rest();
        for (int k = 0; k < 3; ++k)
            for (const Record& r : records[size_t(k)])
                if (!onScreen[size_t(k)].count(r.second) &&
                    shownAt(frame(t.boardchannels[size_t(k)])->scope_tc, 0, r.second))
                    onScreen[size_t(k)][r.second] = Clock::now();
    }
    ASSERT_TRUE(enough());
    EXPECT_EQ(t.pavo_stop(true), 0);
    // The screen catches up with what the loop handed it, within a generous bound.
    const auto settled = [&] {
        for (int k = 0; k < 3; ++k)
            for (const Record& r : records[size_t(k)])
                if (!shownAt(frame(t.boardchannels[size_t(k)])->scope_tc, 0, r.second))
                    return false;
        return true;
    };
    EXPECT_TRUE(ui::Application::WaitFor(settled, 10000));
    ui::Application::ProcessMessages();

    const int thr = int(std::lround(f_settings->fr_threshdisplay->value()));
    float bubbles = 0;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        Tvexdatacalc& c = *t.boardchannels[size_t(k)];
        Tfr_channelmess& f = *frame(&c);
        const auto& recs = records[size_t(k)];
        // The time course: the count of each record at its second, in order, each second once.
        float total = 0;
        for (size_t i = 0; i < recs.size(); ++i) {
            if (i > 0) {
                EXPECT_EQ(recs[i].second, recs[i - 1].second + 1);
            }
            EXPECT_EQ(shownAt(f.scope_tc, 0, recs[i].second), std::optional<double>(recs[i].count))
                << recs[i].second;
            total += recs[i].count;
            // Reached the screen soon after it arrived.
            const auto arrived = arrivals.at(k, recs[i].ring);
            ASSERT_TRUE(arrived.has_value());
            const auto shown = onScreen[size_t(k)].find(recs[i].second);
            if (shown != onScreen[size_t(k)].end()) {
                EXPECT_LT(std::chrono::duration<double>(shown->second - *arrived).count(), 5.0)
                    << recs[i].second;
            }
        }
        EXPECT_EQ(onScreen[size_t(k)].size(), recs.size());
        // The total of the run.
        EXPECT_EQ(c.rtc.sum_num, total);
        EXPECT_EQ(shownText(f.hl_number->Label0), f.hl_number->Label0->Caption());
        // The size histogram: the records' bubbles in 10-um classes from the display threshold
        // on; sizes at or above the probe's over-range size all count in the last class.
        const int maxcl = ut_quen::overrangesize(c.vex->rheaderakt.headerprobe.probesize);
        std::vector<double> classes(203, 0.0);
        for (const Record& r : recs)
            for (int i = std::max(thr, 0); i <= 2000; ++i)
                classes[size_t(i >= maxcl ? 201 : i / 10)] += std::lround(r.classes[size_t(i)]);
        // Shown as the user shows it: the frame's number histogram in place of its time course.
        f.show_scopechannel(3);
        ui::Application::ProcessMessages();
        QCustomPlot* hi = plot(f.scope_hi);
        ASSERT_NE(hi, nullptr);
        ASSERT_GE(hi->graphCount(), 1);
        auto data = hi->graph(0)->data();
        ASSERT_EQ(data->size(), 200);
        double shownSum = 0, expectedSum = 0;
        for (int j = 0; j < 200; ++j) {
            EXPECT_EQ(data->at(j)->value, classes[size_t(j)]) << j;
            shownSum += data->at(j)->value;
            expectedSum += classes[size_t(j)];
        }
        EXPECT_EQ(shownSum, expectedSum);
        bubbles += total;
    }
    EXPECT_GT(bubbles, 0.0f);
}

// The live size histogram as the data loop feeds it from the boards' live frames: its classes
// hold the bubbles of every frame taken within the last second (a bubble stays for the second
// the screen draws it at, not the 40 ms of its frame), and the screen's plot shows them.
TEST_F(LiveScreen, TheLiveSizeHistogramHoldsTheBubblesOfTheLastSecondsFrames) {
    constexpr int looks = 8;
    prepare();
    ASSERT_FALSE(HasFatalFailure());
    start();
    ASSERT_FALSE(HasFatalFailure());
    TTrx& t = *trx;
    r_allchavar& a = t.allchavar;
    const auto window = Tvexdatacalc::livewindow;
    // Each frame taken, with the pass it was taken in and its classes.
    struct Taken {
        Clock::time_point before, after;
        std::array<float, 8> classes{};
    };
    std::array<std::vector<Taken>, 3> taken;
    int passes = 0, looked = 0, shown = 0;
    int32_t lastLook = 0;
    const auto end = Clock::now() + std::chrono::seconds(120);
    while (looked < looks && !a.messcanceled && Clock::now() < end) {
        for (auto* c : t.boardchannels) c->ovap_status.hilog = 0;
        const auto before = Clock::now();
        u_messen::getdata(t);
        const auto after = Clock::now();
        for (int k = 0; k < 3; ++k) {
            Tvexdatacalc& c = *t.boardchannels[size_t(k)];
            if (c.ovap_status.hilog != -1) continue;  // no frame drawn in this pass
            Taken f{before, after, {}};
            c.bubble2hilogy(c.liverow(ut_quen::ENoutarr::Bubbles), f.classes.data());
            taken[size_t(k)].push_back(f);
            // Frames surely within the last second count, frames surely older do not.
            std::array<float, 8> lo{}, hi{};
            for (const Taken& g : taken[size_t(k)])
                for (size_t j = 0; j < 8; ++j) {
                    if (after - g.before < window) lo[j] += g.classes[j];
                    if (before - g.after < window) hi[j] += g.classes[j];
                }
            const ui::TScopeChannel& ch = frame(&c)->scope_act->Channels(0);
            ASSERT_EQ(ch.Count(), 8u);
            for (size_t j = 0; j < 8; ++j) {
                EXPECT_GE(ch.YAt(j), lo[j]) << k << " class " << j;
                EXPECT_LE(ch.YAt(j), hi[j]) << k << " class " << j;
            }
            ++passes;
        }
        u_messen::rest();
        // Once a second, a look at the screen: the plot shows what the channel holds.
        const int32_t second = t.boardchannels[0]->rtc_lasttime;
        if (second == lastLook) continue;
        lastLook = second;
        ++looked;
        for (int k = 0; k < 3; ++k) {
            const ui::TScopeChannel& ch = frame(t.boardchannels[size_t(k)])->scope_act->Channels(0);
            const auto same = [&] {
                QCustomPlot* p = plot(frame(t.boardchannels[size_t(k)])->scope_act);
                if (!p || p->graphCount() < 1) return false;
                auto data = p->graph(0)->data();
                if (data->size() != int(ch.Count())) return false;
                for (int j = 0; j < data->size(); ++j)
                    if (data->at(j)->value != ch.YAt(size_t(j))) return false;
                return true;
            };
            EXPECT_TRUE(ui::Application::WaitFor(same, 5000)) << k;
            for (size_t j = 0; j < ch.Count(); ++j)
                if (ch.YAt(j) > 0) {
                    ++shown;
                    break;
                }
        }
    }
    EXPECT_EQ(t.pavo_stop(true), 0);
    EXPECT_EQ(looked, looks);
    EXPECT_GT(passes, 0);
    // The demonstration bubbles come several a second: the looks see them.
    EXPECT_GT(shown, 0);
}
