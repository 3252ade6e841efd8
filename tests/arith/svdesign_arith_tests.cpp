// svdesign_arith_tests.cpp - the state-variable program's arithmetic called directly, with no
// screen: damping ratios, pole placement for state feedback and both observers, the Riccati
// sweep, the discretisation and the simulation runs, against exact small cases and the
// double-precision fixture beside the session tests (tests/sessions/svdesign/reference.txt).
//
// [SECTION] Helpers
// [SECTION] Poles and pole placement
// [SECTION] Linear-quadratic gains
// [SECTION] Discretisation
// [SECTION] Simulation
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"
#include "sv_arith.h"

namespace {

using sv::Matrix;
using sv::Poly;
using sv::Sequence;
using sv::Vector;
using test_support::score;
using Values = std::vector<double>;

// [SECTION] Helpers

const Values& fix(const std::string& name) {
  return test_support::fixture(std::string(VLM_FIXTURES) + "/svdesign/reference.txt", name);
}

// Vectors 1..n and polynomials 0..n-1 (with the leading 1 at n) from the fixture's values.
Vector vector_of(const Values& v) {
  Vector x{};
  for (size_t i = 0; i < v.size(); ++i) x[i + 1] = static_cast<float>(v[i]);
  return x;
}
Poly monic_of(const Values& v) {
  Poly p{};
  for (size_t i = 0; i < v.size(); ++i) p[i] = static_cast<float>(v[i]);
  p[v.size()] = 1;
  return p;
}
// An n x n matrix given row by row.
Matrix matrix_of(const Values& v, int n) {
  Matrix A{};
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) A[i][j] = static_cast<float>(v[(i - 1) * n + (j - 1)]);
  }
  return A;
}
Values values(const Vector& v, int n) { return Values(v.begin() + 1, v.begin() + n + 1); }
Values values(const Matrix& A, int n) {
  Values out;
  for (int i = 1; i <= n; ++i) out.insert(out.end(), A[i].begin() + 1, A[i].begin() + n + 1);
  return out;
}
Values samples(const Sequence& y, int L) { return Values(y.begin(), y.begin() + L + 1); }

// The results here carry the 32-bit arithmetic alone (pole placement through an inverted
// controllability matrix, a 10-step sweep, 60-step runs): the cases score under 15 on these
// well-conditioned plants; the limit is the one the session tests use for the same cases.
constexpr double score_limit = 100;

// The gain a design of the second-order fixture plant places.
Vector plant2_gain(sv::Design design, const char* equation) {
  const Matrix A = matrix_of(fix("plant2 A"), 2);
  Matrix M{};
  Vector v{}, gain{};
  sv::placement_pair(A, vector_of(fix("plant2 b")), vector_of(fix("plant2 c")), 2, design, M, v);
  EXPECT_TRUE(sv::ackermann_gain(M, v, monic_of(fix(std::string("plant2 ") + equation)), 2, gain));
  return gain;
}

// [SECTION] Poles and pole placement

TEST(PoleDamping, UndefinedAtZeroAndOneOnlyAndPairsAlike) {
  float zeta = 7;
  EXPECT_FALSE(sv::pole_damping(0, 0, zeta));
  EXPECT_FALSE(sv::pole_damping(1, 0, zeta));
  EXPECT_EQ(zeta, 7.0f);
  ASSERT_TRUE(sv::pole_damping(0.5f, 0, zeta));
  EXPECT_EQ(zeta, 1.0f);
  ASSERT_TRUE(sv::pole_damping(-1, 0, zeta));
  EXPECT_EQ(zeta, 0.0f);
  float upper = 0, lower = 0;
  ASSERT_TRUE(sv::pole_damping(0.3f, 0.4f, upper));
  ASSERT_TRUE(sv::pole_damping(0.3f, -0.4f, lower));
  EXPECT_EQ(upper, lower);
}

TEST(Placement, AckermannStateFeedbackOfTheThirdOrderPlant) {
  const Matrix A = matrix_of(fix("ack3 A"), 3);
  Matrix M{};
  Vector v{}, f{};
  sv::placement_pair(A, vector_of(fix("ack3 b")), Vector{}, 3, sv::Design::state_feedback, M, v);
  ASSERT_TRUE(sv::ackermann_gain(M, v, monic_of(fix("ack3 d")), 3, f));
  const double s = score(values(f, 3), fix("ack3 f"));
  EXPECT_LT(s, score_limit);
  RecordProperty("score", std::to_string(s));
}

struct GainCase {
  const char* name;
  sv::Design design;
  const char* equation;
  const char* gain;
};

class PlacementOfPlant2 : public testing::TestWithParam<GainCase> {};

TEST_P(PlacementOfPlant2, AgreesWithDoublePrecision) {
  const GainCase& c = GetParam();
  const double s =
      score(values(plant2_gain(c.design, c.equation), 2), fix(std::string("plant2 ") + c.gain));
  EXPECT_LT(s, score_limit);
  RecordProperty("score", std::to_string(s));
}

INSTANTIATE_TEST_SUITE_P(
    Designs, PlacementOfPlant2,
    testing::Values(GainCase{"state_feedback", sv::Design::state_feedback, "dc", "f"},
                    GainCase{"prediction_observer", sv::Design::prediction_observer, "de", "kp"},
                    GainCase{"current_observer", sv::Design::current_observer, "de", "kc"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Placement, ObserverPairIsTheTransposeAndTheMeasurementRow) {
  const Matrix A = matrix_of({1, 2, 3, 4}, 2);
  const Vector c = vector_of({0.5, -1});
  Matrix M{};
  Vector v{};
  sv::placement_pair(A, Vector{}, c, 2, sv::Design::prediction_observer, M, v);
  EXPECT_EQ(values(M, 2), (Values{1, 3, 2, 4}));
  EXPECT_EQ(values(v, 2), (Values{0.5, -1}));
  // The current observer measures c A: (.5 - 3, 1 - 4).
  sv::placement_pair(A, Vector{}, c, 2, sv::Design::current_observer, M, v);
  EXPECT_EQ(values(v, 2), (Values{-2.5, -3}));
}

TEST(Placement, UncontrollablePairLeavesTheGain) {
  // b reaches the first state only, and A never couples it to the second.
  const Matrix A = matrix_of({0.5, 0, 0, 0.25}, 2);
  Vector gain = vector_of({9, 9});
  EXPECT_FALSE(sv::ackermann_gain(A, vector_of({1, 0}), Poly{0.1f, -0.5f, 1}, 2, gain));
  EXPECT_EQ(values(gain, 2), (Values{9, 9}));
}

// [SECTION] Linear-quadratic gains

sv::Penalties lq10_penalties(float N) {
  sv::Penalties p;
  p.N = N;
  p.Q = matrix_of(fix("lq10 Q"), 2);
  p.R = static_cast<float>(fix("lq10 R")[0]);
  return p;
}

TEST(Riccati, TenStepsAgreeWithDoublePrecisionAndPlaceThePoles) {
  const Matrix A = matrix_of(fix("plant2 A"), 2);
  const Vector b = vector_of(fix("plant2 b"));
  Vector f{};
  sv::GainBlocks blocks;
  EXPECT_EQ(sv::riccati_sweep(A, b, 2, lq10_penalties(static_cast<float>(fix("lq10 N")[0])),
                              f, blocks),
            10);
  ASSERT_EQ(blocks.count, 2);
  EXPECT_EQ(blocks.s[0], 1.0f);
  EXPECT_EQ(blocks.s[1], 0.0f);
  EXPECT_EQ(values(blocks.f[1], 2), values(f, 2));  // f is the gain of step 0
  const double s1 = score(values(blocks.f[0], 2), fix("lq10 f1"));
  const double s0 = score(values(f, 2), fix("lq10 f0"));
  EXPECT_LT(s1, score_limit);
  EXPECT_LT(s0, score_limit);
  // The closed-loop poles of A - b f, both real here.
  Matrix Acl{};
  sv::closed_loop_matrix(A, b, f, 2, Acl);
  Vector re{}, im{};
  ASSERT_EQ(numeric::eigenvalues(Acl, 2, re, im), numeric::roots_converged);
  Values got = values(re, 2), want = fix("lq10 re");
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  const double sp = score(got, want);
  EXPECT_LT(sp, score_limit);
  EXPECT_EQ(values(im, 2), fix("lq10 im"));
  RecordProperty("scores",
                 std::to_string(s1) + " " + std::to_string(s0) + " " + std::to_string(sp));
}

TEST(Riccati, HorizonDecidesTheStepsAndTheBlocks) {
  const Matrix A = matrix_of(fix("plant2 A"), 2);
  const Vector b = vector_of(fix("plant2 b"));
  struct Case {
    float N;
    int steps;
    int blocks;
    float first_s;
  };
  // A fractional horizon steps s = N - 1, N - 2, ... while s >= 0: one block, at s = .5.
  const Case cases[] = {{1, 1, 1, 0}, {2, 2, 2, 1}, {2.5f, 2, 1, 0.5f}, {0.5f, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.N);
    Vector f = vector_of({9, 9});
    sv::GainBlocks blocks;
    EXPECT_EQ(sv::riccati_sweep(A, b, 2, lq10_penalties(c.N), f, blocks), c.steps);
    EXPECT_EQ(blocks.count, c.blocks);
    if (c.blocks > 0) {
      EXPECT_EQ(blocks.s[0], c.first_s);
    } else {
      EXPECT_EQ(values(f, 2), (Values{9, 9}));  // no step: the gain stays
    }
  }
}

// [SECTION] Discretisation

TEST(Discretisation, FourteenTermsAgreeWithTheExactExponential) {
  Matrix A{};
  Vector b{};
  numeric::zoh_discretize(matrix_of(fix("zoh F"), 2), vector_of(fix("zoh g")),
                          static_cast<float>(fix("zoh T")[0]), 2,
                          static_cast<float>(fix("zoh P")[0]), A, b);
  EXPECT_LT(score(values(A, 2), fix("zoh A")), score_limit);
  EXPECT_LT(score(values(b, 2), fix("zoh b")), score_limit);
}

// [SECTION] Simulation

TEST(Simulation, OpenLoopRunOfOneState) {
  Matrix A = matrix_of({0.5, 0, 0, 0.5}, 2);
  sv::Output out;
  out.state = 2;
  Sequence y{};
  sv::simulate_plant_run(A, Vector{}, sv::Reference{}, vector_of({1, 2}), 2, out, 30, y);
  for (int k = 0; k <= 30; ++k) ASSERT_EQ(y[k], std::ldexp(2.0f, -k)) << k;
  EXPECT_EQ(sv::first_overflow(y, nullptr, 30), -1);
}

TEST(Simulation, ExactEstimatorFollowsThePlantFromRest) {
  // x' = .5 x - .25 xhat + r and xhat' = .5 x + (.5 - .25 - .5) xhat + r are the same sums.
  const Matrix A = matrix_of({0.5}, 1);
  const Vector b = vector_of({1}), f = vector_of({0.25}), k = vector_of({0.5}), v = vector_of({1});
  sv::EstimatorLoop loop;
  sv::estimator_loop(A, b, f, k, v, 1, loop);
  EXPECT_EQ(loop.A12[1][1], -0.25f);
  EXPECT_EQ(loop.A22[1][1], -0.25f);
  sv::Output out;
  out.mode = sv::OutputMode::combination;
  out.c = vector_of({2});
  Sequence y{}, yhat{};
  sv::simulate_estimator_run(loop, b, {true, 1}, Vector{}, 1, out, 60, y, yhat);
  EXPECT_EQ(y[1], 2.0f);
  EXPECT_EQ(y[2], 2.5f);  // x(2) = .5 - .25 + 1
  for (int j = 0; j <= 60; ++j) ASSERT_EQ(y[j], yhat[j]) << j;
}

TEST(Simulation, FirstOverflowOfEitherSequence) {
  Sequence y{}, yhat{};
  yhat[7] = INFINITY;
  y[9] = NAN;
  EXPECT_EQ(sv::first_overflow(y, &yhat, 30), 7);
  EXPECT_EQ(sv::first_overflow(y, nullptr, 30), 9);
  EXPECT_EQ(sv::first_overflow(y, nullptr, 8), -1);
}

// The three runs of the fixture on the second-order plant with the state feedback of "dc".
struct RunCase {
  const char* name;
  int observer;  // 0 state feedback, 2 prediction, 3 current
  int state;     // shown state, 0 for the output c'x (c'xhat)
};

class FixtureRuns : public testing::TestWithParam<RunCase> {};

TEST_P(FixtureRuns, SixtyPointsAgreeWithDoublePrecision) {
  const RunCase& c = GetParam();
  const std::string name = c.name;
  const Matrix A = matrix_of(fix("plant2 A"), 2);
  const Vector b = vector_of(fix("plant2 b"));
  const Vector f = plant2_gain(sv::Design::state_feedback, "dc");
  const sv::Reference ref{true, static_cast<float>(fix(name + " r")[0])};
  const Vector x0 = vector_of(fix(name + " x0"));
  sv::Output out;
  out.mode = c.state == 0 ? sv::OutputMode::combination : sv::OutputMode::one_state;
  out.state = c.state;
  Sequence y{}, yhat{};
  if (c.observer == 0) {
    out.c = vector_of(fix("simcl cy"));
    Matrix Acl{};
    sv::closed_loop_matrix(A, b, f, 2, Acl);
    sv::simulate_plant_run(Acl, b, ref, x0, 2, out, 60, y);
  } else {
    const sv::ObserverKind kind =
        c.observer == 2 ? sv::ObserverKind::prediction : sv::ObserverKind::current;
    const Vector k = plant2_gain(
        c.observer == 2 ? sv::Design::prediction_observer : sv::Design::current_observer, "de");
    out.c = vector_of(fix("plant2 c"));
    Vector v{};
    sv::measurement_row(A, out.c, 2, kind, v);
    sv::EstimatorLoop loop;
    sv::estimator_loop(A, b, f, k, v, 2, loop);
    sv::simulate_estimator_run(loop, b, ref, x0, 2, out, 60, y, yhat);
  }
  const double s = score(samples(y, 60), fix(name + " y"));
  EXPECT_LT(s, score_limit);
  std::string scores = std::to_string(s);
  if (c.observer != 0) {
    const double sh = score(samples(yhat, 60), fix(name + " yhat"));
    EXPECT_LT(sh, score_limit);
    scores += " " + std::to_string(sh);
  }
  RecordProperty("scores", scores);
}

INSTANTIATE_TEST_SUITE_P(Runs, FixtureRuns,
                         testing::Values(RunCase{"simcl", 0, 0}, RunCase{"simpred", 2, 0},
                                         RunCase{"simcur", 3, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
