#pragma once
// Tatomic: a 32-bit integer changed only by atomic operations. Hand-over flags between a
// reading thread and the GUI thread are built on it; their state changes use exchange()
// so that a test and the following store are one step.

#include <atomic>
#include <cstdint>
#include <memory>

class Tatomic {
  public:
    explicit Tatomic(int32_t v = 0) : fint_(v) {}
    Tatomic(const Tatomic&) = delete;
    Tatomic& operator=(const Tatomic&) = delete;

    void store(int32_t v) { fint_.exchange(v, std::memory_order_seq_cst); }
    int32_t load() const { return fint_.load(std::memory_order_seq_cst); }
    int32_t inc() { return fint_.fetch_add(1, std::memory_order_seq_cst) + 1; }
    int32_t dec() { return fint_.fetch_sub(1, std::memory_order_seq_cst) - 1; }
    // Moves the value from expected to desired; false (and expected := current) otherwise.
    bool exchange(int32_t& expected, int32_t desired) {
        return fint_.compare_exchange_strong(expected, desired, std::memory_order_seq_cst);
    }

  private:
    std::atomic<int32_t> fint_;
};

// States of a hand-over flag.
namespace Tatomicstate {
inline constexpr int32_t idle = 0;  // also after a failed copy
inline constexpr int32_t writing = -1;
inline constexpr int32_t ready = -2;
inline constexpr int32_t reading = 1;
inline constexpr int32_t taken = 2;
}  // namespace Tatomicstate

// The live copy of a slot's output matrix from its reading thread to the GUI thread. The
// reading thread never waits: an offer made while the GUI copies is dropped, and the GUI only
// ever takes a complete offer.
class tatom2live {
  public:
    static constexpr int32_t rows = 33;
    static constexpr int32_t stride = 2049;   // values per row in both matrices
    static constexpr int32_t copyrows = 32;   // rows 0..31 are copied
    static constexpr int32_t copylen = 2048;  // values 0..2047 of each row

    tatom2live();
    tatom2live(const tatom2live&) = delete;
    tatom2live& operator=(const tatom2live&) = delete;

    int32_t getflagval() const { return flag.load(); }
    // Reading thread: offers the matrix; the flag after the call.
    int32_t setit(uint8_t slot, const float* source);
    // GUI thread: takes the waiting matrix into dest; the flag after the call.
    int32_t getit(uint8_t slot, float* dest);
    // GUI thread: as getit, but the waiting matrix is exchanged with dest (rows x stride, cells
    // outside the copied extent never written) instead of copied: dest then holds what getit
    // would have copied, and the next offer is written into dest's former matrix.
    int32_t takeit(uint8_t slot, std::unique_ptr<float[]>& dest);

    Tatomic flag;
    std::unique_ptr<float[]> zw_outarr;  // rows x stride
};
