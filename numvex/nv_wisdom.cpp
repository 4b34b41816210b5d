#include "nv_wisdom.h"

#include <cpuid.h>
#include <fftw3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "nv_planner.h"
#include "sys.h"

namespace {

// The file's format: its title line and its name carry it, so builds of two formats on one
// home keep a file each instead of making each other's file again at every start.
constexpr char kFormat[] = "2";
constexpr std::uintmax_t kMaxFileBytes = 8u << 20;

// The fixed layouts: the object's own blocks (re | im of the input, re | im of the output)
// in both directions, and the interleaved transforms the benchmarks measure against.
enum class Kind { Forward, Inverse, Interleaved, InterleavedInverse };
struct Problem {
    int n;
    Kind kind;
    const char* name;
};
constexpr Problem kProblems[] = {{1024, Kind::Forward, "1024 forward"},
                                 {1024, Kind::Inverse, "1024 inverse"},
                                 {1024, Kind::Interleaved, "1024 interleaved forward"},
                                 {1024, Kind::InterleavedInverse, "1024 interleaved inverse"},
                                 {2048, Kind::Forward, "2048 forward"},
                                 {2048, Kind::Inverse, "2048 inverse"},
                                 {2048, Kind::Interleaved, "2048 interleaved forward"},
                                 {2048, Kind::InterleavedInverse, "2048 interleaved inverse"}};

fftwf_plan planOn(const Problem& p, float* in, float* out, unsigned flags) {
    const int n = p.n;
    fftwf_iodim dim{n, 1, 1};
    switch (p.kind) {
        case Kind::Forward:
            return fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, in, in + n, out, out + n, flags);
        case Kind::Inverse:
            return fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, in + n, in, out + n, out, flags);
        case Kind::Interleaved:
        case Kind::InterleavedInverse:
            return fftwf_plan_dft_1d(
                n, reinterpret_cast<fftwf_complex*>(in), reinterpret_cast<fftwf_complex*>(out),
                p.kind == Kind::Interleaved ? FFTW_FORWARD : FFTW_BACKWARD, flags);
    }
    return nullptr;
}

// Scratch blocks for the largest layout, from defined values (measuring planners write them).
struct Blocks {
    float* in = fftwf_alloc_real(2 * 2048);
    float* out = fftwf_alloc_real(2 * 2048);
    Blocks() {
        if (in) std::memset(in, 0, 2 * 2048 * sizeof(float));
        if (out) std::memset(out, 0, 2 * 2048 * sizeof(float));
    }
    ~Blocks() {
        fftwf_free(in);
        fftwf_free(out);
    }
    Blocks(const Blocks&) = delete;
    Blocks& operator=(const Blocks&) = delete;
};

// Plans every fixed layout with flags on scratch blocks; false when one gets no plan.
bool planAll(unsigned flags) {
    Blocks b;
    if (!b.in || !b.out) return false;
    for (const Problem& p : kProblems) {
        fftwf_plan plan = planOn(p, b.in, b.out, flags);
        if (!plan) return false;
        fftwf_destroy_plan(plan);
    }
    return true;
}

std::string exported() {
    std::string text;
    fftwf_export_wisdom([](char c, void* out) { static_cast<std::string*>(out)->push_back(c); },
                        &text);
    return text;
}

// FFTW_PATIENT times each algorithm it tries at one moment: on a busy machine another process
// may slow any of them, and a slower plan wins (of one layout, plans 25 % apart). So each
// layout is planned again and again, and the plan kept is the one that runs fastest here:
// timed by the least of many short batches of each, the candidates taking turns, so that
// every candidate meets the same load. A plan met before is not timed again. Planning stops
// once four plannings in a row gave no plan faster than the best before them (at least six
// plannings, at most sixteen).
constexpr size_t kLeastPlannings = 6;
constexpr size_t kMostPlannings = 16;
constexpr size_t kUnimproved = 4;
constexpr size_t kDifferent = 3;
constexpr double kFaster = 0.99;  // a candidate that takes less than 99 % of the best's time
constexpr int kRounds = 2000;
constexpr int kFinalRounds = 4000;
constexpr int kFinalBursts = 20;
constexpr int kPause = 50;  // milliseconds between bursts
// Runs of a plan in one batch: some tens of microseconds.
constexpr int batchOf(int n) {
    return 32768 / n;
}

struct Candidate {
    std::string wisdom;
    std::string text;  // the plan as FFTW prints it
    fftwf_plan plan = nullptr;
    double least = 0;
};

// The least time of a batch of runs of each candidate's plan, on defined input, over rounds
// rounds in turns; spread over bursts bursts with a pause between them, so that the least is
// taken from the quietest moments of a longer while.
void timeCandidates(std::vector<Candidate>& c, int n, Blocks& b, int rounds = kRounds,
                    int bursts = 1) {
    for (int j = 0; j < 2 * 2048; ++j) {
        b.in[j] = 100.0f * std::sin(0.01f * static_cast<float>(j));
        b.out[j] = 0.0f;
    }
    for (Candidate& k : c) k.least = 1e300;
    const int batch = batchOf(n);
    const size_t count = c.size();
    for (int r = 0; r < rounds; ++r) {
        if (r > 0 && r % (rounds / bursts) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(kPause));
        for (size_t i = 0; i < count; ++i) {
            Candidate& k = c[(static_cast<size_t>(r) + i) % count];
            const auto t0 = std::chrono::steady_clock::now();
            for (int e = 0; e < batch; ++e) fftwf_execute(k.plan);
            const std::chrono::duration<double> t = std::chrono::steady_clock::now() - t0;
            k.least = std::min(k.least, t.count());
        }
    }
}

// The wisdom in wisdom holds the plans of the layouts chosen so far; afterwards it also holds
// the fastest of the candidates for p, each planned on top of it.
bool chooseFastest(const Problem& p, Blocks& b, std::string& wisdom) {
    std::vector<Candidate> c;
    struct Plans {
        std::vector<Candidate>& c;
        ~Plans() {
            for (Candidate& k : c)
                if (k.plan) fftwf_destroy_plan(k.plan);
        }
    } plans{c};
    size_t unimproved = 0;
    // The layouts the system runs (the split ones) are searched until three different plans
    // were met; FFTW often gives one plan again and again, a slower one on a busy machine.
    const size_t different = p.kind == Kind::Forward || p.kind == Kind::Inverse ? kDifferent : 1;
    for (size_t planned = 0;
         planned < kMostPlannings &&
         (planned < kLeastPlannings || unimproved < kUnimproved || c.size() < different);
         ++planned) {
        fftwf_forget_wisdom();
        if (!wisdom.empty() && fftwf_import_wisdom_from_string(wisdom.c_str()) == 0) return false;
        Candidate k;
        k.plan = planOn(p, b.in, b.out, FFTW_PATIENT);
        if (!k.plan) return false;
        k.wisdom = exported();
        char* text = fftwf_sprint_plan(k.plan);
        k.text = text ? text : "";
        std::free(text);
        if (std::any_of(c.begin(), c.end(), [&](const Candidate& o) { return o.text == k.text; })) {
            fftwf_destroy_plan(k.plan);
            ++unimproved;
            continue;
        }
        c.push_back(std::move(k));
        if (c.size() == 1) continue;
        timeCandidates(c, p.n, b);
        double before = 1e300;
        for (size_t i = 0; i + 1 < c.size(); ++i) before = std::min(before, c[i].least);
        unimproved = c.back().least < kFaster * before ? 0 : unimproved + 1;
    }
    // A busy machine runs other work beside the maker in changing mixes, and the order of
    // plans a few percent apart follows the mix: the choice is timed once more over some
    // seconds, the least of each from its quietest moments.
    // Where a plan's tables lie changes its time by some percent too: each candidate is timed
    // as two plans, the second made anew from its wisdom (its tables elsewhere), and counts by
    // the faster of the two.
    if (c.size() > 1) {
        const size_t count = c.size();
        for (size_t i = 0; i < count; ++i) {
            fftwf_forget_wisdom();
            if (fftwf_import_wisdom_from_string(c[i].wisdom.c_str()) == 0) return false;
            Candidate again;
            again.plan = planOn(p, b.in, b.out, FFTW_WISDOM_ONLY | FFTW_PATIENT);
            if (!again.plan) return false;
            c.push_back(std::move(again));
        }
        timeCandidates(c, p.n, b, kFinalRounds, kFinalBursts);
        for (size_t i = 0; i < count; ++i) c[i].least = std::min(c[i].least, c[count + i].least);
        for (size_t i = count; i < c.size(); ++i) fftwf_destroy_plan(c[i].plan);
        c.resize(count);
    }
    wisdom = std::min_element(c.begin(), c.end(), [](const Candidate& x, const Candidate& y) {
                 return x.least < y.least;
             })->wisdom;
    return true;
}

std::string header() {
    return std::string("numvex fftwf wisdom ") + kFormat + "\nmachine " + nv_wisdom::machine() +
           "\n";
}

// The line after the header: "sum " and the FNV-1a sum of the wisdom after it, in hexadecimal.
// FFTW ends the process on wisdom whose plans do not fit its planner, so wisdom damaged on the
// disc never reaches it.
std::string sumLine(std::string_view wisdom) {
    uint64_t h = 14695981039346656037ull;
    for (const char c : wisdom) h = (h ^ uint8_t(c)) * 1099511628211ull;
    char text[32];
    std::snprintf(text, sizeof text, "sum %016llx\n", static_cast<unsigned long long>(h));
    return text;
}

// Under the planner lock: the file's wisdom imported and complete, or none at all.
bool importFile(const std::filesystem::path& path) {
    if (path.empty()) return false;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxFileBytes) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string head = header();
    if (text.compare(0, head.size(), head) != 0) return false;  // damaged, or made elsewhere
    if (text.find('\0') != std::string::npos) return false;
    const size_t end = text.find('\n', head.size());
    if (end == std::string::npos) return false;
    const std::string_view wisdom = std::string_view(text).substr(end + 1);
    if (text.compare(head.size(), end + 1 - head.size(), sumLine(wisdom)) != 0) return false;
    fftwf_forget_wisdom();
    if (fftwf_import_wisdom_from_string(wisdom.data()) == 0 ||
        !planAll(FFTW_WISDOM_ONLY | FFTW_PATIENT)) {
        fftwf_forget_wisdom();
        return false;
    }
    return true;
}

struct State {
    bool planned = false;  // a transform object planned in this process
    bool loaded = false;
};
State& state() {
    static State s;
    return s;
}

std::string cpuBrand() {
    std::array<unsigned, 12> r{};
    unsigned top = __get_cpuid_max(0x80000000u, nullptr);
    if (top < 0x80000004u) return "unknown";
    for (unsigned i = 0; i < 3; ++i)
        __get_cpuid(0x80000002u + i, &r[4 * i], &r[4 * i + 1], &r[4 * i + 2], &r[4 * i + 3]);
    char text[49] = {};
    std::memcpy(text, r.data(), 48);
    std::string s(text);
    const auto first = s.find_first_not_of(' ');
    return first == std::string::npos ? "unknown" : s.substr(first);
}

// Family, model and stepping (leaf 1) and the feature bits of leaves 1 and 7: two processors
// of one brand string may differ in both, and plans timed on one need not suit the other.
// (The rest of leaf 1 names the core that asks and is left out.)
std::string cpuSignature() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) return "unknown";
    unsigned a7 = 0, b7 = 0, c7 = 0, d7 = 0;
    if (__get_cpuid_max(0, nullptr) >= 7) __cpuid_count(7, 0, a7, b7, c7, d7);
    char text[96];
    std::snprintf(text, sizeof text, "sig=%08x feat=%08x.%08x.%08x.%08x.%08x", a, c, d, b7, c7, d7);
    return text;
}

}  // namespace

namespace nv_planner {

std::mutex& lock() {
    static std::mutex m;
    return m;
}

bool fromWisdom() {
    State& s = state();
    if (!s.planned) {
        s.planned = true;
        if (!s.loaded) s.loaded = importFile(nv_wisdom::file());
    }
    return s.loaded;
}

}  // namespace nv_planner

namespace nv_wisdom {

std::filesystem::path file() {
    std::filesystem::path base;
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x == '/')
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h == '/')
        base = std::filesystem::path(h) / ".cache";
    else
        return {};
    return base / "numvex" / (std::string("fftwf-wisdom-") + kFormat);
}

bool load() {
    std::lock_guard g(nv_planner::lock());
    State& s = state();
    if (!s.loaded && !s.planned) s.loaded = importFile(file());
    return s.loaded;
}

bool loaded() {
    std::lock_guard g(nv_planner::lock());
    return state().loaded;
}

bool valid(const std::filesystem::path& path) {
    std::lock_guard g(nv_planner::lock());
    return importFile(path);
}

bool make(const std::filesystem::path& path) {
    if (path.empty()) return false;
    std::string wisdom;
    {
        std::lock_guard g(nv_planner::lock());
        Blocks b;
        if (!b.in || !b.out) return false;
        for (const Problem& p : kProblems)
            if (!chooseFastest(p, b, wisdom)) {
                fftwf_forget_wisdom();
                return false;
            }
        // The planner holds what the file holds.
        fftwf_forget_wisdom();
        if (fftwf_import_wisdom_from_string(wisdom.c_str()) == 0 ||
            !planAll(FFTW_WISDOM_ONLY | FFTW_PATIENT))
            return false;
    }
    const std::string text = header() + sumLine(wisdom) + wisdom;
    std::error_code ec;
    const std::filesystem::path tmp =
        path.string() + ".tmp" + std::to_string(static_cast<long>(getpid()));
    if (!sys::writeFile(tmp, text)) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

std::vector<LayoutTimes> timePlans(const std::vector<std::filesystem::path>& files) {
    std::lock_guard g(nv_planner::lock());
    Blocks b;
    if (!b.in || !b.out) return {};
    std::vector<std::vector<Candidate>> plans(std::size(kProblems));
    struct Plans {
        std::vector<std::vector<Candidate>>& plans;
        ~Plans() {
            for (std::vector<Candidate>& c : plans)
                for (Candidate& k : c)
                    if (k.plan) fftwf_destroy_plan(k.plan);
            fftwf_forget_wisdom();
        }
    } owned{plans};
    for (const std::filesystem::path& f : files) {
        if (!importFile(f)) return {};
        for (size_t i = 0; i < std::size(kProblems); ++i) {
            Candidate k;
            k.plan = planOn(kProblems[i], b.in, b.out, FFTW_WISDOM_ONLY | FFTW_PATIENT);
            if (!k.plan) return {};
            plans[i].push_back(std::move(k));
        }
    }
    std::vector<LayoutTimes> times;
    for (size_t i = 0; i < std::size(kProblems); ++i) {
        timeCandidates(plans[i], kProblems[i].n, b, kFinalRounds);
        LayoutTimes t{kProblems[i].name, {}};
        for (const Candidate& k : plans[i]) t.seconds.push_back(k.least / batchOf(kProblems[i].n));
        times.push_back(std::move(t));
    }
    return times;
}

bool storable(const std::filesystem::path& path, std::string& why) {
    if (path.empty()) {
        why = "no cache folder";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        why = ec.message();
        return false;
    }
    const std::filesystem::path probe =
        path.string() + ".probe" + std::to_string(static_cast<long>(getpid()));
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        if (!out) {
            why = "it cannot be written";
            return false;
        }
    }
    std::filesystem::remove(probe, ec);
    return true;
}

std::string machine() {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
    return std::string("host=") + host + " cpu=" + cpuBrand() + " " + cpuSignature() +
           " fftw=" + fftwf_version;
}

}  // namespace nv_wisdom
