// accuracy_linear.cpp - check_linear_system and check_inverse: the stored 32-bit system
// solved again in double by LU with partial pivoting (Eigen), refined with residuals formed
// in twice double precision, its componentwise condition number, and the verdict on the
// 32-bit result.
#include <Eigen/LU>
#include <algorithm>

#include "numeric/accuracy_detail.h"

namespace numeric {

namespace {

using detail::eps64;
using detail::inf;
using detail::MatD;
using detail::VecD;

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
      const double t = s + p;
      const double bp = t - s;
      const double sum_error = (s - (t - bp)) + (p - bp);
      s = t;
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

// The stored matrix in double, its LU factors, its refined inverse and its condition number
// for a change of each element relative to itself (what 32-bit rounding of the typed
// elements does), Skeel's || |A^-1| |A| || in the infinity norm: unlike the plain condition
// number it does not call a well-posed system with rows of very different sizes nearly
// singular (diag(1E-30, 1) has 1, not 1E+30), and it is at most the infinity-norm condition.
// False when A is singular as far as double precision can tell (an exactly zero pivot, or a
// condition number above singular_condition).
struct Factored {
  MatD M;
  Eigen::PartialPivLU<MatD> lu;
  MatD inverse;
  double condition = inf;
};

bool factor(const Matrix& A, int n, Factored& f) {
  f.M = detail::to_double(A, n);
  f.lu.compute(f.M);
  for (int i = 0; i < n; ++i) {
    if (f.lu.matrixLU()(i, i) == 0.0) {
      return false;
    }
  }
  f.inverse.resize(n, n);
  for (int j = 0; j < n; ++j) {
    f.inverse.col(j) = refined_solve(f.lu, f.M, VecD::Unit(n, j));
  }
  f.condition = (f.inverse.cwiseAbs() * f.M.cwiseAbs()).rowwise().sum().maxCoeff();
  return std::isfinite(f.condition) && f.condition <= singular_condition;
}

// The 32-bit results (n x m, the columns of a solution or an inverse) against the double
// ones: the score is the largest element error over the largest element, in units of eps32
// times the condition. On any verdict but check_fine the shown values are replaced by the
// double ones rounded to 32-bit; bit i of changed is set when row i changed.
using MatF = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, 0, max_order, max_order>;

CheckResult judge(const Factored& f, float flag, const MatD& exact, MatF& shown) {
  CheckResult result{};
  result.condition = f.condition;
  MatF rounded(exact.rows(), exact.cols());
  double error = flag != 0.0f ? inf : 0.0;  // a regular matrix called singular
  for (Eigen::Index i = 0; i < exact.rows(); ++i) {
    for (Eigen::Index j = 0; j < exact.cols(); ++j) {
      if (!detail::to_float(exact(i, j), rounded(i, j))) {
        result.verdict = check_overflow;
        result.score = inf;
        return result;
      }
      if (flag == 0.0f) {
        const double e = std::fabs(shown(i, j) - exact(i, j));
        error = std::isfinite(e) ? std::max(error, e) : inf;
      }
    }
  }
  result.score = detail::relative_score(error, exact.cwiseAbs().maxCoeff(), f.condition);
  if (f.condition > nearly_singular_condition) {
    result.verdict = check_nearly_singular;
  } else {
    result.verdict = result.score <= check_threshold ? check_fine : check_recomputed;
  }
  if (result.verdict != check_fine) {
    for (Eigen::Index i = 0; i < exact.rows(); ++i) {
      for (Eigen::Index j = 0; j < exact.cols(); ++j) {
        if (shown(i, j) != rounded(i, j) ||
            std::signbit(shown(i, j)) != std::signbit(rounded(i, j))) {
          result.changed |= 1 << (i + 1);
        }
      }
    }
    shown = rounded;
  }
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
  if (!usable(A, n)) {
    return result;
  }
  VecD yd(n);
  MatF shown(n, 1);
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(y[i + 1])) {
      return result;
    }
    yd(i) = y[i + 1];
    shown(i, 0) = x[i + 1];
  }
  Factored f;
  if (!factor(A, n, f)) {
    return detail::singular_result(f.condition, flag);
  }
  result = judge(f, flag, refined_solve(f.lu, f.M, yd), shown);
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
