// numeric_test_helpers.h - what the numeric test binaries share: 1-based vectors and
// matrices and ascending polynomials written as lists in the tests' tables.
#pragma once

#include <initializer_list>

#include "numeric/numeric.h"

namespace numeric_test {

using numeric::Matrix;
using numeric::Poly;
using numeric::Vector;

// Coefficients a[0], a[1], ... in ascending powers.
inline Poly poly(std::initializer_list<float> coefficients) {
  Poly a{};
  int i = 0;
  for (float c : coefficients) {
    a[i++] = c;
  }
  return a;
}

// Elements v[1], v[2], ...; v[0] is not used.
inline Vector vec(std::initializer_list<float> values) {
  Vector v{};
  int i = 1;
  for (float x : values) {
    v[i++] = x;
  }
  return v;
}

// Rows A[1], A[2], ..., each from column 1.
inline Matrix mat(std::initializer_list<std::initializer_list<float>> rows) {
  Matrix A{};
  int i = 1;
  for (auto row : rows) {
    int j = 1;
    for (float x : row) {
      A[i][j++] = x;
    }
    ++i;
  }
  return A;
}

// The leading n x n block of a 0-based fixture array, moved to indices 1..n.
template <int N>
Matrix mat_from(const float (&rows)[N][N], int n) {
  Matrix A{};
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      A[i + 1][j + 1] = rows[i][j];
    }
  }
  return A;
}

// dx/dt = F x + g u for a chain of n identical lags 1/(s + 1) (F lower bidiagonal, -1 on its
// diagonal and 1 below it, g = e1), sampled with T and eleven terms: A is lower triangular
// with e^-T, as the series gives it, n times on its diagonal.
inline void chain_of_lags(int n, float T, Matrix& A, Vector& b) {
  Matrix F{};
  Vector g{};
  for (int i = 1; i <= n; ++i) {
    F[i][i] = -1.0f;
    if (i > 1) F[i][i - 1] = 1.0f;
  }
  g[1] = 1.0f;
  numeric::zoh_discretize(F, g, T, n, 11.0f, A, b);
}

}  // namespace numeric_test
