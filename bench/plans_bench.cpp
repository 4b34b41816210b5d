// "plans_bench FILE FILE... [--runs=N]": the transform plans of two or more plans files of this
// machine timed side by side in this one process, layout by layout, in turns (see
// nv_wisdom::timePlans), N times (5 unless given). Prints of each layout every file's least
// time and, for every file after the first, the median over the runs of its time against the
// first file's, and how far apart that is.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "nv_wisdom.h"

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> files;
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--runs=", 7) == 0)
            runs = std::max(1, std::atoi(argv[i] + 7));
        else
            files.emplace_back(argv[i]);
    }
    if (files.size() < 2) {
        std::fprintf(stderr, "usage: plans_bench FILE FILE... [--runs=N]\n");
        return 2;
    }
    // ratios[layout][file - 1][run]
    std::vector<std::vector<std::vector<double>>> ratios;
    std::vector<nv_wisdom::LayoutTimes> least;
    for (int r = 0; r < runs; ++r) {
        // Where a plan's tables lie changes its time by a percent or two (a file against
        // itself): each run plans the files in another order, so each file's plans lie in
        // each place in turn.
        std::vector<std::filesystem::path> order;
        for (size_t f = 0; f < files.size(); ++f) order.push_back(files[(f + r) % files.size()]);
        std::vector<nv_wisdom::LayoutTimes> t = nv_wisdom::timePlans(order);
        for (nv_wisdom::LayoutTimes& l : t)
            std::rotate(l.seconds.rbegin(), l.seconds.rbegin() + r % files.size(),
                        l.seconds.rend());
        if (t.empty()) {
            std::fprintf(stderr, "plans_bench: a file is not a whole plans file of this machine\n");
            return 1;
        }
        if (least.empty()) {
            least = t;
            ratios.assign(t.size(), std::vector<std::vector<double>>(files.size() - 1));
        }
        for (size_t l = 0; l < t.size(); ++l)
            for (size_t f = 0; f < files.size(); ++f) {
                least[l].seconds[f] = std::min(least[l].seconds[f], t[l].seconds[f]);
                if (f > 0) ratios[l][f - 1].push_back(t[l].seconds[f] / t[l].seconds[0]);
            }
    }
    for (size_t f = 0; f < files.size(); ++f)
        std::printf("file %zu: %s\n", f + 1, files[f].c_str());
    std::printf(
        "%d runs; least time of one transform, and the median of the runs' ratios to file 1\n",
        runs);
    double worst = 0;
    for (size_t l = 0; l < least.size(); ++l) {
        std::printf("%-26s", least[l].layout.c_str());
        for (size_t f = 0; f < files.size(); ++f)
            std::printf("  %8.1f ns", least[l].seconds[f] * 1e9);
        for (std::vector<double>& v : ratios[l]) {
            std::sort(v.begin(), v.end());
            const double m = v[v.size() / 2];
            worst = std::max(worst, std::fabs(m - 1));
            std::printf("  ratio %.4f (%.1f %% apart)", m, 100 * std::fabs(m - 1));
        }
        std::printf("\n");
    }
    std::printf("farthest apart: %.1f %%\n", 100 * worst);
    return 0;
}
