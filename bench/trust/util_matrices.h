// util_matrices.h - the classes of matrices of the linear-equation and inversion kinds of the
// trust sweep (orders 1 to 8, as the utility's screens take them): random, graded rows or
// columns, two-sided diagonal scalings (ill-conditioned in the usual sense, well-posed for a
// change of each element relative to itself), nearly singular (singular values down to
// 1E-12), exactly singular integer matrices, integer matrices of determinant +-1 with large
// elements (nearly singular in double, exactly regular), triangular ones whose elimination is
// exact, and elements near the largest and the smallest real.
#pragma once

#include <Eigen/Dense>
#include <cmath>
#include <cstdio>
#include <random>

#include "numeric/numeric.h"
#include "trust_sweep.h"
#include "util_arith.h"

namespace trust::util_matrices {

using numeric::Matrix;

inline const char* const classes[] = {
    "random",          "graded rows",         "graded columns", "two-sided scaling",
    "nearly singular", "singular (integers)", "det 1 integers", "triangular",
    "extreme scales",
};
constexpr int class_count = sizeof classes / sizeof classes[0];

// A matrix of class cls and order n (1..8) into A[1..n][1..n].
inline void draw(int cls, int n, std::mt19937_64& rng, Matrix& A) {
  std::normal_distribution<double> N;
  std::uniform_real_distribution<double> U(0.0, 1.0);
  A = Matrix{};
  auto pow10 = [](double e) { return std::pow(10.0, e); };
  switch (cls) {
    case 0:  // random
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) A[i][j] = static_cast<float>(N(rng));
      break;
    case 1:  // graded rows
    case 2:  // graded columns
    {
      const double span = 20.0 * U(rng);
      for (int i = 1; i <= n; ++i) {
        const double s = pow10(span * (U(rng) - 0.5));
        for (int j = 1; j <= n; ++j) {
          const float v = static_cast<float>(N(rng) * s);
          (cls == 1 ? A[i][j] : A[j][i]) = v;
        }
      }
      break;
    }
    case 3: {  // D1 R D2
      double r[9], c[9];
      for (int i = 1; i <= n; ++i) {
        r[i] = pow10(16.0 * (U(rng) - 0.5));
        c[i] = pow10(16.0 * (U(rng) - 0.5));
      }
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) A[i][j] = static_cast<float>(r[i] * N(rng) * c[j]);
      break;
    }
    case 4:    // U diag(s) V'
    case 8: {  // the same near the largest or the smallest real
      Eigen::MatrixXd G(n, n), H(n, n);
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
          G(i, j) = N(rng);
          H(i, j) = N(rng);
        }
      const Eigen::MatrixXd Q1 = Eigen::HouseholderQR<Eigen::MatrixXd>(G).householderQ();
      const Eigen::MatrixXd Q2 = Eigen::HouseholderQR<Eigen::MatrixXd>(H).householderQ();
      const double k = cls == 4 ? 12.0 * U(rng) : 3.0 * U(rng);
      Eigen::MatrixXd S = Eigen::MatrixXd::Zero(n, n);
      for (int i = 0; i < n; ++i) S(i, i) = pow10(-k * i / std::max(n - 1, 1));
      const double scale =
          cls == 4 ? pow10(4.0 * (U(rng) - 0.5)) : (rng() % 2 == 0 ? 1E37 * pow10(U(rng)) : 1E-37);
      const Eigen::MatrixXd M = scale * (Q1 * S * Q2.transpose());
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) A[i][j] = static_cast<float>(M(i - 1, j - 1));
      break;
    }
    case 5: {  // small integers, the last row a combination of two others
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) A[i][j] = static_cast<float>(static_cast<int>(rng() % 19) - 9);
      if (n == 1) {
        A[1][1] = 0;
      } else {
        const int p = 1 + static_cast<int>(rng() % (n - 1));
        const int q = 1 + static_cast<int>(rng() % (n - 1));
        const float a = static_cast<float>(static_cast<int>(rng() % 5) - 2);
        const float b = static_cast<float>(static_cast<int>(rng() % 3) + 1);
        for (int j = 1; j <= n; ++j) A[n][j] = a * A[p][j] + b * A[q][j];
      }
      break;
    }
    case 6: {  // products of elementary integer matrices: determinant +-1, elements < 2^24
      Eigen::MatrixXd M = Eigen::MatrixXd::Identity(n, n);
      const double limit = pow10(3.0 + 4.0 * U(rng));
      for (int step = 0; step < 400 && n > 1; ++step) {
        const int i = static_cast<int>(rng() % n);
        int j = static_cast<int>(rng() % n);
        if (i == j) j = (j + 1) % n;
        const double f = static_cast<double>(static_cast<int>(rng() % 7) - 3);
        Eigen::MatrixXd T = M;
        T.row(i) += f * M.row(j);
        if (T.cwiseAbs().maxCoeff() > limit) continue;
        M = T;
      }
      if (n == 1) M(0, 0) = rng() % 2 == 0 ? 1 : -1;
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) A[i][j] = static_cast<float>(M(i - 1, j - 1));
      break;
    }
    case 7: {  // upper triangular, diagonal of order 1, large elements above it
      const double big = pow10(8.0 * U(rng));
      for (int i = 1; i <= n; ++i) {
        A[i][i] = static_cast<float>((rng() % 2 == 0 ? 1 : -1) * (0.5 + U(rng)));
        for (int j = i + 1; j <= n; ++j) A[i][j] = static_cast<float>(big * N(rng));
      }
      break;
    }
    default: break;
  }
}

// A right-hand side for class cls: normal elements, scaled with the matrix where its elements
// are near the largest real (so that the solution is of order 1).
inline void draw_rhs(int cls, int n, const Matrix& A, std::mt19937_64& rng, numeric::Vector& y) {
  std::normal_distribution<double> N;
  double scale = 1.0;
  if (cls == 8) {
    double big = 0;
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) big = std::fmax(big, std::fabs(A[i][j]));
    scale = big;
  }
  y = numeric::Vector{};
  for (int i = 1; i <= n; ++i) y[i] = static_cast<float>(N(rng) * scale);
}

// One case reported under its class, with what -v prints of it.
inline void report(Sweep& sweep, int cls, const Verdict& v, int n, double condition, float flag,
                   util::Shown shown) {
  char detail[160];
  std::snprintf(detail, sizeof detail, "n=%d condition %.3g flag %g shown %d", n, condition, flag,
                static_cast<int>(shown));
  sweep.report(classes[cls], v, detail);
}

}  // namespace trust::util_matrices
