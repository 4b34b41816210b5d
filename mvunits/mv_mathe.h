#pragma once
// Running statistics, least-squares lines, histogram means, curve helpers, moving window
// and the small complex FFT.

#include <cstdint>

#include "mvvar.h"

// Running statistics; a plain value record embedded in many per-channel records.
struct o_stat {
    int32_t FCount = 0;
    double lastvalue = 0;
    double FMaxValue = 0;
    double FMinValue = 0;
    double FSum = 0;
    double FSumOfSquares = 0;

    int32_t Count() const { return FCount; }
    double MaxValue() const { return FMaxValue; }
    double MinValue() const { return FMinValue; }
    double Sum() const { return FSum; }
    double SumSquare() const { return FSumOfSquares; }

    void ResetValues() {
        FCount = 0;
        FSum = 0;
        FSumOfSquares = 0;
        FMinValue = 4294967295.0;
        FMaxValue = -4294967295.0;
    }
    void NextValue(double x) {
        lastvalue = x;
        ++FCount;
        FSum += x;
        FSumOfSquares += x * x;
        if (x > FMaxValue) FMaxValue = x;
        if (x < FMinValue) FMinValue = x;
    }
    double MeanValue() const;
    double StandardDeviation() const;
};
static_assert(sizeof(o_stat) == 48);

// Least-squares line y = A x + B; NextValue takes y first, then x.
class TLinearRegression {
  public:
    double FSumXSquared = 0, FSumYSquared = 0, FSumXY = 0;
    int32_t FCount = 0;
    double FSumX = 0, FSumY = 0;

    void ResetValues() { *this = TLinearRegression(); }
    void NextValue(double y, double x);
    bool GetCoef(double& A, double& B, double& C) const;
    double CorrelationCoefficient() const;
};

// Line fitted by least relative squares ((y - A x - B) / y)^2; points with y = 0 are ignored.
class TLinearregressionrel {
  public:
    double Sx2y2 = 0, Sxy2 = 0, Sxy = 0, Sy2 = 0, Sy = 0;
    int32_t FCount = 0;
    double FSumX = 0, FSumY = 0;

    void ResetValues() { *this = TLinearregressionrel(); }
    void NextValue(double y, double x);
    bool GetCoef(double& A, double& B, double& C) const;
};

class TLinreg2 {
  public:
    TLinearRegression linregabs;
    TLinearregressionrel linregrel;

    void ResetValues() {
        linregabs.ResetValues();
        linregrel.ResetValues();
    }
    void NextValue(double y, double x) {
        linregabs.NextValue(y, x);
        linregrel.NextValue(y, x);
    }
};

class o_math {
  public:
    float mean_symquantil(int anz, double width, double cancel, const float* px, const float* py,
                          float& lower, float& upper) const;
    float mean_rekursiv(int anz, double width, double cancel, int wie, const float* px,
                        const float* py) const;
    double hist_varianz(double mean, int anz, int first, int last, const float* px,
                        const float* py) const;
    int next2pot(int n) const;
    int near2pot(double value, mvvar::Tstate direction) const;
    float tanh_filter(float x, float a, float b, float c, float d) const;
    void pget_minmax(const float* values, int first, int last, float& minimum,
                     float& maximum) const;
    int pget_imax(int first, int last, const float* values) const;
    int xtoi(double x, int first, int last, const float* axis) const;
    int xtoi2(double x, int first, int last, const float* axis) const;
    void glaetten(int anz, int width, const float* input, float* output) const;
    int Sign(double x) const { return x > 0 ? 1 : (x < 0 ? -1 : 0); }
    double rad_grad(bool richt, double x) const;
    double grad(double x) const { return rad_grad(true, x); }
    double bogenmass(double x) const { return rad_grad(false, x); }
};

// Moving window of the last values, the newest at index 1.
class o_mw {
  public:
    int maxanz = 0;
    int aktanz = 0;
    double mwa[mvvar::kArrayLength] = {};
    double mean = 0;
    double stdev = 0;

    void clear(int length);
    void add(double x);
    void addi(int64_t x) { add(double(x)); }
    double get(int n);
};

class o_fft {
  public:
    // Unscaled DFT of n points (a power of two up to 16384); direction 1 uses e^(-2 pi i jk/n),
    // -1 uses e^(+2 pi i jk/n). False (nothing written) for another n or direction.
    bool execute(int direction, int n, const mvvar::complex_single* input,
                 mvvar::complex_single* output) const;
    bool execute_single(int direction, int n, const float* in_re, const float* in_im, float* out_re,
                        float* out_im) const;
};
