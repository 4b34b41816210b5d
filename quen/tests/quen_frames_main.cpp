// Test helper: computes a few bubble frames and writes each frame's output matrix to the file
// given (the timing cells cleared), then prints "wisdom 1" or "wisdom 0": whether this
// process planned its transforms from the machine's wisdom.

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>

#include "c_quen.h"
#include "nv_wisdom.h"
#include "raw_frame_layout.h"
#include "rawgen.h"

int main(int argc, char** argv) {
    namespace P = ut_quen::ENoutpara;
    if (argc < 2) return 2;
    std::array<float, ut_quen::algolen> algo{};
    ut_quen::set_standard_algovalues(algo.data(), 2.0);
    auto q = std::make_unique<c_quen>();
    if (q->setup(0) != 0) return 1;
    q->atomicpara.setit(algo.data());
    rawgen::Scene s;
    s.seed = 7;
    for (int k = 0; k < 8; ++k) s.bubbles.push_back({8.0 + 20.0 * k, 70.0 + 25.0 * k, 1500, 1.0});
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    for (uint32_t i = 0; i < 6; ++i) {
        const auto f = rawgen::frame(s, rawgen::Layout::firmware7(), i);
        if (q->calc(true, f.data(), reinterpret_cast<const uint16_t*>(f.data() + rawframe::kIBlock),
                    reinterpret_cast<const uint16_t*>(f.data() + rawframe::kQBlock)) != 0)
            return 1;
        float* e = q->erg();
        e[P::dura] = 0.0f;
        for (int32_t c = 1000; c <= 1012; ++c) e[c] = 0.0f;
        out.write(reinterpret_cast<const char*>(q->outarr), sizeof q->outarr);
    }
    out.close();
    if (!out) return 1;
    std::printf("wisdom %d\n", nv_wisdom::load() ? 1 : 0);
    return 0;
}
