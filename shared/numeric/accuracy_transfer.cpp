// accuracy_transfer.cpp - check_zoh_transfer: a pulse transfer function behind a zero-order
// hold judged against e^(MT) of the augmented matrix M = [F g; 0 0] by scaling and squaring
// in double, and the trace recursion in double; where it fails, the accurate coefficients
// rounded to 32-bit.
#include <cmath>

#include "numeric/accuracy_detail.h"

namespace numeric {

namespace {

using detail::eps32;
using detail::MatD;
using detail::VecD;

// The augmented matrix has one row and column more than the largest order.
using MatA = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, 0, max_order + 1, max_order + 1>;

constexpr int taylor_terms = 20;
// More halvings than any finite ||M T|| in double needs (2^1100 exceeds the largest double).
constexpr int max_squarings = 1100;

// Phi and Gamma of e^(M T) = [Phi Gamma; 0 1]; false when it is not finite in double.
bool exact_zoh(const MatD& F, const VecD& g, double T, MatD& Phi, VecD& Gamma) {
  const int n = static_cast<int>(F.rows());
  MatA E = MatA::Zero(n + 1, n + 1);
  E.topLeftCorner(n, n) = F * T;
  E.topRightCorner(n, 1) = g * T;
  const double norm = E.cwiseAbs().rowwise().sum().maxCoeff();
  if (!std::isfinite(norm)) return false;
  int s = 0;
  while (std::ldexp(norm, -s) > 0.5 && s < max_squarings) ++s;
  E = E * std::ldexp(1.0, -s);
  MatA X = MatA::Identity(n + 1, n + 1);
  MatA term = X;
  for (int k = 1; k <= taylor_terms; ++k) {
    term = (term * E) / static_cast<double>(k);
    X += term;
  }
  for (int k = 0; k < s; ++k) {
    X = X * X;
    if (!X.allFinite()) return false;
  }
  Phi = X.topLeftCorner(n, n);
  Gamma = X.topRightCorner(n, 1);
  return Phi.allFinite() && Gamma.allFinite();
}

// den[0..n-1] and num[0..n-1] of c' (zI - Phi)^-1 Gamma by the trace recursion. With
// absolute = true the same recursion on |Phi|, |Gamma|, |c| with every term added by its size:
// the scale of what a 32-bit evaluation of each coefficient adds up.
void trace_recursion(const MatD& Phi, const VecD& Gamma, const VecD& c, bool absolute, double* num,
                     double* den) {
  const int n = static_cast<int>(Phi.rows());
  MatD M = MatD::Identity(n, n);
  num[n - 1] = c.dot(Gamma);
  for (int k = 1; k <= n; ++k) {
    const MatD P = Phi * M;
    den[n - k] = (absolute ? P.trace() : -P.trace()) / k;
    M = P;
    M.diagonal().array() += den[n - k];
    if (k < n) num[n - k - 1] = (c.transpose() * M * Gamma).value();
  }
}

bool finite_data(const Matrix& F, const Vector& g, const Vector& c, int n) {
  for (int i = 1; i <= n; ++i) {
    if (!std::isfinite(g[i]) || !std::isfinite(c[i])) return false;
    for (int j = 1; j <= n; ++j) {
      if (!std::isfinite(F[i][j])) return false;
    }
  }
  return true;
}

}  // namespace

CheckResult check_zoh_transfer(const Matrix& F, const Vector& g, const Vector& c, float T, int n,
                               Poly& num, Poly& den) {
  CheckResult result{};
  if (n < 1 || n > max_order || !std::isfinite(T) || !finite_data(F, g, c, n)) {
    result.verdict = check_bad_input;
    return result;
  }
  const MatD Fd = detail::to_double(F, n);
  VecD gd(n), cd(n);
  for (int i = 0; i < n; ++i) {
    gd(i) = g[i + 1];
    cd(i) = c[i + 1];
  }
  MatD Phi(n, n);
  VecD Gamma(n);
  if (!exact_zoh(Fd, gd, T, Phi, Gamma)) {
    result.verdict = check_overflow;
    return result;
  }
  double acc_num[max_order] = {}, acc_den[max_order] = {};
  double scale_num[max_order] = {}, scale_den[max_order] = {};
  trace_recursion(Phi, Gamma, cd, false, acc_num, acc_den);
  trace_recursion(Phi.cwiseAbs(), Gamma.cwiseAbs(), cd.cwiseAbs(), true, scale_num, scale_den);
  float round_num[max_order] = {}, round_den[max_order] = {};
  double worst = 0.0;
  bool fits = true;
  for (int i = 0; i < n; ++i) {
    fits = detail::to_float(acc_num[i], round_num[i]) && fits;
    fits = detail::to_float(acc_den[i], round_den[i]) && fits;
    const double pairs[2][3] = {{num[i], acc_num[i], scale_num[i]},
                                {den[i], acc_den[i], scale_den[i]}};
    for (const auto& p : pairs) {
      const double err = std::fabs(p[0] - p[1]);
      double s = 0.0;
      if (!std::isfinite(p[0]) || !std::isfinite(err)) {
        s = std::numeric_limits<double>::infinity();
      } else if (err > 0.0) {
        s = p[2] > 0.0 ? err / (eps32 * p[2]) : std::numeric_limits<double>::infinity();
      }
      worst = std::fmax(worst, s);
    }
  }
  result.score = worst;
  if (!fits) {
    result.verdict = check_overflow;
    return result;
  }
  if (worst <= zoh_transfer_threshold) {
    result.verdict = check_fine;
    return result;
  }
  result.verdict = check_recomputed;
  for (int i = 0; i < n; ++i) {
    const float x = round_num[i] + 0.0f;
    const float y = round_den[i] + 0.0f;
    if (x != num[i] || std::signbit(x) != std::signbit(num[i])) result.changed |= 1 << (11 + i);
    if (y != den[i] || std::signbit(y) != std::signbit(den[i])) result.changed |= 1 << i;
    num[i] = x;
    den[i] = y;
  }
  den[n] = 1.0f;
  return result;
}

}  // namespace numeric
