/*
 * Fits up to three Gauss peaks to the packed points of a gauss_rec by damped least squares.
 * Gauss_it repeats mrqmin until the mean squared residual hardly changes, the fit is cancelled or
 * its restarts run out. mrqmin solves for a step with gaussj and tests it through mrqcof, which
 * calls funcs for the model set in funcnr. Failures are noted in the global err and acted on in
 * Gauss_it. The step state lies in the one object lm, so two fits must not overlap.
 */
#include "u_gaussfit.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "dialogs.h"
#include "forms.h"
#include "mv_omess.h"
#include "mv_ostrings.h"
#include "stdctrls.h"
#include "sysutils.h"

// Gauss_it clears it on entry, so a request counts only while the fit runs; it is looked at once
// per iteration.
bool cancel_calc = false;
int32_t funcnr = 1;
// gaussj and mrqmin only set it; begin in Gauss_it clears it for each run.
uint8_t err = 0;

omessage_tool& gausmessage() {
    static omessage_tool tool;
    return tool;
}

namespace {

constexpr int MA = 9;
using Vec = std::array<double, MA>;
using Mat = std::array<Vec, MA>;

// As a peak's sigma it switches the peak off; mrqcof also puts it in place of a zero point sigma,
// which makes the weight tiny instead of infinite.
constexpr double disabled_sigma = 4294967295.0;

double gauss_sum(double x, Vec& para, Vec& dyda, int32_t panz, double f) {
    double y = 0;
    const int32_t peaks = std::min(std::max(panz, 0), MA) / 3;
    for (int32_t k = 0; k < peaks; ++k) {
        double& s = para[size_t(3 * k)];
        double& m = para[size_t(3 * k + 1)];
        double& a = para[size_t(3 * k + 2)];
        // Written through the references, so the caller's parameters lose their signs, among them
        // the trial set of mrqmin.
        s = std::fabs(s);
        m = std::fabs(m);
        a = std::fabs(a);
        // Avoids a division by 0. If the peak is being fitted, its zero derivatives make the
        // matrix singular and gaussj sets err to 2.
        if (s == 0 || s == disabled_sigma) {
            dyda[size_t(3 * k)] = dyda[size_t(3 * k + 1)] = dyda[size_t(3 * k + 2)] = 0;
            continue;
        }
        const double d = x - m;
        const double e = std::exp(-d * d / (2 * s * s));
        y += f * a * e;
        // Derivatives of f * a * exp(-d^2 / (2 s^2)) by sigma, mean and height.
        dyda[size_t(3 * k)] = f * e * a * d * d / (s * s * s);
        dyda[size_t(3 * k + 1)] = f * e * a * d / (s * s);
        dyda[size_t(3 * k + 2)] = f * e;
    }
    return y;
}

// The state of one fit: the step's matrices, the parameter list and the point weight.
struct Lm {
    std::array<int, MA> lista{};
    int mfit = 0;
    double alamda = -1;
    double chisq = 0, ochisq = 0;
    double sig = 0.01;
    // alpha and beta belong to the last accepted parameters, covar to the step or trial under way.
    Mat alpha{}, covar{};
    Vec beta{}, da{}, atry{};
};

Lm lm;

// Curvature, gradient and mean squared residual at the parameters a.
void mrqcof(const gauss_rec& gr, Vec& a, int32_t ma, Mat& alpha, Vec& beta, double& chisq) {
    for (int j = 0; j < lm.mfit; ++j) {
        beta[size_t(j)] = 0;
        for (int k = 0; k <= j; ++k) alpha[size_t(j)][size_t(k)] = 0;
    }
    const double sig = lm.sig == 0 ? disabled_sigma : lm.sig;
    // One weight for all points: a sig of 0.01 gives 10000. It scales alpha and beta alike, so it
    // cancels in the step, and the sum of squares below stays unweighted.
    const double w = 1.0 / (sig * sig);
    const int32_t n = std::min(std::max(gr.pktanz, 0), gauss_maxpkt);
    double sum = 0;
    Vec dyda{};
    for (int32_t i = 1; i <= n; ++i) {
        const double ymod = funcs(gr.xa[size_t(i)], a, dyda, ma);
        const double dy = gr.ya[size_t(i)] - ymod;
        for (int j = 0; j < lm.mfit; ++j) {
            const double wt = dyda[size_t(lm.lista[size_t(j)])] * w;
            for (int k = 0; k <= j; ++k)
                alpha[size_t(j)][size_t(k)] += wt * dyda[size_t(lm.lista[size_t(k)])];
            beta[size_t(j)] += dy * wt;
        }
        sum += dy * dy;
    }
    chisq = sum / n;
    for (int j = 1; j < lm.mfit; ++j)
        for (int k = 0; k < j; ++k) alpha[size_t(k)][size_t(j)] = alpha[size_t(j)][size_t(k)];
}

// Solves a x = b for the n x n matrix a by Gauss-Jordan elimination with full pivoting; b
// gets the solution, a its inverse. Sets err 1 or 2 on a singular matrix and goes on.
void gaussj(Mat& a, int n, Vec& b) {
    std::array<int, MA> indxc{}, indxr{}, ipiv{};
    for (int i = 0; i < n; ++i) {
        double big = 0;
        int irow = 0, icol = 0;
        for (int j = 0; j < n; ++j) {
            if (ipiv[size_t(j)] == 1) continue;
            for (int k = 0; k < n; ++k) {
                if (ipiv[size_t(k)] == 0) {
                    // With >= even an all-zero matrix yields a pivot position, which the pivot
                    // test below then reports.
                    if (std::fabs(a[size_t(j)][size_t(k)]) >= big) {
                        big = std::fabs(a[size_t(j)][size_t(k)]);
                        irow = j;
                        icol = k;
                    }
                } else if (ipiv[size_t(k)] > 1) {
                    err = 1;
                }
            }
        }
        ++ipiv[size_t(icol)];
        if (ipiv[size_t(icol)] > 1) err = 1;
        if (irow != icol) {
            std::swap(a[size_t(irow)], a[size_t(icol)]);
            std::swap(b[size_t(irow)], b[size_t(icol)]);
        }
        indxr[size_t(i)] = irow;
        indxc[size_t(i)] = icol;
        double pivinv = 0;
        if (std::fabs(a[size_t(icol)][size_t(icol)]) < 1e-300 ||
            !std::isfinite(a[size_t(icol)][size_t(icol)]))
            err = 2;  // the row is not scaled up: its step stays 0
        else
            pivinv = 1.0 / a[size_t(icol)][size_t(icol)];
        // Putting 1 in the pivot's place before scaling lets the inverse grow inside a itself.
        a[size_t(icol)][size_t(icol)] = 1;
        for (int l = 0; l < n; ++l) a[size_t(icol)][size_t(l)] *= pivinv;
        b[size_t(icol)] *= pivinv;
        for (int ll = 0; ll < n; ++ll) {
            if (ll == icol) continue;
            const double dum = a[size_t(ll)][size_t(icol)];
            a[size_t(ll)][size_t(icol)] = 0;
            for (int l = 0; l < n; ++l)
                a[size_t(ll)][size_t(l)] -= a[size_t(icol)][size_t(l)] * dum;
            b[size_t(ll)] -= b[size_t(icol)] * dum;
        }
    }
    // The row swaps left the inverse's columns permuted; undoing them in reverse order restores
    // them.
    for (int l = n - 1; l >= 0; --l) {
        if (indxr[size_t(l)] == indxc[size_t(l)]) continue;
        for (int k = 0; k < n; ++k)
            std::swap(a[size_t(k)][size_t(indxr[size_t(l)])],
                      a[size_t(k)][size_t(indxc[size_t(l)])]);
    }
}

// One Levenberg-Marquardt step; lm.alamda < 0 starts the method.
void mrqmin(const gauss_rec& gr, Vec& a, int32_t ma) {
    const double al = std::fabs(lm.alamda);
    // The start value -1 passes because the magnitude is tested. A long series of rejected steps
    // drives alamda out of the range, which ends a run that cannot improve.
    if (al < 1e-100 || al > 1e100) err = 10;
    if (lm.alamda < 0) {
        // The fitted parameters first, the others after them, each exactly once.
        int kk = lm.mfit;
        for (int j = 0; j < ma; ++j) {
            int ihit = 0;
            for (int k = 0; k < lm.mfit; ++k)
                if (lm.lista[size_t(k)] == j) ++ihit;
            if (ihit == 0) {
                if (kk < MA) lm.lista[size_t(kk)] = j;
                ++kk;
            } else if (ihit > 1) {
                err = 4;
            }
        }
        if (kk != ma) err = 5;
        for (int k = 0; k < lm.mfit; ++k)
            if (lm.lista[size_t(k)] < 0 || lm.lista[size_t(k)] >= ma) {
                err = 5;
                return;  // a parameter outside the model cannot be stepped
            }
        lm.alamda = 0.001;
        mrqcof(gr, a, ma, lm.alpha, lm.beta, lm.chisq);
        lm.ochisq = lm.chisq;
        lm.atry = a;
    }
    for (int j = 0; j < lm.mfit; ++j) {
        for (int k = 0; k < lm.mfit; ++k)
            lm.covar[size_t(j)][size_t(k)] = lm.alpha[size_t(j)][size_t(k)];
        // A large alamda shortens the step and turns it toward the gradient, a small one leaves
        // nearly the full least-squares step.
        lm.covar[size_t(j)][size_t(j)] = lm.alpha[size_t(j)][size_t(j)] * (1 + lm.alamda);
        lm.da[size_t(j)] = lm.beta[size_t(j)];
    }
    gaussj(lm.covar, lm.mfit, lm.da);
    lm.atry = a;
    for (int j = 0; j < lm.mfit; ++j)
        lm.atry[size_t(lm.lista[size_t(j)])] = a[size_t(lm.lista[size_t(j)])] + lm.da[size_t(j)];
    Vec beta{};
    // covar is reused here for the trial's curvature, which becomes alpha if the step is accepted.
    mrqcof(gr, lm.atry, ma, lm.covar, beta, lm.chisq);
    // Starting at 0.001, an accepted step gives 0.0001 and a rejected one 0.01. A NaN chisq counts
    // as rejected; a, alpha and beta then stay for the next try.
    if (lm.chisq < lm.ochisq) {
        lm.alamda *= 0.1;
        lm.ochisq = lm.chisq;
        for (int j = 0; j < lm.mfit; ++j) {
            for (int k = 0; k < lm.mfit; ++k)
                lm.alpha[size_t(j)][size_t(k)] = lm.covar[size_t(j)][size_t(k)];
            lm.beta[size_t(j)] = beta[size_t(j)];
        }
        a = lm.atry;
    } else {
        lm.alamda *= 10;
        lm.chisq = lm.ochisq;
    }
}

std::string expText(double v) {
    if (!std::isfinite(v)) return v != v ? "NAN" : (v < 0 ? "-INF" : "INF");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1E", v);
    std::string s = buf;
    const char sep = systemFormatSettings().DecimalSeparator;
    for (char& c : s)
        if (c == '.') c = sep;
    return s;
}

void addLine(ui::TMemo* memo, const std::string& line) {
    if (memo) memo->Lines().Add(line);
}

}  // namespace

void set_funk_nr(int32_t nr) {
    funcnr = nr;
}

double funcs(double x, Vec& para, Vec& dyda, int32_t panz) {
    switch (funcnr) {
        case 1:
        case 2:
        case 3:
            return gauss_sum(x, para, dyda, panz, 1.0);
        case 4:
            // The factor is the volume of a sphere of diameter x, so model 4 describes volume per
            // size while its peaks describe counts.
            return gauss_sum(x, para, dyda, panz, std::numbers::pi * x * x * x / 6.0);
        default:
            ui::ShowMessage("Function not defined !!!");
            dyda.fill(0);
            return 0;
    }
}

std::string get_errtxt(int32_t e) {
    std::string t;
    switch (e) {
        case 1:
            t = "pause 1 in GAUSSJ - singular matrix";
            break;
        case 2:
            t = "pause 2 in GAUSSJ - singular matrix";
            break;
        case 4:
            t = "pause 1 in routine MRQMIN\rImproper permutation in LISTA";
            break;
        case 5:
            t = "pause 2 in routine MRQMIN\rImproper permutation in LISTA";
            break;
        case 10:
            // Split because b and e are hex digits and would run on into the escape.
            t = "\xDC"
                "berlauf alamda";
            break;
        default:
            break;
    }
    return "err = " + std::to_string(e) + "\t" + t;
}

void Gauss_it(bool showmess, uint8_t funcsnr, gauss_rec& gr, ui::TMemo* memo) {
    cancel_calc = false;
    if (showmess) gausmessage().show("message", "calculate");
    const int32_t ma = std::min(std::max(gr.panz, 0), MA);
    double sig0 = 0.01;
    const Vec start = gr.para;
    Vec best = gr.para;
    double bestchi = 0, lastimpr = 1;
    int32_t iter = 0;
    // Also serves a restart: the parameters stay as they are, while err, damping and the
    // chi-square marks begin anew.
    auto begin = [&] {
        set_funk_nr(funcsnr);
        err = 0;
        for (int i = 0; i < MA; ++i) lm.lista[size_t(i)] = i;
        lm.mfit = std::min(std::max(gr.pfit, 0), MA);
        lm.sig = sig0;
        lm.chisq = std::numeric_limits<double>::infinity();
        lm.alamda = -1;
        iter = 0;
        bestchi = std::numeric_limits<double>::infinity();
        addLine(memo, "*******  start  *****************************");
        lastimpr = 1;
    };
    begin();
    for (;;) {
        if (showmess) gausmessage().unhide();
        ++iter;
        const double prev = lm.chisq;
        mrqmin(gr, gr.para, ma);
        const double change = std::fabs(prev - lm.chisq);
        if (lm.chisq < prev) lastimpr = change;
        if (lm.chisq < bestchi) {
            bestchi = lm.chisq;
            best = gr.para;
        }
        // Stops when the change is below 1e-10 of chisq, which is 5e-9 at a chisq of 50. A
        // rejected step restores the old chisq and gives a change of exactly 0, which must not
        // pass for convergence.
        bool stop = lm.chisq / 1e10 > change && change > 1e-100;
        if (err != 0) {
            // Each failure retries from the best parameters with a tenth of sig0, until that falls
            // to 1e-5. Giving up leaves err set, so the log names the cause.
            sig0 *= 0.1;
            if (sig0 <= 1e-5) {
                gr.para = best;
                break;
            }
            gr.para = best;
            begin();
            stop = false;
        }
        // Keeps the windows alive and lets a handler set cancel_calc.
        ui::Application::ProcessMessages();
        if (cancel_calc || stop) break;
    }
    {
        Vec beta{};
        Mat alpha{};
        // Measures the parameters that are handed back, so the logged chi-square belongs to them
        // even after a return to best; the matrices are thrown away.
        mrqcof(gr, gr.para, ma, alpha, beta, lm.chisq);
    }
    addLine(memo, cancel_calc ? "calculation canceled \t" + gr.text : "results\t" + gr.text);
    addLine(memo, get_errtxt(err));
    addLine(memo, "Iterations:\t" + std::to_string(iter));
    addLine(memo, "chi-square:\t" + expText(lm.chisq));
    addLine(memo, "delta chi  :\t" + expText(lastimpr));
    addLine(memo, "alamda     :\t" + expText(lm.alamda));
    addLine(memo, "sig0       :\t" + expText(sig0));
    addLine(memo, "-------------------------------------------------");
    addLine(memo, "\t   start:\t ende ");
    static const char* names[3] = {"] sigma:", "] my:", "] area:"};
    // Logs whole peaks only, with the start values beside the results.
    for (int k = 0; k < ma / 3; ++k) {
        for (int p = 0; p < 3; ++p) {
            const int i = 3 * k + p;
            addLine(memo, "[" + std::to_string(i + 1) + names[p] + "\t   " +
                              floatToStrFixed(start[size_t(i)], 4, 1) + "\t" +
                              floatToStrFixed(gr.para[size_t(i)], 4, 1));
        }
        addLine(memo, " ");
    }
    if (showmess) gausmessage().close();
}
