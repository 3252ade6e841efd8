// utility_arith_tests.cpp - the utility program's arithmetic called directly, with no screen:
// the screens' results after the accuracy check, real factors from roots, the inverse
// z-transform by partial fractions and the filter response, against exact small cases and the
// double-precision fixtures (the numerical library's roots, filter responses and partial
// fractions, the direct expansions of F(z) beside the session tests).
//
// [SECTION] Results after the accuracy check
// [SECTION] Factors of a polynomial
// [SECTION] Inverse z-transform
// [SECTION] Filter frequency response
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "numeric/partial_fraction_reference.h"
#include "numeric/reference_data.h"
#include "sessions/utility/inverse_z_reference.h"
#include "support/test_support.h"
#include "util_arith.h"

namespace {

using test_support::eps32;
using util::Factor;
using util::PartialFractions;
using util::Vector;
using Values = std::vector<double>;
using util::Checked;
using util::Shown;

// [SECTION] Results after the accuracy check

PartialFractions fractions(int n0, std::initializer_list<float> b,
                           std::initializer_list<std::pair<float, float>> pairs,
                           std::initializer_list<float> h);

// A fixture's F(z) (0-based b, c, d) as the dialogue stores it.
template <class Case>
PartialFractions stored(const Case& c) {
  PartialFractions p;
  p.n0 = c.n0;
  p.n1 = c.n1;
  p.n2 = c.n2;
  for (int i = 1; i <= c.n1; ++i) p.b[i] = c.b[i - 1];
  for (int i = 1; i <= c.n2; ++i) {
    p.c[i] = c.c[i - 1];
    p.d[i] = c.d[i - 1];
    util::pair_decay_and_angle(p.c[i], p.d[i], p.sigma[i], p.theta[i]);
  }
  for (int i = 0; i <= util::coefficient_count(p); ++i) p.h[i] = c.h[i];
  util::sample_points(p.z);
  return p;
}

numeric::Matrix matrix(std::initializer_list<std::initializer_list<float>> rows) {
  numeric::Matrix A{};
  int i = 1;
  for (auto row : rows) {
    int j = 1;
    for (float v : row) A[i][j++] = v;
    ++i;
  }
  return A;
}

Vector vector(std::initializer_list<float> values) {
  Vector v{};
  int i = 1;
  for (float x : values) v[i++] = x;
  return v;
}

// The documented examples and well-conditioned cases: the check lets the 32-bit results
// stand, every bit of them, and the screens show no note.
TEST(CheckedResults, WellConditionedResultsKeepTheir32BitValues) {
  const std::vector<std::pair<const char*, std::vector<float>>> polynomials = {
      {"z^3 - z", {0, -1, 0, 1}},
      {"2z^3 + 2z", {0, 2, 0, 2}},
      {"2z^3", {0, 0, 0, 2}},
      {"(z - .5)(z + .25)(z^2 - 1.5z + .8125)", {-0.1015625f, -0.015625f, 1.0625f, -1.75f, 1}},
  };
  for (const auto& [name, coefficients] : polynomials) {
    SCOPED_TRACE(name);
    const int n = static_cast<int>(coefficients.size()) - 1;
    numeric::Poly a{};
    for (int i = 0; i <= n; ++i) a[i] = coefficients[i];
    numeric::Poly work = a;
    Vector re32{}, im32{}, re{}, im{};
    numeric::find_roots(work, re32, im32, n);
    const Checked c = util::checked_roots(a, n, re, im);
    EXPECT_EQ(c.shown, Shown::computed);
    EXPECT_EQ(re, re32);
    EXPECT_EQ(im, im32);
  }

  const numeric::Matrix matrices[] = {
      matrix({{0, 1}, {-2, -3}}),
      matrix({{0, -1}, {1, 0}}),
      matrix({{4}}),
      matrix({{2, 1}, {1, 3}}),
      matrix({{0, 1}, {1, 0}}),
      matrix({{0.5f, 0.1f, 0}, {0.2f, -0.3f, 0.1f}, {0, 0.4f, 0.2f}}),
      matrix({{4, 1, 0}, {1, 3, 1}, {0, 1, 2}}),
  };
  const int orders[] = {2, 2, 1, 2, 2, 3, 3};
  for (int m = 0; m < 7; ++m) {
    SCOPED_TRACE(testing::Message() << "matrix " << m);
    const numeric::Matrix& A = matrices[m];
    const int n = orders[m];
    Vector re32{}, im32{}, re{}, im{};
    numeric::eigenvalues(A, n, re32, im32);
    EXPECT_EQ(util::checked_eigenvalues(A, n, re, im).shown, Shown::computed);
    EXPECT_EQ(re, re32);
    EXPECT_EQ(im, im32);

    const Vector y = vector({3, 5, 7});
    numeric::Matrix work = A;
    Vector yw = y, x32{}, x{};
    float singular = 0;
    numeric::solve_linear_system(work, yw, x32, n, singular);
    EXPECT_EQ(util::checked_solution(A, y, n, x).shown, Shown::computed);
    EXPECT_EQ(x, x32);

    work = A;
    numeric::Matrix B32{}, B{};
    numeric::invert_matrix(work, B32, n, singular);
    EXPECT_EQ(util::checked_inverse(A, n, B).shown, Shown::computed);
    EXPECT_EQ(B, B32);
  }

  const std::pair<const char*, PartialFractions> transforms[] = {
      {"z/(z - .5)", fractions(0, {0.5f}, {}, {0, 1})},
      {"z/(z - 1)", fractions(1, {}, {}, {0, 1})},
      {"F = 1", fractions(0, {}, {}, {1})},
      {"z/(z^2 + 1)", fractions(0, {}, {{0, 1}}, {0, 1, 0})},
      {"(z + .5)/(z - .5)", fractions(0, {0.5f}, {}, {0.5f, 1})},
      {"z/(z - 1)^2", fractions(2, {}, {}, {0, 1, 0})},
  };
  for (const auto& [name, p] : transforms) {
    SCOPED_TRACE(name);
    numeric::Matrix A{};
    Vector y{}, x32{}, x{};
    ASSERT_TRUE(util::expansion_coefficients(p, A, y, x32));
    EXPECT_EQ(util::checked_expansion(p, A, y, x).shown, Shown::computed);
    EXPECT_EQ(x, x32);
  }
}

class RecomputedExpansions : public testing::TestWithParam<partial_fraction_reference::Case> {};

TEST_P(RecomputedExpansions, CoefficientsOfTheFixtureReplaceTheSampledOnes) {
  const partial_fraction_reference::Case& c = GetParam();
  const PartialFractions p = stored(c);
  numeric::Matrix A{};
  Vector y{}, x{};
  const Checked result = util::checked_expansion(p, A, y, x);
  EXPECT_EQ(result.shown, Shown::recomputed);
  const int N = util::unknown_count(p);
  double size = 0;
  for (int j = 0; j < N; ++j) size = std::fmax(size, std::fabs(c.x[j]));
  for (int j = 1; j <= N; ++j) {
    // The accurate value rounded to 32-bit, against a fit good to about 1E-10 of the largest.
    EXPECT_NEAR(x[j], c.x[j - 1], eps32 * std::fabs(c.x[j - 1]) + 1E-9 * size) << "x(" << j << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(Fixture, RecomputedExpansions,
                         testing::ValuesIn(partial_fraction_reference::recomputed),
                         [](const testing::TestParamInfo<partial_fraction_reference::Case>& info) {
                           return "case_" + std::to_string(info.index);
                         });

// Results with no 32-bit answer, or none from the 32-bit route, as the screens receive them.
TEST(CheckedResults, WhatTheScreensAreToldWhereThe32BitRouteFails) {
  Vector re{}, im{};
  // The characteristic polynomial of diag(1E30, 1E30) overflows: the root finder computes
  // nothing, and the check gives the eigenvalues.
  Checked c = util::checked_eigenvalues(matrix({{1E30f, 0}, {0, 1E30f}}), 2, re, im);
  EXPECT_EQ(c.shown, Shown::recomputed);
  EXPECT_EQ(re[1], 1E30f);
  EXPECT_EQ(re[2], 1E30f);
  // Eigenvalue 6E+38, a root -3E+76: beyond the largest real.
  const float big = 3E38f;
  EXPECT_EQ(util::checked_eigenvalues(matrix({{big, big}, {big, big}}), 2, re, im).shown,
            Shown::overflow);
  numeric::Poly a{};
  a[0] = big;
  a[1] = 1E-38f;
  EXPECT_EQ(util::checked_roots(a, 1, re, im).shown, Shown::overflow);
  // x(1) = 1E+40; an inverse near 1E+40.
  Vector x{};
  EXPECT_EQ(util::checked_solution(matrix({{1E-30f, 0}, {0, 1}}), vector({1E10f, 1}), 2, x).shown,
            Shown::overflow);
  numeric::Matrix B{};
  EXPECT_EQ(util::checked_inverse(matrix({{1E-36f, 1E-36f}, {1E-36f, 1.0001E-36f}}), 2, B).shown,
            Shown::overflow);
  // Rows equal to 1E-07: nearly singular, but the 32-bit elimination is exact (x = (2, 0)), so
  // it stands without a note. With rows (3, 1) and (1, .333333343) the 32-bit elimination
  // meets an exact zero pivot: the accurate solution, and the condition for the note.
  c = util::checked_solution(matrix({{1, 1}, {1, 1.00000012f}}), vector({2, 2}), 2, x);
  EXPECT_EQ(c.shown, Shown::computed);
  EXPECT_EQ(x[1], 2.0f);
  EXPECT_EQ(x[2], 0.0f);
  c = util::checked_solution(matrix({{3, 1}, {1, 0.333333343f}}), vector({1, 2}), 2, x);
  EXPECT_EQ(c.shown, Shown::nearly_singular);
  EXPECT_NEAR(c.condition, 268435459.5f, 64.0f);
  EXPECT_NEAR(x[1], -55924053.19, 8.0);
  EXPECT_NEAR(x[2], 167772160.6, 16.0);
  // Partial fractions: roots that coincide have no expansion; roots one unit of the last
  // place apart have one that the 32-bit system calls singular; with h(1) = 3E+38 its residues
  // near 3E+38 / 6E-08 do not fit.
  numeric::Matrix A{};
  Vector y{};
  EXPECT_EQ(util::checked_expansion(fractions(1, {1}, {}, {0, 1, 0}), A, y, x).shown,
            Shown::singular);
  const PartialFractions near = fractions(0, {0.5f, 0.50000006f}, {}, {0, 1, 0});
  ASSERT_FALSE(util::expansion_coefficients(near, A, y, x));
  EXPECT_EQ(util::checked_expansion(near, A, y, x).shown, Shown::recomputed);
  EXPECT_EQ(x[1], -16777216.0f);
  EXPECT_EQ(
      util::checked_expansion(fractions(0, {0.5f, 0.50000006f}, {}, {0, big, 0}), A, y, x).shown,
      Shown::overflow);
  // A product beyond the largest real, and one that stands.
  numeric::Poly product{};
  EXPECT_EQ(
      util::checked_product(numeric::Poly{1E20f, 1}, 1, numeric::Poly{1E20f, 1}, 1, product).shown,
      Shown::overflow);
  EXPECT_EQ(util::checked_product(numeric::Poly{1, 1}, 1, numeric::Poly{-1, 1}, 1, product).shown,
            Shown::computed);
  EXPECT_EQ(product, (numeric::Poly{-1, 0, 1}));
}

// [SECTION] Factors of a polynomial

TEST(RealFactors, LinearForARealRootQuadraticForAPair) {
  // 2 is real; .375 +- .5j has r = .625 exactly, so r*r = .390625.
  const Vector re{0, 2, 0.375f, 0.375f}, im{0, 0, 0.5f, -0.5f};
  Factor factors[util::max_degree];
  ASSERT_EQ(util::real_factors(re, im, 3, factors), 2);
  EXPECT_FALSE(factors[0].quadratic);
  EXPECT_EQ(factors[0].b, 2.0f);
  EXPECT_TRUE(factors[1].quadratic);
  EXPECT_EQ(factors[1].b, 0.75f);
  EXPECT_EQ(factors[1].c, 0.390625f);
}

// The factors of the library's reference polynomials multiply back to a(z) / a(n): the error
// of each coefficient over the largest, in units of eps32. The roots are good to the root
// finder's step test (1E-4 of the root scale), and the product carries that error.
TEST(RealFactors, MultiplyBackToTheReferencePolynomials) {
  for (const reference::RootCase& c : reference::root_cases) {
    SCOPED_TRACE(c.name);
    numeric::Poly a{};
    for (int i = 0; i <= c.n; ++i) a[i] = c.a[i];
    Vector re{}, im{};
    numeric::find_roots(a, re, im, c.n);
    Factor factors[util::max_degree];
    const int count = util::real_factors(re, im, c.n, factors);
    Values product{1};
    int degree = 0;
    for (int f = 0; f < count; ++f) {
      const Values factor = factors[f].quadratic ? Values{factors[f].c, -factors[f].b, 1}
                                                 : Values{-static_cast<double>(factors[f].b), 1};
      Values next(product.size() + factor.size() - 1, 0.0);
      for (size_t i = 0; i < product.size(); ++i) {
        for (size_t j = 0; j < factor.size(); ++j) next[i + j] += product[i] * factor[j];
      }
      product = next;
      degree += static_cast<int>(factor.size()) - 1;
    }
    ASSERT_EQ(degree, c.n);
    double scale = 0, err = 0;
    for (int i = 0; i <= c.n; ++i) {
      const double want = c.a[i] / static_cast<double>(c.a[c.n]);
      scale = std::fmax(scale, std::fabs(want));
      err = std::fmax(err, std::fabs(product[i] - want));
    }
    EXPECT_LE(err / (eps32 * scale), 5000.0);
  }
}

// [SECTION] Inverse z-transform

PartialFractions fractions(int n0, std::initializer_list<float> b,
                           std::initializer_list<std::pair<float, float>> pairs,
                           std::initializer_list<float> h) {
  PartialFractions p;
  p.n0 = n0;
  for (float v : b) p.b[++p.n1] = v;
  for (auto [c, d] : pairs) {
    ++p.n2;
    p.c[p.n2] = c;
    p.d[p.n2] = d;
    util::pair_decay_and_angle(c, d, p.sigma[p.n2], p.theta[p.n2]);
  }
  int i = 0;
  for (float v : h) p.h[i++] = v;
  util::sample_points(p.z);
  return p;
}

// Sequences whose expansion is exact in 32-bit arithmetic: the sampled system of one unknown
// divides a value by itself.
TEST(InverseZ, ExactSequencesOfOneTerm) {
  struct Case {
    const char* name;
    PartialFractions p;
    int N;
    float f0, f1, f30;
  };
  const Case cases[] = {
      {"halving z/(z - .5)", fractions(0, {0.5f}, {}, {0, 1}), 1, 1, 0.5f, std::ldexp(1.0f, -30)},
      {"step z/(z - 1)", fractions(1, {}, {}, {0, 1}), 1, 1, 1, 1},
      {"delta F = 1", fractions(0, {}, {}, {1}), 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(util::unknown_count(c.p), c.N);
    numeric::Matrix A{};
    Vector y{}, x{};
    ASSERT_TRUE(util::expansion_coefficients(c.p, A, y, x));
    EXPECT_EQ(x[1], 1.0f);
    numeric::Sequence f{};
    f.fill(7.0f);
    util::inverse_sequence(c.p, x, 30, f);
    EXPECT_EQ(f[0], c.f0);
    EXPECT_EQ(f[1], c.f1);
    EXPECT_EQ(f[30], c.f30);
    EXPECT_EQ(f[31], 7.0f);  // nothing beyond P
  }
}

TEST(InverseZ, DeltaTermTakesTheLastColumn) {
  // (z + .5)/(z - .5) = 1 + 1 * z/(z - .5) ... expanded: a delta term and one real root.
  const PartialFractions p = fractions(0, {0.5f}, {}, {0.5f, 1});
  ASSERT_EQ(util::coefficient_count(p), 1);
  ASSERT_EQ(util::unknown_count(p), 2);
  numeric::Matrix A{};
  Vector y{}, x{};
  ASSERT_TRUE(util::expansion_coefficients(p, A, y, x));
  EXPECT_EQ(A[1][2], 1.0f);
  EXPECT_EQ(A[2][2], 1.0f);
  // F(z) = -1 + 2 z/(z - .5): x(1) = 2 for the root, x(2) = -1 for the delta, to the
  // rounding of the sampled 2 x 2 system.
  EXPECT_NEAR(x[1], 2.0f, 32 * eps32);
  EXPECT_NEAR(x[2], -1.0f, 32 * eps32);
}

TEST(InverseZ, RepeatedRealRootIsASingularSystem) {
  const PartialFractions p = fractions(0, {0.5f, 0.5f}, {}, {0, 1, 0});
  numeric::Matrix A{};
  Vector y{}, x{};
  EXPECT_FALSE(util::expansion_coefficients(p, A, y, x));
}

TEST(InverseZ, SamplePointsAndTheRootsThatMeetThem) {
  Vector z{};
  util::sample_points(z);
  EXPECT_EQ(z[1], 1.1f);
  EXPECT_EQ(z[8], 8 * 0.1f + 1);
  EXPECT_EQ(util::sample_point_at_root(z, 8, z[3]), 3);
  EXPECT_EQ(util::sample_point_at_root(z, 2, z[3]), 0);  // only points 1..last count
  EXPECT_EQ(util::sample_point_at_root(z, 8, 0.5f), 0);
  // z^2 - 2z + 1 is 0 at z = 1 only, which is no sample point.
  EXPECT_EQ(util::sample_point_at_quadratic(z, 8, 2, 1), 0);
}

// The sampled partial-fraction system is the ill-conditioned part: the sample points 1.1 to
// 1.8 lie close together, and these cases score up to about 700 (the session tests allow 5000
// for all the utility's references).
constexpr double inverse_z_limit = 2000;

class InverseZReference : public testing::TestWithParam<reference::InverseZCase> {};

TEST_P(InverseZReference, SequenceAgreesWithTheDirectExpansion) {
  const reference::InverseZCase& c = GetParam();
  const PartialFractions p = stored(c);
  numeric::Matrix A{};
  Vector y{}, x{};
  ASSERT_TRUE(util::expansion_coefficients(p, A, y, x));
  numeric::Sequence f{};
  util::inverse_sequence(p, x, util::max_sequence, f);
  const double s = test_support::score(Values(f.begin(), f.end()), Values(c.f, c.f + 91));
  EXPECT_LT(s, inverse_z_limit);
  RecordProperty("score", std::to_string(s));
  // What the plot shows: every sample within the tolerance of the largest.
  util::checked_sequence(p, x, util::max_sequence, f);
  double scale = 0;
  for (int k = 0; k <= 90; ++k) scale = std::max(scale, std::fabs(c.f[k]));
  for (int k = 0; k <= 90; ++k) {
    EXPECT_TRUE(numeric::result_agrees(f[k], c.f[k], scale)) << "f(" << k << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(Fixture, InverseZReference, testing::ValuesIn(reference::inverse_z_cases),
                         [](const testing::TestParamInfo<reference::InverseZCase>& info) {
                           return "case_" + std::to_string(info.index);
                         });

// The sequence of two real roots 1E-04 apart, z/((z - .9)(z - .9001)): its coefficients
// +-1E+04 are accurate after their check, yet the 32-bit sum of the two terms loses four digits
// (1.8E-04 of the largest sample); the checked sequence is the long division's. The reference
// is sum over j < k of .9^j .9001^(k-1-j), terms of one sign.
TEST(InverseZ, CloseRootsGetTheSequenceOfTheLongDivision) {
  const PartialFractions p = fractions(0, {0.9f, 0.9001f}, {}, {0, 1, 0});
  numeric::Matrix A{};
  Vector y{}, x{};
  EXPECT_EQ(util::checked_expansion(p, A, y, x).shown, Shown::recomputed);
  Values want(91);
  double scale = 0;
  for (int k = 0; k <= 90; ++k) {
    for (int j = 0; j < k; ++j) {
      want[k] += std::pow(double{0.9f}, j) * std::pow(double{0.9001f}, k - 1 - j);
    }
    scale = std::max(scale, want[k]);
  }
  numeric::Sequence raw{}, f{};
  util::inverse_sequence(p, x, 90, raw);
  double raw_error = 0;
  for (int k = 0; k <= 90; ++k) raw_error = std::max(raw_error, std::fabs(raw[k] - want[k]));
  EXPECT_GT(raw_error, 1E-4 * scale);
  const Checked c = util::checked_sequence(p, x, 90, f);
  EXPECT_EQ(c.shown, Shown::recomputed);
  EXPECT_EQ(c.overflow_at, -1);
  for (int k = 0; k <= 90; ++k) EXPECT_NEAR(f[k], want[k], eps32 * want[k]) << "f(" << k << ")";
}

// A zero numerator over a root at 3: every coefficient is 0, and so is every sample (not
// 0 times 3^k, which overflows from k = 81); with h(1) = 1 the samples from k = 81 on are
// beyond the largest real, shown as infinities with the overflow's note.
TEST(InverseZ, ZeroNumeratorAndAGrowingTerm) {
  PartialFractions p = fractions(0, {3}, {}, {0, 0});
  numeric::Matrix A{};
  Vector y{}, x{};
  ASSERT_EQ(util::checked_expansion(p, A, y, x).shown, Shown::computed);
  EXPECT_EQ(x[1], 0.0f);
  numeric::Sequence f{};
  util::inverse_sequence(p, x, 90, f);
  for (int k = 0; k <= 90; ++k) EXPECT_EQ(f[k], 0.0f) << "f(" << k << ")";
  Checked c = util::checked_sequence(p, x, 90, f);
  EXPECT_EQ(c.shown, Shown::computed);
  EXPECT_EQ(c.overflow_at, -1);

  p.h[1] = 1;
  ASSERT_EQ(util::checked_expansion(p, A, y, x).shown, Shown::computed);
  c = util::checked_sequence(p, x, 90, f);
  EXPECT_EQ(c.overflow_at, 81);
  EXPECT_TRUE(std::isfinite(f[80]));
  for (int k = 81; k <= 90; ++k) EXPECT_EQ(f[k], INFINITY) << "f(" << k << ")";
}

// [SECTION] Filter frequency response

// Magnitudes and phases are floored to 1/16384 by definition: that quantum is allowed besides
// the rounding, scaled by the condition of b/a at the point (coefficient sizes over |N| and
// |D|). Phases are compared modulo 360 degrees (the reference is on any branch) and carry the
// written constants 57.296 and 3.14159 (at most 0.002 degrees).
TEST(FilterResponse, AgreesWithTheLibrarysReference) {
  for (const reference::FreqCase& c : reference::freq_cases) {
    if (c.K != 1.0f) continue;  // the utility's filters have gain 1
    SCOPED_TRACE(c.name);
    numeric::Poly b{}, a{};
    for (int i = 0; i <= c.n; ++i) {
      b[i] = c.b[i];
      a[i] = c.a[i];
    }
    numeric::FreqCurves curves;
    util::filter_frequency_response(b, a, c.n, c.T, c.w0, curves);
    EXPECT_EQ(curves.status, numeric::freq_ok);
    EXPECT_EQ(curves.grid[0], c.w0);
    for (int i = 1; i <= numeric::freq_points; ++i) {
      SCOPED_TRACE(testing::Message() << "point " << i);
      const double phi = static_cast<double>(c.T) * curves.w[i];
      std::complex<double> N = 0.0, D = 0.0;
      double size_N = 0.0, size_D = 0.0;
      for (int k = 0; k <= c.n; ++k) {
        N += static_cast<double>(b[k]) * std::polar(1.0, k * phi);
        D += static_cast<double>(a[k]) * std::polar(1.0, k * phi);
        size_N += std::fabs(b[k]) * (1.0 + k * phi);
        size_D += std::fabs(a[k]) * (1.0 + k * phi);
      }
      const double kappa = size_N / std::abs(N) + size_D / std::abs(D);
      const double want_mag = c.mag[i - 1];
      EXPECT_NEAR(curves.mag[i], want_mag, 1.0 / 16384 + 8.0 * eps32 * kappa * want_mag);
      EXPECT_LE(std::fabs(std::remainder(curves.ph[i] - c.ph[i - 1], 360.0)),
                1.0 / 16384 + 0.002 + 8.0 * 57.3 * eps32 * kappa);
    }
    // The checked tables: within the tolerance of the largest magnitude, and of a half turn
    // for the phase (besides the written constants), of the reference. The low-pass loses
    // digits near the Nyquist rate, where its numerator 0.002 (z + 1)^4 cancels in 32-bit:
    // -141.2551 dB for -141.2604 at the last point, so its tables are recomputed.
    numeric::FreqCurves checked;
    EXPECT_EQ(
        util::checked_filter_response(b, a, c.n, c.T, c.w0, checked).shown,
        std::string(c.name) == "4th order low-pass filter" ? Shown::recomputed : Shown::computed);
    const double largest = *std::max_element(c.mag, c.mag + numeric::freq_points);
    for (int i = 1; i <= numeric::freq_points; ++i) {
      EXPECT_NEAR(checked.mag[i], c.mag[i - 1], 1E-5 * largest + 1.0 / 16384) << "point " << i;
      EXPECT_LE(std::fabs(std::remainder(checked.ph[i] - c.ph[i - 1], 360.0)),
                1E-5 * 180 + 1.0 / 16384 + 0.002)
          << "point " << i;
    }
  }
}

// An eighth-order lowpass with all its zeros at z = -1 and its poles at 0, near the Nyquist
// rate: (2 cos(w T/2))^8 falls to -560 dB, where the 32-bit sums of the binomial coefficients
// leave values near 1E-05. The tables become the accurate ones, and the stand-in line of a zero
// magnitude does not apply.
TEST(FilterResponse, DeepStopbandIsRecomputed) {
  const numeric::Poly b{1, 8, 28, 56, 70, 56, 28, 8, 1}, a{0, 0, 0, 0, 0, 0, 0, 0, 1};
  const float w0 = static_cast<float>(0.9999 * 3.14159265358979 / 100);
  numeric::FreqCurves raw, checked;
  util::filter_frequency_response(b, a, 8, 1.0f, w0, raw);
  const Checked c = util::checked_filter_response(b, a, 8, 1.0f, w0, checked);
  EXPECT_EQ(c.shown, Shown::recomputed);
  EXPECT_EQ(checked.grid[0], w0);
  EXPECT_EQ(checked.w, raw.w);
  const double phi = static_cast<double>(checked.grid[57]) * w0;
  const double dB = 8.6859 * 8 * std::log(2 * std::cos(phi / 2));
  EXPECT_LT(dB, -500.0);
  EXPECT_NEAR(checked.dB[57], dB, 1E-5 * std::fabs(dB) + 2.0 / 16384);
  EXPECT_GT(raw.dB[57], dB + 100);
  EXPECT_EQ(checked.status & numeric::freq_zero_magnitude, 0);
}

}  // namespace

namespace reference {
void PrintTo(const InverseZCase& c, std::ostream* os) { *os << c.name; }
}  // namespace reference

namespace partial_fraction_reference {
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
}  // namespace partial_fraction_reference
