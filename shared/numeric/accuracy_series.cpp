// accuracy_series.cpp - power_series, check_partial_fractions and check_inverse_sequence: the
// expansion of a rational z-transform in powers of 1/z by long division (in double, and in
// 128-bit reals for the check of a sequence), and the check of the coefficients of its
// partial-fraction expansion in standard terms against the residues of F(z)/z formed in 128-bit
// reals. Fixed arrays on the stack, nothing allocated.
//
// [SECTION] Long division
// [SECTION] The transform in 128-bit reals
// [SECTION] Residues
// [SECTION] The checks
#include <algorithm>
#include <array>

#include "numeric/accuracy_detail.h"
#include "numeric/accuracy_wide.h"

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

using detail::inf;
using detail::Wide;
using Complex = detail::WideComplex<Wide>;

constexpr int max_terms = max_order;      // N, the number of coefficients
constexpr int max_roots = max_order + 1;  // the roots of z D(z) with a delta term

// [SECTION] The transform in 128-bit reals

// F(z) = h(z) / ((z - 1)^n0 prod (z - b_i) prod (z^2 - c_i z + d_i)), the typed numbers (exact
// in these reals), with the root of each quadratic above the real axis.
struct Transform {
  int n0 = 0, n1 = 0, n2 = 0;
  int M = 0;  // degree of the denominator
  int N = 0;  // coefficients: M, and one more for the delta term when h[0] != 0
  Wide h[max_order + 1];
  Wide b[max_order + 1];  // 1-based, like the caller's vectors
  Wide c[max_order + 1];
  Wide d[max_order + 1];
  Complex pole[max_order + 1];
};

bool delta_term(const Transform& t) { return t.h[0] != 0; }

// Order in range, every value finite, each d > 0.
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

// The stored numbers as a transform; false when a quadratic is no complex pair (its c^2 fell
// below 4 d in 32-bit arithmetic only): no expansion in these terms exists.
bool make_transform(const Poly& h, int n0, const Vector& b, int n1, const Vector& c,
                    const Vector& d, int n2, Transform& t) {
  t.n0 = n0;
  t.n1 = n1;
  t.n2 = n2;
  t.M = n0 + n1 + 2 * n2;
  for (int i = 0; i <= t.M; ++i) t.h[i] = detail::wide<Wide>(h[i]);
  for (int i = 1; i <= n1; ++i) t.b[i] = detail::wide<Wide>(b[i]);
  for (int i = 1; i <= n2; ++i) {
    t.c[i] = detail::wide<Wide>(c[i]);
    t.d[i] = detail::wide<Wide>(d[i]);
    const Wide disc = t.d[i] - t.c[i] * t.c[i] / 4;  // exact
    if (!(disc > 0)) return false;
    t.pole[i] = Complex{t.c[i] / 2, sqrt(disc)};
  }
  t.N = delta_term(t) ? t.M + 1 : t.M;
  return true;
}

// D(z) in ascending powers, den[0..M], from its factors.
void denominator(const Transform& t, Wide* den) {
  for (int i = 0; i <= max_order; ++i) den[i] = 0;
  den[0] = 1;
  int degree = 0;
  auto times = [&](const Wide& f0, const Wide& f1, const Wide& f2, int order) {
    for (int i = degree + order; i >= 0; --i) {
      Wide v = f0 * den[i];
      if (i >= 1) v += f1 * den[i - 1];
      if (order == 2 && i >= 2) v += f2 * den[i - 2];
      den[i] = v;
    }
    degree += order;
  };
  for (int i = 0; i < t.n0; ++i) times(Wide(-1), Wide(1), Wide(0), 1);
  for (int i = 1; i <= t.n1; ++i) times(-t.b[i], Wide(1), Wide(0), 1);
  for (int i = 1; i <= t.n2; ++i) times(t.d[i], -t.c[i], Wide(1), 2);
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
// Each residue is formed as a product over the other roots (no derivative of D); the
// differences of the stored roots are exact, so a residue is accurate to a few units of
// 2^-128 times the condition of the numerator's value there. False when two roots coincide
// exactly (no expansion in these terms exists).
bool residues(const Transform& t, Wide* x) {
  // The roots of the denominator of G and its numerator, both in ascending powers.
  Complex roots[max_roots + 1];
  int count = 0;
  Wide num[max_order + 1];
  int nn = 0;
  if (delta_term(t)) {
    roots[count++] = Complex{};
    for (int i = 0; i <= t.M; ++i) num[i] = t.h[i];
    nn = t.M;
  } else {
    for (int i = 1; i <= t.M; ++i) num[i - 1] = t.h[i];
    nn = t.M - 1;
  }
  const Complex one{Wide(1), Wide(0)};
  for (int i = 0; i < t.n0; ++i) roots[count++] = one;
  for (int i = 1; i <= t.n1; ++i) roots[count++] = Complex{t.b[i], Wide(0)};
  for (int i = 1; i <= t.n2; ++i) {
    roots[count++] = t.pole[i];
    roots[count++] = Complex{t.pole[i].re, -t.pole[i].im};
  }
  auto same = [](const Complex& p, const Complex& q) { return p.re == q.re && p.im == q.im; };
  auto numerator = [&](const Complex& z) {
    Complex v{};
    for (int i = nn; i >= 0; --i) v = v * z + Complex{num[i], Wide(0)};
    return v;
  };
  // Residue at the simple root q: num(q) / prod over the other roots of (q - o).
  auto simple = [&](const Complex& q, Complex& r) {
    Complex product = one;
    bool self = false;
    for (int i = 0; i < count; ++i) {
      if (same(roots[i], q) && !self) {
        self = true;
        continue;
      }
      product = product * (q - roots[i]);
    }
    if (product.re == 0 && product.im == 0) return false;
    r = numerator(q) / product;
    return true;
  };
  Complex r;
  if (delta_term(t)) {
    if (!simple(Complex{}, r)) return false;
    x[t.N] = r.re;
  }
  for (int i = 1; i <= t.n1; ++i) {
    if (!simple(Complex{t.b[i], Wide(0)}, r)) return false;
    x[t.n0 + i] = r.re;
  }
  for (int i = 1; i <= t.n2; ++i) {
    if (!simple(t.pole[i], r)) return false;
    x[t.n0 + t.n1 + i] = 2 * r.re;
    x[t.n0 + t.n1 + t.n2 + i] = -2 * r.im;
  }
  if (t.n0 > 0) {
    // Taylor coefficients w[0..n0-1] at z = 1 of num(z) / prod over the roots other than 1.
    const int n0 = t.n0;
    Wide shifted[max_order + 1];
    for (int i = 0; i <= nn; ++i) shifted[i] = num[i];
    for (int m = 0; m <= nn; ++m) {
      for (int i = nn - 1; i >= m; --i) shifted[i] += shifted[i + 1];
    }
    Complex w[4];
    for (int j = 0; j < n0 && j <= nn; ++j) w[j] = Complex{shifted[j], Wide(0)};
    for (int i = 0; i < count; ++i) {
      if (same(roots[i], one)) continue;
      // 1 / ((1 - o) + s) = sum over j of (-1)^j s^j / (1 - o)^(j+1).
      const Complex a = one - roots[i];
      if (a.re == 0 && a.im == 0) return false;
      Complex series[4];
      Complex power = one / a;
      const Complex step = Complex{Wide(-1), Wide(0)} / a;
      for (int j = 0; j < n0; ++j) {
        series[j] = power;
        power = power * step;
      }
      Complex product[4];
      for (int p = 0; p < n0; ++p) {
        for (int q = 0; p + q < n0; ++q) product[p + q] = product[p + q] + w[p] * series[q];
      }
      for (int j = 0; j < n0; ++j) w[j] = product[j];
    }
    // A_m = w[n0 - m]; C(k,0) = 1, C(k,1) = k, C(k,2) = (k^2 - k)/2, C(k,3) = (k^3 - 3k^2 + 2k)/6.
    Wide A[5];
    for (int m = 1; m <= n0; ++m) A[m] = w[n0 - m].re;
    x[1] = A[1];
    if (n0 >= 2) x[2] = A[2] - A[3] / 2 + A[4] / 3;
    if (n0 >= 3) x[3] = A[3] / 2 - A[4] / 2;
    if (n0 >= 4) x[4] = A[4] / 6;
  }
  return true;
}

}  // namespace

// [SECTION] The checks

CheckResult check_partial_fractions(const Poly& h, int n0, const Vector& b, int n1, const Vector& c,
                                    const Vector& d, int n2, float flag, Vector& x) {
  CheckResult result{};
  result.verdict = check_bad_input;
  if (!usable(h, n0, b, n1, c, d, n2)) {
    return result;
  }
  Transform t;
  Wide exact[max_terms + 1];
  if (!make_transform(h, n0, b, n1, c, d, n2, t) || !residues(t, exact)) {
    // Coinciding roots: no expansion in these terms exists.
    return detail::singular_result(inf, flag);
  }
  double accurate[max_terms + 1] = {};
  float rounded[max_terms + 1] = {};
  double scale = 0.0;
  for (int j = 1; j <= t.N; ++j) {
    accurate[j] = detail::wide_to_double(exact[j]);
    if (!detail::to_float(accurate[j], rounded[j])) {
      result.verdict = check_overflow;
      result.score = inf;
      return result;
    }
    rounded[j] = rounded[j] + 0.0f;  // no -0
    scale = std::max(scale, std::fabs(accurate[j]));
  }
  bool agree = flag == 0.0f;  // an expansion that exists called singular
  double error = agree ? 0.0 : inf;
  for (int j = 1; j <= t.N && flag == 0.0f; ++j) {
    const double e = std::fabs(x[j] - accurate[j]);
    error = std::isfinite(e) ? std::max(error, e) : inf;
    agree = agree && (x[j] == rounded[j] || result_agrees(x[j], accurate[j], scale));
  }
  result.score = detail::tolerance_score(error, scale);
  result.verdict = agree ? check_fine : check_recomputed;
  if (agree) return result;
  for (int j = 1; j <= t.N; ++j) {
    if (flag != 0.0f || x[j] != rounded[j] || std::signbit(x[j]) != std::signbit(rounded[j])) {
      result.changed |= 1 << j;
    }
    x[j] = rounded[j];
  }
  return result;
}

CheckResult check_inverse_sequence(const Poly& h, int n0, const Vector& b, int n1, const Vector& c,
                                   const Vector& d, int n2, int P, Sequence& f, int& overflow_at) {
  CheckResult result{};
  result.verdict = check_bad_input;
  overflow_at = -1;
  Transform t;
  if (!usable(h, n0, b, n1, c, d, n2) || P < 0 || P > max_samples) {
    return result;
  }
  make_transform(h, n0, b, n1, c, d, n2, t);
  Wide den[max_order + 1];
  denominator(t, den);
  // The long division: the coefficient of z^(M - m) of D(z) F(z) is h[M - m].
  Wide series[max_samples + 1];
  double accurate[max_samples + 1] = {};
  float rounded[max_samples + 1] = {};
  bool fits[max_samples + 1] = {};
  double scale = 0.0;
  for (int m = 0; m <= P; ++m) {
    Wide v = t.M - m >= 0 ? t.h[t.M - m] : Wide(0);
    for (int j = 1; j <= std::min(m, t.M); ++j) v -= den[t.M - j] * series[m - j];
    series[m] = v / den[t.M];
    accurate[m] = detail::wide_to_double(series[m]);
    fits[m] = detail::to_float(accurate[m], rounded[m]);
    rounded[m] = rounded[m] + 0.0f;  // no -0
    if (fits[m]) {
      scale = std::max(scale, std::fabs(accurate[m]));
    } else if (overflow_at < 0) {
      overflow_at = m;
    }
  }
  bool agree = true;
  double error = 0.0;
  for (int k = 0; k <= P; ++k) {
    if (!fits[k]) continue;
    const double e = std::fabs(f[k] - accurate[k]);
    error = std::isfinite(e) ? std::max(error, e) : inf;
    agree = agree && (f[k] == rounded[k] || result_agrees(f[k], accurate[k], scale));
  }
  result.score = detail::tolerance_score(error, scale);
  result.verdict = agree ? check_fine : check_recomputed;
  for (int k = 0; k <= P; ++k) {
    // A sample beyond the largest real is shown as the infinity of its sign.
    if (!agree || !fits[k]) f[k] = rounded[k];
  }
  return result;
}

}  // namespace numeric
