// tfdesign_arith_tests.cpp - the transfer-function program's arithmetic called directly, with
// no screen: G(z) of G(s), the open loop, the closed-loop poles, the frequency and the time
// responses, against exact small cases and the double-precision fixture beside the session
// tests (tests/sessions/tfdesign/reference.txt).
//
// [SECTION] Helpers
// [SECTION] Pulse transfer function
// [SECTION] Open loop and closed-loop poles
// [SECTION] Frequency response
// [SECTION] Time response
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "tf_arith.h"

namespace {

using numeric::Poly;
using test_support::score;
using Values = std::vector<double>;

// [SECTION] Helpers

const Values& fix(const std::string& name) {
  return test_support::fixture(std::string(VLM_FIXTURES) + "/tfdesign/reference.txt", name);
}

// A fixture's values as the 32-bit coefficients a user would type.
Poly poly_of(const Values& v) {
  Poly p{};
  for (size_t i = 0; i < v.size(); ++i) p[i] = static_cast<float>(v[i]);
  return p;
}
Values values(const Poly& p, int first, int last) {
  return Values(p.begin() + first, p.begin() + last + 1);
}

// The results here are formed directly, so they carry the 32-bit arithmetic alone, without the
// 7 printed digits of a screen (about 4 units more): the cases score under 10 (11 series terms
// and the trace recursion of the plants, 60 steps of the closed-loop recursion).
constexpr double agreement_limit = 16;

// The loop of the fixture: the plant G(z) = c/d and the controller D(z) = p/q.
struct Loop {
  Poly num{}, den{};
  int N = 0;
};
Loop fixture_loop() {
  const Poly d = [] {
    Poly p = poly_of(fix("loop d"));
    p[fix("loop d").size()] = 1;
    return p;
  }();
  const Poly q = [] {
    Poly p = poly_of(fix("loop q"));
    p[fix("loop q").size()] = 1;
    return p;
  }();
  const int n = static_cast<int>(fix("loop d").size());
  const int m = static_cast<int>(fix("loop q").size());
  Loop l;
  l.N = n + m;
  tf::open_loop(poly_of(fix("loop c")), d, n, poly_of(fix("loop p")), q, m, l.num, l.den);
  return l;
}

// [SECTION] Pulse transfer function

class PulseTransfer : public testing::TestWithParam<const char*> {};

TEST_P(PulseTransfer, AgreesWithTheExactDiscretisation) {
  const std::string name = GetParam();
  const int n = static_cast<int>(fix(name + " b").size());
  ASSERT_GT(n, 0);
  Poly c, d;
  c.fill(5.0f);
  d.fill(5.0f);
  tf::pulse_transfer_function(poly_of(fix(name + " a")), poly_of(fix(name + " b")), n,
                              static_cast<float>(fix(name + " T")[0]), c, d);
  EXPECT_EQ(d[n], 1.0f);
  EXPECT_EQ(d[n + 1], 5.0f);  // nothing written above the order
  EXPECT_EQ(c[n], 5.0f);
  const double sd = score(values(d, 0, n - 1), fix(name + " d"));
  const double sc = score(values(c, 0, n - 1), fix(name + " c"));
  EXPECT_LE(sd, agreement_limit);
  EXPECT_LE(sc, agreement_limit);
  RecordProperty("scores", std::to_string(sd) + " " + std::to_string(sc));
}

INSTANTIATE_TEST_SUITE_P(Fixture, PulseTransfer, testing::Values("gz3", "gz4"));

// [SECTION] Open loop and closed-loop poles

TEST(OpenLoop, ProductsOfPlantAndControllerWithZerosAbove) {
  // G(z) = 2 / (z - .5), D(z) = (z - .75) / (z - .25).
  Poly num, den;
  num.fill(9.0f);
  den.fill(9.0f);
  tf::open_loop(Poly{2}, Poly{-0.5f, 1}, 1, Poly{-0.75f, 1}, Poly{-0.25f, 1}, 1, num, den);
  EXPECT_EQ(num, (Poly{-1.5f, 2}));
  EXPECT_EQ(den, (Poly{0.125f, -0.75f, 1}));
}

TEST(OpenLoop, PlantAloneKeepsItsCoefficients) {
  Poly num, den;
  num.fill(9.0f);
  den.fill(9.0f);
  // d(n) as stored may be anything: the loop's leading coefficient is 1.
  tf::plant_open_loop(Poly{0.25f, -3}, Poly{0.5f, -1, 7}, 2, num, den);
  EXPECT_EQ(num, (Poly{0.25f, -3}));
  EXPECT_EQ(den, (Poly{0.5f, -1, 1}));
}

TEST(ClosedLoopPoles, RealRootIsFullyDampedAndPairsShareTheirDamping) {
  numeric::Vector re{}, im{}, zeta{};
  // 1 / (z - .5) with K = .25: the pole at .25.
  EXPECT_EQ(tf::closed_loop_poles(Poly{1}, Poly{-0.5f, 1}, 1, 0.25f, re, im, zeta),
            numeric::roots_converged);
  EXPECT_EQ(re[1], 0.25f);
  EXPECT_EQ(zeta[1], 1.0f);
  // 1 / z^2 with K = .25: z^2 + .25 has the poles +-.5j on the imaginary axis.
  EXPECT_EQ(tf::closed_loop_poles(Poly{1}, Poly{0, 0, 1}, 2, 0.25f, re, im, zeta),
            numeric::roots_converged);
  EXPECT_EQ(re[1], 0.0f);
  EXPECT_EQ(std::fabs(im[1]), 0.5f);
  EXPECT_EQ(zeta[1], zeta[2]);
  EXPECT_EQ(zeta[1], numeric::pole_zeta(0.0f, 0.5f));
}

TEST(ClosedLoopPoles, GainBeyondTheRangeOfRealsIsNoPolynomial) {
  numeric::Vector re{}, im{}, zeta{};
  zeta.fill(3.0f);
  EXPECT_EQ(tf::closed_loop_poles(Poly{1E30f}, Poly{-0.5f, 1}, 1, 1E30f, re, im, zeta),
            numeric::roots_bad_input);
  EXPECT_EQ(re[1], 0.0f);
  EXPECT_EQ(zeta[1], 3.0f);
}

TEST(ClosedLoopPoles, FixtureLoopAgreesWithDoublePrecision) {
  const Loop l = fixture_loop();
  numeric::Vector re{}, im{}, zeta{};
  ASSERT_EQ(
      tf::closed_loop_poles(l.num, l.den, l.N, static_cast<float>(fix("poles K")[0]), re, im, zeta),
      numeric::roots_converged);
  const Values& want_re = fix("poles re");
  const Values& want_im = fix("poles im");
  ASSERT_EQ(want_re.size(), static_cast<size_t>(l.N));
  // The root finder stops when a Newton step is shorter than 1E-4 R (R the geometric mean of
  // the root magnitudes), so that is the bound; each root is matched with the nearest one.
  double R = 1;
  for (int i = 0; i < l.N; ++i) R *= std::hypot(want_re[i], want_im[i]);
  R = std::pow(R, 1.0 / l.N);
  for (int i = 1; i <= l.N; ++i) {
    double best = INFINITY;
    for (int j = 0; j < l.N; ++j)
      best = std::fmin(best, std::hypot(re[i] - want_re[j], im[i] - want_im[j]));
    EXPECT_LE(best, 1e-4 * R) << "root " << i;
    EXPECT_EQ(zeta[i], im[i] == 0 ? 1.0f : numeric::pole_zeta(re[i], im[i])) << "root " << i;
  }
}

// [SECTION] Frequency response

// Magnitudes, decibels and phases are floored to multiples of 1/16384 by their definition, so
// a value may sit one quantum from the reference: that quantum is allowed besides the score.
double floored_score(const numeric::FreqTable& got, const Values& want) {
  double scale = 0, err = 0;
  for (double w : want) scale = std::fmax(scale, std::fabs(w));
  for (size_t i = 0; i < want.size(); ++i) {
    err = std::fmax(err, std::fabs(got[i + 1] - want[i]) - 1.0 / 16384);
  }
  return std::fmax(err, 0.0) / (test_support::eps32 * scale);
}

TEST(LoopFrequencyResponse, OpenLoopOfTheFixtureAgreesWithDoublePrecision) {
  const Loop l = fixture_loop();
  numeric::FreqCurves f;
  const float w0 = static_cast<float>(fix("freq w0")[0]);
  tf::loop_frequency_response(l.num, l.den, l.N, false, static_cast<float>(fix("freq K")[0]), w0,
                              static_cast<float>(fix("loop T")[0]), f);
  EXPECT_EQ(f.status, numeric::freq_ok);
  EXPECT_EQ(f.grid[0], w0);
  EXPECT_LE(score(Values(f.w.begin() + 1, f.w.end()), fix("freq w")), agreement_limit);
  EXPECT_LE(floored_score(f.mag, fix("freq mag")), agreement_limit);
  EXPECT_LE(floored_score(f.dB, fix("freq dB")), agreement_limit);
  EXPECT_LE(floored_score(f.ph, fix("freq ph")), agreement_limit);
}

TEST(LoopFrequencyResponse, ClosedLoopIsKNumOverDenPlusKNum) {
  const Loop l = fixture_loop();
  const float K = 1.5f, w0 = 0.1f, T = static_cast<float>(fix("loop T")[0]);
  numeric::FreqCurves f;
  tf::loop_frequency_response(l.num, l.den, l.N, true, K, w0, T, f);
  EXPECT_EQ(f.status, numeric::freq_ok);
  Values want;
  for (int i = 1; i <= numeric::freq_points; ++i) {
    const std::complex<double> z = std::polar(1.0, static_cast<double>(f.w[i]) * T);
    std::complex<double> N = 0, D = 0;
    for (int k = l.N; k >= 0; --k) {
      N = N * z + static_cast<double>(l.num[k]);
      D = D * z + static_cast<double>(l.den[k]);
    }
    const double k = K;
    want.push_back(std::abs(k * N / (D + k * N)));
  }
  EXPECT_LE(floored_score(f.mag, want), agreement_limit);
}

// [SECTION] Time response

TEST(ClosedLoopResponse, FirstOrderStepAndRampFromRest) {
  // 1 / (z - .5) with K = .5: y(k) = .5 r(k - 1), the pole cancelled at z = 0.
  tf::TimeResponse t;
  tf::closed_loop_response(Poly{1}, Poly{-0.5f, 1}, 1, 0.5f, tf::InputType::step, 2, 0.1f, 30, t);
  EXPECT_EQ(t.kn[0], 0.5f);
  EXPECT_EQ(t.cl[0], 0.0f);
  EXPECT_EQ(t.y[0], 0.0f);
  for (int k = 1; k <= 30; ++k) ASSERT_EQ(t.y[k], 1.0f) << k;
  EXPECT_EQ(t.r[30], 2.0f);
  EXPECT_EQ(t.overflow_at, -1);
  // The ramp r(k) = (k h) T of slope 2 and T = .5: y(k) = .5 (k - 1).
  tf::closed_loop_response(Poly{1}, Poly{-0.5f, 1}, 1, 0.5f, tf::InputType::ramp, 2, 0.5f, 60, t);
  for (int k = 1; k <= 60; ++k) ASSERT_EQ(t.y[k], 0.5f * static_cast<float>(k - 1)) << k;
  EXPECT_EQ(t.r[60], 60.0f);
}

TEST(ClosedLoopResponse, DivergingLoopNamesItsFirstOverflow) {
  // 1 / (z + 1E10) with K = 1: y(k) = -(1E10 + 1) y(k - 1) + r(k - 1) grows by 1E10 a step, so
  // y(4) is about 1E30 and y(5) overflows.
  tf::TimeResponse t;
  tf::closed_loop_response(Poly{1}, Poly{1E10f, 1}, 1, 1, tf::InputType::step, 1, 1, 30, t);
  EXPECT_EQ(t.overflow_at, 5);
  EXPECT_TRUE(std::isfinite(t.y[4]));
  EXPECT_FALSE(std::isfinite(t.y[5]));
}

TEST(ClosedLoopResponse, StepOfTheFixtureLoopAgreesWithDoublePrecision) {
  const Loop l = fixture_loop();
  const int L = static_cast<int>(fix("step L")[0]);
  tf::TimeResponse t;
  tf::closed_loop_response(l.num, l.den, l.N, static_cast<float>(fix("step K")[0]),
                           tf::InputType::step, static_cast<float>(fix("step h")[0]),
                           static_cast<float>(fix("loop T")[0]), L, t);
  const double s = score(Values(t.y.begin(), t.y.begin() + L + 1), fix("step y"));
  EXPECT_LE(s, agreement_limit);
  RecordProperty("score", std::to_string(s));
}

}  // namespace
