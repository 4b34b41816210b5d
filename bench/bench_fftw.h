#pragma once
// Bare FFTW reference transforms of the benchmarks (interleaved, out of place, in FFTW's own
// buffers), planned from the machine's wisdom (made by nvwisdom first when missing), so every
// run and every process compares with the same plan. A benchmark program measures the
// library with the machine's wisdom, then runs itself once more with an empty cache folder:
// that process's library finds no wisdom and plans by estimate, while its reference plans
// still come from the machine's file, imported before anything else plans and forgotten
// right after.

#include <fftw3.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "nv_wisdom.h"

extern char** environ;

namespace mvbench {

inline constexpr char kWisdomFileEnv[] = "MV_BENCH_MACHINE_WISDOM";

// True in the process that runs without wisdom.
inline bool withoutWisdom() {
    return std::getenv(kWisdomFileEnv) != nullptr;
}

struct BarePlan {
    int n = 0;
    fftwf_complex* in = nullptr;
    fftwf_complex* out = nullptr;
    fftwf_plan fwd = nullptr;  // in -> out
    fftwf_plan inv = nullptr;  // out -> in, backward
    bool fromWisdom = false;
};

inline std::map<int, BarePlan>& barePlans() {
    static std::map<int, BarePlan> plans;
    return plans;
}

// The reference of n points; prepareBare must have made it.
inline BarePlan& bare(int n) {
    return barePlans().at(n);
}

inline bool runMaker() {
    const std::string maker = std::string(MV_DIST_DIR) + "/nvwisdom";
    char* args[] = {const_cast<char*>(maker.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, maker.c_str(), nullptr, nullptr, args, environ) != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Before anything plans: the machine's wisdom present (made when missing), the reference
// plans of the sizes given made from it.
inline void prepareBare(std::initializer_list<int> sizes) {
    const bool child = withoutWisdom();
    bool wise = false;
    if (child) {
        wise = nv_wisdom::valid(std::getenv(kWisdomFileEnv));
    } else {
        wise = nv_wisdom::load() || (runMaker() && nv_wisdom::load());
        std::printf("machine wisdom %s: %s\n", nv_wisdom::file().c_str(), wise ? "loaded" : "NONE");
    }
    const unsigned flags = wise ? FFTW_WISDOM_ONLY | FFTW_PATIENT : FFTW_MEASURE;
    for (int n : sizes) {
        BarePlan p;
        p.n = n;
        p.in = fftwf_alloc_complex(n);
        p.out = fftwf_alloc_complex(n);
        p.fwd = fftwf_plan_dft_1d(n, p.in, p.out, FFTW_FORWARD, flags);
        p.inv = fftwf_plan_dft_1d(n, p.out, p.in, FFTW_BACKWARD, flags);
        p.fromWisdom = wise && p.fwd && p.inv;
        if (!p.fwd) p.fwd = fftwf_plan_dft_1d(n, p.in, p.out, FFTW_FORWARD, FFTW_MEASURE);
        if (!p.inv) p.inv = fftwf_plan_dft_1d(n, p.out, p.in, FFTW_BACKWARD, FFTW_MEASURE);
        for (int k = 0; k < n; ++k) {
            p.in[k][0] = std::sin(0.01f * k) * 100;
            p.in[k][1] = std::cos(0.03f * k) * 100;
        }
        if (!p.fromWisdom)
            std::printf("reference plan of %d points measured here, not from wisdom\n", n);
        barePlans()[n] = p;
    }
    if (child) fftwf_forget_wisdom();
}

// Runs this program again with an empty cache folder on the benchmarks of filter, the
// machine's wisdom file passed for the reference plans; its lines follow this one's.
inline void runWithoutWisdom(char** argv, const std::string& filter) {
    if (withoutWisdom()) return;
    char folder[] = "/tmp/mvbench-cacheXXXXXX";
    if (!mkdtemp(folder)) return;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "XDG_CACHE_HOME=", 15) != 0) env.emplace_back(*e);
    env.push_back(std::string("XDG_CACHE_HOME=") + folder);
    env.push_back(std::string(kWisdomFileEnv) + "=" + nv_wisdom::file().string());
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> args{argv[0], "--benchmark_filter=" + filter};
    for (char** a = argv + 1; *a; ++a)
        if (std::strncmp(*a, "--benchmark_filter=", 19) != 0) args.emplace_back(*a);
    std::vector<char*> argp;
    for (std::string& s : args) argp.push_back(s.data());
    argp.push_back(nullptr);
    std::fflush(stdout);
    pid_t pid = -1;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argp.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

}  // namespace mvbench
