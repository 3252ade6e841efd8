// numeric_bench.cpp - time per call of the shared numerical routines on fixed inputs:
// find_roots of degree 10, eigenvalues of order 8, zoh_discretize of order 8 with 11 terms,
// frequency_response of order 10. tools/time_numeric_octave.m times the double-precision
// counterparts on the same inputs. Built with the rest, never run by CI.
#include <benchmark/benchmark.h>

#include "numeric/numeric.h"

namespace {

using numeric::FreqTable;
using numeric::Matrix;
using numeric::Poly;
using numeric::Vector;

// 2.5 (z - 0.9 -+ 0.3j)(z + 0.5 -+ 0.6j)(z - 0.7)(z + 0.2)(z - 0.95)(z - 0.1 -+ 0.8j)(z - 0.4)
const Poly degree_10 = {-0.0474610515f, 0.0308283754f, 0.763677299f, -2.10922027f,
                        2.84290624f,    -3.82476258f,  5.11175013f,  -6.34499979f,
                        8.21249962f,    -7.125f,       2.5f};

// Element (i, j) of the order-8 test matrices, i and j counted from 1.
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

void BM_find_roots_degree_10(benchmark::State& state) {
  Vector re{}, im{};
  for (auto _ : state) {
    Poly a = degree_10;  // find_roots destroys its coefficients
    benchmark::DoNotOptimize(numeric::find_roots(a, re, im, 10));
    benchmark::DoNotOptimize(re);
    benchmark::DoNotOptimize(im);
  }
}
BENCHMARK(BM_find_roots_degree_10);

void BM_eigenvalues_order_8(benchmark::State& state) {
  const Matrix A = order_8_matrix();
  Vector re{}, im{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(numeric::eigenvalues(A, 8, re, im));
    benchmark::DoNotOptimize(re);
    benchmark::DoNotOptimize(im);
  }
}
BENCHMARK(BM_eigenvalues_order_8);

void BM_zoh_discretize_order_8_11_terms(benchmark::State& state) {
  const Matrix F = order_8_matrix();
  Vector g{};
  for (int i = 1; i <= 8; ++i) {
    g[i] = 1.0f / static_cast<float>(i);
  }
  Matrix A{};
  Vector b{};
  for (auto _ : state) {
    numeric::zoh_discretize(F, g, 0.1f, 8, 11.0f, A, b);
    benchmark::DoNotOptimize(A);
    benchmark::DoNotOptimize(b);
  }
}
BENCHMARK(BM_zoh_discretize_order_8_11_terms);

void BM_frequency_response_order_10(benchmark::State& state) {
  Poly b{};
  for (int k = 0; k <= 10; ++k) {
    b[k] = 0.1f / static_cast<float>(k + 1);
  }
  FreqTable w{}, g{}, ph{}, dB{}, mag{};
  g[0] = 0.03f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        numeric::frequency_response("ol", 1.0f, 0.03f, 1.0f, 10, b, degree_10, w, g, ph, dB, mag));
    benchmark::DoNotOptimize(mag);
  }
}
BENCHMARK(BM_frequency_response_order_10);

}  // namespace

BENCHMARK_MAIN();
