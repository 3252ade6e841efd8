// sv_arith.cpp - the design arithmetic of the state-variable program: the discretisation,
// damping ratios, pole placement by the formula of Ackermann, the Riccati sweep of the
// linear-quadratic gains and the simulation runs, each result judged by the library's accuracy
// checks. Numeric headers only; every sum is accumulated from 0 in increasing index, in the
// order the screens' results depend on.
//
// [SECTION] Discretisation
// [SECTION] Poles and their damping
// [SECTION] Pole placement
// [SECTION] Linear-quadratic gains
// [SECTION] Simulation
#include "sv_arith.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sv {

// [SECTION] Discretisation

SeriesStatus discretise_model(const Matrix& F, const Vector& g, float T, int n, float P, Matrix& A,
                              Vector& b) {
  numeric::zoh_discretize(F, g, T, n, P, A, b);
  return numeric::zoh_series_error(F, g, T, n, A, b) <= numeric::check_threshold
             ? SeriesStatus::converged
             : SeriesStatus::not_converged;
}

// [SECTION] Poles and their damping

numeric::CheckResult checked_poles(const Matrix& M, int n, Vector& re, Vector& im) {
  // The root finder gives no poles (all 0) when the characteristic polynomial overflows;
  // the check finds them where they exist in 32-bit reals.
  numeric::eigenvalues(M, n, re, im);
  return numeric::check_eigenvalues(M, n, re, im);
}

numeric::CheckResult checked_closed_loop_poles(const Matrix& A, const Vector& b, const Vector& g,
                                               int n, Vector& re, Vector& im) {
  Matrix Acl{};
  closed_loop_matrix(A, b, g, n, Acl);
  numeric::eigenvalues(Acl, n, re, im);
  return numeric::check_closed_loop_poles(A, b, g, n, re, im);
}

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

namespace {

bool judged_uncontrollable(double condition) {
  return !(condition <= numeric::nearly_singular_condition);
}

// A singular to 32-bit accuracy: the library's check of its inverse finds it singular or
// nearly so (Skeel's condition above numeric::nearly_singular_condition).
bool singular_to_32_bits(const Matrix& A, int n) {
  Matrix work = A, inverse{};
  float flag = 0;
  numeric::invert_matrix(work, inverse, n, flag);
  const numeric::CheckResult r = numeric::check_inverse(A, n, flag, inverse);
  return r.verdict == numeric::check_singular || r.condition > numeric::nearly_singular_condition;
}

// The 32-bit gain when it places d, else the accurate gain for the polynomial phi of the pair
// (Mg, vg) it is formed from; both judged by the closed loop of (M, v). When neither places
// d, the one whose closed loop comes nearer is kept.
Placement judge_gain(const Matrix& M, const Vector& v, const Poly& d, int n, bool have_gain,
                     const Vector& gain32, const Matrix& Mg, const Vector& vg, const Poly& phi,
                     Placement r, Vector& gain) {
  double score32 = INFINITY;
  if (have_gain) {
    score32 = numeric::placement_score(M, v, d, n, gain32);
    if (score32 <= numeric::check_threshold) {
      r.status = PlacementStatus::placed;
      r.score = score32;
      for (int i = 1; i <= n; ++i) gain[i] = gain32[i];
      return r;
    }
  }
  Vector accurate{};
  if (!numeric::accurate_placement_gain(Mg, vg, phi, n, accurate)) {
    r.status = PlacementStatus::overflow;
    r.score = score32;
    return r;
  }
  r.score = numeric::placement_score(M, v, d, n, accurate);
  if (r.score <= numeric::check_threshold) {
    r.status = PlacementStatus::recomputed;
  } else {
    r.status = PlacementStatus::missed;
    if (score32 < r.score) {
      r.score = score32;
      accurate = gain32;
    }
  }
  for (int i = 1; i <= n; ++i) gain[i] = accurate[i];
  return r;
}

}  // namespace

Placement place_poles(const Matrix& A, const Vector& b, const Vector& c, int n, Design design,
                      const Poly& d, Vector& gain) {
  Matrix M{};
  Vector v{};
  placement_pair(A, b, c, n, design, M, v);
  Vector gain32{};
  Placement r;
  r.zero_pivot = !ackermann_gain(M, v, d, n, gain32);
  r.condition = numeric::controllability_condition(M, v, n);
  if (!judged_uncontrollable(r.condition)) {
    return judge_gain(M, v, d, n, !r.zero_pivot, gain32, M, v, d, r, gain);
  }
  r.status = PlacementStatus::uncontrollable;
  if (design != Design::current_observer) return r;
  // The current observer measures c A: observable through c but not through c A.
  Matrix Mp{};
  Vector vp{};
  placement_pair(A, b, c, n, Design::prediction_observer, Mp, vp);
  if (judged_uncontrollable(numeric::controllability_condition(Mp, vp, n))) return r;
  if (d[0] == 0) {
    // k = q(A) O^-1 e_n: the formula of Ackermann on the prediction pair with q = d/z, whose
    // k' places a + q for (A', c); A k then places d for the prediction observer, and
    // A - k c A = (I - k c) A has the characteristic polynomial of A (I - k c) = A - A k c.
    Poly q{};
    for (int i = 0; i < n; ++i) q[i] = d[i + 1];
    const bool have = ackermann_gain(Mp, vp, q, n, gain32);
    return judge_gain(M, v, d, n, have, gain32, Mp, vp, q, r, gain);
  }
  if (singular_to_32_bits(A, n)) r.status = PlacementStatus::pole_at_zero;
  return r;
}

// [SECTION] Linear-quadratic gains

bool horizon_is_whole(float N) { return std::isfinite(N) && N == std::floor(N); }

bool state_number_ok(float v, int n) {
  return v > 0 && v <= static_cast<float>(n) && std::nearbyint(v) >= 1;
}

int riccati_sweep(const Matrix& A, const Vector& b, int n, const Penalties& p, Vector& f,
                  GainBlocks& blocks) {
  blocks = GainBlocks{};
  Matrix B2{};
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) B2[i][j] = b[i] * b[j];
  }
  Matrix P = p.H;
  Matrix E{}, G{}, K2{};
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
      float sum = 0;
      for (int l = 1; l <= n; ++l) sum = sum + v[l] * A[l][i];
      f[i] = sum / sigma;
    }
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
      }
    }
    if (s <= 1 && blocks.count < 2) {
      blocks.s[blocks.count] = s;
      blocks.f[blocks.count] = f;
      ++blocks.count;
    }
  }
  return steps;
}

namespace {

// (M + M')/2 into S; true when M is symmetric (S = M then, so its digits are kept).
bool symmetric_part(const Matrix& M, int n, Matrix& S) {
  S = M;
  bool symmetric = true;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      if (M[i][j] != M[j][i]) {
        symmetric = false;
        S[i][j] = 0.5f * M[i][j] + 0.5f * M[j][i];
      }
    }
  }
  return symmetric;
}

// Largest error of a 32-bit gain over the largest magnitude of the accurate one, in eps32.
double gain_error(const Vector& f, const Vector& accurate, int n) {
  double error = 0, size = 0;
  for (int i = 1; i <= n; ++i) {
    const double e = std::fabs(static_cast<double>(f[i]) - accurate[i]);
    error = std::isfinite(e) ? std::max(error, e) : INFINITY;
    size = std::max(size, std::fabs(static_cast<double>(accurate[i])));
  }
  if (size == 0) return error == 0 ? 0 : INFINITY;
  return error / (size * std::numeric_limits<float>::epsilon());
}

}  // namespace

LqDesign lq_design(const Matrix& A, const Vector& b, const Penalties& p, int n, Vector& f,
                   GainBlocks& blocks) {
  LqDesign r;
  Penalties sym = p;
  r.Q_symmetric = symmetric_part(p.Q, n, sym.Q);
  r.H_symmetric = symmetric_part(p.H, n, sym.H);
  const Vector f_before = f;
  riccati_sweep(A, b, n, sym, f, blocks);
  Vector accurate[2];
  const int count =
      numeric::accurate_lq_gains(A, b, sym.Q, sym.R, sym.H, n, static_cast<int>(sym.N), accurate);
  if (count != blocks.count) {
    r.status = LqStatus::overflow;
    r.score = INFINITY;
    blocks = GainBlocks{};
    f = f_before;
    return r;
  }
  for (int i = 0; i < count; ++i)
    r.score = std::max(r.score, gain_error(blocks.f[i], accurate[i], n));
  if (r.score > numeric::check_threshold) {
    r.status = LqStatus::recomputed;
    for (int i = 0; i < count; ++i) blocks.f[i] = accurate[i];
    f = accurate[count - 1];
  }
  return r;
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

void sim_record(const Sequence& y, const Sequence* yhat, int k, float* fields) {
  fields[0] = static_cast<float>(k);
  fields[1] = y[k];
  if (yhat != nullptr) fields[2] = (*yhat)[k];
}

}  // namespace sv
