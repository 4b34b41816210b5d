// The main program's per-second work: one pass of the data loop evaluating a second of three
// bubble boards (200 bubbles each) with its block-file writes and drawing (headless, and with
// the Qt view offscreen drawing the measurement and comment screens), and the reading thread's
// live copy of one frame. Ends with the ratio of the pass with the view to the pass without.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "bench_ratios.h"
#include "engineview.h"
#include "fileview.h"
#include "forms.h"
#include "loopview.h"
#include "mvtools.h"
#include "rawgen.h"
#include "trxrb.h"
#include "u_blockfile.h"
#include "u_messen.h"
#include "u_scopes.h"
#include "uc_trx.h"
#include "uc_vexdatacalc.h"
#include "uf_comments.h"
#include "uf_mess.h"
#include "ui_qt.h"
#include "ut_trx.h"

namespace fs = std::filesystem;
namespace P = ut_quen::ENoutpara;

namespace {

// The system without boards, with the measurement and comment screens (no view: headless
// drawing), each slot with a bubble probe, and a block file.
struct System {
    fs::path dir = fs::temp_directory_path() / ("tarnex_bench_" + std::to_string(::getpid()));
    System() {
        fs::create_directories(dir);
        mvtools::mvtools_init();
        ut_trx_init();
        trx = TTrx::create("trx");
        trx->view = engineview();
        trx->draw = loopview();
        scopes = new Tscopes;
        f_comments = ui::Application::CreateForm<Tf_comments>(nullptr);
        f_mess = ui::Application::CreateForm<Tf_mess>(nullptr);
        trx->init({f_mess->fr_channelmess1, f_mess->fr_channelmess2, f_mess->fr_channelmess3});
        f_mess->Init();
        for (int k = 0; k < 3; ++k) {
            Tvexdatacalc* c = trx->boardchannels[size_t(k)];
            c->vex->rnr = {uint8_t(k), uint8_t(k), uint8_t(k)};
            c->vex->rheaderakt.headerprobe.typ = 1;
            c->vex->rheaderstart = c->vex->rheaderakt;
            c->clear_alls();
            c->vex->overtimer->init(overtout * 1000);
        }
        blockfile = new Tblockfile;
        blockfile->set_engine(trx);
        blockfile->set_view(fileview());
        blockfile->new_((dir / "B0001.trx").string());
    }
    ~System() {
        delete blockfile;
        blockfile = nullptr;
        ui::Free(f_comments);
        f_comments = nullptr;
        ui::Free(f_mess);
        f_mess = nullptr;
        delete scopes;
        scopes = nullptr;
        delete trx;
        trx = nullptr;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// A per-second record of second s: 200 bubbles over the size classes and a frame header
// whose clock lies in s.
std::vector<float> record(int32_t s) {
    std::vector<float> r(ut_quen::rb_reclen, 0.0f);
    float* hisec = r.data() + ut_quen::rb_hipos;
    for (int b = 0; b < 200; ++b) hisec[20 + (b * 37) % 1500] += 1;
    float* sum = r.data() + ut_quen::rb_sumpos;
    sum[P::zero] = 25;
    sum[P::bubanz] = 200;
    sum[P::bubvol] = 1500;
    sum[P::last_acc] = 25 * 80;
    sum[P::Doppler] = 2000;
    rawgen::Scene scene;
    scene.startTimeOfDayMs = uint32_t(s) * 1000;
    const std::vector<uint8_t> f = rawgen::frame(scene, rawgen::Layout::firmware7(), 0);
    std::memcpy(r.data() + ut_quen::rb_headpos, f.data(), 512);
    return r;
}

void passes(benchmark::State& state, bool view) {
    if (view) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ui_qt::install();
    }
    System sys;
    if (view) {
        f_mess->Show();
        f_comments->Show();
        ui::Application::ProcessMessages();
    }
    int32_t second = 1;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<float> r = record(second++);
        for (Tvexdatacalc* c : trx->boardchannels) {
            int32_t written = 0;
            RB_Write(c->vex->RB.handle, r.data(), ut_quen::rb_bytelen, &written);
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(u_messen::getdata(*trx));
    }
    if (trx->boardchannels[2]->rtc_lasttime < second - 2)
        state.SkipWithError("seconds were not evaluated");
    if (view) {
        f_mess->Hide();
        f_comments->Hide();
        ui_qt::uninstall();
    }
}
void BM_PassOfThreeBubbleBoards(benchmark::State& state) {
    passes(state, false);
}
BENCHMARK(BM_PassOfThreeBubbleBoards)->Unit(benchmark::kMillisecond);
void BM_PassOfThreeBubbleBoardsWithView(benchmark::State& state) {
    passes(state, true);
}
BENCHMARK(BM_PassOfThreeBubbleBoardsWithView)->Unit(benchmark::kMillisecond);

void BM_CallbackLiveCopy(benchmark::State& state) {
    System sys;
    std::vector<float> matrix(size_t(ut_quen::outrows) * ut_quen::outlen, 1.0f);
    for (auto _ : state) {
        quen_callback(0, matrix.data());
        benchmark::DoNotOptimize(trx->fchannels[0]->atom2live->getflagval());
    }
}
BENCHMARK(BM_CallbackLiveCopy)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return mvbench::runWithRatios(
        argc, argv, {{"BM_PassOfThreeBubbleBoardsWithView", "BM_PassOfThreeBubbleBoards", 0}});
}
