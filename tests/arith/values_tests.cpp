// values_tests.cpp - the lists of values the screens show (roots and factors, eigenvalues,
// open-loop, closed-loop and root-locus poles), each from the routine its screen calls, on
// tables of adversarial cases, against the 100-digit reference of the stored 32-bit numbers
// (tests/support/values_mp.h): every shown value within the tolerance of its own reference
// value and never across the unit circle, neither in its 32-bit value nor in its printed
// digits; the 32-bit method's values shown unchanged exactly where they pass that judge, the
// accurate ones with the "recomputed" note exactly where they fail it.
//
// [SECTION] Judging a list
// [SECTION] Roots and factors
// [SECTION] Eigenvalues
// [SECTION] Open-loop poles
// [SECTION] Closed-loop poles
// [SECTION] Root-locus poles
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <vector>

#include "numeric/numeric.h"
#include "numeric_test_helpers.h"
#include "support/values_mp.h"
#include "sv_arith.h"
#include "tf_arith.h"
#include "util_arith.h"

namespace {

using numeric::Matrix;
using numeric::Poly;
using numeric::Vector;
using numeric_test::mat;
using numeric_test::poly;
using numeric_test::vec;
using values_mp::cplx;

// [SECTION] Judging a list

// What a screen put beside its values: a note or none.
enum class Note { none, recomputed };

// The verdict on one case: the shown values (re, im) agree with the reference; where the
// 32-bit method's values (raw_re, raw_im; none when raw is false) agree too, they are the
// ones shown with no note, else the shown ones carry the "recomputed" note. expected: the
// note the case is known to get (whether the 32-bit method fails it).
using Agree = std::function<bool(const Vector&, const Vector&)>;
void expect_judged(const std::vector<cplx>& ref, bool raw, const Vector& raw_re,
                   const Vector& raw_im, Note note, const Vector& re, const Vector& im, int n,
                   Note expected, const Agree& agree) {
  SCOPED_TRACE("reference" + values_mp::values_text(ref) + "\n  32-bit   " +
               values_mp::values_text(raw_re, raw_im, n) + "\n  shown    " +
               values_mp::values_text(re, im, n));
  EXPECT_TRUE(agree(re, im)) << "a shown value is off or across the unit circle";
  const bool raw_ok = raw && agree(raw_re, raw_im);
  EXPECT_EQ(note, raw_ok ? Note::none : Note::recomputed) << "a false alarm or a missed note";
  EXPECT_EQ(note, expected);
  if (raw_ok) {
    EXPECT_EQ(re, raw_re);
    EXPECT_EQ(im, raw_im);
  }
}
void expect_judged(const std::vector<cplx>& ref, bool raw, const Vector& raw_re,
                   const Vector& raw_im, Note note, const Vector& re, const Vector& im, int n,
                   Note expected) {
  expect_judged(
      ref, raw, raw_re, raw_im, note, re, im, n, expected,
      [&](const Vector& x, const Vector& y) { return values_mp::agrees(ref, x, y, n, true); });
}

// A case's name in the test's name.
template <class Case>
std::string case_name(const testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// The 32-bit eigenvalues of M (when the characteristic polynomial fits 32-bit reals) beside
// the values re, im that shown() gives with its note, judged against the reference.
template <class Shown>
void expect_matrix_judged(const std::vector<cplx>& ref, const Matrix& M, int n, Note expected,
                          Vector& re, Vector& im, Shown shown) {
  Vector raw_re{}, raw_im{};
  const bool raw = numeric::eigenvalues(M, n, raw_re, raw_im) != numeric::roots_bad_input;
  const Note note = shown();
  expect_judged(ref, raw, raw_re, raw_im, note, re, im, n, expected);
}

Note note_of(util::Shown s) {
  EXPECT_TRUE(s == util::Shown::computed || s == util::Shown::recomputed)
      << "a cluster or an overflow: " << static_cast<int>(s);
  return s == util::Shown::recomputed ? Note::recomputed : Note::none;
}
Note note_of(numeric::CheckVerdict v) {
  EXPECT_TRUE(v == numeric::check_fine || v == numeric::check_recomputed)
      << "verdict " << static_cast<int>(v);
  return v == numeric::check_recomputed ? Note::recomputed : Note::none;
}

// The 32-bit store of lead * prod (z - v), v closed under conjugation.
Poly poly_of_roots(const std::vector<cplx>& v, double lead = 1.0) {
  const std::vector<double> c = values_mp::expand(v);
  Poly a{};
  for (size_t i = 0; i < c.size(); ++i) a[i] = static_cast<float>(lead * c[i]);
  return a;
}

// A double matrix rounded to the 32-bit store.
Matrix store(const values_mp::MatD& M) {
  Matrix A{};
  for (int i = 0; i < M.rows(); ++i) {
    for (int j = 0; j < M.cols(); ++j) A[i + 1][j + 1] = static_cast<float>(M(i, j));
  }
  return A;
}

// A fixed orthogonal matrix of order n: the product of plane rotations by angles 0.3 + 0.7 k.
values_mp::MatD rotations(int n) {
  values_mp::MatD Q = values_mp::MatD::Identity(n, n);
  for (int k = 0; k + 1 < n; ++k) {
    values_mp::MatD G = values_mp::MatD::Identity(n, n);
    const double t = 0.3 + 0.7 * k;
    G(k, k) = G(k + 1, k + 1) = std::cos(t);
    G(k, k + 1) = -std::sin(t);
    G(k + 1, k) = std::sin(t);
    Q = Q * G;
  }
  return Q;
}

// A Jordan block of order n at lambda (1 above the diagonal), e in its lower left corner.
Matrix jordan(int n, float lambda, float e = 0.0f) {
  Matrix J{};
  for (int i = 1; i <= n; ++i) {
    J[i][i] = lambda;
    if (i < n) J[i][i + 1] = 1.0f;
  }
  J[n][1] += e;
  return J;
}

// [SECTION] Roots and factors

struct RootCase {
  const char* name;
  int n;
  Poly a;
  Note expected;
};
void PrintTo(const RootCase& c, std::ostream* os) { *os << c.name; }

// The roots as the roots screen lists them, with the factors it forms from them.
bool roots_and_factors_agree(const std::vector<cplx>& ref, const Vector& re, const Vector& im,
                             int n) {
  if (!values_mp::agrees(ref, re, im, n, true)) return false;
  util::Factor f[util::max_degree];
  const int count = util::real_factors(re, im, n, f);
  std::vector<values_mp::ShownFactor> shown;
  for (int i = 0, k = 1; i < count; ++i) {
    shown.push_back({k, f[i].quadratic ? k + 1 : 0, f[i].b, f[i].c});
    k += f[i].quadratic ? 2 : 1;
  }
  return values_mp::factors_agree(ref, values_mp::nearest_match(ref, re, im, n), shown);
}

const std::vector<RootCase> root_cases = {
    {"well_separated", 4, poly_of_roots({{0.2, 0}, {-0.6, 0}, {0.5, 0.5}, {0.5, -0.5}}),
     Note::none},
    {"fourfold_root_at_half", 4, poly({0.0625f, -0.5f, 1.5f, -2, 1}), Note::recomputed},
    {"fivefold_root_near_the_circle", 5, poly_of_roots(std::vector<cplx>(5, {0.99, 0})),
     Note::recomputed},
    {"cluster_within_1E_minus_4", 4, poly_of_roots({{0.5, 0}, {0.5001, 0}, {0.4999, 0}, {-0.3, 0}}),
     Note::recomputed},
    // A pair 1E-7 inside the circle at 0.9999999 +- j.00051, beside roots near it: the
    // 32-bit root finder puts a real root outside; the accurate pair stays inside.
    {"pair_just_inside_the_circle", 10,
     poly({1.00081491f, -1.27900577f, -2.90419722f, 5.26325941f, 1.90162563f, -7.96653318f,
           1.90607047f, 5.25932217f, -2.9043138f, -1.27704227f, 1}),
     Note::recomputed},
    // Coefficients from 1E-13 to 1E+11: one root at 4.8E+21, the others near the circle, some
    // just outside it (the double QR iteration loses them all in the large one's rounding).
    {"wide_range_coefficients", 10,
     poly({-1.31567432e+10f, -6.0669899e-13f, -9.15283395e+10f, 1286.45386f, -10552.6367f,
           1.59890981e-13f, -238419904.f, 0.037680082f, 1.97653786e-12f, -8.86290514e+10f,
           1.85733963e-11f}),
     Note::recomputed},
    // |z| = 1 - 3E-8: the 32-bit roots lie inside, but their seven digits (.6327649, .774344)
    // lie outside; the shown ones are a last unit nearer 0.
    {"digits_across_the_circle", 2, poly({0.99999994f, -1.26552975f, 1}), Note::recomputed},
    {"roots_of_size_1E8", 4, poly_of_roots({{3E8, 0}, {-7E8, 0}, {5E8, 2E8}, {5E8, -2E8}}),
     Note::recomputed},
    {"roots_of_size_1E_minus_15", 3, poly_of_roots({{3E-16, 0}, {-7E-16, 0}, {1E-15, 0}}, 2.0),
     Note::none},
    {"root_locus_z8_minus_half_z7_plus_1", 8, poly({1, 0, 0, 0, 0, 0, 0, -0.5f, 1}),
     Note::recomputed},
    // Exactly on the circle: either side may be shown.
    {"plus_minus_j", 2, poly({1, 0, 1}), Note::none},
};

class ShownRoots : public testing::TestWithParam<RootCase> {};

TEST_P(ShownRoots, AgreeWithTheReference) {
  const RootCase& c = GetParam();
  const std::vector<cplx> ref = values_mp::roots_reference(c.a, c.n);
  Poly work = c.a;
  Vector raw_re{}, raw_im{};
  numeric::find_roots(work, raw_re, raw_im, c.n);
  Vector re{}, im{};
  const Note note = note_of(util::checked_roots(c.a, c.n, re, im).shown);
  expect_judged(
      ref, true, raw_re, raw_im, note, re, im, c.n, c.expected,
      [&](const Vector& x, const Vector& y) { return roots_and_factors_agree(ref, x, y, c.n); });
}

INSTANTIATE_TEST_SUITE_P(Table, ShownRoots, testing::ValuesIn(root_cases), case_name<RootCase>);

// [SECTION] Eigenvalues

struct MatrixCase {
  const char* name;
  int n;
  Matrix A;
  Note expected;
};
void PrintTo(const MatrixCase& c, std::ostream* os) { *os << c.name; }

Matrix normal_with_close_pair() {
  values_mp::MatD D = values_mp::MatD::Zero(4, 4);
  D(0, 0) = 0.5;
  D(1, 1) = 0.500001;
  D(2, 2) = -0.3;
  D(3, 3) = 0.8;
  const values_mp::MatD Q = rotations(4);
  return store(Q * D * Q.transpose());
}

// Elements that span 1E+42 (a cluster of these four the check once showed as its mean): a
// Jordan block of order 4 at -.3312876, triangular but for elements of 1E-40 to 1E-16,
// beside eigenvalues from 1E-36 to 1E-16.
Matrix wide_range_block() {
  return mat({{-1.95427071e-16f, 0, 0, -1.19582607e-40f, 0, -1.77532345e-36f, 0, -3.63695515e-37f},
              {-1.09502476e-34f, -1.22419891e-36f, 1.19787253e-32f, 2.20580598e-31f, 0, 0, 0, 0},
              {0, 0, -0.331287622f, 0.0058303806f, 0, 0, 0, 0},
              {0, 0, 0, -0.331287622f, 2.11959723e-05f, 0, 0, 0},
              {0, 0, 0, 0, -0.331287622f, 0, 0, 0},
              {0, 0, 457.150269f, 0, 0, -0.331287622f, 0, 0},
              {-3.73456909e-18f, -1.9223267e-23f, 0, 3.4522868e-22f, 0, 7.34651444e-22f,
               -5.76755352e-28f, 0},
              {0, -1.24644535e-23f, 2.28808258e-27f, 0, 0, 0, 0, -1.50560087e-20f}});
}

// A double pole at .0577 beside values from 1E-36 to 1E-7.
Matrix wide_range_pair() {
  return mat({{-4.22057532e-28f, 0, 0, 4.51733465e-28f, -3.73532047e-37f, 0, 1.1216049e-39f, 0},
              {0, -6.87869025e-33f, 0, 0, 0, 0, 8.82314474e-30f, 0},
              {0, 0, -6.60664554e-08f, 0, -9.41698091e-16f, 0, 1.43081657e-32f, 0},
              {0, -1.44182676e-17f, -9.74853549e-08f, -1.81458897e-22f, 0, 1.57442216e-32f,
               -2.12241804e-35f, 0},
              {0, 0, 0, 0, -4.58398486e-34f, 0, 0, 0},
              {0, 0, 0, 0, 0, 0.0577128753f, 0, 0},
              {0, 0, 0, 0, 0, 6.93055058f, 0.0577128753f, 0},
              {-1.80850805e-31f, -1.28859173e-29f, 0, 0, 0, 0, 0, -4.56503812e-36f}});
}

// A Jordan pair at .8298489 (14969 above its diagonal) beside values from 1E-24 to 1E-7.
Matrix wide_range_jordan_pair() {
  return mat({{1.91006635e-07f, 1.65190282e-31f, 44.2711334f, 0, 0, 0, 0, 2.23192555e-22f},
              {0, -3.39626825e-32f, 1.34786796e-15f, -3.18333554e-11f, 0, 0, 0, 0},
              {1.78116664e-32f, 1.42347831e-19f, -1.0291405e-36f, -1.07955769e-29f, 0, 0,
               -6.02302142e-22f, -7.14580253e-32f},
              {0, 1.17365493e-25f, 4.25591999e-28f, 7.76400749e-11f, 0, 0, 0, 0},
              {0, 0, 0, 0, 0.829848945f, 14969.125f, 0, 0},
              {0, 0, 0, 0, 0, 0.829848945f, 0, 0},
              {-3.66956202e-25f, 0, 0, -6.65854991e-41f, 0, 0, -5.51711647e-24f, 0},
              {0, 0, 0, 0, 0, -5.51306055e-19f, 0, 1.82208051e-11f}});
}

// A nearly defective triple eigenvalue at -.2094443 beside three values of some 1E-31.
Matrix wide_range_triple() {
  return mat({{-0.20944427f, 0, 0, 0, 0, 0},
              {1.38010853e-06f, -0.20944427f, 0, 0, 0, 0},
              {0, 0, 6.21014371e-31f, 0, -8.34099838e-14f, 0},
              {0, 15.7419214f, 0, -0.20944427f, 0, 0},
              {0, 0, 0, 0, -1.33735851e-31f, 0},
              {0, 0, 0, 0, 0, 1.7472253e-31f}});
}

// A Jordan block of order 7 at -.94 under a similarity, rounded to 32 bits: a ring of radius
// .02 (a refinement once kept two of its values apart from the ring and showed their mean).
Matrix jordan_7_under_similarity() {
  return mat({{-0.962620914f, 1.12592924f, 0.26941663f, -0.154936343f, 0.0416161679f, -0.097689338f,
               -0.239453509f},
              {0.00840594247f, -0.93324393f, 0.185999751f, -0.048770681f, 0.0239525381f,
               -0.0446174592f, 0.0293257758f},
              {-0.0704840273f, 0.0380342901f, -0.986529052f, 0.293832749f, 0.0557279252f,
               -0.137513533f, 0.105770469f},
              {-0.0512691401f, 0.138252616f, -0.0483716056f, -0.848351657f, 0.320629954f,
               -0.285115719f, 0.0581146963f},
              {-0.0383867323f, 0.562606394f, 0.411958039f, -0.513928354f, -0.878582776f,
               0.924322903f, -0.267509133f},
              {0.00219074148f, 0.150135681f, -0.148891568f, 0.0630204976f, 0.0369823463f,
               -1.05743933f, 0.271200031f},
              {-0.010491617f, 0.104355164f, 0.0327316001f, -0.0603156239f, -0.0738602802f,
               0.280310571f, -0.934861481f}});
}

Matrix graded(float d) {
  // D A D^-1 with D = diag(1/d, 1, d): the balancing finds A again.
  const Matrix A = mat({{0.4f, -0.3f, 0.2f}, {0.5f, 0.1f, -0.6f}, {0.3f, 0.7f, -0.2f}});
  Matrix G{};
  const float D[4] = {0, 1 / d, 1, d};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) G[i][j] = D[i] * A[i][j] / D[j];
  }
  return G;
}

const std::vector<MatrixCase> matrix_cases = {
    // The 32-bit real value -1.283032 is 5E-5 off.
    {"companion", 3, mat({{0, 1, 0}, {0, 0, 1}, {-0.5f, 1, -0.2f}}), Note::recomputed},
    {"well_conditioned", 3, mat({{0.5f, 0.1f, 0}, {0, 0.3f, 0.2f}, {0.1f, 0, -0.4f}}), Note::none},
    {"normal_close_pair_1E_minus_6", 4, normal_with_close_pair(), Note::recomputed},
    {"diagonal_close_triple", 3, mat({{0.3f, 0, 0}, {0, 0.3000001f, 0}, {0, 0, 0.2999999f}}),
     Note::recomputed},
    // All at .9: the 32-bit values put some outside the circle.
    {"jordan_block_8_inside", 8, jordan(8, 0.9f), Note::recomputed},
    // .97 + .1 times the 8th roots of unity: inside and outside.
    {"perturbed_jordan_8_across", 8, jordan(8, 0.97f, 1E-8f), Note::recomputed},
    {"perturbed_jordan_4", 4, jordan(4, 0.5f, 1E-9f), Note::recomputed},
    {"wide_range_defective_block", 8, wide_range_block(), Note::recomputed},
    {"wide_range_double_pole", 8, wide_range_pair(), Note::recomputed},
    {"wide_range_jordan_pair", 8, wide_range_jordan_pair(), Note::recomputed},
    {"wide_range_triple", 6, wide_range_triple(), Note::recomputed},
    {"jordan_7_under_similarity", 7, jordan_7_under_similarity(), Note::recomputed},
    {"graded_1E8", 3, graded(1E8f), Note::none},
    // The characteristic polynomial overflows: no 32-bit values at all.
    {"size_1E30", 2, mat({{1E30f, 2E30f}, {-3E30f, 1E30f}}), Note::recomputed},
    // .6 +- j.8 in 32-bit reals lie 2.4E-8 outside the circle: the 32-bit values there, their
    // digits on it.
    {"rotation_near_the_circle", 2, mat({{0.6f, -0.8f}, {0.8f, 0.6f}}), Note::none},
};

class ShownEigenvalues : public testing::TestWithParam<MatrixCase> {};

TEST_P(ShownEigenvalues, AgreeWithTheReference) {
  const MatrixCase& c = GetParam();
  Vector re{}, im{};
  expect_matrix_judged(values_mp::matrix_reference(c.A, c.n), c.A, c.n, c.expected, re, im,
                       [&] { return note_of(util::checked_eigenvalues(c.A, c.n, re, im).shown); });
}

INSTANTIATE_TEST_SUITE_P(Table, ShownEigenvalues, testing::ValuesIn(matrix_cases),
                         case_name<MatrixCase>);

// [SECTION] Open-loop poles

struct PlantCase {
  const char* name;
  int n;
  Matrix F;
  float T;
  float P;  // series terms
  Note expected;
};
void PrintTo(const PlantCase& c, std::ostream* os) { *os << c.name; }

// The companion form of the continuous plant with the given stable poles.
Matrix companion(const std::vector<cplx>& poles) {
  const int n = static_cast<int>(poles.size());
  const std::vector<double> c = values_mp::expand(poles);
  Matrix F{};
  for (int i = 1; i < n; ++i) F[i][i + 1] = 1.0f;
  for (int j = 1; j <= n; ++j) F[n][j] = static_cast<float>(-c[j - 1]);
  return F;
}

Matrix chain_of_lags_F(int n) {
  Matrix F{};
  for (int i = 1; i <= n; ++i) {
    F[i][i] = -1.0f;
    if (i > 1) F[i][i - 1] = 1.0f;
  }
  return F;
}

const std::vector<PlantCase> plant_cases = {
    {"second_order", 2, mat({{0, 1}, {-2, -3}}), 0.2f, 9, Note::none},
    {"double_integrator", 2, mat({{0, 1}, {0, 0}}), 0.2f, 9, Note::none},
    {"six_identical_lags_sampled_fast", 6, chain_of_lags_F(6), 0.01f, 11, Note::recomputed},
    {"stable_order_7", 7,
     companion({{-0.1, 0}, {-0.2, 0}, {-0.5, 0.3}, {-0.5, -0.3}, {-1, 0}, {-2, 0}, {-3, 0}}), 0.5f,
     25, Note::recomputed},
    {"stable_order_5", 5, companion({{-0.3, 1}, {-0.3, -1}, {-0.7, 0}, {-1.5, 0}, {-4, 0}}), 0.3f,
     25, Note::recomputed},
    {"stiff_order_8", 8,
     companion({{-0.1, 0}, {-0.3, 0}, {-1, 0}, {-3, 0}, {-10, 0}, {-30, 0}, {-60, 0}, {-100, 0}}),
     0.02f, 25, Note::recomputed},
    {"fourfold_pole_sampled_fast", 4, jordan(4, -1.0f), 0.001f, 11, Note::recomputed},
};

class ShownOpenLoopPoles : public testing::TestWithParam<PlantCase> {};

TEST_P(ShownOpenLoopPoles, AgreeWithTheReference) {
  const PlantCase& c = GetParam();
  Vector g{};
  g[c.n] = 1.0f;
  Matrix A{};
  Vector b{};
  sv::discretise_model(c.F, g, c.T, c.n, c.P, A, b);
  Vector re{}, im{};
  expect_matrix_judged(values_mp::matrix_reference(A, c.n), A, c.n, c.expected, re, im,
                       [&] { return note_of(sv::checked_poles(A, c.n, re, im).verdict); });
  // Every pole of a stable plant lies inside the circle (a pole at 1 of an integrator on it),
  // and is shown there.
  for (int k = 1; k <= c.n; ++k) {
    const values_mp::Sides side = values_mp::side_of_shown(re[k], im[k]);
    EXPECT_LE(side.value, 0) << "pole " << k;
    EXPECT_LE(side.digits, 0) << "pole " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ShownOpenLoopPoles, testing::ValuesIn(plant_cases),
                         case_name<PlantCase>);

// [SECTION] Closed-loop poles

struct LoopCase {
  const char* name;
  int n;
  Matrix A;
  Vector b;
  std::vector<cplx> poles;  // asked for by placement; none: an LQ design
  Note expected;
};
void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

// A discretised plant of order n (the stable poles given), b its input column.
void sampled(const std::vector<cplx>& poles, float T, Matrix& A, Vector& b) {
  const int n = static_cast<int>(poles.size());
  Vector g{};
  g[n] = 1.0f;
  sv::discretise_model(companion(poles), g, T, n, 25, A, b);
}

LoopCase sampled_case(const char* name, const std::vector<cplx>& plant, float T,
                      const std::vector<cplx>& poles, Note expected) {
  LoopCase c{name, static_cast<int>(plant.size()), {}, {}, poles, expected};
  sampled(plant, T, c.A, c.b);
  return c;
}

const std::vector<LoopCase> loop_cases = {
    {"placement_second_order",
     2,
     mat({{0, 1}, {-0.7f, 1.5f}}),
     vec({0, 1}),
     {{0.5, 0}, {0.2, 0}},
     Note::none},
    sampled_case("deadbeat_order_4", {{-0.5, 0}, {-1, 0}, {-2, 0}, {-3, 0}}, 0.5f,
                 std::vector<cplx>(4, {0, 0}), Note::recomputed),
    sampled_case("deadbeat_order_6", {{-0.5, 0}, {-1, 0}, {-2, 0}, {-3, 0}, {-0.2, 1}, {-0.2, -1}},
                 0.5f, std::vector<cplx>(6, {0, 0}), Note::recomputed),
    // Open-loop poles 1E-3 apart: gains of some 1E+6 whose closed loop cancels to .1, .2, .3.
    {"large_gains",
     3,
     mat({{0.5f, 1, 0}, {0, 0.501f, 1}, {0, 0, 0.502f}}),
     vec({0, 0, 1}),
     {{0.1, 0}, {0.2, 0}, {0.3, 0}},
     Note::none},
    sampled_case("lq_sampled_order_6",
                 {{-0.5, 0}, {-1, 0}, {-2, 0}, {-3, 0}, {-0.2, 1}, {-0.2, -1}}, 0.5f, {},
                 Note::recomputed),
};

class ShownClosedLoopPoles : public testing::TestWithParam<LoopCase> {};

TEST_P(ShownClosedLoopPoles, AgreeWithTheReference) {
  const LoopCase& c = GetParam();
  Vector f{};
  if (c.poles.empty()) {
    sv::Penalties p;
    p.N = 20;
    p.R = 0.1f;
    for (int i = 1; i <= c.n; ++i) p.Q[i][i] = 1.0f;
    sv::GainBlocks blocks;
    ASSERT_NE(sv::lq_design(c.A, c.b, p, c.n, f, blocks).status, sv::LqStatus::overflow);
  } else {
    const sv::Placement pl = sv::place_poles(c.A, c.b, Vector{}, c.n, sv::Design::state_feedback,
                                             poly_of_roots(c.poles), f);
    ASSERT_TRUE(pl.status == sv::PlacementStatus::placed ||
                pl.status == sv::PlacementStatus::recomputed)
        << static_cast<int>(pl.status);
  }
  Matrix closed{};
  sv::closed_loop_matrix(c.A, c.b, f, c.n, closed);
  Vector re{}, im{};
  expect_matrix_judged(
      values_mp::closed_loop_reference(c.A, c.b, f, c.n), closed, c.n, c.expected, re, im,
      [&] { return note_of(sv::checked_closed_loop_poles(c.A, c.b, f, c.n, re, im).verdict); });
}

INSTANTIATE_TEST_SUITE_P(Table, ShownClosedLoopPoles, testing::ValuesIn(loop_cases),
                         case_name<LoopCase>);

// [SECTION] Root-locus poles

struct LocusCase {
  const char* name;
  int N;
  Poly num, den;
  float K;
  Note expected;
};
void PrintTo(const LocusCase& c, std::ostream* os) { *os << c.name; }

const std::vector<LocusCase> locus_cases = {
    {"first_order", 1, poly({1}), poly({-0.5f, 1}), 1, Note::none},
    {"quadratic_of_the_examples", 2, poly({1}), poly({0.5f, -1, 1}), 0.25f, Note::none},
    // .5 + .01 times the fourth roots of -1.
    {"fourfold_open_loop_pole_small_gain", 4, poly({1}),
     poly_of_roots(std::vector<cplx>(4, {0.5, 0})), 1E-8f, Note::recomputed},
    // Poles near 1 on both sides of the circle.
    {"triple_integrator_small_gain", 3, poly({0.5f, 1}),
     poly_of_roots(std::vector<cplx>(3, {1, 0})), 1E-4f, Note::none},
    // A pair at .6 +- j1E+10 that the 32-bit root finder misses.
    {"large_gain_1E20", 3, poly({0.3f, 1}), poly_of_roots({{0.5, 0}, {0.2, 0.6}, {0.2, -0.6}}),
     1E20f, Note::recomputed},
    {"sampled_plant_poles_near_1", 4, poly({0.1f, -0.3f, 0.2f}),
     poly_of_roots({{std::exp(-0.001), 0},
                    {std::exp(-0.002), 0},
                    {std::exp(-0.003), 0.0005},
                    {std::exp(-0.003), -0.0005}}),
     1E-6f, Note::recomputed},
    {"z8_minus_half_z7_plus_1", 8, poly({1}), poly({0, 0, 0, 0, 0, 0, 0, -0.5f, 1}), 1,
     Note::recomputed},
};

class ShownRootLocusPoles : public testing::TestWithParam<LocusCase> {};

TEST_P(ShownRootLocusPoles, AgreeWithTheReference) {
  const LocusCase& c = GetParam();
  const std::vector<cplx> ref = values_mp::locus_reference(c.num, c.den, c.N, c.K);
  Vector raw_re{}, raw_im{}, zeta{};
  const bool raw = tf::closed_loop_poles(c.num, c.den, c.N, c.K, raw_re, raw_im, zeta) !=
                   numeric::roots_bad_input;
  Vector re{}, im{};
  const tf::PoleReport r = tf::closed_loop_poles_checked(c.num, c.den, c.N, c.K, re, im, zeta);
  expect_judged(ref, raw, raw_re, raw_im, note_of(r.verdict), re, im, c.N, c.expected);
  // The damping ratio of each shown pole: negative for a complex pole shown outside.
  for (int k = 1; k <= c.N; ++k) {
    if (im[k] != 0.0f) {
      EXPECT_EQ(zeta[k]<0.0f, std::hypot(re[k], im[k])> 1.0f) << "pole " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ShownRootLocusPoles, testing::ValuesIn(locus_cases),
                         case_name<LocusCase>);

}  // namespace
