// accuracy_design.cpp - double-precision checks of the design methods built on the library:
// how near a pair (M, v) is to one that is not controllable, the accurate pole-placement gain
// and the error of a 32-bit gain by the closed loop it gives, the truncated zero-order-hold
// series against the exact exponential, and the finite-horizon linear-quadratic gains by the
// Riccati difference equation in double.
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

// An orthonormal basis U of the states whose first r columns span the controllable subspace
// of (A, b), that of b, A b, ...: Arnoldi's process, each new vector orthogonalized twice,
// ends where A q_k lies in the span of the vectors before it to within 2^20 eps64 ||A||
// (2.3E-10 ||A||): an exactly uncontrollable pair leaves the rounding of double there, 100
// to 4000 eps64 ||A|| in the order-8 plants of the trust sweep, while the directions before
// it stood out by 1E-3 and more. A pair uncontrollable to within that (far below the rounding
// of its 32-bit elements) is taken as uncontrollable. The basis is then completed by the unit
// vectors that stand out most from it. Returns r; U = I when r = n.
int controllable_basis(const MatD& A, const VecD& b, MatD& U) {
  const auto n = A.rows();
  U = MatD::Identity(n, n);
  const double norm_b = b.norm();
  if (!(norm_b > 0.0)) return 0;
  MatD C(n, n);
  C.col(0) = b / norm_b;
  const double size = std::max(A.cwiseAbs().rowwise().sum().maxCoeff(), 1E-300);
  const double tol = std::ldexp(detail::eps64, 20) * size;
  auto orthogonalize = [&C](VecD& w, Eigen::Index k) {
    for (int pass = 0; pass < 2; ++pass) {
      for (Eigen::Index j = 0; j < k; ++j) w -= C.col(j).dot(w) * C.col(j);
    }
  };
  Eigen::Index r = 1;
  for (; r < n; ++r) {
    VecD w = A * C.col(r - 1);
    orthogonalize(w, r);
    const double norm_w = w.norm();
    if (!(norm_w > tol)) break;
    C.col(r) = w / norm_w;
  }
  if (r == n) return static_cast<int>(n);
  for (Eigen::Index k = r; k < n; ++k) {
    VecD best;
    double best_norm = -1.0;
    for (Eigen::Index i = 0; i < n; ++i) {
      VecD w = VecD::Unit(n, i);
      orthogonalize(w, k);
      if (w.norm() > best_norm) {
        best_norm = w.norm();
        best = w;
      }
    }
    C.col(k) = best / best_norm;
  }
  U = C;
  return static_cast<int>(r);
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

namespace {

// The pair of a design in double: M = A or A', v = b, c' or (c A)'.
void design_pair(const Matrix& A, const Vector& w, PlacementPair pair, int n, MatD& M, VecD& v) {
  const MatD Ad = detail::to_double(A, n);
  const VecD wd = detail::to_double(w, n);
  if (pair == pair_feedback) {
    M = Ad;
    v = wd;
    return;
  }
  M = Ad.transpose();
  v = pair == pair_current ? VecD(Ad.transpose() * wd) : wd;
}

// The gain of Ackermann's formula for phi[0..n] in double (not rounded); false when K is
// singular.
template <class Coefficients>
bool placement_gain(const MatD& M, const VecD& v, const Coefficients& phi, int n, VecD& gain) {
  MatD K;
  VecD scale;
  if (!shifted_krylov(M, v, K, scale)) return false;
  // The last row of the inverse of the unscaled Krylov matrix: the gain that makes M - v g
  // take the polynomial a + phi - phi_n a (a the characteristic polynomial of M), the same
  // for the shifted pair as for M itself.
  const Eigen::PartialPivLU<MatD> lu(K.transpose());
  for (int i = 0; i < n; ++i) {
    if (lu.matrixLU()(i, i) == 0.0) return false;
  }
  const VecD last_row = lu.solve(VecD::Unit(n, n - 1)) * scale(n - 1);
  // phi(M) by Horner's rule.
  MatD P = static_cast<double>(phi[n]) * MatD::Identity(n, n);
  for (int k = n - 1; k >= 0; --k) P = P * M + static_cast<double>(phi[k]) * MatD::Identity(n, n);
  gain = P.transpose() * last_row;
  return gain.allFinite();
}

// max |p_j - d_j| of the closed loop M - v g over the scale of d, in units of the tolerance.
double closed_loop_error(const MatD& M, const VecD& v, const Poly& d, int n, const Vector& g) {
  MatD L = M;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) L(i, j) -= v(i) * static_cast<double>(g[j + 1]);
  }
  if (!L.allFinite()) return inf;
  double p[max_order + 1] = {};
  characteristic(L, p);
  double size = 0.0, error = 0.0;
  for (int j = 0; j <= n; ++j) size = std::max(size, std::fabs(static_cast<double>(d[j])));
  for (int j = 0; j < n; ++j) error = std::max(error, std::fabs(p[j] - d[j]));
  const double e = error / (result_tolerance * size);
  return std::isfinite(e) ? e : inf;
}

// The gain of an exactly uncontrollable pair (placement_gain finds its Krylov matrix singular):
// in the basis U of controllable_basis, M = [M1 M12; 0 M2] and v = [v1; 0] (the zeros made
// exact), and M - v g has the characteristic polynomial of M1 - v1 g1 times a2, that of M2,
// whatever the gain does on the uncontrollable states. So phi = a2 q + remainder: the gain
// places q on (M1, v1) and is 0 on the rest, g = [g1 0] U'; its closed loop misses phi by the
// remainder, which placement_error then judges (small where the requested equation has the
// uncontrollable modes among its roots). False when the pair is controllable to within the
// basis' tolerance, or the gain is not finite.
bool staircase_gain(const MatD& M, const VecD& v, const Poly& phi, int n, VecD& gain) {
  MatD U;
  const int r = controllable_basis(M, v, U);
  if (r == n) return false;
  const MatD Mt = U.transpose() * M * U;
  const int u = n - r;
  double a2[max_order + 1] = {};
  characteristic(Mt.bottomRightCorner(u, u), a2);
  // phi / a2 by long division, from the top: q of degree r (monic when phi is).
  double rest[max_order + 1] = {};
  for (int j = 0; j <= n; ++j) rest[j] = phi[j];
  double q[max_order + 1] = {};
  for (int k = r; k >= 0; --k) {
    q[k] = rest[k + u];
    for (int j = 0; j <= u; ++j) rest[k + j] -= q[k] * a2[j];
  }
  VecD g1 = VecD::Zero(r);
  if (r > 0) {
    const VecD vt = U.transpose() * v;
    if (!placement_gain(MatD(Mt.topLeftCorner(r, r)), VecD(vt.head(r)), q, r, g1)) return false;
  }
  VecD gt = VecD::Zero(n);
  gt.head(r) = g1;
  gain = U * gt;
  return gain.allFinite();
}

}  // namespace

namespace {

// The gain of a method (placement_gain, staircase_gain) for the pair of A and w, rounded to
// 32-bit; false where the method finds none or an element does not fit (g not written).
using GainMethod = bool (*)(const MatD&, const VecD&, const Poly&, int, VecD&);
bool rounded_gain(const Matrix& A, const Vector& w, PlacementPair pair, const Poly& phi, int n,
                  GainMethod method, Vector& g) {
  if (!finite_data(A, w, n)) return false;
  MatD M;
  VecD v, gain;
  design_pair(A, w, pair, n, M, v);
  if (!method(M, v, phi, n, gain)) return false;
  Vector out{};
  for (int j = 0; j < n; ++j) {
    if (!detail::to_float(gain(j), out[j + 1])) return false;
  }
  for (int j = 1; j <= n; ++j) g[j] = out[j] + 0.0f;
  return true;
}

}  // namespace

bool accurate_placement_gain(const Matrix& A, const Vector& w, PlacementPair pair, const Poly& phi,
                             int n, Vector& g) {
  return rounded_gain(A, w, pair, phi, n, placement_gain<Poly>, g);
}

bool fixed_modes_gain(const Matrix& A, const Vector& w, PlacementPair pair, const Poly& phi, int n,
                      Vector& g) {
  return rounded_gain(A, w, pair, phi, n, staircase_gain, g);
}

double placement_error(const Matrix& A, const Vector& w, PlacementPair pair, const Poly& d, int n,
                       const Vector& g) {
  if (!finite_data(A, w, n) || !detail::finite_vector(g, n)) return inf;
  MatD M;
  VecD v;
  design_pair(A, w, pair, n, M, v);
  return closed_loop_error(M, v, d, n, g);
}

double nearest_placing_gain(const Matrix& A, const Vector& w, PlacementPair pair, const Poly& d,
                            int n, Vector& g) {
  if (!finite_data(A, w, n) || !detail::finite_vector(g, n)) return inf;
  MatD M;
  VecD v;
  design_pair(A, w, pair, n, M, v);
  double best = closed_loop_error(M, v, d, n, g);
  for (int pass = 0; pass < 3 && best > 1.0; ++pass) {
    bool moved = false;
    for (int j = 1; j <= n; ++j) {
      for (const float toward : {INFINITY, -INFINITY}) {
        Vector trial = g;
        trial[j] = std::nextafter(g[j], toward);
        const double e = closed_loop_error(M, v, d, n, trial);
        if (e < best) {
          best = e;
          g = trial;
          moved = true;
        }
      }
    }
    if (!moved) break;
  }
  return best;
}

// [SECTION] Zero-order-hold series

namespace {

// The type of hold_exponential's matrices, so that the products of long double are built once.
using MatL = detail::MatAug<long double>;

// The series of P terms as zoh_discretize nests it, in long double, beside the same series on
// |F| T (a bound of the sizes its sums add up): W = I + (T/m) F W for m = P-1 down to 2,
// W = T W, A = I + F W, b = W g.
void nested_series(const Matrix& F, const Vector& g, float T, int n, float P, MatL& A, MatL& b,
                   double& size) {
  MatL Fl(n, n), Fa(n, n), gl(n, 1), ga(n, 1);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      Fl(i, j) = F[i + 1][j + 1];
      Fa(i, j) = std::fabs(F[i + 1][j + 1]);
    }
    gl(i, 0) = g[i + 1];
    ga(i, 0) = std::fabs(g[i + 1]);
  }
  const long double Tl = T;
  MatL W = MatL::Identity(n, n), Wa = W;
  const double terms = std::fmin(static_cast<double>(P), static_cast<double>(zoh_max_terms));
  for (double m = terms - 1; m >= 2; m -= 1) {
    W = MatL::Identity(n, n) + (Fl * W) * (Tl / static_cast<long double>(m));
    Wa = MatL::Identity(n, n) + (Fa * Wa) * (Tl / static_cast<long double>(m));
  }
  W *= Tl;
  Wa *= Tl;
  A = MatL::Identity(n, n) + Fl * W;
  b = W * gl;
  const MatL Aa = MatL::Identity(n, n) + Fa * Wa, ba = Wa * ga;
  size = static_cast<double>(std::max(Aa.maxCoeff(), ba.maxCoeff()));
}

// A bound of the remainder of the scalar series of r beyond its first P terms, r^P/P! over
// (1 - r/(P+1)); infinite unless r < P + 1.
double series_remainder(double r, double P) {
  if (!(r < P + 1)) return inf;
  double term = 1;
  for (int k = 1; k <= static_cast<int>(P); ++k) term *= r / k;
  return term / (1 - r / (P + 1));
}

}  // namespace

CheckResult check_series_model(const Matrix& F, const Vector& g, float T, int n, float P, Matrix& A,
                               Vector& b) {
  CheckResult result{};
  if (!finite_data(F, g, n) || !std::isfinite(T) || !std::isfinite(P)) {
    result.verdict = check_bad_input;
    return result;
  }
  MatD Ae;
  VecD be;
  float fits = 0.0f;
  if (!detail::exact_zoh(detail::to_double(F, n), detail::to_double(g, n), T, Ae, be) ||
      !detail::to_float(std::max(Ae.cwiseAbs().maxCoeff(), be.cwiseAbs().maxCoeff()), fits)) {
    result.verdict = check_overflow;
    return result;
  }
  const double sA = Ae.cwiseAbs().maxCoeff(), sb = be.cwiseAbs().maxCoeff();
  double worst = 0.0;
  bool agree = true;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      agree = result_agrees(A[i + 1][j + 1], Ae(i, j), sA) && agree;
      worst = std::max(worst, std::fabs(A[i + 1][j + 1] - Ae(i, j)) / sA);
    }
    agree = result_agrees(b[i + 1], be(i), sb) && agree;
    if (sb > 0.0) worst = std::max(worst, std::fabs(b[i + 1] - be(i)) / sb);
  }
  result.score = std::isfinite(worst) ? worst / result_tolerance : inf;
  if (agree) return result;
  // Are P terms enough? For a whole P the remainder of the series bounds its truncation.
  const double r = (detail::to_double(F, n).cwiseAbs().rowwise().sum().maxCoeff()) * T;
  const double gn = detail::to_double(g, n).cwiseAbs().maxCoeff() * T;
  const double want = 0.1 * result_tolerance;
  bool enough = false;
  if (P == std::floor(P) && P >= 1) {
    const double terms = std::fmin(P, zoh_max_terms);
    enough = series_remainder(r, terms) <= want * sA &&
             gn * series_remainder(r, terms - 1) / terms <= want * std::max(sb, 1E-300);
  }
  if (!enough) {
    // The series itself, in long double, against the exact model, where its rounding allows.
    MatL As, bs;
    double size = 0.0;
    nested_series(F, g, T, n, P, As, bs, size);
    const double rounding = 4.0 * n * std::fmin(P, zoh_max_terms) *
                            static_cast<double>(std::numeric_limits<long double>::epsilon()) * size;
    if (rounding <= want * std::min(sA, sb > 0.0 ? sb : sA)) {
      enough = true;
      for (int i = 0; i < n && enough; ++i) {
        for (int j = 0; j < n; ++j) {
          if (std::fabs(static_cast<double>(As(i, j)) - Ae(i, j)) > 0.5 * result_tolerance * sA) {
            enough = false;
          }
        }
        if (std::fabs(static_cast<double>(bs(i, 0)) - be(i)) > 0.5 * result_tolerance * sb) {
          enough = false;
        }
      }
    }
  }
  if (!enough) {
    result.verdict = check_uncertain;
    return result;
  }
  result.verdict = check_recomputed;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) A[i + 1][j + 1] = static_cast<float>(Ae(i, j)) + 0.0f;
    b[i + 1] = static_cast<float>(be(i)) + 0.0f;
  }
  return result;
}

// [SECTION] Linear-quadratic gains

namespace {

// Rounds a gain to 32-bit (and keeps it in double where asked); false when an element does
// not fit.
bool round_gain(const RowD& f, int n, Vector& out, GainValues* value) {
  out = Vector{};
  for (int j = 0; j < n; ++j) {
    if (!detail::to_float(f(j), out[j + 1])) return false;
    out[j + 1] = out[j + 1] + 0.0f;
    if (value != nullptr) (*value)[static_cast<size_t>(j + 1)] = f(j);
  }
  return true;
}

}  // namespace

int accurate_lq_gains(const Matrix& A, const Vector& b, const Matrix& Q, float R, const Matrix& H,
                      int n, int N, Vector gains[2], GainValues* values) {
  if (!finite_data(A, b, n) || N < 1) return -1;
  const int blocks = N >= 2 ? 2 : 1;
  const MatD Ad = detail::to_double(A, n);
  const VecD bd = detail::to_double(b, n);
  // The states in the basis U of controllable_basis: A = [M A12; 0 A22], b = [beta; 0], the
  // zeros made exact (an uncontrollable pair stays so however U rounds). The gains see P only
  // through Z = P [I; 0], its first r columns (P b and P A b, ... lie there), while P grows
  // without bound along an uncontrollable unstable mode: the sweep keeps Z alone,
  //   f = (Z beta)' A / (R + beta'Z_r beta),   Z <- Q [I; 0] + A'Z M - A'(Z beta) f_r,
  // Z_r its top r x r block, kept symmetric at every step (so a rounding error decays with
  // the closed loop). A controllable pair has U = I and Z = P.
  MatD U;
  const int r = controllable_basis(Ad, bd, U);
  if (r == 0) {
    // b = 0: no control; every gain is 0.
    for (int k = 0; k < blocks; ++k) gains[k] = Vector{};
    return blocks;
  }
  MatD At = U.transpose() * Ad * U;
  VecD bt = U.transpose() * bd;
  const MatD Qt = U.transpose() * detail::to_double(Q, n) * U;
  const MatD Ht = U.transpose() * detail::to_double(H, n) * U;
  At.bottomLeftCorner(n - r, r).setZero();
  bt.tail(n - r).setZero();
  const MatD M = At.topLeftCorner(r, r);
  const VecD beta = bt.head(r);
  const MatD Qr = Qt.leftCols(r);
  MatD Z = Ht.leftCols(r);
  const double Rd = R;
  int count = 0;
  for (int s = N - 1; s >= 0; --s) {
    const VecD Pb = Z * beta;
    const double sigma = Rd + beta.dot(Pb.head(r));
    const RowD ft = (Pb.transpose() * At) / sigma;
    MatD next = Qr + At.transpose() * Z * M - At.transpose() * Pb * ft.head(r);
    const MatD top = next.topRows(r);
    next.topRows(r) = 0.5 * (top + top.transpose());
    const RowD f = ft * U.transpose();
    if (!next.allFinite() || !f.allFinite()) return -1;
    const bool fixed = next == Z;
    Z = next;
    if (fixed && s > 1) {
      // The fixed point: the gains of s = 1 and s = 0 are this one.
      for (int k = 0; k < blocks; ++k) {
        if (!round_gain(f, n, gains[k], values != nullptr ? &values[k] : nullptr)) return -1;
      }
      return blocks;
    }
    if (s <= 1 && !round_gain(f, n, gains[count], values != nullptr ? &values[count] : nullptr)) {
      return -1;
    }
    if (s <= 1) ++count;
  }
  return count;
}

}  // namespace numeric
