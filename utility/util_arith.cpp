// util_arith.cpp - the arithmetic of the utility program: the screens' results after the
// accuracy check, real factors from roots, the partial fractions of an inverse z-transform and
// the filter response set-up. Numeric headers only; 32-bit reals in the order the screens'
// results depend on.
//
// [SECTION] Results after the accuracy check
// [SECTION] Factors of a polynomial
// [SECTION] Inverse z-transform by partial fractions
// [SECTION] Filter frequency response
#include "util_arith.h"

#include <cmath>
#include <limits>

namespace util {

// [SECTION] Results after the accuracy check

namespace {

// Translates the library's verdict into what a screen shows. Condition and spread are filled only
// for the verdict that carries them; in the other cases they keep the defaults of Checked.
Checked shown_after(const numeric::CheckResult& r) {
  Checked c;
  switch (r.verdict) {
    case numeric::check_recomputed: c.shown = Shown::recomputed; break;
    case numeric::check_nearly_singular:
      c.shown = Shown::nearly_singular;
      c.condition = static_cast<float>(r.condition);
      break;
    case numeric::check_singular: c.shown = Shown::singular; break;
    case numeric::check_overflow: c.shown = Shown::overflow; break;
    case numeric::check_uncertain:
      c.shown = Shown::uncertain;
      c.spread = static_cast<float>(r.spread);
      break;
    // check_fine, and check_bad_input, which the screens' entries rule out.
    default: c.shown = Shown::computed; break;
  }
  return c;
}

}  // namespace

// The root finder works on a copy, so the check judges the roots against the coefficients as they
// were entered.
Checked checked_roots(const Poly& a, int n, Vector& re, Vector& im) {
  Poly work = a;
  numeric::find_roots(work, re, im, n);
  return shown_after(numeric::check_roots(a, n, re, im));
}

Checked checked_eigenvalues(const Matrix& A, int n, Vector& re, Vector& im) {
  const numeric::RootStatus status = numeric::eigenvalues(A, n, re, im);
  if (status == numeric::roots_bad_input) {
    // The root vectors live for the whole run, so values from an earlier dialogue could pass for
    // results. NaN in each real part rules that out before the check reads them.
    for (int k = 1; k <= n && k <= numeric::max_order; ++k) {
      re[k] = std::numeric_limits<float>::quiet_NaN();
      im[k] = 0.0f;
    }
  }
  Checked c = shown_after(numeric::check_eigenvalues(A, n, re, im));
  if (status == numeric::roots_bad_input &&
      (c.shown == Shown::computed || c.shown == Shown::uncertain)) {
    // The double method could not judge either (its QR iteration failed, not seen in
    // practice): there is no value to show.
    c.shown = Shown::overflow;
  }
  return c;
}

// The solver's singular flag goes on to the check, together with the untouched A and y, which the
// solution is judged against.
Checked checked_solution(const Matrix& A, const Vector& y, int n, Vector& x) {
  Matrix M = A;
  Vector rhs = y;
  float singular = 0;
  numeric::solve_linear_system(M, rhs, x, n, singular);
  return shown_after(numeric::check_linear_system(A, y, n, singular, x));
}

Checked checked_inverse(const Matrix& A, int n, Matrix& Ainv) {
  Matrix M = A;
  float singular = 0;
  numeric::invert_matrix(M, Ainv, n, singular);
  return shown_after(numeric::check_inverse(A, n, singular, Ainv));
}

Checked checked_product(const Poly& c, int n, const Poly& d, int m, Poly& a) {
  numeric::poly_product(c, n, d, m, a);
  return shown_after(numeric::check_poly_product(c, n, d, m, a));
}

// [SECTION] Factors of a polynomial

int real_factors(const Vector& re, const Vector& im, int n, Factor (&factors)[max_degree]) {
  int count = 0;
  int k = 1;
  // A conjugate pair must sit in adjacent entries, since a quadratic factor consumes both. With
  // roots 2, 1+i, 1-i: k=1 gives a linear factor, k=2 a quadratic one, k=4 ends the loop, and the
  // count is 2.
  while (k <= n && count < max_degree) {
    Factor& f = factors[count++];
    f.quadratic = numeric::real_root_factor(re[k], im[k], f.b, f.c);
    k = f.quadratic ? k + 2 : k + 1;
  }
  return count;
}

// [SECTION] Inverse z-transform by partial fractions

int coefficient_count(const PartialFractions& pf) { return pf.n0 + pf.n1 + 2 * pf.n2; }

// A nonzero h[0] adds one unknown, the constant term. With n0 = n1 = n2 = 1 there are 4
// coefficients, and 5 unknowns when h[0] is nonzero.
int unknown_count(const PartialFractions& pf) {
  return pf.h[0] != 0.0f ? coefficient_count(pf) + 1 : coefficient_count(pf);
}

// The points run 1.1, 1.2, 1.3 and so on. They start above 1 because the expansion divides by z -
// 1.
void sample_points(Vector& z) {
  for (int k = 1; k <= max_pf_coefficients; ++k) z[k] = static_cast<float>(k) * 0.1f + 1.0f;
}

// Looks for an exact hit, which would make z - b zero and the expansion divide by it. Returns the
// first such index; 0 means none, as points count from 1.
int sample_point_at_root(const Vector& z, int last, float b) {
  for (int k = 1; k <= last; ++k) {
    if (z[k] == b) return k;
  }
  return 0;
}

// Tests the same expression the expansion divides by. A complex pair has no real zero, but
// rounding can still produce one here.
int sample_point_at_quadratic(const Vector& z, int last, float c, float d) {
  for (int k = 1; k <= last; ++k) {
    if (z[k] * z[k] - c * z[k] + d == 0.0f) return k;
  }
  return 0;
}

// Writes z^2 - c*z + d as z^2 - 2r*cos(theta)*z + r^2 with r = exp(-sigma). For c = 0.5, d = 0.25:
// r = 0.5, sigma = 0.693, cos(theta) = 0.5, theta = 1.047. Needs c*c < 4d, which keeps d positive
// and the cosine inside -1..1.
void pair_decay_and_angle(float c, float d, float& sigma, float& theta) {
  sigma = -std::log(d) / 2.0f;
  theta = std::acos(c / (2.0f * std::sqrt(d)));
}

// Finds the coefficients by matching the transform and its expansion at N sample points, one
// equation per point. The points, sigma and theta must be set beforehand, and no point may hit a
// pole. Returns false when the system is singular.
bool expansion_coefficients(const PartialFractions& p, Matrix& A, Vector& y, Vector& x) {
  const int M = coefficient_count(p);
  const int N = unknown_count(p);
  const int n0 = p.n0, n1 = p.n1, n2 = p.n2;
  for (int k = 1; k <= N; ++k) {
    const float z = p.z[k];
    float v = p.h[0];
    for (int j = 1; j <= M; ++j) v = v + p.h[j] * std::pow(z, static_cast<float>(j));
    if (n0 != 0) v = v / std::pow(z - 1.0f, static_cast<float>(n0));
    for (int i = 1; i <= n1; ++i) v = v / (z - p.b[i]);
    for (int i = 1; i <= n2; ++i) v = v / (z * z - p.c[i] * z + p.d[i]);
    y[k] = v;

    const float u = z - 1.0f;
    // Transforms of 1, k, k^2 and k^3, indexed from 1, so n0 can be at most 4. All are computed
    // even when n0 is 0.
    const float column[5] = {0.0f, z / u, z / (u * u), z * (z + 1.0f) / (u * u * u),
                             z * (z * z + 4.0f * z + 1.0f) / (u * u * u * u)};
    for (int i = 1; i <= n0; ++i) A[k][i] = column[i];
    for (int i = 1; i <= n1; ++i) A[k][n0 + i] = z / (z - p.b[i]);
    for (int i = 1; i <= n2; ++i) {
      const float Q = z * z - p.c[i] * z + p.d[i];
      // The cosine and sine terms of a pair, with r*cos(theta) = c/2. The column order, n0 powers,
      // n1 real roots, n2 cosines, n2 sines, then the constant, is the one inverse_sequence reads
      // back.
      A[k][n0 + n1 + i] = (z * z - p.c[i] * z / 2.0f) / Q;
      A[k][n0 + n1 + n2 + i] = z * std::exp(-p.sigma[i]) * std::sin(p.theta[i]) / Q;
    }
    if (N > M) A[k][N] = 1.0f;
  }
  // The solver works on copies: the system stays as formed.
  Matrix work{};
  Vector rhs{};
  for (int i = 1; i <= N; ++i) {
    for (int j = 1; j <= N; ++j) work[i][j] = A[i][j];
    rhs[i] = y[i];
  }
  float singular = 0;
  numeric::solve_linear_system(work, rhs, x, N, singular);
  return singular != 1.0f;
}

Checked checked_expansion(const PartialFractions& p, Matrix& A, Vector& y, Vector& x) {
  const bool solved = expansion_coefficients(p, A, y, x);
  return shown_after(numeric::check_partial_fractions(p.h, p.n0, p.b, p.n1, p.c, p.d, p.n2,
                                                      solved ? 0.0f : 1.0f, x));
}

void inverse_sequence(const PartialFractions& p, const Vector& x, int P, Sequence& f) {
  const int N = unknown_count(p);
  const int n0 = p.n0, n1 = p.n1, n2 = p.n2;
  for (int k = 0; k <= P; ++k) f[k] = 0.0f;
  // The constant term contributes at k = 0 only.
  if (p.h[0] != 0.0f) f[0] = x[N];
  for (int k = 0; k <= P; ++k) {
    const float kf = static_cast<float>(k);
    for (int i = 1; i <= n0; ++i) {
      // pow(0, 0) is 1, so the first term counts at k = 0 too. Zero coefficients are skipped, here
      // and below, because zero times an overflowed power would give NaN.
      if (x[i] != 0.0f) f[k] = f[k] + x[i] * std::pow(kf, static_cast<float>(i - 1));
    }
    for (int i = 1; i <= n1; ++i) {
      if (x[n0 + i] != 0.0f) f[k] = f[k] + x[n0 + i] * std::pow(p.b[i], kf);
    }
    for (int i = 1; i <= n2; ++i) {
      const float decay = std::exp(-p.sigma[i] * kf);
      const float sine = x[n0 + n1 + n2 + i], cosine = x[n0 + n1 + i];
      if (sine != 0.0f) f[k] = f[k] + sine * decay * std::sin(p.theta[i] * kf);
      if (cosine != 0.0f) f[k] = f[k] + cosine * decay * std::cos(p.theta[i] * kf);
    }
  }
}

Checked checked_sequence(const PartialFractions& p, const Vector& x, int P, Sequence& f) {
  inverse_sequence(p, x, P, f);
  // Stays -1 unless the check sets it.
  int overflow_at = -1;
  Checked c = shown_after(
      numeric::check_inverse_sequence(p.h, p.n0, p.b, p.n1, p.c, p.d, p.n2, P, f, overflow_at));
  c.overflow_at = overflow_at;
  return c;
}

// [SECTION] Filter frequency response

void filter_frequency_response(const Poly& b, const Poly& a, int n, float T, float w0,
                               numeric::FreqCurves& curves) {
  // The starting frequency must be in the grid before the response is computed.
  curves.grid[0] = w0;
  curves.status = numeric::frequency_response("ol", 1.0f, w0, T, n, b, a, curves.w, curves.grid,
                                              curves.ph, curves.dB, curves.mag);
}

Checked checked_filter_response(const Poly& b, const Poly& a, int n, float T, float w0,
                                numeric::FreqCurves& curves) {
  filter_frequency_response(b, a, n, T, w0, curves);
  return shown_after(numeric::check_filter_response(w0, T, n, b, a, curves));
}

// Writes four values, so fields needs room for four.
void filter_record(const numeric::FreqCurves& curves, int i, float* fields) {
  fields[0] = curves.w[i];
  fields[1] = curves.mag[i];
  fields[2] = curves.dB[i];
  fields[3] = curves.ph[i];
}

// Equality means a double real root and gives false: c = 3, d = 2.25 compares 9 < 9.
bool complex_pair(float c, float d) { return c * c < 4.0f * d; }

H0Rule numerator_h0_rule(int M, float h0) {
  if (M == 0 && h0 == 0.0f) return H0Rule::zero_without_roots;
  // The constant would be one unknown more than sample_points provides points for.
  if (M == max_pf_coefficients && h0 != 0.0f) return H0Rule::delta_beyond_max;
  return H0Rule::ok;
}

}  // namespace util
