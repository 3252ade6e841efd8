// tf.h - the transfer-function program: its program-wide state and its dialogues.
// Polynomials are coefficient vectors in ascending powers, indices 0..8 used.
#pragma once

#include "display/menu.h"
#include "display/patterns.h"
#include "numeric/numeric.h"

namespace tf {

using Poly = float[11];

// Largest order of plant, controller and open loop that the stores hold.
constexpr int max_order = 8;
// Longest time response: samples 0..90.
constexpr int max_periods = 90;

// Results of the last closed-loop time response, read only by its results menu.
struct TimeResult {
  float K = 0;           // controller gain
  float input_type = 0;  // 1 step, 2 ramp
  float h = 0;           // step height or ramp slope
  float L = 0;           // number of periods: 30, 60 or 90
  float kn[9]{};         // K * open_num(i)
  float cl[9]{};         // open_den(i) + kn(i), i = 0..N-1
  float r[max_periods + 1]{};
  float y[max_periods + 1]{};
  int overflow_at = -1;  // first sample that left the range of 32-bit reals, -1 if none
};

// Results of the last open- or closed-loop frequency response, read only by its menus.
struct FreqResult {
  float K = 0;          // gain
  float w0 = 0;         // lower end of the first decade, rad/s
  bool closed = false;  // false: "ol", true: "cl"
  Poly num{}, den{};    // closed loop only
  numeric::FreqTable w{}, grid{}, ph{}, dB{}, mag{};
  int status = 0;  // numeric::FreqStatus bits of the last call
};

struct TfState {
  float n = 0;           // plant order
  Poly b{}, a{};         // G(s) denominator (monic) and numerator
  float T = 0;           // sampling interval, seconds
  Poly d{}, c{};         // G(z) denominator (monic) and numerator
  float m = 0;           // controller order; 0 when D(z) = 1
  Poly q{}, p{};         // D(z) denominator (monic) and numerator
  float open_order = 0;  // N, order of D(z)G(z)
  Poly open_num{}, open_den{};
  float plant_ready = 0;  // 1 once a plant G(z) exists
  TimeResult time;
  FreqResult freq;
  display::MenuTables menu;
};

// The screens of the program shell.
void loop_diagram(TfState& s);
void design_menu(TfState& s);  // never returns: it ends through the General main menu

// The dialogues behind the Design menu; each returns to the Design menu.
void plant_from_gs(TfState& s);                         // item 1
void enter_plant(TfState& s);                           // item 2
void enter_controller(TfState& s);                      // item 3
void root_locus(TfState& s);                            // item 4
void loop_frequency_response(TfState& s, bool closed);  // items 5 and 7
void time_response(TfState& s);                         // item 6

// [SECTION] Loop arithmetic (loop.cpp), no screen.

// G(z) of G(s) = a(s)/b(s) behind a zero-order hold: companion form, zoh_discretize with 11
// terms, the trace recursion. Reads n, a, b, T; writes c(0..n-1), d(0..n) with d(n) = 1.
void pulse_transfer_function(TfState& s);
// The open loop D(z)G(z) without K. Plant alone: D(z) = 1 (m = 0, p(0) = q(0) = 1).
void form_open_loop_plant(TfState& s);
// With the controller m, p, q already in the state.
void form_open_loop_controller(TfState& s);
// The closed-loop recursion from rest for the reference in s.time (K, input type, h, L set):
// fills kn, cl, r(0..L), y(0..L) and overflow_at.
void closed_loop_response(TfState& s);

// [SECTION] After the polynomial entry (entry.cpp)

// The entry-and-check form of a plant (G(z) or G(s)): order n, denominator and numerator
// coefficients 0..n-1 with the given labels; header() draws the form header on a new page.
display::EntryCheckForm plant_form(float* den, const char* den_prefix, float* num,
                                   const char* num_prefix, void (*header)());
// After "No": T asked at base + 2 (again while not above 0), the closing line at base + 4 and
// Continue at row 28. Under the check listing (rows question_row + 1.. + blank_count wiped,
// base = question_row) while the closing line stays above the Continue; for orders 5 and 6
// and longer lists (they would meet it), on a fresh page under header() with base 8.
void ask_sampling_interval(TfState& s, int question_row, int blank_count, void (*header)());
// v(first..8) = 0.
void clear_above(Poly& v, int first);

}  // namespace tf
