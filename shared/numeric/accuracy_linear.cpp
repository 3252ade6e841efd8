// accuracy_linear.cpp - check_linear_system and check_inverse: the stored 32-bit system solved
// again, in double by LU with partial pivoting (Eigen) refined with residuals formed in twice
// double precision, and where double is not enough (a condition above wide_condition, or an
// exactly zero pivot in double) by the same steps in 384-bit reals; each shown element judged
// against that solution by result_agrees at the scale of the largest.
#include <Eigen/LU>
#include <algorithm>

#include "numeric/accuracy_detail.h"
#include "numeric/accuracy_wide.h"

namespace numeric {

namespace {

using detail::eps64;
using detail::inf;
using detail::MatD;
using detail::VecD;
using detail::Wider;

// Above this condition the double solution is left for the one in 384-bit reals: refinement
// with residuals of twice double precision gives the double nearest to the exact solution while
// the condition is well below 1/eps64 (4.5E+15); 1E+12 keeps a margin of three digits.
constexpr double wide_condition = 1E12;

// y - M x with every product and sum error carried along (Ogita, Rump and Oishi's Dot2:
// fma gives each product's rounding error exactly, two-sum each sum's), so the residual is
// as if formed in twice double precision and refinement converges to the double nearest to
// the exact solution for any condition number well below 1/eps64.
VecD exact_residual(const MatD& M, const VecD& x, const VecD& y) {
  const auto n = M.rows();
  VecD r(n);
  for (Eigen::Index i = 0; i < n; ++i) {
    double s = y(i);
    double c = 0.0;
    for (Eigen::Index j = 0; j < n; ++j) {
      const double p = -M(i, j) * x(j);
      const double product_error = std::fma(-M(i, j), x(j), -p);
      double sum_error = 0.0;
      detail::two_sum(s, p, s, sum_error);
      c += sum_error + product_error;
    }
    r(i) = s + c;
  }
  return r;
}

// The solution of M x = y: LU solve, then up to four steps of refinement.
VecD refined_solve(const Eigen::PartialPivLU<MatD>& lu, const MatD& M, const VecD& y) {
  VecD x = lu.solve(y);
  for (int step = 0; step < 4 && x.allFinite(); ++step) {
    const VecD dx = lu.solve(exact_residual(M, x, y));
    x += dx;
    if (dx.lpNorm<Eigen::Infinity>() <= eps64 * x.lpNorm<Eigen::Infinity>()) {
      break;
    }
  }
  return x;
}

// The same steps in 384-bit reals: LU with partial pivoting of the stored matrix (its 32-bit
// elements are exact), each solve refined twice with residuals in those reals. Each refined
// solution is the exact one to about 1E-115 times the condition.
struct WideLU {
  int n = 0;
  Wider A[max_order][max_order];   // the stored matrix
  Wider LU[max_order][max_order];  // its factors, rows exchanged as perm says
  int perm[max_order] = {};

  // False when a pivot is exactly 0.
  bool factor(const Matrix& M, int order) {
    n = order;
    for (int i = 0; i < n; ++i) {
      perm[i] = i;
      for (int j = 0; j < n; ++j) LU[i][j] = A[i][j] = detail::wide<Wider>(M[i + 1][j + 1]);
    }
    for (int k = 0; k < n; ++k) {
      int p = k;
      for (int i = k + 1; i < n; ++i) {
        if (abs(LU[i][k]) > abs(LU[p][k])) p = i;
      }
      if (LU[p][k] == 0) return false;
      if (p != k) {
        for (int j = 0; j < n; ++j) std::swap(LU[p][j], LU[k][j]);
        std::swap(perm[p], perm[k]);
      }
      for (int i = k + 1; i < n; ++i) {
        LU[i][k] /= LU[k][k];
        for (int j = k + 1; j < n; ++j) LU[i][j] -= LU[i][k] * LU[k][j];
      }
    }
    return true;
  }

  void lu_solve(const Wider* b, Wider* x) const {
    for (int i = 0; i < n; ++i) {
      x[i] = b[perm[i]];
      for (int j = 0; j < i; ++j) x[i] -= LU[i][j] * x[j];
    }
    for (int i = n - 1; i >= 0; --i) {
      for (int j = i + 1; j < n; ++j) x[i] -= LU[i][j] * x[j];
      x[i] /= LU[i][i];
    }
  }

  // x of A x = b, rounded to double; refined twice unless refine is false.
  void solve(const Wider* b, double* out, bool refine = true) const {
    Wider x[max_order], r[max_order], dx[max_order];
    lu_solve(b, x);
    for (int step = 0; step < (refine ? 2 : 0); ++step) {
      for (int i = 0; i < n; ++i) {
        r[i] = b[i];
        for (int j = 0; j < n; ++j) r[i] -= A[i][j] * x[j];
      }
      lu_solve(r, dx);
      for (int i = 0; i < n; ++i) x[i] += dx[i];
    }
    for (int i = 0; i < n; ++i) out[i] = detail::wide_to_double(x[i]);
  }
};

// The stored matrix and what the judgement needs of it: its inverse (to double accuracy) and
// its condition number for a change of each element relative to itself (what 32-bit rounding
// of the typed elements does), Skeel's || |A^-1| |A| || in the infinity norm: unlike the plain
// condition number it does not call a well-posed system with rows of very different sizes
// nearly singular (diag(1E-30, 1) has 1, not 1E+30), and it is at most the infinity-norm
// condition. Solutions come from the double factors while the condition is at most
// wide_condition, else from the 384-bit ones.
struct Factored {
  MatD M;
  Eigen::PartialPivLU<MatD> lu;
  MatD inverse;
  double condition = inf;
  bool wide = false;
  WideLU w;

  VecD solve(const VecD& y, bool refine = true) const {
    if (!wide) return refine ? refined_solve(lu, M, y) : VecD(lu.solve(y));
    Wider b[max_order];
    double x[max_order];
    for (int i = 0; i < w.n; ++i) b[i] = detail::wide<Wider>(y(i));
    w.solve(b, x, refine);
    VecD r(w.n);
    for (int i = 0; i < w.n; ++i) r(i) = x[i];
    return r;
  }
};

double skeel_condition(const MatD& inverse, const MatD& M) {
  return (inverse.cwiseAbs() * M.cwiseAbs()).rowwise().sum().maxCoeff();
}

// The inverse from the factors as they stand (refine false) or refined, and its condition.
void invert(Factored& f, int n, bool refine) {
  for (int j = 0; j < n; ++j) f.inverse.col(j) = f.solve(VecD::Unit(n, j), refine);
  f.condition = skeel_condition(f.inverse, f.M);
}

// False when A is singular as far as 384-bit reals can tell: an exactly zero pivot, or a
// condition above singular_condition (or not finite). Which factors serve is decided on the
// condition of the unrefined inverse: refinement is meaningless where the matrix is singular
// (it may even return moderate values for a column that has no solution).
bool factor(const Matrix& A, int n, Factored& f) {
  f.M = detail::to_double(A, n);
  f.lu.compute(f.M);
  bool regular = true;
  for (int i = 0; i < n; ++i) regular = regular && f.lu.matrixLU()(i, i) != 0.0;
  f.inverse.resize(n, n);
  if (regular) {
    invert(f, n, false);
    if (f.condition <= wide_condition) {
      invert(f, n, true);
      return true;
    }
  }
  f.wide = true;
  if (!f.w.factor(A, n)) {
    f.condition = inf;
    return false;
  }
  invert(f, n, false);
  if (!(f.condition <= singular_condition)) return false;
  invert(f, n, true);
  return f.condition <= singular_condition;
}

// The 32-bit results (n x m, the columns of a solution or an inverse) against the accurate
// ones. On any verdict but check_fine the shown values are replaced by the accurate ones
// rounded to 32-bit; bit i of changed is set when row i changed.
using MatF = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, 0, max_order, max_order>;

CheckResult judge(const Factored& f, float flag, const MatD& exact, MatF& shown) {
  CheckResult result{};
  result.condition = f.condition;
  MatF rounded(exact.rows(), exact.cols());
  const double scale = exact.cwiseAbs().maxCoeff();
  double error = flag != 0.0f ? inf : 0.0;  // a regular matrix called singular
  bool agree = flag == 0.0f;
  for (Eigen::Index i = 0; i < exact.rows(); ++i) {
    for (Eigen::Index j = 0; j < exact.cols(); ++j) {
      if (!detail::to_float(exact(i, j), rounded(i, j))) {
        result.verdict = check_overflow;
        result.score = inf;
        return result;
      }
      rounded(i, j) = rounded(i, j) + 0.0f;  // no -0
      if (flag == 0.0f) {
        const double e = std::fabs(shown(i, j) - exact(i, j));
        error = std::isfinite(e) ? std::max(error, e) : inf;
        agree = agree &&
                (shown(i, j) == rounded(i, j) || result_agrees(shown(i, j), exact(i, j), scale));
      }
    }
  }
  result.score = detail::tolerance_score(error, scale);
  if (agree) {
    result.verdict = check_fine;
    return result;
  }
  result.verdict =
      f.condition > nearly_singular_condition ? check_nearly_singular : check_recomputed;
  for (Eigen::Index i = 0; i < exact.rows(); ++i) {
    for (Eigen::Index j = 0; j < exact.cols(); ++j) {
      if (flag != 0.0f || shown(i, j) != rounded(i, j) ||
          std::signbit(shown(i, j)) != std::signbit(rounded(i, j))) {
        result.changed |= 1 << (i + 1);
      }
    }
  }
  shown = rounded;
  return result;
}

// Order in range and every element finite.
bool usable(const Matrix& A, int n) {
  return n >= 1 && n <= max_order && detail::finite_matrix(A, n);
}

}  // namespace

CheckResult check_linear_system(const Matrix& A, const Vector& y, int n, float flag, Vector& x) {
  CheckResult result{};
  result.verdict = check_bad_input;
  if (!usable(A, n) || !detail::finite_vector(y, n)) {
    return result;
  }
  MatF shown(n, 1);
  for (int i = 0; i < n; ++i) shown(i, 0) = x[i + 1];
  Factored f;
  if (!factor(A, n, f)) {
    return detail::singular_result(f.condition, flag);
  }
  result = judge(f, flag, f.solve(detail::to_double(y, n)), shown);
  for (int i = 0; i < n; ++i) {
    x[i + 1] = shown(i, 0);
  }
  return result;
}

CheckResult check_inverse(const Matrix& A, int n, float flag, Matrix& B) {
  CheckResult result{};
  result.verdict = check_bad_input;
  if (!usable(A, n)) {
    return result;
  }
  Factored f;
  if (!factor(A, n, f)) {
    return detail::singular_result(f.condition, flag);
  }
  MatF shown(n, n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      shown(i, j) = B[i + 1][j + 1];
    }
  }
  result = judge(f, flag, f.inverse, shown);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      B[i + 1][j + 1] = shown(i, j);
    }
  }
  return result;
}

}  // namespace numeric
