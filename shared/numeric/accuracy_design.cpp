// accuracy_design.cpp - double-precision checks of the design methods built on the library:
// how near a pair (M, v) is to one that is not controllable, the accurate pole-placement gain
// and the score of a 32-bit gain by the closed loop it gives, the error of the truncated
// zero-order-hold series against the exact exponential, and the finite-horizon
// linear-quadratic gains by the Riccati difference equation in double.
//
// [SECTION] Characteristic polynomials
// [SECTION] Pole placement
// [SECTION] Zero-order-hold series
// [SECTION] Linear-quadratic gains
#include <Eigen/Eigenvalues>
#include <Eigen/LU>
#include <algorithm>

#include "numeric/accuracy_detail.h"

namespace numeric {

namespace {

using detail::eps32;
using detail::inf;
using detail::MatD;
using detail::VecD;

// A gain row (fixed largest size, on the stack).
using RowD = Eigen::Matrix<double, 1, Eigen::Dynamic, Eigen::RowMajor, 1, max_order>;

// Order in range, and every element of M and v finite.
bool finite_data(const Matrix& M, const Vector& v, int n) {
  return n >= 1 && n <= max_order && detail::finite_matrix(M, n) && detail::finite_vector(v, n);
}

// [SECTION] Characteristic polynomials

// det(zI - M) in ascending coefficients c[0..n] (c[n] = 1): the orthogonal reduction of M to
// upper Hessenberg form H, then La Budde's recursion over the leading submatrices of H,
//   p_k(z) = (z - h_kk) p_(k-1)(z) - sum over i < k of h_ik h_(i+1,i) ... h_(k,k-1) p_(i-1)(z),
// which forms no power of M, so the coefficients are those of a matrix within a few eps64
// of M.
void characteristic(const MatD& M, double* c) {
  const int n = static_cast<int>(M.rows());
  const Eigen::HessenbergDecomposition<MatD> hd(M);
  const MatD H = hd.matrixH();
  auto h = [&H](int r, int s) { return H(r - 1, s - 1); };  // 1-based
  double p[max_order + 1][max_order + 1] = {};
  p[0][0] = 1.0;
  for (int k = 1; k <= n; ++k) {
    for (int j = 0; j < k; ++j) {
      p[k][j + 1] += p[k - 1][j];
      p[k][j] -= h(k, k) * p[k - 1][j];
    }
    double beta = 1.0;
    for (int i = k - 1; i >= 1; --i) {
      beta *= h(i + 1, i);
      const double t = h(i, k) * beta;
      for (int j = 0; j < i; ++j) p[k][j] -= t * p[i - 1][j];
    }
  }
  for (int j = 0; j <= n; ++j) c[j] = p[n][j];
}

// [SECTION] Pole placement

// The Krylov matrix of the shifted pair (M - sigma I, v), sigma the mean eigenvalue (the trace
// over n), its columns scaled to a largest magnitude of 1; col_scale(j) is the factor of
// column j. The shift takes away the identity that dominates a sampled plant's A = I + FT, so
// the columns are as independent as the pair itself; false when a column is 0 (the Krylov
// space is smaller than n: the pair is not controllable).
bool shifted_krylov(const MatD& M, const VecD& v, MatD& K, VecD& col_scale) {
  const auto n = M.rows();
  const MatD S = M - (M.trace() / static_cast<double>(n)) * MatD::Identity(n, n);
  K.resize(n, n);
  col_scale.resize(n);
  VecD u = v;
  for (Eigen::Index j = 0; j < n; ++j) {
    if (j > 0) u = S * u;
    const double largest = u.cwiseAbs().maxCoeff();
    if (!(largest > 0.0) || !std::isfinite(largest)) return false;
    col_scale(j) = 1.0 / largest;
    K.col(j) = u * col_scale(j);
  }
  return true;
}

}  // namespace

double controllability_condition(const Matrix& M, const Vector& v, int n) {
  if (!finite_data(M, v, n)) return inf;
  MatD K;
  VecD scale;
  if (!shifted_krylov(detail::to_double(M, n), detail::to_double(v, n), K, scale)) return inf;
  const Eigen::PartialPivLU<MatD> lu(K);
  for (int i = 0; i < n; ++i) {
    if (lu.matrixLU()(i, i) == 0.0) return inf;
  }
  const double condition = (lu.inverse().cwiseAbs() * K.cwiseAbs()).rowwise().sum().maxCoeff();
  return std::isfinite(condition) ? condition : inf;
}

bool accurate_placement_gain(const Matrix& M, const Vector& v, const Poly& phi, int n, Vector& g) {
  if (!finite_data(M, v, n)) return false;
  const MatD Md = detail::to_double(M, n);
  MatD K;
  VecD scale;
  if (!shifted_krylov(Md, detail::to_double(v, n), K, scale)) return false;
  // The last row of the inverse of the unscaled Krylov matrix: the gain that makes M - v g
  // take the polynomial a + phi - phi_n a (a the characteristic polynomial of M), the same
  // for the shifted pair as for M itself.
  const Eigen::PartialPivLU<MatD> lu(K.transpose());
  for (int i = 0; i < n; ++i) {
    if (lu.matrixLU()(i, i) == 0.0) return false;
  }
  const VecD last_row = lu.solve(VecD::Unit(n, n - 1)) * scale(n - 1);
  // phi(M) by Horner's rule.
  MatD P = phi[n] * MatD::Identity(n, n);
  for (int k = n - 1; k >= 0; --k) P = P * Md + phi[k] * MatD::Identity(n, n);
  const VecD gain = P.transpose() * last_row;
  Vector out{};
  for (int j = 0; j < n; ++j) {
    if (!detail::to_float(gain(j), out[j + 1])) return false;
  }
  for (int j = 1; j <= n; ++j) g[j] = out[j] + 0.0f;
  return true;
}

double placement_score(const Matrix& M, const Vector& v, const Poly& d, int n, const Vector& g) {
  if (n < 1 || n > max_order) return inf;
  // The closed loop as the program forms it, element by element in 32-bit.
  MatD L(n, n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) L(i - 1, j - 1) = M[i][j] - v[i] * g[j];
  }
  const MatD Md = detail::to_double(M, n);
  if (!L.allFinite() || !Md.allFinite()) return inf;
  double p[max_order + 1] = {};
  double a[max_order + 1] = {};
  characteristic(L, p);
  characteristic(Md, a);
  double size = 0.0;
  for (int j = 0; j <= n; ++j)
    size = std::max({size, std::fabs(a[j]), std::fabs(static_cast<double>(d[j]))});
  double error = 0.0;
  for (int j = 0; j < n; ++j) error = std::max(error, std::fabs(p[j] - d[j]));
  const double score = error / (eps32 * size);
  return std::isfinite(score) ? score : inf;
}

// [SECTION] Zero-order-hold series

double zoh_series_error(const Matrix& F, const Vector& g, float T, int n, const Matrix& A,
                        const Vector& b) {
  if (!finite_data(F, g, n) || !std::isfinite(T) || !finite_data(A, b, n)) return inf;
  MatD Ae;
  VecD be;
  int halvings = 0;
  if (!detail::exact_zoh(detail::to_double(F, n), detail::to_double(g, n), T, Ae, be, halvings)) {
    return inf;
  }
  float fits = 0.0f;
  if (!detail::to_float(std::max(Ae.cwiseAbs().maxCoeff(), be.cwiseAbs().maxCoeff()), fits)) {
    return inf;
  }
  const double eA = (detail::to_double(A, n) - Ae).cwiseAbs().maxCoeff() / Ae.cwiseAbs().maxCoeff();
  const double b_size = be.cwiseAbs().maxCoeff();
  const double b_error = (detail::to_double(b, n) - be).cwiseAbs().maxCoeff();
  const double eb = b_size > 0.0 ? b_error / b_size : (b_error == 0.0 ? 0.0 : inf);
  const double error = std::max(eA, eb) / eps32;
  return std::isfinite(error) ? error : inf;
}

// [SECTION] Linear-quadratic gains

int accurate_lq_gains(const Matrix& A, const Vector& b, const Matrix& Q, float R, const Matrix& H,
                      int n, int N, Vector gains[2]) {
  if (!finite_data(A, b, n) || N < 1) return -1;
  const MatD Ad = detail::to_double(A, n);
  const MatD Qd = detail::to_double(Q, n);
  const VecD bd = detail::to_double(b, n);
  const double Rd = R;
  MatD P = detail::to_double(H, n);
  int count = 0;
  for (int s = N - 1; s >= 0; --s) {
    const VecD Pb = P * bd;
    const double sigma = Rd + bd.dot(Pb);
    const RowD f = (Pb.transpose() * Ad) / sigma;
    // Joseph's form keeps P symmetric and positive semidefinite.
    const MatD C = Ad - bd * f;
    P = Qd + f.transpose() * Rd * f + C.transpose() * P * C;
    P = 0.5 * (P + P.transpose());
    if (!P.allFinite()) return -1;
    if (s <= 1) {
      Vector& out = gains[count++];
      out = Vector{};
      for (int j = 0; j < n; ++j) {
        if (!detail::to_float(f(j), out[j + 1])) return -1;
        out[j + 1] = out[j + 1] + 0.0f;
      }
    }
  }
  return count;
}

}  // namespace numeric
