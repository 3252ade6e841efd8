// accuracy_bench.cpp - time per call of the double-precision accuracy checks, each on a
// result it accepts (the usual case: the 32-bit values stand) and, for roots and
// eigenvalues, on one it recomputes. Compare with numeric_bench for the 32-bit routines.
// Built with the rest, never run by CI.
#include <benchmark/benchmark.h>

#include "numeric/numeric.h"

namespace {

using numeric::Matrix;
using numeric::Poly;
using numeric::Vector;

// 2.5 (z - 0.9 -+ 0.3j)(z + 0.5 -+ 0.6j)(z - 0.7)(z + 0.2)(z - 0.95)(z - 0.1 -+ 0.8j)(z - 0.4)
const Poly degree_10 = {-0.0474610515f, 0.0308283754f, 0.763677299f, -2.10922027f,
                        2.84290624f,    -3.82476258f,  5.11175013f,  -6.34499979f,
                        8.21249962f,    -7.125f,       2.5f};

// Element (i, j) of the order-8 test matrix (the one numeric_bench times), i, j from 1.
float plant_element(int i, int j) {
  return 0.1f * static_cast<float>((3 * i + 5 * j) % 7) - 0.3f + (i == j ? 0.5f : 0.0f);
}

Matrix order_8_matrix() {
  Matrix A{};
  for (int i = 1; i <= 8; ++i) {
    for (int j = 1; j <= 8; ++j) {
      A[i][j] = plant_element(i, j);
    }
  }
  return A;
}

void BM_check_roots_degree_10(benchmark::State& state) {
  Poly work = degree_10;
  Vector re{}, im{};
  numeric::find_roots(work, re, im, 10);
  for (auto _ : state) {
    Vector r = re, i = im;
    benchmark::DoNotOptimize(numeric::check_roots(degree_10, 10, r, i));
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_check_roots_degree_10);

void BM_check_roots_degree_10_recomputed(benchmark::State& state) {
  Vector re{}, im{};  // all zero: every root is wrong
  for (auto _ : state) {
    Vector r = re, i = im;
    benchmark::DoNotOptimize(numeric::check_roots(degree_10, 10, r, i));
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_check_roots_degree_10_recomputed);

void BM_check_eigenvalues_order_8(benchmark::State& state) {
  const Matrix A = order_8_matrix();
  Vector re{}, im{};
  numeric::eigenvalues(A, 8, re, im);
  for (auto _ : state) {
    Vector r = re, i = im;
    benchmark::DoNotOptimize(numeric::check_eigenvalues(A, 8, r, i));
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_check_eigenvalues_order_8);

void BM_check_eigenvalues_order_8_recomputed(benchmark::State& state) {
  const Matrix A = order_8_matrix();
  Vector re{}, im{};
  for (auto _ : state) {
    Vector r = re, i = im;
    benchmark::DoNotOptimize(numeric::check_eigenvalues(A, 8, r, i));
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_check_eigenvalues_order_8_recomputed);

void BM_check_linear_system_order_8(benchmark::State& state) {
  const Matrix A = order_8_matrix();
  Vector y{};
  for (int i = 1; i <= 8; ++i) {
    y[i] = 1.0f / static_cast<float>(i);
  }
  Matrix Aw = A;
  Vector yw = y, x{};
  float flag = 0.0f;
  numeric::solve_linear_system(Aw, yw, x, 8, flag);
  for (auto _ : state) {
    Vector shown = x;
    benchmark::DoNotOptimize(numeric::check_linear_system(A, y, 8, flag, shown));
    benchmark::DoNotOptimize(shown);
  }
}
BENCHMARK(BM_check_linear_system_order_8);

void BM_check_inverse_order_8(benchmark::State& state) {
  const Matrix A = order_8_matrix();
  Matrix Aw = A, B{};
  float flag = 0.0f;
  numeric::invert_matrix(Aw, B, 8, flag);
  for (auto _ : state) {
    Matrix shown = B;
    benchmark::DoNotOptimize(numeric::check_inverse(A, 8, flag, shown));
    benchmark::DoNotOptimize(shown);
  }
}
BENCHMARK(BM_check_inverse_order_8);

}  // namespace

BENCHMARK_MAIN();
