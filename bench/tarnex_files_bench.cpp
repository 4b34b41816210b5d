// A stored one-hour measurement of three bubble boards (60 bubbles per second and board):
// converting its block file, loading it for display, both together (also for an eight-hour
// measurement), and the statistics of a one-hour range on the time-course and the per-second
// histogram file. Ends with the least and the median of the runs' minima.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>

#include "bench_ratios.h"
#include "engineview.h"
#include "fileview.h"
#include "forms.h"
#include "loopview.h"
#include "mvtools.h"
#include "u_blockfile.h"
#include "u_fileconvert.h"
#include "u_scopes.h"
#include "uc_trx.h"
#include "uc_vexdatacalc.h"
#include "uf_comments.h"
#include "uf_mess.h"
#include "ut_trx.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSeconds = 3600;

struct System {
    fs::path dir = fs::temp_directory_path() / ("tarnex_files_bench_" + std::to_string(::getpid()));
    std::string dat = (dir / "M0001.trx").string();
    std::string dat8 = (dir / "M0008.trx").string();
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
        for (int k = 0; k < 3; ++k)
            trx->boardchannels[size_t(k)]->vex->rnr = {uint8_t(k), uint8_t(k), uint8_t(k)};
        blockfile = new Tblockfile;
        fileconvert = new tfileconvert;
        blockfile->set_engine(trx);
        fileconvert->set_engine(trx);
        blockfile->set_view(fileview());
        fileconvert->set_view(fileview());
        write(dat, kSeconds);
        write(dat8, 8 * kSeconds);
    }
    void write(const std::string& file, int seconds) {
        blockfile->new_(file);
        for (int s = 1; s <= seconds; ++s)
            for (int b = 0; b < 3; ++b) {
                std::array<float, ut_quen::hiseclen> hs{};
                for (int i = 0; i < 60; ++i) hs[size_t(20 + (i * 37 + s) % 400)] += 1;
                blockfile->save_hisec(b, s, hs.data());
                r_tc r;
                r.rnr = {uint8_t(b), uint8_t(b), uint8_t(b)};
                r.typ = 1;
                r.time = s;
                r.rbub = {60, 1, 0, 50, 1, 2};
                blockfile->work_rtc(false, r, s, b);
            }
        blockfile->close();
    }
    ~System() {
        delete fileconvert;
        fileconvert = nullptr;
        delete blockfile;
        blockfile = nullptr;
        ui::Free(f_comments);
        f_comments = nullptr;
        ui::Free(f_mess);
        f_mess = nullptr;
        delete scopes;
        scopes = nullptr;
        trx->close();
        delete trx;
        trx = nullptr;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

System& sys() {
    static System s;
    return s;
}

void BM_Convert(benchmark::State& state) {
    System& s = sys();
    for (auto _ : state) benchmark::DoNotOptimize(blockfile->convert2pp(s.dat));
}
BENCHMARK(BM_Convert)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
    System& s = sys();
    blockfile->convert2pp(s.dat);
    for (auto _ : state) benchmark::DoNotOptimize(blockfile->load(s.dat));
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

// Conversion, then loading the converted measurement: what opening a measurement not
// converted yet costs; state.range(0) hours.
void BM_ConvertAndLoad(benchmark::State& state) {
    System& s = sys();
    const std::string& dat = state.range(0) == 8 ? s.dat8 : s.dat;
    for (auto _ : state) {
        benchmark::DoNotOptimize(blockfile->convert2pp(dat));
        benchmark::DoNotOptimize(blockfile->load(dat));
    }
}
BENCHMARK(BM_ConvertAndLoad)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_RangeHour(benchmark::State& state) {
    System& s = sys();
    blockfile->convert2pp(s.dat);
    fileconvert->open(s.dat);
    for (auto _ : state) {
        benchmark::DoNotOptimize(fileconvert->tfilertc->load_range(0, kSeconds));
        benchmark::DoNotOptimize(fileconvert->tfilehst->load_range(0, kSeconds));
    }
    fileconvert->close();
}
BENCHMARK(BM_RangeHour)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return mvbench::runWithRatios(argc, argv, {});
}
