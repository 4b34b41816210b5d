#pragma once
// Fixtures of the thread management tests: generated raw-data files and a private copy of
// libTrxThrMgmt.so per test, loaded beside exactly the libraries a test wants.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "mv_files.h"
#include "raw_frame_layout.h"
#include "rawdata_file.h"
#include "trxthrmgmt.h"
#include "wait_for.h"

namespace fs = std::filesystem;

namespace thrtest {

using Bytes = std::vector<uint8_t>;
constexpr std::size_t kRec = rawfile::kRecordSize;

// Record 0 as the main program writes it: an item header, filled up with an item of points
// so that it occupies exactly one record.
inline Bytes headerRecord(const std::string& slot) {
    o_header h;
    h.add("Slot", slot);
    h.add("Device", "simulated");
    const std::size_t used = std::size_t{h.off} + 1 + std::string("fill=\r").size();
    h.add("fill", std::string(kRec - used, '.'));
    const std::string bytes = h.bytes();
    EXPECT_EQ(bytes.size(), kRec);
    return Bytes(bytes.begin(), bytes.end());
}

// A board frame: sync bytes, frame counter, measuring status, bubble probe on connector 1,
// I and Q samples that differ per slot and frame.
inline Bytes makeFrame(int slot, uint32_t number) {
    Bytes f(kRec, 0);
    uint8_t* p = f.data();
    rawframe::putSync(p);
    rawframe::putBe24(p, rawframe::head::FrameCounter.offset, number);
    const uint32_t ms = 36000000u + number * 40u;  // 10:00:00 plus 40 ms per frame
    p[rawframe::head::TimeHour.offset] = rawframe::toBcd(static_cast<int>(ms / 3600000u));
    p[rawframe::head::TimeMinute.offset] = rawframe::toBcd(static_cast<int>(ms / 60000u % 60));
    p[rawframe::head::TimeSecond.offset] = rawframe::toBcd(static_cast<int>(ms / 1000u % 60));
    rawframe::putBe16(p, rawframe::head::TimeMillisecond.offset, static_cast<uint16_t>(ms % 1000));
    p[rawframe::head::MeasureTypeC1.offset] = rawframe::kTypeBubble;
    p[rawframe::head::MeasureTypeC2.offset] = rawframe::kTypeNone;
    p[rawframe::head::MeasureTypeC3.offset] = rawframe::kTypeNone;
    p[rawframe::head::ProbeStatusC1.offset] = 0x36;
    p[rawframe::head::BoardStatus.offset] = rawframe::kBoardMeasuring;
    std::mt19937 rng(static_cast<uint32_t>(slot * 100003 + number));
    std::uniform_int_distribution<int> d(-300, 300);
    for (std::size_t k = 0; k < rawframe::kSampleCount; ++k) {
        rawframe::putLe16(p, rawframe::kIBlock + 2 * k, static_cast<uint16_t>(2048 + d(rng)));
        rawframe::putLe16(p, rawframe::kQBlock + 2 * k, static_cast<uint16_t>(2048 + d(rng)));
    }
    return f;
}

inline uint32_t frameNumber(const uint8_t* record) {
    return rawframe::be24(record, rawframe::head::FrameCounter.offset);
}

inline Bytes readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeAll(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Raw-data file of record 0 and frames 1..frames numbered 1..frames; `tail` extra bytes
// form a partial record at the end.
inline Bytes makeRawFile(const fs::path& p, int slot, uint32_t frames, std::size_t tail = 0) {
    Bytes all = headerRecord(std::to_string(slot));
    for (uint32_t n = 1; n <= frames; ++n) {
        const Bytes f = makeFrame(slot, n);
        all.insert(all.end(), f.begin(), f.end());
    }
    for (std::size_t i = 0; i < tail; ++i) all.push_back(static_cast<uint8_t>(0xA5));
    writeAll(p, all);
    return all;
}

// Frame numbers of records 1.. of a raw-data file (record 0 is skipped).
inline std::vector<uint32_t> frameNumbers(const fs::path& p) {
    const Bytes b = readAll(p);
    std::vector<uint32_t> out;
    for (std::size_t at = kRec; at + kRec <= b.size(); at += kRec)
        out.push_back(frameNumber(&b[at]));
    return out;
}

using mvtest::waitFor;

inline int64_t msSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 t)
        .count();
}

// The exports of one loaded copy of the library.
struct Api {
    decltype(&ThrMgmt_Start) Start = nullptr;
    decltype(&ThrMgmt_StartSimulatedMeasuring) StartSimulatedMeasuring = nullptr;
    decltype(&ThrMgmt_StartSim) StartSim = nullptr;
    decltype(&ThrMgmt_JumpSimData) JumpSimData = nullptr;
    decltype(&ThrMgmt_SaveRaw) SaveRaw = nullptr;
    decltype(&ThrMgmt_GetThrState) GetThrState = nullptr;
    decltype(&ThrMgmt_Stop) Stop = nullptr;
    decltype(&ThrMgmt_Kill) Kill = nullptr;
    decltype(&ThrMgmt_Version) Version = nullptr;
    fs::path file;
};

// Each test works in its own folder with its own copy of the library, so module state is
// never shared. `beside` names run-tree libraries to link into the folder next to it.
class ThrTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (auto& ch : name)
            if (ch == '/') ch = '_';
        dir_ =
            fs::temp_directory_path() / ("trxthrmgmt_" + name + "_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "lib");
    }
    void TearDown() override {
        // A loaded copy is never closed: a thread of a failed test may still run in it.
        if (api_.Kill) api_.Kill();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    Api& load(const std::vector<std::string>& beside = {}) {
        const fs::path dist = MV_DIST_DIR;
        const fs::path copy = dir_ / "lib" / "libTrxThrMgmt.so";
        fs::copy_file(dist / "libTrxThrMgmt.so", copy, fs::copy_options::overwrite_existing);
        for (const auto& lib : beside) fs::create_symlink(dist / lib, dir_ / "lib" / lib);
        void* h = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(h, nullptr) << dlerror();
        if (!h) return api_;
        auto sym = [&](auto& fn, const char* n) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(h, n));
            EXPECT_NE(fn, nullptr) << n;
        };
        sym(api_.Start, "ThrMgmt_Start");
        sym(api_.StartSimulatedMeasuring, "ThrMgmt_StartSimulatedMeasuring");
        sym(api_.StartSim, "ThrMgmt_StartSim");
        sym(api_.JumpSimData, "ThrMgmt_JumpSimData");
        sym(api_.SaveRaw, "ThrMgmt_SaveRaw");
        sym(api_.GetThrState, "ThrMgmt_GetThrState");
        sym(api_.Stop, "ThrMgmt_Stop");
        sym(api_.Kill, "ThrMgmt_Kill");
        sym(api_.Version, "ThrMgmt_Version");
        api_.file = copy;
        return api_;
    }

    fs::path path(const std::string& name) const { return dir_ / name; }

    fs::path dir_;
    Api api_;
};

// The frame numbers first..last in order.
inline std::vector<uint32_t> numbersFrom(uint32_t first, uint32_t last) {
    std::vector<uint32_t> v;
    for (uint32_t n = first; n <= last; ++n) v.push_back(n);
    return v;
}

}  // namespace thrtest
