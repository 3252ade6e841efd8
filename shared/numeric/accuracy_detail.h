// accuracy_detail.h - what the accuracy checks (accuracy_*.cpp) share: Eigen types of fixed
// largest size (order 10, so no heap), the two machine epsilons and infinity, rounding of a
// double result to the 32-bit real that a screen shows, the tests of finite input, two-sum,
// the score and the verdict of no solution, the zero-order hold by scaling and squaring, and
// exact sums of doubles. Private to shared/numeric: only the accuracy files include it, and
// they are the only files that see Eigen.
#pragma once

#include <Eigen/Core>
#include <cmath>
#include <complex>
#include <limits>

#include "numeric/numeric.h"

namespace numeric::detail {

using cplx = std::complex<double>;

// Dynamic sizes up to the library's largest order: Eigen keeps such objects on the stack.
using MatD = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, 0, max_order, max_order>;
using VecD = Eigen::Matrix<double, Eigen::Dynamic, 1, 0, max_order, 1>;
using MatC = Eigen::Matrix<cplx, Eigen::Dynamic, Eigen::Dynamic, 0, max_order, max_order>;

constexpr double eps32 = std::numeric_limits<float>::epsilon();   // 2^-23
constexpr double eps64 = std::numeric_limits<double>::epsilon();  // 2^-52
constexpr double inf = std::numeric_limits<double>::infinity();

// The nearest 32-bit real; false when the value does not fit (its rounding is infinite).
inline bool to_float(double v, float& out) {
  out = static_cast<float>(v);
  return std::isfinite(out);
}

// A 1-based float matrix of order n in double.
inline MatD to_double(const Matrix& A, int n) {
  MatD M(n, n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      M(i, j) = A[i + 1][j + 1];
    }
  }
  return M;
}

// A 1-based float vector of n elements in double.
inline VecD to_double(const Vector& v, int n) {
  VecD x(n);
  for (int i = 0; i < n; ++i) x(i) = v[i + 1];
  return x;
}

// Every element of the 1-based matrix A of order n is finite.
inline bool finite_matrix(const Matrix& A, int n) {
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      if (!std::isfinite(A[i][j])) return false;
    }
  }
  return true;
}

// v[1..n] are finite (none for n < 1).
inline bool finite_vector(const Vector& v, int n) {
  for (int i = 1; i <= n; ++i) {
    if (!std::isfinite(v[i])) return false;
  }
  return true;
}

// The coefficients a[0..n] are finite.
inline bool finite_poly(const Poly& a, int n) {
  for (int i = 0; i <= n; ++i) {
    if (!std::isfinite(a[i])) return false;
  }
  return true;
}

// x + y = a + b exactly: x the rounded sum, y its rounding error (Knuth's two-sum).
inline void two_sum(double a, double b, double& x, double& y) {
  x = a + b;
  const double bv = x - a;
  y = (a - (x - bv)) + (b - bv);
}

// The score of a result whose largest element error is error, against accurate values of
// largest magnitude scale: in units of result_tolerance times the scale (at most 1 stands);
// infinite when the error is not finite, or when it is not 0 and the accurate values are all 0.
inline double tolerance_score(double error, double scale) {
  if (!std::isfinite(error)) return inf;
  return scale > 0.0 ? error / (result_tolerance * scale) : (error == 0.0 ? 0.0 : inf);
}

// The verdict on a problem that has no solution (a singular matrix, an expansion whose roots
// coincide): the score is 0 when the 32-bit solver said so too (flag != 0), else infinite.
inline CheckResult singular_result(double condition, float flag) {
  CheckResult result{};
  result.verdict = check_singular;
  result.condition = condition;
  result.score = flag != 0.0f ? 0.0 : inf;
  return result;
}

// The monic polynomial with the n roots v[0..n-1]: c[0..n] of prod (z - v[j]), and beside it
// g[0..n] of prod (z + |v[j]|), the sizes of the terms behind each coefficient.
inline void poly_of_roots(const cplx* v, int n, cplx* c, double* g) {
  c[0] = 1.0;
  g[0] = 1.0;
  for (int j = 0; j < n; ++j) {
    const double r = std::abs(v[j]);
    c[j + 1] = 0.0;
    g[j + 1] = 0.0;
    for (int i = j + 1; i >= 1; --i) {
      c[i] = c[i - 1] - v[j] * c[i];
      g[i] = g[i - 1] + r * g[i];
    }
    c[0] = -v[j] * c[0];
    g[0] = r * g[0];
  }
}

// e^(M T) = [Phi Gamma; 0 1] of the augmented matrix M = [F g; 0 0] in double: Phi = e^(F T)
// and Gamma = (integral of e^(F t) over 0..T) g of a zero-order hold, by hold_exponential
// below (Phi as it gives it; accuracy_transfer.cpp). False when it is not finite in double.
bool exact_zoh(const MatD& F, const VecD& g, double T, MatD& Phi, VecD& Gamma);

// The scaling of a balancing of F by powers of 2 (the iteration of Parlett and Reinsch on the
// off-diagonal row and column sums): F becomes D^-1 F D with D = diag(d), d[i] powers of 2
// (accuracy_transfer.cpp).
void balance_scaling(MatD& F, VecD& d);

// The power of 2 by which the input column g T of an augmented matrix [F g; 0 0] T is scaled
// down so that it is no larger than F T (or 1/2): the halvings then depend on F T alone
// (accuracy_transfer.cpp).
int input_column_shift(double norm_F, double norm_g);

// Matrices of S with room for the augmented matrix (one row and column more than the largest
// order).
template <class S>
using MatAug = Eigen::Matrix<S, Eigen::Dynamic, Eigen::Dynamic, 0, max_order + 1, max_order + 1>;

// hold_exponential - the zero-order hold of dx/dt = F x + g u over T in S: E = e^(F T) - I and
// Gamma = (integral of e^(F t) over 0..T) g, from the augmented matrix M = [F g; 0 0] T:
//   - F balanced first (D^-1 F D, undone on E and Gamma: powers of 2, exact), so that a
//     companion form of widely spread poles does not call for many more halvings than its
//     poles need (normwise truncation of the series would then swamp its small elements);
//   - the input column scaled by input_column_shift (a slow plant over a long T otherwise
//     halves until e^(F T / 2^s) is the identity);
//   - halved s + extra times until ||M T / 2^s|| is at most 1/2, the series of e^X - I summed
//     to 24 terms there, squared back as E <- E E + 2 E (no digit of a small E is lost
//     against the identity).
// Phi [out] optional: e^(F T) itself, I + E, or where that cancels (a stable plant over a long
// T, e^(F T) = 4E-13 beside E = -1) the series of e^X squared back as X <- X X, which keeps
// the digits of a small e^(F T). False when a value is not finite.
template <class S>
bool hold_exponential(const MatD& F, const VecD& g, double T, int extra, MatAug<S>& E,
                      MatAug<S>& Gamma, MatAug<S>* Phi = nullptr) {
  const int n = static_cast<int>(F.rows());
  MatD B = F;
  VecD d;
  balance_scaling(B, d);
  const VecD gb = g.cwiseQuotient(d);
  const int shift = input_column_shift((B * T).cwiseAbs().rowwise().sum().maxCoeff(),
                                       (gb * T).cwiseAbs().maxCoeff());
  MatAug<S> X = MatAug<S>::Zero(n + 1, n + 1);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) X(i, j) = static_cast<S>(B(i, j)) * static_cast<S>(T);
    X(i, n) = static_cast<S>(gb(i)) * static_cast<S>(T) * std::ldexp(S(1), -shift);
  }
  S norm = X.cwiseAbs().rowwise().sum().maxCoeff();
  if (!std::isfinite(static_cast<double>(norm))) return false;
  int s = 0;
  while (norm > S(0.5) && s < 1100) {
    norm /= 2;
    ++s;
  }
  s += extra;
  X *= std::ldexp(S(1), -s);
  MatAug<S> Y = X, term = X;
  for (int k = 2; k <= 24; ++k) {
    term = (term * X) / static_cast<S>(k);
    Y += term;
  }
  const MatAug<S> Y0 = Y;
  for (int k = 0; k < s; ++k) {
    Y = Y * Y + S(2) * Y;
    if (!Y.allFinite()) return false;
  }
  // Undoes the balancing on an n x n block.
  auto unbalance = [&d, n](MatAug<S>& M) {
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) M(i, j) *= static_cast<S>(d(i) / d(j));
    }
  };
  E = Y.topLeftCorner(n, n);
  Gamma = Y.topRightCorner(n, 1) * std::ldexp(S(1), shift);
  for (int i = 0; i < n; ++i) Gamma(i, 0) *= static_cast<S>(d(i));
  if (Phi != nullptr) {
    *Phi = E + MatAug<S>::Identity(n, n);
    if (E.cwiseAbs().maxCoeff() > 2 * Phi->cwiseAbs().maxCoeff()) {
      MatAug<S> P = Y0.topLeftCorner(n, n) + MatAug<S>::Identity(n, n);
      for (int k = 0; k < s; ++k) P = P * P;
      *Phi = P;
    }
    unbalance(*Phi);
  }
  unbalance(E);
  return E.allFinite() && Gamma.allFinite() && (Phi == nullptr || Phi->allFinite());
}

// An exact sum of doubles (Shewchuk's expansions, accuracy_charpoly.cpp): components in order
// of increasing magnitude, no two overlapping, zeros left out. Sums and products by a double
// are formed without rounding (two-sum, and fma for a product's rounding error); the
// components are compressed after each step, so that they stay few (about the bits of the
// value over 53). Components and products below exact_tiny, where a product's rounding error
// could underflow, are left out and counted in slack, a bound on |value - sum of components|.
constexpr int exact_parts = 48;
constexpr double exact_tiny = 0x1p-960;
struct Exact {
  double e[exact_parts];
  int len = 0;
  bool lost = false;   // more components than exact_parts: the value is not held exactly
  double slack = 0.0;  // the size of what was left out below exact_tiny
};
Exact exact_of(double v);
void exact_add(Exact& x, const Exact& y);  // x = x + y
// v: the nearest double (near enough: the components summed from the largest down); bound:
// at least |x - v|.
void exact_round(const Exact& x, double& v, double& bound);

// det(zI - A - low) = p[n] z^n + ... + p[0] of the matrix A + low (A[0..n-1][0..n-1], n 1..10;
// low the rounding of elements that are not doubles, or nullptr), formed without division in
// exact arithmetic, up to the slack of terms below exact_tiny (elements that span a wide
// range). The elements of A must be below 2 in magnitude (scaled by a power of 2). False when
// the exact sums need more than exact_parts parts or a value is not finite.
bool exact_characteristic(const MatD& A, const MatD* low, int n, Exact* p);

// The Taylor coefficients t[0..n] of the polynomial a[0..n] at c = cr + j ci, exactly:
// a(c + h) = sum of (tr[k] + j ti[k]) h^k. False when the sums need more than exact_parts parts.
bool exact_shift(const Exact* a, int n, double cr, double ci, Exact* tr, Exact* ti);

}  // namespace numeric::detail
