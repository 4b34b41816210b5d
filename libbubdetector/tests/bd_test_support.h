#pragma once
// Shared pieces of the detector tests: an object, host options, log capture, frames and an
// output list of our own for the result-library modes.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "libbubdetector.h"
#include "ovap.h"
#include "rawgen.h"

namespace bdtest {

struct Detector {
    BDT_HANDLE h = BDT_CreateDataObj();
    Detector() { EXPECT_NE(h, nullptr); }
    ~Detector() { BDT_DestroyDataObj(h); }
    Detector(const Detector&) = delete;
    Detector& operator=(const Detector&) = delete;
    float* at(int32_t position) const { return BDT_GetOutputDataPtr(h)[position]; }
    float info(int32_t word) const { return at(13)[word]; }
    std::vector<BDBubble> bubbles() const {
        std::vector<BDBubble> list;
        for (int32_t k = 0;; ++k) {
            const BDBubble* b = k < 4096 ? BDT_GetBubble(h, k) : nullptr;
            if (!b) return list;
            list.push_back(*b);
        }
    }
    float run(const std::vector<float>& options) const {
        float count = -1;
        EXPECT_EQ(BDT_Execute(h, options.data(), &count), 0);
        return count;
    }
};

// Options 0..27 as a host fills them: the values a new object computes with.
inline std::vector<float> hostOptions() {
    static const float creation[28] = {4095, 5, 10, 10,   15, 0,  0, 1,  0, 4020, 8000, 5, 20, 0, 1,
                                       0.5f, 5, 0,  0.5f, 10, 10, 1, 58, 1, 1,    1,    0, 0};
    std::vector<float> o(BDT_OPTION_COUNT, 0.0f);
    std::copy(std::begin(creation), std::end(creation), o.begin());
    return o;
}

// Trace lines that reach the library's callback.
struct LogCapture {
    LogCapture() {
        clear();
        BDT_SetLogCallback(&take);
    }
    static void take(const char* line) {
        std::lock_guard g(lock());
        lines().emplace_back(line);
    }
    static std::mutex& lock() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& lines() {
        static std::vector<std::string> l;
        return l;
    }
    static void clear() {
        std::lock_guard g(lock());
        lines().clear();
    }
    // The part behind the level prefix of each line that contains `needle`.
    static std::vector<std::string> find(const std::string& needle) {
        std::lock_guard g(lock());
        std::vector<std::string> hits;
        for (const auto& l : lines())
            if (l.find(needle) != std::string::npos)
                hits.push_back(l.substr(l.find(' ', l.find(':', 20)) + 1));
        return hits;
    }
};

// An output list of our own, laid out as the result library's: 32 arrays of 2048 singles.
struct OwnOvapList {
    std::vector<std::vector<float>> arrays =
        std::vector<std::vector<float>>(32, std::vector<float>(2048, 0.0f));
    std::vector<float*> pointers;
    OwnOvapList() {
        for (auto& a : arrays) pointers.push_back(a.data());
    }
    void attach(BDT_HANDLE h, int32_t count = 32) {
        BDT_InitOvapOutputDataPtr(h, pointers.data(), count);
    }
    // Envelope and magnitude for mode 2, sample k at element 512 + k.
    void setEnvelope(const std::vector<float>& env, const std::vector<float>& mag) {
        std::copy(env.begin(), env.end(), arrays[8].begin() + 512);
        std::copy(mag.begin(), mag.end(), arrays[3].begin() + 512);
    }
};

// A slot id the result library refuses, so that our own list keeps what the test put there.
inline constexpr int32_t kUnservedSlot = 99;

inline std::vector<uint8_t> bubbleFrame(const rawgen::Scene& s, uint32_t index) {
    return rawgen::frame(s, rawgen::Layout::firmware7(), index);
}

}  // namespace bdtest
