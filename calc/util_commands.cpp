// util_commands.cpp - the analyses of the utility program: polymul, roots, invz, solve, inv,
// filter and eig. Each adapter reads what the utility's dialogue asks, with its limits,
// calls util_arith and shared/numeric as the dialogue does (the results after the library's
// accuracy check, with the screens' notes), and fills its records; filter's are those of the
// dialogue's data file.
//
// [SECTION] polymul and roots
// [SECTION] invz
// [SECTION] solve, inv and eig
// [SECTION] filter
// [SECTION] The command table
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "calc.h"
#include "checks.h"
#include "text/notes.h"
#include "text/numbers.h"
#include "util_arith.h"
#include "util_texts.h"

namespace calc {

namespace {

using numeric::Matrix;
using numeric::Poly;
using numeric::Vector;

std::string whole(int i) { return std::to_string(i); }

// The notes of a checked result as its screen shows them, on the results named in concerns;
// false, with the screen's line as the message, when the answer lies beyond the largest real.
bool checked_notes(const util::Checked& c, std::initializer_list<const char*> concerns, Result& r) {
  // Overflow is the one outcome that stops a command here. A singular result would pass through to
  // check_note, so solve and inv test for it before they call this function.
  if (c.shown == util::Shown::overflow) {
    r.message = trimmed(text::note_overflow);
    return false;
  }
  if (const std::string text = util::check_note(c); !text.empty()) note(r, concerns, text);
  return true;
}

// [SECTION] polymul and roots

int polymul(Args& a, Result& r) {
  Poly c{}, d{}, product{};
  int n = 0, m = 0;
  // The checks run left to right and each relies on the ones before it: the limit on m needs n
  // already read. The count limits are coefficients, one more than the degree, so 2 means degree
  // 1. Since d has at least degree 1, c may reach only degree 9; with n = 9, m can only be 1.
  // refuse yields false, so !refuse makes the whole condition true and ends the command.
  if (!polynomial(a, "-c", 2, util::max_degree + 1, c, n) ||
      (n > util::max_degree - 1 &&
       !refuse(a, "-c", "the degree n can be at most 9, so that n + m is at most 10")) ||
      !polynomial(a, "-d", 2, util::max_degree + 1, d, m) ||
      (m > util::max_degree - n &&
       !refuse(a, "-d",
               "the degree m can be at most " + whole(util::max_degree - n) +
                   " here, so that n + m is at most 10"))) {
    return status_refused;
  }
  if (!checked_notes(util::checked_product(c, n, d, m, product), {"product"}, r)) {
    return status_no_result;
  }
  r.table.columns = power_columns(a, "z", n + m);
  r.table.rows = {coefficients(a, product, n + m)};
  // The JSON product is taken from the table row, so the two cannot differ in order or value. c
  // and d go through the same coefficients call and follow the same order.
  r.json = {{"product", json_list(r.table.rows[0])},
            {"c", json_list(coefficients(a, c, n))},
            {"d", json_list(coefficients(a, d, m))}};
  return status_ok;
}

// Finds the n roots first, then groups them into real factors, and keeps the leading coefficient
// apart as a constant. For 2z^2 - 6z + 4 the roots are 1 and 2, the factors z - 1 and z - 2, and
// the constant 2.
int roots(Args& a, Result& r) {
  Poly p{};
  int n = 0;
  if (!polynomial(a, "--poly", 2, util::max_degree + 1, p, n)) return status_refused;
  // A zero here would mean that the true degree is below n, so there would not be n roots, and the
  // constant factor would make the product of the factors vanish.
  if (p[n] == 0) {
    refuse(a, "--poly", "the highest degree coefficient cannot be zero");
    return status_refused;
  }
  const float constant_factor = p[n];
  Vector re{}, im{};
  if (!checked_notes(util::checked_roots(p, n, re, im), {"roots", "factors"}, r))
    return status_no_result;

  util::Factor factors[util::max_degree];
  // A real root gives one factor and a complex pair gives one for its two roots, so count is at
  // most n and the array of max_degree entries is large enough.
  const int count = util::real_factors(re, im, n, factors);
  // Each factor as the coefficients of z^2, z, 1: z^2 - b z + c or z - b; the constant last.
  std::vector<std::vector<float>> rows;
  for (int i = 0; i < count; ++i) {
    const util::Factor& f = factors[i];
    // Subtracting from 0.0f instead of negating keeps a zero b from becoming -0 in the output. A
    // quadratic with b = 2, c = 5 gives 1, -2, 5; a real root 3 gives 0, 1, -3.
    rows.push_back(f.quadratic ? std::vector<float>{1, 0.0f - f.b, f.c}
                               : std::vector<float>{0, 1, 0.0f - f.b});
  }
  rows.push_back({0, 0, constant_factor});
  std::string factor_lists = "[";
  for (std::vector<float>& row : rows) {
    // The rows are built with the highest power first and reversed in place, so the JSON list made
    // here and the table filled from rows below have the same order. The columns must follow the
    // same option.
    if (has(a, "--ascending")) std::reverse(row.begin(), row.end());
    // A length of 1 means that only the opening bracket is there, so the first factor gets no
    // comma before it.
    factor_lists += (factor_lists.size() == 1 ? "" : ", ") + json_list(row);
  }
  Table root_table{{"re", "im"}, {}};
  for (int i = 1; i <= n; ++i) root_table.rows.push_back({re[i], im[i]});
  r.json = {{"roots", json_columns(root_table)},
            {"factors", factor_lists + "]"},
            {"constant", json_number(constant_factor)}};
  // The option chooses only the table's records. The JSON above holds the roots, the factors and
  // the constant in either case.
  if (has(a, "--factors")) {
    r.table.columns = power_columns(a, "z", 2);
    r.table.rows = rows;
  } else {
    r.table = root_table;
  }
  return status_ok;
}

// [SECTION] invz

// The real roots and quadratic factors as the dialogue takes them: none at a sample point of
// F(z), each quadratic a complex pair (d > 0, c^2 < 4 d).
bool read_factors(Args& a, const std::vector<float>& b, const std::vector<float>& c,
                  const std::vector<float>& d, int last_point, util::PartialFractions& p) {
  p.n1 = static_cast<int>(b.size());
  p.n2 = static_cast<int>(c.size());
  // The sizes must agree before the loop over c below, which reads d at the same index.
  if (d.size() != c.size()) return refuse(a, "-d", "needs one d(i) for each c(i)");
  // The lists count from 0 and the arrays of p from 1. Nothing here checks the capacity of p; invz
  // limits the total number of coefficients before it calls. p.z must already hold the sample
  // points.
  for (int i = 1; i <= p.n1; ++i) {
    p.b[i] = b[i - 1];
    if (util::sample_point_at_root(p.z, last_point, p.b[i]) != 0) {
      return refuse(a, "-b",
                    "b(" + whole(i) + ") cannot be a sample point of F(z) (z = 1.1, 1.2, ...)");
    }
  }
  for (int i = 1; i <= p.n2; ++i) {
    p.c[i] = c[i - 1];
    p.d[i] = d[i - 1];
    if (!positive(a, "-d", p.d[i], ("d(" + whole(i) + ")").c_str())) return false;
    // The limit is strict: c = 1, d = 0.5 passes since 1 < 2, while c = 2, d = 1 is refused since
    // 4 equals 4, which is a double real root at 1.
    if (!util::complex_pair(p.c[i], p.d[i])) {
      return refuse(a, "-c",
                    "c(" + whole(i) + ")^2 must be below 4*d(" + whole(i) + ") for a complex pair");
    }
    // In exact arithmetic a complex pair has no real zero, so a hit here can only come from
    // rounding. k is the index of the sample point, with 0 for none.
    if (int k = util::sample_point_at_quadratic(p.z, last_point, p.c[i], p.d[i]); k != 0) {
      return refuse(
          a, "-c",
          "factor " + whole(i) + " is zero at the sample point z = " + text::data_format(p.z[k]));
    }
    // Decay and angle are computed only after the pair has passed the tests above, so d is
    // positive and the roots are complex.
    util::pair_decay_and_angle(p.c[i], p.d[i], p.sigma[i], p.theta[i]);
  }
  return true;
}

// The order of reading matters: n0 and the three lists give M, and M then limits the sample
// points, the numerator's length and the rule for h(0). Refused input ends the command before
// anything is computed.
int invz(Args& a, Result& r) {
  util::PartialFractions p;
  int L = 0, degree = 0;
  float T = 0;
  if (!count(a, "--n0", "the number of roots at z = 1", 0, util::max_roots_at_one, 0, p.n0)) {
    return status_refused;
  }
  util::sample_points(p.z);
  // The sample points the system uses: 1..M, one more with a delta term.
  std::vector<float> b, c, d;
  if (!list(a, "-b", b) || !list(a, "-c", c) || !list(a, "-d", d)) return status_refused;
  // M is the degree of the denominator, a complex pair counting twice. With n0 = 1, two values b
  // and one pair, M = 1 + 2 + 2 = 5.
  const int M = p.n0 + static_cast<int>(b.size()) + 2 * static_cast<int>(c.size());
  // This must come before read_factors, which copies the lists into p without a size check of its
  // own.
  if (M > util::max_pf_coefficients) {
    // n0 alone cannot exceed 8, so when there is no c the excess must involve -b.
    refuse(a, c.empty() ? "-b" : "-c", "at most 8 coefficients: n0 + n1 + 2*n2 can be at most 8");
    return status_refused;
  }
  // For M = 3 the roots are tested against sample points 1 to 4; for M = 8 the limit holds it at
  // 8. The numerator may have M + 1 coefficients, so its degree never exceeds the denominator's.
  if (!read_factors(a, b, c, d, std::min(M + 1, util::max_pf_coefficients), p) ||
      !polynomial(a, "--num", 1, M + 1, p.h, degree) || !points(a, "--points", L) ||
      !number(a, "-T", 1, T)) {
    return status_refused;
  }
  // Two cases are refused: M = 0 with h(0) = 0, and M = 8 with a nonzero h(0). The rule needs p.h,
  // so it follows the reading of the numerator.
  const util::H0Rule h0_rule = util::numerator_h0_rule(M, p.h[0]);
  if (h0_rule == util::H0Rule::zero_without_roots) {
    refuse(a, "--num", "F(z) = h(0) with no roots: h(0) cannot be zero");
    return status_refused;
  }
  if (h0_rule == util::H0Rule::delta_beyond_max) {
    refuse(a, "--num", "with M = 8, h(0) must be 0: a delta term would be a ninth term");
    return status_refused;
  }
  Matrix A{};
  Vector y{}, x{};
  const util::Checked checked = util::checked_expansion(p, A, y, x);
  if (checked.shown == util::Shown::singular) {
    r.message = trimmed(util::expansion_singular_line);
    return status_no_result;
  }
  // Coefficients beyond the largest real have no equation; the sequence may still fit.
  const bool coefficients = checked.shown != util::Shown::overflow;
  if (coefficients) {
    // The return value can be ignored, because overflow, the one case that gives false, is already
    // excluded by the condition.
    checked_notes(checked, {"coefficients", "equation"}, r);
  } else {
    note(r, {"coefficients", "equation"}, text::note_overflow);
  }
  const int N = util::unknown_count(p);
  // The sequence as the plot shows it: each sample judged against the long division of F(z).
  const util::Checked sequence = util::checked_sequence(p, x, L, r.plot.y);
  // This uses check_note directly, not checked_notes, so an overflow in the sequence adds a note
  // and does not end the command.
  if (const std::string line = util::check_note(sequence); !line.empty()) {
    note(r, "sequence", line);
  }
  // Index 0 is a valid sample, so a negative value stands for no overflow.
  if (sequence.overflow_at >= 0) {
    note(r, "sequence", util::sequence_overflow_note(sequence.overflow_at));
  }
  r.table.columns = {"k", "f"};
  // Both ends are included: L = 30 gives 31 records.
  for (int k = 0; k <= L; ++k) r.table.rows.push_back({static_cast<float>(k), r.plot.y[k]});
  r.json = {{"coefficients", coefficients ? json_list(&x[0], 1, N) : "null"},
            {"equation", coefficients ? json_texts(util::inverse_sequence_terms(p, x, N)) : "[]"},
            {"T", json_number(T)},
            {"sequence", json_columns(r.table)}};
  r.plot.kind = PlotKind::time;
  r.plot.result = "sequence";
  r.plot.caption = util::sequence_caption;
  r.plot.T = T;
  r.plot.gain = 1;
  r.plot.N = static_cast<float>(L);
  return status_ok;
}

// [SECTION] solve, inv and eig

int solve(Args& a, Result& r) {
  Matrix A{};
  Vector y{}, x{};
  int n = 0;
  // The matrix comes first because its order n sets the number of elements expected in y.
  if (!matrix(a, "-A", util::max_matrix_order, A, n) || !vector(a, "-y", n, false, y)) {
    return status_refused;
  }
  const util::Checked checked = util::checked_solution(A, y, n, x);
  if (checked.shown == util::Shown::singular) {
    r.message = trimmed(util::matrix_singular_line);
    return status_no_result;
  }
  if (!checked_notes(checked, {"x"}, r)) return status_no_result;
  r.table.columns = {"x"};
  for (int i = 1; i <= n; ++i) r.table.rows.push_back({x[i]});
  r.json = {{"x", json_list(&x[0], 1, n)}};
  return status_ok;
}

int inv(Args& a, Result& r) {
  Matrix A{}, Ainv{};
  int n = 0;
  if (!matrix(a, "-A", util::max_matrix_order, A, n)) return status_refused;
  const util::Checked checked = util::checked_inverse(A, n, Ainv);
  if (checked.shown == util::Shown::singular) {
    r.message = trimmed(util::matrix_singular_line);
    return status_no_result;
  }
  if (!checked_notes(checked, {"inverse"}, r)) return status_no_result;
  for (int j = 1; j <= n; ++j) r.table.columns.push_back("c" + whole(j));
  // Each row is copied from a pointer range of n elements that starts at column 1, as index 0 is
  // not part of the matrix.
  for (int i = 1; i <= n; ++i) r.table.rows.emplace_back(&Ainv[i][1], &Ainv[i][1] + n);
  r.json = {{"inverse", json_matrix(Ainv, n, n)}};
  return status_ok;
}

// Unlike solve and inv, this has no singular case: a singular matrix simply has 0 among its
// eigenvalues.
int eig(Args& a, Result& r) {
  Matrix A{};
  int n = 0;
  if (!matrix(a, "-A", util::max_matrix_order, A, n)) return status_refused;
  Vector re{}, im{};
  if (!checked_notes(util::checked_eigenvalues(A, n, re, im), {"eigenvalues"}, r))
    return status_no_result;
  r.table.columns = {"re", "im"};
  for (int i = 1; i <= n; ++i) r.table.rows.push_back({re[i], im[i]});
  r.json = {{"eigenvalues", json_columns(r.table)}};
  return status_ok;
}

// [SECTION] filter

int filter(Args& a, Result& r) {
  // The zero initial values matter when the lists differ in length. With numerator 1 and
  // denominator 1 -0.5, nb = 0 and na = 1, so n = 1 and the numerator is used as 0 z + 1.
  Poly num{}, den{};
  int nb = 0, na = 0;
  float T = 0, w0 = 0;
  if (!polynomial(a, "--num", 1, util::max_degree + 1, num, nb) ||
      !polynomial(a, "--den", 1, util::max_degree + 1, den, na)) {
    return status_refused;
  }
  // One order n for both, as the dialogue asks it: the shorter list has zeros above.
  const int n = std::max(nb, na);
  if (n < 1) {
    refuse(a, "--den", "the order n must be at least 1 (two coefficients)");
    return status_refused;
  }
  if (!sampling_interval(a, T) || !number(a, "--w0", w0) ||
      !positive(a, "--w0", w0, "the start of the first decade")) {
    return status_refused;
  }
  // c refers to the plot's own curves, so the response computed below serves both the records and
  // the plot without a copy.
  numeric::FreqCurves& c = r.plot.curves;
  const util::Checked checked = util::checked_filter_response(num, den, n, T, w0, c);
  r.table.columns = {"w", "mag", "dB", "ph"};
  for (int i = 1; i <= numeric::freq_points; ++i) {
    // emplace_back adds a row of filter_record_fields zeros and returns it, and filter_record then
    // writes its values straight into that row.
    util::filter_record(c, i, r.table.rows.emplace_back(util::filter_record_fields).data());
  }
  if (checked.shown == util::Shown::recomputed) note(r, "response", text::note_recomputed);
  if (checked.shown == util::Shown::uncertain) note(r, "response", util::filter_undetermined_note);
  // The status is a set of bits tested one by one, so a response can carry several notes. None of
  // them stops the command; the records are given in each case.
  if (c.status & numeric::freq_zero_magnitude) note(r, "response", util::filter_zero_line);
  if (c.status & numeric::freq_pole_on_circle) note(r, "response", util::filter_pole_line);
  if (c.status & numeric::freq_not_finite) note(r, "response", util::filter_not_finite_line);
  if (c.status & numeric::freq_magnitude_beyond_range)
    note(r, "response", util::filter_beyond_line);
  r.json = {{"order", whole(n)},
            {"T", json_number(T)},
            {"w0", json_number(w0)},
            {"response", json_columns(r.table)}};
  r.plot.kind = PlotKind::bode;
  r.plot.gain = 1;
  r.plot.title = util::filter_title;
  return status_ok;
}

}  // namespace

// [SECTION] The command table

const std::vector<CommandSpec>& util_commands() {
  // The table is built once, at the first call. The flag before each function is true just for
  // invz and filter, the two adapters that fill r.plot, and a new command that draws a plot needs
  // both.
  const char* const matrix_help = "square matrix, row by row (\"1 2; 3 4\"), order 1 to 8";
  static const std::vector<CommandSpec> commands = {
      {"polymul",
       "vlm33",
       "product of two polynomials",
       {{"-c", "LIST", "first polynomial c(n) ... c(0), degree n from 1 to 9"},
        {"-d", "LIST", "second polynomial d(m) ... d(0), degree m >= 1, n + m <= 10"}},
       "  one record of n+m+1 fields: the product a(n+m) ... a(0)\n",
       false,
       polymul},
      {"roots",
       "vlm33",
       "roots and real factors of a polynomial",
       {{"--poly", "LIST", "a(n) ... a(0), degree n from 1 to 10, a(n) not 0"},
        {"--factors", nullptr, "records of the factors instead of the roots"}},
       "  n records re,im of the roots. --factors: one record z^2,z^1,z^0 for each real\n"
       "  factor (0,1,-b for z - b; 1,-b,c for z^2 - b z + c), then 0,0,a(n)\n",
       false,
       roots},
      {"invz",
       "vlm33",
       "inverse z-transform by partial fractions",
       {{"--n0", "N0", "number of roots at z = 1, 0 to 4 (default 0)"},
        {"-b", "LIST", "the other real roots b(i), factors z - b(i)"},
        {"-c", "LIST", "c(i) of the complex-pair factors z^2 - c(i) z + d(i)"},
        {"-d", "LIST", "d(i) of those factors, each > 0 and c(i)^2 < 4 d(i)"},
        {"--num", "LIST", "numerator h(M) ... h(0), M = n0 + n1 + 2*n2 at most 8"},
        {"--points", "L", "30, 60 or 90 points of the sequence (default 30)"},
        {"-T", "T", "sampling interval, for the plot's time axis (default 1)"}},
       "  L+1 records k,f(k), k = 0..L: the inverse sequence; --json also gives the\n"
       "  coefficients and the equation as the screen writes it\n",
       true,
       invz},
      {"solve",
       "vlm33",
       "a set of linear equations A x = y",
       {{"-A", "MATRIX", matrix_help}, {"-y", "VECTOR", "right-hand side, n elements"}},
       "  n records x(i): the solution\n",
       false,
       solve},
      {"inv",
       "vlm33",
       "inverse of a matrix",
       {{"-A", "MATRIX", matrix_help}},
       "  n records Ainv(i,1),...,Ainv(i,n): the rows of the inverse\n",
       false,
       inv},
      {"filter",
       "vlm33",
       "frequency response of a digital filter H(z) = b(z)/a(z)",
       {{"--num", "LIST", "numerator b(n) ... b(0)"},
        {"--den", "LIST", "denominator a(n) ... a(0), order n from 1 to 10"},
        {"-T", "T", "sampling interval in seconds, greater than 0"},
        {"--w0", "W0", "start of the first decade in rad/s, greater than 0"}},
       "  the data file of the filter response: 57 records w,mag,dB,ph from w0 to\n"
       "  100*w0\n",
       true,
       filter},
      {"eig",
       "vlm33",
       "eigenvalues of a matrix",
       {{"-A", "MATRIX", matrix_help}},
       "  n records re,im of the eigenvalues\n",
       false,
       eig},
  };
  return commands;
}

}  // namespace calc
