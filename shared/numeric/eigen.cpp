// eigen.cpp - characteristic polynomial by the trace recursion, eigenvalues as its roots, and
// the transfer function of a state model from the same recursion. Standard library only.
#include "numeric/numeric.h"

namespace numeric {

namespace {

// The trace recursion: B_0 = I; C = A B_(k-1), a[n-k] = -trace(C)/k, B_k = C + a[n-k] I for
// k = 1..n; step(k, B_k) sees each B_k. Every sum from 0 ascending.
template <class Step>
void trace_recursion(const Matrix& A, int n, Poly& a, Step&& step) {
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
    step(k, B);
  }
  a[n] = 1.0f;
}

}  // namespace

void characteristic_polynomial(const Matrix& A, int n, Poly& a) {
  if (n < 1 || n > max_order) {
    return;
  }
  if (n == 1) {
    a[0] = -A[1][1];
    a[1] = 1.0f;
    return;
  }
  trace_recursion(A, n, a, [](int, const Matrix&) {});
}

void transfer_function(const Matrix& A, const Vector& b, const Vector& c, int n, Poly& num,
                       Poly& den) {
  if (n < 1 || n > max_order) {
    return;
  }
  float first = 0.0f;
  for (int i = 1; i <= n; ++i) {
    first = first + c[i] * b[i];
  }
  num[n - 1] = first;
  trace_recursion(A, n, den, [&](int k, const Matrix& M) {
    if (k == n) {
      return;
    }
    float sum = 0.0f;
    for (int i = 1; i <= n; ++i) {
      float row = 0.0f;
      for (int l = 1; l <= n; ++l) {
        row = row + c[l] * M[l][i];
      }
      sum = sum + b[i] * row;
    }
    num[n - 1 - k] = sum;
  });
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
