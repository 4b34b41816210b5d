// The transform plans file (FFTW wisdom in the user's cache folder), checked as its maker and
// every process that plans from it read it: size, the title and machine lines, the sum of the
// wisdom, then the wisdom imported and every fixed layout planned from it alone. The first byte
// chooses what the rest is: even, the file's bytes; odd, what follows this machine's title and
// machine lines. FFTW ends the process on wisdom that does not fit its planner, so only wisdom
// whose sum holds reaches it: a mutation never does.
#include <fftw3.h>

#include "fuzz_support.h"
#include "nv_wisdom.h"

namespace {

std::string head() {
    return "numvex fftwf wisdom 2\nmachine " + nv_wisdom::machine() + "\n";
}

}  // namespace

void fuzzInit() {}

void fuzzSeeds(const std::filesystem::path& dir) {
    // Wisdom of one plan as FFTW exports it after this machine's lines and a sum line; and the
    // lines alone.
    fftwf_complex* b = fftwf_alloc_complex(64);
    fftwf_plan p = fftwf_plan_dft_1d(64, b, b, FFTW_FORWARD, FFTW_ESTIMATE);
    std::string wisdom;
    fftwf_export_wisdom([](char c, void* out) { static_cast<std::string*>(out)->push_back(c); },
                        &wisdom);
    fftwf_destroy_plan(p);
    fftwf_free(b);
    fftwf_forget_wisdom();
    const std::string sum = "sum 0123456789abcdef\n";
    fuzz::seed(dir, "wisdom", '\0' + head() + sum + wisdom);
    fuzz::seed(dir, "after_head", '\1' + sum + wisdom);
    fuzz::seed(dir, "head_only", "\1");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::filesystem::path f = fuzz::workDir() / "fftwf-wisdom";
    fuzz::writeFile(f, data[0] % 2 == 0 ? std::string(rest) : head() + std::string(rest));
    (void)nv_wisdom::valid(f);
    fftwf_forget_wisdom();
    return 0;
}
