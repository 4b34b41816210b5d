#pragma once
// A benchmark main that runs the whole set of benchmarks several times (5 unless
// --mv_runs=N), each run with every benchmark's repetitions in random order (10 of each
// unless --benchmark_repetitions or --benchmark_enable_random_interleaving is given), and
// ends with the median over the runs of each run's ratio of two benchmarks' minima. One run
// can draw a slow moment of the machine for either side; the median of the runs' ratios
// does not follow it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace mvbench {

struct Ratio {
    const char* of;  // benchmark names as reported
    const char* to;
    double goal;  // at most; 0 for none
};

// The least real time per iteration of every benchmark of one run, in seconds whatever unit
// the benchmark reports in; prints nothing.
class MinimumReporter : public benchmark::BenchmarkReporter {
  public:
    std::map<std::string, double> least;
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            const std::string name = r.run_name.str();
            const double t =
                r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            const auto it = least.find(name);
            if (it == least.end() || t < it->second) least[name] = t;
        }
    }
};

// A time in seconds in the unit that gives it one to three whole digits, with four
// significant digits ("862.4 us", "25.31 ms").
inline std::string timeText(double seconds) {
    static constexpr struct {
        double scale;
        const char* unit;
    } kUnits[] = {{1, "s"}, {1e3, "ms"}, {1e6, "us"}, {1e9, "ns"}};
    size_t u = 0;
    while (u + 1 < std::size(kUnits) && seconds * kUnits[u].scale < 1) ++u;
    char text[32];
    std::snprintf(text, sizeof text, "%.4g %s", seconds * kUnits[u].scale, kUnits[u].unit);
    return text;
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// label goes after every ratio line ("", or what sets this process apart).
inline int runWithRatios(int argc, char** argv, std::initializer_list<Ratio> ratios,
                         const char* label = "") {
    auto given = [&](const char* flag) {
        for (int i = 1; i < argc; ++i)
            if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) return true;
        return false;
    };
    int runs = 5;
    std::vector<char*> args{argv[0]};
    static char reps[] = "--benchmark_repetitions=10";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char minTime[] = "--benchmark_min_time=0.1";
    if (!given("--benchmark_repetitions")) args.push_back(reps);
    if (!given("--benchmark_enable_random_interleaving")) args.push_back(interleave);
    if (!given("--benchmark_min_time")) args.push_back(minTime);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--mv_runs=", 10) == 0)
            runs = std::max(1, std::atoi(argv[i] + 10));
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    std::vector<std::map<std::string, double>> least;
    for (int r = 0; r < runs; ++r) {
        MinimumReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        least.push_back(reporter.least);
        std::printf("run %d of %d done%s\n", r + 1, runs, label);
        std::fflush(stdout);
    }
    benchmark::Shutdown();
    // Every benchmark: the least of the runs' minima and their median.
    std::map<std::string, std::vector<double>> byName;
    for (const auto& run : least)
        for (const auto& [name, t] : run) byName[name].push_back(t);
    std::printf("%-48s %14s %14s%s\n", "benchmark (minimum of each run)", "least", "median", label);
    for (const auto& [name, v] : byName)
        std::printf("%-48s %14s %14s\n", name.c_str(),
                    timeText(*std::min_element(v.begin(), v.end())).c_str(),
                    timeText(median(v)).c_str());
    for (const Ratio& q : ratios) {
        std::vector<double> per;
        for (const auto& run : least) {
            const auto a = run.find(q.of), b = run.find(q.to);
            if (a != run.end() && b != run.end()) per.push_back(a->second / b->second);
        }
        if (per.empty()) continue;
        const double m = median(per);
        std::printf("ratio %s / %s = %.3f (median of %zu runs' ratios of minima:", q.of, q.to, m,
                    per.size());
        for (double x : per) std::printf(" %.3f", x);
        std::printf(")");
        if (q.goal > 0)
            std::printf(" goal at most %.2f: %s", q.goal, m <= q.goal ? "met" : "NOT met");
        std::printf("%s\n", label);
    }
    return 0;
}

}  // namespace mvbench
