// tf_sweep.cpp - random plants for the transfer-function program: G(s) of orders 1 to 8 with
// poles spread from 1E-2 to 1E+2 against T (fast poles), poles at s = 0 (z = 1) and unstable
// ones, each behind a zero-order hold and in a unity-feedback loop with a random gain. For each
// case the error of G(z), of the closed-loop poles and of the step response, before (the
// specified 32-bit method alone) and after (what the screens show after the checks), against
// a long double reference (e^(MT) by scaling and squaring with 30 terms, the trace recursion,
// the poles by a long double QR of the companion matrix, the recursion of the step), and the
// notes the screens show. Built with the benchmarks, never run by CI:
//   build/bin/tf_sweep [cases, default 200] [seed, default 1] [-v]
#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "tf_arith.h"

namespace {

using numeric::Poly;
using ld = long double;
using cld = std::complex<ld>;
using MatL = Eigen::Matrix<ld, Eigen::Dynamic, Eigen::Dynamic>;
using VecL = Eigen::Matrix<ld, Eigen::Dynamic, 1>;

// The spacing of 32-bit floats just above 1 (2^-23). Coefficient errors are divided by it, so a
// figure of 1 means one unit in the last place of the largest coefficient, roughly.
constexpr double eps32 = 1.1920928955078125e-07;
// Last sample index of the step responses: k runs 0..L, so a sequence holds L + 1 values.
constexpr int L = 60;

// [SECTION] Reference in long double

// c(z)/d(z) of a(s)/b(s) behind a zero-order hold; false when it overflows.
bool reference_gz(const Poly& a, const Poly& b, int n, float T, std::vector<ld>& c,
                  std::vector<ld>& d) {
  // The plant in companion form, bordered by its input column and a zero row. The exponential of
  // this one matrix holds both Phi (top left) and Gamma (top right), so F need not be inverted and
  // a pole at s = 0 is no special case.
  MatL M = MatL::Zero(n + 1, n + 1);
  for (int i = 0; i + 1 < n; ++i) M(i, i + 1) = 1;
  for (int j = 0; j < n; ++j) M(n - 1, j) = -static_cast<ld>(b[j]);
  M(n - 1, n) = 1;
  M *= static_cast<ld>(T);
  const ld norm = M.cwiseAbs().rowwise().sum().maxCoeff();
  // Halve until the largest row sum is at most 1/8: a norm of 3 gives s = 5, as 3/16 is still too
  // large and 3/32 is not. The cap of 2000 ends the loop when the norm is infinite.
  int s = 0;
  while (std::ldexp(norm, -s) > 0.125L && s < 2000) ++s;
  // Scaling by a power of two changes just the exponent, so it adds no rounding of its own.
  M *= std::ldexp(1.0L, -s);
  MatL X = MatL::Identity(n + 1, n + 1), term = X;
  // term holds M^k / k!. With a norm of at most 1/8 the terms left out after the 30th are far
  // below long double rounding.
  for (int k = 1; k <= 30; ++k) {
    term = term * M / static_cast<ld>(k);
    X += term;
  }
  // Undoes the s halvings, since e^M is e^(M / 2^s) squared s times.
  for (int k = 0; k < s; ++k) X = X * X;
  // An overflow while squaring shows up here as inf or nan. c and d have not been written at this
  // point.
  if (!X.allFinite()) return false;
  const MatL Phi = X.topLeftCorner(n, n);
  const VecL Gamma = X.topRightCorner(n, 1);
  // den from the eigenvalues e^(lambda T), each accurate relative to itself; num by the
  // adjoint's recursion with that den.
  MatL F = MatL::Zero(n, n);
  for (int i = 0; i + 1 < n; ++i) F(i, i + 1) = 1;
  for (int j = 0; j < n; ++j) F(n - 1, j) = -static_cast<ld>(b[j]);
  // The second argument asks for eigenvalues without eigenvectors.
  Eigen::EigenSolver<MatL> es(F, false);
  std::vector<cld> poly{1};
  for (int j = 0; j < n; ++j) {
    const cld mu = std::exp(es.eigenvalues()(j) * static_cast<ld>(T));
    poly.push_back(0);
    // Multiplies poly, in ascending powers, by (z - mu) in place. Going from the top down keeps
    // poly[k - 1] at its old value until it has been used. Roots 0.5 and 0.2 take {1} to {-0.5, 1}
    // and then to {0.1, -0.7, 1}.
    for (size_t k = poly.size() - 1; k >= 1; --k) poly[k] = poly[k - 1] - mu * poly[k];
    poly[0] = -mu * poly[0];
  }
  VecL row(n);
  for (int i = 0; i < n; ++i) row(i) = a[i];
  c.assign(n, 0);
  d.assign(n + 1, 0);
  // Complex eigenvalues of a real matrix come in conjugate pairs, so the imaginary parts dropped
  // here are rounding. d[n] is the leading 1.
  for (int i = 0; i <= n; ++i) d[i] = poly[i].real();
  // Mk runs through the matrix coefficients of adj(zI - Phi), from the highest power down: I, then
  // Phi * Mk + d[n - k] I. Each gives one numerator coefficient as row * Mk * Gamma. For n = 2,
  // c[1] = row * Gamma and c[0] = row * (Phi + d[1] I) * Gamma.
  MatL Mk = MatL::Identity(n, n);
  c[n - 1] = row.dot(Gamma);
  for (int k = 1; k < n; ++k) {
    Mk = Phi * Mk;
    Mk.diagonal().array() += d[n - k];
    c[n - k - 1] = (row.transpose() * Mk * Gamma).value();
  }
  // 3.4e38 is just under the largest 32-bit real, so a result that long double can hold but the
  // program's reals cannot also counts as having no finite G(z). c and d are already filled when
  // this returns false, and the caller must not use them.
  for (ld v : c)
    if (!std::isfinite(v) || std::fabs(v) > 3.4e38L) return false;
  for (ld v : d)
    if (!std::isfinite(v) || std::fabs(v) > 3.4e38L) return false;
  return true;
}

// Poles of the unity-feedback loop as the eigenvalues of the companion matrix of d + K c. The
// numerator stops at z^(n-1), so the leading coefficient stays 1 for any K and d[n] is not read.
std::vector<cld> reference_poles(const std::vector<ld>& c, const std::vector<ld>& d, int n, ld K) {
  MatL C = MatL::Zero(n, n);
  for (int i = 1; i < n; ++i) C(i, i - 1) = 1;
  for (int i = 0; i < n; ++i) C(i, n - 1) = -(d[i] + K * c[i]);
  Eigen::EigenSolver<MatL> es(C, false);
  std::vector<cld> v;
  for (int i = 0; i < n; ++i) v.push_back(es.eigenvalues()(i));
  return v;
}

// Unit step response of the closed loop from its difference equation. y[0] stays 0 because c has
// no z^n term, and terms with a negative index are skipped because input and output are 0 before k
// = 0. With n = 1, c = 0.2, d = -0.5 and K = 1, y[1] = 0.2 and y[2] = 0.2 + 0.3 * 0.2 = 0.26.
std::vector<ld> reference_step(const std::vector<ld>& c, const std::vector<ld>& d, int n, ld K) {
  std::vector<ld> y(L + 1, 0);
  for (int k = 1; k <= L; ++k) {
    ld s = 0;
    for (int i = 0; i < n; ++i) {
      const int j = k - n + i;
      if (j < 0) continue;
      s += K * c[i] * 1.0L - (d[i] + K * c[i]) * y[j];
    }
    y[k] = s;
  }
  return y;
}

// [SECTION] Errors

// Normwise, in units of eps32: max |x - ref| over eps32 max |ref|.
double coefficient_error(const Poly& x, const std::vector<ld>& ref, int count) {
  ld scale = 0, err = 0;
  for (int i = 0; i < count; ++i) scale = std::max(scale, std::fabs(ref[i]));
  // A reference of zeros has no scale of its own; with 1 the error becomes absolute and the
  // division below stays defined.
  if (scale == 0) scale = 1;
  for (int i = 0; i < count; ++i) {
    // 1e30 stands for a lost result: it sorts above ordinary errors yet stays finite, so the
    // quantiles still print as numbers.
    if (!std::isfinite(x[i])) return 1e30;
    err = std::max(err, std::fabs(static_cast<ld>(x[i]) - ref[i]));
  }
  return static_cast<double>(err / (eps32 * scale));
}

// Largest distance of a shown pole to the nearest reference pole, over max(1, |pole|).
double pole_error(const numeric::Vector& re, const numeric::Vector& im, int n,
                  const std::vector<cld>& ref) {
  double worst = 0;
  for (int i = 1; i <= n; ++i) {
    if (!std::isfinite(re[i]) || !std::isfinite(im[i])) return 1e30;
    double best = INFINITY;
    for (const cld& r : ref) {
      const double dist = static_cast<double>(std::abs(cld(re[i], im[i]) - r));
      // The distance is scaled by the reference pole, absolute inside the unit circle and relative
      // outside it. The match goes one way, from shown to reference, so two shown poles may take
      // the same reference pole. re and im count from 1, ref from 0.
      best = std::min(best, dist / std::max(1.0, static_cast<double>(std::abs(r))));
    }
    worst = std::max(worst, best);
  }
  return worst;
}

// Up to the first sample beyond the largest real (from there the screen says the response
// overflowed).
double step_error(const numeric::Sequence& y, const std::vector<ld>& ref) {
  ld scale = 0, err = 0;
  int last = 0;
  while (last < L && std::fabs(ref[last + 1]) < 3.4e38L) ++last;
  // The scale is the peak of the samples that count, so an error is measured against the whole
  // response and not against a sample that happens to be near 0.
  for (int k = 0; k <= last; ++k) scale = std::max(scale, std::fabs(ref[k]));
  if (scale == 0) scale = 1;
  for (int k = 0; k <= last; ++k) {
    if (!std::isfinite(y[k])) return std::isfinite(static_cast<double>(ref[k])) ? 1e30 : 0;
    err = std::max(err, std::fabs(static_cast<ld>(y[k]) - ref[k]));
  }
  return static_cast<double>(err / scale);
}

// Collects one error figure per case. q sorts a copy, so v keeps the order of the cases; the
// verbose line in main relies on this when it reads v.back() as the current case.
struct Stat {
  std::vector<double> v;
  void add(double x) { v.push_back(x); }
  double q(double p) const {
    if (v.empty()) return 0;
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    // The index is truncated and then held to the last element: of 10 values q(0.5) is the sixth
    // smallest, and q(1.0), whose index would be 10, gives the largest.
    return s[std::min(s.size() - 1, static_cast<size_t>(p * static_cast<double>(s.size())))];
  }
};

void print(const char* what, const Stat& before, const Stat& after) {
  std::printf("%-34s before: median %9.3g  90%% %9.3g  max %9.3g\n", what, before.q(0.5),
              before.q(0.9), before.q(1.0));
  std::printf("%-34s after:  median %9.3g  90%% %9.3g  max %9.3g\n", "", after.q(0.5), after.q(0.9),
              after.q(1.0));
}

}  // namespace

// Each case draws from one generator, so a case depends on the seed and on every draw before it. A
// case that is skipped ends before its gain is drawn, so a change in which cases are refused or
// left out also changes the plants that follow. To repeat case t, run from the start with the same
// seed.
int main(int argc, char** argv) {
  int cases = 200;
  unsigned seed = 1;
  bool verbose = false;
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-v") == 0) {
      verbose = true;
    } else if (positional++ == 0) {
      // atoi gives 0 for text that is not a number; the loop then runs no case and the quantiles
      // print as 0.
      cases = std::atoi(argv[i]);
    } else {
      seed = static_cast<unsigned>(std::atoi(argv[i]));
    }
  }
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  Stat gz_before, gz_after, pole_before, pole_after, step_before, step_after;
  Stat fine_scores, unhalved_scores;
  int recomputed_unhalved = 0, gz_uncertain = 0, reference_uncertain = 0;
  // Stays infinite, and is printed so, when no case is recomputed.
  double lowest_recomputed = INFINITY;
  int refused = 0, subdivided = 0, recomputed_poles = 0, poles_uncertain = 0, time_uncertain = 0,
      response_uncertain = 0, reference_overflow = 0, stable_shown_unstable_before = 0,
      stable_shown_unstable_after = 0, stable_shown_unstable_silent = 0;
  for (int t = 0; t < cases; ++t) {
    // The orders cycle 1..8, so 200 cases give 25 of each.
    const int n = 1 + t % 8;
    // Poles: magnitudes log-uniform 1E-2..1E+2; one in six at s = 0, one in six unstable.
    std::vector<std::complex<double>> p;
    // A pair is drawn only while two places are left, so the list ends with exactly n entries.
    while (static_cast<int>(p.size()) < n) {
      const double mag = std::pow(10.0, -2 + 4 * unit(rng));
      const double kind = unit(rng);
      if (kind < 1.0 / 6) {
        p.push_back(0);
      } else if (static_cast<int>(p.size()) + 2 <= n && unit(rng) < 0.4) {
        const double angle = M_PI / 2 * (0.2 + 0.8 * unit(rng));
        const double sign = kind < 2.0 / 6 ? 1 : -1;
        p.push_back(std::polar(mag, angle) * std::complex<double>(sign, 1));
        // Adding the conjugate at once keeps the coefficients of the product real.
        p.push_back(std::conj(p.back()));
      } else {
        p.push_back(kind < 2.0 / 6 ? 0.2 * mag : -mag);
      }
    }
    std::vector<std::complex<double>> poly{1};
    for (const auto& r : p) {
      poly.push_back(0);
      for (size_t k = poly.size() - 1; k >= 1; --k) poly[k] = poly[k - 1] - r * poly[k];
      poly[0] = -r * poly[0];
    }
    // poly[k] multiplies s^(n-k): ascending b[j] = poly[n - j].
    Poly b{}, a{};
    for (int j = 0; j < n; ++j) b[j] = static_cast<float>(poly[n - j].real());
    // unit is below 1, so m is at most n - 1 and the numerator has a lower degree than the
    // denominator. Coefficients above m stay 0.
    const int m = static_cast<int>(unit(rng) * n);
    for (int j = 0; j <= m; ++j) a[j] = static_cast<float>(std::pow(10.0, -1 + 2 * unit(rng)));
    const float T = static_cast<float>(std::pow(10.0, -2 + 2.5 * unit(rng)));

    Poly c0{}, d0{}, c{}, d{};
    tf::pulse_transfer_function(a, b, n, T, c0, d0);
    bool gz_trustworthy = true;
    const tf::GzStatus gs = tf::pulse_transfer_checked(a, b, n, T, c, d, &gz_trustworthy);
    if (!gz_trustworthy) ++gz_uncertain;
    std::vector<ld> cr, dr;
    // The reference starts from the 32-bit a, b and T that the library was given, so rounding the
    // random plant to floats does not count as an error of the method.
    if (!reference_gz(a, b, n, T, cr, dr)) {
      ++reference_overflow;
      if (gs == tf::GzStatus::not_finite) ++refused;
      if (verbose)
        std::printf("case %d n %d T %g: no finite G(z); refused %d\n", t, n, T,
                    gs == tf::GzStatus::not_finite);
      continue;
    }
    if (gs == tf::GzStatus::not_finite) {
      ++refused;
      if (verbose) std::printf("case %d n %d T %g: refused but finite in long double\n", t, n, T);
      continue;
    }
    if (gs == tf::GzStatus::subdivided) ++subdivided;
    // Cases whose numerator even the long double reference does not fix are left out of the
    // figures (the screen shows the not-trustworthy note for them).
    if (!gz_trustworthy) {
      ++reference_uncertain;
      if (verbose) std::printf("case %d n %d T %g: G(z) not trustworthy, left out\n", t, n, T);
      continue;
    }
    // Setting TF_SWEEP_CASE to a case number prints its coefficients beside the reference. The
    // case must be among those run and must have passed the skips above.
    if (getenv("TF_SWEEP_CASE") && atoi(getenv("TF_SWEEP_CASE")) == t) {
      for (int i = 0; i < n; ++i)
        std::printf("b %.9g a %.9g | d %.9g ref %.12Lg | c %.9g ref %.12Lg\n", b[i], a[i], d[i],
                    dr[i], c[i], cr[i]);
      std::printf("T %.9g trustworthy %d\n", T, gz_trustworthy);
    }
    // Numerator and denominator are each scaled by their own largest coefficient, and the worse
    // one counts. A count of n leaves out the denominator's leading 1.
    const double e0 = std::max(coefficient_error(c0, cr, n), coefficient_error(d0, dr, n));
    const double e1 = std::max(coefficient_error(c, cr, n), coefficient_error(d, dr, n));
    gz_before.add(e0);
    gz_after.add(e1);

    // The check's own score on the standard result, to place its threshold.
    {
      numeric::Matrix F{};
      numeric::Vector g{}, row{};
      // The same companion form as in reference_gz, here with indices from 1, hence b[j - 1] and
      // a[i - 1].
      for (int i = 1; i < n; ++i) F[i][i + 1] = 1;
      for (int j = 1; j <= n; ++j) F[n][j] = -b[j - 1];
      g[n] = 1;
      for (int i = 1; i <= n; ++i) row[i] = a[i - 1];
      // The check works on copies, so c0 and d0 remain the unchecked result for the "before"
      // figures further down.
      Poly cc = c0, dd = d0;
      int halvings = 0;
      const numeric::CheckResult r =
          numeric::check_zoh_transfer(F, g, row, T, n, cc, dd, &halvings);
      // The largest score accepted and the smallest one recomputed bracket the threshold; both are
      // printed at the end.
      if (r.verdict == numeric::check_fine) fine_scores.add(r.score);
      if (r.verdict == numeric::check_recomputed) {
        lowest_recomputed = std::min(lowest_recomputed, r.score);
        if (halvings == 0) ++recomputed_unhalved;
      }
      if (halvings == 0) unhalved_scores.add(r.score);
    }

    // A gain of 1E-2..1E+1 over the loop's static gain, of either sign.
    ld static_gain = 0, den1 = 1;
    // At z = 1 the numerator is the sum of c and the denominator 1 plus the sum of d[0..n-1], the
    // 1 being the leading z^n.
    for (int i = 0; i < n; ++i) {
      static_gain += cr[i];
      den1 += dr[i];
    }
    // The inverse of |G(1)|: sums of 0.4 and 0.2 make G(1) = 2 and scale = 0.5, so |K| falls
    // between 0.005 and 5.
    ld scale = std::fabs(static_gain) > 0 ? std::fabs(den1 / static_gain) : 1;
    // A plant pole at z = 1 brings den1 close to 0 and scale with it, so extreme values fall back
    // to 1. Written as a negation, the test also catches nan.
    if (!(scale > 1e-6L && scale < 1e6L)) scale = 1;
    const float K = static_cast<float>(scale * std::pow(10.0L, -2 + 3 * unit(rng)) *
                                       (unit(rng) < 0.2 ? -1 : 1));
    const std::vector<cld> poles = reference_poles(cr, dr, n, K);
    bool stable = true;
    // The margin of 1e-3 keeps loops on the edge of stability out of the counts below, where a
    // tiny error could move a pole across the circle.
    for (const cld& r : poles) stable = stable && std::abs(r) < 1 - 1e-3L;

    Poly num0{}, den0{}, num{}, den{};
    tf::plant_open_loop(c0, d0, n, num0, den0);
    tf::plant_open_loop(c, d, n, num, den);
    numeric::Vector re{}, im{}, zeta{};
    tf::closed_loop_poles(num0, den0, n, K, re, im, zeta);
    pole_before.add(pole_error(re, im, n, poles));
    // Captures re and im by reference, so the same test judges the unchecked poles now and the
    // checked ones after the next call overwrites them.
    auto outside = [&] {
      for (int i = 1; i <= n; ++i)
        if (std::hypot(re[i], im[i]) > 1) return true;
      return false;
    };
    if (stable && outside()) ++stable_shown_unstable_before;
    const tf::PoleReport pr = tf::closed_loop_poles_checked(num, den, n, K, re, im, zeta);
    pole_after.add(pole_error(re, im, n, poles));
    if (stable && outside()) ++stable_shown_unstable_after;
    if (stable && outside() && pr.trustworthy) {
      ++stable_shown_unstable_silent;
      if (verbose) {
        std::printf("case %d: stable, shown outside, no note (spread %g, margin %g)\n", t,
                    pr.spread, pr.margin);
        for (int i = 1; i <= n; ++i) {
          std::printf("  shown %.9g %+.9g j   reference %.12Lg %+.12Lg j\n", re[i], im[i],
                      poles[i - 1].real(), poles[i - 1].imag());
        }
      }
    }
    if (pr.verdict == numeric::check_recomputed) ++recomputed_poles;
    if (!pr.trustworthy) ++poles_uncertain;

    tf::TimeResponse r0, r1;
    tf::closed_loop_response(num0, den0, n, K, tf::InputType::step, 1, T, L, r0);
    // The same routine as for r0; the two runs differ just in the G(z) they are given.
    tf::closed_loop_response(num, den, n, K, tf::InputType::step, 1, T, L, r1);
    const std::vector<ld> yr = reference_step(cr, dr, n, K);
    step_before.add(step_error(r0.y, yr));
    step_after.add(step_error(r1.y, yr));
    if (!tf::loop_poles_trustworthy(num, den, n, K)) ++time_uncertain;

    numeric::FreqCurves f;
    numeric::FreqPoints kind{};
    // The curves are not compared with a reference; the return value alone is counted.
    if (!tf::loop_frequency_response(num, den, n, false, K, static_cast<float>(0.1 / T), T, f,
                                     kind))
      ++response_uncertain;
    // Each back() is this case's figure, because all four were added earlier in this pass.
    if (verbose) {
      std::printf(
          "case %3d n %d T %-10.3g K %-10.3g G(z) %9.3g -> %9.3g  poles %9.3g -> %9.3g"
          "  step %9.3g -> %9.3g%s%s\n",
          t, n, T, K, e0, e1, pole_before.v.back(), pole_after.v.back(), step_before.v.back(),
          step_after.v.back(), gs == tf::GzStatus::subdivided ? "  subdivided" : "",
          pr.trustworthy ? "" : "  poles uncertain");
    }
  }
  std::printf(
      "%d random plants, orders 1 to 8 (seed %u); %d without a finite G(z) in 32-bit "
      "reals (all refused: %s)\n",
      cases, seed, reference_overflow, refused == reference_overflow ? "yes" : "no");
  print("G(z), units of eps32 max|coef|", gz_before, gz_after);
  print("closed-loop poles, |dz|/max(1,|z|)", pole_before, pole_after);
  print("step response, max|dy|/max|y|", step_before, step_after);
  std::printf("stable loops shown with a pole outside |z| = 1: before %d, after %d\n",
              stable_shown_unstable_before, stable_shown_unstable_after);
  std::printf("  of them after, without the not-trustworthy note: %d\n",
              stable_shown_unstable_silent);
  std::printf(
      "check_zoh_transfer: largest score accepted %.3g, smallest score recomputed %.3g"
      " (threshold %.0f)\n",
      fine_scores.q(1.0), lowest_recomputed, numeric::zoh_transfer_threshold);
  std::printf("G(z) not trustworthy (note shown, left out of the figures): %d\n", gz_uncertain);
  std::printf("  with |M T| <= 1/2 (no halving): %zu cases, largest score %.3g, recomputed %d\n",
              unhalved_scores.v.size(), unhalved_scores.q(1.0), recomputed_unhalved);
  // The subdivided count includes cases later left out as not trustworthy, while the pole, time
  // and frequency counts cover just the cases that got past the skips.
  std::printf(
      "notes: G(z) subdivided %d, T refused %d, root locus recomputed %d, poles not "
      "trustworthy %d (time response %d), frequency response not trustworthy %d\n",
      subdivided, refused, recomputed_poles, poles_uncertain, time_uncertain, response_uncertain);
  return 0;
}
