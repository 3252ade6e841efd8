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

using namespace display::layout;

namespace {

// The notes of the response, on its menu, its listing and its plot.
display::Notes time_notes(const TimeResult& r) {
  display::Notes notes;
  // The accurate response replaced the 32-bit one (the listing, the plot and the file show it).
  if (r.status == ResponseStatus::recomputed) notes.add(display::note_recomputed);
  if (r.status == ResponseStatus::uncertain) notes.add(display::note_values_undetermined);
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
      display::Listing{.first = 0,
                       .last = s.time.L,
                       .page_lines = 21,
                       .first_row = 5,
                       .continue_row = foot_key_row,
                       .continue_after_last = true},
      [](int) { display::print_at(4, 10, " k          k*T             y(k)"); },
      [&](int k, int row) {
        display::print_at(row, 10, display::picture("##  ", static_cast<float>(k)));
        display::print_at(row, 14, display::picture("      ##.###  ", static_cast<float>(k) * s.T));
        display::print_at(row, 28, display::picture("        ####.####", t.y[k]));
      },
      notes);
}

void time_data_file(const TfState& s) {
  display::data_file_dialogue(display::DataFile{.name_blanks = 18,
                                                .first_record = 0,
                                                .last_record = s.time.L,
                                                .field_count = time_record_fields},
                              [&](int k, float* f) { time_record(s.time.response, s.T, k, f); });
}

// The results menu of the time response; returns when Quit is chosen.
void time_results(TfState& s) {
  const display::ResultsMenu menu{
      .question_row = 20,
      .question = "   Do you want to see a plot, numerical data or quit?",
      .items = {{22, key_col, "See Plot"},
                {22, 25, "Numerical Data"},
                {22, 46, "Write Data File"},
                {22, 68, "Quit"}},
      .item_count = 4};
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
  print_line_at(top_row, text_col, "   This segment finds the time response of the closed-loop");
  print_line_at(4, text_col, "     transfer function.");
  t.K = display::ask_number(6, text_col, "   Input the controller gain  K", display::refuse_zero);
  print_line_at(8, text_col, "   Specify the type of reference input");
  t.input =
      display::choose(s.menu, {{10, key_col, "Step input"}, {10, key_col_2, "Ramp input"}}) == 1
          ? InputType::step
          : InputType::ramp;
  t.h = display::ask_number(
      12, text_col,
      t.input == InputType::step ? "   Input height of step" : "   Input slope of ramp",
      display::refuse_zero);
  print_at(14, text_col, "   Select the number of points in the time response");
  int points = display::choose(
      s.menu,
      {{16, key_col, "30 points"}, {16, key_col_2, "60 points"}, {16, key_col_3, "90 points"}});
  t.L = 30 * points;
  print_at(18, text_col, "   Please wait while the response is being calculated");
  t.status = closed_loop_response_checked(loop_model(s), s.open_num, s.open_den, s.open_order, t.K,
                                          t.input, t.h, s.T, t.L, t.response);
  time_results(s);
}

}  // namespace tf
