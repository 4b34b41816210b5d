#pragma once
// The measurement screens with the conversion object, and a writer of derived files through
// it, second by second.

#include <functional>

#include "screens_support.h"
#include "u_fileconvert.h"

using Bytes = std::vector<uint8_t>;

inline Bytes f32(float v) {
    Bytes b(4);
    filebytes::put_f32(b.data(), v);
    return b;
}

class MeasfileTest : public ScreensTest {
  protected:
    void SetUp() override {
        ScreensTest::SetUp();
        fileconvert = new tfileconvert;
        bindToScreens();
        dat = dir.file("M0001.trx");
    }
    void TearDown() override {
        delete fileconvert;
        fileconvert = nullptr;
        ScreensTest::TearDown();
    }
    // Derived files of a measurement of the given seconds: fill(second, slot, record) gives
    // each slot's record (false: no record from that slot in that second).
    void writeDerived(const std::vector<int>& seconds,
                      const std::function<bool(int, int, r_tc&)>& fill) {
        trx->duration = seconds.empty() ? 0 : seconds.back();
        ASSERT_EQ(fileconvert->new_(dat), 0);
        for (int s : seconds) {
            for (int k = 0; k < 3; ++k) {
                r_tc r;
                r.rnr = {uint8_t(k), uint8_t(k), uint8_t(k)};
                r.time = s;
                r.typ = 2;
                r.rbub.num = ut_quen::nanbub;
                if (!fill(s, k, r)) continue;
                slot(k).rtc = r;
                slot(k).tmp_hinum = int32_t(r.rbub.num);
                slot(k).tmp_hiover = int32_t(r.rbub.over);
                slot(k).tmp_hivol = r.rbub.vol;
                ASSERT_EQ(fileconvert->add_rtc(s, k), 0);
            }
            ASSERT_EQ(fileconvert->add_hst(s), 0);
        }
        fileconvert->close();
    }
    std::string bytesAt(const std::string& file, size_t at, size_t n) {
        const std::string all = readAll(file);
        return at + n <= all.size() ? all.substr(at, n) : std::string();
    }
    int64_t headerEnd(const std::string& file) {
        o_header h;
        EXPECT_TRUE(h.fopen(file));
        return h.startdata;
    }
    std::string dat;
};
