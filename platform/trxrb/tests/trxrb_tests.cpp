#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "trxrb.h"

namespace {
struct RingGuard {
    RB_Handle h;
    explicit RingGuard(RB_Handle hh) : h(hh) {}
    ~RingGuard() { RB_Destroy(h); }
};
}  // namespace

TEST(TrxRb, WritesAndReadsWholeRecordsInOrderAndRefusesWhenFull) {
    RingGuard g(RB_Create(3, 8));
    ASSERT_NE(g.h, nullptr);
    int32_t n = -1;
    EXPECT_FALSE(RB_CanReadNext(g.h));
    for (int i = 0; i < 3; ++i) {
        uint64_t v = 100 + i;
        EXPECT_TRUE(RB_Write(g.h, &v, 8, &n));
        EXPECT_EQ(n, 8);
    }
    uint64_t extra = 999;
    EXPECT_FALSE(RB_Write(g.h, &extra, 8, &n));  // full
    EXPECT_EQ(n, 0);
    EXPECT_EQ(RB_GetWritingIndex(g.h), 3);
    EXPECT_GT(RB_GetWritingIndex(g.h), RB_GetReadingIndex(g.h));
    for (int i = 0; i < 3; ++i) {
        uint64_t v = 0;
        ASSERT_TRUE(RB_Read(g.h, &v, 8, &n));
        EXPECT_EQ(v, 100u + i);  // the full ring overwrote nothing
    }
    uint64_t v = 0;
    EXPECT_FALSE(RB_Read(g.h, &v, 8, &n));
    EXPECT_EQ(RB_GetReadingIndex(g.h), 3);
}

TEST(TrxRb, ResetLeavesNothingWaiting) {
    RingGuard g(RB_Create(4, 4));
    int32_t x = 1, n = 0;
    RB_Write(g.h, &x, 4, &n);
    RB_Write(g.h, &x, 4, &n);
    ASSERT_TRUE(RB_Reset(g.h));
    EXPECT_FALSE(RB_CanReadNext(g.h));
    EXPECT_EQ(RB_GetWritingIndex(g.h), RB_GetReadingIndex(g.h));
    x = 7;
    ASSERT_TRUE(RB_Write(g.h, &x, 4, &n));
    int32_t y = 0;
    ASSERT_TRUE(RB_Read(g.h, &y, 4, &n));
    EXPECT_EQ(y, 7);
}

TEST(TrxRb, BadArgumentsFailCleanly) {
    EXPECT_EQ(RB_Create(0, 8), nullptr);
    EXPECT_EQ(RB_Create(8, 0), nullptr);
    EXPECT_EQ(RB_Create(-1, 8), nullptr);
    EXPECT_EQ(RB_Create(1 << 20, 1 << 20), nullptr);
    int32_t n = 5;
    char buf[16] = {};
    EXPECT_FALSE(RB_Write(nullptr, buf, 8, &n));
    EXPECT_EQ(n, 0);
    EXPECT_FALSE(RB_Read(nullptr, buf, 8, &n));
    EXPECT_FALSE(RB_CanReadNext(nullptr));
    EXPECT_FALSE(RB_Reset(nullptr));
    EXPECT_EQ(RB_GetWritingIndex(nullptr), -1);
    RB_Destroy(nullptr);

    RingGuard g(RB_Create(2, 8));
    EXPECT_FALSE(RB_Write(g.h, buf, 7, &n));  // wrong size
    EXPECT_FALSE(RB_Write(g.h, buf, 9, &n));
    EXPECT_FALSE(RB_Write(g.h, nullptr, 8, &n));
    ASSERT_TRUE(RB_Write(g.h, buf, 8, &n));
    EXPECT_FALSE(RB_Read(g.h, buf, 4, &n));  // buffer too small: record stays
    EXPECT_TRUE(RB_CanReadNext(g.h));
    EXPECT_TRUE(RB_Read(g.h, buf, 16, &n));
    EXPECT_EQ(n, 8);
}

TEST(TrxRb, OneWriterOneReaderMoveAMillionRecordsIntact) {
    constexpr int kRecords = 1000000;
    constexpr int kWords = 6;
    RingGuard g(RB_Create(7, kWords * 4));
    ASSERT_NE(g.h, nullptr);
    // A side that finds the ring full (or empty) for a few thousand tries (microseconds) sleeps
    // until the other side has moved on, so both get on on a loaded machine too. The counts
    // only order the sleeping: before it, the side tries the ring once more after taking the
    // other's count, so it sleeps only when the ring really is full (or empty) up to that count.
    // Between sleeps the ring orders itself.
    constexpr int kTries = 4000;
    std::atomic<uint32_t> written{0}, read{0};
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        std::array<uint32_t, kWords> rec{};
        for (uint32_t i = 0; i < kRecords && !stop;) {
            for (int k = 0; k < kWords; ++k) rec[k] = i * 31u + k;
            int32_t n = 0;
            bool done = false;
            for (int t = 0; t < kTries && !done; ++t)
                done = RB_Write(g.h, rec.data(), kWords * 4, &n);
            if (!done) {
                const uint32_t seen = read.load(std::memory_order_acquire);
                done = RB_Write(g.h, rec.data(), kWords * 4, &n);
                if (!done && !stop) read.wait(seen, std::memory_order_acquire);
            }
            if (done) {
                ++i;
                written.fetch_add(1, std::memory_order_release);
                written.notify_one();
            }
        }
    });
    uint32_t expected = 0;
    bool intact = true;
    std::array<uint32_t, kWords> rec{};
    while (expected < kRecords) {
        int32_t n = 0;
        bool got = false;
        for (int t = 0; t < kTries && !got; ++t) got = RB_Read(g.h, rec.data(), kWords * 4, &n);
        if (!got) {
            const uint32_t seen = written.load(std::memory_order_acquire);
            got = RB_Read(g.h, rec.data(), kWords * 4, &n);
            if (!got) {
                written.wait(seen, std::memory_order_acquire);
                continue;
            }
        }
        for (int k = 0; k < kWords; ++k) intact = intact && rec[k] == expected * 31u + k;
        if (!intact) break;
        ++expected;
        read.fetch_add(1, std::memory_order_release);
        read.notify_one();
    }
    // A reader that stopped early wakes a writer asleep on a full ring.
    stop = true;
    read.fetch_add(1, std::memory_order_release);
    read.notify_one();
    writer.join();
    EXPECT_TRUE(intact) << "record " << expected;
    EXPECT_EQ(expected, uint32_t(kRecords));
    EXPECT_FALSE(RB_CanReadNext(g.h));
    EXPECT_EQ(RB_GetReadingIndex(g.h), kRecords);
}
