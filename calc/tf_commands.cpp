// tf_commands.cpp - the analyses of the transfer-function program: c2d, step, ramp, rlocus and
// freq, and the stability margins of its loop. Each adapter reads the loop as the Design menu
// leaves it (the plant G(z) typed, or G(s) behind a zero-order hold, and an optional
// controller D(z)), calls tf_arith as the dialogue does, and fills the records of its data
// file.
//
// [SECTION] The loop
// [SECTION] c2d
// [SECTION] step and ramp
// [SECTION] rlocus
// [SECTION] freq
// [SECTION] margins
// [SECTION] The command table
#include <cmath>
#include <string>
#include <vector>

#include "calc.h"
#include "checks.h"
#include "text/notes.h"
#include "tf_arith.h"
#include "tf_texts.h"

namespace calc {

namespace {

using numeric::Poly;

// [SECTION] The loop

// The open loop D(z)G(z) of order N that the analyses use, and the sampling interval.
struct Loop {
  int N = 0;
  Poly num{}, den{};
  float T = 0;
  numeric::LoopModel model;  // the loop as typed, for the checks of the responses
};

// The options of the plant and controller that the loop commands read (read_loop), before
// their own.
const OptionSpec plant_options[] = {
    {"--num", "LIST", "plant numerator, highest power first (at most n coefficients)"},
    {"--den", "LIST", "plant denominator \"1 d(n-1) ... d(0)\", order n from 1 to 8"},
    {"--continuous", nullptr, "--num and --den are G(s): G(z) behind a zero-order hold (c2d)"},
    {"--cnum", "LIST", "controller numerator p(m) ... p(0) (default: D(z) = 1)"},
    {"--cden", "LIST", "controller denominator \"1 q(m-1) ... q(0)\", n + m at most 8"},
};

const char* const sampling_help = "sampling interval T in seconds, greater than 0";

// -T: required where the analysis uses it (and for G(s)); checked whenever it is given.
bool read_T(Args& a, bool required, float& T) {
  T = 0;
  if (!required && !has(a, "-T")) return true;
  return sampling_interval(a, T);
}

bool read_K(Args& a, float& K) { return number(a, "-K", 1, K) && nonzero(a, "-K", K, "the gain"); }

// The JSON fields of the results that a command forms from G(z), for the notes on G(z).
using Concerns = std::initializer_list<const char*>;

// G(z) of G(s) = a(s)/b(s) as Design menu item 1 finds it: judged by the library's check, a T
// for which no finite G(z) exists refused as the item asks for another, and the item's notes
// on the results named in concerns. c and d as the conversion leaves them (d[n] = 1, the rest
// of d and c above n - 1 zero).
bool checked_gz(Args& a, const Poly& as, const Poly& bs, int n, float T, Poly& c, Poly& d,
                Concerns concerns, Result& r) {
  bool trustworthy = true;
  c = Poly{};
  d = Poly{};
  const tf::GzStatus status = tf::pulse_transfer_checked(as, bs, n, T, c, d, &trustworthy);
  if (status == tf::GzStatus::not_finite) {
    return refuse(a, "-T", "no finite G(z) exists for this T (it overflows); type a smaller T");
  }
  if (!trustworthy) {
    note(r, concerns, text::note_gz_not_trustworthy);
  } else if (status == tf::GzStatus::subdivided) {
    note(r, concerns, text::note_gz_subdivided);
  } else if (status == tf::GzStatus::recomputed) {
    note(r, concerns, text::note_recomputed);
  }
  return true;
}

// The plant entry: the denominator (order n) and the numerator as typed (form names the
// coefficients when a numerator is too long), -T (where required, and for G(s)), and G(z) =
// c/d with d[n] = 1: a typed G(s) = a(s)/b(s) goes through item 1's conversion (its notes on
// the results named in concerns), and is kept in gs (num a, den b) when gs is given.
bool read_plant(Args& a, bool continuous, bool T_required, const char* form, Poly& c, Poly& d,
                int& n, float& T, Concerns concerns, Result& r, Poly* gs = nullptr) {
  if (!monic(a, "--den", "the plant order n", tf::max_order, d, n) ||
      !numerator(a, "--num", n, form, c) || !read_T(a, T_required || continuous, T)) {
    return false;
  }
  if (!continuous) return true;
  const Poly bs = d, as = c;
  if (gs != nullptr) {
    gs[0] = as;
    gs[1] = bs;
  }
  return checked_gz(a, as, bs, n, T, c, d, concerns, r);
}

// The plant entry (G(z), or G(s) and T as item 1 converts it), then the controller entry
// D(z) = p/q, q[m] = 1 (none: D(z) = 1). The notes on G(z) concern the command's results, the
// JSON fields named in concerns.
bool read_loop(Args& a, bool T_required, Concerns concerns, Loop& L, Result& r) {
  Poly c{}, d{}, p{}, q{};
  Poly gs[2] = {};
  int n = 0, m = 0;
  const bool continuous = has(a, "--continuous");
  if (!read_plant(a, continuous, T_required, "a strictly proper plant: c(n-1) ... c(0)", c, d, n,
                  L.T, concerns, r, gs)) {
    return false;
  }
  L.model = tf::loop_model(continuous, gs[0], gs[1], c, d, n, L.T, p, q, 0);
  if (has(a, "--cnum") != has(a, "--cden")) {
    return refuse(a, has(a, "--cnum") ? "--cden" : "--cnum",
                  "the controller needs both --cnum and --cden");
  }
  if (!has(a, "--cden")) {
    L.N = n;
    tf::plant_open_loop(c, d, n, L.num, L.den);
    return true;
  }
  const int room = tf::max_order - n;
  if (room < 1) {
    return refuse(a, "--cden",
                  "the plant has order 8, the largest the program holds, so no controller can be "
                  "added");
  }
  if (!monic(a, "--cden", "with this plant the controller order m", room, q, m)) return false;
  if (!numerator(a, "--cnum", m + 1, "p(m) ... p(0)", p)) return false;
  L.N = n + m;
  tf::open_loop(c, d, n, p, q, m, L.num, L.den);
  L.model = tf::loop_model(continuous, gs[0], gs[1], c, d, n, L.T, p, q, m);
  return true;
}

// [SECTION] c2d

int c2d(Args& a, Result& r) {
  Poly c{}, d{};
  int n = 0;
  float T = 0;
  if (!read_plant(a, true, true, "a strictly proper G(s): a(n-1) ... a(0)", c, d, n, T,
                  {"num", "den"}, r)) {
    return status_refused;
  }
  r.table.columns = power_columns(a, "z", n);
  r.table.rows = {coefficients(a, c, n), coefficients(a, d, n)};
  r.json = {{"T", json_number(T)},
            {"order", std::to_string(n)},
            {"num", json_list(r.table.rows[0])},
            {"den", json_list(r.table.rows[1])}};
  return status_ok;
}

// [SECTION] step and ramp

// The note of a checked response: the accurate values replaced the 32-bit ones, or not even
// they are fixed to the tolerance.
void response_note(Result& r, tf::ResponseStatus status) {
  if (status == tf::ResponseStatus::recomputed) note(r, "response", text::note_recomputed);
  if (status == tf::ResponseStatus::uncertain) {
    note(r, "response", text::note_values_undetermined);
  }
}

int time_response(Args& a, Result& r, tf::InputType input) {
  const bool step = input == tf::InputType::step;
  const char* h_option = step ? "--height" : "--slope";
  Loop L;
  float K = 0, h = 0;
  int points_L = 0;
  if (!read_loop(a, true, {"response"}, L, r) || !read_K(a, K) || !number(a, h_option, 1, h) ||
      !nonzero(a, h_option, h, step ? "the height of the step" : "the slope of the ramp") ||
      !points(a, "--points", points_L)) {
    return status_refused;
  }
  tf::TimeResponse out;
  const tf::ResponseStatus status =
      tf::closed_loop_response_checked(L.model, L.num, L.den, L.N, K, input, h, L.T, points_L, out);
  // The records of the data file: the time k*T and the output y(k), k = 0..L.
  r.table.columns = {"t", "y"};
  for (int k = 0; k <= points_L; ++k) {
    tf::time_record(out, L.T, k, r.table.rows.emplace_back(tf::time_record_fields).data());
  }
  response_note(r, status);
  overflow_note(r, "response", out.overflow_at);
  r.json = {{"K", json_number(K)},
            {step ? "height" : "slope", json_number(h)},
            {"T", json_number(L.T)},
            {"points", std::to_string(points_L)},
            {"response", json_columns(r.table)}};
  r.plot.kind = PlotKind::time;
  r.plot.y = out.y;
  r.plot.caption = tf::time_caption;
  r.plot.T = L.T;
  r.plot.gain = K;
  r.plot.N = static_cast<float>(points_L);
  return status_ok;
}

int step(Args& a, Result& r) { return time_response(a, r, tf::InputType::step); }
int ramp(Args& a, Result& r) { return time_response(a, r, tf::InputType::ramp); }

// [SECTION] rlocus

int rlocus(Args& a, Result& r) {
  Loop L;
  float K = 0;
  if (!read_loop(a, false, {"poles"}, L, r) || !read_K(a, K)) return status_refused;
  numeric::Vector re{}, im{}, zeta{};
  const tf::PoleReport report = tf::closed_loop_poles_checked(L.num, L.den, L.N, K, re, im, zeta);
  if (report.verdict == numeric::check_bad_input) {
    r.message = trimmed(tf::gain_too_large_line);
    return status_no_result;
  }
  if (report.verdict == numeric::check_overflow) {
    r.message = trimmed(text::note_overflow);
    return status_no_result;
  }
  if (report.verdict == numeric::check_recomputed) note(r, "poles", text::note_recomputed);
  if (report.verdict == numeric::check_uncertain) {
    note(r, "poles", text::cluster_note(static_cast<float>(report.spread)));
  }
  r.table = pole_table(re, im, zeta, L.N);
  r.json = {{"K", json_number(K)}, {"poles", json_columns(r.table)}};
  return status_ok;
}

// [SECTION] freq

int freq(Args& a, Result& r) {
  Loop L;
  float K = 0, w0 = 0;
  if (!read_loop(a, true, {"response"}, L, r) || !read_K(a, K) || !number(a, "--w0", w0) ||
      !positive(a, "--w0", w0, "the lower end of the first decade")) {
    return status_refused;
  }
  const bool closed = has(a, "--closed");
  numeric::FreqCurves& c = r.plot.curves;
  numeric::FreqPoints kind{};
  const tf::ResponseStatus status =
      tf::loop_frequency_checked(L.model, L.num, L.den, L.N, closed, K, w0, L.T, c, kind);
  // The records of the data file: w, mag, dB, ph of the 57 points.
  r.table.columns = {"w", "mag", "dB", "ph"};
  for (int i = 1; i <= numeric::freq_points; ++i) {
    std::vector<float>& record = r.table.rows.emplace_back(tf::freq_record_fields);
    tf::freq_record(c, kind, i, record.data());
  }
  if (const char* line = tf::freq_status_line(c.status)) note(r, "response", line);
  if (c.status & numeric::freq_magnitude_beyond_range) {
    note(r, "response", tf::freq_beyond_range_line);
  }
  response_note(r, status);
  r.json = {{"loop", json_text(closed ? "closed" : "open")},
            {"K", json_number(K)},
            {"w0", json_number(w0)},
            {"T", json_number(L.T)},
            {"response", json_columns(r.table)}};
  r.plot.kind = PlotKind::bode;
  r.plot.gain = K;
  r.plot.title = tf::freq_title(closed);
  return status_ok;
}

// [SECTION] margins

int margins(Args& a, Result& r) {
  Loop L;
  float K = 0;
  if (!read_loop(a, true, {"gain_margin", "phase_margin", "phase_crossover", "gain_crossover"}, L,
                 r) ||
      !read_K(a, K)) {
    return status_refused;
  }
  const tf::Margins m = tf::loop_margins(L.num, L.den, L.N, K, L.T);
  const auto shown = [](double v) { return static_cast<float>(v); };
  if (std::isnan(m.gain_margin)) {
    note(r, {"gain_margin", "phase_crossover"},
         "No phase crossover: the loop is nowhere real and negative up to the Nyquist "
         "frequency pi/T, so there is no gain margin.");
  }
  if (std::isnan(m.phase_margin)) {
    note(r, {"phase_margin", "gain_crossover"},
         "No gain crossover: the loop gain is nowhere 1 up to the Nyquist frequency pi/T, so "
         "there is no phase margin.");
  }
  r.table.columns = {"gm", "pm", "wpc", "wgc"};
  r.table.rows = {{shown(m.gain_margin), shown(m.phase_margin), shown(m.phase_crossover),
                   shown(m.gain_crossover)}};
  r.table.blank_nan = true;
  r.json = {{"K", json_number(K)},
            {"T", json_number(L.T)},
            {"gain_margin", json_number(shown(m.gain_margin))},
            {"phase_margin", json_number(shown(m.phase_margin))},
            {"phase_crossover", json_number(shown(m.phase_crossover))},
            {"gain_crossover", json_number(shown(m.gain_crossover))}};
  return status_ok;
}

}  // namespace

// [SECTION] The command table

const std::vector<CommandSpec>& tf_commands() {
  static const std::vector<CommandSpec> commands = {
      {"c2d",
       "vlm37",
       "G(z) of a plant G(s) behind a zero-order hold",
       {{"--num", "LIST", "numerator of G(s), highest power first (at most n numbers)"},
        {"--den", "LIST", "denominator \"1 b(n-1) ... b(0)\" of G(s), order n from 1 to 8"},
        {"-T", "T", sampling_help}},
       "  two records of n+1 fields: the numerator 0 c(n-1) ... c(0) of G(z) (0 for\n"
       "  z^n), then its denominator 1 d(n-1) ... d(0); --ascending: lowest first\n",
       false,
       c2d},
      {"step", "vlm37", "closed-loop step response of the loop K*D(z)G(z)",
       with_options(plant_options, {{"-T", "T", sampling_help},
                                    {"-K", "K", "controller gain, not 0 (default 1)"},
                                    {"--height", "H", "height of the step, not 0 (default 1)"},
                                    {"--points", "L", "30, 60 or 90 periods (default 30)"}}),
       "  the data file of the time response: L+1 records k*T,y(k), k = 0..L\n", true, step},
      {"ramp", "vlm37", "closed-loop ramp response of the loop K*D(z)G(z)",
       with_options(plant_options, {{"-T", "T", sampling_help},
                                    {"-K", "K", "controller gain, not 0 (default 1)"},
                                    {"--slope", "H", "slope of the ramp, not 0 (default 1)"},
                                    {"--points", "L", "30, 60 or 90 periods (default 30)"}}),
       "  the data file of the time response: L+1 records k*T,y(k), k = 0..L\n", true, ramp},
      {"rlocus", "vlm37", "root-locus points: the closed-loop poles for a gain K",
       with_options(plant_options,
                    {{"-K", "K", "controller gain, not 0 (default 1)"},
                     {"-T", "T", "sampling interval (needed with --continuous only)"}}),
       "  N records re,im,zeta: the closed-loop poles in the order of the screen, each\n"
       "  with its damping ratio\n",
       false, rlocus},
      {"freq", "vlm37", "open- or closed-loop frequency response over two decades",
       with_options(plant_options,
                    {{"-T", "T", sampling_help},
                     {"-K", "K", "controller gain, not 0 (default 1)"},
                     {"--w0", "W0", "lower end of the first decade in rad/s, greater than 0"},
                     {"--closed", nullptr, "the closed loop K*D*G/(1 + K*D*G) (default: open)"}}),
       "  the data file of the frequency response: 57 records w,mag,dB,ph from w0 to\n"
       "  100*w0\n",
       true, freq},
      {"margins", "vlm37", "gain and phase margins of the open loop K*D(z)G(z)",
       with_options(plant_options, {{"-T", "T", sampling_help},
                                    {"-K", "K", "controller gain, not 0 (default 1)"}}),
       "  one record gm,pm,wpc,wgc: the gain margin (a ratio), the phase margin\n"
       "  (degrees), the phase and the gain crossover frequencies (rad/s), up to the\n"
       "  Nyquist frequency pi/T; a field is empty where there is no such crossing\n",
       false, margins},
  };
  return commands;
}

}  // namespace calc
