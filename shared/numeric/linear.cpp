// linear.cpp - Gaussian elimination, Gauss-Jordan inversion, matrix and matrix-vector
// products, the polynomial product. Singularity is an exactly zero pivot. Standard library
// only.
#include <cmath>
#include <utility>

#include "numeric/numeric.h"

namespace numeric {

namespace {
bool order_ok(int n) { return n >= 1 && n <= max_order; }
}  // namespace

// Elimination works in place: A and y are overwritten, and their rows may be swapped. x is written
// only once every pivot has proved nonzero, so it keeps its old contents when flag comes back as
// 1.
void solve_linear_system(Matrix& A, Vector& y, Vector& x, int n, float& flag) {
  flag = 0.0f;
  if (!order_ok(n)) {
    flag = 1.0f;
    return;
  }
  for (int k = 1; k <= n - 1; ++k) {
    int piv = k;
    float big = std::fabs(A[k][k]);
    for (int i = k + 1; i <= n; ++i) {
      if (std::fabs(A[i][k]) > big) {
        big = std::fabs(A[i][k]);
        piv = i;
      }
    }
    if (piv != k) {
      // Columns left of k are already zero in both rows, so the swap can start at k.
      for (int j = k; j <= n; ++j) {
        std::swap(A[piv][j], A[k][j]);
      }
      std::swap(y[piv], y[k]);
    }
    for (int i = k + 1; i <= n; ++i) {
      // The pivot is the largest entry at or below the diagonal, so zero here means no row can
      // supply one.
      if (A[k][k] == 0.0f) {
        flag = 1.0f;
        return;
      }
      const float f = A[i][k] / A[k][k];
      for (int j = k + 1; j <= n; ++j) {
        A[i][j] = A[i][j] - A[k][j] * f;
      }
      y[i] = y[i] - y[k] * f;
    }
    // The update above starts at column k + 1 and leaves the old multiplier sources here; clearing
    // them makes A truly upper triangular.
    for (int i = k + 1; i <= n; ++i) {
      A[i][k] = 0.0f;
    }
  }
  // The elimination loop stops at n - 1, so the last pivot is tested here; for n = 1 this is the
  // only test.
  if (A[n][n] == 0.0f) {
    flag = 1.0f;
    return;
  }
  x[n] = y[n] / A[n][n];
  // Back substitution from the bottom up: with n = 3, i takes 2, then 1, and each row needs only
  // the x values already found.
  for (int t = 1; t <= n - 1; ++t) {
    const int i = n - t;
    float s = 0.0f;
    for (int j = i + 1; j <= n; ++j) {
      s = s + A[i][j] * x[j];
    }
    x[i] = (y[i] - s) / A[i][i];
  }
}

// For n above 1, row operations turn A into the identity while B, started as the identity, becomes
// the inverse. A singular exit leaves both partly reduced.
void invert_matrix(Matrix& A, Matrix& B, int n, float& flag) {
  flag = 0.0f;
  if (!order_ok(n)) {
    flag = 1.0f;
    return;
  }
  if (n == 1) {
    if (A[1][1] == 0.0f) {
      flag = 1.0f;
    } else {
      B[1][1] = 1.0f / A[1][1];
    }
    return;
  }
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      B[i][j] = (i == j) ? 1.0f : 0.0f;
    }
  }
  for (int k = 1; k <= n; ++k) {
    int piv = k;
    float big = std::fabs(A[k][k]);
    for (int m = k + 1; m <= n; ++m) {
      if (std::fabs(A[m][k]) > big) {
        big = std::fabs(A[m][k]);
        piv = m;
      }
    }
    if (big == 0.0f) {
      flag = 1.0f;
      return;
    }
    if (piv != k) {
      for (int j = 1; j <= n; ++j) {
        std::swap(A[piv][j], A[k][j]);
        std::swap(B[piv][j], B[k][j]);
      }
    }
    // Copied first, because A[k][k] itself becomes 1 when j reaches k and later columns still need
    // the old divisor.
    const float pv = A[k][k];
    for (int j = 1; j <= n; ++j) {
      B[k][j] = B[k][j] / pv;
      A[k][j] = A[k][j] / pv;
    }
    for (int i = 1; i <= n; ++i) {
      if (i == k || A[i][k] == 0.0f) {
        continue;
      }
      // Held apart for the same reason: A[i][k] becomes 0 midway through the row.
      const float f = A[i][k];
      for (int j = 1; j <= n; ++j) {
        B[i][j] = B[i][j] - B[k][j] * f;
        A[i][j] = A[i][j] - A[k][j] * f;
      }
    }
  }
}

// X is p by s, Y is s by q and Z is p by q; the shared dimension comes last.
void matrix_product(const Matrix& X, const Matrix& Y, Matrix& Z, int p, int q, int s) {
  if (!order_ok(p) || !order_ok(q) || !order_ok(s)) {
    return;
  }
  // Formed apart so that Z may be X or Y.
  Matrix work{};
  for (int i = 1; i <= p; ++i) {
    for (int j = 1; j <= q; ++j) {
      float sum = 0.0f;
      for (int l = 1; l <= s; ++l) {
        sum = sum + X[i][l] * Y[l][j];
      }
      work[i][j] = sum;
    }
  }
  for (int i = 1; i <= p; ++i) {
    for (int j = 1; j <= q; ++j) {
      Z[i][j] = work[i][j];
    }
  }
}

void matrix_vector_product(const Matrix& X, const Vector& v, Vector& w, int p, int q) {
  if (!order_ok(p) || !order_ok(q)) {
    return;
  }
  Vector work{};
  for (int i = 1; i <= p; ++i) {
    float sum = 0.0f;
    for (int l = 1; l <= q; ++l) {
      sum = sum + X[i][l] * v[l];
    }
    work[i] = sum;
  }
  for (int i = 1; i <= p; ++i) {
    w[i] = work[i];
  }
}

// Index equals power, and c must be distinct from a and b because it is written while they are
// read. For 1 + 2z times 3 + 4z, c[1] = 1*4 + 2*3 = 10.
void poly_product(const Poly& a, int na, const Poly& b, int nb, Poly& c) {
  if (na < 0 || nb < 0 || na + nb > max_order) {
    return;
  }
  for (int i = 0; i <= na + nb; ++i) {
    float sum = 0.0f;
    for (int j = 0; j <= na; ++j) {
      const int k = i - j;
      if (k >= 0 && k <= nb) {
        sum = sum + a[j] * b[k];
      }
    }
    c[i] = sum;
  }
}

}  // namespace numeric
