// accuracy_transfer.cpp - check_zoh_transfer: a pulse transfer function behind a zero-order
// hold judged against e^(MT) of the augmented matrix M = [F g; 0 0] by scaling and squaring
// in double, and the trace recursion in double; where it fails, the accurate coefficients
// rounded to 32-bit.
#include <Eigen/Eigenvalues>
#include <cmath>

#include "numeric/accuracy_detail.h"

namespace numeric {

namespace detail {

// The augmented matrix has one row and column more than the largest order.
using MatA = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, 0, max_order + 1, max_order + 1>;

constexpr int taylor_terms = 20;
// More halvings than any finite ||M T|| in double needs (2^1100 exceeds the largest double).
constexpr int max_squarings = 1100;

bool exact_zoh(const MatD& F, const VecD& g, double T, MatD& Phi, VecD& Gamma, int& s) {
  const int n = static_cast<int>(F.rows());
  MatA E = MatA::Zero(n + 1, n + 1);
  E.topLeftCorner(n, n) = F * T;
  E.topRightCorner(n, 1) = g * T;
  const double norm = E.cwiseAbs().rowwise().sum().maxCoeff();
  s = 0;
  if (!std::isfinite(norm)) return false;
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

}  // namespace detail

namespace {

using detail::eps32;
using detail::inf;
using detail::MatD;
using detail::VecD;

// den[0..n-1] = det(zI - Phi) from the eigenvalues e^(lambda T) of Phi, lambda those of F
// (balanced, by Hessenberg QR): each factor is accurate relative to itself, so den is accurate
// relative to scale_den, the coefficients of prod (z + |e^(lambda T)|), even where the values
// span many decades (a fast lag beside an unstable pole). False when a value overflows.
bool accurate_den(const MatD& F, double T, double* den, double* scale_den) {
  const int n = static_cast<int>(F.rows());
  MatD B = F;
  detail::balance(B);
  Eigen::EigenSolver<MatD> es(B, false);
  if (es.info() != Eigen::Success) return false;
  detail::cplx mu[max_order];
  for (int j = 0; j < n; ++j) {
    mu[j] = std::exp(es.eigenvalues()(j) * T);
    if (!std::isfinite(mu[j].real()) || !std::isfinite(mu[j].imag())) return false;
  }
  detail::cplx c[max_order + 1];
  double a[max_order + 1];
  detail::poly_of_roots(mu, n, c, a);
  for (int i = 0; i < n; ++i) {
    den[i] = c[i].real();
    scale_den[i] = a[i];
  }
  return true;
}

// num[0..n-1] of c' adj(zI - Phi) Gamma: num[n-1-k] = c' M_k Gamma with M_0 = I and
// M_k = Phi M_(k-1) + den[n-k] I. With absolute = true the same on |Phi|, |Gamma|, |c| and
// |den|: the sizes of the terms that any evaluation of each coefficient adds up.
void adjoint_num(const MatD& Phi, const VecD& Gamma, const VecD& c, const double* den,
                 bool absolute, double* num) {
  const int n = static_cast<int>(Phi.rows());
  MatD M = MatD::Identity(n, n);
  num[n - 1] = c.dot(Gamma);
  for (int k = 1; k < n; ++k) {
    M = Phi * M;
    M.diagonal().array() += absolute ? std::fabs(den[n - k]) : den[n - k];
    num[n - k - 1] = (c.transpose() * M * Gamma).value();
  }
}

}  // namespace

CheckResult check_zoh_transfer(const Matrix& F, const Vector& g, const Vector& c, float T, int n,
                               Poly& num, Poly& den, int* halvings) {
  CheckResult result{};
  if (halvings != nullptr) *halvings = 0;
  if (n < 1 || n > max_order || !std::isfinite(T) || !detail::finite_matrix(F, n) ||
      !detail::finite_vector(g, n) || !detail::finite_vector(c, n)) {
    result.verdict = check_bad_input;
    return result;
  }
  const MatD Fd = detail::to_double(F, n);
  const VecD gd = detail::to_double(g, n);
  const VecD cd = detail::to_double(c, n);
  MatD Phi(n, n);
  VecD Gamma(n);
  int s = 0;
  double acc_num[max_order] = {}, acc_den[max_order] = {};
  double scale_num[max_order] = {}, scale_den[max_order] = {};
  const bool exact = detail::exact_zoh(Fd, gd, T, Phi, Gamma, s);
  if (halvings != nullptr) *halvings = s;
  if (!exact || !accurate_den(Fd, T, acc_den, scale_den)) {
    result.verdict = check_overflow;
    return result;
  }
  adjoint_num(Phi, Gamma, cd, acc_den, false, acc_num);
  adjoint_num(Phi.cwiseAbs(), Gamma.cwiseAbs(), cd.cwiseAbs(), acc_den, true, scale_num);
  // The two results and their scales: num at its largest accurate coefficient, den with its
  // leading 1.
  double size_num = 0.0, size_den = 1.0;
  for (int i = 0; i < n; ++i) {
    size_num = std::fmax(size_num, std::fabs(acc_num[i]));
    size_den = std::fmax(size_den, std::fabs(acc_den[i]));
  }
  float round_num[max_order] = {}, round_den[max_order] = {};
  double worst = 0.0;
  bool fits = true, agree = true;
  for (int i = 0; i < n; ++i) {
    fits = detail::to_float(acc_num[i], round_num[i]) && fits;
    fits = detail::to_float(acc_den[i], round_den[i]) && fits;
    const double pairs[2][3] = {{num[i], acc_num[i], size_num}, {den[i], acc_den[i], size_den}};
    for (const auto& p : pairs) {
      agree = result_agrees(p[0], p[1], p[2]) && agree;
      const double err = std::fabs(p[0] - p[1]);
      if (!std::isfinite(err)) {
        worst = inf;
      } else if (err > 0.0) {
        worst = std::fmax(worst, p[2] > 0.0 ? err / (result_tolerance * p[2]) : inf);
      }
    }
  }
  result.score = worst;
  // How well double itself fixes the numerator: Phi and Gamma carry errors of about
  // eps64 (s + n) times their largest element in every element (the squarings), which the
  // adjoint's recursion may amplify; measured by rerunning it on two such perturbations.
  const double size = (s + n) * detail::eps64;
  for (int pattern = 0; pattern < 2; ++pattern) {
    MatD P = Phi;
    VecD G = Gamma;
    const double big_phi = Phi.cwiseAbs().maxCoeff(), big_gamma = Gamma.cwiseAbs().maxCoeff();
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        P(i, j) += ((i + j * (pattern + 1)) % 2 == 0 ? 1 : -1) * size * big_phi;
      }
      G(i) += (i % 2 == pattern ? 1 : -1) * size * big_gamma;
    }
    double moved[max_order] = {};
    adjoint_num(P, G, cd, acc_den, false, moved);
    for (int i = 0; i < n; ++i) {
      const double uncertainty = std::fabs(moved[i] - acc_num[i]) + detail::eps64 * scale_num[i];
      if (uncertainty > 0.0) {
        result.spread =
            std::fmax(result.spread, size_num > 0.0 ? uncertainty / size_num : detail::inf);
      }
    }
  }
  if (!fits) {
    result.verdict = check_overflow;
    return result;
  }
  if (agree) {
    result.verdict = check_fine;
    return result;
  }
  result.verdict =
      result.spread > 0.1 * result_tolerance ? check_uncertain : check_recomputed;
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
