// util_reference.h - what the utility program's kinds of the trust sweep share: reals of 320
// bits (Boost.Multiprecision, far beyond what any of the library's checks uses, so each kind's
// reference is its own), a complex number of them, the judgement of a list of shown values
// against reference values by the package's one rule (numeric::result_agrees), and the solution
// of a linear system in those reals (the reference of the linear-equation and inversion kinds
// and of the partial-fraction coefficients).
#pragma once

#include <boost/multiprecision/cpp_bin_float.hpp>
#include <cmath>
#include <limits>
#include <vector>

#include "numeric/numeric.h"
#include "trust_sweep.h"
#include "util_arith.h"

namespace trust::util_ref {

using Big = boost::multiprecision::number<
    boost::multiprecision::cpp_bin_float<320, boost::multiprecision::digit_base_2>,
    boost::multiprecision::et_off>;

struct BigC {
  Big re = 0, im = 0;
};
inline BigC operator+(const BigC& a, const BigC& b) { return {a.re + b.re, a.im + b.im}; }
inline BigC operator-(const BigC& a, const BigC& b) { return {a.re - b.re, a.im - b.im}; }
inline BigC operator*(const BigC& a, const BigC& b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
inline BigC operator/(const BigC& a, const BigC& b) {
  const Big q = b.re * b.re + b.im * b.im;
  return {(a.re * b.re + a.im * b.im) / q, (a.im * b.re - a.re * b.im) / q};
}
inline Big norm2(const BigC& a) { return a.re * a.re + a.im * a.im; }

// What a utility screen's result looks like to the sweep.
inline Shown shown_as(util::Shown s) {
  switch (s) {
    case util::Shown::computed: return Shown::plain;
    case util::Shown::recomputed:
    case util::Shown::nearly_singular: return Shown::recomputed;
    case util::Shown::uncertain: return Shown::not_trustworthy;
    default: return Shown::refused;
  }
}

inline double to_d(const Big& v) { return v.convert_to<double>(); }

// The value fits a 32-bit real (its rounding is finite).
inline bool fits_float(double v) { return std::isfinite(static_cast<float>(v)); }

// Every shown value agrees with its reference: result_agrees at the scale given, or it is the
// reference rounded to 32-bit (a reference below the smallest real shows as its rounding).
inline bool all_agree(const std::vector<double>& shown, const std::vector<double>& ref,
                      double scale) {
  for (size_t i = 0; i < ref.size(); ++i) {
    if (static_cast<float>(shown[i]) == static_cast<float>(ref[i])) continue;
    if (!numeric::result_agrees(shown[i], ref[i], scale)) return false;
  }
  return true;
}

inline double largest_magnitude(const std::vector<double>& v) {
  double m = 0;
  for (double e : v) m = std::fmax(m, std::fabs(e));
  return m;
}

// The verdict on a list of values that a screen showed (shown) where the 32-bit method gave raw
// (its own answer; raw_answered false when it found no answer, a singular system), against the
// reference values ref when exists (a regular system, distinct roots): the answer exists when
// those fit 32-bit reals; every value is judged at the scale of the largest reference value.
inline Verdict judge_list(util::Shown screen, bool exists, const std::vector<double>& ref,
                          bool raw_answered, const std::vector<double>& raw,
                          const std::vector<double>& shown) {
  Verdict v;
  v.shown = shown_as(screen);
  v.answer_exists = exists;
  for (double e : ref) v.answer_exists = v.answer_exists && fits_float(e);
  const double scale = largest_magnitude(ref);
  v.raw_ok = exists ? raw_answered && all_agree(raw, ref, scale) : !raw_answered;
  v.shown_ok = v.answer_exists && all_agree(shown, ref, scale);
  return v;
}

// The solution X (n x m, column-major) of A X = Y in 320-bit reals: LU with partial pivoting,
// then two steps of refinement with residuals of the stored numbers in the same reals, and
// Skeel's condition || |A^-1| |A| || (infinity norm). False when a pivot is exactly 0 or the
// condition is above 1E+60 (singular as far as these reals can tell).
struct BigSolution {
  std::vector<double> x;  // n*m, column j at [j*n .. j*n + n-1]
  double condition = std::numeric_limits<double>::infinity();
};

inline bool big_solve(const std::vector<std::vector<Big>>& A,
                      const std::vector<std::vector<Big>>& Y, BigSolution& out) {
  const int n = static_cast<int>(A.size());
  const int m = static_cast<int>(Y.empty() ? 0 : Y[0].size());
  std::vector<std::vector<Big>> LU = A;
  std::vector<int> perm(n);
  for (int i = 0; i < n; ++i) perm[i] = i;
  for (int k = 0; k < n; ++k) {
    int p = k;
    for (int i = k + 1; i < n; ++i)
      if (abs(LU[i][k]) > abs(LU[p][k])) p = i;
    if (LU[p][k] == 0) return false;
    std::swap(LU[p], LU[k]);
    std::swap(perm[p], perm[k]);
    for (int i = k + 1; i < n; ++i) {
      LU[i][k] /= LU[k][k];
      for (int j = k + 1; j < n; ++j) LU[i][j] -= LU[i][k] * LU[k][j];
    }
  }
  auto lu_solve = [&](std::vector<Big> b) {
    std::vector<Big> y(n);
    for (int i = 0; i < n; ++i) {
      y[i] = b[perm[i]];
      for (int j = 0; j < i; ++j) y[i] -= LU[i][j] * y[j];
    }
    for (int i = n - 1; i >= 0; --i) {
      for (int j = i + 1; j < n; ++j) y[i] -= LU[i][j] * y[j];
      y[i] /= LU[i][i];
    }
    return y;
  };
  auto refined = [&](const std::vector<Big>& b) {
    std::vector<Big> x = lu_solve(b);
    for (int step = 0; step < 2; ++step) {
      std::vector<Big> r(n);
      for (int i = 0; i < n; ++i) {
        r[i] = b[i];
        for (int j = 0; j < n; ++j) r[i] -= A[i][j] * x[j];
      }
      const std::vector<Big> dx = lu_solve(r);
      for (int i = 0; i < n; ++i) x[i] += dx[i];
    }
    return x;
  };
  // The inverse, for the condition.
  std::vector<std::vector<Big>> inverse(n);
  for (int j = 0; j < n; ++j) {
    std::vector<Big> e(n, Big(0));
    e[j] = 1;
    inverse[j] = refined(e);  // column j
  }
  Big worst = 0;
  for (int i = 0; i < n; ++i) {
    Big row = 0;
    for (int j = 0; j < n; ++j) {
      Big s = 0;
      for (int l = 0; l < n; ++l) s += abs(inverse[l][i]) * abs(A[l][j]);
      row += s;
    }
    if (row > worst) worst = row;
  }
  out.condition = to_d(worst);
  if (!(out.condition <= 1E60)) return false;
  out.x.assign(static_cast<size_t>(n) * m, 0.0);
  for (int j = 0; j < m; ++j) {
    std::vector<Big> b(n);
    for (int i = 0; i < n; ++i) b[i] = Y[i][j];
    const std::vector<Big> x = refined(b);
    for (int i = 0; i < n; ++i) out.x[j * n + i] = to_d(x[i]);
  }
  return true;
}

}  // namespace trust::util_ref
