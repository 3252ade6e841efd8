// tfdesign_arith_tests.cpp - the transfer-function program's arithmetic called directly, with
// no screen: G(z) of G(s), the open loop, the closed-loop poles, the frequency and the time
// responses, the stability margins, against exact small cases and the double-precision
// fixtures beside the session tests (tests/sessions/tfdesign/reference.txt, margins.txt).
//
// [SECTION] Helpers
// [SECTION] Pulse transfer function
// [SECTION] Open loop and closed-loop poles
// [SECTION] Frequency response
// [SECTION] Time response
// [SECTION] Stability margins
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

// The data file's record: the time as k*T in 32-bit reals (9 * .1 is the real above .9, not
// .9 typed), then y(k).
TEST(ClosedLoopResponse, RecordsOfTheDataFile) {
  tf::TimeResponse t;
  tf::closed_loop_response(Poly{1}, Poly{-0.5f, 1}, 1, 1, tf::InputType::step, 1, 0.1f, 30, t);
  float record[tf::time_record_fields];
  tf::time_record(t, 0.1f, 0, record);
  EXPECT_EQ(record[0], 0.0f);
  EXPECT_EQ(record[1], 0.0f);
  tf::time_record(t, 0.1f, 2, record);
  EXPECT_EQ(record[1], 0.5f);  // y(2) of 1/(z - .5), K = 1: .5
  tf::time_record(t, 0.1f, 9, record);
  EXPECT_EQ(record[0], std::nextafter(0.9f, 1.0f));
  EXPECT_EQ(record[1], t.y[9]);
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

// [SECTION] Results at the extremes

namespace {

const Values& extreme(const std::string& name) {
  return test_support::fixture(std::string(VLM_FIXTURES) + "/tfdesign/extremes.txt", name);
}

Poly gz_of(const std::string& name, const char* key) { return poly_of(extreme(name + " " + key)); }

// Plants whose 11-term series is not accurate: the checked G(z) is the accurate one (within
// the 32-bit rounding of each coefficient and the fixture's own double rounding), shown with
// the note, where the series alone is off by far more.
class PulseTransferSubdivided : public testing::TestWithParam<const char*> {};

TEST_P(PulseTransferSubdivided, AccurateWhereTheSeriesIsNot) {
  const std::string name = GetParam();
  const int n = static_cast<int>(extreme(name + " b").size());
  const Poly b = gz_of(name, "b"), a = gz_of(name, "a");
  const float T = static_cast<float>(extreme(name + " T")[0]);
  Poly c0{}, d0{}, c{}, d{};
  tf::pulse_transfer_function(a, b, n, T, c0, d0);
  EXPECT_EQ(tf::pulse_transfer_checked(a, b, n, T, c, d), tf::GzStatus::subdivided);
  EXPECT_EQ(d[n], 1.0f);
  const double before = std::fmax(score(values(d0, 0, n - 1), extreme(name + " d")),
                                  score(values(c0, 0, n - 1), extreme(name + " c")));
  const double after = std::fmax(score(values(d, 0, n - 1), extreme(name + " d")),
                                 score(values(c, 0, n - 1), extreme(name + " c")));
  EXPECT_LE(after, 4.0);
  EXPECT_GE(before, 20.0);
  RecordProperty("scores", std::to_string(before) + " " + std::to_string(after));
}

INSTANTIATE_TEST_SUITE_P(Fixture, PulseTransferSubdivided,
                         testing::Values("fast", "lag2", "stiff3", "unstable", "integrator",
                                         "resonant", "lags8"));

// The examples of the program's documentation and the fixture's plants keep the 11-term
// series, bit for bit.
TEST(PulseTransferChecked, AccurateSeriesStandsBitForBit) {
  struct Case {
    Poly b, a;
    int n;
    float T;
  };
  std::vector<Case> cases = {{Poly{1}, Poly{1}, 1, 0.1f},
                             {Poly{0, 0}, Poly{1, 0}, 2, 1.0f},
                             {Poly{2, 3}, Poly{2, 0}, 2, 0.5f}};
  for (const char* name : {"gz3", "gz4"}) {
    cases.push_back({poly_of(fix(std::string(name) + " b")), poly_of(fix(std::string(name) + " a")),
                     static_cast<int>(fix(std::string(name) + " b").size()),
                     static_cast<float>(fix(std::string(name) + " T")[0])});
  }
  for (const Case& k : cases) {
    Poly c0{}, d0{}, c{}, d{};
    tf::pulse_transfer_function(k.a, k.b, k.n, k.T, c0, d0);
    EXPECT_EQ(tf::pulse_transfer_checked(k.a, k.b, k.n, k.T, c, d), tf::GzStatus::standard)
        << k.n << " " << k.T;
    EXPECT_EQ(c, c0);
    EXPECT_EQ(d, d0);
  }
}

// Poles e^(lambda T) from 1E-73 to 3.4E+09 (a random plant of order 5 behind T = 1.675): even
// double precision leaves c(0) wrong by a factor of 360 (1.8E+09 where long double gives
// -5.0E+06), while the 11-term series is off by far more. The numerator's uncertainty is judged
// against the accurate value, not against the series' huge one: not trustworthy.
TEST(PulseTransferChecked, NumeratorThatDoubleCannotFixIsNotTrustworthy) {
  const Poly b{1.0f, 46.5009422f, 4993.08447f, 143.792221f, 1.68580103f};
  const Poly a{3.70277357f, 8.06680584f, 1.6242336f, 1.88971257f};
  Poly c{}, d{};
  bool trustworthy = true;
  EXPECT_EQ(tf::pulse_transfer_checked(a, b, 5, 1.67516577f, c, d, &trustworthy),
            tf::GzStatus::subdivided);
  EXPECT_FALSE(trustworthy);
}

// A loop of order 5 with a close pair at .99685 +- j.0047 (a random plant behind T = .1167):
// the root finder's roots pass the backward-error threshold, but the pair comes out split into
// two real roots, .984 and 1.008, one outside the circle. The accurate roots are shown instead,
// all inside, with no claim of trust that the spread does not back.
TEST(ClosedLoopPolesChecked, StableLoopIsNotShownUnstable) {
  const Poly num{3.1252172e-09f, 1.21523598e-07f, 1.24780126e-06f, 1.61033211e-06f,
                 1.61530224e-07f};
  const Poly den{-0.00364905177f, -0.103521772f, -0.558840752f, 2.44216561f, -2.77615261f, 1};
  numeric::Vector re{}, im{}, zeta{};
  const tf::PoleReport r = tf::closed_loop_poles_checked(num, den, 5, 0.648f, re, im, zeta);
  EXPECT_EQ(r.verdict, numeric::check_recomputed);
  for (int i = 1; i <= 5; ++i) EXPECT_LT(std::hypot(re[i], im[i]), 0.998f) << i;
  bool pair = false;
  for (int i = 1; i <= 5; ++i) pair = pair || std::fabs(im[i] - 0.00472f) < 2E-4f;
  EXPECT_TRUE(pair) << "the pair near .99685 +- j.0047";
}

// T = 1E+38: 1/(s + 1) has the finite G(z) = 1/z (the series gives nan); 1/s^2 has none.
TEST(PulseTransferChecked, HugeIntervalFiniteOrRefused) {
  Poly c{}, d{};
  EXPECT_EQ(tf::pulse_transfer_checked(Poly{1}, Poly{1}, 1, 1E38f, c, d), tf::GzStatus::subdivided);
  EXPECT_EQ(c[0], 1.0f);
  EXPECT_EQ(d[0], 0.0f);
  EXPECT_EQ(tf::pulse_transfer_checked(Poly{1, 0}, Poly{0, 0}, 2, 1E38f, c, d),
            tf::GzStatus::not_finite);
  EXPECT_EQ(tf::pulse_transfer_checked(Poly{1}, Poly{-1}, 1, 100.0f, c, d),
            tf::GzStatus::not_finite);
}

// K = 1E+38 on z^2 - z + .25: the roots .5 +- j 1E+19 in closed form without overflow.
TEST(ClosedLoopPolesChecked, HugeGainOnASecondOrderLoop) {
  numeric::Vector re{}, im{}, zeta{};
  const tf::PoleReport r =
      tf::closed_loop_poles_checked(Poly{1}, Poly{0.25f, -1, 1}, 2, 1E38f, re, im, zeta);
  EXPECT_EQ(r.status, numeric::roots_converged);
  EXPECT_EQ(r.verdict, numeric::check_fine);
  EXPECT_TRUE(r.trustworthy);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(re[i], 0.5f);
    EXPECT_FLOAT_EQ(std::fabs(im[i]), 1E19f);
    EXPECT_NEAR(zeta[i], -std::log(1E19) / std::hypot(std::log(1E19), M_PI / 2), 1e-6);
  }
  EXPECT_EQ(im[2], -im[1]);
}

// A gain whose K num overflows: the polynomial scaled by a power of 2 has the same roots.
TEST(ClosedLoopPolesChecked, OverflowingCharacteristicPolynomialIsScaled) {
  numeric::Vector re{}, im{}, zeta{};
  const tf::PoleReport r =
      tf::closed_loop_poles_checked(Poly{4}, Poly{0, -1, 1}, 2, 3E38f, re, im, zeta);
  EXPECT_TRUE(r.scaled);
  EXPECT_EQ(r.verdict, numeric::check_fine);
  EXPECT_NEAR(re[1], 0.5, 1e-6);
  EXPECT_NEAR(std::fabs(im[1]) / std::sqrt(12E38), 1.0, 1e-6);
}

// Root-locus poles judged at root_locus_threshold: the quartic the root finder leaves 8.5E-04
// off is shown with its accurate roots; the documentation's examples keep their digits.
TEST(ClosedLoopPolesChecked, StricterJudgementOfTheRootLocus) {
  const Poly d = [] {
    Poly p = gz_of("quartic", "d");
    p[4] = 1;
    return p;
  }();
  const Poly c = gz_of("quartic", "c");
  const float K = static_cast<float>(extreme("quartic K")[0]);
  const Values& want_re = extreme("quartic re");
  const Values& want_im = extreme("quartic im");
  auto worst_error = [&](const numeric::Vector& re, const numeric::Vector& im) {
    double worst = 0;
    for (int i = 1; i <= 4; ++i) {
      double best = INFINITY;
      for (size_t j = 0; j < want_re.size(); ++j)
        best = std::fmin(best, std::hypot(re[i] - want_re[j], im[i] - want_im[j]));
      worst = std::fmax(worst, best);
    }
    return worst;
  };
  numeric::Vector re{}, im{}, zeta{};
  tf::closed_loop_poles(c, d, 4, K, re, im, zeta);
  EXPECT_GT(worst_error(re, im), 5e-4);
  const tf::PoleReport r = tf::closed_loop_poles_checked(c, d, 4, K, re, im, zeta);
  EXPECT_EQ(r.verdict, numeric::check_recomputed);
  EXPECT_TRUE(r.trustworthy);
  EXPECT_LE(worst_error(re, im), 2e-7);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(zeta[i], numeric::pole_zeta(re[i], im[i]));

  // z - .5 with K = 1; z^2 - z + .75; z^2 + z + .5 (the examples of the root-locus screen).
  struct Case {
    Poly num, den;
    int N;
    float K;
  };
  for (const Case& k :
       {Case{Poly{1}, Poly{-0.5f, 1}, 1, 1.0f}, Case{Poly{1}, Poly{0.5f, -1, 1}, 2, 0.25f},
        Case{Poly{0}, Poly{0.5f, 1, 1}, 2, 1.0f}}) {
    numeric::Vector re0{}, im0{}, z0{};
    tf::closed_loop_poles(k.num, k.den, k.N, k.K, re0, im0, z0);
    const tf::PoleReport s = tf::closed_loop_poles_checked(k.num, k.den, k.N, k.K, re, im, zeta);
    EXPECT_EQ(s.verdict, numeric::check_fine);
    EXPECT_EQ(re, re0);
    EXPECT_EQ(im, im0);
  }
}

// Eight equal lags 1/(s + 1)^8 at T = .1, K = 1E-3: the true closed-loop poles are inside the
// unit circle, the 32-bit coefficients place some outside: not trustworthy, for the poles and
// the time response. Eight separate poles .1 .. .8 are.
TEST(ClosedLoopPolesChecked, OrderEightClusterIsNotTrustworthy) {
  Poly c{}, d{};
  const float T = static_cast<float>(extreme("cluster8 T")[0]);
  tf::pulse_transfer_checked(gz_of("cluster8", "a"), gz_of("cluster8", "b"), 8, T, c, d);
  Poly num{}, den{};
  tf::plant_open_loop(c, d, 8, num, den);
  const float K = static_cast<float>(extreme("cluster8 K")[0]);
  for (double radius : extreme("cluster8 radius")) EXPECT_LT(radius, 1.0);
  numeric::Vector re{}, im{}, zeta{};
  const tf::PoleReport r = tf::closed_loop_poles_checked(num, den, 8, K, re, im, zeta);
  double largest = 0;
  for (int i = 1; i <= 8; ++i) largest = std::fmax(largest, std::hypot(re[i], im[i]));
  EXPECT_GT(largest, 1.0);
  EXPECT_FALSE(r.trustworthy);
  EXPECT_GE(r.spread, r.margin);
  EXPECT_FALSE(tf::loop_poles_trustworthy(num, den, 8, K));

  Poly spread{1};
  for (int k = 1; k <= 8; ++k) {
    Poly next{};
    numeric::poly_product(spread, k - 1, Poly{-0.1f * static_cast<float>(k), 1}, 1, next);
    spread = next;
  }
  EXPECT_TRUE(tf::closed_loop_poles_checked(Poly{0.001f}, spread, 8, 1, re, im, zeta).trustworthy);
  EXPECT_TRUE(tf::loop_poles_trustworthy(Poly{0.001f}, spread, 8, 1));
}

// K = 1E+35 on 1/(z - .5): magnitudes near 2E+35 and dB near 706, not 1E+30 and 600.
TEST(LoopFrequencyResponse, BeyondTheOldLimits) {
  numeric::FreqCurves f;
  numeric::FreqPoints kind{};
  const float K = static_cast<float>(extreme("bode K")[0]);
  const float w0 = static_cast<float>(extreme("bode w0")[0]);
  EXPECT_TRUE(tf::loop_frequency_response(Poly{1}, Poly{-0.5f, 1}, 1, false, K, w0, 1, f, kind));
  EXPECT_EQ(f.status, numeric::freq_ok);
  for (int i = 1; i <= numeric::freq_points; ++i) EXPECT_EQ(kind[i], numeric::freq_point_value);
  EXPECT_LE(score(Values(f.mag.begin() + 1, f.mag.end()), extreme("bode mag")), agreement_limit);
  EXPECT_LE(floored_score(f.dB, extreme("bode dB")), agreement_limit);

  // K = 3E+38: |K / (z - .5)| reaches 6E+38, beyond the largest real; its dB still fits.
  EXPECT_TRUE(
      tf::loop_frequency_response(Poly{1}, Poly{-0.5f, 1}, 1, false, 3E38f, w0, 1, f, kind));
  EXPECT_EQ(f.status, numeric::freq_magnitude_beyond_range);
  EXPECT_EQ(kind[1], numeric::freq_point_mag_overflow);
  EXPECT_EQ(f.mag[1], INFINITY);
  EXPECT_NEAR(f.dB[1], 8.6859 * std::log(3E38 / std::abs(std::polar(1.0, 0.1) - 0.5)), 1e-3);
  EXPECT_EQ(kind[57], numeric::freq_point_value);
}

// Where the true value is infinite or undefined: the kinds the data file writes as inf or nan.
TEST(LoopFrequencyResponse, PoleAndZeroOnTheCircleAreMarked) {
  numeric::FreqCurves f;
  numeric::FreqPoints kind{};
  // T w rounds to 0: z = 1 exactly, the pole of 1/(z - 1).
  tf::loop_frequency_response(Poly{1}, Poly{-1, 1}, 1, false, 1, 1E-30f, 1E-30f, f, kind);
  EXPECT_EQ(kind[1], numeric::freq_point_pole);
  EXPECT_EQ(f.mag[1], 1E30f);
  EXPECT_EQ(f.dB[1], 600.0f);
  EXPECT_TRUE(f.status & numeric::freq_pole_on_circle);
  // The data file's record there: the true values, not the stand-ins.
  float record[tf::freq_record_fields];
  tf::freq_record(f, kind, 1, record);
  EXPECT_EQ(record[0], f.w[1]);
  EXPECT_EQ(record[1], INFINITY);
  EXPECT_EQ(record[2], INFINITY);
  EXPECT_TRUE(std::isnan(record[3]));
  // A zero numerator: N = 0 everywhere.
  tf::loop_frequency_response(Poly{0}, Poly{-0.5f, 1}, 1, false, 1, 1, 1, f, kind);
  EXPECT_EQ(kind[30], numeric::freq_point_zero);
  EXPECT_EQ(f.dB[30], -600.0f);
  tf::freq_record(f, kind, 30, record);
  EXPECT_EQ(record[1], 0.0f);
  EXPECT_EQ(record[2], -INFINITY);
  EXPECT_TRUE(std::isnan(record[3]));
  // (z - 1)/(z - 1) at z = 1: undefined.
  tf::loop_frequency_response(Poly{-1, 1}, Poly{-1, 1}, 1, false, 1, 1E-30f, 1E-30f, f, kind);
  EXPECT_EQ(kind[1], numeric::freq_point_undefined);
  tf::freq_record(f, kind, 1, record);
  EXPECT_TRUE(std::isnan(record[1]) && std::isnan(record[2]) && std::isnan(record[3]));
  // Next to the pole (T w = 1E-38) the true magnitude 1E+38, no mark.
  tf::loop_frequency_response(Poly{1}, Poly{-1, 1}, 1, false, 1, 1E-38f, 1, f, kind);
  EXPECT_EQ(kind[1], numeric::freq_point_value);
  EXPECT_NEAR(f.mag[1] / 1E38, 1.0, 1e-6);
  tf::freq_record(f, kind, 1, record);
  EXPECT_EQ(record[1], f.mag[1]);
  EXPECT_EQ(record[3], f.ph[1]);
}

// [SECTION] Stability margins

// L(z) = K/(z - a): |L| = 1 where |z - a| = K, cos(w T) = (1 + a^2 - K^2)/(2a), and L is real
// and negative only at z = -1, L(-1) = -K/(1 + a).
TEST(LoopMargins, FirstOrderLoopInClosedForm) {
  const double deg = 180 / 3.14159265358979323846;
  struct {
    float a, K, T;
  } const cases[] = {{0.5f, 1, 1}, {0.5f, 0.75f, 0.1f}, {-0.25f, 1, 2}};
  for (const auto& c : cases) {
    const tf::Margins m = tf::loop_margins(Poly{c.K}, Poly{-c.a, 1}, 1, 1, c.T);
    const double theta = std::acos((1.0 + c.a * c.a - c.K * c.K) / (2.0 * c.a));
    const std::complex<double> z = std::polar(1.0, theta);
    EXPECT_NEAR(m.gain_crossover, theta / c.T, 1e-12 * theta / c.T) << c.a << " " << c.K;
    EXPECT_NEAR(m.phase_margin, 180 - std::arg(z - static_cast<double>(c.a)) * deg, 1e-10);
    EXPECT_NEAR(m.phase_crossover, 3.14159265358979323846 / c.T, 1e-12 / c.T);
    EXPECT_NEAR(m.gain_margin, (1.0 + c.a) / c.K, 1e-13);
  }
}

TEST(LoopMargins, NoCrossingIsNoMargin) {
  // |L| = .2/|z - .5| stays below 1: no gain crossover; the phase crossover at z = -1.
  tf::Margins m = tf::loop_margins(Poly{0.2f}, Poly{-0.5f, 1}, 1, 1, 1);
  EXPECT_TRUE(std::isnan(m.phase_margin) && std::isnan(m.gain_crossover));
  EXPECT_NEAR(m.gain_margin, 1.5 / static_cast<double>(0.2f), 1e-12);
  // A negative gain: L(-1) = 1/3 > 0 and L is real nowhere else but at w = 0: no phase
  // crossover, so no gain margin.
  m = tf::loop_margins(Poly{1}, Poly{-0.5f, 1}, 1, -0.5f, 1);
  EXPECT_TRUE(std::isnan(m.gain_margin) && std::isnan(m.phase_crossover));
  // A pole at z = -1: L is infinite there, no crossover, though its phase is 180 degrees.
  m = tf::loop_margins(Poly{0.5f}, Poly{1, 1}, 1, 1, 1);
  EXPECT_TRUE(std::isnan(m.gain_margin)) << m.gain_margin;
  EXPECT_NEAR(m.gain_crossover, 2 * std::acos(0.25), 1e-12);  // |z + 1| = 2 cos(w/2) = .5
  // Coefficients that are not finite: no margins at all.
  m = tf::loop_margins(Poly{INFINITY}, Poly{-0.5f, 1}, 1, 1, 1);
  EXPECT_TRUE(std::isnan(m.gain_margin) && std::isnan(m.phase_margin));
}

// A polynomial of the fixture (highest power first) as the program's Poly (ascending), and
// the order; monic ones without their leading 1 counted in the order.
Poly ascending(const Values& v) {
  Poly p{};
  for (size_t i = 0; i < v.size(); ++i) p[i] = static_cast<float>(v[v.size() - 1 - i]);
  return p;
}

// The margins of each loop of margins.txt, from its 32-bit G(z) (the program's own G(z) of
// G(s)) and D(z), against the control package's margin() in double.
TEST(LoopMargins, AgreeWithTheReferenceMarginsToOnePartIn1E4) {
  const std::string path = std::string(VLM_FIXTURES) + "/tfdesign/margins.txt";
  const test_support::Reference ref = test_support::load_reference(path);
  int cases = 0;
  for (const auto& [name, values] : ref) {
    if (name.size() < 3 || name.compare(name.size() - 3, 3, " gm") != 0) continue;
    const std::string c = name.substr(0, name.size() - 3);
    const auto item = [&](const char* key) { return test_support::item(ref, c + " " + key); };
    ++cases;
    const Values num = item("num"), den = item("den"), cnum = item("cnum"), cden = item("cden");
    const int n = static_cast<int>(den.size()) - 1;
    const float T = static_cast<float>(item("T")[0]), K = static_cast<float>(item("K")[0]);
    Poly gc = ascending(num), gd = ascending(den);
    if (item("gs")[0] == 1) {
      const Poly as = gc, bs = gd;
      ASSERT_NE(tf::pulse_transfer_checked(as, bs, n, T, gc, gd), tf::GzStatus::not_finite) << c;
    }
    Poly lnum{}, lden{};
    int N = n;
    if (cden.empty()) {
      tf::plant_open_loop(gc, gd, n, lnum, lden);
    } else {
      const int m = static_cast<int>(cden.size()) - 1;
      tf::open_loop(gc, gd, n, ascending(cnum), ascending(cden), m, lnum, lden);
      N = n + m;
    }
    const tf::Margins got = tf::loop_margins(lnum, lden, N, K, T);
    const std::pair<const char*, double> results[] = {{"gm", got.gain_margin},
                                                      {"pm", got.phase_margin},
                                                      {"wpc", got.phase_crossover},
                                                      {"wgc", got.gain_crossover}};
    for (const auto& [key, value] : results) {
      const Values& want = item(key);
      if (want.empty()) {
        EXPECT_TRUE(std::isnan(value)) << c << " " << key << ": none expected, got " << value;
      } else {
        EXPECT_NEAR(value, want[0], 1E-4 * std::fabs(want[0])) << c << " " << key;
      }
    }
  }
  EXPECT_GE(cases, 1) << "no cases in " << path;
}

}  // namespace
