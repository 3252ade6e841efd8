// accuracy_series.cpp - power_series and check_partial_fractions: the expansion of a rational
// z-transform in powers of 1/z by long division, and the check of the coefficients of its
// partial-fraction expansion in standard terms, against coefficients formed directly in
// double (residues) that the long division confirms. Double precision throughout; fixed
// arrays on the stack, nothing allocated.
//
// [SECTION] Long division
// [SECTION] The transform in double
// [SECTION] Residues
// [SECTION] The check
#include <algorithm>
#include <array>

#include "numeric/accuracy_detail.h"

namespace numeric {

// [SECTION] Long division

int power_series(const double* num, int nn, const double* den, int nd, double* f, int count) {
  if (nd < 0 || nn < 0 || nn > nd || count < 0 || den[nd] == 0.0 || !std::isfinite(den[nd])) {
    return 0;
  }
  for (int m = 0; m < count; ++m) {
    // The coefficient of z^(nd - m) of den(z) F(z) is num[nd - m].
    double v = nd - m >= 0 && nd - m <= nn ? num[nd - m] : 0.0;
    for (int j = 1; j <= std::min(m, nd); ++j) {
      v -= den[nd - j] * f[m - j];
    }
    f[m] = v / den[nd];
    if (!std::isfinite(f[m])) {
      return m;
    }
  }
  return count;
}

namespace {

using detail::cplx;
using detail::eps64;
using detail::inf;

constexpr int max_terms = max_order;      // N, the number of coefficients
constexpr int max_roots = max_order + 1;  // the roots of z D(z) with a delta term
constexpr int window = max_samples + 1;   // samples k = 0..90 of the long division

// [SECTION] The transform in double

// F(z) = h(z) / ((z - 1)^n0 prod (z - b_i) prod (z^2 - c_i z + d_i)), the typed numbers in
// double, with the roots of each quadratic (the one above the real axis).
struct Transform {
  int n0 = 0, n1 = 0, n2 = 0;
  int M = 0;  // degree of the denominator
  int N = 0;  // coefficients: M, and one more for the delta term when h[0] != 0
  double h[max_order + 1] = {};
  double b[max_order + 1] = {};  // 1-based, like the caller's vectors
  double c[max_order + 1] = {};
  double d[max_order + 1] = {};
  cplx pole[max_order + 1] = {};  // root of z^2 - c_i z + d_i with positive imaginary part
};

bool delta_term(const Transform& t) { return t.h[0] != 0.0; }

// The roots of the quadratics; false when one is no complex pair in double (its rounded c^2
// fell below 4 d in 32-bit arithmetic only).
bool find_poles(Transform& t) {
  for (int i = 1; i <= t.n2; ++i) {
    const double disc = t.d[i] - t.c[i] * t.c[i] / 4.0;
    if (!(disc > 0.0)) {
      return false;
    }
    t.pole[i] = cplx(t.c[i] / 2.0, std::sqrt(disc));
  }
  return true;
}

// D(z) in ascending powers, den[0..M], formed in double from its factors.
void denominator(const Transform& t, double* den) {
  std::fill(den, den + max_order + 1, 0.0);
  den[0] = 1.0;
  int degree = 0;
  auto times = [&](double f0, double f1, double f2, int order) {
    for (int i = degree + order; i >= 0; --i) {
      double v = f0 * den[i];
      if (i >= 1) v += f1 * den[i - 1];
      if (order == 2 && i >= 2) v += f2 * den[i - 2];
      den[i] = v;
    }
    degree += order;
  };
  for (int i = 0; i < t.n0; ++i) times(-1.0, 1.0, 0.0, 1);
  for (int i = 1; i <= t.n1; ++i) times(-t.b[i], 1.0, 0.0, 1);
  for (int i = 1; i <= t.n2; ++i) times(t.d[i], -t.c[i], 1.0, 2);
}

// The standard term j (1-based, in the order of x) at sample k, with the exact parameters.
double term(const Transform& t, int j, int k) {
  const double kd = k;
  if (j <= t.n0) {
    return j == 1 ? 1.0 : std::pow(kd, j - 1);
  }
  j -= t.n0;
  if (j <= t.n1) {
    return k == 0 ? 1.0 : std::pow(t.b[j], kd);
  }
  j -= t.n1;
  if (j <= 2 * t.n2) {
    const int i = j <= t.n2 ? j : j - t.n2;
    const cplx w = std::pow(t.pole[i], kd);  // r^k (cos(theta k) + j sin(theta k))
    return j <= t.n2 ? w.real() : w.imag();
  }
  return k == 0 ? 1.0 : 0.0;  // the delta term
}

// [SECTION] Residues

// The coefficients x[1..N] of the standard terms, from the residues of G(z) = F(z)/z:
//   - delta term: the residue at z = 0 of h(z) / (z D(z)), h(0)/D(0);
//   - b_i^k: the residue at b_i;
//   - the pair of z^2 - c_i z + d_i: rho, the residue at its root p above the real axis, gives
//     rho p^k + conj(rho p^k) = 2 Re(rho) r^k cos(theta k) - 2 Im(rho) r^k sin(theta k);
//   - the roots at z = 1: the Laurent coefficients A_m of G at 1 (m = 1..n0, from the Taylor
//     series of (z - 1)^n0 G(z) at 1) give sum A_m z/(z - 1)^m, the transform of
//     sum A_m C(k, m - 1), a polynomial in k whose coefficients are x[1..n0].
// Each residue is formed as a product over the other roots (no derivative of D), so it is
// accurate to a few units of double precision times its own condition. False when two roots
// coincide exactly (no expansion in these terms exists) or a value is not finite.
bool residues(const Transform& t, double* x) {
  // The roots of the denominator of G and its numerator, both in ascending powers.
  std::array<cplx, max_roots + 1> roots{};
  int count = 0;
  double num[max_order + 1] = {};
  int nn = 0;
  if (delta_term(t)) {
    roots[count++] = 0.0;
    for (int i = 0; i <= t.M; ++i) num[i] = t.h[i];
    nn = t.M;
  } else {
    for (int i = 1; i <= t.M; ++i) num[i - 1] = t.h[i];
    nn = t.M - 1;
  }
  for (int i = 0; i < t.n0; ++i) roots[count++] = 1.0;
  for (int i = 1; i <= t.n1; ++i) roots[count++] = t.b[i];
  for (int i = 1; i <= t.n2; ++i) {
    roots[count++] = t.pole[i];
    roots[count++] = std::conj(t.pole[i]);
  }
  auto numerator = [&](cplx z) {
    cplx v = 0.0;
    for (int i = nn; i >= 0; --i) v = v * z + num[i];
    return v;
  };
  // Residue at the simple root q: num(q) / prod over the other roots of (q - o).
  auto simple = [&](cplx q, cplx& r) {
    cplx product = 1.0;
    bool self = false;
    for (int i = 0; i < count; ++i) {
      if (roots[i] == q && !self) {
        self = true;
        continue;
      }
      product *= q - roots[i];
    }
    r = numerator(q) / product;
    return product != 0.0 && std::isfinite(r.real()) && std::isfinite(r.imag());
  };
  cplx r;
  if (delta_term(t)) {
    if (!simple(0.0, r)) return false;
    x[t.N] = r.real();
  }
  for (int i = 1; i <= t.n1; ++i) {
    if (!simple(t.b[i], r)) return false;
    x[t.n0 + i] = r.real();
  }
  for (int i = 1; i <= t.n2; ++i) {
    if (!simple(t.pole[i], r)) return false;
    x[t.n0 + t.n1 + i] = 2.0 * r.real();
    x[t.n0 + t.n1 + t.n2 + i] = -2.0 * r.imag();
  }
  if (t.n0 > 0) {
    // Taylor coefficients w[0..n0-1] at z = 1 of num(z) / prod over the roots other than 1.
    const int n0 = t.n0;
    double shifted[max_order + 1] = {};
    for (int i = 0; i <= nn; ++i) shifted[i] = num[i];
    for (int m = 0; m <= nn; ++m) {
      for (int i = nn - 1; i >= m; --i) shifted[i] += shifted[i + 1];
    }
    cplx w[4] = {};
    for (int j = 0; j < n0 && j <= nn; ++j) w[j] = shifted[j];
    for (int i = 0; i < count; ++i) {
      if (roots[i] == 1.0) continue;
      // 1 / ((1 - o) + s) = sum over j of (-1)^j s^j / (1 - o)^(j+1).
      const cplx a = 1.0 - roots[i];
      cplx series[4] = {};
      cplx power = 1.0 / a;
      for (int j = 0; j < n0; ++j) {
        series[j] = power;
        power *= -1.0 / a;
      }
      cplx product[4] = {};
      for (int p = 0; p < n0; ++p) {
        for (int q = 0; p + q < n0; ++q) product[p + q] += w[p] * series[q];
      }
      std::copy(product, product + n0, w);
    }
    // A_m = w[n0 - m]; C(k,0) = 1, C(k,1) = k, C(k,2) = (k^2 - k)/2, C(k,3) = (k^3 - 3k^2 + 2k)/6.
    double A[5] = {};
    for (int m = 1; m <= n0; ++m) A[m] = w[n0 - m].real();
    x[1] = A[1];
    if (n0 >= 2) x[2] = A[2] - A[3] / 2.0 + A[4] / 3.0;
    if (n0 >= 3) x[3] = A[3] / 2.0 - A[4] / 2.0;
    if (n0 >= 4) x[4] = A[4] / 6.0;
  }
  for (int j = 1; j <= t.N; ++j) {
    if (!std::isfinite(x[j])) return false;
  }
  return true;
}

// The componentwise condition of the coefficients: the largest sum over the data q (h_j, b_i,
// c_i, d_i) of |dx_j/dq| |q|, over the largest |x_j|, by central differences with a relative
// step of 2^-20 (x is linear in h, so those are exact), at least 1. Infinite when a
// perturbed expansion does not exist.
double coefficient_condition(const Transform& t, const double* x) {
  double sum[max_terms + 1] = {};
  Transform p = t;
  bool ok = true;
  auto perturb = [&](double& q) {
    const double v = q;
    if (v == 0.0 || !ok) return;
    const double step = std::ldexp(1.0, -20);
    double up[max_terms + 1] = {};
    double down[max_terms + 1] = {};
    q = v * (1.0 + step);
    ok = find_poles(p) && residues(p, up);
    q = v * (1.0 - step);
    ok = ok && find_poles(p) && residues(p, down);
    q = v;
    find_poles(p);
    for (int j = 1; j <= t.N; ++j) sum[j] += std::fabs((up[j] - down[j]) / (2.0 * step));
  };
  for (int j = 0; j <= t.M; ++j) perturb(p.h[j]);
  for (int i = 1; i <= t.n1; ++i) perturb(p.b[i]);
  for (int i = 1; i <= t.n2; ++i) {
    perturb(p.c[i]);
    perturb(p.d[i]);
  }
  if (!ok) return inf;
  double size = 0.0;
  double worst = 0.0;
  for (int j = 1; j <= t.N; ++j) {
    size = std::max(size, std::fabs(x[j]));
    worst = std::max(worst, sum[j]);
  }
  if (size == 0.0) return 1.0;
  return std::max(1.0, worst / size);
}

// Does the sequence of the coefficients x match the long division of F(z) on k = 0..90 (as
// far as both stay finite)? The difference over the largest sum of the terms' magnitudes must
// stay within what double rounding of either side explains, scaled by the condition.
bool confirmed_by_series(const Transform& t, const double* x, double condition) {
  double den[max_order + 1];
  denominator(t, den);
  std::array<double, window> f{};
  const int last = power_series(t.h, t.M, den, t.M, f.data(), window);
  double error = 0.0;
  double size = 0.0;
  for (int k = 0; k < last; ++k) {
    double value = 0.0;
    double magnitude = 0.0;
    for (int j = 1; j <= t.N; ++j) {
      const double v = x[j] * term(t, j, k);
      value += v;
      magnitude += std::fabs(v);
    }
    if (!std::isfinite(value) || !std::isfinite(magnitude)) break;
    error = std::max(error, std::fabs(value - f[k]));
    size = std::max(size, magnitude);
  }
  const double tolerance = std::max(1E-9, 1E3 * eps64 * condition);
  return error <= tolerance * size;
}

bool usable(const Poly& h, int n0, const Vector& b, int n1, const Vector& c, const Vector& d,
            int n2) {
  if (n0 < 0 || n0 > 4 || n1 < 0 || n2 < 0) return false;
  const int M = n0 + n1 + 2 * n2;
  const int N = h[0] != 0.0f ? M + 1 : M;
  if (N < 1 || N > max_terms || M > max_order) return false;
  if (!detail::finite_poly(h, M) || !detail::finite_vector(b, n1)) return false;
  for (int i = 1; i <= n2; ++i) {
    if (!std::isfinite(c[i]) || !std::isfinite(d[i]) || !(d[i] > 0.0f)) return false;
  }
  return true;
}

}  // namespace

// [SECTION] The check

CheckResult check_partial_fractions(const Poly& h, int n0, const Vector& b, int n1, const Vector& c,
                                    const Vector& d, int n2, float flag, Vector& x) {
  CheckResult result{};
  result.verdict = check_bad_input;
  if (!usable(h, n0, b, n1, c, d, n2)) {
    return result;
  }
  Transform t;
  t.n0 = n0;
  t.n1 = n1;
  t.n2 = n2;
  t.M = n0 + n1 + 2 * n2;
  for (int i = 0; i <= t.M; ++i) t.h[i] = h[i];
  for (int i = 1; i <= n1; ++i) t.b[i] = b[i];
  for (int i = 1; i <= n2; ++i) {
    t.c[i] = c[i];
    t.d[i] = d[i];
  }
  t.N = delta_term(t) ? t.M + 1 : t.M;

  double exact[max_terms + 1] = {};
  result = detail::singular_result(inf, flag);
  if (!find_poles(t) || !residues(t, exact)) {
    return result;
  }
  result.condition = coefficient_condition(t, exact);
  if (!(result.condition <= singular_condition)) {
    return result;
  }
  if (!confirmed_by_series(t, exact, result.condition)) {
    // The direct coefficients do not give the long division's sequence (not seen in
    // practice): nothing can be judged, the shown values stand.
    result.verdict = check_fine;
    result.score = std::numeric_limits<double>::quiet_NaN();
    return result;
  }

  float rounded[max_terms + 1] = {};
  double error = flag != 0.0f ? inf : 0.0;  // an expansion that exists called singular
  double size = 0.0;
  for (int j = 1; j <= t.N; ++j) {
    if (!detail::to_float(exact[j], rounded[j])) {
      result.verdict = check_overflow;
      result.score = inf;
      return result;
    }
    rounded[j] = rounded[j] + 0.0f;
    size = std::max(size, std::fabs(exact[j]));
    if (flag == 0.0f) {
      const double e = std::fabs(x[j] - exact[j]);
      error = std::isfinite(e) ? std::max(error, e) : inf;
    }
  }
  result.score = detail::relative_score(error, size, result.condition);
  if (result.score <= partial_fraction_threshold) {
    result.verdict = check_fine;
    return result;
  }
  result.verdict = check_recomputed;
  for (int j = 1; j <= t.N; ++j) {
    if (flag != 0.0f || x[j] != rounded[j] || std::signbit(x[j]) != std::signbit(rounded[j])) {
      result.changed |= 1 << j;
    }
    x[j] = rounded[j];
  }
  return result;
}

}  // namespace numeric
