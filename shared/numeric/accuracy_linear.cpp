// accuracy_linear.cpp - check_linear_system and check_inverse: the stored 32-bit system
// solved again in double by LU with partial pivoting (Eigen), refined with residuals formed
// in twice double precision, its componentwise condition number, and the verdict on the
// 32-bit result.
#include <Eigen/LU>
#include <algorithm>

#include "numeric/accuracy_detail.h"

namespace numeric {

namespace {

using detail::eps32;
using detail::eps64;
using detail::MatD;
using detail::VecD;

constexpr double inf = std::numeric_limits<double>::infinity();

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

bool finite_matrix(const Matrix& A, int n) {
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      if (!std::isfinite(A[i][j])) {
        return false;
      }
    }
  }
  return true;
}

// Relative error of the 32-bit values (largest element) against the double ones, in units
// of eps32 times the condition number.
double relative_score(double error, double size, double condition) {
  if (!std::isfinite(error)) {
    return inf;
  }
  if (size == 0.0) {
    return error == 0.0 ? 0.0 : inf;
  }
  return error / size / (eps32 * condition);
}

// The verdict once the score is known: condition above nearly_singular_condition first, then
// the threshold.
CheckVerdict verdict_for(double condition, double score) {
  if (condition > nearly_singular_condition) {
    return check_nearly_singular;
  }
  return score <= check_threshold ? check_fine : check_recomputed;
}

}  // namespace

CheckResult check_linear_system(const Matrix& A, const Vector& y, int n, float flag, Vector& x) {
  CheckResult result{};
  if (n < 1 || n > max_order || !finite_matrix(A, n)) {
    result.verdict = check_bad_input;
    return result;
  }
  for (int i = 1; i <= n; ++i) {
    if (!std::isfinite(y[i])) {
      result.verdict = check_bad_input;
      return result;
    }
  }
  Factored f;
  if (!factor(A, n, f)) {
    result.verdict = check_singular;
    result.condition = f.condition;
    result.score = flag != 0.0f ? 0.0 : inf;
    return result;
  }
  result.condition = f.condition;
  VecD yd(n);
  for (int i = 0; i < n; ++i) {
    yd(i) = y[i + 1];
  }
  const VecD xd = refined_solve(f.lu, f.M, yd);

  Vector shown{};
  for (int i = 1; i <= n; ++i) {
    if (!detail::to_float(xd(i - 1), shown[i])) {
      result.verdict = check_overflow;
      result.score = inf;
      return result;
    }
  }
  double error = 0.0;
  if (flag != 0.0f) {
    error = inf;  // called singular, but it is not
  } else {
    for (int i = 1; i <= n; ++i) {
      error = std::max(error, std::fabs(x[i] - xd(i - 1)));
      if (!std::isfinite(x[i])) error = inf;
    }
  }
  result.score = relative_score(error, xd.lpNorm<Eigen::Infinity>(), f.condition);
  result.verdict = verdict_for(f.condition, result.score);
  if (result.verdict != check_fine) {
    for (int i = 1; i <= n; ++i) {
      if (x[i] != shown[i] || std::signbit(x[i]) != std::signbit(shown[i])) {
        result.changed |= 1 << i;
      }
      x[i] = shown[i];
    }
  }
  return result;
}

CheckResult check_inverse(const Matrix& A, int n, float flag, Matrix& B) {
  CheckResult result{};
  if (n < 1 || n > max_order || !finite_matrix(A, n)) {
    result.verdict = check_bad_input;
    return result;
  }
  Factored f;
  if (!factor(A, n, f)) {
    result.verdict = check_singular;
    result.condition = f.condition;
    result.score = flag != 0.0f ? 0.0 : inf;
    return result;
  }
  result.condition = f.condition;
  Matrix shown{};
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      if (!detail::to_float(f.inverse(i - 1, j - 1), shown[i][j])) {
        result.verdict = check_overflow;
        result.score = inf;
        return result;
      }
    }
  }
  double error = 0.0;
  if (flag != 0.0f) {
    error = inf;
  } else {
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        error = std::max(error, std::fabs(B[i][j] - f.inverse(i - 1, j - 1)));
        if (!std::isfinite(B[i][j])) error = inf;
      }
    }
  }
  result.score = relative_score(error, f.inverse.cwiseAbs().maxCoeff(), f.condition);
  result.verdict = verdict_for(f.condition, result.score);
  if (result.verdict != check_fine) {
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        if (B[i][j] != shown[i][j] || std::signbit(B[i][j]) != std::signbit(shown[i][j])) {
          result.changed |= 1 << i;  // rows of the inverse that changed
        }
        B[i][j] = shown[i][j];
      }
    }
  }
  return result;
}

}  // namespace numeric
