// sv_arith.cpp - the design arithmetic of the state-variable program: damping ratios, pole
// placement by the formula of Ackermann, the Riccati sweep of the linear-quadratic gains and
// the simulation runs. Numeric headers only; every sum is accumulated from 0 in increasing
// index, in the order the screens' results depend on.
//
// [SECTION] Poles and their damping
// [SECTION] Pole placement
// [SECTION] Linear-quadratic gains
// [SECTION] Simulation
#include "sv_arith.h"

#include <cmath>

namespace sv {

// [SECTION] Poles and their damping

bool pole_damping(float re, float im, float& zeta) {
  if ((re == 0 && im == 0) || (re == 1 && im == 0)) return false;
  zeta = numeric::pole_zeta(re, im);
  return true;
}

void closed_loop_matrix(const Matrix& A, const Vector& b, const Vector& g, int n, Matrix& Acl) {
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) Acl[i][j] = A[i][j] - b[i] * g[j];
  }
}

// [SECTION] Pole placement

void measurement_row(const Matrix& A, const Vector& c, int n, ObserverKind kind, Vector& v) {
  for (int i = 1; i <= n; ++i) {
    if (kind == ObserverKind::prediction) {
      v[i] = c[i];
    } else {
      float sum = 0;
      for (int j = 1; j <= n; ++j) sum = sum + c[j] * A[j][i];
      v[i] = sum;
    }
  }
}

void placement_pair(const Matrix& A, const Vector& b, const Vector& c, int n, Design design,
                    Matrix& M, Vector& v) {
  if (design == Design::state_feedback) {
    M = A;
    v = b;
    return;
  }
  M = Matrix{};
  v = Vector{};
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) M[i][j] = A[j][i];
  }
  measurement_row(
      A, c, n,
      design == Design::prediction_observer ? ObserverKind::prediction : ObserverKind::current, v);
}

bool ackermann_gain(const Matrix& M, const Vector& v, const Poly& d, int n, Vector& gain) {
  Matrix W{};
  Vector u = v;
  for (int i = 1; i <= n; ++i) W[i][n] = v[i];
  for (int j = 1; j <= n - 1; ++j) {
    numeric::matrix_vector_product(M, u, u, n, n);
    for (int i = 1; i <= n; ++i) W[i][n - j] = u[i];
  }

  Matrix alpha{};
  for (int i = 1; i <= n; ++i) alpha[i][i] = d[0];
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) alpha[i][j] = alpha[i][j] + M[i][j] * d[1];
  }
  Matrix Mp = M;
  for (int m = 3; m <= n + 1; ++m) {
    numeric::matrix_product(Mp, M, Mp, n, n, n);
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) alpha[i][j] = alpha[i][j] + Mp[i][j] * d[m - 1];
    }
  }

  Matrix Winv{};
  float singular = 0;
  numeric::invert_matrix(W, Winv, n, singular);
  if (singular == 1) return false;
  for (int i = 1; i <= n; ++i) {
    float sum = 0;
    for (int j = 1; j <= n; ++j) sum = sum + Winv[1][j] * alpha[j][i];
    gain[i] = sum;
  }
  return true;
}

// [SECTION] Linear-quadratic gains

bool transposed_inverse(const Matrix& A, int n, Matrix& Ainv_t) {
  Matrix At{};
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) At[i][j] = A[j][i];
  }
  float singular = 0;
  numeric::invert_matrix(At, Ainv_t, n, singular);
  return singular != 1;
}

int riccati_sweep(const Matrix& A, const Vector& b, const Matrix& Ainv_t, int n, const Penalties& p,
                  Vector& f, GainBlocks& blocks) {
  blocks = GainBlocks{};
  Vector w{};
  for (int i = 1; i <= n; ++i) {
    float sum = 0;
    for (int j = 1; j <= n; ++j) sum = sum + b[j] * Ainv_t[j][i];
    w[i] = sum / p.R;
  }
  Matrix B2{};
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) B2[i][j] = b[i] * b[j];
  }
  Matrix P = p.H;
  Matrix E{}, G{}, K2{}, D{};
  Vector v{};
  int steps = 0;
  for (float s = p.N - 1; s >= 0; s = s - 1) {
    ++steps;
    for (int i = 1; i <= n; ++i) {
      float sum = 0;
      for (int j = 1; j <= n; ++j) sum = sum + b[j] * P[j][i];
      v[i] = sum;
    }
    float sigma = 0;
    for (int i = 1; i <= n; ++i) sigma = sigma + v[i] * b[i];
    sigma = sigma + p.R;
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        float sum = 0;
        for (int l = 1; l <= n; ++l) sum = sum + B2[i][l] * P[l][j];
        E[i][j] = -sum / sigma;
      }
      E[i][i] = E[i][i] + 1;
    }
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        float sum = 0;
        for (int l = 1; l <= n; ++l) sum = sum + P[i][l] * E[l][j];
        G[i][j] = sum;
      }
    }
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        float sum = 0;
        for (int l = 1; l <= n; ++l) sum = sum + A[l][i] * G[l][j];
        K2[i][j] = sum;
      }
    }
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        float sum = 0;
        for (int l = 1; l <= n; ++l) sum = sum + K2[i][l] * A[l][j];
        P[i][j] = p.Q[i][j] + sum;
        D[i][j] = P[i][j] - p.Q[i][j];
      }
    }
    for (int i = 1; i <= n; ++i) {
      float sum = 0;
      for (int j = 1; j <= n; ++j) sum = sum + w[j] * D[i][j];
      f[i] = sum;
    }
    if (s <= 1 && blocks.count < 2) {
      blocks.s[blocks.count] = s;
      blocks.f[blocks.count] = f;
      ++blocks.count;
    }
  }
  return steps;
}

// [SECTION] Simulation

namespace {

float output_of(const Output& out, const Vector& x, int n) {
  if (out.mode == OutputMode::one_state) return x[out.state];
  float sum = 0;
  for (int i = 1; i <= n; ++i) sum = sum + out.c[i] * x[i];
  return sum;
}

}  // namespace

void simulate_plant_run(const Matrix& Acl, const Vector& b, const Reference& ref, const Vector& x0,
                        int n, const Output& out, int L, Sequence& y) {
  Vector x = x0;
  Vector xn{};
  y[0] = output_of(out, x, n);
  for (int step = 1; step <= L; ++step) {
    for (int i = 1; i <= n; ++i) {
      float sum = 0;
      for (int j = 1; j <= n; ++j) sum = sum + Acl[i][j] * x[j];
      xn[i] = sum;
    }
    for (int i = 1; i <= n; ++i) x[i] = xn[i];
    if (ref.on) {
      for (int i = 1; i <= n; ++i) x[i] = x[i] + b[i] * ref.r;
    }
    y[step] = output_of(out, x, n);
  }
}

void estimator_loop(const Matrix& A, const Vector& b, const Vector& f, const Vector& k,
                    const Vector& v, int n, EstimatorLoop& loop) {
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      loop.A11[i][j] = A[i][j];
      loop.A12[i][j] = -b[i] * f[j];
      loop.A21[i][j] = k[i] * v[j];
      loop.A22[i][j] = A[i][j] - b[i] * f[j] - k[i] * v[j];
    }
  }
}

void simulate_estimator_run(const EstimatorLoop& loop, const Vector& b, const Reference& ref,
                            const Vector& x0, int n, const Output& out, int L, Sequence& y,
                            Sequence& yhat) {
  Vector x = x0;
  Vector xhat{};
  Vector xn{}, xhatn{};
  y[0] = output_of(out, x, n);
  yhat[0] = output_of(out, xhat, n);
  if (out.mode == OutputMode::combination) yhat[0] = 0;
  for (int step = 1; step <= L; ++step) {
    for (int i = 1; i <= n; ++i) {
      float sum = 0;
      for (int j = 1; j <= n; ++j) sum = sum + loop.A11[i][j] * x[j];
      for (int j = 1; j <= n; ++j) sum = sum + loop.A12[i][j] * xhat[j];
      xn[i] = sum;
      float sum_hat = 0;
      for (int j = 1; j <= n; ++j) sum_hat = sum_hat + loop.A21[i][j] * x[j];
      for (int j = 1; j <= n; ++j) sum_hat = sum_hat + loop.A22[i][j] * xhat[j];
      xhatn[i] = sum_hat;
    }
    x = xn;
    xhat = xhatn;
    if (ref.on) {
      for (int i = 1; i <= n; ++i) {
        x[i] = x[i] + b[i] * ref.r;
        xhat[i] = xhat[i] + b[i] * ref.r;
      }
    }
    y[step] = output_of(out, x, n);
    yhat[step] = output_of(out, xhat, n);
  }
}

int first_overflow(const Sequence& y, const Sequence* yhat, int L) {
  for (int k = 0; k <= L; ++k) {
    if (!std::isfinite(y[k]) || (yhat != nullptr && !std::isfinite((*yhat)[k]))) return k;
  }
  return -1;
}

}  // namespace sv
