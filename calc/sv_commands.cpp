// sv_commands.cpp - the analyses of the state-variable program: discretise, place, lq and
// simulate. Each adapter reads the model (F and g, or A and b) and what the segment asks,
// calls sv_arith and shared/numeric as the segment does (the checked designs, with the notes
// of its screens), and fills its records; simulate's are those of the segment's data file.
//
// [SECTION] Model and poles
// [SECTION] discretise
// [SECTION] place
// [SECTION] lq
// [SECTION] simulate
// [SECTION] The command table
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "calc.h"
#include "checks.h"
#include "sv_arith.h"
#include "sv_texts.h"
#include "text/notes.h"
#include "text/numbers.h"

namespace calc {

namespace {

using numeric::Matrix;
using numeric::Vector;

// The longest horizon the segment takes, as a number in a sentence.
const std::string max_horizon_text = std::to_string(static_cast<long>(sv::max_horizon));
const std::string horizon_help =
    "steps of the planning horizon, greater than 0, at most " + max_horizon_text;

// The choices of place --design and simulate --loop, as typed and as the JSON names them.
const std::vector<const char*> design_words = {"feedback", "prediction", "current"};
const std::vector<const char*> loop_words = {"open", "feedback", "estimated"};

// [SECTION] Model and poles

// The discrete model x(k+1) = A x(k) + b u(k) of the direct entry: A of order 1..8 and b.
bool read_model(Args& a, Matrix& A, Vector& b, int& n) {
  return matrix(a, "-A", sv::max_order, A, n) && vector(a, "-b", n, false, b);
}

// A square matrix of the model's order (penalties).
bool square_of_order(Args& a, const char* name, int n, Matrix& M) {
  int order = 0;
  if (!matrix(a, name, sv::max_order, M, order)) return false;
  return order == n || refuse(a, name, "must have the order n = " + std::to_string(n) + " of A");
}

// An option that the chosen run or design does not use is refused rather than ignored.
bool unused(Args& a, const char* name, const char* why) {
  return !has(a, name) || refuse(a, name, why);
}

// A pole list as the pole screens show it (checked: the accurate poles, with the note, where
// the root finder's are wrong; a cluster as its mean with its spread), each with its damping
// ratio (nan for the poles at 0 and 1, which the screens show without one). False when there
// are none (the note says why).
bool pole_list(const numeric::CheckResult& check, const Vector& re, const Vector& im, int n,
               Result& r, Table& poles) {
  if (check.verdict == numeric::check_bad_input) {
    note(r, "poles", sv::poles_not_finite_line);
    return false;
  }
  if (check.verdict == numeric::check_overflow) {
    note(r, "poles", text::note_overflow);
    return false;
  }
  if (check.verdict == numeric::check_recomputed) {
    note(r, "poles", text::note_recomputed);
  } else if (check.verdict == numeric::check_uncertain) {
    note(r, "poles", text::cluster_note(static_cast<float>(check.spread)));
  }
  Vector zeta{};
  for (int i = 1; i <= n; ++i) {
    if (!sv::pole_damping(re[i], im[i], zeta[i])) zeta[i] = NAN;
  }
  poles = pole_table(re, im, zeta, n);
  return true;
}

// The open-loop poles of M.
bool poles_of(const Matrix& M, int n, Result& r, Table& poles) {
  Vector re{}, im{};
  return pole_list(sv::checked_poles(M, n, re, im), re, im, n, r, poles);
}

// The records of a command with a pole list beside its main table: --poles chooses the list.
int with_poles(Args& a, Result& r, bool found, const Table& poles) {
  r.json.emplace_back("poles", found ? json_columns(poles) : "null");
  if (!has(a, "--poles")) return status_ok;
  if (!found) {
    r.message = "No pole list: " + r.notes.back().text;
    return status_no_result;
  }
  r.table = poles;
  return status_ok;
}

// [SECTION] discretise

int discretise(Args& a, Result& r) {
  Matrix F{}, A{};
  Vector g{}, b{};
  int n = 0;
  float T = 0, P = 0;
  // P is taken as typed, as the segment takes it (zoh_discretize limits it).
  if (!matrix(a, "-F", sv::max_order, F, n) || !vector(a, "-g", n, false, g) ||
      !sampling_interval(a, T) || !number(a, "-P", 11, P)) {
    return status_refused;
  }
  if (sv::discretise_model(F, g, T, n, P, A, b) == sv::SeriesStatus::not_converged) {
    note(r, {"A", "b"}, text::note_series_inaccurate);
  }
  r.table.columns.clear();
  for (int j = 1; j <= n; ++j) r.table.columns.push_back("a" + std::to_string(j));
  r.table.columns.push_back("b");
  for (int i = 1; i <= n; ++i) {
    std::vector<float> row(&A[i][1], &A[i][1] + n);
    row.push_back(b[i]);
    r.table.rows.push_back(row);
  }
  r.json = {{"T", json_number(T)},
            {"P", json_number(P)},
            {"A", json_matrix(A, n, n)},
            {"b", json_list(&b[0], 1, n)}};
  Table poles;
  const bool found = poles_of(A, n, r, poles);
  return with_poles(a, r, found, poles);
}

// [SECTION] place

// The desired characteristic polynomial z^n + d(n-1) z^(n-1) + ... + d(0): typed (--poly), or
// of the poles typed (--poles), formed in double (a complex pair as its real quadratic) and
// rounded to 32-bit reals, so that it is the --poly a user would type for those poles.
bool desired_polynomial(Args& a, int n, numeric::Poly& d) {
  const bool typed = has(a, "--poly");
  if (typed == has(a, "--poles")) {
    return refuse(
        a, typed ? "--poles" : "--poly",
        typed ? "--poly or --poles, not both" : "missing: the command needs it (or --poles)");
  }
  int order = 0;
  if (typed) {
    if (!monic(a, "--poly", "the order", numeric::max_order, d, order)) return false;
    return order == n ||
           refuse(a, "--poly",
                  "needs n + 1 = " + std::to_string(n + 1) + " coefficients 1 d(n-1) ... d(0)");
  }
  std::vector<Complex> poles;
  if (!complex_list(a, "--poles", poles)) return false;
  if (static_cast<int>(poles.size()) != n) {
    return refuse(a, "--poles", "needs n = " + std::to_string(n) + " poles, the order of A");
  }
  // Each complex pole with its conjugate: matched one to one.
  std::vector<bool> matched(poles.size(), false);
  for (size_t i = 0; i < poles.size(); ++i) {
    if (poles[i].im == 0 || matched[i]) continue;
    size_t j = 0;
    while (j < poles.size() &&
           (matched[j] || j == i || poles[j].re != poles[i].re || poles[j].im != -poles[i].im)) {
      ++j;
    }
    if (j == poles.size()) {
      return refuse(a, "--poles",
                    quoted(poles[i].typed) +
                        " has no conjugate: complex poles come in pairs a+bj a-bj (the gains are "
                        "real)");
    }
    matched[i] = matched[j] = true;
  }
  double p[numeric::max_order + 1] = {1};
  int degree = 0;
  const auto times = [&](double c1, double c0) {  // p = p (c1 z + c0), degree one higher
    for (int k = degree + 1; k >= 0; --k) p[k] = (k > 0 ? c1 * p[k - 1] : 0) + c0 * p[k];
    ++degree;
  };
  for (const Complex& z : poles) {
    if (z.im == 0) {
      times(1, -static_cast<double>(z.re));
    } else if (z.im > 0) {
      // (z - a - jb)(z - a + jb) = z^2 - 2a z + a^2 + b^2.
      const double re = z.re, im = z.im;
      const double q1 = -2 * re, q0 = re * re + im * im;
      double next[numeric::max_order + 1] = {};
      for (int k = 0; k <= degree; ++k) {
        next[k + 2] += p[k];
        next[k + 1] += q1 * p[k];
        next[k] += q0 * p[k];
      }
      degree += 2;
      for (int k = 0; k <= degree; ++k) p[k] = next[k];
    }
  }
  d = numeric::Poly{};
  for (int k = 0; k <= n; ++k) {
    d[k] = static_cast<float>(p[k]);
    if (!std::isfinite(d[k])) {
      return refuse(a, "--poles",
                    "the polynomial of these poles is beyond the range of 32-bit reals");
    }
  }
  return true;
}

int place(Args& a, Result& r) {
  Matrix A{};
  Vector b{}, c{}, gain{};
  numeric::Poly d{};
  int n = 0, design = 0;
  if (!read_model(a, A, b, n) || !word(a, "--design", design_words, 0, design)) {
    return status_refused;
  }
  const sv::Design type = static_cast<sv::Design>(design + 1);
  const bool feedback = type == sv::Design::state_feedback;
  if (feedback ? !unused(a, "-c", "only the observer designs use an output row")
               : !vector(a, "-c", n, false, c)) {
    return status_refused;
  }
  if (!desired_polynomial(a, n, d)) return status_refused;
  const sv::Placement placed = sv::place_poles(A, b, c, n, type, d, gain);
  const char* const gain_field = feedback ? "f" : "k";
  switch (placed.status) {
    case sv::PlacementStatus::uncontrollable:
      r.message = trimmed(sv::not_placeable_line(feedback));
      if (!placed.zero_pivot) r.message += " " + trimmed(sv::nearly_not_placeable_line(feedback));
      return status_no_result;
    case sv::PlacementStatus::pole_at_zero:
      r.message = trimmed(sv::pole_at_zero_lines[0]) + " " + trimmed(sv::pole_at_zero_lines[1]);
      return status_no_result;
    case sv::PlacementStatus::overflow:
      r.message = trimmed(text::note_overflow);
      return status_no_result;
    case sv::PlacementStatus::recomputed: note(r, gain_field, text::note_recomputed); break;
    case sv::PlacementStatus::missed: note(r, gain_field, text::note_poles_missed); break;
    case sv::PlacementStatus::placed: break;
  }
  const std::string letter = gain_field;
  for (int i = 1; i <= n; ++i) r.table.columns.push_back(letter + std::to_string(i));
  r.table.rows = {std::vector<float>(&gain[1], &gain[1] + n)};
  r.json = {{"design", json_text(design_words[design])},
            {"poly", json_list(coefficients(a, d, n))},
            {letter, json_list(r.table.rows[0])}};
  return status_ok;
}

// [SECTION] lq

int lq(Args& a, Result& r) {
  Matrix A{};
  Vector b{};
  int n = 0;
  sv::Penalties p;
  if (!read_model(a, A, b, n) || !number(a, "-N", p.N) ||
      !positive(a, "-N", p.N, "the number of steps in the planning horizon") ||
      (p.N > sv::max_horizon &&
       !refuse(a, "-N", "the horizon can be at most " + max_horizon_text + " steps")) ||
      (!sv::horizon_is_whole(p.N) &&
       !refuse(a, "-N", "the horizon must be a whole number of steps")) ||
      !square_of_order(a, "-Q", n, p.Q) || !number(a, "-R", p.R) ||
      !positive(a, "-R", p.R, "the control effort penalty") ||
      (has(a, "-H") && !square_of_order(a, "-H", n, p.H))) {
    return status_refused;
  }
  Vector f{};
  sv::GainBlocks blocks;
  const sv::LqDesign design = sv::lq_design(A, b, p, n, f, blocks);
  if (design.status == sv::LqStatus::overflow) {
    r.message = trimmed(text::note_overflow);
    return status_no_result;
  }
  if (design.status == sv::LqStatus::recomputed) note(r, {"blocks", "f"}, text::note_recomputed);
  const std::string_view symmetry = text::symmetry_note(design.Q_symmetric, design.H_symmetric);
  if (!symmetry.empty()) note(r, {"blocks", "f"}, symmetry);
  r.table.columns = {"s"};
  for (int i = 1; i <= n; ++i) r.table.columns.push_back("f" + std::to_string(i));
  std::vector<float> s;
  std::string gains = "[";
  for (int k = 0; k < blocks.count; ++k) {
    std::vector<float> row{blocks.s[k]};
    row.insert(row.end(), &blocks.f[k][1], &blocks.f[k][1] + n);
    r.table.rows.push_back(row);
    s.push_back(blocks.s[k]);
    gains += (k == 0 ? "" : ", ") + json_list(&blocks.f[k][0], 1, n);
  }
  r.json = {{"N", json_number(p.N)},
            {"R", json_number(p.R)},
            {"blocks", json_object({{"s", json_list(s)}, {"f", gains + "]"}})},
            {"f", json_list(&f[0], 1, n)}};
  Table poles;
  Vector re{}, im{};
  const bool found =
      pole_list(sv::checked_closed_loop_poles(A, b, f, n, re, im), re, im, n, r, poles);
  return with_poles(a, r, found, poles);
}

// [SECTION] simulate

// A state number is taken as the segment takes it (sv::state_number_ok); the label keeps the
// number as typed.
bool read_state(Args& a, int n, float& shown) {
  if (!number(a, "--state", 1, shown)) return false;
  return sv::state_number_ok(shown, n) ||
         refuse(a, "--state", "the state number must name a state from 1 to n");
}

// What a run shows: a state (--state, the default), the combination c'x of a plant-only run
// (--combination) or the output of an estimated run and its estimate (--output, the
// observer's c); the label of the time plot as the segment forms it.
bool read_output(Args& a, int n, bool estimated, const Vector& c, sv::Output& out, float& shown,
                 std::string& label) {
  const char* other = estimated ? "--output" : "--combination";
  if (!unused(a, estimated ? "--combination" : "--output",
              estimated ? "an estimated run shows a state or --output"
                        : "a plant-only run shows a state or --combination") ||
      (has(a, other) && has(a, "--state") &&
       !refuse(a, "--state", std::string("a state or ") + other + ", not both"))) {
    return false;
  }
  if (has(a, other)) {
    out.mode = sv::OutputMode::combination;
    out.c = c;
    label = sv::combination_caption;
    return estimated || vector(a, "--combination", n, false, out.c);
  }
  if (!read_state(a, n, shown)) return false;
  out.mode = sv::OutputMode::one_state;
  out.state = text::round_index(shown);
  label = sv::state_caption(shown);
  return true;
}

int simulate(Args& a, Result& r) {
  Matrix A{};
  Vector b{}, f{}, k{}, c{}, x0{};
  int n = 0, loop = 0, observer = 0, L = 0;
  float T = 0;
  if (!read_model(a, A, b, n) || !number(a, "-T", 1, T) ||
      !word(a, "--loop", loop_words, 0, loop)) {
    return status_refused;
  }
  const bool estimated = loop == 2;
  const char* no_gain = "an open-loop run uses no gain";
  const char* no_observer = "only an estimated state feedback run uses an observer";
  const bool gains_ok = loop == 0 ? unused(a, "-f", no_gain) : vector(a, "-f", n, false, f);
  if (!gains_ok ||
      (estimated ? !vector(a, "-k", n, false, k) || !vector(a, "-c", n, false, c) ||
                       !word(a, "--observer", {"prediction", "current"}, 0, observer)
                 : !unused(a, "-k", no_observer) || !unused(a, "-c", no_observer) ||
                       !unused(a, "--observer", no_observer)) ||
      !vector(a, "--x0", n, true, x0) || !points(a, "--points", L)) {
    return status_refused;
  }
  // The reference: the plant-only runs ask again for 0, the estimator run takes it.
  sv::Reference ref;
  if (has(a, "-r")) {
    ref.on = true;
    if (!number(a, "-r", ref.r) ||
        (!estimated && ref.r == 0 &&
         !refuse(a, "-r", "the reference cannot be 0 (leave -r out for none)"))) {
      return status_refused;
    }
  }
  sv::Output out;
  float shown = 0;
  std::string label;
  if (!read_output(a, n, estimated, c, out, shown, label)) return status_refused;

  Plot& plot = r.plot;
  if (estimated) {
    Vector v{};
    sv::EstimatorLoop el;
    sv::measurement_row(
        A, c, n, observer == 0 ? sv::ObserverKind::prediction : sv::ObserverKind::current, v);
    sv::estimator_loop(A, b, f, k, v, n, el);
    sv::simulate_estimator_run(el, b, ref, x0, n, out, L, plot.y, plot.e);
  } else {
    Matrix Acl{};
    sv::closed_loop_matrix(A, b, f, n, Acl);
    sv::simulate_plant_run(Acl, b, ref, x0, n, out, L, plot.y);
  }
  overflow_note(r, "response", sv::first_overflow(plot.y, estimated ? &plot.e : nullptr, L));
  // The records of the segment's data file: k, y(k) and, with an estimator, yhat(k).
  r.table.columns = {"k", "y"};
  if (estimated) r.table.columns.push_back("yhat");
  const sv::Sequence* yhat = estimated ? &plot.e : nullptr;
  for (int i = 0; i <= L; ++i) {
    sv::sim_record(plot.y, yhat, i,
                   r.table.rows.emplace_back(sv::sim_record_fields(estimated)).data());
  }
  r.json = {{"loop", json_text(loop_words[loop])},
            {"T", json_number(T)},
            {"points", std::to_string(L)},
            {"state", out.mode == sv::OutputMode::one_state ? json_number(shown) : "null"},
            {"response", json_columns(r.table)}};
  plot.kind = estimated ? PlotKind::estimate : PlotKind::time;
  plot.caption = label;
  plot.T = T;
  plot.state_number = shown;
  plot.N = static_cast<float>(L);
  return status_ok;
}

// The options of the discrete model that place, lq and simulate read (read_model), before
// their own.
const OptionSpec model_options[] = {
    {"-A", "MATRIX", "discrete state matrix, row by row, order n from 1 to 8"},
    {"-b", "VECTOR", "input vector, n elements"},
};

}  // namespace

// [SECTION] The command table

const std::vector<CommandSpec>& sv_commands() {
  const char* const poles_help = "records of the poles re,im,zeta instead (also in --json)";
  static const std::vector<CommandSpec> commands = {
      {"discretise",
       "vlm36",
       "discrete model of dx/dt = F x + g u, and its open-loop poles",
       {{"-F", "MATRIX", "continuous state matrix, row by row, order n from 1 to 8"},
        {"-g", "VECTOR", "continuous input vector, n elements"},
        {"-T", "T", "sampling interval in seconds, greater than 0"},
        {"-P", "P", "terms of the matrix exponential series (default 11)"},
        {"--poles", nullptr, poles_help}},
       "  n records A(i,1),...,A(i,n),b(i): the rows of A beside b. --poles: n records\n"
       "  re,im,zeta of the open-loop poles (zeta is nan for the poles at 0 and 1)\n",
       false,
       discretise},
      {"place", "vlm36", "pole placement: state feedback or observer gains",
       with_options(model_options,
                    {{"--design", "KIND", "feedback (default), prediction or current (observers)"},
                     {"-c", "VECTOR", "output row of the observer designs, n elements"},
                     {"--poly", "LIST", "desired characteristic polynomial \"1 d(n-1) ... d(0)\""},
                     {"--poles", "LIST", "or the desired poles, complex ones in pairs a+bj a-bj"}}),
       "  one record of n fields: the feedback gain f(1..n), or the observer gain\n"
       "  k(1..n); --poles gives the records of --poly for the polynomial of the poles\n",
       false, place},
      {"lq", "vlm36", "finite-horizon linear-quadratic state feedback gains",
       with_options(model_options,
                    {{"-N", "N", horizon_help.c_str()},
                     {"-Q", "MATRIX", "state penalty matrix, order n"},
                     {"-R", "R", "control effort penalty, greater than 0"},
                     {"-H", "MATRIX", "terminal state penalty, order n (default zero)"},
                     {"--poles", nullptr, poles_help}}),
       "  one record s,f(1),...,f(n) for each gain block of the screen (s = 1, then\n"
       "  s = 0; f is the gain of the last). --poles: n records re,im,zeta of the\n"
       "  closed-loop poles of A - b f\n",
       false, lq},
      {"simulate", "vlm36", "open- or closed-loop simulation, true or estimated state feedback",
       with_options(
           model_options,
           {{"-T", "T", "sampling interval, for the plot's time axis (default 1)"},
            {"--loop", "KIND", "open (default), feedback or estimated (state feedback)"},
            {"-f", "VECTOR", "state feedback gain (feedback, estimated)"},
            {"-k", "VECTOR", "observer gain (estimated)"},
            {"-c", "VECTOR", "output row of the observer (estimated)"},
            {"--observer", "KIND", "prediction (default) or current (estimated)"},
            {"-r", "R", "constant reference (default none; not 0 without an estimator)"},
            {"--x0", "VECTOR", "initial state (default 0)"},
            {"--state", "S", "the state shown, 1 to n (default 1)"},
            {"--combination", "C", "show c'x for the row C instead (open, feedback)"},
            {"--output", nullptr, "show the output c'x and its estimate instead (estimated)"},
            {"--points", "L", "30, 60 or 90 steps (default 30)"}}),
       "  the data file of the simulation: L+1 records k,y(k), k = 0..L; with the\n"
       "  estimator k,y(k),yhat(k)\n",
       true, simulate},
  };
  return commands;
}

}  // namespace calc
