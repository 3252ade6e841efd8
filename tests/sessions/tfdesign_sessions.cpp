// tfdesign_sessions.cpp - the dialogues of the transfer-function program vlm37, run headless:
// G(z) from G(s), plant and controller entry with their checks and limits, root locus points,
// open- and closed-loop frequency responses, closed-loop time responses with their listings
// and data files, and agreement with the double-precision reference fixture.
//
// [SECTION] Script pieces and readers
// [SECTION] G(z) from G(s)
// [SECTION] Plant and controller entry
// [SECTION] Root locus
// [SECTION] Frequency response
// [SECTION] Time response, listing and data file
// [SECTION] Agreement with the reference fixture
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/session.h"
#include "support/test_support.h"

namespace {

using session::expect_blank;
using session::expect_rows;
using session::item_text;
using session::key;
using session::records;
using session::rest;
using session::Result;
using session::snap;
using session::text_at;
using session::values_after_equals;
using test_support::score;
using Strings = std::vector<std::string>;

size_t line_count(const std::string& file) { return records(file).size(); }

// [SECTION] Script pieces and readers

// The loop diagram's Continue: every session starts with it.
const std::string start = key("1");

Strings with_order(const Strings& g1, const Strings& g2, size_t order) {
  Strings v{std::to_string(order)};
  v.insert(v.end(), g1.begin(), g1.end());
  v.insert(v.end(), g2.begin(), g2.end());
  return v;
}

// Item 2: order, d(0..n-1), c(0..n-1), No to the correction, T, Continue.
std::string plant_z(const Strings& d, const Strings& c, const std::string& T) {
  return key("2") + session::answers(with_order(d, c, d.size())) + key("1") +
         session::answers({T}) + key("1");
}

// Item 1: order, b, a, No, T, Continue, then the Continue under G(z).
std::string plant_s(const Strings& b, const Strings& a, const std::string& T) {
  return key("1") + session::answers(with_order(b, a, b.size())) + key("1") +
         session::answers({T}) + key("1") + key("1");
}

// Item 3, not a simple gain: order, q(0..m-1), p(0..m), No.
std::string controller(const Strings& q, const Strings& p) {
  return key("3") + key("2") + session::answers(with_order(q, p, q.size())) + key("1");
}

// Item 6 up to its results menu.
std::string time_response(const std::string& K, bool ramp, const std::string& h, int points) {
  return key("6") + session::answers({K}) + key(ramp ? "2" : "1") + session::answers({h}) +
         key(std::to_string(points / 30));
}

// Items 5 and 7 up to the first results menu.
std::string frequency(int item, const std::string& K, const std::string& w0) {
  return key(std::to_string(item)) + session::answers({K}) + session::answers({w0});
}

// "Write Data File" from a results menu whose file item is key k: name, Continue.
std::string data_file(const std::string& k, const std::string& name) {
  return key(k) + session::answers({name}) + key("1");
}

// One threshold for the agreements in this file: 7 printed digits are worth about 4.2 units
// (5E-7 / 1.19E-7); the rest is the 32-bit arithmetic of 11 series terms and recursions
// (the cases here score 9 at most).
constexpr double agreement_limit = 32;

// [SECTION] G(z) from G(s)

struct GzCase {
  const char* name;
  Strings b, a;
  const char* T;
  std::vector<double> d, c;  // d(0..n-1), c(0..n-1)
};

void PrintTo(const GzCase& c, std::ostream* os) { *os << c.name; }

class PulseTransfer : public testing::TestWithParam<GzCase> {};

// The G(z) screen: d(i) at rows 12 + i, "and" at 12 + n, c(i) at 13 + n + i.
TEST_P(PulseTransfer, CoefficientsOnTheGzScreen) {
  const GzCase& g = GetParam();
  int n = static_cast<int>(g.b.size());
  std::string script = start + key("1") + session::answers(with_order(g.b, g.a, g.b.size())) +
                       key("1") + session::answers({g.T}) + key("1") + snap("gz");
  Result r = session::run("vlm37", script);
  ASSERT_EQ(r.status, 3) << r.err;
  std::string gz = r.snap("gz");
  expect_rows(gz, {{4, 5, "    The pulse transfer function G(z) is"},
                   {11, 5, "   where"},
                   {12 + n, 5, "   and"},
                   {2 * n + 14, 5, "   The plant is now specified until you change it"}});
  EXPECT_EQ(item_text(gz, 2 * n + 16, 10), "Continue");
  std::vector<double> d, c;
  for (int i = 0; i < n; ++i) {
    std::string drow = text_at(gz, 12 + i, 5);
    std::string crow = text_at(gz, 13 + n + i, 5);
    EXPECT_EQ(drow.substr(0, 16), "          d( " + std::to_string(i) + " )") << drow;
    EXPECT_EQ(crow.substr(0, 16), "          c( " + std::to_string(i) + " )") << crow;
    d.push_back(values_after_equals(drow).at(0));
    c.push_back(values_after_equals(crow).at(0));
  }
  EXPECT_LE(score(d, g.d), agreement_limit) << text_at(gz, 12, 5);
  EXPECT_LE(score(c, g.c), agreement_limit) << text_at(gz, 13 + n, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Plants, PulseTransfer,
    testing::Values(GzCase{"FirstOrderLag", {"1"}, {"1"}, ".1", {-0.9048374}, {0.0951626}},
                    GzCase{"DoubleIntegrator", {"0", "0"}, {"1", "0"}, "1", {1, -2}, {0.5, 0.5}},
                    GzCase{"TwoLags",
                           {"2", "3"},
                           {"2", "0"},
                           ".5",
                           {0.2231302, -0.9744101},
                           {0.0939019, 0.1548181}}),
    [](const testing::TestParamInfo<GzCase>& info) { return info.param.name; });

TEST(PulseTransferScreens, DoubleIntegratorIsExact) {
  Result r = session::run("vlm37", start + key("1") + session::answers({"2", "0", "0", "1", "0"}) +
                                       key("1") + session::answers({"1"}) + key("1") + snap("gz"));
  std::string gz = r.snap("gz");
  expect_rows(gz, {{12, 5, "          d( 0 ) =  1"},
                   {13, 5, "          d( 1 ) = -2"},
                   {15, 5, "          c( 0 ) =  .5"},
                   {16, 5, "          c( 1 ) =  .5"}});
}

// The T question after "No": rows 2n + 15..2n + 18 cleared, T at 2n + 16, asked again while
// not above 0 with nothing of the refused answers left, the closing line at 2n + 18.
TEST(PulseTransferScreens, SamplingIntervalAskedAgainInPlace) {
  Result r =
      session::run("vlm37", start + key("1") + session::answers({"1", "1", "1"}) + key("1") +
                                session::answers({"0", "-2", "abc", "-.5", ".25"}) + snap("t"));
  std::string t = r.snap("t");
  expect_rows(t, {{16, 5, "   Want to correct them?"},
                  {18, 5, "   Input the sampling interval T in sec. .25"},
                  {19, 3, ""},
                  {20, 5, "   The plant is now specified until you change it."}});
  EXPECT_EQ(item_text(t, 28, 10), "Continue");
}

// After item 1 the analyses run without their guard and a controller entered before is gone:
// the root locus of 1/(s + 1) with T = .1 has one pole, at .9048374 - K * .0951626.
TEST(PulseTransferScreens, ReplacesPlantAndController) {
  Result r = session::run("vlm37",
                          start + plant_z({"-.5"}, {"1"}, "1") + controller({"-1"}, {"-.5", "1"}) +
                              plant_s({"1"}, {"1"}, ".1") + key("4") + session::answers({"1"}));
  ASSERT_EQ(r.status, 3) << r.err;
  expect_rows(r.end_screen, {{9, 5, "   The roots for a gain K =  1  are"}});
  std::vector<double> root = values_after_equals(text_at(r.end_screen, 11, 6));
  ASSERT_EQ(root.size(), 3u);
  EXPECT_NEAR(root[0], 0.9048374 - 0.0951626, 1e-6);
  expect_rows(
      r.end_screen,
      {{12, 6, ""},
       {13, 5, "   If you attempted to cancel a pole and did not explicitly cancel it in"}});
}

// Orders 7 and 8: the G(s) entry takes one group per page and the G(z) screen shows c on a
// second page, so every prompt and answer stays above the last row.
TEST(PulseTransferScreens, OrderEightIsPaged) {
  Strings b{"1", "0", "0", "0", "0", "0", "0", "0"};
  Strings a{"1", "0", "0", "0", "0", "0", "0", "0"};
  std::string script = start + key("1") + session::answers({"8"}) + session::answers(b) +
                       snap("b") + key("1") + session::answers(a) + snap("a") + snap("check1") +
                       key("1") + snap("check2") + key("1") + session::answers({".1"}) + snap("t") +
                       key("1") + snap("gz1") + key("1") + snap("gz2");
  Result r = session::run("vlm37", script);
  ASSERT_EQ(r.status, 3) << r.err;
  std::string page_b = r.snap("b");
  expect_rows(page_b, {{10, 5, "   Input the plant order n 8"},
                       {12, 5, "   Input the denominator coefficients"},
                       {20, 12, "          b( 7 ) =  0"}});
  EXPECT_EQ(item_text(page_b, 28, 10), "Continue");
  std::string page_a = r.snap("a");
  expect_rows(page_a, {{3, 5, "   The plant s-domain transfer function is of the form"},
                       {12, 5, "   Check the denominator coefficients"}});
  std::string check2 = r.snap("check2");
  expect_rows(check2, {{12, 5, "   Check the numerator coefficients"},
                       {13, 12, "          a( 0 ) =  1"},
                       {20, 12, "          a( 7 ) =  0"},
                       {21, 5, "   Want to correct them?"}});
  EXPECT_EQ(item_text(check2, 23, 10), "No");
  std::string t = r.snap("t");
  expect_rows(t, {{23, 5, "   Input the sampling interval T in sec. .1"},
                  {25, 5, "   The plant is now specified until you change it."}});
  // The note of G(z) on both pages, under d and under c; the closing line under the note.
  const std::string note = "Not trustworthy: even double precision does not fix these digits.";
  std::string gz1 = r.snap("gz1");
  EXPECT_EQ(text_at(gz1, 19, 5).substr(0, 18), "          d( 7 ) =");
  expect_rows(gz1, {{21, 8, note}});
  EXPECT_EQ(item_text(gz1, 28, 10), "Continue");
  std::string gz2 = r.snap("gz2");
  expect_rows(gz2, {{4, 5, "    The pulse transfer function G(z) is"}, {12, 5, "   and"}});
  EXPECT_EQ(text_at(gz2, 20, 5).substr(0, 18), "          c( 7 ) =");
  expect_rows(gz2, {{21, 8, note}, {23, 5, "   The plant is now specified until you change it"}});
  EXPECT_EQ(item_text(gz2, 25, 10), "Continue");
}

// [SECTION] Plant and controller entry

// Orders that are not whole or not above 0 bring the prompt back at row 10 with nothing else
// written; orders above the store are refused with a reason on row 11.
struct OrderCase {
  const char* name;
  const char* typed;
  const char* row11;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class PlantOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(PlantOrder, AskedAgainAtRowTen) {
  const OrderCase& c = GetParam();
  Result r = session::run("vlm37", start + key("2") + session::answers({c.typed}) + snap("again"));
  std::string again = r.snap("again");
  expect_rows(again, {{3, 5, "   The plant pulse transfer function is of the form"},
                      {10, 5, "   Input the plant order n"},
                      {11, 3, c.row11}});
  expect_blank(again, 12, 29);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, PlantOrder,
    testing::Values(OrderCase{"Fraction", "2.5", ""}, OrderCase{"Negative", "-1", ""},
                    OrderCase{"Zero", "0", ""},
                    OrderCase{"AboveStore", "9", "     The plant order can be at most 8."}),
    [](const testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

TEST(PlantEntry, CheckListingAndRows) {
  Result r = session::run("vlm37", start + key("2") +
                                       session::answers({"2", "-.250000000000000000000000000000",
                                                         "1.5", "3", "1E-08"}) +
                                       snap("check"));
  std::string check = r.snap("check");
  expect_rows(check, {{10, 5, "   Input the plant order n 2"},
                      {12, 5, "   Check the denominator coefficients"},
                      {13, 12, "          d( 0 ) = -.25"},
                      {14, 12, "          d( 1 ) =  1.5"},
                      {15, 5, "   Check the numerator coefficients"},
                      {16, 12, "          c( 0 ) =  3"},
                      {17, 12, "          c( 1 ) =  1E-08"},
                      {18, 5, "   Want to correct them?"}});
  EXPECT_EQ(item_text(check, 20, 10), "No");
  EXPECT_EQ(item_text(check, 20, 30), "Yes");
}

// "Yes" to the correction blanks rows 10 to 28 under the header and asks for the order again.
TEST(PlantEntry, CorrectionStartsAgainUnderTheHeader) {
  Result r = session::run(
      "vlm37", start + key("2") + session::answers({"1", "2", "3"}) + key("2") + snap("again"));
  std::string again = r.snap("again");
  expect_rows(again, {{8, 5, "              z^(n) + d(n-1)*z^(n-1) +...+ d(1)*z + d(0)"},
                      {10, 5, "   Input the plant order n"}});
  expect_blank(again, 11, 29);
}

// The T question and the closing line stand two and four rows under the correction question
// while that stays above the Continue at row 28 (orders up to 4); for orders 5 and 6 they would
// run into it, so they go on a fresh page under the form header, at rows 10 and 12.
struct TailCase {
  const char* item;
  int order;
  int T_row;
  const char* header_row3;
};

void PrintTo(const TailCase& c, std::ostream* os) {
  *os << "item " << c.item << " order " << c.order;
}

class SamplingIntervalRows : public testing::TestWithParam<TailCase> {};

TEST_P(SamplingIntervalRows, NothingMeetsTheContinue) {
  const TailCase& c = GetParam();
  Strings zeros(2 * c.order, "0");
  zeros.insert(zeros.begin(), std::to_string(c.order));
  Result r = session::run("vlm37", start + key(c.item) + session::answers(zeros) + key("1") +
                                       session::answers({".1"}) + snap("t"));
  std::string t = r.snap("t");
  expect_rows(t, {{3, 5, c.header_row3},
                  {c.T_row, 5, "   Input the sampling interval T in sec. .1"},
                  {c.T_row + 2, 5, "   The plant is now specified until you change it."}});
  EXPECT_EQ(item_text(t, 28, 10), "Continue");
  // Row 30 lies on the frame's lower edge and band: no text there.
  std::string band;
  for (int i = 3; i <= 78; ++i) band += "\u2591";
  EXPECT_EQ(session::cells(t, 30, 3, 78), band);
  if (c.T_row != 10) {
    expect_rows(t, {{c.T_row - 2, 5, "   Want to correct them?"}});
  }
}

const char* plant_row3 = "   The plant pulse transfer function is of the form";
const char* gs_row3 = "   The plant s-domain transfer function is of the form";

INSTANTIATE_TEST_SUITE_P(Orders, SamplingIntervalRows,
                         testing::Values(TailCase{"2", 4, 24, plant_row3},
                                         TailCase{"2", 5, 10, plant_row3},
                                         TailCase{"2", 6, 10, plant_row3},
                                         TailCase{"1", 4, 24, gs_row3},
                                         TailCase{"1", 6, 10, gs_row3}));

// The open loop is seen through the characteristic polynomial open_den + K open_num.
// Plant 1/(z - .5), controller (z - .5)/(z - 1): open_den = (.5, -1.5, 1), open_num =
// (-.5, 1, 0); K = 2 gives z^2 + .5z - .5 = (z + 1)(z - .5).
TEST(ControllerEntry, CascadeOpenLoop) {
  Result r = session::run("vlm37", start + plant_z({"-.5"}, {"1"}, "1") +
                                       controller({"-1"}, {"-.5", "1"}) + key("4") +
                                       session::answers({"2"}));
  ASSERT_EQ(r.status, 3) << r.err;
  expect_rows(r.end_screen, {{11, 6, "  Re( 1 ) = -1   Im( 1 ) =  0   zeta( 1 )= 1"},
                             {12, 6, "  Re( 2 ) =  .5   Im( 2 ) =  0   zeta( 2 )= 1"}});
}

// A simple gain, or a new plant, leaves D(z) = 1: one pole at .5 - K.
TEST(ControllerEntry, SimpleGainAndNewPlantDropTheController) {
  for (const std::string& reset : {key("3") + key("1"), plant_z({"-.5"}, {"1"}, "1")}) {
    Result r = session::run("vlm37", start + plant_z({"-.5"}, {"1"}, "1") +
                                         controller({"-1"}, {"-.5", "1"}) + reset + key("4") +
                                         session::answers({"1"}));
    ASSERT_EQ(r.status, 3) << r.err;
    expect_rows(r.end_screen,
                {{11, 6, "  Re( 1 ) = -.5   Im( 1 ) =  0   zeta( 1 )= 1"}, {12, 6, ""}});
  }
}

TEST(ControllerEntry, CheckListingAndCorrection) {
  Result r = session::run("vlm37", start + plant_z({"-.5"}, {"1"}, "1") + key("3") + snap("gain") +
                                       key("2") + session::answers({"1", "-1", "-.5", "1"}) +
                                       snap("check") + key("2") + snap("again"));
  std::string gain = r.snap("gain");
  expect_rows(gain, {{4, 5, "   Is the controller a simple gain?"}});
  EXPECT_EQ(item_text(gain, 6, 10), "Yes");
  EXPECT_EQ(item_text(gain, 6, 30), "No");
  std::string check = r.snap("check");
  expect_rows(check, {{5, 5, "             K*[p(m)*z^(m) +...+ p(1)*z + p(0)]"},
                      {13, 12, "          q( 0 ) = -1"},
                      {14, 5, "   Check the numerator coefficients"},
                      {15, 12, "          p( 0 ) = -.5"},
                      {16, 12, "          p( 1 ) =  1"},
                      {17, 5, "   Want to correct them?"}});
  EXPECT_EQ(item_text(check, 19, 10), "No");
  EXPECT_EQ(item_text(check, 19, 30), "Yes");
  std::string again = r.snap("again");
  expect_rows(again, {{6, 5, "      D(z) = __________________________________________"},
                      {10, 5, "   Input the controller order m"}});
  expect_blank(again, 11, 29);
}

// Plant and controller together fill at most the store of order 8.
TEST(ControllerEntry, OrderLimitsOfTheStore) {
  Result r =
      session::run("vlm37", start + plant_z({"0", "0", "0"}, {"1", "0", "0"}, "1") + key("3") +
                                key("2") + session::answers({"6"}) + snap("refused") +
                                session::answers({"5"}) + snap("accepted"));
  std::string refused = r.snap("refused");
  expect_rows(refused,
              {{10, 5, "   Input the controller order m"},
               {11, 5, "   With a plant of order 3 the controller order can be at most 5."}});
  std::string accepted = r.snap("accepted");
  expect_rows(
      accepted,
      {{10, 5, "   Input the controller order m 5"}, {11, 3, ""}, {13, 12, "          q( 0 ) ="}});

  // Order 8 is paged: a Continue after the d entries and after the d check.
  std::string zeros = session::answers(Strings(8, "0"));
  Result full =
      session::run("vlm37", start + key("2") + session::answers({"8"}) + zeros + key("1") + zeros +
                                key("1") + key("1") + session::answers({"1"}) + key("1") +
                                key("3") + key("2") + snap("full"));
  std::string screen = full.snap("full");
  expect_rows(screen, {{10, 5, "   The plant has order 8, the largest the program holds, so no"},
                       {11, 5, "   controller can be added: the loop stays K*G(z)."}});
  EXPECT_EQ(item_text(screen, 14, 10), "Continue");
}

// A controller of order 7 on a first-order plant: q on one page, p(0..7) on the next with the
// question under it.
TEST(ControllerEntry, OrderSevenIsPaged) {
  Strings q{"0", "0", "0", "0", "0", "0", "0"};
  Strings p{"1", "0", "0", "0", "0", "0", "0", "0"};
  Result r = session::run("vlm37", start + plant_z({"-.5"}, {"1"}, "1") + key("3") + key("2") +
                                       session::answers({"7"}) + session::answers(q) + snap("q") +
                                       key("1") + session::answers(p) + key("1") + snap("check") +
                                       key("1") + key("4") + session::answers({"1"}));
  ASSERT_EQ(r.status, 3) << r.err;
  expect_rows(r.snap("q"), {{19, 12, "          q( 6 ) =  0"}});
  std::string check = r.snap("check");
  expect_rows(check, {{12, 5, "   Check the numerator coefficients"},
                      {20, 12, "          p( 7 ) =  0"},
                      {21, 5, "   Want to correct them?"}});
  // Open loop 1/(z^7 (z - .5)) with K = 1: ce = z^8 - .5 z^7 + 1, eight roots listed.
  expect_rows(r.end_screen, {{9, 5, "   The roots for a gain K =  1  are"}});
  EXPECT_NE(text_at(r.end_screen, 18, 6), "");
  expect_rows(
      r.end_screen,
      {{20, 5, "   If you attempted to cancel a pole and did not explicitly cancel it in"}});
}

// [SECTION] Root locus

struct RootCase {
  const char* name;
  Strings d, c;
  const char* K;
  std::vector<double> re, im, zeta;  // in the root finder's order
};

void PrintTo(const RootCase& c, std::ostream* os) { *os << c.name; }

class RootLocus : public testing::TestWithParam<RootCase> {};

TEST_P(RootLocus, RootsAndDampingRatios) {
  const RootCase& c = GetParam();
  int N = static_cast<int>(c.d.size());
  Result r =
      session::run("vlm37", start + plant_z(c.d, c.c, "1") + key("4") + session::answers({c.K}));
  ASSERT_EQ(r.status, 3) << r.err;
  const std::string& s = r.end_screen;
  expect_rows(s, {{3, 5, "   This segment evaluates points on the root locus for gain K"},
                  {7, 5, "   Please wait, I'm calculating the roots."}});
  for (int i = 1; i <= N; ++i) {
    std::string row = text_at(s, 10 + i, 6);
    std::string index = std::to_string(i);
    EXPECT_EQ(row.substr(0, 12), "  Re( " + index + " ) = ") << row;
    std::vector<double> v = values_after_equals(row);
    ASSERT_EQ(v.size(), 3u) << row;
    EXPECT_NEAR(v[0], c.re[i - 1], 2e-6) << row;
    EXPECT_NEAR(v[1], c.im[i - 1], 2e-6) << row;
    EXPECT_NEAR(v[2], c.zeta[i - 1], 1e-4) << row;
  }
  expect_rows(
      s, {{11 + N, 3, ""},
          {12 + N, 5, "   If you attempted to cancel a pole and did not explicitly cancel it in"},
          {13 + N, 5, "   your input data it will appear in this list of roots."},
          {15 + N, 5, "   Change the gain and do again?"}});
  EXPECT_EQ(item_text(s, 17 + N, 10), "Yes");
  EXPECT_EQ(item_text(s, 17 + N, 30), "No");
}

INSTANTIATE_TEST_SUITE_P(
    Loops, RootLocus,
    testing::Values(
        RootCase{"RealPole", {"-.5"}, {"1"}, "1", {-0.5}, {0}, {1}},
        // ce = z^2 - z + .75: .5 -+ j.7071068, r = .8660, theta = .9553.
        RootCase{"ComplexPair",
                 {".5", "-1"},
                 {"1", "0"},
                 ".25",
                 {0.5, 0.5},
                 {-0.7071068, 0.7071068},
                 {0.1489, 0.1489}},
        // -.5 +- j.5: the angle is folded to arctan(1) = .7854, not 2.356.
        RootCase{"LeftHalfPlane",
                 {".5", "1"},
                 {"0", "0"},
                 "1",
                 {-0.5, -0.5},
                 {-0.5, 0.5},
                 {0.4037, 0.4037}},
        // +-j.5 on the imaginary axis: theta is the limit pi/2.
        RootCase{
            "ImaginaryAxis", {".25", "0"}, {"0", "0"}, "1", {0, 0}, {-0.5, 0.5}, {0.4037, 0.4037}},
        // A negative gain is accepted: ce = z - 1.5, outside the unit circle, still zeta 1.
        RootCase{"NegativeGain", {"-.5"}, {"1"}, "-1", {1.5}, {0}, {1}}),
    [](const testing::TestParamInfo<RootCase>& info) { return info.param.name; });

TEST(RootLocusScreens, ZeroGainAskedAgainAndGainAfterGain) {
  Result r = session::run("vlm37", start + plant_z({"-.5"}, {"1"}, "1") + key("4") +
                                       session::answers({"0"}) + snap("zero") +
                                       session::answers({"1"}) + key("1") + snap("again") +
                                       session::answers({"3"}) + key("2") + snap("menu"));
  std::string zero = r.snap("zero");
  expect_rows(zero, {{5, 9, "   Input the  controller gain parameter K"}, {6, 3, ""}});
  std::string again = r.snap("again");
  expect_rows(again, {{3, 5, "   This segment evaluates points on the root locus for gain K"},
                      {5, 9, "   Input the  controller gain parameter K"},
                      {11, 3, ""}});
  expect_rows(r.snap("menu"), {{4, 5, "            TRANSFER FUNCTION DESIGN MENU"}});
}

// z^3 + 1E28 defeats the Newton iteration in 32-bit reals: the list says so.
TEST(RootLocusScreens, BestEstimatesOfTheRootFinderAreMended) {
  // z^3 + 1E28: the root finder ends on best estimates; the accurate roots are shown, with
  // the note.
  Result r = session::run("vlm37", start + plant_z({"1E28", "0", "0"}, {"1", "0", "0"}, "1") +
                                       key("4") + session::answers({"1"}));
  ASSERT_EQ(r.status, 3) << r.err;
  expect_rows(
      r.end_screen,
      {{15, 5, "   If you attempted to cancel a pole and did not explicitly cancel it in"}});
  // Under the list's closing lines, above the question.
  expect_rows(r.end_screen,
              {{18, 8, "Recomputed by a more accurate method: the standard one lost accuracy."},
               {20, 5, "   Change the gain and do again?"}});
}

// [SECTION] Frequency response

TEST(FrequencyResponse, ListingPagesAndTheirMenu) {
  Result r = session::run("vlm37", start + plant_z({"-.5"}, {"1"}, "1") + frequency(5, "1", "1") +
                                       key("2") + snap("page1") + key("1") + snap("page2"));
  ASSERT_EQ(r.status, 3) << r.err;
  std::string p1 = r.snap("page1");
  std::string p2 = r.snap("page2");
  const char* page1_w[] = {"1", "1.2", "1.4", "1.6", "1.8", "2", "2.5", "3",
                           "4", "5",   "6",   "7",   "8",   "9", "10"};
  const char* page2_w[] = {"10", "12", "14", "16", "18", "20", "25", "30",
                           "40", "50", "60", "70", "80", "90", "100"};
  for (int j = 0; j < 15; ++j) {
    EXPECT_DOUBLE_EQ(std::strtod(session::cells(p1, 9 + j, 15, 27).c_str(), nullptr),
                     std::atof(page1_w[j]));
    EXPECT_DOUBLE_EQ(std::strtod(session::cells(p2, 9 + j, 15, 27).c_str(), nullptr),
                     std::atof(page2_w[j]));
  }
  for (const std::string& page : {p1, p2}) {
    expect_rows(page, {{4, 20, "Open-Loop Frequency Response"},
                       {6, 5, "   THE GAIN IS 1"},
                       {8, 10, "          rad/sec      Mag           dB          Phase"},
                       {24, 3, ""}});
  }
  // |1/(e^j - .5)| = 1/.8424 = 1.1870 at w = 1 (T = 1), in the picture "  ####.####  ".
  EXPECT_EQ(session::cells(p1, 9, 15, 40), "     1.0000       1.1870  ");
  double D = std::hypot(std::cos(1.0) - 0.5, std::sin(1.0));
  EXPECT_NEAR(std::strtod(session::cells(p1, 9, 41, 53).c_str(), nullptr), 8.6859 * std::log(1 / D),
              2e-4);
  EXPECT_NEAR(std::strtod(session::cells(p1, 9, 54, 66).c_str(), nullptr),
              -std::atan2(std::sin(1.0), std::cos(1.0) - 0.5) * 57.296, 2e-4);
  EXPECT_EQ(session::cells(p1, 23, 15, 27), "    10.0000  ");
  EXPECT_EQ(session::cells(p2, 9, 15, 66), session::cells(p1, 23, 15, 66));
  EXPECT_EQ(item_text(p1, 28, 10), "Continue");
  expect_rows(p2, {{26, 5, "   Do you want to see a plot, quit or new gain or decades?"}});
  EXPECT_EQ(item_text(p2, 28, 8), "See Plot");
  EXPECT_EQ(item_text(p2, 28, 22), "Write Data File");
  EXPECT_EQ(item_text(p2, 28, 43), "New Gain or Decades");
  EXPECT_EQ(item_text(p2, 28, 68), "Quit");
}

// The closed loop of 1/(z - .5) with K = 1 is 1/(z + .5): |1/(e^j + .5)| = .7474 at w = 1.
// "Write Data File" under page 2 returns to the closed-loop first results menu.
TEST(FrequencyResponse, ClosedLoopFileAndReturnPoint) {
  Result r = session::run("vlm37", start + plant_z({"-.5"}, {"1"}, "1") + frequency(7, "1", "1") +
                                       snap("first") + key("2") + key("1") + data_file("2", "cl") +
                                       snap("back"));
  ASSERT_EQ(r.status, 3) << r.err;
  std::string first = r.snap("first");
  expect_rows(first,
              {{5, 5, "   This segment evaluates closed-loop frequency response."},
               {6, 5, "   The frequency response is calculated over two decades in frequency."},
               {8, 10, "   Input the controller gain K  1"},
               {10, 5, "   Input the lower end of the first decade in rad/sec"},
               {12, 10, "   For example 1,10,100,etc.   1"},
               {14, 5, "   Please wait, the frequency response is being calculated"},
               {16, 5, "   Do you want to see a plot, numerical data or quit?"}});
  EXPECT_EQ(item_text(first, 18, 10), "See Plot");
  EXPECT_EQ(item_text(first, 18, 24), "Numerical Data");
  EXPECT_EQ(item_text(first, 18, 44), "Write Data File");
  EXPECT_EQ(item_text(first, 18, 65), "Quit");
  std::string back = r.snap("back");
  expect_rows(back, {{16, 5, "   Do you want to see a plot, numerical data or quit?"}, {5, 3, ""}});
  std::string file = r.file("cl.txt");
  EXPECT_EQ(line_count(file), 57u);
  auto rec = records(file);
  ASSERT_EQ(rec.size(), 57u);
  for (const auto& fields : rec) EXPECT_EQ(fields.size(), 4u);
  EXPECT_DOUBLE_EQ(rec[0][0], 1);
  EXPECT_NEAR(rec[0][1], 1 / std::hypot(std::cos(1.0) + 0.5, std::sin(1.0)), 1.0 / 16384);
  EXPECT_NEAR(rec[56][0], 100, 1e-4);
  EXPECT_NEAR(rec[28][0], 10, 1e-5);
}

// K = 0 and w0 <= 0 are asked again in place; after the plot its own menu, whose "New Gain
// or Decades" starts the item again.
TEST(FrequencyResponse, ReasksPlotMenuAndNewGain) {
  Result r = session::run(
      "vlm37", start + plant_z({"-.5"}, {"1"}, "1") + key("5") + session::answers({"0"}) +
                   snap("k") + session::answers({"2"}) + session::answers({"-1"}) + snap("w") +
                   session::answers({"0"}) + session::answers({".1"}) + key("1") + snap("bode") +
                   key("1") + snap("after") + key("3") + snap("new"));
  ASSERT_EQ(r.status, 3) << r.err;
  expect_rows(r.snap("k"), {{8, 10, "   Input the controller gain K"}, {9, 3, ""}});
  expect_rows(r.snap("w"), {{12, 10, "   For example 1,10,100,etc."}});
  std::string bode = r.snap("bode");
  EXPECT_EQ(session::cells(bode, 5, 10, 25), "The gain is  2  ");
  expect_rows(bode, {rest(5, 40, "Open-Loop Frequency Response")});
  std::string after = r.snap("after");
  expect_rows(after,
              {{5, 5, "   Do you want to see the numerical data, quit or new gain or decades?"}});
  EXPECT_EQ(item_text(after, 8, 10), "Numerical Data");
  EXPECT_EQ(item_text(after, 8, 30), "Write Data File");
  EXPECT_EQ(item_text(after, 8, 51), "New Gain or Decades");
  EXPECT_EQ(item_text(after, 10, 51), "Quit");
  std::string again = r.snap("new");
  expect_rows(again, {{5, 5, "   This segment evaluates open-loop frequency response."},
                      {8, 10, "   Input the controller gain K"},
                      {12, 3, ""}});
}

// Where the true value is infinite or undefined (a zero numerator; a pole at z = 1 reached
// where T w rounds to 0) the screens keep their stand-ins with the note, and the data file has
// -inf, inf or nan; next to that pole (T w = 1E-38) the true values, 1E+38 and 760 dB.
// A zero numerator: the listing and the file tell the same (magnitude 0, the phase undefined:
// 0 on the screens as the note says, nan in the file), and the note stands with the response
// on every screen of it: under the first menu, above the Continue of listing page 1, above
// the menu under page 2, on the plot's top row and under the menu after the plot.
TEST(FrequencyResponse, ZeroMagnitudeAndPoleOnTheCircle) {
  const std::string note =
      "-600 dB stands for a zero magnitude, +600 dB for a pole; phase 0 there.";
  Result zero = session::run("vlm37", start + plant_z({"-.5"}, {"0"}, "1") +
                                          frequency(5, "1", "1") + snap("note") + key("2") +
                                          snap("listing") + key("1") + snap("listing2") + key("1") +
                                          snap("plot") + key("1") + snap("after_plot") + key("2") +
                                          session::answers({"zero"}) + key("1") + snap("again"));
  ASSERT_EQ(zero.status, 3) << zero.err;
  expect_rows(zero.snap("note"), {{20, 8, note}, {15, 3, ""}});
  const std::string listing = zero.snap("listing"), listing2 = zero.snap("listing2");
  for (int row = 9; row <= 23; ++row) {
    EXPECT_EQ(session::cells(listing, row, 28, 66), "     0.0000    -600.0000       0.0000  ")
        << "row " << row;
  }
  expect_rows(listing, {{26, 8, note}});
  EXPECT_EQ(item_text(listing, 28, 10), "Continue");
  EXPECT_EQ(text_at(listing2, 23, 15).substr(0, 12), "   100.0000 ");
  expect_rows(listing2, {{25, 8, note},
                         {26, 5, "   Do you want to see a plot, quit or new gain or decades?"}});
  const std::string plot = zero.snap("plot");
  expect_rows(plot, {{1, 8, note}});
  EXPECT_EQ(text_at(plot, 4, 10).substr(0, 18), "Max.Phase= 0 deg  ");
  expect_rows(zero.snap("after_plot"), {{12, 8, note}});
  expect_rows(zero.snap("again"), {{20, 8, note}});
  auto rec = records(zero.file("zero.txt"));
  ASSERT_EQ(rec.size(), 57u);
  for (const auto& r : rec) {
    EXPECT_EQ(r[1], 0);
    EXPECT_EQ(r[2], -INFINITY);
    EXPECT_TRUE(std::isnan(r[3]));
  }

  Result pole =
      session::run("vlm37", start + plant_z({"-1"}, {"1"}, "1E-30") + frequency(5, "1", "1E-30") +
                                snap("note") + data_file("3", "pole"));
  expect_rows(pole.snap("note"), {{20, 8, note}});
  rec = records(pole.file("pole.txt"));
  ASSERT_EQ(rec.size(), 57u);
  for (const auto& r : rec) {
    EXPECT_EQ(r[1], INFINITY);
    EXPECT_EQ(r[2], INFINITY);
    EXPECT_TRUE(std::isnan(r[3]));
  }

  Result near =
      session::run("vlm37", start + plant_z({"-1"}, {"1"}, "1") + frequency(5, "1", "1E-38") +
                                snap("note") + data_file("3", "near"));
  // No stand-ins there: the one note is the check's, next to the pole.
  expect_rows(near.snap("note"),
              {{20, 8, "Not trustworthy: 32-bit rounding changes values near a pole or zero."},
               {21, 3, ""}});
  rec = records(near.file("near.txt"));
  ASSERT_EQ(rec.size(), 57u);
  EXPECT_NEAR(rec[0][1], 1E38, 1E32);
  EXPECT_NEAR(rec[0][2], 8.6859 * std::log(1E38), 1E-3);
}

// [SECTION] Time response, listing and data file

TEST(TimeResponse, StepThroughFirstOrderLoop) {
  Result r = session::run("vlm37", start + plant_z({"-.5"}, {"1"}, ".1") +
                                       time_response("1", false, "1", 30) + snap("results") +
                                       data_file("3", "step"));
  ASSERT_EQ(r.status, 3) << r.err;
  std::string file = r.file("step.txt");
  EXPECT_EQ(file.substr(0, 20), "0,0\r\n.1,1\r\n.2,.5\r\n.3");
  EXPECT_EQ(line_count(file), 31u);
  EXPECT_EQ(file.find("\r\n\r\n"), std::string::npos);
  auto rec = records(file);
  EXPECT_DOUBLE_EQ(rec[3][1], 0.75);
  EXPECT_DOUBLE_EQ(rec[4][1], 0.625);
  EXPECT_NEAR(rec[30][1], 2.0 / 3.0, 1e-6);
  std::string results = r.snap("results");
  expect_rows(results, {{3, 5, "   This segment finds the time response of the closed-loop"},
                        {6, 5, "   Input the controller gain  K 1"}});
  EXPECT_EQ(item_text(results, 10, 10), "Step input");
  EXPECT_EQ(item_text(results, 10, 30), "Ramp input");
  expect_rows(results, {{12, 5, "   Input height of step 1"},
                        {14, 5, "   Select the number of points in the time response"}});
  EXPECT_EQ(item_text(results, 16, 10), "30 points");
  EXPECT_EQ(item_text(results, 16, 30), "60 points");
  EXPECT_EQ(item_text(results, 16, 50), "90 points");
  expect_rows(results, {{18, 5, "   Please wait while the response is being calculated"},
                        {20, 5, "   Do you want to see a plot, numerical data or quit?"}});
  EXPECT_EQ(item_text(results, 22, 10), "See Plot");
  EXPECT_EQ(item_text(results, 22, 25), "Numerical Data");
  EXPECT_EQ(item_text(results, 22, 46), "Write Data File");
  EXPECT_EQ(item_text(results, 22, 68), "Quit");
  expect_rows(results, {{25, 3, ""}});
}

TEST(TimeResponse, RampAndReasks) {
  Result r = session::run(
      "vlm37", start + plant_z({"-.5"}, {"1"}, ".1") + key("6") + session::answers({"0"}) +
                   snap("k") + session::answers({"1"}) + key("2") + session::answers({"0"}) +
                   snap("h") + session::answers({"1"}) + key("1") + data_file("3", "ramp"));
  ASSERT_EQ(r.status, 3) << r.err;
  expect_rows(r.snap("k"), {{6, 5, "   Input the controller gain  K"}, {7, 3, ""}});
  expect_rows(r.snap("h"), {{12, 5, "   Input slope of ramp"}, {13, 3, ""}});
  auto rec = records(r.file("ramp.txt"));
  ASSERT_EQ(rec.size(), 31u);
  EXPECT_EQ(rec[0][1], 0);
  EXPECT_EQ(rec[1][1], 0);
  EXPECT_NEAR(rec[2][1], 0.1, 1e-7);
}

// Listing pages: k = 0..20, 20..40, ...; the last index of a page opens the next one.
struct PagesCase {
  int points;
  std::vector<std::pair<int, int>> pages;  // first and last k of each page
};

void PrintTo(const PagesCase& c, std::ostream* os) { *os << c.points << " points"; }

class TimeListing : public testing::TestWithParam<PagesCase> {};

TEST_P(TimeListing, PagesOfTwentyOneLines) {
  const PagesCase& c = GetParam();
  std::string script =
      start + plant_z({"-.5"}, {"1"}, ".1") + time_response("1", false, "1", c.points) + key("2");
  for (size_t p = 0; p < c.pages.size(); ++p)
    script += snap("page" + std::to_string(p + 1)) + key("1");
  script += snap("menu");
  Result r = session::run("vlm37", script);
  ASSERT_EQ(r.status, 3) << r.err;
  for (size_t p = 0; p < c.pages.size(); ++p) {
    std::string page = r.snap("page" + std::to_string(p + 1));
    expect_rows(page, {{4, 10, " k          k*T             y(k)"}});
    int lines = c.pages[p].second - c.pages[p].first + 1;
    for (int j = 1; j <= lines; ++j) {
      EXPECT_EQ(std::atoi(session::cells(page, 4 + j, 10, 13).c_str()), c.pages[p].first + j - 1)
          << p << " " << j;
    }
    expect_rows(page, {{5 + lines, 3, ""}});
    EXPECT_EQ(item_text(page, 28, 10), "Continue");
  }
  std::string first = r.snap("page1");
  EXPECT_EQ(session::cells(first, 6, 10, 44), " 1         0.100             1.0000");
  expect_rows(r.snap("menu"),
              {{20, 5, "   Do you want to see a plot, numerical data or quit?"}, {18, 3, ""}});
}

INSTANTIATE_TEST_SUITE_P(
    Points, TimeListing,
    testing::Values(PagesCase{30, {{0, 20}, {20, 30}}},
                    PagesCase{60, {{0, 20}, {20, 40}, {40, 60}}},
                    PagesCase{90, {{0, 20}, {20, 40}, {40, 60}, {60, 80}, {80, 90}}}),
    [](const testing::TestParamInfo<PagesCase>& info) {
      return std::to_string(info.param.points) + "Points";
    });

// 90 points, then 30: the second file has 31 records; a typed extension gets ".txt" after it.
TEST(TimeResponse, FileNamesAndLengths) {
  Result r = session::run("vlm37", start + plant_z({"-.5"}, {"1"}, ".1") +
                                       time_response("1", false, "1", 90) + data_file("3", "long") +
                                       key("4") + time_response("1", false, "1", 30) +
                                       data_file("3", "data.out"));
  ASSERT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(line_count(r.file("long.txt")), 91u);
  EXPECT_EQ(line_count(r.file("data.out.txt")), 31u);
  EXPECT_EQ(r.file("data.out"), "");
}

// A drive letter names no drive here: the error line at row 11, the name asked again at row
// 9, and the next name written with ".txt". After the plot the menu is on a fresh frame.
TEST(TimeResponse, FileErrorAndMenuAfterPlot) {
  Result r = session::run(
      "vlm37", start + plant_z({"-.5"}, {"1"}, ".1") + time_response("1", false, "1", 30) +
                   key("3") + session::answers({"A:\\RESULT"}) + snap("error") +
                   session::answers({"result"}) + key("1") + key("1") + key("1") + snap("after"));
  ASSERT_EQ(r.status, 3) << r.err;
  std::string error = r.snap("error");
  expect_rows(error, {{11, 5, "Incorrect drive specified or no disk in the drive."}});
  EXPECT_EQ(line_count(r.file("result.txt")), 31u);
  std::string after = r.snap("after");
  expect_rows(after,
              {{20, 5, "   Do you want to see a plot, numerical data or quit?"}, {3, 3, ""}});
  EXPECT_EQ(session::cells(after, 15, 1, 2), "\u2591\u2591");
  EXPECT_EQ(session::cells(after, 15, 79, 80), "\u2591\u2591");
}

// 1/(z - 10) with K = 1 closes to 1/(z - 9): y(k) = (9^k - 1)/8 leaves the 32-bit range at the
// first k where that exceeds FLT_MAX. Screen, listing and file show the finite samples up to
// there and the non-finite forms after it.
TEST(TimeResponse, OverflowIsReportedFromItsSample) {
  int first_bad = 1;
  while ((std::pow(9.0, first_bad) - 1) / 8 <= FLT_MAX) ++first_bad;
  Result r = session::run(
      "vlm37", start + plant_z({"-10"}, {"1"}, "1") + time_response("1", false, "1", 60) +
                   snap("results") + data_file("3", "over") + snap("again") + key("2") + key("1") +
                   key("1") + snap("page3") + key("1") + key("1") + snap("plot"));
  ASSERT_EQ(r.status, 3) << r.err;
  std::string line =
      "   The response overflowed the range of reals from sample k = " + std::to_string(first_bad) +
      " on.";
  // Under the results menu, also when it comes back after the file.
  expect_rows(r.snap("results"), {{24, 5, line}});
  expect_rows(r.snap("again"), {{24, 5, line}});
  auto rec = records(r.file("over.txt"));
  ASSERT_EQ(rec.size(), 61u);
  for (int k = 0; k < first_bad; ++k) EXPECT_TRUE(std::isfinite(rec[k][1])) << k;
  for (int k = first_bad; k <= 60; ++k) EXPECT_FALSE(std::isfinite(rec[k][1])) << k;
  EXPECT_NEAR(rec[first_bad - 1][1], (std::pow(9.0, first_bad - 1) - 1) / 8,
              1e-5 * std::pow(9.0, first_bad - 1));
  // Page 3 lists k = 40..60: the samples from first_bad on in the overflow form.
  std::string page3 = r.snap("page3");
  std::string bad_row = session::cells(page3, 5 + first_bad - 40, 28, 44);
  EXPECT_EQ(bad_row.find('%'), 8u) << bad_row;
  // The line on every page of the listing above its Continue, and on the plot's top row.
  expect_rows(page3, {{26, 5, line}});
  EXPECT_EQ(item_text(page3, 28, 10), "Continue");
  std::string plot = r.snap("plot");
  expect_rows(plot, {{1, 5, line}});
  EXPECT_EQ(text_at(plot, 3, 54).substr(0, 12), "Final Value=");
  std::string final_value = text_at(plot, 3, 67);
  EXPECT_TRUE(final_value == "inf" || final_value == "nan" || final_value == "-inf") << final_value;
}

// [SECTION] Agreement with the reference fixture

using test_support::Reference;
using test_support::typed;

// tfdesign/reference.txt beside this file: "case key values..." per line.
Reference load_reference() {
  std::string here = __FILE__;
  return test_support::load_reference(here.substr(0, here.find_last_of('/')) +
                                      "/tfdesign/reference.txt");
}

Strings typed_all(const std::vector<double>& v) { return typed(v); }

class ReferencePlants : public testing::TestWithParam<const char*> {};

TEST_P(ReferencePlants, GzAgreesWithDoublePrecision) {
  Reference ref = load_reference();
  std::string name = GetParam();
  const std::vector<double>& b = ref[name + " b"];
  ASSERT_FALSE(b.empty()) << "fixture missing " << name;
  int n = static_cast<int>(b.size());
  std::string script =
      start + key("1") +
      session::answers(with_order(typed_all(b), typed_all(ref[name + " a"]), b.size())) + key("1") +
      session::answers({typed(ref[name + " T"][0])}) + key("1") + snap("gz");
  Result r = session::run("vlm37", script);
  ASSERT_EQ(r.status, 3) << r.err;
  std::vector<double> d, c;
  for (int i = 0; i < n; ++i) {
    d.push_back(values_after_equals(text_at(r.snap("gz"), 12 + i, 5)).at(0));
    c.push_back(values_after_equals(text_at(r.snap("gz"), 13 + n + i, 5)).at(0));
  }
  EXPECT_LE(score(d, ref[name + " d"]), agreement_limit);
  EXPECT_LE(score(c, ref[name + " c"]), agreement_limit);
}

INSTANTIATE_TEST_SUITE_P(Fixture, ReferencePlants, testing::Values("gz3", "gz4"));

// The typed loop of the fixture: plant G(z) and controller D(z).
std::string reference_loop(Reference& ref) {
  return start +
         plant_z(typed_all(ref["loop d"]), typed_all(ref["loop c"]), typed(ref["loop T"][0])) +
         controller(typed_all(ref["loop q"]), typed_all(ref["loop p"]));
}

TEST(ReferenceLoop, StepResponseWithCascadeController) {
  Reference ref = load_reference();
  Result r = session::run("vlm37", reference_loop(ref) +
                                       time_response(typed(ref["step K"][0]), false, "1", 60) +
                                       data_file("3", "step"));
  ASSERT_EQ(r.status, 3) << r.err;
  auto rec = records(r.file("step.txt"));
  ASSERT_EQ(rec.size(), 61u);
  std::vector<double> y;
  for (const auto& fields : rec) y.push_back(fields.at(1));
  EXPECT_LE(score(y, ref["step y"]), agreement_limit);
}

TEST(ReferenceLoop, ClosedLoopPolesForAGain) {
  Reference ref = load_reference();
  Result r = session::run(
      "vlm37", reference_loop(ref) + key("4") + session::answers({typed(ref["poles K"][0])}));
  ASSERT_EQ(r.status, 3) << r.err;
  std::vector<double> want_re = ref["poles re"], want_im = ref["poles im"];
  size_t N = want_re.size();
  ASSERT_EQ(text_at(r.end_screen, 11 + static_cast<int>(N), 3), "");
  // Each listed root is matched with the nearest reference root.
  std::vector<double> got_re, got_im, ref_re, ref_im;
  for (size_t i = 1; i <= N; ++i) {
    std::vector<double> v = values_after_equals(text_at(r.end_screen, 10 + static_cast<int>(i), 6));
    ASSERT_EQ(v.size(), 3u);
    size_t best = 0;
    for (size_t j = 1; j < N; ++j) {
      if (std::hypot(v[0] - want_re[j], v[1] - want_im[j]) <
          std::hypot(v[0] - want_re[best], v[1] - want_im[best]))
        best = j;
    }
    got_re.push_back(v[0]);
    got_im.push_back(v[1]);
    ref_re.push_back(want_re[best]);
    ref_im.push_back(want_im[best]);
  }
  // The root finder stops when a Newton step is shorter than 1E-4 R and deflates with the
  // quadratic of the step before, so a root is good to about 1E-4 R, R the geometric mean of
  // the root magnitudes: that is the bound here rather than the score.
  double R = 1;
  for (size_t i = 0; i < N; ++i) R *= std::hypot(want_re[i], want_im[i]);
  R = std::pow(R, 1.0 / static_cast<double>(N));
  for (size_t i = 0; i < N; ++i) {
    EXPECT_LE(std::hypot(got_re[i] - ref_re[i], got_im[i] - ref_im[i]), 1e-4 * R)
        << "root " << i + 1;
  }
}

// Magnitudes, decibels and phases are floored to multiples of 1/16384 by their definition, so
// a value may sit one quantum from the reference's; that quantum is allowed besides the score.
TEST(ReferenceLoop, OpenLoopFrequencyResponse) {
  Reference ref = load_reference();
  Result r =
      session::run("vlm37", reference_loop(ref) +
                                frequency(5, typed(ref["freq K"][0]), typed(ref["freq w0"][0])) +
                                data_file("3", "freq"));
  ASSERT_EQ(r.status, 3) << r.err;
  auto rec = records(r.file("freq.txt"));
  ASSERT_EQ(rec.size(), 57u);
  const char* keys[] = {"freq w", "freq mag", "freq dB", "freq ph"};
  for (int f = 0; f < 4; ++f) {
    const std::vector<double>& want = ref[keys[f]];
    ASSERT_EQ(want.size(), 57u);
    double scale = 0;
    for (double x : want) scale = std::max(scale, std::fabs(x));
    for (size_t i = 0; i < 57; ++i) {
      double err = std::fabs(rec[i][f] - want[i]) - (f == 0 ? 0 : 1.0 / 16384);
      EXPECT_LE(std::max(err, 0.0) / (FLT_EPSILON * scale), agreement_limit)
          << keys[f] << " point " << i + 1;
    }
  }
}

}  // namespace
