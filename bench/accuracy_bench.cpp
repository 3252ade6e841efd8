// accuracy_bench.cpp - time per call of the accuracy checks: on a 32-bit result they accept
// (the usual case: the values stand) and, for roots, eigenvalues and partial fractions, on one
// they must recompute (all values shown as 0; the sampled system's coefficients of an inverse
// z-transform). Inputs: a degree-10 closed-loop polynomial and an order-8 plant matrix, the
// sizes numeric_bench times the 32-bit routines at; inverse z-transforms of five and eight
// terms and their sequences of 91 samples; frequency responses of order 8 in double and where
// their sums cancel (extended precision); products; linear systems of order 8 beyond double;
// the design results of order 8: G(z) from G(s), the series of a discretisation, placement
// gains, linear-quadratic gains, a loop's step and frequency responses and a simulation with
// an observer (16 states), each where the 32-bit values stand and where they are replaced.
// Built with the rest, never run by CI.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>

#include "numeric/numeric.h"

namespace {

using numeric::Matrix;
using numeric::Poly;
using numeric::Vector;

// 2.5 (z - 0.9 -+ 0.3j)(z + 0.5 -+ 0.6j)(z - 0.7)(z + 0.2)(z - 0.95)(z - 0.1 -+ 0.8j)(z - 0.4)
Poly closed_loop_degree_10() {
  const std::complex<double> roots[10] = {{0.9, 0.3}, {0.9, -0.3}, {-0.5, 0.6}, {-0.5, -0.6}, 0.7,
                                          -0.2,       0.95,        {0.1, 0.8},  {0.1, -0.8},  0.4};
  std::complex<double> c[11] = {2.5};
  for (int m = 0; m < 10; ++m) {
    for (int i = m + 1; i >= 1; --i) c[i] = c[i - 1] - roots[m] * c[i];
    c[0] = -roots[m] * c[0];
  }
  Poly a{};
  for (int i = 0; i <= 10; ++i) a[i] = static_cast<float>(c[i].real());
  return a;
}

// A lightly coupled plant of order 8: poles 0.85, 0.75, ..., 0.15 on the diagonal, weak
// coupling that decays away from it.
Matrix plant_order_8() {
  Matrix A{};
  for (int i = 1; i <= 8; ++i) {
    for (int j = 1; j <= 8; ++j) {
      const float decay = 0.02f / static_cast<float>(1 + (i > j ? i - j : j - i));
      A[i][j] = i == j ? 0.95f - 0.1f * static_cast<float>(i) : (i < j ? decay : -decay);
    }
  }
  return A;
}

// One check per iteration on a fresh copy of the shown values (a recomputing check
// replaces them).
template <typename Check>
void time_check(benchmark::State& state, const Vector& re, const Vector& im, Check check) {
  for (auto _ : state) {
    Vector r = re, i = im;
    benchmark::DoNotOptimize(check(r, i));
    benchmark::DoNotOptimize(r);
  }
}

// The eigenvalue check of the 32-bit eigenvalues of A (order 8).
void time_eigenvalues(benchmark::State& state, const Matrix& A) {
  Vector re{}, im{};
  numeric::eigenvalues(A, 8, re, im);
  time_check(state, re, im,
             [&](Vector& r, Vector& i) { return numeric::check_eigenvalues(A, 8, r, i); });
}

// The pole check of the closed loop A - b f (order 8) on the 32-bit eigenvalues of the
// 32-bit difference.
void time_closed_loop(benchmark::State& state, const Matrix& A, const Vector& b, const Vector& f) {
  Matrix Acl{};
  for (int i = 1; i <= 8; ++i) {
    for (int j = 1; j <= 8; ++j) Acl[i][j] = A[i][j] - b[i] * f[j];
  }
  Vector re{}, im{};
  numeric::eigenvalues(Acl, 8, re, im);
  time_check(state, re, im, [&](Vector& r, Vector& i) {
    return numeric::check_closed_loop_poles(A, b, f, 8, r, i);
  });
}

void BM_check_roots_degree_10(benchmark::State& state, bool accepted) {
  const Poly a = closed_loop_degree_10();
  Poly work = a;
  Vector re{}, im{};
  if (accepted) numeric::find_roots(work, re, im, 10);
  time_check(state, re, im,
             [&](Vector& r, Vector& i) { return numeric::check_roots(a, 10, r, i); });
}
BENCHMARK_CAPTURE(BM_check_roots_degree_10, accepted, true);
BENCHMARK_CAPTURE(BM_check_roots_degree_10, recomputed, false);

void BM_check_eigenvalues_order_8(benchmark::State& state, bool accepted) {
  const Matrix A = plant_order_8();
  Vector re{}, im{};
  if (accepted) numeric::eigenvalues(A, 8, re, im);
  time_check(state, re, im,
             [&](Vector& r, Vector& i) { return numeric::check_eigenvalues(A, 8, r, i); });
}
BENCHMARK_CAPTURE(BM_check_eigenvalues_order_8, accepted, true);
BENCHMARK_CAPTURE(BM_check_eigenvalues_order_8, recomputed, false);

// The hard cases of order 8: an exactly defective Jordan block (the exact polynomial and a
// refinement at the cluster's centre), a diagonal matrix with close values, and the pole list
// of a closed loop A - b f (exact elements).
void BM_check_eigenvalues_jordan_8(benchmark::State& state) {
  Matrix A{};
  for (int i = 1; i <= 8; ++i) {
    A[i][i] = 0.9f;
    if (i < 8) A[i][i + 1] = 1.0f;
  }
  time_eigenvalues(state, A);
}
BENCHMARK(BM_check_eigenvalues_jordan_8);

void BM_check_eigenvalues_close_diagonal_8(benchmark::State& state) {
  Matrix A{};
  const float d[8] = {0.5f, 0.50001f, 0.50002f, -0.3f, 0.7f, 0.1f, -0.9f, 0.25f};
  for (int i = 1; i <= 8; ++i) A[i][i] = d[i - 1];
  time_eigenvalues(state, A);
}
BENCHMARK(BM_check_eigenvalues_close_diagonal_8);

// A deadbeat loop of order 8: the companion form of the plant of plant_order_8's poles with
// b = e8 and the gain that cancels its last row, so A - b f is nilpotent (every pole at 0,
// which the 32-bit route shows as a ring).
void BM_check_closed_loop_deadbeat_8(benchmark::State& state) {
  const double poles[8] = {0.85, 0.75, 0.65, 0.55, 0.45, 0.35, 0.25, 0.15};
  double c[9] = {1};
  for (int m = 0; m < 8; ++m) {
    for (int i = m + 1; i >= 1; --i) c[i] = c[i - 1] - poles[m] * c[i];
    c[0] = -poles[m] * c[0];
  }
  Matrix A{};
  Vector b{}, f{};
  for (int i = 1; i < 8; ++i) A[i][i + 1] = 1.0f;
  for (int j = 1; j <= 8; ++j) {
    A[8][j] = static_cast<float>(-c[j - 1]);
    f[j] = A[8][j];
  }
  b[8] = 1.0f;
  time_closed_loop(state, A, b, f);
}
BENCHMARK(BM_check_closed_loop_deadbeat_8);

// Elements that span 1E+42: a Jordan pair at .83 beside values of 1E-24 to 1E-7 (the exact
// polynomial with bounded terms, Aberth's iteration from the Newton polygon, a refinement).
void BM_check_eigenvalues_wide_range_8(benchmark::State& state) {
  const float rows[8][8] = {
      {1.91006635e-07f, 1.65190282e-31f, 44.2711334f, 0, 0, 0, 0, 2.23192555e-22f},
      {0, -3.39626825e-32f, 1.34786796e-15f, -3.18333554e-11f, 0, 0, 0, 0},
      {1.78116664e-32f, 1.42347831e-19f, -1.0291405e-36f, -1.07955769e-29f, 0, 0, -6.02302142e-22f,
       -7.14580253e-32f},
      {0, 1.17365493e-25f, 4.25591999e-28f, 7.76400749e-11f, 0, 0, 0, 0},
      {0, 0, 0, 0, 0.829848945f, 14969.125f, 0, 0},
      {0, 0, 0, 0, 0, 0.829848945f, 0, 0},
      {-3.66956202e-25f, 0, 0, -6.65854991e-41f, 0, 0, -5.51711647e-24f, 0},
      {0, 0, 0, 0, 0, -5.51306055e-19f, 0, 1.82208051e-11f}};
  Matrix A{};
  for (int i = 1; i <= 8; ++i) {
    for (int j = 1; j <= 8; ++j) A[i][j] = rows[i - 1][j - 1];
  }
  time_eigenvalues(state, A);
}
BENCHMARK(BM_check_eigenvalues_wide_range_8);

// Coefficients from 1E-13 to 1E+11, one root at 4.8E+21 and nine near the unit circle.
void BM_check_roots_wide_range_10(benchmark::State& state) {
  const Poly a = {-1.31567432e+10f, -6.0669899e-13f,  -9.15283395e+10f, 1286.45386f,
                  -10552.6367f,     1.59890981e-13f,  -238419904.f,     0.037680082f,
                  1.97653786e-12f,  -8.86290514e+10f, 1.85733963e-11f};
  Poly work = a;
  Vector re{}, im{};
  numeric::find_roots(work, re, im, 10);
  time_check(state, re, im,
             [&](Vector& r, Vector& i) { return numeric::check_roots(a, 10, r, i); });
}
BENCHMARK(BM_check_roots_wide_range_10);

void BM_check_closed_loop_poles_8(benchmark::State& state) {
  Vector b{}, f{};
  for (int i = 1; i <= 8; ++i) {
    b[i] = 0.1f * static_cast<float>(i);
    f[i] = 0.05f * static_cast<float>(9 - i);
  }
  time_closed_loop(state, plant_order_8(), b, f);
}
BENCHMARK(BM_check_closed_loop_poles_8);

// Order 8 with columns of sizes 1E-10 to 1E+10: Skeel's condition is far above 1E+12, so the
// checks solve in 384-bit reals (beyond double).
Matrix graded_columns_order_8() {
  Matrix A = plant_order_8();
  for (int j = 1; j <= 8; ++j) {
    const float size = std::pow(10.0f, static_cast<float>(3 * j - 13));
    for (int i = 1; i <= 8; ++i) A[i][j] = A[i][j] * size;
  }
  return A;
}

void BM_check_linear_system_order_8(benchmark::State& state, bool beyond_double) {
  const Matrix A = beyond_double ? graded_columns_order_8() : plant_order_8();
  Vector y{};
  for (int i = 1; i <= 8; ++i) y[i] = 1.0f / static_cast<float>(i);
  Matrix work = A;
  Vector yw = y, x{};
  float flag = 0.0f;
  numeric::solve_linear_system(work, yw, x, 8, flag);
  time_check(state, x, x,
             [&](Vector& r, Vector&) { return numeric::check_linear_system(A, y, 8, flag, r); });
}
BENCHMARK_CAPTURE(BM_check_linear_system_order_8, double, false);
BENCHMARK_CAPTURE(BM_check_linear_system_order_8, beyond_double, true);

void BM_check_inverse_order_8(benchmark::State& state, bool beyond_double) {
  const Matrix A = beyond_double ? graded_columns_order_8() : plant_order_8();
  Matrix work = A, B{};
  float flag = 0.0f;
  numeric::invert_matrix(work, B, 8, flag);
  for (auto _ : state) {
    Matrix shown = B;
    benchmark::DoNotOptimize(numeric::check_inverse(A, 8, flag, shown));
    benchmark::DoNotOptimize(shown);
  }
}
BENCHMARK_CAPTURE(BM_check_inverse_order_8, double, false);
BENCHMARK_CAPTURE(BM_check_inverse_order_8, beyond_double, true);

// F(z) = h(z) / ((z - 1)^n0 (z - b_1)...(z - b_n1) (z^2 - c_1 z + d_1)...) with its shown
// coefficients.
struct Expansion {
  int n0, n1, n2;
  Vector b, c, d;
  Poly h;
  Vector shown;
};

// The step response of the poles .9, .8, .7, .6 (five terms): the sampled system's
// coefficients, off by up to 2E-3, and the accurate ones.
Expansion step_response(bool accepted) {
  Expansion e{1, 4, 0, {0, 0.9f, 0.8f, 0.7f, 0.6f}, {}, {}, {0, 0.0024f}, {}};
  e.shown = accepted ? Vector{0, 0.999999881f, -4.00000143f, 6.00000191f, -4.00000095f, 1.00000072f}
                     : Vector{0, 1.000153f, -4.003049f, 6.0136f, -4.02099f, 1.010427f};
  return e;
}

// Eight terms: two roots at 1, two real roots and two complex pairs, a numerator of degree 7.
Expansion eight_terms() {
  Expansion e{2,
              2,
              2,
              {0, 0.5f, -0.3f},
              {0, 0.6f, -0.4f},
              {0, 0.5f, 0.45f},
              {0, 1, -0.5f, 0.25f, 0.3f, -0.2f, 0.1f, 0.05f},
              {}};
  return e;
}

void BM_check_partial_fractions(benchmark::State& state, Expansion e) {
  numeric::CheckResult r{};
  for (auto _ : state) {
    Vector x = e.shown;
    r = numeric::check_partial_fractions(e.h, e.n0, e.b, e.n1, e.c, e.d, e.n2, 0.0f, x);
    benchmark::DoNotOptimize(x);
  }
  state.SetLabel(r.verdict == numeric::check_fine ? "fine" : "recomputed");
}
BENCHMARK_CAPTURE(BM_check_partial_fractions, five_terms_accepted, step_response(true));
BENCHMARK_CAPTURE(BM_check_partial_fractions, five_terms_recomputed, step_response(false));
BENCHMARK_CAPTURE(BM_check_partial_fractions, eight_terms_recomputed, eight_terms());

// The sequence of 91 samples of the eight-term transform against its long division.
void BM_check_inverse_sequence_eight_terms(benchmark::State& state) {
  const Expansion e = eight_terms();
  numeric::Sequence f{};
  int overflow_at = -1;
  for (auto _ : state) {
    numeric::Sequence shown = f;
    benchmark::DoNotOptimize(numeric::check_inverse_sequence(e.h, e.n0, e.b, e.n1, e.c, e.d, e.n2,
                                                             90, shown, overflow_at));
    benchmark::DoNotOptimize(shown);
  }
}
BENCHMARK(BM_check_inverse_sequence_eight_terms);

// Frequency responses of order 8, the tables as frequency_response fills them: a smoothing
// filter (.1, .2, .3, .4, .5, .4, .3, .2, .1) over z^8 + .5 z^7, which the double evaluation
// fixes, and (z + 1)^8 / z^8 up to .9999 of the Nyquist rate, whose stopband needs 128- and
// 384-bit reals.
void BM_check_filter_response_order_8(benchmark::State& state, bool deep) {
  const Poly b = deep ? Poly{1, 8, 28, 56, 70, 56, 28, 8, 1}
                      : Poly{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f};
  const Poly a = deep ? Poly{0, 0, 0, 0, 0, 0, 0, 0, 1} : Poly{0, 0, 0, 0, 0, 0, 0, 0.5f, 1};
  const float w0 = deep ? 0.03141279f : 0.01f;
  numeric::FreqCurves c{};
  numeric::frequency_response("ol", 1.0f, w0, 1.0f, 8, b, a, c.w, c.grid, c.ph, c.dB, c.mag);
  numeric::CheckResult r{};
  for (auto _ : state) {
    numeric::FreqCurves shown = c;
    r = numeric::check_filter_response(w0, 1.0f, 8, b, a, shown);
    benchmark::DoNotOptimize(shown);
  }
  state.SetLabel(r.verdict == numeric::check_fine ? "fine" : "recomputed");
}
BENCHMARK_CAPTURE(BM_check_filter_response_order_8, double_enough, false);
BENCHMARK_CAPTURE(BM_check_filter_response_order_8, deep_stopband, true);

void BM_check_poly_product_degree_10(benchmark::State& state) {
  const Poly c{0.3f, -1.2f, 0.7f, 2.5f, -0.1f, 1}, d{-0.9f, 0.4f, 1.1f, -2, 0.6f, 1};
  Poly a{};
  numeric::poly_product(c, 5, d, 5, a);
  for (auto _ : state) {
    Poly shown = a;
    benchmark::DoNotOptimize(numeric::check_poly_product(c, 5, d, 5, shown));
    benchmark::DoNotOptimize(shown);
  }
}
BENCHMARK(BM_check_poly_product_degree_10);

// The long division alone: 91 terms of a ratio of degree 8.
void BM_power_series_91_terms(benchmark::State& state) {
  const double num[] = {0, 1, -0.5, 0.25, 0.3, -0.2, 0.1, 0.05, 0};
  const double den[] = {0.02, -0.1, 0.3, -0.5, 0.7, -0.9, 1.1, -1.3, 1};
  double f[91];
  for (auto _ : state) {
    benchmark::DoNotOptimize(numeric::power_series(num, 8, den, 8, f, 91));
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(BM_power_series_91_terms);

// [SECTION] Design results of order 8

// G(s) = 1 / ((s + .5)(s + 1)...(s + 4)) in the companion form the programs use: F, g = e_8
// and the output row a = (1, 0, ..., 0); b the monic denominator.
struct Lags8 {
  Poly b{}, a{};
  Matrix F{};
  Vector g{}, row{};
};
Lags8 lags_8() {
  Lags8 p;
  double c[9] = {1};
  for (int m = 0; m < 8; ++m) {
    const double pole = -0.5 * (m + 1);
    for (int i = m + 1; i >= 1; --i) c[i] = c[i - 1] - pole * c[i];
    c[0] = -pole * c[0];
  }
  for (int i = 0; i <= 8; ++i) p.b[i] = static_cast<float>(c[i]);
  p.a[0] = 1;
  for (int i = 1; i < 8; ++i) p.F[i][i + 1] = 1;
  for (int j = 1; j <= 8; ++j) p.F[8][j] = -p.b[j - 1];
  p.g[8] = 1;
  p.row[1] = 1;
  return p;
}

// A check timed on the 32-bit result (recomputed: true) or on the values it gives for it
// (which it then accepts).
template <typename Shown, typename Check>
void time_design_check(benchmark::State& state, Shown shown, bool recomputed, Check check) {
  if (!recomputed) check(shown);
  numeric::CheckResult r{};
  for (auto _ : state) {
    Shown work = shown;
    r = check(work);
    benchmark::DoNotOptimize(work);
  }
  state.SetLabel(r.verdict == numeric::check_fine ? "fine" : "replaced");
}

// G(z) of the lags sampled at T = .01 (the 11-term series cancels in 32-bit).
void BM_check_zoh_transfer_order_8(benchmark::State& state, bool recomputed) {
  const Lags8 p = lags_8();
  struct Gz {
    Poly num{}, den{};
  } gz;
  Matrix Phi{};
  Vector Gamma{};
  numeric::zoh_discretize(p.F, p.g, 0.01f, 8, 11, Phi, Gamma);
  numeric::transfer_function(Phi, Gamma, p.row, 8, gz.num, gz.den);
  time_design_check(state, gz, recomputed, [&](Gz& x) {
    return numeric::check_zoh_transfer(p.F, p.g, p.row, 0.01f, 8, x.num, x.den);
  });
}
BENCHMARK_CAPTURE(BM_check_zoh_transfer_order_8, accepted, false);
BENCHMARK_CAPTURE(BM_check_zoh_transfer_order_8, recomputed, true);

// The series of 20 terms at T = .1 (it converges), and of 5 terms at T = 1 (too few: the
// series itself is formed again in long double).
void BM_check_series_model_order_8(benchmark::State& state, bool too_few) {
  const Lags8 p = lags_8();
  const float T = too_few ? 1.0f : 0.1f, P = too_few ? 5.0f : 20.0f;
  struct Model {
    Matrix A{};
    Vector b{};
  } m;
  numeric::zoh_discretize(p.F, p.g, T, 8, P, m.A, m.b);
  numeric::CheckResult r{};
  for (auto _ : state) {
    Model work = m;
    r = numeric::check_series_model(p.F, p.g, T, 8, P, work.A, work.b);
    benchmark::DoNotOptimize(work);
  }
  state.SetLabel(r.verdict == numeric::check_fine ? "fine" : "too few terms");
}
BENCHMARK_CAPTURE(BM_check_series_model_order_8, converged, false);
BENCHMARK_CAPTURE(BM_check_series_model_order_8, too_few_terms, true);

// Deadbeat state feedback of the plant of order 8 with b = (.1, .2, ..., .8): a gain judged by
// its closed loop (the accepted path of a placement), and the accurate gain moved to the
// nearest 32-bit gain that places d (the recomputed path); and the gain of an exactly
// uncontrollable pair whose fixed mode is requested.
void BM_placement_order_8(benchmark::State& state, int path) {
  Matrix A = plant_order_8();
  Vector b{};
  for (int i = 1; i <= 8; ++i) b[i] = 0.1f * static_cast<float>(i);
  Poly d{};
  d[8] = 1;
  if (path == 2) {
    for (int j = 1; j < 8; ++j) A[8][j] = 0;
    b[8] = 0;
    d = Poly{};
    d[7] = 1;
    d[8] = 1;
    d[7] = -A[8][8];  // z^7 (z - a88)
  }
  Vector g{};
  numeric::accurate_placement_gain(A, b, numeric::pair_feedback, d, 8, g);
  for (auto _ : state) {
    Vector work = g;
    if (path == 0) {
      benchmark::DoNotOptimize(numeric::controllability_condition(A, b, 8));
      benchmark::DoNotOptimize(numeric::placement_error(A, b, numeric::pair_feedback, d, 8, work));
    } else if (path == 1) {
      numeric::accurate_placement_gain(A, b, numeric::pair_feedback, d, 8, work);
      benchmark::DoNotOptimize(
          numeric::nearest_placing_gain(A, b, numeric::pair_feedback, d, 8, work));
    } else {
      benchmark::DoNotOptimize(numeric::controllability_condition(A, b, 8));
      numeric::fixed_modes_gain(A, b, numeric::pair_feedback, d, 8, work);
      benchmark::DoNotOptimize(
          numeric::nearest_placing_gain(A, b, numeric::pair_feedback, d, 8, work));
    }
    benchmark::DoNotOptimize(work);
  }
}
BENCHMARK_CAPTURE(BM_placement_order_8, accepted, 0);
BENCHMARK_CAPTURE(BM_placement_order_8, recomputed, 1);
BENCHMARK_CAPTURE(BM_placement_order_8, fixed_mode, 2);

// The Riccati sweep in double over N = 30 steps, and over N = 100 with a growing mode that b
// does not reach (the sweep on the controllable states).
void BM_accurate_lq_gains_order_8(benchmark::State& state, bool uncontrollable) {
  Matrix A = plant_order_8(), Q{};
  Vector b{};
  for (int i = 1; i <= 8; ++i) {
    b[i] = 0.1f * static_cast<float>(i);
    Q[i][i] = 1;
  }
  int N = 30;
  if (uncontrollable) {
    for (int j = 1; j < 8; ++j) A[8][j] = 0;
    A[8][8] = 1.2f;
    b[8] = 0;
    N = 100;
  }
  Vector gains[2];
  for (auto _ : state) {
    benchmark::DoNotOptimize(numeric::accurate_lq_gains(A, b, Q, 1, Matrix{}, 8, N, gains));
    benchmark::DoNotOptimize(gains);
  }
}
BENCHMARK_CAPTURE(BM_accurate_lq_gains_order_8, controllable, false);
BENCHMARK_CAPTURE(BM_accurate_lq_gains_order_8, growing_mode_apart, true);

// The loop of the lags of order 8 at T = .1 with K = 5: the step response over 90 periods and
// the closed-loop frequency response from w0 = .1.
numeric::LoopModel lags_loop(const Lags8& p) {
  numeric::LoopModel loop;
  loop.continuous = true;
  loop.n = 8;
  loop.num = p.a;
  loop.den = p.b;
  loop.T = 0.1f;
  loop.p[0] = loop.q[0] = 1;
  return loop;
}

void BM_check_loop_response_order_8(benchmark::State& state, bool recomputed) {
  const Lags8 p = lags_8();
  const numeric::LoopModel loop = lags_loop(p);
  numeric::Sequence y{};  // the 32-bit response is not formed here: all 0 is replaced
  time_design_check(state, y, recomputed, [&](numeric::Sequence& s) {
    return numeric::check_loop_response(loop, 5, false, 1, 0.1f, 90, s);
  });
}
BENCHMARK_CAPTURE(BM_check_loop_response_order_8, accepted, false);
BENCHMARK_CAPTURE(BM_check_loop_response_order_8, recomputed, true);

void BM_check_loop_frequency_order_8(benchmark::State& state, bool recomputed) {
  const Lags8 p = lags_8();
  const numeric::LoopModel loop = lags_loop(p);
  Matrix Phi{};
  Vector Gamma{};
  Poly num{}, den{}, cl{};
  numeric::zoh_discretize(p.F, p.g, 0.1f, 8, 11, Phi, Gamma);
  numeric::transfer_function(Phi, Gamma, p.row, 8, num, den);
  den[8] = 1;
  for (int i = 0; i <= 8; ++i) cl[i] = den[i] + 5 * num[i];
  struct Freq {
    numeric::FreqCurves c{};
    numeric::FreqPoints kind{};
  } f;
  f.c.grid[0] = 0.1f;
  numeric::frequency_response_marked(5, 0.1f, 0.1f, 8, num, cl, f.c, f.kind);
  time_design_check(state, f, recomputed, [&](Freq& x) {
    return numeric::check_loop_frequency(loop, true, 5, 0.1f, x.c, x.kind);
  });
}
BENCHMARK_CAPTURE(BM_check_loop_frequency_order_8, as_formed, true);
BENCHMARK_CAPTURE(BM_check_loop_frequency_order_8, accepted, false);

// Estimated state feedback of the plant of order 8 (16 states) over 90 steps.
void BM_check_simulation_estimator_8(benchmark::State& state, bool recomputed) {
  const Matrix A = plant_order_8();
  Vector b{}, f{}, k{}, c{}, x0{}, row{};
  for (int i = 1; i <= 8; ++i) {
    b[i] = 0.1f * static_cast<float>(i);
    f[i] = 0.05f * static_cast<float>(9 - i);
    k[i] = 0.03f * static_cast<float>(i);
    x0[i] = 1;
  }
  c[1] = row[1] = 1;
  numeric::SimulationModel m;
  m.A = &A;
  m.b = &b;
  m.f = &f;
  m.n = 8;
  m.estimator = true;
  m.k = &k;
  m.c = &c;
  m.x0 = &x0;
  m.row = &row;
  struct Runs {
    numeric::Sequence y{}, yhat{};
  } runs;
  time_design_check(state, runs, recomputed,
                    [&](Runs& x) { return numeric::check_simulation(m, 90, x.y, &x.yhat); });
}
BENCHMARK_CAPTURE(BM_check_simulation_estimator_8, accepted, false);
BENCHMARK_CAPTURE(BM_check_simulation_estimator_8, recomputed, true);

}  // namespace

BENCHMARK_MAIN();
