#include "mv_mathe.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Guard against histograms whose means never settle.
constexpr int kMaxPasses = 1000;

// Rounds halves to the even neighbour, as the platform's rounding of counts does.
int64_t roundCount(float c) {
    return int64_t(std::nearbyint(double(c)));
}

// Statistic of the classes within [lower, upper] with a count above 0: each class value
// enters round(count) + 1 times.
o_stat rangeStat(int anz, const float* px, const float* py, double lower, double upper) {
    o_stat s;
    s.ResetValues();
    for (int i = 0; i < anz; ++i) {
        const double x = px[i];
        if (!(py[i] > 0) || x < lower || x > upper) continue;
        const int64_t k = roundCount(py[i]) + 1;
        s.lastvalue = x;
        s.FCount += int32_t(k);
        s.FSum += double(k) * x;
        s.FSumOfSquares += double(k) * x * x;
        s.FMaxValue = std::max(s.FMaxValue, x);
        s.FMinValue = std::min(s.FMinValue, x);
    }
    return s;
}
}  // namespace

// ---- o_stat and regressions -------------------------------------------------------------

double o_stat::MeanValue() const {
    return FCount == 0 ? kNaN : FSum / FCount;
}

double o_stat::StandardDeviation() const {
    if (FCount < 2) return kNaN;
    return std::sqrt(std::fabs(FSumOfSquares - FSum * FSum / FCount) / (FCount - 1));
}

void TLinearRegression::NextValue(double y, double x) {
    ++FCount;
    FSumX += x;
    FSumXSquared += x * x;
    FSumY += y;
    FSumYSquared += y * y;
    FSumXY += x * y;
}

bool TLinearRegression::GetCoef(double& A, double& B, double& C) const {
    A = B = C = 0;
    if (FSumXSquared != 0) C = FSumXY / FSumXSquared;
    if (FCount == 0) return false;
    const double n = FCount;
    const double D = FSumXSquared - FSumX * FSumX / n;
    if (D == 0) return false;
    A = (FSumXY - FSumX * FSumY / n) / D;
    B = (FSumY - A * FSumX) / n;
    return true;
}

double TLinearRegression::CorrelationCoefficient() const {
    if (FCount < 2) return kNaN;
    const double n = FCount;
    return (FSumXY - FSumX * FSumY / n) /
           std::sqrt((FSumXSquared - FSumX * FSumX / n) * (FSumYSquared - FSumY * FSumY / n));
}

void TLinearregressionrel::NextValue(double y, double x) {
    if (y == 0) return;
    ++FCount;
    FSumX += x;
    FSumY += y;
    Sx2y2 += x * x / (y * y);
    Sxy2 += x / (y * y);
    Sxy += x / y;
    Sy2 += 1 / (y * y);
    Sy += 1 / y;
}

bool TLinearregressionrel::GetCoef(double& A, double& B, double& C) const {
    A = B = C = 0;
    if (Sx2y2 != 0) C = Sxy / Sx2y2;
    if (Sy == 0) return false;
    const double D = Sx2y2 - Sxy2 * Sxy2 / Sy2;
    if (D == 0) return false;
    A = (Sxy - Sy * Sxy2 / Sy2) / D;
    B = (Sy - A * Sxy2) / Sy2;
    return true;
}

// ---- o_math -----------------------------------------------------------------------------

float o_math::mean_symquantil(int anz, double width, double cancel, const float* px,
                              const float* py, float& lower, float& upper) const {
    if (anz < 1) return 0;
    float totalf = 0;
    for (int i = 0; i < anz; ++i) totalf += py[i];
    const double total = std::nearbyint(double(totalf));
    const double limit = std::trunc(total * width / 100.0) + 1;
    double lo = -kInf, hi = kInf;
    float mean = 0;
    double change = 0;
    int pass = 0;
    do {
        const float previous = mean;
        mean = float(rangeStat(anz, px, py, lo, hi).MeanValue());
        int centre = 0;
        for (int i = 1; i < anz; ++i)
            if (px[i - 1] < mean && mean <= px[i]) {
                centre = i;
                break;
            }
        double sum = py[centre];
        int k = 0;
        bool bothOut = false;
        for (k = 1;; ++k) {
            const bool below = centre - k >= 0, above = centre + k <= anz - 1;
            if (below) sum += py[centre - k];
            if (above) sum += py[centre + k];
            if (!below && !above) {
                bothOut = true;
                break;
            }
            if (sum >= limit) break;
        }
        lo = px[std::max(0, centre - k)];
        hi = px[std::min(centre + k, anz - 1)];
        if (bothOut && pass > 10)
            change = -100;
        else if (mean == 0)
            change = -101;
        else
            change = std::fabs(double(mean) - previous) / mean * 100.0;
        if (std::isnan(change)) change = -101;  // an empty range: no mean to refine
        ++pass;
    } while (change > cancel && pass < kMaxPasses);
    if (change < 0) {
        lo = px[0];
        hi = px[anz - 1];
    }
    lower = float(lo);
    upper = float(hi);
    return mean;
}

float o_math::mean_rekursiv(int anz, double width, double cancel, int wie, const float* px,
                            const float* py) const {
    if (anz < 1) return 0;
    const o_stat all = rangeStat(anz, px, py, -kInf, kInf);
    if (all.FCount == 0) return 0;  // no class with a count
    double lo = all.FMinValue, hi = all.FMaxValue;
    const double m = all.MeanValue();
    if (wie == -1)
        hi = m;
    else if (wie == 1)
        lo = m;
    float mean = 0;
    double change = kInf;
    int pass = 0;
    do {
        const float previous = mean;
        const o_stat s = rangeStat(anz, px, py, lo, hi);
        if (s.FCount > 0) {
            mean = float(s.MeanValue());
            lo = mean - mean * width / 100.0;
            hi = mean + mean * width / 100.0;
            change = mean == 0 ? 0 : std::fabs(double(mean) - previous) / mean * 100.0;
        } else if (std::isfinite(lo) && std::isfinite(hi)) {
            lo -= lo * width / 100.0;
            hi += hi * width / 100.0;
        }
        ++pass;
    } while (change > cancel && pass < kMaxPasses);
    return mean;
}

double o_math::hist_varianz(double mean, int, int first, int last, const float* px,
                            const float* py) const {
    double sn = 0, sq = 0;
    for (int i = std::max(first, 0); i <= last; ++i) {
        const int64_t n = roundCount(py[i]);
        if (n <= 0) continue;
        const double d = px[i] - mean;
        sn += double(n);
        sq += double(n) * d * d;
    }
    return sn == 0 ? -1.0 : sq / sn;
}

int o_math::next2pot(int n) const {
    if (n <= 0 || (n & (n - 1)) == 0) return n;
    int p = 1;
    while (p < n && p < 16384) p <<= 1;
    return p;
}

int o_math::near2pot(double value, mvvar::Tstate direction) const {
    const int up = next2pot(int(std::nearbyint(value)));
    const int down = next2pot(int(std::trunc((value - 2) / 2)));
    switch (direction) {
        case mvvar::Tstate::posi:
            return up;
        case mvvar::Tstate::nega:
            return down;
        case mvvar::Tstate::zero:
            break;
    }
    return (up - value) < (value - down) ? up : down;
}

float o_math::tanh_filter(float x, float a, float b, float c, float d) const {
    return ((std::tanh((x - a) / c) - std::tanh((x - b) / c) - 1.0f) * d + 1.0f) * 0.5f;
}

void o_math::pget_minmax(const float* values, int first, int last, float& minimum,
                         float& maximum) const {
    minimum = 4294967296.0f;
    maximum = -4294967296.0f;
    for (int i = first; i <= last; ++i) {
        if (values[i] < minimum) minimum = values[i];
        if (values[i] > maximum) maximum = values[i];
    }
}

int o_math::pget_imax(int first, int last, const float* values) const {
    int best = first;
    for (int i = first + 1; i <= last; ++i)
        if (values[i] > values[best]) best = i;
    return best;
}

int o_math::xtoi(double x, int first, int last, const float* axis) const {
    if (first >= last) return 0;
    const double step = (double(axis[last]) - axis[first]) / (last - first);
    if (step == 0) return first;
    const double r = std::nearbyint((x - axis[first]) / step);
    if (!(r > 0)) return first;
    if (r > last - first) return last;
    return first + int(r);
}

int o_math::xtoi2(double x, int first, int last, const float* axis) const {
    if (first < 0 || last < 0) return 1;
    if (x <= axis[first]) return first;
    if (x >= axis[last]) return last;
    int lo = first, hi = last;
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (axis[mid] <= x)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

void o_math::glaetten(int anz, int width, const float* input, float* output) const {
    if (anz <= 0) return;
    if (width <= 0) {
        if (output != input) std::copy(input, input + anz, output);
        return;
    }
    // The output may be the input itself: read from a copy then.
    thread_local std::vector<float> copy;
    const float* in = input;
    if (output == input) {
        copy.assign(input, input + anz);
        in = copy.data();
    }
    double sum = 0;
    int lo = 0, hi = -1;  // window currently summed
    for (int i = 0; i < anz; ++i) {
        const int wlo = std::max(0, i - width), whi = std::min(anz - 1, i + width);
        while (hi < whi) sum += in[++hi];
        while (lo < wlo) sum -= in[lo++];
        output[i] = float(sum / (whi - wlo + 1));
    }
}

double o_math::rad_grad(bool richt, double x) const {
    return richt ? x * 180.0 / M_PI : x * M_PI / 180.0;
}

// ---- o_mw -------------------------------------------------------------------------------

void o_mw::clear(int length) {
    aktanz = 0;
    std::fill(std::begin(mwa), std::end(mwa), 0.0);
    maxanz = std::clamp(length, 0, mvvar::kMaxIndex - 1);
    mean = stdev = 0;
}

void o_mw::add(double x) {
    for (int i = std::min(aktanz, maxanz - 1); i >= 1; --i) mwa[i + 1] = mwa[i];
    mwa[1] = x;
    if (aktanz < maxanz) ++aktanz;
}

double o_mw::get(int n) {
    o_stat s;
    s.ResetValues();
    n = std::min(n, mvvar::kMaxIndex);
    for (int i = 1; i <= n; ++i) s.NextValue(mwa[i]);
    mean = s.MeanValue();
    stdev = s.StandardDeviation();
    return mean;
}

// ---- o_fft ------------------------------------------------------------------------------

namespace {
bool fftInPlace(int direction, int n, std::complex<double>* a) {
    if ((direction != 1 && direction != -1) || n < 1 || n > 16384 || (n & (n - 1)) != 0)
        return false;
    for (int i = 1, j = 0; i < n; ++i) {  // bit-reversal order
        int bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    const double sign = direction == 1 ? -1.0 : 1.0;
    for (int len = 2; len <= n; len <<= 1) {
        const int half = len / 2;
        for (int k = 0; k < half; ++k) {
            const double ang = sign * 2.0 * M_PI * k / len;
            const std::complex<double> w(std::cos(ang), std::sin(ang));
            for (int s = 0; s < n; s += len) {
                const std::complex<double> u = a[s + k], v = a[s + k + half] * w;
                a[s + k] = u + v;
                a[s + k + half] = u - v;
            }
        }
    }
    return true;
}
}  // namespace

bool o_fft::execute(int direction, int n, const mvvar::complex_single* input,
                    mvvar::complex_single* output) const {
    if (n < 1 || n > 16384) return false;
    thread_local std::vector<std::complex<double>> work;
    work.resize(size_t(n));
    for (int i = 0; i < n; ++i) work[i] = {input[i].re, input[i].im};
    if (!fftInPlace(direction, n, work.data())) return false;
    for (int i = 0; i < n; ++i) output[i] = {float(work[i].real()), float(work[i].imag())};
    return true;
}

bool o_fft::execute_single(int direction, int n, const float* in_re, const float* in_im,
                           float* out_re, float* out_im) const {
    if (n < 1 || n > 16384) return false;
    thread_local std::vector<std::complex<double>> work;
    work.resize(size_t(n));
    for (int i = 0; i < n; ++i) work[i] = {in_re[i], in_im[i]};
    if (!fftInPlace(direction, n, work.data())) return false;
    for (int i = 0; i < n; ++i) {
        out_re[i] = float(work[i].real());
        out_im[i] = float(work[i].imag());
    }
    return true;
}
