// svdesign_arith_tests.cpp - the state-variable program's arithmetic called directly, with no
// screen: damping ratios, pole placement for state feedback and both observers, the Riccati
// sweep, the discretisation and the simulation runs, against exact small cases and the
// double-precision fixture beside the session tests (tests/sessions/svdesign/reference.txt);
// and the checked designs: what they refuse, recompute or note, and the digits they keep.
//
// [SECTION] Helpers
// [SECTION] Poles and pole placement
// [SECTION] Linear-quadratic gains
// [SECTION] Discretisation
// [SECTION] Simulation
// [SECTION] Checked designs
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "numeric_test_helpers.h"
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
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) out.push_back(A[i][j]);
  }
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
  EXPECT_EQ(
      sv::riccati_sweep(A, b, 2, lq10_penalties(static_cast<float>(fix("lq10 N")[0])), f, blocks),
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

// The data file's records: k, y(k) and, after an estimator run only, yhat(k).
TEST(Simulation, RecordsOfTheDataFile) {
  Sequence y{}, yhat{};
  y[3] = -0.25f;
  yhat[3] = 0.75f;
  EXPECT_EQ(sv::sim_record_fields(false), 2);
  EXPECT_EQ(sv::sim_record_fields(true), 3);
  float record[3] = {7, 7, 7};
  sv::sim_record(y, nullptr, 3, record);
  EXPECT_EQ(record[0], 3.0f);
  EXPECT_EQ(record[1], -0.25f);
  EXPECT_EQ(record[2], 7.0f);  // not a field of a plant-only run: not written
  sv::sim_record(y, &yhat, 3, record);
  EXPECT_EQ(record[1], -0.25f);
  EXPECT_EQ(record[2], 0.75f);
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

// [SECTION] Checked designs

using numeric_test::chain_of_lags;

// The largest magnitude of the poles of M (the checked ones).
float spectral_radius(const Matrix& M, int n) {
  Vector re{}, im{};
  sv::checked_poles(M, n, re, im);
  float r = 0;
  for (int i = 1; i <= n; ++i) r = std::max(r, std::hypot(re[i], im[i]));
  return r;
}

struct PlaceCase {
  const char* name;
  int n;
  Matrix A;
  Vector b, c;
  sv::Design design;
  Poly d;
  sv::PlacementStatus status;
  Values gain;  // the exact gain, when asserted
};

Matrix lags8() {
  Matrix A{};
  Vector b{};
  chain_of_lags(8, 0.05f, A, b);
  return A;
}
Vector lags8_b() {
  Matrix A{};
  Vector b{};
  chain_of_lags(8, 0.05f, A, b);
  return b;
}

std::vector<PlaceCase> place_cases() {
  using S = sv::PlacementStatus;
  using D = sv::Design;
  const Matrix near3 = matrix_of({0.5, 0.2, 0, 0, 0.8, 0, 0, 0, 0.8000001}, 3);
  const Matrix zero2 = matrix_of({0, 1, 0, 0.5}, 2);
  return {
      // The examples of the segment keep every digit.
      {"one_pole",
       1,
       matrix_of({0.5}, 1),
       vector_of({1}),
       {},
       D::state_feedback,
       Poly{-0.2f, 1},
       S::placed,
       {0.3f}},
      {"deadbeat",
       2,
       matrix_of({1, 1, 0, 1}, 2),
       vector_of({0, 1}),
       {},
       D::state_feedback,
       Poly{0, 0, 1},
       S::placed,
       {1, 2}},
      {"prediction_observer",
       2,
       matrix_of({1, 0.1, 0, 0.9}, 2),
       {},
       vector_of({1, 0}),
       D::prediction_observer,
       Poly{0.16f, -0.8f, 1},
       S::placed,
       {}},
      {"b_zero",
       1,
       matrix_of({0.5}, 1),
       vector_of({0}),
       {},
       D::state_feedback,
       Poly{-0.2f, 1},
       S::uncontrollable,
       {}},
      // Two modes .8 and .8000001 reached through the same entries: refused by the condition.
      {"nearly_uncontrollable",
       3,
       near3,
       vector_of({1, 1, 1}),
       {},
       D::state_feedback,
       Poly{0, 0, 0, 1},
       S::uncontrollable,
       {}},
      {"nearly_unobservable",
       3,
       near3,
       {},
       vector_of({1, 1, 1}),
       D::prediction_observer,
       Poly{0, 0, 0, 1},
       S::uncontrollable,
       {}},
      // Modes .5 and .5005 of a diagonal A: controllable, but deadbeat needs gains of 500 whose
      // 32-bit rounding moves the poles.
      {"close_modes",
       2,
       matrix_of({0.5, 0, 0, 0.5005}, 2),
       vector_of({1, 1}),
       {},
       D::state_feedback,
       Poly{0, 0, 1},
       S::missed,
       {}},
      // The 32-bit formula loses the eighth-order gain; the accurate one places (z - .5)^8.
      {"eight_lags",
       8,
       lags8(),
       lags8_b(),
       {},
       D::state_feedback,
       Poly{0.00390625f, -0.0625f, 0.4375f, -1.75f, 4.375f, -7, 7, -4, 1},
       S::recomputed,
       {}},
      // Exactly uncontrollable pairs: refused unless the requested equation has the fixed
      // modes among its roots; then the gain that places the rest (0 on the fixed part) is
      // shown: the mode .8 of a diagonal A that b does not reach, b = 0 with its one mode
      // asked for, and A = 3/2 times the identity, whose double mode b = (1, 1) reaches only
      // along (1, 1).
      {"fixed_mode_requested",
       2,
       matrix_of({0.5f, 0, 0, 0.8f}, 2),
       vector_of({1, 0}),
       {},
       D::state_feedback,
       Poly{0.24f, -1.1f, 1},
       S::fixed_poles_kept,
       {0.5f - (1.1f - 0.8f), 0}},
      {"fixed_mode_not_requested",
       2,
       matrix_of({0.5f, 0, 0, 0.8f}, 2),
       vector_of({1, 0}),
       {},
       D::state_feedback,
       Poly{0.2f, -1.1f, 1},
       S::uncontrollable,
       {}},
      {"b_zero_mode_requested",
       1,
       matrix_of({0.5}, 1),
       vector_of({0}),
       {},
       D::state_feedback,
       Poly{-0.5f, 1},
       S::fixed_poles_kept,
       {0}},
      {"double_mode_along_one_direction",
       2,
       matrix_of({1.5f, 0, 0, 1.5f}, 2),
       vector_of({1, 1}),
       {},
       D::state_feedback,
       Poly{0.75f, -2, 1},
       S::fixed_poles_kept,
       {0.5f, 0.5f}},
      // Current observer of a plant with a pole at z = 0: designed when d(0) = 0, else the
      // pole stays; a plant unobservable through c is unobservable, unless the equation keeps
      // the unobserved mode (0 here: k(1) then does nothing, and is 0).
      {"current_observer_at_zero",
       2,
       zero2,
       {},
       vector_of({1, 0}),
       D::current_observer,
       Poly{0, -0.2f, 1},
       S::placed,
       {1, 0.5f - 0.2f}},
      {"current_observer_keeps_zero",
       2,
       zero2,
       {},
       vector_of({1, 0}),
       D::current_observer,
       Poly{0.06f, -0.5f, 1},
       S::pole_at_zero,
       {}},
      {"current_observer_unobserved_mode_kept",
       2,
       zero2,
       {},
       vector_of({0, 1}),
       D::current_observer,
       Poly{0, -0.2f, 1},
       S::fixed_poles_kept,
       {0, 0.6f}},
      // The mode .8 that c A does not see: refused unless asked for.
      {"current_observer_unobservable",
       2,
       matrix_of({0.5f, 0, 0, 0.8f}, 2),
       {},
       vector_of({1, 0}),
       D::current_observer,
       Poly{0.12f, -0.7f, 1},
       S::uncontrollable,
       {}},
  };
}

class CheckedPlacement : public testing::TestWithParam<PlaceCase> {};

TEST_P(CheckedPlacement, StatusGainAndClosedLoop) {
  const PlaceCase& c = GetParam();
  Vector gain{};
  for (int i = 1; i <= c.n; ++i) gain[i] = 9;
  const sv::Placement r = sv::place_poles(c.A, c.b, c.c, c.n, c.design, c.d, gain);
  ASSERT_EQ(r.status, c.status) << "error " << r.error << ", condition " << r.condition;
  if (!c.gain.empty()) {
    EXPECT_EQ(values(gain, c.n), c.gain);
  }
  Matrix M{};
  Vector v{};
  sv::placement_pair(c.A, c.b, c.c, c.n, c.design, M, v);
  Vector formula{};
  if (c.status == sv::PlacementStatus::placed && sv::ackermann_gain(M, v, c.d, c.n, formula)) {
    EXPECT_EQ(values(gain, c.n), values(formula, c.n)) << "the formula's digits stand";
  }
  const numeric::PlacementPair pair =
      c.design == sv::Design::state_feedback        ? numeric::pair_feedback
      : c.design == sv::Design::prediction_observer ? numeric::pair_prediction
                                                    : numeric::pair_current;
  const double error = numeric::placement_error(
      c.A, c.design == sv::Design::state_feedback ? c.b : c.c, pair, c.d, c.n, gain);
  switch (c.status) {
    case sv::PlacementStatus::placed:
    case sv::PlacementStatus::recomputed:
    case sv::PlacementStatus::fixed_poles_kept:
      EXPECT_LE(error, 1);
      EXPECT_EQ(error, r.error);
      break;
    case sv::PlacementStatus::missed: EXPECT_GT(error, 1); break;
    default: EXPECT_EQ(values(gain, c.n), Values(c.n, 9)) << "a refused design writes no gain";
  }
}

INSTANTIATE_TEST_SUITE_P(Designs, CheckedPlacement, testing::ValuesIn(place_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// What the check refuses and recomputes: the 32-bit formula alone gives the nearly
// uncontrollable plant deadbeat gains of 9.5E+06 whose closed loop, formed in 32-bit, has the
// characteristic polynomial z^3 - .78 z^2 - .44 z + .22 (a pole at z = 1) in place of z^3;
// and it misses the eighth-order request.
TEST(CheckedPlacement, TheFormulaAloneFailsWhereTheCheckSteps) {
  const Matrix near3 = matrix_of({0.5, 0.2, 0, 0, 0.8, 0, 0, 0, 0.8000001}, 3);
  const Vector b = vector_of({1, 1, 1});
  Vector f{};
  ASSERT_TRUE(sv::ackermann_gain(near3, b, Poly{0, 0, 0, 1}, 3, f));
  EXPECT_GT(std::fabs(f[2]), 1E6f);
  EXPECT_GT(numeric::placement_error(near3, b, numeric::pair_feedback, Poly{0, 0, 0, 1}, 3, f),
            1E3);
  EXPECT_GT(numeric::controllability_condition(near3, b, 3), numeric::nearly_singular_condition);

  Matrix A{};
  Vector b8{};
  chain_of_lags(8, 0.05f, A, b8);
  const Poly half{0.00390625f, -0.0625f, 0.4375f, -1.75f, 4.375f, -7, 7, -4, 1};
  ASSERT_TRUE(sv::ackermann_gain(A, b8, half, 8, f));
  EXPECT_GT(numeric::placement_error(A, b8, numeric::pair_feedback, half, 8, f), 1);
}

sv::Penalties unit_penalties(float N, float H) {
  sv::Penalties p;
  p.N = N;
  p.Q[1][1] = 1;
  p.R = 1;
  p.H[1][1] = H;
  return p;
}

// The examples of the segment (A = 1, b = 1, Q = 1, R = 1) keep their digits.
TEST(CheckedRiccati, ExamplesKeepTheirDigits) {
  struct Case {
    float N, H;
    std::vector<float> blocks;
  };
  const Case cases[] = {{2, 0, {0, 0.5f}}, {1, 0, {0}}, {1, 1, {0.5f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "N " << c.N << ", H " << c.H);
    Vector f{};
    sv::GainBlocks blocks;
    const sv::LqDesign r =
        sv::lq_design(matrix_of({1}, 1), vector_of({1}), unit_penalties(c.N, c.H), 1, f, blocks);
    EXPECT_EQ(r.status, sv::LqStatus::fine);
    ASSERT_EQ(blocks.count, static_cast<int>(c.blocks.size()));
    for (int i = 0; i < blocks.count; ++i) EXPECT_EQ(blocks.f[i][1], c.blocks[i]);
    EXPECT_EQ(f[1], c.blocks.back());
  }
}

// R = 1E-6 on a fourth-order plant with an undamped pair ((s^2 + 1)(s^2 + s + 1), T = 1): the
// former formula R^-1 b'A^-T (P - Q) was 60 percent off and its loop slower than the optimum;
// the gains agree with double precision and give the optimal spectral radius .46.
TEST(CheckedRiccati, SmallRAgreesWithDoublePrecision) {
  Matrix F = matrix_of({0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -1, -2, -2, -1}, 4);
  Matrix A{};
  Vector b{};
  numeric::zoh_discretize(F, vector_of({0, 0, 0, 1}), 1, 4, 11, A, b);
  sv::Penalties p;
  p.N = 10;
  p.R = 1E-6f;
  for (int i = 1; i <= 4; ++i) p.Q[i][i] = 1;
  Vector f{};
  sv::GainBlocks blocks;
  const sv::LqDesign r = sv::lq_design(A, b, p, 4, f, blocks);
  EXPECT_EQ(r.status, sv::LqStatus::fine);
  Vector accurate[2];
  ASSERT_EQ(numeric::accurate_lq_gains(A, b, p.Q, p.R, p.H, 4, 10, accurate), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_LT(score(values(blocks.f[i], 4), values(accurate[i], 4)), 16) << "block " << i;
  }
  Matrix Acl{};
  sv::closed_loop_matrix(A, b, f, 4, Acl);
  EXPECT_NEAR(spectral_radius(Acl, 4), 0.46, 0.005);
}

TEST(CheckedRiccati, PoleAtZeroNeedsNoInverse) {
  const Matrix A = matrix_of({0, 1, 0, 0.5}, 2);
  sv::Penalties p;
  p.N = 2;
  p.Q = matrix_of({1, 0, 0, 1}, 2);
  p.R = 1;
  Vector f{};
  sv::GainBlocks blocks;
  EXPECT_EQ(sv::lq_design(A, vector_of({0, 1}), p, 2, f, blocks).status, sv::LqStatus::fine);
  EXPECT_EQ(values(f, 2), (Values{0, 0.25}));
}

TEST(CheckedRiccati, IndexUsesTheSymmetricParts) {
  const Matrix A = matrix_of({0.5, 0, 0, 0.8}, 2);
  const Vector b = vector_of({1, 1});
  sv::Penalties skew, symmetric;
  skew.N = symmetric.N = 3;
  skew.R = symmetric.R = 1;
  skew.Q = matrix_of({1, 1, 0, 1}, 2);
  symmetric.Q = matrix_of({1, 0.5, 0.5, 1}, 2);
  skew.H = matrix_of({2, 0, 1, 2}, 2);
  symmetric.H = matrix_of({2, 0.5, 0.5, 2}, 2);
  Vector f1{}, f2{};
  sv::GainBlocks b1, b2;
  const sv::LqDesign r1 = sv::lq_design(A, b, skew, 2, f1, b1);
  const sv::LqDesign r2 = sv::lq_design(A, b, symmetric, 2, f2, b2);
  EXPECT_FALSE(r1.Q_symmetric);
  EXPECT_FALSE(r1.H_symmetric);
  EXPECT_TRUE(r2.Q_symmetric && r2.H_symmetric);
  EXPECT_EQ(values(b1.f[0], 2), values(b2.f[0], 2));
  EXPECT_EQ(values(f1, 2), values(f2, 2));
}

TEST(CheckedRiccati, HorizonMustBeWhole) {
  EXPECT_TRUE(sv::horizon_is_whole(1));
  EXPECT_TRUE(sv::horizon_is_whole(100000));
  EXPECT_FALSE(sv::horizon_is_whole(2.5f));
  EXPECT_FALSE(sv::horizon_is_whole(0.5f));
}

// The series keeps its values; it says whether they can be trusted.
TEST(CheckedDiscretisation, SeriesJudgedAgainstTheExactExponential) {
  struct Case {
    float F, T, P;
    float A, b;  // the series' values (exact here), or NaN when not asserted
    sv::SeriesStatus status;
  };
  const Case cases[] = {
      {-1, 1, 3, 0.5f, 0.5f, sv::SeriesStatus::not_converged},  // e^-1 is .37
      {-10, 1, 3, 41, -4, sv::SeriesStatus::not_converged},
      {0, 0.1f, 5, 1, 0.1f, sv::SeriesStatus::converged},
      {-1, 0.1f, 11, NAN, NAN, sv::SeriesStatus::converged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "F " << c.F << ", T " << c.T << ", P " << c.P);
    Matrix A{};
    Vector b{};
    EXPECT_EQ(sv::discretise_model(matrix_of({c.F}, 1), vector_of({1}), c.T, 1, c.P, A, b),
              c.status);
    if (!std::isnan(c.A)) {
      EXPECT_EQ(A[1][1], c.A);
      EXPECT_EQ(b[1], c.b);
    }
  }
}

TEST(CheckedPoles, EightIdenticalLagsRecomputedStableAndAlike) {
  Matrix A{};
  Vector b{};
  chain_of_lags(8, 0.05f, A, b);
  Vector re{}, im{};
  EXPECT_EQ(sv::checked_poles(A, 8, re, im).verdict, numeric::check_recomputed);
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(re[i], A[1][1]) << i;
    EXPECT_EQ(im[i], 0.0f) << i;
  }
  // The spectral example z^2 + 3z + 2 keeps the root finder's values.
  EXPECT_EQ(sv::checked_poles(matrix_of({0, 1, -2, -3}, 2), 2, re, im).verdict,
            numeric::check_fine);
  EXPECT_EQ(values(re, 2), (Values{-2, -1}));
}

}  // namespace
