// numeric_tests.cpp - the shared numerical routines: the exact cases of each routine in
// tables, the defined results for undefined arithmetic, and agreement with a double-precision
// reference (reference_data.h, made by tools/make_numeric_reference.m).
//
// Accuracy is scored as a scale-free ratio against one threshold per routine: the error over
// what 32-bit rounding of the inputs could cause (machine epsilon times a condition number
// formed from the reference), plus the resolution of the stored result where it is floored.
//
// [SECTION] Helpers
// [SECTION] find_roots
// [SECTION] characteristic_polynomial and eigenvalues
// [SECTION] transfer_function and poly_product
// [SECTION] solve_linear_system, invert_matrix and the products
// [SECTION] zoh_discretize
// [SECTION] frequency_grid, phase_angle and frequency_response
// [SECTION] pole_zeta
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <vector>

#include "numeric/numeric.h"
#include "numeric_test_helpers.h"
#include "reference_data.h"

namespace {

using numeric::FreqTable;
using numeric::Matrix;
using numeric::Poly;
using numeric::Vector;
using numeric_test::mat;
using numeric_test::mat_from;
using numeric_test::poly;
using numeric_test::vec;

// [SECTION] Helpers

constexpr double eps = std::numeric_limits<float>::epsilon();
// Serves both as a bad input in the tables and, in the frequency response table, as the mark for
// an expected value that is not compared. A test must ask std::isnan about it, since NaN is
// unequal even to itself.
constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
constexpr float inf_f = std::numeric_limits<float>::infinity();

// Normwise condition of a simple root z of p (ascending double coefficients): how far z
// moves per unit relative change of the coefficients.
double root_condition(const double* p, int n, std::complex<double> z) {
  // Raising the scale to at least 1 keeps the higher coefficients of a small root from dropping
  // out of the sum. For z^2 - 3z + 2 at z = 2 the size is 2 + 3*2 + 1*4 = 12 and the slope is -3 +
  // 2*2 = 1, so the condition is 12; at z = 1 it is 6/1 = 6. A repeated root has slope 0 and so no
  // bounded condition.
  const double scale = std::fmax(1.0, std::abs(z));
  double size = 0.0;
  std::complex<double> slope = 0.0;
  for (int i = 0; i <= n; ++i) {
    size += std::fabs(p[i]) * std::pow(scale, i);
    if (i > 0) {
      slope += static_cast<double>(i) * p[i] * std::pow(z, i - 1);
    }
  }
  return size / std::abs(slope);
}

// Geometric mean of the root magnitudes: the scale R of the iteration's tests.
double root_scale(const double* re, const double* im, int n) {
  // Summing logarithms avoids the overflow or underflow that the product of many magnitudes could
  // cause. Zero roots are skipped because their logarithm is not finite: roots 2, 0 and 8 give
  // exp((ln 2 + ln 8)/2) = 4. With no nonzero root the scale falls back to 1.
  double log_sum = 0.0;
  int count = 0;
  for (int k = 0; k < n; ++k) {
    const double r = std::hypot(re[k], im[k]);
    if (r > 0.0) {
      log_sum += std::log(r);
      ++count;
    }
  }
  return count > 0 ? std::exp(log_sum / count) : 1.0;
}

// Matches computed roots (1..n) to reference roots (0..n-1) one to one, nearest first, and
// returns the largest error score. A root may be off by one accepted Newton step (the stop
// test allows a step of 1E-4 R, and a complex pair is deflated with the estimate before that
// step), plus rounding amplified by the root's condition.
double worst_root_score(const Vector& re, const Vector& im, int n, const double* ref_re,
                        const double* ref_im, const double* p) {
  const double R = root_scale(ref_re, ref_im, n);
  // One flag for each computed root, sized n + 1 because those are numbered from 1. Once a root is
  // taken it cannot serve a second reference root, so two computed copies of one root cannot hide
  // a missing one.
  std::vector<bool> used(n + 1, false);
  double worst = 0.0;
  for (int k = 0; k < n; ++k) {
    const std::complex<double> z(ref_re[k], ref_im[k]);
    int best = 0;
    double best_error = std::numeric_limits<double>::infinity();
    for (int j = 1; j <= n; ++j) {
      const double e = std::abs(std::complex<double>(re[j], im[j]) - z);
      if (!used[j] && e < best_error) {
        best_error = e;
        best = j;
      }
    }
    // Index 0 means that no unused root had a finite distance. A computed NaN makes every
    // comparison with it false, so it is left unmatched, and the infinite score then fails the
    // caller's limit of 1.
    if (best == 0) {
      return std::numeric_limits<double>::infinity();
    }
    used[best] = true;
    // With R = 1 and a condition of 12 the allowance is 2E-4 + 64 * 1.19E-7 * 12, about 2.9E-4.
    // The first term dominates for well-conditioned roots and the second for sensitive ones.
    // Callers compare the ratio to 1, so one limit fits all polynomials.
    const double allowed = 2E-4 * R + 64.0 * eps * root_condition(p, n, z);
    worst = std::fmax(worst, best_error / allowed);
  }
  return worst;
}

// Walks down from n and takes each complex root together with the one just below it; the extra
// decrement skips the partner. Both parts are compared exactly, so the pair must be conjugate bit
// for bit. The assertion stops this helper before a complex root at index 1 would be compared with
// the unused index 0.
void expect_pairs_well_formed(const Vector& re, const Vector& im, int n) {
  for (int k = n; k >= 1; --k) {
    if (im[k] != 0.0f) {
      ASSERT_GE(k, 2) << "complex root without a partner at " << k;
      EXPECT_EQ(re[k], re[k - 1]) << "pair at " << k;
      EXPECT_EQ(im[k], -im[k - 1]) << "pair at " << k;
      --k;
    }
  }
}

// [SECTION] find_roots

struct RootEdgeCase {
  const char* name;
  int n;
  // Ascending coefficients a[0..n]. The parameter is shared and constant, so the test works on a
  // copy, which find_roots may overwrite.
  Poly a;
  Vector re;
  Vector im;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name in
// messages. Without it the struct would be shown as raw bytes.
void PrintTo(const RootEdgeCase& c, std::ostream* os) { *os << c.name; }

class FindRootsEdge : public testing::TestWithParam<RootEdgeCase> {};

TEST_P(FindRootsEdge, ExactRootsInTheirPlaces) {
  const RootEdgeCase& c = GetParam();
  Poly a = c.a;
  Vector re{}, im{};
  // The fill value is not a root of any table entry, so an index that still holds it afterwards
  // was not written. That is how index 0 and the index just above n are checked below.
  re.fill(-99.0f);
  im.fill(-99.0f);
  EXPECT_EQ(numeric::find_roots(a, re, im, c.n), numeric::roots_converged);
  for (int k = 1; k <= c.n; ++k) {
    EXPECT_EQ(re[k], c.re[k]) << "re(" << k << ")";
    EXPECT_EQ(im[k], c.im[k]) << "im(" << k << ")";
    // EXPECT_EQ treats -0 and 0 as equal, so the sign bit needs its own check; a negative zero
    // would otherwise pass unseen.
    EXPECT_FALSE(std::signbit(re[k]) && re[k] == 0.0f) << "re(" << k << ") is -0";
    EXPECT_FALSE(std::signbit(im[k]) && im[k] == 0.0f) << "im(" << k << ") is -0";
  }
  EXPECT_EQ(re[0], -99.0f) << "index 0 is not used";
  // With n equal to max_order there is no index n + 1 in the vector to look at.
  if (c.n < numeric::max_order) {
    EXPECT_EQ(re[c.n + 1], -99.0f) << "indices above n are not written";
  }
}

// The order of the roots is part of the expectation, not just their values. Zero roots sit at the
// top indices, and the two real roots of the quadratic z^2 - 3z + 2 come smaller first. For z^2 +
// 2z + 5 the imaginary parts are -2, 2, while the same polynomial negated gives 2, -2: the roots
// are equal but the sign of the leading coefficient decides which comes first.
INSTANTIATE_TEST_SUITE_P(
    Table, FindRootsEdge,
    testing::Values(
        RootEdgeCase{"cubic_z3_minus_z", 3, poly({0, -1, 0, 1}), vec({-1, 1, 0}), vec({0, 0, 0})},
        RootEdgeCase{"only_a3", 3, poly({0, 0, 0, 2}), vec({0, 0, 0}), vec({0, 0, 0})},
        RootEdgeCase{"degree_1", 1, poly({3, 2}), vec({-1.5f}), vec({0})},
        RootEdgeCase{"quadratic_real", 2, poly({2, -3, 1}), vec({1, 2}), vec({0, 0})},
        RootEdgeCase{"quadratic_negative_disc", 2, poly({5, 2, 1}), vec({-1, -1}), vec({-2, 2})},
        RootEdgeCase{"quadratic_negative_disc_a2_negative", 2, poly({-5, -2, -1}), vec({-1, -1}),
                     vec({2, -2})},
        RootEdgeCase{"quadratic_imaginary_pair", 2, poly({4, 0, 1}), vec({0, 0}), vec({-2, 2})},
        RootEdgeCase{"two_zero_roots_then_linear", 3, poly({0, 0, 4, 2}), vec({-2, 0, 0}),
                     vec({0, 0, 0})}),
    [](const testing::TestParamInfo<RootEdgeCase>& info) { return info.param.name; });

TEST(FindRoots, DestroysCoefficientsWithTheShiftedRemainder) {
  // z^3 - z: the zero root is taken off by shifting, and z^2 - 1 is what stays.
  Poly a = poly({0, -1, 0, 1});
  Vector re{}, im{};
  numeric::find_roots(a, re, im, 3);
  // The three remaining coefficients have moved down one index, which is division by z. A caller
  // that needs its polynomial after the call must therefore keep a copy.
  EXPECT_EQ(a[0], -1.0f);
  EXPECT_EQ(a[1], 0.0f);
  EXPECT_EQ(a[2], 1.0f);
}

TEST(FindRoots, ZeroRootsTopIndicesAndPairsAdjacent) {
  // z^2 (z - 2)(z^2 + 2z + 5)(z + 0.5): two zero roots at 6 and 5, the rest below.
  const std::vector<std::complex<double>> roots = {0.0, 0.0, 2.0, {-1.0, 2.0}, {-1.0, -2.0}, -0.5};
  // Builds the monic polynomial one factor at a time, in ascending powers. Multiplying by (z -
  // root) shifts the coefficients up one place and subtracts root times the old ones: from {1},
  // the root 2 gives {-2, 1}.
  std::vector<std::complex<double>> c{1.0};
  for (auto z : roots) {
    std::vector<std::complex<double>> d(c.size() + 1, 0.0);
    for (size_t i = 0; i < c.size(); ++i) {
      d[i + 1] += c[i];
      d[i] -= z * c[i];
    }
    c = d;
  }
  Poly a{};
  // The complex roots were given as a conjugate pair, so the imaginary parts of the product cancel
  // and the real parts are the whole polynomial.
  for (int i = 0; i <= 6; ++i) {
    a[i] = static_cast<float>(c[i].real());
  }
  Vector re{}, im{};
  EXPECT_EQ(numeric::find_roots(a, re, im, 6), numeric::roots_converged);
  EXPECT_EQ(re[6], 0.0f);
  EXPECT_EQ(im[6], 0.0f);
  EXPECT_EQ(re[5], 0.0f);
  EXPECT_EQ(im[5], 0.0f);
  expect_pairs_well_formed(re, im, 6);
  // Which of the indices 1 to 4 hold the pair is left open. The loop asks that none of them is
  // zero and that exactly two are complex, while the helper above has checked that these two are
  // adjacent conjugates.
  int complex_count = 0;
  for (int k = 1; k <= 4; ++k) {
    EXPECT_NE(std::hypot(re[k], im[k]), 0.0f) << "a nonzero root at " << k;
    complex_count += im[k] != 0.0f;
  }
  EXPECT_EQ(complex_count, 2);
}

TEST(FindRoots, AgreesWithReference) {
  for (const auto& c : reference::root_cases) {
    SCOPED_TRACE(c.name);
    Poly a{};
    // The coefficients are kept a second time in double because find_roots overwrites its own, and
    // the score needs the polynomial afterwards to form each root's condition.
    double p[11];
    for (int i = 0; i <= 10; ++i) {
      a[i] = c.a[i];
      p[i] = c.a[i];
    }
    Vector re{}, im{};
    EXPECT_EQ(numeric::find_roots(a, re, im, c.n), numeric::roots_converged);
    expect_pairs_well_formed(re, im, c.n);
    EXPECT_LE(worst_root_score(re, im, c.n, c.re, c.im, p), 1.0);
  }
}

TEST(FindRoots, ZeroDerivativeAtFirstStartRestartsOnTheCircle) {
  // The degenerate cubic has to stay the last entry of the root table. The assertions that follow
  // check the property itself, so a different entry in that place fails here instead of testing
  // something else.
  const auto& c = reference::root_cases[std::size(reference::root_cases) - 1];
  ASSERT_EQ(c.n, 3);
  // The fixture really makes both quotients of the derivative vanish at x = -0.707 R,
  // y = 0.707 R with R = 1, so the first start cannot take a Newton step.
  const float x = -0.707f, y = -x, p = -2.0f * x, q = x * x + y * y;
  // z^2 + p z + q has the roots x +- jy, here with p = 1.414 and q about 0.9997. Dividing the
  // derivative 3 a3 z^2 + 2 a2 z + a1 by it leaves a remainder governed by c1 and c0. When both
  // are exactly 0 the derivative is c2 times that quadratic, so it vanishes at the start point.
  const float c2 = 3.0f * c.a[3];
  const float c1 = 2.0f * c.a[2] - p * c2;
  const float c0 = 1.0f * c.a[1] - p * c1 - q * c2;
  ASSERT_EQ(c1, 0.0f);
  ASSERT_EQ(c0, 0.0f);
  // The magnitude of a[0]/a[3] is the product of the three root magnitudes, and its cube root is
  // their geometric mean R. It must be exactly 1, or the start point would not be the x and y
  // assumed above.
  ASSERT_EQ(std::pow(std::fabs(c.a[0] / c.a[3]), 1.0f / 3.0f), 1.0f);

  Poly a{};
  double pd[11];
  for (int i = 0; i <= 10; ++i) {
    a[i] = c.a[i];
    pd[i] = c.a[i];
  }
  Vector re{}, im{};
  EXPECT_EQ(numeric::find_roots(a, re, im, 3), numeric::roots_converged);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_TRUE(std::isfinite(re[k]) && std::isfinite(im[k]));
  }
  EXPECT_LE(worst_root_score(re, im, 3, c.re, c.im, pd), 1.0);
}

// Repeated roots need their own measure. The derivative is zero there, so the condition in
// worst_root_score has no bound and the score would accept nearly any estimate. Instead the test
// counts how many computed roots lie close to the known one.
TEST(FindRoots, RepeatedRootsConvergeToWorkingAccuracy) {
  struct Case {
    const char* name;
    Poly a;
    int n;
    float root;
    int multiplicity;
  };
  // (z - 0.5)^2 (z + 0.3) and (z - 0.5)^3 (z - 0.2)
  const Case cases[] = {
      {"double", poly({0.075f, -0.05f, -0.7f, 1}), 3, 0.5f, 2},
      {"triple", poly({0.025f, -0.275f, 1.05f, -1.7f, 1}), 4, 0.5f, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Poly a = c.a;
    Vector re{}, im{};
    EXPECT_EQ(numeric::find_roots(a, re, im, c.n), numeric::roots_converged);
    int near = 0;
    // A root of multiplicity k is determined to about eps^(1/k) in 32-bit arithmetic.
    const double allowed = 8.0 * std::pow(eps, 1.0 / c.multiplicity);
    // The radius is about 8 * 3.5E-4 = 0.0028 for the double root and 8 * 0.0049 = 0.039 for the
    // triple one. The remaining simple root is 0.8 or 0.3 away, far outside, so the count must
    // equal the multiplicity exactly.
    for (int k = 1; k <= c.n; ++k) {
      near += std::hypot(re[k] - c.root, im[k]) <= allowed;
    }
    EXPECT_EQ(near, c.multiplicity);
  }
}

TEST(FindRoots, OverflowEndsWithBestEstimateAndSaysSo) {
  // 1E-30 z^3 + 1E30: R = 1E20, so x^2 + y^2 overflows at every start point.
  Poly a = poly({1E30f, 0, 0, 1E-30f});
  Vector re{}, im{};
  // (1E20)^2 is 1E40, beyond the largest float of about 3.4E38. The check is on the status alone;
  // the values left in re and im are not compared.
  EXPECT_EQ(numeric::find_roots(a, re, im, 3), numeric::roots_not_converged);
}

struct BadRootInput {
  const char* name;
  int n;
  Poly a;
};
void PrintTo(const BadRootInput& c, std::ostream* os) { *os << c.name; }

class FindRootsBadInput : public testing::TestWithParam<BadRootInput> {};

TEST_P(FindRootsBadInput, RefusedWithoutTouchingCoefficients) {
  const BadRootInput& c = GetParam();
  Poly a = c.a;
  Vector re{}, im{};
  re.fill(7.0f);
  im.fill(7.0f);
  EXPECT_EQ(numeric::find_roots(a, re, im, c.n), numeric::roots_bad_input);
  // The range to be cleared is the degree limited to 0..max_order. Degree 11 must zero the indices
  // 1 to 10, while for degrees 0 and -2 the loop has nothing to check. The earlier fill with 7
  // shows that the zeros were written by the call.
  for (int k = 1; k <= std::min(std::max(c.n, 0), numeric::max_order); ++k) {
    EXPECT_EQ(re[k], 0.0f);
    EXPECT_EQ(im[k], 0.0f);
  }
  for (int i = 0; i <= 10; ++i) {
    // A NaN coefficient compares unequal to its own copy, so that case passes through the isnan
    // branch.
    EXPECT_TRUE(a[i] == c.a[i] || (std::isnan(a[i]) && std::isnan(c.a[i])));
  }
}

// A zero leading coefficient is refused, not reduced to a lower degree: {1, 2, 3, 0} with n = 3 is
// a good quadratic, but the caller's n is then wrong. Degree 11 would need twelve coefficients,
// and the indices run from 0 to 10.
INSTANTIATE_TEST_SUITE_P(
    Table, FindRootsBadInput,
    testing::Values(BadRootInput{"degree_0", 0, poly({1, 1})},
                    BadRootInput{"degree_negative", -2, poly({1, 1})},
                    BadRootInput{"degree_11", 11, poly({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1})},
                    BadRootInput{"leading_zero", 3, poly({1, 2, 3, 0})},
                    BadRootInput{"all_zero", 2, poly({0, 0, 0})},
                    BadRootInput{"nan_coefficient", 3, poly({1, nan_f, 0, 1})},
                    BadRootInput{"infinite_coefficient", 2, poly({inf_f, 1, 1})}),
    [](const testing::TestParamInfo<BadRootInput>& info) { return info.param.name; });

// [SECTION] characteristic_polynomial and eigenvalues

struct EigenEdgeCase {
  const char* name;
  int n;
  Matrix A;
  Poly poly;
  Vector re;
  Vector im;
};
void PrintTo(const EigenEdgeCase& c, std::ostream* os) { *os << c.name; }

class EigenvaluesEdge : public testing::TestWithParam<EigenEdgeCase> {};

// Checks the two stages separately, so a failure shows whether the polynomial or its roots went
// wrong. The entries are small numbers that 32-bit arithmetic represents exactly, which is why
// equality can be asked for.
TEST_P(EigenvaluesEdge, ExactPolynomialAndEigenvalues) {
  const EigenEdgeCase& c = GetParam();
  Poly a{};
  numeric::characteristic_polynomial(c.A, c.n, a);
  for (int i = 0; i <= c.n; ++i) {
    EXPECT_EQ(a[i], c.poly[i]) << "a(" << i << ")";
  }
  Vector re{}, im{};
  EXPECT_EQ(numeric::eigenvalues(c.A, c.n, re, im), numeric::roots_converged);
  for (int k = 1; k <= c.n; ++k) {
    EXPECT_EQ(re[k], c.re[k]) << "re(" << k << ")";
    EXPECT_EQ(im[k], c.im[k]) << "im(" << k << ")";
    EXPECT_FALSE(std::signbit(re[k]) && re[k] == 0.0f) << "re(" << k << ") is -0";
  }
}

// The expected polynomials are det(zI - A), monic and ascending. The companion matrix has trace -3
// and determinant 2, hence z^2 + 3z + 2 with the roots -2 and -1; the rotation has trace 0 and
// determinant 1, hence z^2 + 1 with the roots -j and j.
INSTANTIATE_TEST_SUITE_P(
    Table, EigenvaluesEdge,
    testing::Values(EigenEdgeCase{"order_1", 1, mat({{3.5f}}), poly({-3.5f, 1}), vec({3.5f}),
                                  vec({0})},
                    EigenEdgeCase{"companion_minus1_minus2", 2, mat({{0, 1}, {-2, -3}}),
                                  poly({2, 3, 1}), vec({-2, -1}), vec({0, 0})},
                    EigenEdgeCase{"rotation_plus_minus_j", 2, mat({{0, -1}, {1, 0}}),
                                  poly({1, 0, 1}), vec({0, 0}), vec({-1, 1})},
                    EigenEdgeCase{"zero_3x3", 3, mat({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}),
                                  poly({0, 0, 0, 1}), vec({0, 0, 0}), vec({0, 0, 0})}),
    [](const testing::TestParamInfo<EigenEdgeCase>& info) { return info.param.name; });

TEST(Eigenvalues, AgreeWithReference) {
  for (const auto& c : reference::eigen_cases) {
    SCOPED_TRACE(c.name);
    const Matrix A = mat_from(c.A, c.n);
    Poly a{};
    numeric::characteristic_polynomial(A, c.n, a);
    // Each coefficient is a sum of products of up to n elements of A.
    double norm = 0.0;
    // The largest absolute row sum bounds the size of A. Coefficient i is built from products of n
    // - i elements, so its allowance grows with that power of the norm. For n = 3 and norm 2, a[0]
    // may be off by 16 * 3 * 1.19E-7 * 8, about 4.6E-5. The norm is raised to at least 1 so that
    // small matrices do not get a vanishing allowance.
    for (int i = 1; i <= c.n; ++i) {
      double row = 0.0;
      for (int j = 1; j <= c.n; ++j) {
        row += std::fabs(A[i][j]);
      }
      norm = std::fmax(norm, row);
    }
    for (int i = 0; i <= c.n; ++i) {
      const double allowed = 16.0 * c.n * eps * std::pow(std::fmax(1.0, norm), c.n - i);
      EXPECT_LE(std::fabs(a[i] - c.poly[i]), allowed) << "a(" << i << ")";
    }
    Vector re{}, im{};
    EXPECT_EQ(numeric::eigenvalues(A, c.n, re, im), numeric::roots_converged);
    expect_pairs_well_formed(re, im, c.n);
    EXPECT_LE(worst_root_score(re, im, c.n, c.re, c.im, c.poly), 1.0);
  }
}

TEST(Eigenvalues, OrderOutsideRangeIsRefused) {
  Matrix A{};
  Vector re{}, im{};
  re.fill(5.0f);
  EXPECT_EQ(numeric::eigenvalues(A, 0, re, im), numeric::roots_bad_input);
  EXPECT_EQ(numeric::eigenvalues(A, 11, re, im), numeric::roots_bad_input);
  // Both refused orders have run by now. Order 11 is above the store, so the clearing must stop at
  // index 10, and both ends of the range are looked at.
  EXPECT_EQ(re[1], 0.0f);
  EXPECT_EQ(re[10], 0.0f);
}

// [SECTION] transfer_function and poly_product

struct TransferCase {
  const char* name;
  int n;
  Matrix A;
  Vector b, c;
  Poly num, den;
};
void PrintTo(const TransferCase& c, std::ostream* os) { *os << c.name; }

class TransferFunctionExact : public testing::TestWithParam<TransferCase> {};

TEST_P(TransferFunctionExact, NumeratorAndDenominator) {
  const TransferCase& c = GetParam();
  // Filled with a value instead of zeros, so that coefficients left unwritten can be told from
  // computed ones. The numerator has degree n - 1 at most and uses the indices 0 to n - 1; the
  // monic denominator uses 0 to n.
  Poly num, den;
  num.fill(7.0f);
  den.fill(7.0f);
  numeric::transfer_function(c.A, c.b, c.c, c.n, num, den);
  for (int i = 0; i < c.n; ++i) EXPECT_EQ(num[i], c.num[i]) << "num(" << i << ")";
  for (int i = 0; i <= c.n; ++i) EXPECT_EQ(den[i], c.den[i]) << "den(" << i << ")";
  EXPECT_EQ(num[c.n], 7.0f);  // above the degrees nothing is written
  EXPECT_EQ(den[c.n + 1], 7.0f);
}

// For order 1 the result is 3 * 2 / (z - 0.5), so the numerator is 6. In the triangular case the
// denominator is z^2 - 0.75z + 0.125, and its zero coefficient of z in the numerator must be
// written as well.
INSTANTIATE_TEST_SUITE_P(
    Table, TransferFunctionExact,
    testing::Values(TransferCase{"order_1", 1, mat({{0.5f}}), vec({2}), vec({3}), poly({6}),
                                 poly({-0.5f, 1})},
                    // Controllable companion form of z^2 + 3z + 2 with the output row (4, 5).
                    TransferCase{"companion", 2, mat({{0, 1}, {-2, -3}}), vec({0, 1}), vec({4, 5}),
                                 poly({4, 5}), poly({2, 3, 1})},
                    // Triangular: c'(zI - A)^-1 b = 1 / ((z - .5)(z - .25)).
                    TransferCase{"triangular", 2, mat({{0.5f, 1}, {0, 0.25f}}), vec({0, 1}),
                                 vec({1, 0}), poly({1, 0}), poly({0.125f, -0.75f, 1})}),
    [](const testing::TestParamInfo<TransferCase>& info) { return info.param.name; });

// The value of c'(zI - A)^-1 b at a real z in double precision, by Gaussian elimination
// with row pivoting on (zI - A) x = b.
double resolvent_value(const Matrix& A, const Vector& b, const Vector& c, int n, double z) {
  // Rows and columns count from 1 and column n + 1 holds the right-hand side, so this is room for
  // order 10. The matrix zI - A must be nonsingular, which means z may not be an eigenvalue of A;
  // otherwise a pivot becomes zero and the divisions below have no meaning.
  double M[11][12] = {};
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) M[i][j] = (i == j ? z : 0.0) - A[i][j];
    M[i][n + 1] = b[i];
  }
  for (int k = 1; k <= n; ++k) {
    int piv = k;
    for (int i = k + 1; i <= n; ++i)
      if (std::fabs(M[i][k]) > std::fabs(M[piv][k])) piv = i;
    // Exchanging the whole row, right-hand side included, keeps each equation intact. When the
    // pivot is already in place the row is exchanged with itself and nothing changes.
    for (int j = 1; j <= n + 1; ++j) std::swap(M[k][j], M[piv][j]);
    for (int i = k + 1; i <= n; ++i) {
      const double f = M[i][k] / M[k][k];
      for (int j = k; j <= n + 1; ++j) M[i][j] -= f * M[k][j];
    }
  }
  double x[11] = {};
  // Back substitution goes from the last unknown upwards, because row i needs x[i+1] to x[n].
  for (int i = n; i >= 1; --i) {
    double s = M[i][n + 1];
    for (int j = i + 1; j <= n; ++j) s -= M[i][j] * x[j];
    x[i] = s / M[i][i];
  }
  double value = 0;
  for (int i = 1; i <= n; ++i) value += c[i] * x[i];
  return value;
}

TEST(TransferFunction, AgreesWithTheResolventInDoublePrecision) {
  for (const auto& rc : reference::eigen_cases) {
    SCOPED_TRACE(rc.name);
    const Matrix A = mat_from(rc.A, rc.n);
    Vector b{}, c{};
    for (int i = 1; i <= rc.n; ++i) {
      // Every state is driven and read, with b = 1, 1/2, 1/3, ... and c = 1, -2, 3, .... The
      // alternating signs bring cancellation into the numerator, which is why its error is
      // measured against the sizes of its terms.
      b[i] = 1.0f / static_cast<float>(i);
      c[i] = static_cast<float>(i % 2 == 0 ? -i : i);
    }
    Poly num{}, den{}, chi{};
    numeric::transfer_function(A, b, c, rc.n, num, den);
    // The same recursion: the denominator is the characteristic polynomial, bit for bit.
    numeric::characteristic_polynomial(A, rc.n, chi);
    for (int i = 0; i <= rc.n; ++i) EXPECT_EQ(den[i], chi[i]) << "den(" << i << ")";
    // num(z) = den(z) G(z) at points away from the eigenvalues, scored against the size of
    // the terms that make up num(z).
    for (double z : {2.5, -1.75, 4.0}) {
      double num_z = 0, den_z = 0, size = 0;
      // Horner's rule from the highest power down, for three sums at once. The numerator has one
      // coefficient less, so it joins one step later. The third sum uses absolute values and gives
      // the size that rounding errors scale with, even where num(z) itself nearly cancels.
      for (int i = rc.n; i >= 0; --i) {
        den_z = den_z * z + den[i];
        if (i < rc.n) {
          num_z = num_z * z + num[i];
          size = size * std::fabs(z) + std::fabs(num[i]);
        }
      }
      const double want = den_z * resolvent_value(A, b, c, rc.n, z);
      // The error is counted in units of eps times the size, and the limit grows with the square
      // of the order: 16 * 9 = 144 units for n = 3. Taking the larger of size and |want| keeps the
      // divisor from being too small.
      EXPECT_LE(std::fabs(num_z - want) / (eps * std::fmax(size, std::fabs(want))),
                16.0 * rc.n * rc.n)
          << "z = " << z;
    }
  }
}

TEST(TransferFunction, OrderOutsideRangeWritesNothing) {
  Matrix A{};
  Vector b{}, c{};
  Poly num, den;
  num.fill(3.0f);
  den.fill(3.0f);
  numeric::transfer_function(A, b, c, 0, num, den);
  numeric::transfer_function(A, b, c, 11, num, den);
  // The comparison covers the complete store, so neither refused order may have cleared or changed
  // a single coefficient.
  EXPECT_EQ(num, poly({3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}));
  EXPECT_EQ(den, poly({3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}));
}

struct ProductCase {
  const char* name;
  Poly a;
  int na;
  Poly b;
  int nb;
  Poly c;  // c[0..na+nb]
};
void PrintTo(const ProductCase& c, std::ostream* os) { *os << c.name; }

class PolyProduct : public testing::TestWithParam<ProductCase> {};

TEST_P(PolyProduct, CoefficientsAndUntouchedIndices) {
  const ProductCase& p = GetParam();
  Poly c;
  c.fill(9.0f);
  numeric::poly_product(p.a, p.na, p.b, p.nb, c);
  // The product of degrees na and nb has na + nb + 1 coefficients. Those above it must keep the
  // fill value, so a caller may rely on them not being cleared; for a product of degree ten the
  // second loop is empty.
  for (int i = 0; i <= p.na + p.nb; ++i) EXPECT_EQ(c[i], p.c[i]) << "c(" << i << ")";
  for (int i = p.na + p.nb + 1; i <= numeric::max_order; ++i) EXPECT_EQ(c[i], 9.0f) << i;
}

// The last case fills the store to its end: (1 + z + z^2 + z^3 + z^4)(1 + 2z^6) has ones at 0 to
// 4, a zero at 5 and twos at 6 to 10. The zero shows that a coefficient to which nothing
// contributes is still written.
INSTANTIATE_TEST_SUITE_P(
    Table, PolyProduct,
    testing::Values(
        ProductCase{"constants", poly({3}), 0, poly({-2}), 0, poly({-6})},
        ProductCase{"difference_of_squares", poly({1, 1}), 1, poly({1, -1}), 1, poly({1, 0, -1})},
        // Coefficients above a factor's degree are not read.
        ProductCase{"degrees_limit_the_sums", poly({1, 2, 99}), 1, poly({3, 99}), 0, poly({3, 6})},
        ProductCase{"degree_ten", poly({1, 1, 1, 1, 1}), 4, poly({1, 0, 0, 0, 0, 0, 2}), 6,
                    poly({1, 1, 1, 1, 1, 0, 2, 2, 2, 2, 2})}),
    [](const testing::TestParamInfo<ProductCase>& info) { return info.param.name; });

TEST(PolyProduct, DegreesBeyondTheStoreWriteNothing) {
  Poly c;
  c.fill(9.0f);
  // 5 + 6 = 11 is one degree more than the store holds, although each factor alone would fit. The
  // next call has a sum of -1. Both must leave the result as it was.
  numeric::poly_product(poly({1, 1}), 5, poly({1}), 6, c);
  numeric::poly_product(poly({1}), -1, poly({1}), 0, c);
  EXPECT_EQ(c, poly({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}));
}

// [SECTION] solve_linear_system, invert_matrix and the products

struct SolveCase {
  const char* name;
  int n;
  Matrix A;
  Vector y;
  float flag;
  Vector x;
};
void PrintTo(const SolveCase& c, std::ostream* os) { *os << c.name; }

class SolveLinearSystemEdge : public testing::TestWithParam<SolveCase> {};

TEST_P(SolveLinearSystemEdge, FlagAndSolution) {
  const SolveCase& c = GetParam();
  // The solver eliminates inside A and y, so it gets copies of the table's values.
  Matrix A = c.A;
  Vector y = c.y;
  Vector x{};
  // The routine reports 0 for a solution and 1 for a singular matrix or an order outside the
  // range. Starting from -1, a flag that was not set matches neither. The solution is compared
  // just for flag 0.
  float flag = -1.0f;
  numeric::solve_linear_system(A, y, x, c.n, flag);
  EXPECT_EQ(flag, c.flag);
  if (c.flag == 0.0f) {
    for (int i = 1; i <= c.n; ++i) {
      EXPECT_EQ(x[i], c.x[i]) << "x(" << i << ")";
    }
  }
}

// In the first case the elimination gives 2.5 x2 = 3.5, so x2 = 1.4 and x1 = (3 - 1.4)/2 = 0.8.
// These are compared exactly, so a change in the order of operations can fail on the last bit
// alone. The exchange case has a zero at A(1,1) and needs a row exchange to be solvable.
INSTANTIATE_TEST_SUITE_P(
    Table, SolveLinearSystemEdge,
    testing::Values(
        SolveCase{"two_by_two", 2, mat({{2, 1}, {1, 3}}), vec({3, 5}), 0, vec({0.8f, 1.4f})},
        SolveCase{"exchange", 2, mat({{0, 1}, {1, 0}}), vec({3, 7}), 0, vec({7, 3})},
        SolveCase{"order_1_zero", 1, mat({{0}}), vec({2}), 1, vec({})},
        SolveCase{"order_1", 1, mat({{4}}), vec({2}), 0, vec({0.5f})},
        SolveCase{"singular_1_2_2_4", 2, mat({{1, 2}, {2, 4}}), vec({1, 1}), 1, vec({})},
        SolveCase{"singular_3x3", 3, mat({{1, 2, 3}, {2, 4, 6}, {1, 1, 1}}), vec({1, 2, 3}), 1,
                  vec({})},
        SolveCase{"zero_first_column", 3, mat({{0, 1, 2}, {0, 3, 4}, {0, 5, 6}}), vec({1, 2, 3}), 1,
                  vec({})},
        SolveCase{"order_0", 0, mat({{1}}), vec({1}), 1, vec({})},
        SolveCase{"order_11", 11, mat({{1}}), vec({1}), 1, vec({})}),
    [](const testing::TestParamInfo<SolveCase>& info) { return info.param.name; });

TEST(SolveLinearSystem, TiedPivotKeepsUpperRowAndLeavesTheFactor) {
  // |A(2,1)| = |A(1,1)|: no exchange, so row 1 of the factor is the original row 1.
  Matrix A = mat({{1, 2}, {-1, 1}});
  Vector y = vec({4, 5});
  Vector x{};
  float flag = -1.0f;
  numeric::solve_linear_system(A, y, x, 2, flag);
  EXPECT_EQ(flag, 0.0f);
  // The factor is -1, so row 2 becomes (-1, 1) + (1, 2) = (0, 3) and y2 becomes 5 + 4 = 9, hence
  // x2 = 3 and x1 = 4 - 2*3 = -2. Had the tied rows been exchanged, A(1,1) would be -1. The
  // eliminated element must also be stored as a true 0.
  EXPECT_EQ(A[1][1], 1.0f);
  EXPECT_EQ(A[1][2], 2.0f);
  EXPECT_EQ(A[2][1], 0.0f);
  EXPECT_EQ(A[2][2], 3.0f);
  EXPECT_EQ(y[1], 4.0f);
  EXPECT_EQ(y[2], 9.0f);
  EXPECT_EQ(x[2], 3.0f);
  EXPECT_EQ(x[1], -2.0f);
}

TEST(SolveLinearSystem, SolutionMayOverwriteRightHandSide) {
  Matrix A = mat({{1, 2, -1}, {4, -1, 3}, {-2, 5, 1}});
  Matrix A2 = A;
  Vector y = vec({2, 9, -3});
  Vector x{};
  float flag = -1.0f;
  Vector y2 = y;
  numeric::solve_linear_system(A, y, x, 3, flag);
  // The same vector is passed as right-hand side and solution. This works as long as each y(i) is
  // read before x(i) is stored, and the result must equal that of separate vectors bit for bit.
  numeric::solve_linear_system(A2, y2, y2, 3, flag);
  EXPECT_EQ(flag, 0.0f);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(y2[i], x[i]);
  }
}

struct InvertCase {
  const char* name;
  int n;
  Matrix A;
  float flag;
  Matrix B;
};
void PrintTo(const InvertCase& c, std::ostream* os) { *os << c.name; }

class InvertMatrixEdge : public testing::TestWithParam<InvertCase> {};

TEST_P(InvertMatrixEdge, FlagAndInverse) {
  const InvertCase& c = GetParam();
  Matrix A = c.A;
  Matrix B{};
  float flag = -1.0f;
  numeric::invert_matrix(A, B, c.n, flag);
  EXPECT_EQ(flag, c.flag);
  if (c.flag == 0.0f) {
    for (int i = 1; i <= c.n; ++i) {
      for (int j = 1; j <= c.n; ++j) {
        EXPECT_EQ(B[i][j], c.B[i][j]) << "B(" << i << "," << j << ")";
      }
    }
  }
}

// The 2 x 2 case has determinant 5, so its inverse is (3, -1; -1, 2)/5. As with the solver,
// equality is exact and depends on the order of the operations. For the singular cases the content
// of B is left open.
INSTANTIATE_TEST_SUITE_P(
    Table, InvertMatrixEdge,
    testing::Values(
        InvertCase{"exchange_is_its_own_inverse", 2, mat({{0, 1}, {1, 0}}), 0,
                   mat({{0, 1}, {1, 0}})},
        InvertCase{"order_1_zero", 1, mat({{0}}), 1, mat({})},
        InvertCase{"order_1_four", 1, mat({{4}}), 0, mat({{0.25f}})},
        InvertCase{"two_by_two", 2, mat({{2, 1}, {1, 3}}), 0, mat({{0.6f, -0.2f}, {-0.2f, 0.4f}})},
        InvertCase{"singular_1_2_2_4", 2, mat({{1, 2}, {2, 4}}), 1, mat({})},
        InvertCase{"singular_3x3", 3, mat({{1, 2, 3}, {2, 4, 6}, {1, 1, 1}}), 1, mat({})},
        InvertCase{"order_0", 0, mat({{1}}), 1, mat({})}),
    [](const testing::TestParamInfo<InvertCase>& info) { return info.param.name; });

TEST(InvertMatrix, ZeroFirstColumnIsReportedBeforeAnyChange) {
  const Matrix original = mat({{0, 1, 2}, {0, 3, 4}, {0, 5, 6}});
  Matrix A = original;
  Matrix B{};
  float flag = -1.0f;
  numeric::invert_matrix(A, B, 3, flag);
  EXPECT_EQ(flag, 1.0f);
  // With a zero first column no pivot exists at the very first step, so the caller still has its
  // matrix. This test promises that for such a column alone, not for a singularity met at a later
  // step.
  EXPECT_EQ(A, original);
}

TEST(LinearSystems, AgreeWithReference) {
  for (const auto& c : reference::linear_cases) {
    SCOPED_TRACE(c.name);
    Matrix A = mat_from(c.A, 3);
    // The second copy is for the inversion, since solving destroys the first.
    Matrix A2 = A;
    Vector y = vec({c.y[0], c.y[1], c.y[2]});
    Vector x{};
    float flag = -1.0f;
    numeric::solve_linear_system(A, y, x, 3, flag);
    ASSERT_EQ(flag, 0.0f);
    // Forward error of a backward-stable solver: within n eps times the condition.
    double err = 0.0, size = 0.0;
    for (int i = 0; i < 3; ++i) {
      err = std::fmax(err, std::fabs(x[i + 1] - c.x[i]));
      size = std::fmax(size, std::fabs(c.x[i]));
    }
    // Error and size are both largest absolute values, so a small component is judged against the
    // largest one and not against itself. For a condition of 100 the limit is 3 * 1.19E-7 * 100,
    // about 3.6E-5.
    EXPECT_LE(err / size, 3.0 * eps * c.cond);

    Matrix B{};
    numeric::invert_matrix(A2, B, 3, flag);
    ASSERT_EQ(flag, 0.0f);
    err = 0.0;
    size = 0.0;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        err = std::fmax(err, std::fabs(B[i + 1][j + 1] - c.inverse[i][j]));
        size = std::fmax(size, std::fabs(c.inverse[i][j]));
      }
    }
    EXPECT_LE(err / size, 3.0 * eps * c.cond);
  }
}

TEST(MatrixProduct, RectangularSizesAndUntouchedElements) {
  const Matrix X = mat({{1, 2, 3}, {4, 5, 6}});       // 2 x 3
  const Matrix Y = mat({{7, 8}, {9, 10}, {11, 12}});  // 3 x 2
  Matrix Z{};
  for (auto& row : Z) {
    row.fill(-1.0f);
  }
  // The last size is the inner one, the 3 columns of X that meet the 3 rows of Y; the two before
  // it are the sizes of the result. Z(1,1) is 1*7 + 2*9 + 3*11 = 58. Elements outside the 2 x 2
  // result, row and column 0 included, keep their fill value.
  numeric::matrix_product(X, Y, Z, 2, 2, 3);
  EXPECT_EQ(Z[1][1], 58.0f);
  EXPECT_EQ(Z[1][2], 64.0f);
  EXPECT_EQ(Z[2][1], 139.0f);
  EXPECT_EQ(Z[2][2], 154.0f);
  EXPECT_EQ(Z[1][3], -1.0f);
  EXPECT_EQ(Z[3][1], -1.0f);
  EXPECT_EQ(Z[0][0], -1.0f);
}

TEST(MatrixProduct, PowerInPlaceMatchesSeparateResult) {
  // Mp = Mp * M with the result in the first factor, as pole placement forms powers.
  const Matrix M = mat({{0.5f, 1, 0}, {0, 0.5f, 1}, {0.25f, 0, 0.5f}});
  Matrix Mp = M;
  Matrix separate{};
  numeric::matrix_product(M, M, separate, 3, 3, 3);
  numeric::matrix_product(Mp, M, Mp, 3, 3, 3);
  EXPECT_EQ(Mp, separate);
  Matrix Mq = M;
  // The result may also replace the second factor. Storing elements straight into either factor
  // would feed new values into later sums, so equality with the separate result shows that the old
  // ones were used throughout.
  numeric::matrix_product(M, Mq, Mq, 3, 3, 3);
  EXPECT_EQ(Mq, separate);
}

TEST(MatrixVectorProduct, InPlaceAndSizes) {
  const Matrix X = mat({{1, 2, 3}, {4, 5, 6}});
  Vector v = vec({1, -1, 2});
  Vector w{};
  w.fill(-1.0f);
  numeric::matrix_vector_product(X, v, w, 2, 3);
  EXPECT_EQ(w[1], 5.0f);
  EXPECT_EQ(w[2], 11.0f);
  EXPECT_EQ(w[3], -1.0f);
  // u = M * u
  const Matrix M = mat({{0, 1}, {-2, -3}});
  Vector u = vec({1, 2});
  // Row 2 needs the old u(1): -2*1 - 3*2 = -8. If the new u(1) = 2 had been stored first, the
  // result would be -2*2 - 3*2 = -10.
  numeric::matrix_vector_product(M, u, u, 2, 2);
  EXPECT_EQ(u[1], 2.0f);
  EXPECT_EQ(u[2], -8.0f);
}

// [SECTION] zoh_discretize

struct ZohEdgeCase {
  const char* name;
  int n;
  Matrix F;
  Vector g;
  float T;
  float P;
  Matrix A;
  Vector b;
};
void PrintTo(const ZohEdgeCase& c, std::ostream* os) { *os << c.name; }

class ZohDiscretizeEdge : public testing::TestWithParam<ZohEdgeCase> {};

TEST_P(ZohDiscretizeEdge, ExactModel) {
  const ZohEdgeCase& c = GetParam();
  Matrix A{};
  Vector b{};
  numeric::zoh_discretize(c.F, c.g, c.T, c.n, c.P, A, b);
  for (int i = 1; i <= c.n; ++i) {
    // EXPECT_FLOAT_EQ allows four units in the last place, because values such as 0.1 and 0.6 have
    // no exact binary form.
    EXPECT_FLOAT_EQ(b[i], c.b[i]) << "b(" << i << ")";
    for (int j = 1; j <= c.n; ++j) {
      EXPECT_FLOAT_EQ(A[i][j], c.A[i][j]) << "A(" << i << "," << j << ")";
    }
  }
}

const Matrix oscillator = mat({{0, 1}, {-2, -0.6f}});
const Matrix oscillator_euler = mat({{1, 0.5f}, {-1, 0.7f}});  // I + F T with T = 0.5

INSTANTIATE_TEST_SUITE_P(
    Table, ZohDiscretizeEdge,
    testing::Values(
        ZohEdgeCase{"integrator_P1", 1, mat({{0}}), vec({1}), 0.1f, 1, mat({{1}}), vec({0.1f})},
        ZohEdgeCase{"integrator_P3", 1, mat({{0}}), vec({1}), 0.1f, 3, mat({{1}}), vec({0.1f})},
        ZohEdgeCase{"integrator_P11", 1, mat({{0}}), vec({1}), 0.1f, 11, mat({{1}}), vec({0.1f})},
        ZohEdgeCase{"lag_P3", 1, mat({{-1}}), vec({1}), 1, 3, mat({{0.5f}}), vec({0.5f})},
        ZohEdgeCase{"lag_P3_5_one_pass_at_2_5", 1, mat({{-1}}), vec({1}), 1, 3.5f, mat({{0.4f}}),
                    vec({0.6f})},
        ZohEdgeCase{"lag_P2_9_no_pass", 1, mat({{-1}}), vec({1}), 1, 2.9f, mat({{0}}), vec({1})},
        ZohEdgeCase{"oscillator_P2", 2, oscillator, vec({0, 1}), 0.5f, 2, oscillator_euler,
                    vec({0, 0.5f})},
        ZohEdgeCase{"oscillator_P1", 2, oscillator, vec({0, 1}), 0.5f, 1, oscillator_euler,
                    vec({0, 0.5f})},
        ZohEdgeCase{"oscillator_P0", 2, oscillator, vec({0, 1}), 0.5f, 0, oscillator_euler,
                    vec({0, 0.5f})},
        ZohEdgeCase{"oscillator_P_negative", 2, oscillator, vec({0, 1}), 0.5f, -4, oscillator_euler,
                    vec({0, 0.5f})},
        ZohEdgeCase{"oscillator_P_nan", 2, oscillator, vec({0, 1}), 0.5f, nan_f, oscillator_euler,
                    vec({0, 0.5f})},
        ZohEdgeCase{"double_integrator_P11", 2, mat({{0, 1}, {0, 0}}), vec({0, 1}), 1, 11,
                    mat({{1, 1}, {0, 1}}), vec({0.5f, 1})}),
    [](const testing::TestParamInfo<ZohEdgeCase>& info) { return info.param.name; });

// The term count is a float from the caller, so a huge or infinite one must not decide how long
// the loop runs. All such counts have to give the same bits as the cap itself.
TEST(ZohDiscretize, HugeTermCountIsCappedAndFinishes) {
  const Vector g = vec({0, 1});
  Matrix A_capped{}, A_huge{}, A_inf{};
  Vector b_capped{}, b_huge{}, b_inf{};
  numeric::zoh_discretize(oscillator, g, 0.5f, 2, numeric::zoh_max_terms, A_capped, b_capped);
  numeric::zoh_discretize(oscillator, g, 0.5f, 2, 1E9f, A_huge, b_huge);
  numeric::zoh_discretize(oscillator, g, 0.5f, 2, inf_f, A_inf, b_inf);
  EXPECT_EQ(A_huge, A_capped);
  EXPECT_EQ(b_huge, b_capped);
  EXPECT_EQ(A_inf, A_capped);
  // And the capped series is e^(FT) to working accuracy.
  const auto& ref = reference::zoh_cases[0];
  // The first reference case has to be this oscillator with the same T, since its exact matrix is
  // the standard here. The allowance of 16 eps is about 1.9E-6.
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) {
      EXPECT_NEAR(A_capped[i + 1][j + 1], ref.A_exact[i][j], 16 * eps);
    }
  }
}

TEST(ZohDiscretize, ResultsMayOverwriteInputs) {
  Matrix F = oscillator;
  Vector g = vec({0, 1});
  Matrix A{};
  Vector b{};
  // The call with separate results comes first, while F and g still hold the inputs; the next one
  // overwrites them.
  numeric::zoh_discretize(F, g, 0.5f, 2, 11, A, b);
  numeric::zoh_discretize(F, g, 0.5f, 2, 11, F, g);
  EXPECT_EQ(F, A);
  EXPECT_EQ(g, b);
}

// Largest |error| over the elements of A and b.
double zoh_error(const Matrix& A, const Vector& b, int n, const double (&A_ref)[4][4],
                 const double (&b_ref)[4]) {
  double err = 0.0;
  for (int i = 0; i < n; ++i) {
    err = std::fmax(err, std::fabs(b[i + 1] - b_ref[i]));
    for (int j = 0; j < n; ++j) {
      err = std::fmax(err, std::fabs(A[i + 1][j + 1] - A_ref[i][j]));
    }
  }
  return err;
}

TEST(ZohDiscretize, AgreesWithSeriesAndApproachesExactExponential) {
  for (const auto& c : reference::zoh_cases) {
    SCOPED_TRACE(c.name);
    const Matrix F = mat_from(c.F, c.n);
    Vector g{};
    // The size starts at 1, so the rounding allowance is absolute for small models and grows with
    // the largest exact element for others. For n = 2 and size 1 it is 16 eps, about 1.9E-6.
    double size = 1.0;
    for (int i = 1; i <= c.n; ++i) {
      g[i] = c.g[i - 1];
      size = std::fmax(size, std::fabs(c.b_exact[i - 1]));
      for (int j = 1; j <= c.n; ++j) {
        size = std::fmax(size, std::fabs(c.A_exact[i - 1][j - 1]));
      }
    }
    // Rounding of the n-term sums of each product, relative to the size of the result.
    const double rounding = 8.0 * c.n * eps * size;
    // Starting at infinity lets the first term count pass the comparison with its predecessor. The
    // test relies on the term counts being in ascending order.
    double previous_exact_error = std::numeric_limits<double>::infinity();
    for (int k = 0; k < reference::zoh_term_counts; ++k) {
      const float P = reference::zoh_terms[k];
      SCOPED_TRACE(testing::Message() << "P = " << P);
      Matrix A{};
      Vector b{};
      numeric::zoh_discretize(F, g, c.T, c.n, P, A, b);
      EXPECT_LE(zoh_error(A, b, c.n, c.A_series[k], c.b_series[k]), rounding);
      // The truncation error falls with every added term until rounding is all
      // that is left.
      const double exact_error = zoh_error(A, b, c.n, c.A_exact, c.b_exact);
      // A strict fall is asked for while the previous error was clearly above rounding. Below
      // twice the allowance the error is mostly noise and may rise again with an added term.
      if (previous_exact_error > 2.0 * rounding) {
        EXPECT_LT(exact_error, previous_exact_error);
      }
      previous_exact_error = exact_error;
    }
    EXPECT_LE(previous_exact_error, 2.0 * rounding) << "15 terms reach e^(FT)";
  }
}

// [SECTION] frequency_grid, phase_angle and frequency_response

TEST(FrequencyGrid, PointsAndDecades) {
  FreqTable g{};
  g[0] = 123.0f;
  numeric::frequency_grid(g);
  EXPECT_EQ(g[0], 123.0f);
  // A decade has 28 steps: ten of 0.1 from 1 to 2, four of 0.25 up to 3 and fourteen of 0.5 up to
  // 10. That puts 2 at index 11, 3 at 15, 10 at 29 and 100 at 57, and the second decade repeats
  // the first times ten. Index 0 belongs to the caller and must survive.
  const struct {
    int i;
    float value;
  } points[] = {{1, 1.0f},   {2, 1.1f},   {11, 2.0f},  {12, 2.25f}, {15, 3.0f},  {16, 3.5f},
                {29, 10.0f}, {30, 11.0f}, {39, 20.0f}, {40, 22.5f}, {57, 100.0f}};
  for (auto p : points) {
    EXPECT_FLOAT_EQ(g[p.i], p.value) << "g(" << p.i << ")";
  }
  for (int i = 2; i <= numeric::freq_points; ++i) {
    EXPECT_GT(g[i], g[i - 1]) << "rising at " << i;
  }
}

struct AngleCase {
  const char* name;
  float x, y, angle;
};
void PrintTo(const AngleCase& c, std::ostream* os) { *os << c.name; }

class PhaseAngle : public testing::TestWithParam<AngleCase> {};

TEST_P(PhaseAngle, Quadrants) {
  const AngleCase& c = GetParam();
  EXPECT_FLOAT_EQ(numeric::phase_angle(c.x, c.y), c.angle);
}

// The expected values use the shortened constants 1.57079 and 3.14159, and the comparison is tight
// enough to reject the full value of pi. Two choices are pinned here: the origin counts as the
// positive imaginary axis, and the negative real axis gives -3.14159, not +3.14159. For (-1, 1)
// the arctangent -0.7854 is moved by 3.14159 to about 2.3562.
INSTANTIATE_TEST_SUITE_P(
    Table, PhaseAngle,
    testing::Values(AngleCase{"origin", 0, 0, 1.57079f},
                    AngleCase{"positive_imaginary", 0, 2, 1.57079f},
                    AngleCase{"negative_imaginary", 0, -2, -1.57079f},
                    AngleCase{"negative_real", -3, 0, -3.14159f},
                    AngleCase{"positive_real", 3, 0, 0},
                    AngleCase{"first_quadrant", 1, 1, 0.78539816f},
                    AngleCase{"second_quadrant", -1, 1, -0.78539816f + 3.14159f},
                    AngleCase{"third_quadrant", -1, -1, 0.78539816f - 3.14159f},
                    AngleCase{"fourth_quadrant", 1, -1, -0.78539816f}),
    [](const testing::TestParamInfo<AngleCase>& info) { return info.param.name; });

struct FreqRun {
  FreqTable w{}, g{}, ph{}, dB{}, mag{};
  int status = -1;
  // Runs one response and keeps its tables, so a test can read them directly. b is the numerator
  // and a the denominator, both ascending in z. The start frequency is also placed in g[0], and
  // the status begins at -1 so that a returned code replaces it.
  FreqRun(float K, float w0, float T, int n, const Poly& b, const Poly& a) {
    g[0] = w0;
    status = numeric::frequency_response("ol", K, w0, T, n, b, a, w, g, ph, dB, mag);
  }
};

bool on_16384_grid(float v) {
  // 16384 is 2^14, so the product in double is exact and comparing it with its floor is a true
  // test for a multiple of 1/16384. No tolerance is needed.
  const double scaled = static_cast<double>(v) * 16384.0;
  return scaled == std::floor(scaled);
}

TEST(FrequencyResponse, UnitTransferFunction) {
  const FreqRun r(1, 0.3f, 0.1f, 1, poly({0, 1}), poly({0, 1}));
  EXPECT_EQ(r.status, numeric::freq_ok);
  for (int i = 1; i <= numeric::freq_points; ++i) {
    EXPECT_EQ(r.mag[i], 1.0f);
    EXPECT_EQ(r.dB[i], 0.0f);
    EXPECT_EQ(r.ph[i], 0.0f);
  }
}

TEST(FrequencyResponse, GridFrequencies) {
  const float w0 = 0.37f;
  const FreqRun r(1, w0, 0.1f, 1, poly({0, 1}), poly({-0.5f, 1}));
  EXPECT_EQ(r.g[0], w0);
  EXPECT_EQ(r.w[1], w0);
  // w holds the actual frequencies, the grid values times w0, so the indices 11, 29 and 57 stand
  // for 2, 10 and 100 times the start frequency. They are compared exactly with a single 32-bit
  // product.
  EXPECT_EQ(r.w[11], 2.0f * w0);
  EXPECT_EQ(r.w[29], 10.0f * w0);
  EXPECT_EQ(r.w[30], 11.0f * w0);
  EXPECT_EQ(r.w[57], 100.0f * w0);
}

TEST(FrequencyResponse, FirstOrderLagAtFirstPoint) {
  const FreqRun r(1, 0.1f, 1, 1, poly({0, 1}), poly({-0.5f, 1}));
  // The numerator z has magnitude 1 on the unit circle, so the magnitude is that of the
  // denominator alone: e^(0.1j) - 0.5 is 0.4950 + 0.0998j with magnitude 0.50497, and its
  // reciprocal is 1.9803.
  const double expected = 1.0 / std::abs(std::polar(1.0, 0.1) - 0.5);
  EXPECT_NEAR(r.mag[1], expected, 1.0 / 16384 + 1E-6);
  EXPECT_NEAR(r.mag[1], 1.98, 0.005);
}

TEST(FrequencyResponse, PureDelayPhaseWrapsPast270) {
  // 1/z with w0 T = 0.06: the lag runs from 3.4 to 344 degrees.
  const float T = 0.5f, w0 = 0.12f;
  const FreqRun r(1, w0, T, 1, poly({1, 0}), poly({0, 1}));
  EXPECT_EQ(r.status, numeric::freq_ok);
  bool saw_wrap = false;
  for (int i = 1; i <= numeric::freq_points; ++i) {
    const double lag = static_cast<double>(T * r.w[i]) * 180.0 / M_PI;
    // Phases are shown in the range above -270 up to 90 degrees. A lag of 200 stays -200, while
    // the last lag of about 344 becomes 360 - 344 = 16. The flag makes sure that the sweep reaches
    // the wrapped part.
    const double expected = lag <= 270.0 ? -lag : 360.0 - lag;
    saw_wrap |= lag > 270.0;
    EXPECT_NEAR(r.ph[i], expected, 0.005) << "point " << i;
    EXPECT_LE(r.ph[i], 90.0f);
    EXPECT_GT(r.ph[i], -270.0f);
    EXPECT_EQ(r.mag[i], 1.0f);
  }
  EXPECT_TRUE(saw_wrap);
}

TEST(FrequencyResponse, PhaseOfExactly90IsNotShifted) {
  // 1/(a0 - z) at w T = 1.5707964: the denominator's angle is just above -pi/2, so the
  // phase is 90 at most; a0 tunes it to exactly 90.0 or, one step further, just above.
  struct Case {
    float a0;
    float ph;
  };
  // A larger a0 turns the denominator further from -90 degrees and so lowers the phase. At 6.5E-6
  // it is just below 90, at 5.9327E-6 it is exactly 90 and stays, and at 5.9E-6 it exceeds 90 and
  // drops a full turn to -270. The allowance of 1E-4 could not tell 90 from its neighbours, hence
  // the extra exact check.
  const Case cases[] = {{5.9327e-6f, 90.0f}, {5.9e-6f, -270.0f}, {6.5e-6f, 89.99994f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "a0 = " << c.a0);
    const FreqRun r(1, 1.5707964f, 1, 1, poly({1, 0}), poly({c.a0, -1}));
    EXPECT_NEAR(r.ph[1], c.ph, 1E-4);
    if (c.ph == 90.0f) {
      EXPECT_EQ(r.ph[1], 90.0f);
    }
  }
}

TEST(FrequencyResponse, ValuesFlooredTo16384ths) {
  for (const auto& c : reference::freq_cases) {
    Poly b{}, a{};
    for (int i = 0; i <= 10; ++i) {
      b[i] = c.b[i];
      a[i] = c.a[i];
    }
    const FreqRun r(c.K, c.w0, c.T, c.n, b, a);
    for (int i = 1; i <= numeric::freq_points; ++i) {
      EXPECT_TRUE(on_16384_grid(r.mag[i]) && on_16384_grid(r.dB[i]) && on_16384_grid(r.ph[i]))
          << c.name << " point " << i;
    }
  }
}

struct UndefinedCase {
  const char* name;
  float K, w0;
  int n;
  Poly b, a;
  int status;
  float mag, dB;  // at every point; NaN: not checked
};
void PrintTo(const UndefinedCase& c, std::ostream* os) { *os << c.name; }

class FrequencyResponseUndefined : public testing::TestWithParam<UndefinedCase> {};

TEST_P(FrequencyResponseUndefined, FiniteDefinedValuesAndStatus) {
  const UndefinedCase& c = GetParam();
  const FreqRun r(c.K, c.w0, 0.1f, c.n, c.b, c.a);
  EXPECT_EQ(r.status, c.status);
  for (int i = 1; i <= numeric::freq_points; ++i) {
    // Whatever the input, the tables must hold finite numbers; the status alone tells that a point
    // was not defined. The expected magnitude and dB are then compared at each point unless the
    // table gives NaN.
    EXPECT_TRUE(std::isfinite(r.mag[i]) && std::isfinite(r.dB[i]) && std::isfinite(r.ph[i]))
        << "point " << i;
    if (!std::isnan(c.mag)) {
      EXPECT_EQ(r.mag[i], c.mag) << "point " << i;
    }
    if (!std::isnan(c.dB)) {
      EXPECT_EQ(r.dB[i], c.dB) << "point " << i;
    }
  }
}

// The substitutes match each other: 20 log10(1E30) is 600. When numerator and denominator both
// vanish, the pole is what is reported. Order 11 is flagged but still computed with order 10,
// giving 1/1. The huge coefficients would overflow if squared, since (3E30)^2 is 9E60, so that
// case asks for finite values and a normal status.
INSTANTIATE_TEST_SUITE_P(
    Table, FrequencyResponseUndefined,
    testing::Values(UndefinedCase{"zero_numerator", 1, 1, 2, poly({0, 0, 0}), poly({0.5f, 0, 1}),
                                  numeric::freq_zero_magnitude, 0, -600},
                    UndefinedCase{"zero_gain", 0, 1, 2, poly({1, 0, 0}), poly({0.5f, 0, 1}),
                                  numeric::freq_zero_magnitude, 0, -600},
                    UndefinedCase{"zero_denominator", 1, 1, 2, poly({1, 0, 0}), poly({0, 0, 0}),
                                  numeric::freq_pole_on_circle, 1E30f, 600},
                    UndefinedCase{"pole_at_1_with_w0_0", 1, 0, 1, poly({1, 0}), poly({-1, 1}),
                                  numeric::freq_pole_on_circle, 1E30f, 600},
                    UndefinedCase{"both_zero", 1, 1, 1, poly({0, 0}), poly({0, 0}),
                                  numeric::freq_pole_on_circle, 1E30f, 600},
                    UndefinedCase{"gain_not_a_number", nan_f, 1, 1, poly({1, 0}), poly({0.5f, 1}),
                                  numeric::freq_not_finite, 0, -600},
                    UndefinedCase{"w0_not_a_number", 1, nan_f, 1, poly({1, 0}), poly({0.5f, 1}),
                                  numeric::freq_not_finite, 0, -600},
                    UndefinedCase{"coefficient_infinite", 1, 1, 1, poly({inf_f, 0}),
                                  poly({0.5f, 1}), numeric::freq_not_finite, 0, -600},
                    UndefinedCase{"order_11_limited_to_10", 1, 1, 11, poly({1}), poly({1}),
                                  numeric::freq_bad_order, 1, 0},
                    UndefinedCase{"huge_coefficients_no_overflow", 1, 1, 1, poly({3E30f, 1E30f}),
                                  poly({2E30f, 3E30f}), numeric::freq_ok, nan_f, nan_f}),
    [](const testing::TestParamInfo<UndefinedCase>& info) { return info.param.name; });

TEST(FrequencyResponse, NegativeGainIsMagnitudeOfKAndHalfTurnOfPhase) {
  const auto& c = reference::freq_cases[0];
  Poly b{}, a{};
  for (int i = 0; i <= 10; ++i) {
    b[i] = c.b[i];
    a[i] = c.a[i];
  }
  const FreqRun plus(2, c.w0, c.T, c.n, b, a);
  const FreqRun minus(-2, c.w0, c.T, c.n, b, a);
  EXPECT_EQ(plus.status, numeric::freq_ok);
  EXPECT_EQ(minus.status, numeric::freq_negative_gain);
  for (int i = 1; i <= numeric::freq_points; ++i) {
    EXPECT_EQ(minus.mag[i], plus.mag[i]);
    EXPECT_EQ(minus.dB[i], plus.dB[i]);
    // fmod keeps the sign of its argument, so 720 is added first to make it positive. Phases lie
    // between -360 and 90, so a difference is above -450. A shift of +180 or -180 both give 180
    // this way.
    const double turn = std::fmod(minus.ph[i] - plus.ph[i] + 720.0, 360.0);
    EXPECT_NEAR(turn, 180.0, 0.01) << "point " << i;
    EXPECT_LE(minus.ph[i], 90.0f);
    EXPECT_GT(minus.ph[i], -360.0f);
  }
}

TEST(FrequencyResponse, AgreesWithReference) {
  for (const auto& c : reference::freq_cases) {
    SCOPED_TRACE(c.name);
    Poly b{}, a{};
    for (int i = 0; i <= 10; ++i) {
      b[i] = c.b[i];
      a[i] = c.a[i];
    }
    const FreqRun r(c.K, c.w0, c.T, c.n, b, a);
    EXPECT_EQ(r.status, numeric::freq_ok);
    for (int i = 1; i <= numeric::freq_points; ++i) {
      SCOPED_TRACE(testing::Message() << "point " << i);
      // Relative condition of b/a at this point: coefficient sizes over |N| and |D|,
      // with the rounding of the angles k*phi.
      const double phi = static_cast<double>(c.T * r.w[i]);
      std::complex<double> N = 0.0, D = 0.0;
      double size_N = 0.0, size_D = 0.0;
      for (int k = 0; k <= c.n; ++k) {
        const std::complex<double> e = std::polar(1.0, k * phi);
        N += static_cast<double>(b[k]) * e;
        D += static_cast<double>(a[k]) * e;
        size_N += std::fabs(b[k]) * (1.0 + k * phi);
        size_D += std::fabs(a[k]) * (1.0 + k * phi);
      }
      // Near a zero or a pole the sum N or D is much smaller than its terms, and kappa grows in
      // proportion. The allowances below widen exactly there and stay narrow elsewhere.
      const double kappa = size_N / std::abs(N) + size_D / std::abs(D);
      const double ref_mag = c.mag[i - 1];
      const double ref_dB = 20.0 * std::log10(ref_mag);
      // Floored to 1/16384, plus rounding; the phase also carries the written
      // constants 57.296 and 3.14159 (at most 0.002 degrees).
      EXPECT_NEAR(r.mag[i], ref_mag, 1.0 / 16384 + 8.0 * eps * kappa * ref_mag);
      // A relative error e of the magnitude shifts the value by about 8.69 e dB, since 20/ln 10 is
      // 8.686. The last part allows for an error proportional to the dB value itself.
      EXPECT_NEAR(r.dB[i], ref_dB,
                  1.0 / 16384 + 8.0 * 8.69 * eps * kappa + 2E-6 * std::fabs(ref_dB));
      // Brings the difference into -180 to 180 degrees, so that phases a full turn apart count as
      // equal: a difference of 360 gives 900 mod 360 - 180 = 0, and -0.01 stays -0.01.
      const double turn = std::fmod(r.ph[i] - c.ph[i - 1] + 540.0, 360.0) - 180.0;
      EXPECT_LE(std::fabs(turn), 1.0 / 16384 + 0.002 + 8.0 * 57.3 * eps * kappa);
      EXPECT_LE(r.ph[i], 90.0f);
      EXPECT_GT(r.ph[i], -360.0f);
    }
  }
}

// [SECTION] pole_zeta

struct ZetaCase {
  const char* name;
  float re, im, zeta;
  float tolerance;
};
void PrintTo(const ZetaCase& c, std::ostream* os) { *os << c.name; }

class PoleZeta : public testing::TestWithParam<ZetaCase> {};

TEST_P(PoleZeta, DampingRatio) {
  const ZetaCase& c = GetParam();
  const float zeta = numeric::pole_zeta(c.re, c.im);
  EXPECT_TRUE(std::isfinite(zeta));
  EXPECT_FALSE(std::signbit(zeta) && zeta == 0.0f) << "-0";
  // A tolerance of 0 marks a value that must be met exactly, such as the 1, 0 and -1 of real
  // poles.
  if (c.tolerance == 0.0f) {
    EXPECT_EQ(zeta, c.zeta);
  } else {
    EXPECT_NEAR(zeta, c.zeta, c.tolerance);
  }
}

// The values fit -ln|z| / sqrt(ln^2|z| + angle^2), with the angle measured from the nearer half of
// the real axis. For 0.5 + 0.5j this is 0.3466 / sqrt(0.1201 + 0.6169) = 0.4037, and its mirror
// image at -0.5 gives the same. Poles outside the unit circle are negative, those on it are 0.
// Squaring 1E20 overflows and squaring 1E-25 underflows in 32-bit, which the last two cases probe.
INSTANTIATE_TEST_SUITE_P(
    Table, PoleZeta,
    testing::Values(ZetaCase{"real_inside_negative", -0.5f, 0, 1, 0},
                    ZetaCase{"real_inside_positive", 0.5f, 0, 1, 0},
                    ZetaCase{"real_outside", 2, 0, -1, 0},
                    ZetaCase{"real_outside_negative", -3, 0, -1, 0},
                    ZetaCase{"pair_upper", 0.5f, 0.5f, 0.4037f, 1E-4f},
                    ZetaCase{"pair_lower", 0.5f, -0.5f, 0.4037f, 1E-4f},
                    ZetaCase{"mirror_left_half", -0.5f, 0.5f, 0.4037f, 1E-4f},
                    ZetaCase{"imaginary_axis_inside", 0, 0.5f, 0.40371f, 1E-4f},
                    ZetaCase{"imaginary_axis_on_circle", 0, 1, 0, 0},
                    ZetaCase{"imaginary_axis_outside", 0, -2, -0.40371f, 1E-4f},
                    ZetaCase{"minus_one", -1, 0, 0, 0}, ZetaCase{"plus_one", 1, 0, 0, 0},
                    ZetaCase{"origin", 0, 0, 1, 0}, ZetaCase{"on_circle", 0.6f, 0.8f, 0, 1E-6f},
                    ZetaCase{"tiny_real", 1E-25f, 0, 1, 0},
                    ZetaCase{"huge_pair", 1E20f, 1E20f, -0.99986f, 1E-4f}),
    [](const testing::TestParamInfo<ZetaCase>& info) { return info.param.name; });

TEST(PoleZeta, SameForBothPolesOfAPair) {
  const float pairs[][2] = {{0.5f, 0.5f}, {-0.3f, 0.8f}, {0.9f, 0.05f}, {1.2f, 0.4f}};
  for (auto p : pairs) {
    // Conjugate poles must agree exactly, not nearly, so the sign of the imaginary part may not
    // enter the arithmetic in a way that changes the rounding.
    EXPECT_EQ(numeric::pole_zeta(p[0], p[1]), numeric::pole_zeta(p[0], -p[1]));
  }
}

}  // namespace
