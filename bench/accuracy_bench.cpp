// accuracy_bench.cpp - time per call of the double-precision accuracy checks: on a 32-bit
// result they accept (the usual case: the values stand) and, for roots, eigenvalues and
// partial fractions, on one they must recompute (all values shown as 0; the sampled system's
// coefficients of an inverse z-transform). Inputs: a degree-10 closed-loop polynomial and an
// order-8 plant matrix, the sizes numeric_bench times the 32-bit routines at; inverse
// z-transforms of five and eight terms. Built with the rest, never run by CI.
#include <benchmark/benchmark.h>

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
  Vector re{}, im{};
  numeric::eigenvalues(A, 8, re, im);
  time_check(state, re, im,
             [&](Vector& r, Vector& i) { return numeric::check_eigenvalues(A, 8, r, i); });
}
BENCHMARK(BM_check_eigenvalues_jordan_8);

void BM_check_eigenvalues_close_diagonal_8(benchmark::State& state) {
  Matrix A{};
  const float d[8] = {0.5f, 0.50001f, 0.50002f, -0.3f, 0.7f, 0.1f, -0.9f, 0.25f};
  for (int i = 1; i <= 8; ++i) A[i][i] = d[i - 1];
  Vector re{}, im{};
  numeric::eigenvalues(A, 8, re, im);
  time_check(state, re, im,
             [&](Vector& r, Vector& i) { return numeric::check_eigenvalues(A, 8, r, i); });
}
BENCHMARK(BM_check_eigenvalues_close_diagonal_8);

void BM_check_closed_loop_poles_8(benchmark::State& state) {
  const Matrix A = plant_order_8();
  Vector b{}, f{};
  for (int i = 1; i <= 8; ++i) {
    b[i] = 0.1f * static_cast<float>(i);
    f[i] = 0.05f * static_cast<float>(9 - i);
  }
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
BENCHMARK(BM_check_closed_loop_poles_8);

void BM_check_linear_system_order_8(benchmark::State& state) {
  const Matrix A = plant_order_8();
  Vector y{};
  for (int i = 1; i <= 8; ++i) y[i] = 1.0f / static_cast<float>(i);
  Matrix work = A;
  Vector yw = y, x{};
  float flag = 0.0f;
  numeric::solve_linear_system(work, yw, x, 8, flag);
  time_check(state, x, x,
             [&](Vector& r, Vector&) { return numeric::check_linear_system(A, y, 8, flag, r); });
}
BENCHMARK(BM_check_linear_system_order_8);

void BM_check_inverse_order_8(benchmark::State& state) {
  const Matrix A = plant_order_8();
  Matrix work = A, B{};
  float flag = 0.0f;
  numeric::invert_matrix(work, B, 8, flag);
  for (auto _ : state) {
    Matrix shown = B;
    benchmark::DoNotOptimize(numeric::check_inverse(A, 8, flag, shown));
    benchmark::DoNotOptimize(shown);
  }
}
BENCHMARK(BM_check_inverse_order_8);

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

}  // namespace

BENCHMARK_MAIN();
