// eigen.cpp - characteristic polynomial by the trace recursion, and eigenvalues as its
// roots. Standard library only.
#include "numeric/numeric.h"

namespace numeric {

void characteristic_polynomial(const Matrix& A, int n, Poly& a) {
  if (n < 1 || n > max_order) {
    return;
  }
  if (n == 1) {
    a[0] = -A[1][1];
    a[1] = 1.0f;
    return;
  }
  Matrix B{};
  Matrix C{};
  for (int i = 1; i <= n; ++i) {
    B[i][i] = 1.0f;
  }
  for (int k = 1; k <= n; ++k) {
    float& ak = a[n - k];
    ak = 0.0f;
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        float s = 0.0f;
        for (int m = 1; m <= n; ++m) {
          s = s + A[i][m] * B[m][j];
        }
        C[i][j] = s;
        if (i == j) {
          ak = ak - C[i][i];
        }
      }
    }
    ak = ak / static_cast<float>(k);
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        B[i][j] = C[i][j];
        if (i == j) {
          B[i][j] = B[i][j] + ak;
        }
      }
    }
  }
  a[n] = 1.0f;
}

RootStatus eigenvalues(const Matrix& A, int n, Vector& re, Vector& im) {
  if (n < 1 || n > max_order) {
    const int top = n < 0 ? 0 : max_order;
    for (int k = 1; k <= top; ++k) {
      re[k] = 0.0f;
      im[k] = 0.0f;
    }
    return roots_bad_input;
  }
  Poly a{};
  characteristic_polynomial(A, n, a);
  return find_roots(a, re, im, n);
}

}  // namespace numeric
