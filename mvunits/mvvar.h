#pragma once
// Shared types, constants and globals of the main program's units.

#include <array>
#include <cmath>
#include <cstdint>

namespace mvvar {

enum class Tstate { zero = 0, posi = 1, nega = 2 };

struct complex_single {
    float re = 0, im = 0;
};

struct Txyr {
    double x = 0, y = 0;
};

constexpr int kMaxIndex = 16384;  // arrays hold indices 0 to 16384
constexpr int kArrayLength = kMaxIndex + 1;

struct r_smess {
    int32_t anz = 0;
    std::array<double, kArrayLength> x{}, y{};
};

constexpr int c24_60_60 = 86400;
constexpr double klein = 1e-10;
constexpr char tz_cmt = ';';
constexpr char tz_exp = '\t';
constexpr complex_single CZero{0, 0};
constexpr int sofS = 4, sofI = 4, sofd = 8;
constexpr int E3 = 1000;

// Channel curve colours (blue-green-red as the form layer's colours), ten twice.
constexpr int32_t colarr_cha[20] = {0x1132E6, 0xE6B911, 0x2DB464, 0x9100BD, 0xFF0000,
                                    0x00FFFF, 0x008080, 0xF0CAA6, 0x808000, 0xC0C0C0,
                                    0x1132E6, 0xE6B911, 0x2DB464, 0x9100BD, 0xFF0000,
                                    0x00FFFF, 0x008080, 0xF0CAA6, 0x808000, 0xC0C0C0};

// Expert mode of the whole program.
extern bool koenner;
extern bool logo_visible;
extern bool test_stop;
extern const double w2, w5, wpi;

// Prototype arrays: a buffer of the same type and length is cleared or filled by one copy.
extern const std::array<bool, kArrayLength> bdat0;
extern const std::array<int32_t, kArrayLength> idat0, idatn1;
extern const std::array<int8_t, kArrayLength> shidat0;
extern const std::array<int16_t, kArrayLength> smidat0;
extern const std::array<uint16_t, kArrayLength> wodat0;
extern const std::array<uint32_t, kArrayLength> longw0;
extern const std::array<double, kArrayLength> sdat0, sdat1, ddat0;
extern const std::array<float, kArrayLength> sidat0, sidat1;
extern const std::array<complex_single, kArrayLength> codat0;
extern const r_smess rsmess0;

}  // namespace mvvar
