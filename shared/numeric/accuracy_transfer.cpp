// accuracy_transfer.cpp - check_zoh_transfer: a pulse transfer function behind a zero-order
// hold judged against e^(MT) of the augmented matrix M = [F g; 0 0] by scaling and squaring
// in double, and the trace recursion in double; where it fails, the accurate coefficients
// rounded to 32-bit.
#include <Eigen/Eigenvalues>
#include <cmath>
#include <limits>

#include "numeric/accuracy_detail.h"

namespace numeric {

namespace detail {

void balance_scaling(MatD& F, VecD& d) {
  const int n = static_cast<int>(F.rows());
  d = VecD::Ones(n);
  for (int sweep = 0; sweep < 64; ++sweep) {
    bool done = true;
    for (int i = 0; i < n; ++i) {
      const double col = F.col(i).cwiseAbs().sum() - std::fabs(F(i, i));
      const double row = F.row(i).cwiseAbs().sum() - std::fabs(F(i, i));
      if (col == 0.0 || row == 0.0) continue;
      const int e = (std::ilogb(row) - std::ilogb(col)) / 2;
      if (e == 0) continue;
      const double f = std::ldexp(1.0, e);
      if ((col * f + row / f) >= 0.95 * (col + row)) continue;
      done = false;
      F.row(i) /= f;
      F.col(i) *= f;
      d(i) *= f;
    }
    if (done) break;
  }
}

// A column of far greater size than F T (a slow plant over a long T: ||F T|| = 0.1 beside
// ||g T|| = 1E+14) would call for so many halvings that e^(F T / 2^s) rounds to the identity
// and squaring it back keeps nothing of F. The scaling is exact: the column of e^(M T) is
// Gamma over the same power.
int input_column_shift(double norm_F, double norm_g) {
  if (!(norm_g > 0.0) || !std::isfinite(norm_g)) return 0;
  const double target = std::fmax(norm_F, 0.5);
  int k = 0;
  if (norm_g > target) k = std::ilogb(norm_g / target) + 1;
  return k;
}

bool exact_zoh(const MatD& F, const VecD& g, double T, MatD& Phi, VecD& Gamma) {
  const int n = static_cast<int>(F.rows());
  MatAug<double> E, G, P;
  if (!hold_exponential<double>(F, g, T, 0, E, G, &P)) return false;
  Phi = P.topLeftCorner(n, n);
  Gamma = G.col(0);
  return true;
}

}  // namespace detail

namespace {

using detail::inf;
using detail::MatD;
using detail::VecD;

// A diagonal similarity by powers of 2 (balance_scaling), kept as its scaling: F becomes
// D^-1 F D, g D^-1 g and c D, the same transfer function with e^(F T) of moderate elements (a
// companion form of widely spread poles has elements whose exponential overflows double
// otherwise).
void balance_state(MatD& F, VecD& g, VecD& c) {
  VecD d;
  detail::balance_scaling(F, d);
  g = g.cwiseQuotient(d);
  c = c.cwiseProduct(d);
}

// num[0..n-1] of c' adj(zI - Phi) Gamma, in S, through w = z - 1: E = Phi - I and Gamma by
// detail::hold_exponential (extra_halvings more than it needs), the adjoint in w, num_w[n-1-k] = c'
// N_k Gamma with N_0 = I, N_k = E N_(k-1) + den_w[n-k] I (den_w the characteristic polynomial of
// E), then num(z) = num_w(z - 1). A plant sampled fast has E of the size of F T and a numerator of
// the size of T^n: formed in z its terms would cancel from the size of the binomial coefficients.
template <class S>
bool shifted_num(const MatD& F, const VecD& g, const VecD& c, float T, int n, const S* den_w,
                 S* num, int extra_halvings = 0) {
  using MatS = detail::MatAug<S>;
  MatS En, Gamma;
  if (!detail::hold_exponential<S>(F, g, T, extra_halvings, En, Gamma)) return false;
  MatS cr(1, n), N = MatS::Identity(n, n);
  for (int i = 0; i < n; ++i) cr(0, i) = static_cast<S>(c(i));
  S w[max_order] = {};
  w[n - 1] = (cr * Gamma)(0, 0);
  for (int k = 1; k < n; ++k) {
    N = En * N;
    N.diagonal().array() += den_w[n - k];
    w[n - k - 1] = (cr * N * Gamma)(0, 0);
  }
  // num(z) = sum of w[j] (z - 1)^j.
  for (int i = 0; i < n; ++i) num[i] = 0;
  for (int j = 0; j < n; ++j) {
    S binom = 1;  // C(j, i) (-1)^(j - i), from i = j down
    for (int i = j; i >= 0; --i) {
      num[i] += w[j] * binom;
      binom = -binom * static_cast<S>(i) / static_cast<S>(j - i + 1);
    }
  }
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(static_cast<double>(num[i]))) return false;
  }
  return true;
}

// The eigenvalues e^(lambda T) of Phi and e^(lambda T) - 1 of Phi - I, lambda those of the
// balanced F by Hessenberg QR (e^x - 1 without the loss of a small x's digits against the 1).
// False when a value overflows.
bool hold_eigenvalues(const MatD& B, double T, detail::cplx* mu, detail::cplx* nu) {
  const int n = static_cast<int>(B.rows());
  const Eigen::EigenSolver<MatD> es(B, false);
  if (es.info() != Eigen::Success) return false;
  for (int j = 0; j < n; ++j) {
    const detail::cplx x = es.eigenvalues()(j) * T;
    mu[j] = std::exp(x);
    const double h = std::sin(0.5 * x.imag());
    nu[j] = detail::cplx(std::expm1(x.real()) * std::cos(x.imag()) - 2.0 * h * h,
                         std::exp(x.real()) * std::sin(x.imag()));
    if (!std::isfinite(std::abs(mu[j]))) return false;
  }
  return true;
}

// den[0..n-1] = det(zI - Phi) from the eigenvalues e^(lambda T) of Phi, lambda those of F
// (balanced, by Hessenberg QR): each factor is accurate relative to itself, so den is accurate
// relative to scale_den, the coefficients of prod (z + |e^(lambda T)|), even where the values
// span many decades (a fast lag beside an unstable pole). den_w: det(wI - (Phi - I)) in the
// same way. False when a value overflows.
bool accurate_den(const MatD& B, double T, double* den, double* scale_den, double* den_w) {
  const int n = static_cast<int>(B.rows());
  detail::cplx mu[max_order], nu[max_order];
  if (!hold_eigenvalues(B, T, mu, nu)) return false;
  detail::cplx c[max_order + 1];
  double a[max_order + 1];
  detail::poly_of_roots(mu, n, c, a);
  for (int i = 0; i < n; ++i) {
    den[i] = c[i].real();
    scale_den[i] = a[i];
  }
  detail::poly_of_roots(nu, n, c, a);
  for (int i = 0; i < n; ++i) den_w[i] = c[i].real();
  return true;
}

}  // namespace

CheckResult check_zoh_transfer(const Matrix& F, const Vector& g, const Vector& c, float T, int n,
                               Poly& num, Poly& den) {
  CheckResult result{};
  if (n < 1 || n > max_order || !std::isfinite(T) || !detail::finite_matrix(F, n) ||
      !detail::finite_vector(g, n) || !detail::finite_vector(c, n)) {
    result.verdict = check_bad_input;
    return result;
  }
  MatD Fd = detail::to_double(F, n);
  VecD gd = detail::to_double(g, n);
  VecD cd = detail::to_double(c, n);
  balance_state(Fd, gd, cd);
  double acc_num[max_order] = {}, acc_den[max_order] = {};
  double scale_den[max_order] = {}, den_w[max_order] = {};
  // Not finite (e^(M T) beyond double): no G(z) in 32-bit reals either.
  if (!accurate_den(Fd, T, acc_den, scale_den, den_w) ||
      !shifted_num<double>(Fd, gd, cd, T, n, den_w, acc_num)) {
    result.verdict = check_overflow;
    return result;
  }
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
  // How well double itself fixes the numerator: the same recursion in long double, with
  // e^(M T) formed again there (den_w, from the eigenvalues in double, is the one input the
  // runs share: eigenvalues in long double, 27 KB of the browser's module, changed no verdict
  // of the trust sweep); their difference, scaled down by the ratio of the epsilons, is the
  // error of the long double numerator, which is the reference where the two differ. The
  // error of one double run may be far below its like by chance (by 36 times in a plant whose
  // numerator cancels from 1E+15 to 1.8 over a long T): a second run in double with one
  // halving more gives a second sample of it, and the larger difference counts.
  double acc_num2[max_order] = {};
  const bool second = shifted_num<double>(Fd, gd, cd, T, n, den_w, acc_num2, 1);
  long double ld_num[max_order] = {};
  const double gain =
      static_cast<double>(std::numeric_limits<long double>::epsilon()) / detail::eps64;
  long double ld_den_w[max_order] = {};
  for (int i = 0; i < n; ++i) ld_den_w[i] = den_w[i];
  if (shifted_num<long double>(Fd, gd, cd, T, n, ld_den_w, ld_num)) {
    for (int i = 0; i < n; ++i) {
      const double ld = static_cast<double>(ld_num[i]);
      const double gap =
          second ? std::fmax(std::fabs(ld - acc_num[i]), std::fabs(ld - acc_num2[i])) : inf;
      result.spread = std::fmax(
          result.spread, size_num > 0.0 ? gap * gain / size_num : (gap > 0 ? detail::inf : 0.0));
    }
    if (result.spread > 0.0) {
      // Judge again against the long double numerator.
      worst = 0.0;
      agree = true;
      size_num = 0.0;
      for (int i = 0; i < n; ++i)
        size_num = std::fmax(size_num, std::fabs(static_cast<double>(ld_num[i])));
      for (int i = 0; i < n; ++i) {
        acc_num[i] = static_cast<double>(ld_num[i]);
        fits = detail::to_float(acc_num[i], round_num[i]) && fits;
        agree = result_agrees(num[i], acc_num[i], size_num) &&
                result_agrees(den[i], acc_den[i], size_den) && agree;
        const double e = std::fmax(std::fabs(num[i] - acc_num[i]) / size_num,
                                   std::fabs(den[i] - acc_den[i]) / size_den);
        worst = std::fmax(worst, std::isfinite(e) ? e / result_tolerance : inf);
      }
      result.score = worst;
    }
  } else {
    result.spread = detail::inf;
  }
  if (!fits) {
    result.verdict = check_overflow;
    return result;
  }
  if (agree) {
    result.verdict = check_fine;
    return result;
  }
  // Coefficients below the normal range of 32-bit reals lose digits in their rounding (a
  // numerator of the size of T^8 sampled fast): not shown to the tolerance either.
  bool representable = true;
  for (int i = 0; i < n; ++i) {
    representable = result_agrees(round_num[i], acc_num[i], size_num) &&
                    result_agrees(round_den[i], acc_den[i], size_den) && representable;
  }
  result.verdict =
      result.spread > 0.1 * result_tolerance || !representable ? check_uncertain : check_recomputed;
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
