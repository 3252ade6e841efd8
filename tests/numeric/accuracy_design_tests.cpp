// accuracy_design_tests.cpp - the checks of designs in double: the condition that judges a pair
// uncontrollable, the accurate pole-placement gain and the score of the closed loop a 32-bit
// gain gives, the error of the truncated zero-order-hold series, the linear-quadratic gains in
// double; exact small cases, and nothing allocated.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "allocation_counter.h"
#include "numeric/numeric.h"
#include "numeric_test_helpers.h"

namespace {

using allocation_counter::allocations;
using allocation_counter::counting;
using numeric::Matrix;
using numeric::Poly;
using numeric::Vector;
using numeric_test::chain_of_lags;
using numeric_test::mat;
using numeric_test::poly;
using numeric_test::vec;

constexpr double inf = std::numeric_limits<double>::infinity();

TEST(ControllabilityCondition, JudgesThePairNotItsScaling) {
  struct Case {
    const char* name;
    int n;
    Matrix M;
    Vector v;
    double low, high;  // the condition lies in [low, high]
  };
  Matrix lags{};
  Vector lag_b{};
  chain_of_lags(3, 0.001f, lags, lag_b);
  const Case cases[] = {
      {"order_one", 1, mat({{0.5f}}), vec({2}), 1, 1},
      {"b_zero", 2, mat({{0.5f, 0}, {0, 0.9f}}), vec({0, 0}), inf, inf},
      {"second_mode_not_reached", 2, mat({{0.5f, 0}, {0, 0.9f}}), vec({1, 0}), inf, inf},
      {"distinct_modes", 2, mat({{0.5f, 0}, {0, 0.9f}}), vec({1, 1}), 1, 10},
      // The same plant with its second state in units a million times smaller.
      {"distinct_modes_scaled_state", 2, mat({{0.5f, 0}, {0, 0.9f}}), vec({1, 1E-6f}), 1, 10},
      // A = I + F T of a sampled chain with T = 1E-3: the shift takes the identity away.
      {"sampled_with_a_small_T", 3, lags, lag_b, 1, 100},
      // Modes .8 and .8000001 reached through the same entries.
      {"nearly_uncontrollable", 3, mat({{0.5f, 0.2f, 0}, {0, 0.8f, 0}, {0, 0, 0.8000001f}}),
       vec({1, 1, 1}), 1E6, 1E8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double condition = numeric::controllability_condition(c.M, c.v, c.n);
    EXPECT_GE(condition, c.low);
    EXPECT_LE(condition, c.high);
  }
}

TEST(PlacementGain, AccurateGainOfAckermannsFormula) {
  // Deadbeat for the double integrator: f = (1, 2) exactly.
  const Matrix A = mat({{1, 1}, {0, 1}});
  const Vector b = vec({0, 1});
  const auto fb = numeric::pair_feedback;
  Vector g{};
  ASSERT_TRUE(numeric::accurate_placement_gain(A, b, fb, poly({0, 0, 1}), 2, g));
  EXPECT_EQ(g, vec({1, 2}));
  EXPECT_EQ(numeric::placement_error(A, b, fb, poly({0, 0, 1}), 2, g), 0.0);
  // A polynomial of degree n - 1 gives the gain placing a + phi (a = z^2 - 2z + 1 here):
  // phi = -.5 z + .25 asks z^2 - 2.5 z + 1.25.
  ASSERT_TRUE(numeric::accurate_placement_gain(A, b, fb, poly({0.25f, -0.5f}), 2, g));
  EXPECT_LE(numeric::placement_error(A, b, fb, poly({1.25f, -2.5f, 1}), 2, g), 1);
  // The observers: the transposed pair; the current one measures c A, formed exactly.
  ASSERT_TRUE(numeric::accurate_placement_gain(A, vec({1, 0}), numeric::pair_prediction,
                                               poly({0, 0, 1}), 2, g));
  EXPECT_EQ(
      numeric::placement_error(A, vec({1, 0}), numeric::pair_prediction, poly({0, 0, 1}), 2, g),
      0.0);
  ASSERT_TRUE(numeric::accurate_placement_gain(A, vec({1, 0}), numeric::pair_current,
                                               poly({0, 0, 1}), 2, g));
  EXPECT_LE(numeric::placement_error(A, vec({1, 0}), numeric::pair_current, poly({0, 0, 1}), 2, g),
            1);
  // No gain for an uncontrollable pair, none beyond 32-bit reals.
  g = vec({9, 9});
  EXPECT_FALSE(numeric::accurate_placement_gain(A, vec({1, 0}), fb, poly({0, 0, 1}), 2, g));
  EXPECT_FALSE(numeric::accurate_placement_gain(mat({{1, 0}, {0, 1 + 1E-7f}}), vec({1, 1}), fb,
                                                poly({1E35f, 0, 1}), 2, g));
  EXPECT_EQ(g, vec({9, 9}));
}

TEST(PlacementGain, ErrorOfTheClosedLoop) {
  const Matrix A = mat({{1, 1}, {0, 1}});
  const Vector b = vec({0, 1});
  const Poly deadbeat = poly({0, 0, 1});
  const auto fb = numeric::pair_feedback;
  // f2 = 2.01 gives z^2 + .01 z + .01: an error of 1E-2 against the scale 1 of z^2, 1000
  // tolerances.
  EXPECT_NEAR(numeric::placement_error(A, b, fb, deadbeat, 2, vec({1, 2.01f})), 1000, 1);
  EXPECT_EQ(numeric::placement_error(A, b, fb, deadbeat, 2, vec({INFINITY, 2})), inf);
  EXPECT_EQ(numeric::placement_error(A, b, fb, deadbeat, 0, vec({1, 2})), inf);
  // Far off the exact gain: the nearest 32-bit gain search moves by units in the last place and
  // cannot reach it, but lowers the error.
  Vector g = vec({1, 2.01f});
  EXPECT_LT(numeric::nearest_placing_gain(A, b, fb, deadbeat, 2, g), 1000);
  EXPECT_GT(g[2], 2.0f);
  // One unit off: it places d already and stays.
  g = vec({1, std::nextafter(2.0f, 3.0f)});
  EXPECT_LE(numeric::nearest_placing_gain(A, b, fb, deadbeat, 2, g), 1);
}

TEST(SeriesModel, AgainstTheExactHold) {
  struct Case {
    float F, T, P;
    numeric::CheckVerdict verdict;
  };
  const Case cases[] = {
      {-1, 1, 3, numeric::check_uncertain},      // A = .5 for e^-1 = .37: too few terms
      {-1, 1, 20, numeric::check_fine},          // converged
      {0, 0.1f, 3, numeric::check_fine},         // exact: A = 1, b = T
      {-20, 1, 200, numeric::check_recomputed},  // enough terms, but they cancel in 32-bit
      {-20, 1, 9.5f, numeric::check_uncertain},  // a fractional P: not the series of e^FT
      {100, 1, 1000, numeric::check_overflow},   // e^100 is beyond 32-bit reals
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "F " << c.F << ", T " << c.T << ", P " << c.P);
    const Matrix F = mat({{c.F}});
    const Vector g = vec({1});
    Matrix A{};
    Vector b{};
    numeric::zoh_discretize(F, g, c.T, 1, c.P, A, b);
    const Matrix A32 = A;
    EXPECT_EQ(numeric::check_series_model(F, g, c.T, 1, c.P, A, b).verdict, c.verdict);
    if (c.verdict == numeric::check_recomputed) {
      EXPECT_EQ(A[1][1], static_cast<float>(std::exp(-20.0)));
      EXPECT_EQ(b[1], static_cast<float>(-std::expm1(-20.0) / 20));
    } else {
      EXPECT_EQ(A, A32);
    }
  }
}

TEST(LqGains, RiccatiInDouble) {
  // A = b = Q = R = 1, H = 0: f(1) = 0, f(0) = 1/2.
  Vector gains[2];
  const Matrix one = mat({{1}});
  ASSERT_EQ(numeric::accurate_lq_gains(one, vec({1}), one, 1, Matrix{}, 1, 2, gains), 2);
  EXPECT_EQ(gains[0][1], 0.0f);
  EXPECT_EQ(gains[1][1], 0.5f);
  ASSERT_EQ(numeric::accurate_lq_gains(one, vec({1}), one, 1, Matrix{}, 1, 1, gains), 1);
  EXPECT_EQ(gains[0][1], 0.0f);
  EXPECT_EQ(numeric::accurate_lq_gains(one, vec({1}), one, 1, Matrix{}, 1, 0, gains), -1);
  EXPECT_EQ(numeric::accurate_lq_gains(one, vec({NAN}), one, 1, Matrix{}, 1, 2, gains), -1);
}

// A mode that b does not reach and that grows makes P grow without bound (as 2.25^N, beyond
// double at N = 2000), while the gains converge: they see P only on the controllable states.
// A = 3/2 times the identity with b = (1, 1): its double mode is reached only along (1, 1) and
// is uncontrollable along (1, -1). In those coordinates P grows there as well, and a sweep of
// the whole P loses the gains to its rounding from N = 60 on (they came out 0).
struct LqUncontrollableCase {
  const char* name;
  Matrix A;
  Vector b;
  int N;
  float f1, f2;  // the converged gain f = b'P A / (R + b'P b) of the controllable part
};

class LqUncontrollable : public testing::TestWithParam<LqUncontrollableCase> {};

TEST_P(LqUncontrollable, GainsConvergeWhileP_Grows) {
  const LqUncontrollableCase& c = GetParam();
  const Matrix I = mat({{1, 0}, {0, 1}});
  Vector gains[2];
  ASSERT_EQ(numeric::accurate_lq_gains(c.A, c.b, I, 1, Matrix{}, 2, c.N, gains), 2);
  for (const Vector& f : gains) {
    EXPECT_NEAR(f[1], c.f1, 1E-6f);
    EXPECT_NEAR(f[2], c.f2, 1E-6f);
  }
}

// 0.5 p / (1 + p), p^2 - p / 4 - 1 = 0; 1.5 p / (1 + 2 p), 2 p^2 - 3.25 p - 1 = 0.
const double p_lag = (0.25 + std::sqrt(0.0625 + 4)) / 2;
const double p_double = (3.25 + std::sqrt(3.25 * 3.25 + 8)) / 4;
INSTANTIATE_TEST_SUITE_P(
    Plants, LqUncontrollable,
    testing::Values(LqUncontrollableCase{"growing_mode_apart", mat({{0.5f, 0}, {0, 1.5f}}),
                                         vec({1, 0}), 2000,
                                         static_cast<float>(0.5 * p_lag / (1 + p_lag)), 0},
                    LqUncontrollableCase{"double_mode", mat({{1.5f, 0}, {0, 1.5f}}), vec({1, 1}),
                                         100,
                                         static_cast<float>(1.5 * p_double / (1 + 2 * p_double)),
                                         static_cast<float>(1.5 * p_double / (1 + 2 * p_double))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DesignChecks, AllocateNothing) {
  Matrix A{};
  Vector b{};
  chain_of_lags(8, 0.05f, A, b);
  const Poly d = poly({0, 0, 0, 0, 0, 0, 0, 0, 1});
  Vector g{}, gains[2];
  counting = true;
  numeric::controllability_condition(A, b, 8);
  numeric::accurate_placement_gain(A, b, numeric::pair_current, d, 8, g);
  numeric::nearest_placing_gain(A, b, numeric::pair_current, d, 8, g);
  Matrix Ad = A;
  Vector bd = b;
  numeric::check_series_model(A, b, 0.1f, 8, 11, Ad, bd);
  numeric::accurate_lq_gains(A, b, A, 1, A, 8, 20, gains);
  Vector apart = b;
  apart[8] = 0;
  Matrix Aapart = A;
  for (int j = 1; j < 8; ++j) Aapart[8][j] = 0;
  numeric::accurate_lq_gains(Aapart, apart, A, 1, A, 8, 20, gains);
  numeric::fixed_modes_gain(Aapart, apart, numeric::pair_feedback, d, 8, g);
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
