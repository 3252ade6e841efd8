// accuracy_tests.cpp - the double-precision accuracy checks: results that the 32-bit routines
// get plainly wrong are caught and replaced by the accurate values (against the fixture in
// accuracy_reference.h, made by tools/make_accuracy_reference.m, or values exact by
// construction), results they get right stand unchanged, nothing is allocated. (The
// partial-fraction check against the 32-bit sampled system and its fixture is tested beside the
// utility's arithmetic.)
//
// [SECTION] Helpers
// [SECTION] Roots
// [SECTION] Eigenvalues
// [SECTION] Linear systems and inverses
// [SECTION] Power series and partial fractions
// [SECTION] Products and frequency responses
// [SECTION] Bad input and allocation
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "accuracy_reference.h"
#include "allocation_counter.h"
#include "non_normal_reference.h"
#include "numeric/numeric.h"
#include "numeric_test_helpers.h"
#include "reference_data.h"

// Test names for the fixture's cases (found by argument-dependent lookup).
namespace accuracy_reference {
void PrintTo(const RootCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const LinearCase& c, std::ostream* os) { *os << c.name; }
}  // namespace accuracy_reference

namespace {

using allocation_counter::allocations;
using allocation_counter::counting;
using numeric::CheckResult;
using numeric::Matrix;
using numeric::Poly;
using numeric::Vector;
using numeric_test::mat;
using numeric_test::mat_from;
using numeric_test::poly;
using numeric_test::vec;

// [SECTION] Helpers

constexpr double eps = std::numeric_limits<float>::epsilon();
constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();

// The form of a root list: complex values in adjacent pairs with equal real parts and
// opposite imaginary parts, real values with im exactly 0, no -0.
void expect_root_list_form(const Vector& re, const Vector& im, int n) {
  for (int k = n; k >= 1; --k) {
    EXPECT_FALSE(std::signbit(re[k]) && re[k] == 0.0f) << "re(" << k << ") is -0";
    EXPECT_FALSE(std::signbit(im[k]) && im[k] == 0.0f) << "im(" << k << ") is -0";
    if (im[k] != 0.0f) {
      ASSERT_GE(k, 2) << "complex value without a partner at " << k;
      EXPECT_EQ(re[k], re[k - 1]) << "pair at " << k;
      EXPECT_EQ(im[k], -im[k - 1]) << "pair at " << k;
      --k;
    }
  }
}

// Every fixture value has its own shown value (the nearest one not taken yet) within
// limit(z) of it.
template <class Limit>
void expect_each_near(const Vector& re, const Vector& im, int n, const double* ref_re,
                      const double* ref_im, Limit limit) {
  std::vector<bool> used(n + 1, false);
  for (int j = 0; j < n; ++j) {
    const std::complex<double> z(ref_re[j], ref_im[j]);
    int best = 0;
    for (int k = 1; k <= n; ++k) {
      if (!used[k] && (best == 0 || std::abs(std::complex<double>(re[k], im[k]) - z) <
                                        std::abs(std::complex<double>(re[best], im[best]) - z))) {
        best = k;
      }
    }
    ASSERT_NE(best, 0);
    used[best] = true;
    EXPECT_LE(std::abs(std::complex<double>(re[best], im[best]) - z), limit(z))
        << "value " << z << " shown as " << re[best] << " + j " << im[best];
  }
}

// Within two units of the last place of a 32-bit real (the shown ones are the accurate values
// rounded to 32-bit).
void expect_matches_fixture(const Vector& re, const Vector& im, int n, const double* ref_re,
                            const double* ref_im) {
  expect_each_near(re, im, n, ref_re, ref_im,
                   [](std::complex<double> z) { return 2.0 * eps * std::abs(z); });
}

// Within the tolerance of the list's scale (its largest magnitude, at least 1), as the checks
// judge them.
void expect_within_tolerance(const Vector& re, const Vector& im, int n, const double* ref_re,
                             const double* ref_im) {
  double scale = 1.0;
  for (int j = 0; j < n; ++j) scale = std::max(scale, std::hypot(ref_re[j], ref_im[j]));
  expect_each_near(re, im, n, ref_re, ref_im,
                   [&](std::complex<double>) { return numeric::result_tolerance * scale; });
}

// [SECTION] Roots

class RecomputedRoots : public testing::TestWithParam<accuracy_reference::RootCase> {};

TEST_P(RecomputedRoots, AccurateRootsReplaceTheWrongOnes) {
  const auto& c = GetParam();
  Poly a{};
  for (int i = 0; i <= 10; ++i) a[i] = c.a[i];
  Poly work = a;
  Vector re{}, im{};
  numeric::find_roots(work, re, im, c.n);

  // The roots shown (the 32-bit ones where they are within the tolerance of the list's
  // scale, else the accurate ones to the last place) agree with the fixture.
  const CheckResult r = numeric::check_roots(a, c.n, re, im);
  ASSERT_TRUE(r.verdict == numeric::check_fine || r.verdict == numeric::check_recomputed);
  EXPECT_EQ(r.verdict == numeric::check_recomputed, r.changed != 0);
  expect_root_list_form(re, im, c.n);
  expect_within_tolerance(re, im, c.n, c.re, c.im);
  if (r.verdict == numeric::check_recomputed) {
    EXPECT_GT(r.score, numeric::result_tolerance);
    expect_matches_fixture(re, im, c.n, c.re, c.im);
  }

  // What is shown passes its own check unchanged.
  const Vector shown_re = re, shown_im = im;
  const CheckResult again = numeric::check_roots(a, c.n, re, im);
  EXPECT_EQ(again.verdict, numeric::check_fine);
  EXPECT_LE(again.score, numeric::result_tolerance);
  EXPECT_EQ(re, shown_re);
  EXPECT_EQ(im, shown_im);
}

INSTANTIATE_TEST_SUITE_P(Fixture, RecomputedRoots,
                         testing::ValuesIn(accuracy_reference::recomputed_roots));

TEST(CheckRoots, ToleranceIsOfTheListsScale) {
  // z^2 + 1000 z + .001: the quadratic formula cancels -1000 + 1000 into 0 at index 2, which
  // lies within 1E-5 of the list's scale (1000) of the root -1E-06: it stands.
  const Poly a = poly({0.001f, 1000.0f, 1.0f});
  Poly work = a;
  Vector re{}, im{};
  numeric::find_roots(work, re, im, 2);
  ASSERT_EQ(re[2], 0.0f);
  ASSERT_EQ(re[1], -1000.0f);
  EXPECT_EQ(numeric::check_roots(a, 2, re, im).verdict, numeric::check_fine);
  EXPECT_EQ(re[2], 0.0f);
  // A root shown in its place but 2E-05 off on a list of scale 1 is mended there alone.
  const Poly b = poly({0.25f, -1.0f, 0.0f, 1.0f});  // z^3 - z + .25
  work = b;
  numeric::find_roots(work, re, im, 3);
  const Vector re32 = re;
  re[3] = re[3] + 2E-05f;
  const CheckResult r = numeric::check_roots(b, 3, re, im);
  EXPECT_EQ(r.verdict, numeric::check_recomputed);
  EXPECT_EQ(r.changed, 1 << 3) << "only the wrong place changes";
  EXPECT_NEAR(re[3], re32[3], 1E-6);
}

struct StandingRoots {
  const char* name;
  int n;
  Poly a;
};
void PrintTo(const StandingRoots& c, std::ostream* os) { *os << c.name; }

// Roots the root finder leaves beyond the tolerance (its stopping rule leaves errors of about
// 1E-4 of R, more in a cluster): the accurate ones are shown.
std::vector<StandingRoots> mended_roots() {
  return {
      {"root_locus_z8_minus_half_z7_plus_1", 8, poly({1, 0, 0, 0, 0, 0, 0, -0.5f, 1})},
      {"double_root", 3, poly({0.075f, -0.05f, -0.7f, 1})},
      {"triple_root", 4, poly({0.025f, -0.275f, 1.05f, -1.7f, 1})},
  };
}

// The fixture's cases of that kind.
bool beyond_tolerance(const std::string& name) {
  return name == "degree 5, two complex pairs" || name == "degree 10 with a zero root" ||
         name == "degree 5, pairs close to the real axis" || name == "degree 10, closed-loop poles";
}

std::vector<StandingRoots> standing_roots() {
  std::vector<StandingRoots> cases = {
      {"z3_minus_z", 3, poly({0, -1, 0, 1})},
      {"only_a3", 3, poly({0, 0, 0, 2})},
      {"degree_1", 1, poly({3, 2})},
      {"quadratic_real", 2, poly({2, -3, 1})},
      {"quadratic_negative_disc", 2, poly({5, 2, 1})},
      {"quadratic_negative_disc_a2_negative", 2, poly({-5, -2, -1})},
      {"imaginary_pair", 2, poly({4, 0, 1})},
      {"two_zero_roots_then_linear", 3, poly({0, 0, 4, 2})},
      {"cubic_pair_and_real_root_of_the_roots_screen", 3, poly({0, 2, 0, 2})},
  };
  for (const auto& c : reference::root_cases) {
    StandingRoots s{c.name, c.n, {}};
    for (int i = 0; i <= 10; ++i) s.a[i] = c.a[i];
    if (!beyond_tolerance(s.name)) cases.push_back(s);
  }
  return cases;
}

class RootsThatStand : public testing::TestWithParam<StandingRoots> {};

TEST_P(RootsThatStand, KeepEveryDigit) {
  const auto& c = GetParam();
  Poly work = c.a;
  Vector re{}, im{};
  numeric::find_roots(work, re, im, c.n);
  const Vector re32 = re, im32 = im;
  const CheckResult r = numeric::check_roots(c.a, c.n, re, im);
  EXPECT_EQ(r.verdict, numeric::check_fine) << "score " << r.score;
  EXPECT_LE(r.score, numeric::result_tolerance);
  EXPECT_EQ(r.changed, 0);
  EXPECT_EQ(re, re32);
  EXPECT_EQ(im, im32);
  EXPECT_GE(r.spread, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Table, RootsThatStand, testing::ValuesIn(standing_roots()));

class RootsMended : public testing::TestWithParam<StandingRoots> {};

TEST_P(RootsMended, AccurateRootsInTheirPlaces) {
  const auto& c = GetParam();
  Poly work = c.a;
  Vector re{}, im{};
  numeric::find_roots(work, re, im, c.n);
  const CheckResult r = numeric::check_roots(c.a, c.n, re, im);
  EXPECT_EQ(r.verdict, numeric::check_recomputed) << "score " << r.score;
  EXPECT_GT(r.score, numeric::result_tolerance);
  expect_root_list_form(re, im, c.n);
  // The accurate roots pass their own check unchanged.
  const Vector shown_re = re, shown_im = im;
  EXPECT_EQ(numeric::check_roots(c.a, c.n, re, im).verdict, numeric::check_fine);
  EXPECT_EQ(re, shown_re);
  EXPECT_EQ(im, shown_im);
}

std::vector<StandingRoots> all_mended_roots() {
  std::vector<StandingRoots> cases = mended_roots();
  for (const auto& c : reference::root_cases) {
    StandingRoots s{c.name, c.n, {}};
    for (int i = 0; i <= 10; ++i) s.a[i] = c.a[i];
    if (beyond_tolerance(s.name)) cases.push_back(s);
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, RootsMended, testing::ValuesIn(all_mended_roots()));

TEST(CheckRoots, ALostRootIsCaughtEvenWhenEveryShownRootIsOne) {
  // (z - 0.5)(z - 0.6) shown as 0.5 twice: each shown value is a root, the set is not.
  const Poly a = poly({0.3f, -1.1f, 1});
  Vector re = vec({0.5f, 0.5f}), im{};
  const CheckResult r = numeric::check_roots(a, 2, re, im);
  EXPECT_EQ(r.verdict, numeric::check_recomputed);
  EXPECT_NEAR(std::fmin(re[1], re[2]), 0.5, 1E-7);
  EXPECT_NEAR(std::fmax(re[1], re[2]), 0.6, 1E-7);
}

TEST(CheckRoots, SpreadTellsHowFarRoundingMovesAClusteredRoot) {
  // A fourfold root at 0.5: a relative change of eps32 in the coefficients moves it by
  // about eps32^(1/4), far more than the first-order eps32 of a simple root.
  const Poly quadruple = poly({0.0625f, -0.5f, 1.5f, -2.0f, 1.0f});
  Vector re{}, im{};
  Poly work = quadruple;
  numeric::find_roots(work, re, im, 4);
  const CheckResult r4 = numeric::check_roots(quadruple, 4, re, im);
  EXPECT_GT(r4.spread, 1E-3);
  const Poly simple = poly({2, -3, 1});
  work = simple;
  numeric::find_roots(work, re, im, 2);
  const CheckResult r1 = numeric::check_roots(simple, 2, re, im);
  EXPECT_LT(r1.spread, 1E-5);
}

// [SECTION] Eigenvalues

TEST(CheckEigenvalues, StableMatrixShownWithUnstablePairsIsMended) {
  for (const auto& c : accuracy_reference::recomputed_eigenvalues) {
    SCOPED_TRACE(c.name);
    const Matrix A = mat_from(c.A, c.n);
    Vector re{}, im{};
    numeric::eigenvalues(A, c.n, re, im);
    float largest = 0.0f;
    for (int k = 1; k <= c.n; ++k) largest = std::fmax(largest, std::hypot(re[k], im[k]));
    ASSERT_GE(largest, 1.0f) << "the 32-bit values show an unstable matrix";

    const CheckResult r = numeric::check_eigenvalues(A, c.n, re, im);
    EXPECT_EQ(r.verdict, numeric::check_recomputed);
    expect_root_list_form(re, im, c.n);
    expect_matches_fixture(re, im, c.n, c.re, c.im);
    for (int k = 1; k <= c.n; ++k) EXPECT_LT(std::hypot(re[k], im[k]), 1.0f);

    const Vector shown_re = re, shown_im = im;
    EXPECT_EQ(numeric::check_eigenvalues(A, c.n, re, im).verdict, numeric::check_fine);
    EXPECT_EQ(re, shown_re);
    EXPECT_EQ(im, shown_im);
  }
}

// Matrices whose eigenvalues are exact by construction, shown wrongly by the 32-bit route.
struct ExactEigenCase {
  const char* name;
  int n;
  Matrix A;
  bool run_eigenvalues;  // else the shown values are all 0 (no 32-bit answer)
  float value;           // every eigenvalue
};
void PrintTo(const ExactEigenCase& c, std::ostream* os) { *os << c.name; }

// The discrete A of a chain of identical lags: lower triangular, e^-T on its diagonal.
Matrix chain_of_lags(int n, float T) {
  Matrix A{};
  Vector b{};
  numeric_test::chain_of_lags(n, T, A, b);
  return A;
}

Matrix scaled_identity(int n, float v) {
  Matrix A{};
  for (int i = 1; i <= n; ++i) A[i][i] = v;
  return A;
}

class ExactEigenvalues : public testing::TestWithParam<ExactEigenCase> {};

TEST_P(ExactEigenvalues, RecomputedToTheExactValue) {
  const auto& c = GetParam();
  for (int i = 1; i <= c.n; ++i) {
    ASSERT_EQ(c.A[i][i], c.value);
    for (int j = i + 1; j <= c.n; ++j) ASSERT_EQ(c.A[i][j], 0.0f) << "lower triangular";
  }
  Vector re{}, im{};
  if (c.run_eigenvalues) numeric::eigenvalues(c.A, c.n, re, im);
  const CheckResult r = numeric::check_eigenvalues(c.A, c.n, re, im);
  EXPECT_EQ(r.verdict, numeric::check_recomputed);
  for (int k = 1; k <= c.n; ++k) {
    EXPECT_EQ(re[k], c.value) << "lambda(" << k << ")";
    EXPECT_EQ(im[k], 0.0f) << "lambda(" << k << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExactEigenvalues,
    testing::Values(
        // Shown by the 32-bit route with poles up to 1.15 and complex pairs.
        ExactEigenCase{"eight_identical_lags", 8, chain_of_lags(8, 0.05f), true,
                       chain_of_lags(8, 0.05f)[1][1]},
        // The iteration does not converge on (z - 1E4)^8 and leaves a ring of radius 5E4.
        ExactEigenCase{"scaled_identity_1E4", 8, scaled_identity(8, 1E4f), true, 1E4f},
        // The characteristic polynomial overflows: the 32-bit route gives no values at all.
        ExactEigenCase{"diagonal_1E30", 2, scaled_identity(2, 1E30f), false, 1E30f}),
    [](const testing::TestParamInfo<ExactEigenCase>& info) { return info.param.name; });

struct StandingEigen {
  const char* name;
  int n;
  Matrix A;
};
void PrintTo(const StandingEigen& c, std::ostream* os) { *os << c.name; }

std::vector<StandingEigen> standing_eigen() {
  std::vector<StandingEigen> cases = {
      {"order_1", 1, mat({{3.5f}})},
      {"companion_minus1_minus2", 2, mat({{0, 1}, {-2, -3}})},
      {"rotation_plus_minus_j", 2, mat({{0, -1}, {1, 0}})},
      {"zero_3x3", 3, mat({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}})},
      {"scaled_identity_order_1", 1, mat({{-0.5f}})},
  };
  for (const auto& c : reference::eigen_cases) cases.push_back({c.name, c.n, mat_from(c.A, c.n)});
  return cases;
}

class EigenvaluesThatStand : public testing::TestWithParam<StandingEigen> {};

// The 32-bit eigenvalues of A, and the check's verdict on them (re, im as the check left them).
struct Checked {
  Vector re32{}, im32{}, re{}, im{};
  CheckResult r;
};
Checked checked_eigenvalues(const Matrix& A, int n) {
  Checked c;
  numeric::eigenvalues(A, n, c.re32, c.im32);
  c.re = c.re32;
  c.im = c.im32;
  c.r = numeric::check_eigenvalues(A, n, c.re, c.im);
  return c;
}

TEST_P(EigenvaluesThatStand, KeepEveryDigit) {
  const auto& c = GetParam();
  const Checked got = checked_eigenvalues(c.A, c.n);
  const CheckResult& r = got.r;
  const Vector &re = got.re, &im = got.im, &re32 = got.re32, &im32 = got.im32;
  EXPECT_EQ(r.verdict, numeric::check_fine) << "score " << r.score;
  EXPECT_EQ(r.changed, 0);
  EXPECT_EQ(re, re32);
  EXPECT_EQ(im, im32);
}

INSTANTIATE_TEST_SUITE_P(Table, EigenvaluesThatStand, testing::ValuesIn(standing_eigen()));

// Matrices far from normal, whose eigenvalues the QR iteration in double gets wrong as well
// (non_normal_reference.h), a perturbed Jordan block and a well-conditioned matrix.
struct NonNormalCase {
  const char* name;
  int n;
  Matrix A;
  numeric::CheckVerdict verdict;
  std::vector<std::complex<double>> exact;  // the roots, when the verdict replaces the values;
                                            // the 32-bit values, which check_uncertain keeps
};
void PrintTo(const NonNormalCase& c, std::ostream* os) { *os << c.name; }

// A Jordan block of order 4 at 0.5 with e in the corner: its eigenvalues are 0.5 + e^(1/4)
// times 1, -1, j and -j.
NonNormalCase perturbed_jordan_block(float e) {
  Matrix J{};
  for (int i = 1; i <= 4; ++i) {
    J[i][i] = 0.5f;
    if (i < 4) J[i][i + 1] = 1.0f;
  }
  J[4][1] = e;
  const double r = std::pow(static_cast<double>(e), 0.25);
  return {"jordan_block_plus_1E_minus_9",
          4,
          J,
          numeric::check_recomputed,
          {{0.5 + r, 0}, {0.5 - r, 0}, {0.5, r}, {0.5, -r}}};
}

NonNormalCase from_reference(const non_normal::Case& c) {
  NonNormalCase out{c.name,
                    c.n,
                    mat_from(c.A, c.n),
                    // The exact polynomial, refined at the clusters, determines every value
                    // to the tolerance, also where double did not (shown32).
                    numeric::check_recomputed,
                    {}};
  for (int k = 0; k < c.n; ++k) out.exact.push_back({c.re[k], c.im[k]});
  return out;
}

std::vector<NonNormalCase> non_normal_cases() {
  return {
      from_reference(non_normal::deadbeat_3),
      from_reference(non_normal::deadbeat_4),
      from_reference(non_normal::deadbeat_6),
      perturbed_jordan_block(1E-9f),
      from_reference(non_normal::undetermined_5),
      // Well conditioned: the 32-bit values stand.
      {"well_conditioned_order_3",
       3,
       mat({{0.5f, 0.1f, 0}, {0, 0.3f, 0.2f}, {0.1f, 0, -0.4f}}),
       numeric::check_fine,
       {}},
  };
}

class NonNormalEigenvalues : public testing::TestWithParam<NonNormalCase> {};

TEST_P(NonNormalEigenvalues, ExactPolynomialDecides) {
  const auto& c = GetParam();
  const Checked got = checked_eigenvalues(c.A, c.n);
  const CheckResult& r = got.r;
  const Vector &re = got.re, &im = got.im, &re32 = got.re32, &im32 = got.im32;
  ASSERT_EQ(r.verdict, c.verdict) << "score " << r.score << " spread " << r.spread;
  if (c.verdict != numeric::check_recomputed) {
    EXPECT_EQ(re, re32);
    EXPECT_EQ(im, im32);
    if (c.verdict == numeric::check_uncertain) {
      EXPECT_TRUE(std::isnan(r.score));
      for (int k = 1; k <= c.n; ++k) {
        EXPECT_EQ(re[k], static_cast<float>(c.exact[k - 1].real())) << "lambda(" << k << ")";
        EXPECT_EQ(im[k], static_cast<float>(c.exact[k - 1].imag())) << "lambda(" << k << ")";
      }
    }
    return;
  }
  expect_root_list_form(re, im, c.n);
  // Each shown value within one unit in its last place of a distinct exact root.
  std::vector<bool> used(c.exact.size(), false);
  for (int k = 1; k <= c.n; ++k) {
    const std::complex<double> z(re[k], im[k]);
    bool found = false;
    for (std::size_t j = 0; j < c.exact.size() && !found; ++j) {
      if (!used[j] && std::abs(z - c.exact[j]) <= eps * std::abs(c.exact[j])) {
        used[j] = found = true;
      }
    }
    EXPECT_TRUE(found) << "lambda(" << k << ") = " << re[k] << " + j " << im[k];
  }
}

INSTANTIATE_TEST_SUITE_P(Table, NonNormalEigenvalues, testing::ValuesIn(non_normal_cases()),
                         [](const testing::TestParamInfo<NonNormalCase>& info) {
                           return info.param.name;
                         });

TEST(CheckEigenvalues, JudgesRequestedPolesOfAClosedLoop) {
  // A - b f for the plant z^2 - 1.5 z + 0.7 in companion form, with f placing the poles at
  // 0.5 and 0.2: the requested values stand in either order; a wrong gain is caught and the
  // true closed-loop poles are shown.
  const Matrix A = mat({{0, 1}, {-0.7f, 1.5f}});
  Matrix closed = A;
  closed[2][1] = -0.1f;  // -0.7 - f1 with f1 = -0.6: z^2 - 0.7 z + 0.1 = (z - 0.5)(z - 0.2)
  closed[2][2] = 0.7f;   // 1.5 - f2 with f2 = 0.8
  Vector re = vec({0.2f, 0.5f}), im{};
  EXPECT_EQ(numeric::check_eigenvalues(closed, 2, re, im).verdict, numeric::check_fine);
  re = vec({0.5f, 0.2f});
  EXPECT_EQ(numeric::check_eigenvalues(closed, 2, re, im).verdict, numeric::check_fine);
  EXPECT_EQ(re, vec({0.5f, 0.2f}));

  Vector asked = vec({0.5f, 0.2f}), asked_im{};
  const CheckResult r = numeric::check_eigenvalues(A, 2, asked, asked_im);  // no feedback
  EXPECT_EQ(r.verdict, numeric::check_recomputed);
  EXPECT_EQ(asked[1], 0.75f);
  EXPECT_EQ(asked[2], 0.75f);
  EXPECT_FLOAT_EQ(std::fabs(asked_im[1]), std::sqrt(0.7f - 0.5625f));
  expect_root_list_form(asked, asked_im, 2);
}

// [SECTION] Linear systems and inverses

struct StandingSystem {
  const char* name;
  int n;
  Matrix A;
  Vector y;
  double condition;  // || |A^-1| |A| ||, infinity norm; 0 when not asserted
};
void PrintTo(const StandingSystem& c, std::ostream* os) { *os << c.name; }

std::vector<StandingSystem> standing_systems() {
  std::vector<StandingSystem> cases = {
      {"two_by_two", 2, mat({{2, 1}, {1, 3}}), vec({3, 5}), 2.6},
      {"exchange", 2, mat({{0, 1}, {1, 0}}), vec({3, 7}), 1.0},
      {"order_1", 1, mat({{4}}), vec({2}), 1.0},
  };
  for (const auto& c : reference::linear_cases)
    cases.push_back({c.name, 3, mat_from(c.A, 3), vec({c.y[0], c.y[1], c.y[2]}), 0.0});
  return cases;
}

class SystemsThatStand : public testing::TestWithParam<StandingSystem> {};

TEST_P(SystemsThatStand, SolutionAndInverseKeepEveryDigit) {
  const auto& c = GetParam();
  Matrix A = c.A;
  Vector y = c.y, x{};
  float flag = -1.0f;
  numeric::solve_linear_system(A, y, x, c.n, flag);
  ASSERT_EQ(flag, 0.0f);
  const Vector x32 = x;
  const CheckResult r = numeric::check_linear_system(c.A, c.y, c.n, flag, x);
  EXPECT_EQ(r.verdict, numeric::check_fine) << "score " << r.score;
  EXPECT_EQ(x, x32);
  if (c.condition > 0.0) {
    EXPECT_NEAR(r.condition, c.condition, 1E-12 * c.condition);
  }

  Matrix Ai = c.A, B{};
  numeric::invert_matrix(Ai, B, c.n, flag);
  ASSERT_EQ(flag, 0.0f);
  const Matrix B32 = B;
  const CheckResult ri = numeric::check_inverse(c.A, c.n, flag, B);
  EXPECT_EQ(ri.verdict, numeric::check_fine) << "score " << ri.score;
  EXPECT_EQ(B, B32);
  EXPECT_EQ(ri.condition, r.condition);
}

INSTANTIATE_TEST_SUITE_P(Table, SystemsThatStand, testing::ValuesIn(standing_systems()));

// The one fixture case whose 32-bit route is right: [[1, 1], [1, 1 + 2^-23]] with y = (2, 2)
// eliminates exactly to x = (2, 0), and its inverse (integers below 2^24) is exact too.
bool right_in_32_bit(const accuracy_reference::LinearCase& c) {
  return std::string(c.name) == "2 x 2, rows equal to 1E-07";
}

// Every element within the tolerance of the largest accurate one.
template <class Shown>
void expect_agree(const Shown& shown, const double* accurate, int count) {
  double scale = 0;
  for (int i = 0; i < count; ++i) scale = std::fmax(scale, std::fabs(accurate[i]));
  for (int i = 0; i < count; ++i) {
    EXPECT_TRUE(numeric::result_agrees(shown(i), accurate[i], scale))
        << "element " << i << ": " << shown(i) << " against " << accurate[i];
  }
}

class SystemFixture : public testing::TestWithParam<accuracy_reference::LinearCase> {};

TEST_P(SystemFixture, AccurateSolutionWhereThe32BitOneFails) {
  const auto& c = GetParam();
  const Matrix A0 = mat_from(c.A, c.n);
  Vector y0{};
  for (int i = 0; i < c.n; ++i) y0[i + 1] = c.y[i];
  Matrix A = A0;
  Vector y = y0, x{};
  float flag = -1.0f;
  numeric::solve_linear_system(A, y, x, c.n, flag);
  const Vector x32 = x;
  const CheckResult r = numeric::check_linear_system(A0, y0, c.n, flag, x);
  EXPECT_NEAR(r.condition, c.cond, 1E-6 * c.cond);
  expect_agree([&](int i) { return x[i + 1]; }, c.x, c.n);
  if (right_in_32_bit(c)) {
    // Nearly singular, but its 32-bit solution is right: it stands without a note.
    EXPECT_EQ(r.verdict, numeric::check_fine);
    EXPECT_EQ(x, x32);
    return;
  }
  // Above 1E6 the note names the condition; below, the only fixture case is one whose 32-bit
  // elimination overflows.
  EXPECT_EQ(r.verdict, c.cond > numeric::nearly_singular_condition ? numeric::check_nearly_singular
                                                                   : numeric::check_recomputed);
  EXPECT_GT(r.score, 1.0);
  for (int i = 0; i < c.n; ++i) {
    EXPECT_NEAR(x[i + 1], c.x[i], eps * std::fabs(c.x[i])) << "x(" << i + 1 << ")";
  }
}

TEST(CheckLinearSystem, WhatTheFixtureCasesLookLikeIn32Bit) {
  // The zero pivot: the 32-bit elimination calls a regular matrix singular.
  const auto& pivot = accuracy_reference::linear_systems[2];
  Matrix A = mat_from(pivot.A, 2);
  Vector y = vec({pivot.y[0], pivot.y[1]}), x{};
  float flag = -1.0f;
  numeric::solve_linear_system(A, y, x, 2, flag);
  EXPECT_EQ(flag, 1.0f);
  // Elements near the largest real: the elimination overflows to -inf in A(2,2) and the
  // back substitution turns it into the plainly wrong x = (1, 0).
  const auto& big = accuracy_reference::linear_systems[3];
  A = mat_from(big.A, 2);
  y = vec({big.y[0], big.y[1]});
  numeric::solve_linear_system(A, y, x, 2, flag);
  EXPECT_EQ(flag, 0.0f);
  EXPECT_EQ(x[1], 1.0f);
  EXPECT_EQ(x[2], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Fixture, SystemFixture,
                         testing::ValuesIn(accuracy_reference::linear_systems));

TEST(CheckInverse, NearlySingularInversesAreTheAccurateOnes) {
  // The fixture cases whose inverse fits 32-bit reals in full (the last one's is
  // subnormal).
  for (int c = 0; c < 3; ++c) {
    const auto& f = accuracy_reference::linear_systems[c];
    SCOPED_TRACE(f.name);
    const Matrix A0 = mat_from(f.A, f.n);
    Matrix A = A0, B{};
    float flag = -1.0f;
    numeric::invert_matrix(A, B, f.n, flag);
    const Matrix B32 = B;
    const CheckResult r = numeric::check_inverse(A0, f.n, flag, B);
    EXPECT_NEAR(r.condition, f.cond, 1E-6 * f.cond);
    double scale = 0;
    for (int i = 0; i < f.n; ++i)
      for (int j = 0; j < f.n; ++j) scale = std::fmax(scale, std::fabs(f.inverse[i][j]));
    for (int i = 0; i < f.n; ++i) {
      for (int j = 0; j < f.n; ++j) {
        EXPECT_TRUE(numeric::result_agrees(B[i + 1][j + 1], f.inverse[i][j], scale));
      }
    }
    if (right_in_32_bit(f)) {
      EXPECT_EQ(r.verdict, numeric::check_fine);
      EXPECT_EQ(B, B32);
      continue;
    }
    EXPECT_EQ(r.verdict, numeric::check_nearly_singular);
    for (int i = 0; i < f.n; ++i) {
      for (int j = 0; j < f.n; ++j) {
        EXPECT_NEAR(B[i + 1][j + 1], f.inverse[i][j], eps * std::fabs(f.inverse[i][j]));
      }
    }
  }
}

// Well-posed systems that the condition-times-threshold score called nearly singular or
// singular, with solutions exact by construction. A regular matrix of integers is solved
// whatever its condition; a 32-bit solution that is right stands without a note.
TEST(CheckLinearSystem, IllConditionedButDeterminedSystems) {
  // Consecutive Fibonacci numbers F(34..36) = 5702887, 9227465, 14930352 (below 2^24, so
  // exact): determinant -1, condition 4.5E+14, beyond what double refinement fixes. The
  // inverse is the integer matrix [[-F34, F35], [F35, -F36]].
  const Matrix fib = mat({{14930352, 9227465}, {9227465, 5702887}});
  Matrix A = fib, B{};
  float flag = -1.0f;
  numeric::invert_matrix(A, B, 2, flag);
  CheckResult r = numeric::check_inverse(fib, 2, flag, B);
  EXPECT_EQ(r.verdict, numeric::check_nearly_singular);
  EXPECT_GT(r.condition, 1E14);
  EXPECT_EQ(B, mat({{-5702887, 9227465}, {9227465, -14930352}}));
  Vector x{};
  A = fib;
  Vector y = vec({1, 0});
  numeric::solve_linear_system(A, y, x, 2, flag);
  r = numeric::check_linear_system(fib, vec({1, 0}), 2, flag, x);
  EXPECT_NE(r.verdict, numeric::check_singular);
  EXPECT_EQ(x, vec({-5702887, 9227465}));

  // Upper triangular with 1E7 above the diagonal: condition 2E+07, and elimination is exact:
  // x = (1 - 1E7, 1) = (-9999999, 1) stands without a note.
  const Matrix tri = mat({{1, 1E7f}, {0, 1}});
  A = tri;
  y = vec({1, 1});
  numeric::solve_linear_system(A, y, x, 2, flag);
  r = numeric::check_linear_system(tri, vec({1, 1}), 2, flag, x);
  EXPECT_EQ(r.verdict, numeric::check_fine);
  EXPECT_GT(r.condition, numeric::nearly_singular_condition);
  EXPECT_EQ(x, vec({-9999999, 1}));
  EXPECT_LE(r.score, 1.0);

  // Integer rows that depend on one another: singular, whatever the precision.
  Vector none = vec({7, 7, 7});
  r = numeric::check_linear_system(mat({{1, 2, 3}, {4, 5, 6}, {5, 7, 9}}), vec({1, 1, 1}), 3, 1.0f,
                                   none);
  EXPECT_EQ(r.verdict, numeric::check_singular);
  EXPECT_EQ(none, vec({7, 7, 7}));
}

// Systems of order 8 whose columns have sizes 1E-10 to 1E+10 (a unit in each unknown of its
// own): Skeel's condition is far above 1E6 though the 32-bit solution is right to the
// tolerance, and the check keeps it, with every digit and no note.
TEST(CheckLinearSystem, GradedColumnsKeepTheir32BitDigits) {
  unsigned seed = 7;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<float>((seed >> 8) % 2001) / 1000.0f - 1.0f;
  };
  for (int trial = 0; trial < 20; ++trial) {
    Matrix G{};
    Vector y{};
    for (int j = 1; j <= 8; ++j) {
      const float size = std::pow(10.0f, static_cast<float>((j * 7 + trial) % 21 - 10));
      for (int i = 1; i <= 8; ++i) G[i][j] = (next() + (i == j ? 20.0f : 0.0f)) * size;
    }
    for (int i = 1; i <= 8; ++i) y[i] = next();
    Matrix A = G;
    Vector w = y, x{};
    float flag = -1.0f;
    numeric::solve_linear_system(A, w, x, 8, flag);
    const Vector x32 = x;
    const CheckResult r = numeric::check_linear_system(G, y, 8, flag, x);
    EXPECT_EQ(r.verdict, numeric::check_fine) << "trial " << trial << " score " << r.score;
    EXPECT_EQ(x, x32);
    EXPECT_GT(r.condition, numeric::nearly_singular_condition);
  }
}

TEST(CheckLinearSystem, NoAnswerIn32BitReals) {
  // Singular in double too: the singular message stands, x is not touched.
  Vector x = vec({7, 7});
  CheckResult r = numeric::check_linear_system(mat({{1, 2}, {2, 4}}), vec({1, 1}), 2, 1.0f, x);
  EXPECT_EQ(r.verdict, numeric::check_singular);
  EXPECT_EQ(x, vec({7, 7}));
  // x(1) = 1E+40 exists but is no 32-bit real.
  const Matrix tiny = mat({{1E-30f, 0}, {0, 1}});
  Matrix A = tiny;
  Vector y = vec({1E10f, 1}), out{};
  float flag = -1.0f;
  numeric::solve_linear_system(A, y, out, 2, flag);
  EXPECT_TRUE(std::isinf(out[1]));
  r = numeric::check_linear_system(tiny, vec({1E10f, 1}), 2, flag, out);
  EXPECT_EQ(r.verdict, numeric::check_overflow);
  EXPECT_EQ(r.condition, 1.0) << "badly scaled rows are not near singularity";
  // An inverse with elements near 1E+40.
  const Matrix small = mat({{1E-36f, 1E-36f}, {1E-36f, 1.0001E-36f}});
  A = small;
  Matrix B{};
  numeric::invert_matrix(A, B, 2, flag);
  r = numeric::check_inverse(small, 2, flag, B);
  EXPECT_EQ(r.verdict, numeric::check_overflow);
  EXPECT_LT(r.condition, numeric::nearly_singular_condition);
}

// [SECTION] Power series and partial fractions

TEST(PowerSeries, LongDivisionOfKnownTransforms) {
  struct Case {
    const char* name;
    std::vector<double> num, den, f;
  };
  const Case cases[] = {
      {"z/(z - .5)", {0, 1}, {-0.5, 1}, {1, 0.5, 0.25, 0.125, 0.0625}},
      {"1/z^2, a delay of two", {1}, {0, 0, 1}, {0, 0, 1, 0, 0}},
      {"z^2/(z^2 - 1)", {0, 0, 1}, {-1, 0, 1}, {1, 0, 1, 0, 1}},
      {"(z + 1)/(2z - 2)", {1, 1}, {-2, 2}, {0.5, 1, 1, 1, 1}},
      {"z/(z - 1)^2, the ramp k", {0, 1, 0}, {1, -2, 1}, {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double f[5] = {7, 7, 7, 7, 7};
    ASSERT_EQ(numeric::power_series(c.num.data(), static_cast<int>(c.num.size()) - 1, c.den.data(),
                                    static_cast<int>(c.den.size()) - 1, f, 5),
              5);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(f[k], c.f[k]) << "f(" << k << ")";
  }
  // 1E+300^k overflows at k = 2: two terms are valid.
  const double num[] = {0, 1}, den[] = {-1E300, 1};
  double f[4] = {};
  EXPECT_EQ(numeric::power_series(num, 1, den, 1, f, 4), 2);
  EXPECT_EQ(f[1], 1E300);
  // A numerator above the denominator's degree, or a zero leading coefficient: nothing.
  EXPECT_EQ(numeric::power_series(den, 1, num, 0, f, 4), 0);
  const double zero_lead[] = {1, 0};
  EXPECT_EQ(numeric::power_series(num, 1, zero_lead, 1, f, 4), 0);
}

// F(z) = h(z) / ((z - 1)^n0 (z - b_1)...(z - b_n1) (z^2 - c_1 z + d_1)...), 1-based as the
// utility keeps it.
struct Expansion {
  int n0 = 0, n1 = 0, n2 = 0;
  Vector b{}, c{}, d{};
  Poly h{};
};

Expansion expansion(int n0, std::initializer_list<float> b,
                    std::initializer_list<std::pair<float, float>> pairs,
                    std::initializer_list<float> h) {
  Expansion e;
  e.n0 = n0;
  for (float v : b) e.b[++e.n1] = v;
  for (auto [c, d] : pairs) {
    ++e.n2;
    e.c[e.n2] = c;
    e.d[e.n2] = d;
  }
  e.h = poly(h);
  return e;
}

CheckResult check(const Expansion& e, float flag, Vector& x) {
  return numeric::check_partial_fractions(e.h, e.n0, e.b, e.n1, e.c, e.d, e.n2, flag, x);
}

// Expansions whose coefficients are exact binary fractions: a wrong set is replaced by them
// exactly, and they stand as they are.
struct ExactExpansion {
  const char* name;
  Expansion e;
  Vector wrong;
  Vector exact;
};
void PrintTo(const ExactExpansion& c, std::ostream* os) { *os << c.name; }

class ExactExpansions : public testing::TestWithParam<ExactExpansion> {};

TEST_P(ExactExpansions, WrongCoefficientsAreReplacedExactly) {
  const auto& c = GetParam();
  Vector x = c.wrong;
  const CheckResult r = check(c.e, 0.0f, x);
  EXPECT_EQ(r.verdict, numeric::check_recomputed);
  EXPECT_GT(r.score, 1.0);
  EXPECT_EQ(x, c.exact);
  EXPECT_NE(r.changed, 0);

  const CheckResult again = check(c.e, 0.0f, x);
  EXPECT_EQ(again.verdict, numeric::check_fine);
  EXPECT_EQ(again.score, 0.0);
  EXPECT_EQ(x, c.exact);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExactExpansions,
    testing::Values(
        // 1/((z - .5)(z - .25)) has residues 4 and -4.
        ExactExpansion{"two_real_roots", expansion(0, {0.5f, 0.25f}, {}, {0, 1, 0}),
                       vec({4.1f, -4}), vec({4, -4})},
        // (z + .5)/(z - .5) = -1 + 2 z/(z - .5): the delta term takes the last place.
        ExactExpansion{"delta_term_last", expansion(0, {0.5f}, {}, {0.5f, 1}), vec({2, -0.99f}),
                       vec({2, -1})},
        // z/(z^2 + 1) = sin(pi k / 2): cosine coefficient 0, sine coefficient 1.
        ExactExpansion{"pair_on_the_circle", expansion(0, {}, {{0, 1}}, {0, 1, 0}), vec({0.01f, 1}),
                       vec({0, 1})},
        // z(z^2 + 4z + 1)/(z - 1)^4 = the transform of k^3.
        ExactExpansion{"cube_of_k", expansion(4, {}, {}, {0, 1, 4, 1, 0}), vec({0, 0.001f, 0, 1}),
                       vec({0, 0, 0, 1})},
        // z/((z - 1)(z - .5)) = 2 - 2 (.5^k): a root at 1 beside a real root.
        ExactExpansion{"step_and_lag", expansion(1, {0.5f}, {}, {0, 1, 0}), vec({2, -1.9f}),
                       vec({2, -2})}),
    [](const testing::TestParamInfo<ExactExpansion>& info) { return info.param.name; });

TEST(CheckPartialFractions, NoExpansionOrNoAnswerIn32BitReals) {
  struct Case {
    const char* name;
    Expansion e;
    float flag;
    numeric::CheckVerdict verdict;
  };
  const Case cases[] = {
      // Roots that coincide exactly: the terms of distinct roots cannot express F.
      {"two_equal_real_roots", expansion(0, {0.5f, 0.5f}, {}, {0, 1, 0}), 1.0f,
       numeric::check_singular},
      {"real_root_at_one_beside_n0", expansion(1, {1}, {}, {0, 1, 0}), 1.0f,
       numeric::check_singular},
      {"root_at_zero_beside_the_delta_term", expansion(0, {0}, {}, {1, 1}), 1.0f,
       numeric::check_singular},
      {"two_equal_quadratics", expansion(0, {}, {{0.5f, 0.5f}, {0.5f, 0.5f}}, {0, 1, 0, 0, 0}),
       1.0f, numeric::check_singular},
      // Residues near 3E+38 / 6E-08.
      {"coefficients_beyond_the_largest_real", expansion(0, {0.5f, 0.50000006f}, {}, {0, 3E38f, 0}),
       1.0f, numeric::check_overflow},
      {"five_roots_at_one", expansion(5, {}, {}, {0, 1, 0, 0, 0, 0}), 0.0f,
       numeric::check_bad_input},
      {"d_not_positive", expansion(0, {}, {{0, 0}}, {0, 1, 0}), 0.0f, numeric::check_bad_input},
      {"numerator_not_finite", expansion(0, {0.5f}, {}, {0, nan_f}), 0.0f,
       numeric::check_bad_input},
      {"nothing_to_expand", expansion(0, {}, {}, {0}), 0.0f, numeric::check_bad_input},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vector x = vec({7, 7});
    const CheckResult r = check(c.e, c.flag, x);
    EXPECT_EQ(r.verdict, c.verdict);
    EXPECT_EQ(x, vec({7, 7})) << "no value to show";
  }
}

TEST(CheckPartialFractions, AnExpansionCalledSingularIn32BitIsRecomputed) {
  // Roots one unit of the last place apart: the sampled columns round to the same numbers,
  // the residues -+1/(b2 - b1) = -+16777216 exist.
  const Expansion e = expansion(0, {0.5f, 0.50000006f}, {}, {0, 1, 0});
  Vector x = vec({7, 7});
  const CheckResult r = check(e, 1.0f, x);
  EXPECT_EQ(r.verdict, numeric::check_recomputed);
  EXPECT_TRUE(std::isinf(r.score));
  EXPECT_EQ(r.changed, (1 << 1) | (1 << 2));
  EXPECT_EQ(x[1], -16777216.0f);
  EXPECT_EQ(x[2], 16777216.0f);
}

// Coefficients that the sampled system's condition-times-threshold score let stand or called
// singular, against residues exact by construction: F(z) = z/((z - b1)(z - b2)) has
// x = (1, -1)/(b1 - b2), and with a root at 1, z/((z - 1)(z - b)) has x = (1, -1)/(1 - b); a
// pair whose roots are 1E-03 apart (c^2 just below 4 d) has the sine coefficient
// 1/(r sin(theta)). Each set is judged against its own largest coefficient.
TEST(CheckPartialFractions, CloseRootsGetTheirAccurateCoefficients) {
  struct Case {
    const char* name;
    Expansion e;
    std::vector<double> x;
  };
  const float b1 = 0.9f, b2 = 0.9001f, near_one = 0.9999f;
  const double gap = static_cast<double>(b1) - b2, from_one = 1.0 - near_one;
  const float c = 1.0f, d = 0.25000025f;  // roots .5 +- j 5E-04
  const double im = std::sqrt(static_cast<double>(d) - 0.25);
  const Case cases[] = {
      {"real roots 1E-04 apart", expansion(0, {b1, b2}, {}, {0, 1, 0}), {1 / gap, -1 / gap}},
      {"a root 1E-04 from z = 1",
       expansion(1, {near_one}, {}, {0, 1, 0}),
       {1 / from_one, -1 / from_one}},
      {"a pair 1E-03 apart", expansion(0, {}, {{c, d}}, {0, 1, 0}), {0, 1 / im}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Vector x = vec({7, 7});
    const CheckResult r = check(k.e, 0.0f, x);
    ASSERT_TRUE(r.verdict == numeric::check_fine || r.verdict == numeric::check_recomputed);
    const double scale = std::fmax(std::fabs(k.x[0]), std::fabs(k.x[1]));
    EXPECT_EQ(r.verdict, numeric::check_recomputed) << "7, 7 is no answer";
    for (int j = 1; j <= 2; ++j) {
      EXPECT_NEAR(x[j], k.x[j - 1], eps * scale) << "x(" << j << ")";
    }
    // The accurate values rounded to 32-bit stand.
    EXPECT_EQ(check(k.e, 0.0f, x).verdict, numeric::check_fine);
  }
}

// The sequence f(k) against sums exact by construction. Two real roots 1E-04 apart:
// f(k) = (b1^k - b2^k)/(b1 - b2) = sum over j < k of b1^j b2^(k-1-j), terms of one sign, so
// the sum in double is accurate; its coefficients are +-1E+04, and the sum of the two terms
// in 32-bit loses four digits (the sequence was up to 8.6 percent off, its coefficients
// within their check). A root at 1 beside one at .9999: f(k) = sum over j < k of b^j.
TEST(CheckInverseSequence, EachSampleAgainstTheLongDivision) {
  struct Case {
    const char* name;
    Expansion e;
    double (*f)(float, float, int);
    float p, q;
  };
  auto pair_sum = [](float p, float q, int k) {
    double s = 0;
    for (int j = 0; j < k; ++j) s += std::pow(double{p}, j) * std::pow(double{q}, k - 1 - j);
    return s;
  };
  const Case cases[] = {
      {"real roots 1E-04 apart", expansion(0, {0.9f, 0.9001f}, {}, {0, 1, 0}), pair_sum, 0.9f,
       0.9001f},
      {"a root 1E-04 from z = 1", expansion(1, {0.9999f}, {}, {0, 1, 0}), pair_sum, 1.0f, 0.9999f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const float wrong : {0.0f, 1.0f}) {
      numeric::Sequence f{};
      for (int k = 0; k <= 90; ++k) f[k] = wrong + static_cast<float>(c.f(c.p, c.q, k));
      int overflow_at = 7;
      const CheckResult r = numeric::check_inverse_sequence(c.e.h, c.e.n0, c.e.b, c.e.n1, c.e.c,
                                                            c.e.d, c.e.n2, 90, f, overflow_at);
      EXPECT_EQ(r.verdict, wrong == 0.0f ? numeric::check_fine : numeric::check_recomputed);
      EXPECT_EQ(overflow_at, -1);
      double scale = 0;
      for (int k = 0; k <= 90; ++k) scale = std::fmax(scale, c.f(c.p, c.q, k));
      for (int k = 0; k <= 90; ++k) {
        EXPECT_NEAR(f[k], c.f(c.p, c.q, k), eps * scale) << "f(" << k << ")";
      }
    }
  }
}

TEST(CheckInverseSequence, ZeroNumeratorAndSamplesBeyondTheLargestReal) {
  // 3^k: 3^80 = 1.5E+38 fits, 3^81 = 4.4E+38 does not.
  const Expansion growing = expansion(0, {3}, {}, {0, 1});
  numeric::Sequence f{};
  for (int k = 0; k <= 90; ++k) f[k] = std::pow(3.0f, static_cast<float>(k));
  int overflow_at = -1;
  CheckResult r = numeric::check_inverse_sequence(growing.h, 0, growing.b, 1, growing.c, growing.d,
                                                  0, 90, f, overflow_at);
  EXPECT_EQ(r.verdict, numeric::check_fine);
  EXPECT_EQ(overflow_at, 81);
  EXPECT_FLOAT_EQ(f[80], 1.4780883E38f);
  for (int k = 81; k <= 90; ++k) EXPECT_EQ(f[k], std::numeric_limits<float>::infinity());
  // A zero numerator: every sample 0, not 0 times an overflowing power.
  const Expansion zero = expansion(0, {3, -4}, {}, {0, 0, 0});
  for (int k = 0; k <= 90; ++k) f[k] = nan_f;
  r = numeric::check_inverse_sequence(zero.h, 0, zero.b, 2, zero.c, zero.d, 0, 90, f, overflow_at);
  EXPECT_EQ(r.verdict, numeric::check_recomputed);
  EXPECT_EQ(overflow_at, -1);
  for (int k = 0; k <= 90; ++k) EXPECT_EQ(f[k], 0.0f) << "f(" << k << ")";
  // Out of range.
  EXPECT_EQ(
      numeric::check_inverse_sequence(zero.h, 0, zero.b, 2, zero.c, zero.d, 0, 91, f, overflow_at)
          .verdict,
      numeric::check_bad_input);
}

// [SECTION] Products and frequency responses

TEST(CheckPolyProduct, ExactProductsStandOthersAreRoundedOnce) {
  // (z + 1)(z - 1) and (2z^2 + 3)(4z): exact in 32-bit, they stand.
  Poly c{};
  numeric::poly_product(poly({1, 1}), 1, poly({-1, 1}), 1, c);
  EXPECT_EQ(numeric::check_poly_product(poly({1, 1}), 1, poly({-1, 1}), 1, c).verdict,
            numeric::check_fine);
  EXPECT_EQ(c, poly({-1, 0, 1}));
  numeric::poly_product(poly({3, 0, 2}), 2, poly({0, 4}), 1, c);
  EXPECT_EQ(numeric::check_poly_product(poly({3, 0, 2}), 2, poly({0, 4}), 1, c).verdict,
            numeric::check_fine);
  EXPECT_EQ(c, poly({0, 12, 0, 8}));
  // Coefficients near 1E-40, below the smallest normal real: each product rounds to a
  // subnormal on its own, so the 32-bit sum may be off by units of 1.4E-45; the accurate sum
  // rounded once replaces it where it is.
  const Poly small = poly({3E-20f, 7E-21f}), other = poly({-1.1E-20f, 3.3E-21f});
  numeric::poly_product(small, 1, other, 1, c);
  const Poly c32 = c;
  CheckResult r = numeric::check_poly_product(small, 1, other, 1, c);
  const double middle =
      static_cast<double>(small[0]) * other[1] + static_cast<double>(small[1]) * other[0];
  EXPECT_EQ(c[1], static_cast<float>(middle));
  EXPECT_EQ(r.verdict, c32 == c ? numeric::check_fine : numeric::check_recomputed);
  // 1E+20 times 1E+20: no answer in 32-bit reals; the shown values are not touched.
  const Poly big = poly({1E20f, 1});
  numeric::poly_product(big, 1, big, 1, c);
  const Poly inf32 = c;
  r = numeric::check_poly_product(big, 1, big, 1, c);
  EXPECT_EQ(r.verdict, numeric::check_overflow);
  EXPECT_TRUE(std::isinf(c[0]));
  EXPECT_EQ(std::memcmp(&c, &inf32, sizeof c), 0);
  // Degrees out of range, a coefficient not finite.
  EXPECT_EQ(numeric::check_poly_product(big, 6, big, 5, c).verdict, numeric::check_bad_input);
  EXPECT_EQ(numeric::check_poly_product(poly({nan_f, 1}), 1, big, 1, c).verdict,
            numeric::check_bad_input);
}

// The tables of a response as frequency_response fills them, then the check.
CheckResult checked_response(const Poly& b, const Poly& a, int n, float T, float w0,
                             numeric::FreqCurves& c) {
  numeric::frequency_response("ol", 1.0f, w0, T, n, b, a, c.w, c.grid, c.ph, c.dB, c.mag);
  return numeric::check_filter_response(w0, T, n, b, a, c);
}

TEST(CheckFilterResponse, ExactAndOrdinaryResponsesStand) {
  numeric::FreqCurves c{}, kept{};
  // H(z) = 1: mag 1, dB 0, phase 0 at every point.
  EXPECT_EQ(checked_response(poly({0, 1}), poly({0, 1}), 1, 1.0f, 0.1f, c).verdict,
            numeric::check_fine);
  for (int i = 1; i <= 57; ++i) {
    EXPECT_EQ(c.mag[i], 1.0f);
    EXPECT_EQ(c.dB[i], 0.0f);
    EXPECT_EQ(c.ph[i], 0.0f);
  }
  // z/(z - .5) at T = 1, w0 = .1: 1/|e^(j .1) - .5|, about 1.98, and its neighbours stand.
  numeric::frequency_response("ol", 1.0f, 0.1f, 1.0f, 1, poly({0, 1}), poly({-0.5f, 1}), kept.w,
                              kept.grid, kept.ph, kept.dB, kept.mag);
  EXPECT_EQ(checked_response(poly({0, 1}), poly({-0.5f, 1}), 1, 1.0f, 0.1f, c).verdict,
            numeric::check_fine);
  EXPECT_EQ(c.mag, kept.mag);
  EXPECT_EQ(c.dB, kept.dB);
  EXPECT_EQ(c.ph, kept.ph);
  EXPECT_NEAR(c.mag[1], 1.0 / std::abs(std::polar(1.0, 0.1) - 0.5), 2.0 / 16384);
  // A zero numerator: the stand-ins of a zero magnitude are the whole answer.
  EXPECT_EQ(checked_response(Poly{}, poly({-0.5f, 1}), 1, 1.0f, 0.1f, c).verdict,
            numeric::check_fine);
  EXPECT_EQ(c.dB[1], -600.0f);
}

// Responses known in closed form where the sums of the 32-bit evaluation cancel, each against
// its closed form at w T = g(i) w0 T:
//   (z + 1)^8 / z^8 on the grid up to w T = .9999 pi: |H| = (2 cos(w T / 2))^8 reaches 1E-28
//   (-560 dB) and its phase is -4 w T; the 32-bit sums of the binomial coefficients leave
//   values near 1E-05 there, hundreds of dB too high;
//   a resonance z^2 / ((z - p)(z - conj p)), p = .9999 at .1 rad as stored:
//   |H| = 1/(|z - p| |z - conj p|).
struct ClosedForm {
  const char* name;
  Poly b, a;
  int n;
  float T, w0;
  std::complex<double> p;  // the pole of the resonance (0: none)
};

// The angle of e^(j t) by phase_angle's rule: arctan(y/x), moved by 3.14159 into the left
// half-plane.
double angle_rule(double t) {
  const double x = std::cos(t), y = std::sin(t);
  const double a = std::atan(y / x);
  return x >= 0 ? a : (y > 0 ? a + 3.14159 : a - 3.14159);
}

double closed_magnitude(const ClosedForm& k, double phi) {
  if (k.p == 0.0) return std::pow(2 * std::cos(phi / 2), 8);
  const std::complex<double> z = std::polar(1.0, phi);
  return 1 / (std::abs(z - k.p) * std::abs(z - std::conj(k.p)));
}

TEST(CheckFilterResponse, DeepStopbandAndResonanceAreRecomputed) {
  const float c1 = static_cast<float>(-2 * 0.9999 * std::cos(0.1));
  const float c0 = static_cast<float>(0.9999 * 0.9999);
  const double r = std::sqrt(static_cast<double>(c0));
  const ClosedForm cases[] = {
      {"(z + 1)^8 / z^8", poly({1, 8, 28, 56, 70, 56, 28, 8, 1}), poly({0, 0, 0, 0, 0, 0, 0, 0, 1}),
       8, 1.0f, static_cast<float>(0.9999 * M_PI / 100), 0.0},
      {"a pole .9999 at .1 rad", poly({0, 0, 1}), poly({c0, c1, 1}), 2, 1.0f, 0.01f,
       std::polar(r, std::acos(-static_cast<double>(c1) / (2 * r)))},
  };
  numeric::FreqTable g{};
  numeric::frequency_grid(g);
  for (const ClosedForm& k : cases) {
    SCOPED_TRACE(k.name);
    numeric::FreqCurves c{};
    const CheckResult res = checked_response(k.b, k.a, k.n, k.T, k.w0, c);
    EXPECT_EQ(res.verdict, numeric::check_recomputed);
    EXPECT_GT(res.score, 1.0);
    double dB_scale = 0, mag_scale = 0;
    for (int i = 1; i <= 57; ++i) {
      const double m = closed_magnitude(k, static_cast<double>(g[i]) * k.w0 * k.T);
      dB_scale = std::fmax(dB_scale, std::fabs(8.6859 * std::log(m)));
      mag_scale = std::fmax(mag_scale, m);
    }
    for (int i = 1; i <= 57; ++i) {
      const double phi = static_cast<double>(g[i]) * k.w0 * k.T;
      const double m = closed_magnitude(k, phi);
      EXPECT_NEAR(c.dB[i], 8.6859 * std::log(m), 1E-5 * dB_scale + 2.0 / 16384) << "point " << i;
      EXPECT_NEAR(c.mag[i], m, 1E-5 * mag_scale + 2.0 / 16384) << "point " << i;
      if (k.p == 0.0) {
        // N = (2 cos(w T / 2))^8 e^(j 4 w T), D = e^(j 8 w T), by the tables' rule: the angles
        // of phase_angle (its constants), 57.296 degrees a radian.
        const double degrees = (angle_rule(4 * phi) - angle_rule(8 * phi)) * 57.296;
        EXPECT_NEAR(std::remainder(c.ph[i] - degrees, 360.0), 0.0, 2E-3) << "point " << i;
      }
    }
    // The accurate tables stand.
    EXPECT_EQ(numeric::check_filter_response(k.w0, k.T, k.n, k.b, k.a, c).verdict,
              numeric::check_fine);
  }
}

// [SECTION] Bad input and allocation

TEST(Checks, RefuseBadInputWithoutTouchingTheValues) {
  Vector re = vec({1, 2}), im{};
  EXPECT_EQ(numeric::check_roots(poly({1, 1}), 0, re, im).verdict, numeric::check_bad_input);
  EXPECT_EQ(numeric::check_roots(poly({1, 1}), 11, re, im).verdict, numeric::check_bad_input);
  EXPECT_EQ(numeric::check_roots(poly({1, 2, 0}), 2, re, im).verdict, numeric::check_bad_input);
  EXPECT_EQ(numeric::check_roots(poly({nan_f, 1, 1}), 2, re, im).verdict, numeric::check_bad_input);
  Matrix A = mat({{1, nan_f}, {0, 1}});
  EXPECT_EQ(numeric::check_eigenvalues(A, 2, re, im).verdict, numeric::check_bad_input);
  EXPECT_EQ(numeric::check_eigenvalues(A, 0, re, im).verdict, numeric::check_bad_input);
  EXPECT_EQ(numeric::check_linear_system(A, vec({1, 1}), 2, 0.0f, re).verdict,
            numeric::check_bad_input);
  Matrix B{};
  EXPECT_EQ(numeric::check_inverse(A, 11, 0.0f, B).verdict, numeric::check_bad_input);
  EXPECT_EQ(re, vec({1, 2}));
}

TEST(Checks, AllocateNothing) {
  const auto& e = accuracy_reference::recomputed_eigenvalues[0];
  const Matrix A = mat_from(e.A, e.n);
  const Poly a = poly({0.001f, 1000.0f, 1.0f});
  const auto& s = accuracy_reference::linear_systems[0];
  const Matrix H = mat_from(s.A, s.n);
  Vector y{};
  for (int i = 1; i <= s.n; ++i) y[i] = 1.0f;
  Vector re{}, im{}, x{};
  Matrix B{};
  counting = true;
  numeric::check_roots(a, 2, re, im);
  numeric::check_eigenvalues(A, e.n, re, im);
  // Roots whose printed digits are judged (near the unit circle) and moved inside; the
  // characteristic polynomial of elements that span 1E+40, a cluster at its centroid.
  Vector near_re = vec({0.6327649f, 0.6327649f}), near_im = vec({-0.774344f, 0.774344f});
  numeric::check_roots(poly({0.99999994f, -1.26552975f, 1}), 2, near_re, near_im);
  const Matrix wide = mat({{-0.20944427f, 0, 0, 0},
                           {1.38010853e-06f, -0.20944427f, 0, 0},
                           {0, 15.7419214f, -0.20944427f, 0},
                           {0, 0, 0, 1.7472253e-31f}});
  numeric::check_eigenvalues(wide, 4, re, im);
  numeric::check_linear_system(H, y, s.n, 0.0f, x);
  numeric::check_inverse(H, s.n, 0.0f, B);
  const Expansion pf = expansion(2, {0.5f, -0.25f}, {{0.5f, 0.5f}}, {1, 2, 3, 4, 5, 6, 7});
  numeric::check_partial_fractions(pf.h, pf.n0, pf.b, pf.n1, pf.c, pf.d, pf.n2, 0.0f, x);
  double den[] = {-1, 1}, f[91];
  numeric::power_series(den, 1, den, 1, f, 91);
  // The extended precision: a matrix beyond double, the sequence's long division, a deep
  // stopband.
  const Matrix fib = mat({{14930352, 9227465}, {9227465, 5702887}});
  numeric::check_inverse(fib, 2, 0.0f, B);
  numeric::Sequence sequence{};
  int overflow_at = 0;
  numeric::check_inverse_sequence(pf.h, pf.n0, pf.b, pf.n1, pf.c, pf.d, pf.n2, 90, sequence,
                                  overflow_at);
  numeric::FreqCurves curves{};
  numeric::check_filter_response(static_cast<float>(0.9999 * M_PI / 100), 1.0f, 8,
                                 poly({1, 8, 28, 56, 70, 56, 28, 8, 1}),
                                 poly({0, 0, 0, 0, 0, 0, 0, 0, 1}), curves);
  Poly product{};
  numeric::check_poly_product(a, 2, a, 2, product);
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
