// non_normal_sweep.cpp - how often the eigenvalue check cannot determine the eigenvalues
// (check_uncertain): pole placements with huge gains (far from normal) and ordinary random
// matrices. Never run by CI.
//
// Placements: plants of orders 3..6 with poles in (-.95, .95), two or three of them nearly
// equal (10^-9 to 10^-3 apart, so the pair is nearly uncontrollable from b = [1 ... 1]'), every
// third with a coupling above the diagonal; the gain of Ackermann's formula in double
// (numeric::accurate_placement_gain) for a deadbeat z^n or a repeated pole (z - p)^n, and the
// closed loop A - b f formed in 32-bit. Ordinary: elements uniform in (-1, 1), orders 1..8.
#include <cmath>
#include <cstdio>
#include <random>

#include "numeric/numeric.h"

namespace {

using numeric::Matrix;
using numeric::Poly;
using numeric::Vector;

struct Counts {
  int verdicts[7] = {};
  int judged = 0;
  void add(const Matrix& M, int n) {
    Vector re{}, im{};
    numeric::eigenvalues(M, n, re, im);
    ++verdicts[numeric::check_eigenvalues(M, n, re, im).verdict];
    ++judged;
  }
  void print(const char* name) const {
    std::printf(
        "%-34s %5d matrices: fine %d, recomputed %d, overflow %d, bad input %d, uncertain %d\n",
        name, judged, verdicts[numeric::check_fine], verdicts[numeric::check_recomputed],
        verdicts[numeric::check_overflow], verdicts[numeric::check_bad_input],
        verdicts[numeric::check_uncertain]);
  }
};

}  // namespace

int main() {
  std::mt19937 rng(20261224);
  std::uniform_real_distribution<double> pole(-0.95, 0.95), gap(-9.0, -3.0), unit(-1.0, 1.0);
  Counts deadbeat, repeated, ordinary;
  int refused = 0;
  for (int t = 0; t < 16000; ++t) {
    const int n = 3 + t % 4;
    Matrix A{};
    for (int i = 1; i <= n; ++i) A[i][i] = static_cast<float>(pole(rng));
    const int close = 2 + (t / 4) % 2;
    for (int i = 2; i <= close; ++i) {
      A[i][i] = static_cast<float>(A[1][1] + std::pow(10.0, gap(rng)) * (i - 1));
    }
    if (t % 3 == 0) {
      for (int i = 1; i < n; ++i) A[i][i + 1] = static_cast<float>(0.3 * pole(rng));
    }
    Vector b{};
    for (int i = 1; i <= n; ++i) b[i] = 1.0f;
    // (z - p)^n, p = 0 for a deadbeat design.
    const bool is_deadbeat = t % 2 == 0;
    const double p = is_deadbeat ? 0.0 : 0.5 * (1.0 + pole(rng));
    Poly phi{};
    double c[numeric::max_order + 1] = {1.0};
    for (int k = 0; k < n; ++k) {
      for (int i = k + 1; i >= 1; --i) c[i] = c[i - 1] - p * c[i];
      c[0] = -p * c[0];
    }
    for (int i = 0; i <= n; ++i) phi[i] = static_cast<float>(c[i]);
    Vector f{};
    if (!numeric::accurate_placement_gain(A, b, numeric::pair_feedback, phi, n, f)) {
      ++refused;
      continue;
    }
    Matrix M{};
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) M[i][j] = A[i][j] - b[i] * f[j];
    }
    (is_deadbeat ? deadbeat : repeated).add(M, n);
  }
  for (int t = 0; t < 16000; ++t) {
    const int n = 1 + t % 8;
    Matrix M{};
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) M[i][j] = static_cast<float>(unit(rng));
    }
    ordinary.add(M, n);
  }
  deadbeat.print("deadbeat placements, orders 3..6");
  repeated.print("repeated-pole placements, 3..6");
  ordinary.print("ordinary random matrices, 1..8");
  std::printf("placements without a gain in 32-bit reals: %d\n", refused);
}
