// freq.cpp - Design menu items 5 and 7: the open-loop K*D(z)G(z) and the closed-loop
// frequency response over two decades from a typed w0, with the first results menu, the Bode
// plot and its menu, the two-page listing with its menu and the data file of 57 records.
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

// The question of the menu under page 2 of the listing.
constexpr int listing_menu_row = 26;

// Where a screen of the results leads; new_gain starts the item again from its guard.
enum class Step { first_menu, plot, listing, data_file, new_gain, quit };

// The notes of the response: the stand-ins of the screens and the checks' findings, on every
// menu, page and plot of it.
static_assert(display::fits_note_line(freq_not_finite_line) &&
              display::fits_note_line(freq_stand_ins_line) &&
              display::fits_note_line(freq_beyond_range_line));
display::Notes freq_notes(const FreqResult& f) {
  display::Notes notes;
  const int status = f.curves.status;
  if (const char* line = freq_status_line(status)) notes.add(line);
  if (status & numeric::freq_magnitude_beyond_range) notes.add(freq_beyond_range_line);
  if (f.status == ResponseStatus::recomputed) notes.add(display::note_recomputed);
  if (f.status == ResponseStatus::uncertain) notes.add(display::note_values_undetermined);
  return notes;
}

// One showing of a results menu of four items and the step each item leads to.
Step next_step(TfState& s, const display::ResultsMenu& menu, const Step (&steps)[4]) {
  return steps[display::results_menu(s.menu, menu, freq_notes(s.freq)) - 1];
}

Step first_menu(TfState& s) {
  const display::ResultsMenu menu{
      .question_row = 16,
      .question = "   Do you want to see a plot, numerical data or quit?",
      .items = {{18, key_col, "See Plot"},
                {18, 24, "Numerical Data"},
                {18, 44, "Write Data File"},
                {18, 65, "Quit"}},
      .item_count = 4};
  return next_step(s, menu, {Step::plot, Step::listing, Step::data_file, Step::quit});
}

Step plot(TfState& s) {
  const FreqResult& f = s.freq;
  const numeric::FreqCurves& c = f.curves;
  display::plot_bode(c.dB, c.ph, c.w, c.grid, f.K, freq_title(f.closed), freq_notes(f));
  display::restore_screen();
  const display::ResultsMenu menu{
      .question_row = 5,
      .question = "   Do you want to see the numerical data, quit or new gain or decades?",
      .items = {{8, key_col, "Numerical Data"},
                {8, key_col_2, "Write Data File"},
                {8, 51, "New Gain or Decades"},
                {10, 51, "Quit"}},
      .item_count = 4};
  return next_step(s, menu, {Step::listing, Step::data_file, Step::new_gain, Step::quit});
}

Step listing(TfState& s) {
  const FreqResult& f = s.freq;
  const numeric::FreqCurves& c = f.curves;
  // Odd points, 15 lines a page: 1..29 and 29..57, so 10*w0 is on both pages; the menu's
  // question on row 26 below page 2.
  display::numeric_listing(
      display::Listing{.first = 1,
                       .last = numeric::freq_points,
                       .step = 2,
                       .page_lines = 15,
                       .first_row = 9,
                       .continue_row = foot_key_row,
                       .menu_row = listing_menu_row},
      [&](int) {
        display::print_line_at(4, 20, freq_title(f.closed));
        display::print_line_at(6, text_col, "   THE GAIN IS" + display::free_format(f.K));
        display::print_line_at(8, 10, "          rad/sec      Mag           dB          Phase");
      },
      [&](int i, int row) {
        const char* pic = "  ####.####  ";
        display::print_at(row, 15,
                          display::picture(pic, c.w[i]) + display::picture(pic, c.mag[i]) +
                              display::picture(pic, c.dB[i]) + display::picture(pic, c.ph[i]));
      },
      freq_notes(f));
  const display::ResultsMenu menu{
      .question_row = listing_menu_row,
      .question = "   Do you want to see a plot, quit or new gain or decades?",
      .items = {{foot_key_row, 8, "See Plot"},
                {foot_key_row, 22, "Write Data File"},
                {foot_key_row, 43, "New Gain or Decades"},
                {foot_key_row, 68, "Quit"}},
      .item_count = 4};
  return next_step(s, menu, {Step::plot, Step::data_file, Step::new_gain, Step::quit});
}

// After the file (or a cancelled one) the first results menu of the same item comes back.
// Where the true value is infinite or undefined the file has inf or nan, not the stand-ins
// of the screens.
Step data_file(TfState& s) {
  const FreqResult& f = s.freq;
  display::data_file_dialogue(
      display::DataFile{.name_blanks = 18,
                        .first_record = 1,
                        .last_record = numeric::freq_points,
                        .field_count = freq_record_fields},
      [&](int i, float* fields) { freq_record(f.curves, f.kind, i, fields); });
  return Step::first_menu;
}

}  // namespace

void loop_frequency_response(TfState& s, bool closed) {
  using display::print_line_at;
  FreqResult& f = s.freq;
  for (;;) {
    f.closed = closed;
    print_line_at(5, text_col,
                  closed ? "   This segment evaluates closed-loop frequency response."
                         : "   This segment evaluates open-loop frequency response.");
    print_line_at(6, text_col,
                  "   The frequency response is calculated over two decades in frequency.");
    f.K = display::ask_number(8, 10, "   Input the controller gain K ", display::refuse_zero);
    print_line_at(10, text_col, "   Input the lower end of the first decade in rad/sec");
    f.w0 = display::ask_number(12, 10, "   For example 1,10,100,etc.", display::refuse_not_positive,
                               0, "   ");
    print_line_at(14, text_col, "   Please wait, the frequency response is being calculated");
    f.status = loop_frequency_checked(loop_model(s), s.open_num, s.open_den, s.open_order, closed,
                                      f.K, f.w0, s.T, f.curves, f.kind);

    Step step = Step::first_menu;
    while (step != Step::new_gain && step != Step::quit) {
      switch (step) {
        case Step::first_menu: step = first_menu(s); break;
        case Step::plot: step = plot(s); break;
        case Step::listing: step = listing(s); break;
        default: step = data_file(s); break;
      }
    }
    if (step == Step::quit) return;
    // New gain or decades: again from the guard, which the plant passes.
    display::clear_inside();
  }
}

}  // namespace tf
