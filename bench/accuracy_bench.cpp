// accuracy_bench.cpp - time per call of the double-precision accuracy checks: on a 32-bit
// result they accept (the usual case: the values stand) and, for roots and eigenvalues, on
// one they must recompute (all values shown as 0). Inputs: a degree-10 closed-loop
// polynomial and an order-8 plant matrix, the sizes numeric_bench times the 32-bit routines
// at. Built with the rest, never run by CI.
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

}  // namespace

BENCHMARK_MAIN();
