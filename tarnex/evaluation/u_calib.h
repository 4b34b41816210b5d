#pragma once
// Calibration sets of a bubble probe: size = c v^2 below the join point, a v + b above it,
// joined smoothly; re-mapping of a 1-um histogram from one set to another.

#include <array>
#include <cstdint>

struct r_calib {
    double a = 0, b = 0;    // upper line: size = a * value + b
    double c = 0;           // lower parabola: size = c * value^2
    double gaku = 0;        // join point, acoustic
    double gopt = 0;        // join point, size
    double taku = 0;        // acoustic value of the measurement threshold
    double topt = 0;        // measurement threshold (um)
    double ra = 0, rb = 0;  // reverse line: value = ra * size + rb
    double rc = 0;          // reverse root: value = rc * sqrt(size)
    double linregc = 0;
    double chi1 = 4294967295.0, chi2 = 4294967295.0, chi3 = 4294967295.0;
    double fak = 0.1;
    int32_t typ = 0;
};

constexpr int32_t hiall_classes = 2011;  // 1-um classes 0 to 2010
constexpr int32_t hidraw_classes = 203;  // 10-um classes

// The default sets of the three channels.
extern std::array<r_calib, 3> calib_default;

// Completes a set from a, b and typ with the settings' measurement threshold; 0, or -1 when a
// value cannot be computed (a = 0, b > 0, a division by c = 0, a non-finite result).
int32_t calibs_calc(r_calib& cal);
// The same with the threshold given.
int32_t calibs_calc(r_calib& cal, double threshold);
bool calibs_equal(const r_calib& calold, const r_calib& calnew);
// Acoustic value of a size under a set.
double calib_size2aku(const r_calib& cal, double size);
// Re-maps a 1-um histogram (hiall_classes values) in place from calold to calnew; counts
// landing on one class add up, targets outside 0 to 2010 are dropped.
void recalc_hiall(float* phiall, const r_calib& calold, const r_calib& calnew);
// Sums the 1-um classes 0 to 2000 into the 10-um histogram (hidraw_classes values).
void hiall2hidraw(const float* phiall, float* phidraw);
