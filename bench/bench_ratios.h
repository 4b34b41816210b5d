#pragma once
// A benchmark main that runs every benchmark's repetitions in random order (10 of each unless
// the command line sets --benchmark_repetitions or --benchmark_enable_random_interleaving) and
// ends with ratios of two benchmarks' minima over the repetitions of this same run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace mvbench {

struct Ratio {
    const char* of;  // benchmark names as reported
    const char* to;
    double goal;  // at most; 0 for none
};

// The console output, and the least real time per iteration of every benchmark.
class MinimumReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> least;
    std::string unit;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            unit = benchmark::GetTimeUnitString(r.time_unit);
            const std::string name = r.run_name.str();
            const double t = r.GetAdjustedRealTime();
            const auto it = least.find(name);
            if (it == least.end() || t < it->second) least[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

inline int runWithRatios(int argc, char** argv, std::initializer_list<Ratio> ratios) {
    auto given = [&](const char* flag) {
        for (int i = 1; i < argc; ++i)
            if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) return true;
        return false;
    };
    std::vector<char*> args{argv[0]};
    static char reps[] = "--benchmark_repetitions=10";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (!given("--benchmark_repetitions")) args.push_back(reps);
    if (!given("--benchmark_enable_random_interleaving")) args.push_back(interleave);
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    MinimumReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const Ratio& r : ratios) {
        const auto a = reporter.least.find(r.of), b = reporter.least.find(r.to);
        if (a == reporter.least.end() || b == reporter.least.end()) continue;
        const std::string& unit = reporter.unit;
        std::printf("ratio of minima %s / %s = %.3f (%.0f / %.0f %s)", r.of, r.to,
                    a->second / b->second, a->second, b->second, unit.c_str());
        if (r.goal > 0) std::printf(" (goal at most %.2f)", r.goal);
        std::printf("\n");
    }
    return 0;
}

}  // namespace mvbench
