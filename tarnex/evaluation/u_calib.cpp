/*
 * Completes calibration sets and moves histograms between them. calibs_calc derives the remaining
 * values from a and b, or from fixed ones when typ is not 1. calib_size2aku and recalc_hiall rely
 * on those derived values, so a set must be completed before it is used.
 */
#include "u_calib.h"

#include <cmath>

#include "settingvalues.h"

std::array<r_calib, 3> calib_default{};

namespace {

// Inverts the branch the threshold lies on. With a = 1 and b = -85 a threshold of 100 gives 185,
// and one of 50 gives sqrt(50 * 340), about 130. On failure the old taku is returned.
double taku_of(const r_calib& c, bool& ok) {
    if (c.topt < c.gopt) {
        if (c.c == 0 || c.topt / c.c < 0) {
            ok = false;
            return c.taku;
        }
        return std::sqrt(c.topt / c.c);
    }
    if (c.a == 0) {
        ok = false;
        return c.taku;
    }
    return (c.topt - c.b) / c.a;
}

}  // namespace

int32_t calibs_calc(r_calib& cal) {
    return calibs_calc(cal, settingvalues().thresh_measure);
}

int32_t calibs_calc(r_calib& cal, double threshold) {
    bool ok = true;
    if (cal.typ != 1) {
        cal.a = 1;
        cal.b = -85;
        cal.topt = threshold;
        cal.gopt = 85;
        cal.c = 1.0 / 340;
        cal.ra = 1;
        cal.rb = 85;
        cal.rc = 2 * std::sqrt(85.0);
        cal.gaku = 170;
        cal.taku = taku_of(cal, ok);
        return 0;
    }
    cal.a = std::nearbyint(cal.a * 100000) / 100000;
    cal.topt = threshold;
    cal.gopt = -cal.b;
    // Parabola and line touch in a single point only if a^2 + 4bc = 0. For a = 1, b = -85 this
    // gives c = 1/340, and both branches yield 85 at value 170.
    if (cal.b != 0) cal.c = -cal.a * cal.a / (4 * cal.b);
    if (cal.a == 0) return -1;
    cal.ra = 1 / cal.a;
    cal.rb = cal.ra * cal.gopt;
    if (cal.gopt < 0) return -1;
    cal.rc = std::sqrt(cal.gopt) * 2 * cal.ra;
    cal.gaku = 2 * cal.ra * cal.gopt;
    cal.taku = taku_of(cal, ok);
    if (!ok) return -1;
    for (double v : {cal.a, cal.c, cal.ra, cal.rb, cal.rc, cal.gaku, cal.taku})
        if (!std::isfinite(v)) return -1;
    return 0;
}

bool calibs_equal(const r_calib& calold, const r_calib& calnew) {
    return std::fabs(calold.a - calnew.a) + std::fabs(calold.b - calnew.b) == 0;
}

double calib_size2aku(const r_calib& cal, double size) {
    return size > cal.gopt ? cal.ra * size + cal.rb : cal.rc * std::sqrt(size);
}

void recalc_hiall(float* phiall, const r_calib& calold, const r_calib& calnew) {
    if (calibs_equal(calold, calnew)) return;
    std::array<float, hiall_classes> res{};
    for (int32_t i = 0; i <= 2000; ++i) {
        const double x = i;
        float y = 0;
        if (x < calold.gopt) {
            // The acoustic value stays the same, so sizes scale as c: doubling c moves class 40 to
            // 80.
            y = static_cast<float>(x * calnew.c / calold.c);
        } else {
            const float v = static_cast<float>((x - calold.b) / calold.a);
            y = static_cast<float>(calnew.a * v + calnew.b);
        }
        const double k = std::nearbyint(double(y));
        if (k >= 0 && k <= hiall_classes - 1) res[size_t(k)] += phiall[i];
    }
    for (int32_t i = 0; i < 2000; ++i) phiall[i] = res[size_t(i)];
}

void hiall2hidraw(const float* phiall, float* phidraw) {
    for (int32_t i = 0; i < hidraw_classes; ++i) phidraw[i] = 0;
    // Fills classes 0 to 200; the last two stay zero.
    for (int32_t i = 0; i <= 2000; ++i) phidraw[i / 10] += phiall[i];
}
