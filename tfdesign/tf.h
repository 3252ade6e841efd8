// tf.h - the transfer-function program: its program-wide state and its dialogues. The
// arithmetic behind the screens is in tf_arith.h.
#pragma once

#include "display/menu.h"
#include "display/patterns.h"
#include "numeric/numeric.h"
#include "tf_arith.h"
#include "tf_texts.h"

namespace tf {

// The last closed-loop time response, read only by its results menu.
struct TimeResult {
  float K = 0;  // controller gain
  InputType input = InputType::step;
  float h = 0;  // step height or ramp slope
  int L = 0;    // number of periods: 30, 60 or 90
  TimeResponse response;
  ResponseStatus status = ResponseStatus::standard;  // of the check: the note it calls for
};

// The last open- or closed-loop frequency response, read only by its menus.
struct FreqResult {
  float K = 0;          // gain
  float w0 = 0;         // lower end of the first decade, rad/s
  bool closed = false;  // the closed loop rather than the open one
  numeric::FreqCurves curves;
  numeric::FreqPoints kind{};  // what each point's value is (the data file writes inf or nan
                               // where the true value is infinite or undefined)
  ResponseStatus status = ResponseStatus::standard;  // of the check: the note it calls for
};

struct TfState {
  int n = 0;                // plant order
  Poly b{}, a{};            // G(s) denominator (monic) and numerator
  float T = 0;              // sampling interval, seconds
  Poly d{}, c{};            // G(z) denominator (monic) and numerator
  bool continuous = false;  // G(z) came from G(s) (item 1): the loop's plant is b, a and T
  int m = 0;                // controller order; 0 when D(z) = 1
  Poly q{}, p{};            // D(z) denominator (monic) and numerator
  int open_order = 0;       // N, order of D(z)G(z)
  Poly open_num{}, open_den{};
  bool plant_ready = false;  // true once a plant G(z) exists
  TimeResult time;
  FreqResult freq;
  display::MenuTables menu;
};

// The screens of the program shell.
void loop_diagram();
[[noreturn]] void design_menu(TfState& s);  // it ends through the General main menu

// The dialogues behind the Design menu; each returns to the Design menu.
void plant_from_gs(TfState& s);                         // item 1
void enter_plant(TfState& s);                           // item 2
void enter_controller(TfState& s);                      // item 3
void root_locus(TfState& s);                            // item 4
void loop_frequency_response(TfState& s, bool closed);  // items 5 and 7
void time_response(TfState& s);                         // item 6

// [SECTION] After the polynomial entry (entry.cpp)

// The plant alone becomes the loop: D(z) = 1 (m = 0, p(0) = q(0) = 1), N = n.
void use_plant_alone(TfState& s);
// The entry-and-check form of a plant (G(z) or G(s)): order n, denominator and numerator
// coefficients 0..n-1 with the given labels; header() draws the form header on a new page.
display::EntryCheckForm plant_form(Poly& den, const char* den_prefix, Poly& num,
                                   const char* num_prefix, void (*header)());
// After "No": T asked at base + 2 (again while not above 0), the closing line at base + 4 and
// Continue at row 28. Under the check listing (rows question_row + 1.. + blank_count wiped,
// base = question_row) while the closing line stays clear of that Continue's key box; for
// longer lists (they would meet it), on a fresh page under header() with base 8. A refusal
// given in place of the usual one (T above 0) shows its reason at base + 3.
void ask_sampling_interval(TfState& s, int question_row, int blank_count, void (*header)(),
                           display::Refusal refuse = nullptr, void* context = nullptr);
// v(first..8) = 0.
void clear_above(Poly& v, int first);
// The loop as the user gave it, for the checks of the responses: the plant G(s) behind the
// hold (continuous) or the typed G(z), and the controller.
numeric::LoopModel loop_model(const TfState& s);

}  // namespace tf
