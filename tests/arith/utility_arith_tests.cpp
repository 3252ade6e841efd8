// utility_arith_tests.cpp - the utility program's arithmetic called directly, with no screen:
// real factors from roots, the inverse z-transform by partial fractions and the filter
// response, against exact small cases and the double-precision fixtures (the numerical
// library's roots and filter responses, the direct expansions of F(z) beside the session
// tests).
//
// [SECTION] Factors of a polynomial
// [SECTION] Inverse z-transform
// [SECTION] Filter frequency response
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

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
  numeric::Matrix A{};
  Vector y{}, x{};
  ASSERT_TRUE(util::expansion_coefficients(p, A, y, x));
  numeric::Sequence f{};
  util::inverse_sequence(p, x, util::max_sequence, f);
  const double s = test_support::score(Values(f.begin(), f.end()), Values(c.f, c.f + 91));
  EXPECT_LT(s, inverse_z_limit);
  RecordProperty("score", std::to_string(s));
}

INSTANTIATE_TEST_SUITE_P(Fixture, InverseZReference, testing::ValuesIn(reference::inverse_z_cases),
                         [](const testing::TestParamInfo<reference::InverseZCase>& info) {
                           return "case_" + std::to_string(info.index);
                         });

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
  }
}

}  // namespace

namespace reference {
void PrintTo(const InverseZCase& c, std::ostream* os) { *os << c.name; }
}  // namespace reference
