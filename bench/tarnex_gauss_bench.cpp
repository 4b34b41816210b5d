// The evaluation of three channels' bubble-size histograms: the three-peak fit over 2000
// classes ("fit 9 para", expected well under 1 s for the three, also through the window's
// update) and the statistics over 200 classes (under 5 ms for the three).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "gauss_dll.h"
#include "mv_oreg.h"
#include "mvtools.h"
#include "u_gauss.h"

namespace {

std::unique_ptr<dat_rec> channel(int n, double width, double shift) {
    std::vector<float> px(size_t(n) + 10), py(size_t(n) + 10, 0.0f);
    for (int i = 0; i < n + 10; ++i) px[size_t(i)] = float(i * width);
    for (int i = 0; i < n; ++i) {
        const double x = i * width;
        py[size_t(i)] = float(300 * std::exp(-(x - 60 - shift) * (x - 60 - shift) / 200) +
                              80 * std::exp(-(x - 300 - shift) * (x - 300 - shift) / 5000) +
                              std::fabs(std::sin(i * 1.7)));
    }
    auto d = std::make_unique<dat_rec>();
    set_source(*d, n, py.data(), px.data(), n + 10, 0);
    set_gauss_daten(*d);
    return d;
}

void evaluate(benchmark::State& state, int classes, double width, int mode) {
    std::unique_ptr<dat_rec> ch[3] = {channel(classes, width, 0), channel(classes, width, 10),
                                      channel(classes, width, 25)};
    gauss_modes m;
    m.rg_function = mode;
    for (auto _ : state)
        for (int c = 0; c < 3; ++c) calc_grs(*ch[c], c + 1, mode, true, m);
}

void BM_Fit9ParaThreeChannels2000Classes(benchmark::State& state) {
    evaluate(state, 2000, 1, 3);
}

// The window's own cycle: statistics, fits and drawing of the three channels it holds.
std::vector<std::unique_ptr<dat_rec>> sources;
void feed() {
    for (int c = 0; c < 3; ++c) {
        const dat_rec& d = *sources[size_t(c)];
        gauss_setsource(c + 1, d.datanz, 0x1000 * (c + 1), d.xw.data(), d.yh.data(),
                        int32_t(d.xw.size()));
    }
}

void BM_UpdateItFit9ParaThreeChannels2000Classes(benchmark::State& state) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "gaussbench_XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return;
    mvtools::mvtools_init();
    delete mvtools::oreg;
    mvtools::oreg = new oreg_tool(tmpl + "/tarnex");
    mvtools::oreg->programpath = tmpl + "/";
    sources.clear();
    for (double shift : {0.0, 10.0, 25.0}) sources.push_back(channel(2000, 1, shift));
    gauss_create();
    f_gauss->save2ini = false;
    gauss_setcallbackproc(&feed);
    f_gauss->rg_function->SetItemIndex(3);
    gauss_refresh();
    for (auto _ : state) f_gauss->update_it();
    gauss_free();
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
}
void BM_StatistikThreeChannels200Classes(benchmark::State& state) {
    evaluate(state, 200, 10, 0);
}

}  // namespace

BENCHMARK(BM_Fit9ParaThreeChannels2000Classes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateItFit9ParaThreeChannels2000Classes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatistikThreeChannels200Classes)->Unit(benchmark::kMillisecond);
