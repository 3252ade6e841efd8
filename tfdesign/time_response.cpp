// time_response.cpp - Design menu item 6: the closed-loop step or ramp response for a typed
// gain over 30, 60 or 90 periods, and its results menu (plot, listing, data file).
#include <string>

#include "display/display.h"
#include "display/menu.h"
#include "display/patterns.h"
#include "display/plots.h"
#include "text/notes.h"
#include "tf.h"

namespace tf {

namespace {

// The notes of the response, on its menu, its listing and its plot.
display::Notes time_notes(const TimeResult& r) {
  display::Notes notes;
  // The loop's poles decide whether the response grows or decays: say so when rounding of
  // the 32-bit coefficients may move one across the unit circle.
  if (!r.trustworthy) notes.add(display::note_poles_uncertain);
  // The response is stored as it comes; once a sample has left the range of 32-bit reals every
  // later one is infinite or not a number too, and the screens say from where.
  const TimeResponse& t = r.response;
  if (t.overflow_at >= 0) notes.add(display::response_overflow_note(t.overflow_at));
  return notes;
}

void time_listing(const TfState& s, const display::Notes& notes) {
  const TimeResponse& t = s.time.response;
  display::restore_screen();
  display::numeric_listing(
      display::Listing{0, s.time.L, 1, 21, 5, 28, true},
      [](int) { display::print_at(4, 10, " k          k*T             y(k)"); },
      [&](int k, int row) {
        display::print_at(row, 10, display::picture("##  ", static_cast<float>(k)));
        display::print_at(row, 14, display::picture("      ##.###  ", static_cast<float>(k) * s.T));
        display::print_at(row, 28, display::picture("        ####.####", t.y[k]));
      },
      notes);
}

void time_data_file(const TfState& s) {
  display::data_file_dialogue(display::DataFile{18, 0, s.time.L, time_record_fields},
                              [&](int k, float* f) { time_record(s.time.response, s.T, k, f); });
}

// The results menu of the time response; returns when Quit is chosen.
void time_results(TfState& s) {
  const display::ResultsMenu menu{20,
                                  5,
                                  "   Do you want to see a plot, numerical data or quit?",
                                  {{22, 10, "See Plot"},
                                   {22, 25, "Numerical Data"},
                                   {22, 46, "Write Data File"},
                                   {22, 68, "Quit"}},
                                  4};
  // The loop of the results menu, with the notes under every showing.
  const display::Notes notes = time_notes(s.time);
  for (;;) {
    switch (display::results_menu(s.menu, menu, notes)) {
      case 1:
        display::plot_time_response(s.time.response.y.data(), 0, time_caption, s.T, 0, s.time.K,
                                    static_cast<float>(s.time.L), notes);
        display::restore_screen();
        break;
      case 2: time_listing(s, notes); break;
      case 3: time_data_file(s); break;
      default: return;
    }
    display::clear_inside();
  }
}

}  // namespace

void time_response(TfState& s) {
  using display::print_at;
  using display::print_line_at;
  TimeResult& t = s.time;
  print_line_at(3, 5, "   This segment finds the time response of the closed-loop");
  print_line_at(4, 5, "     transfer function.");
  t.K = display::ask_number(6, 5, "   Input the controller gain  K", display::refuse_zero);
  print_line_at(8, 5, "   Specify the type of reference input");
  t.input = display::choose(s.menu, {{10, 10, "Step input"}, {10, 30, "Ramp input"}}) == 1
                ? InputType::step
                : InputType::ramp;
  t.h = display::ask_number(
      12, 5, t.input == InputType::step ? "   Input height of step" : "   Input slope of ramp",
      display::refuse_zero);
  print_at(14, 5, "   Select the number of points in the time response");
  int points = display::choose(
      s.menu, {{16, 10, "30 points"}, {16, 30, "60 points"}, {16, 50, "90 points"}});
  t.L = 30 * points;
  print_at(18, 5, "   Please wait while the response is being calculated");
  closed_loop_response(s.open_num, s.open_den, s.open_order, t.K, t.input, t.h, s.T, t.L,
                       t.response);
  t.trustworthy = loop_poles_trustworthy(s.open_num, s.open_den, s.open_order, t.K);
  time_results(s);
}

}  // namespace tf
