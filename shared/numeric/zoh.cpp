// zoh.cpp - zoh_discretize: the truncated series of e^(FT) and of its integral in nested
// form. Standard library only.
#include "numeric/numeric.h"

namespace numeric {

void zoh_discretize(const Matrix& F, const Vector& g, float T, int n, float P, Matrix& A,
                    Vector& b) {
  if (n < 1 || n > max_order) {
    return;
  }
  Matrix W{};
  Matrix Y{};
  for (int i = 1; i <= n; ++i) {
    W[i][i] = 1.0f;
  }
  const float terms = P > zoh_max_terms ? zoh_max_terms : P;
  // A P that is not a number fails the first test: no pass, as for P below 3.
  for (float m = terms - 1.0f; m >= 2.0f; m = m - 1.0f) {
    const float Tm = T / m;
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        float s = 0.0f;
        for (int l = 1; l <= n; ++l) {
          s = s + F[i][l] * W[l][j] * Tm;
        }
        Y[i][j] = s;
      }
      Y[i][i] = Y[i][i] + 1.0f;
    }
    W = Y;
  }
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      W[i][j] = T * W[i][j];
    }
  }
  // Formed apart so that A may be F and b may be g.
  Matrix A_work{};
  Vector b_work{};
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      float s = 0.0f;
      for (int l = 1; l <= n; ++l) {
        s = s + F[i][l] * W[l][j];
      }
      A_work[i][j] = s;
    }
    A_work[i][i] = A_work[i][i] + 1.0f;
  }
  for (int i = 1; i <= n; ++i) {
    float s = 0.0f;
    for (int l = 1; l <= n; ++l) {
      s = s + W[i][l] * g[l];
    }
    b_work[i] = s;
  }
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      A[i][j] = A_work[i][j];
    }
    b[i] = b_work[i];
  }
}

}  // namespace numeric
