// filter.cpp - Utility item 6: the frequency response of H(z) = b(z)/a(z) over two decades,
// judged by the library's check (the accurate tables where the 32-bit ones fail),
// with its menus, the Bode plot, the two-page listing and the data file of 57 records.
#include <string>

#include "display/display.h"
#include "display/menu.h"
#include "display/patterns.h"
#include "display/plots.h"
#include "numeric/numeric.h"
#include "util.h"
#include "util_texts.h"

namespace util {

using namespace display::layout;

using display::print_at;

namespace {

// The question of the menu under page 2 of the listing.
constexpr int listing_menu_row = 26;

// Both lists point straight into the state, so a correction overwrites the coefficients in place.
// Order n means n + 1 coefficients in each list, indices 0 to n.
void enter_filter(UtilState& s, int n) {
  const display::ElementList a{
      .prefix = "          a(", .close = ")=", .values = &s.filter_a[0], .first = 0, .last = n};
  const display::ElementList b{
      .prefix = "          b(", .close = ")=", .values = &s.filter_b[0], .first = 0, .last = n};
  for (;;) {
    display::clear_inside();
    print_at(top_row, text_col, "   Input the denominator coefficients");
    display::enter_elements(a, {.first_row = 5});
    // The rows follow from n: the denominator fills rows 5 to 5 + n, then come a blank row, this
    // heading, another blank row and the numerator from 9 + n. For n = 3 that is rows 5 to 8, the
    // heading on 10 and the numerator on 12 to 15.
    print_at(7 + n, text_col, "   Input the numerator coefficients");
    display::enter_elements(b, {.first_row = 9 + n});

    display::clear_inside();
    print_at(top_row, text_col, "   Check the denominator coefficients");
    display::check_elements(a, {.first_row = 5});
    // Both groups on one page while their Yes/No (row 2n + 14) fits; from order 8 on it would
    // stand on the frame's bottom edge, so the two groups are checked on two pages.
    int question_row = 2 * n + 12;
    // The test is on the answer's row, two below the question. Order 7 gives question row 26 and
    // answer row 28, which fits; order 8 gives 28 and 30, which does not.
    if (display::fits(question_row + 2)) {
      print_at(8 + n, text_col, "   Check the numerator coefficients");
      display::check_elements(b, {.first_row = 10 + n});
    } else {
      display::menu_continue(page_key_row);
      display::clear_inside();
      print_at(top_row, text_col, "   Check the numerator coefficients");
      display::check_elements(b, {.first_row = 5});
      // With the numerator alone on the page, its last element is on row 5 + n, and the question
      // keeps the same distance of two rows as in the one-page layout.
      question_row = n + 7;
    }
    // Yes goes round the loop again and asks for both groups from the start, not for single
    // elements.
    if (!display::ask_yes_no(question_row, question_row + answer_gap, "   Want to correct them?",
                             display::Answer::no))
      return;
  }
}

// T and w0, then the 57 points as the check leaves them.
Checked calculate(UtilState& s) {
  display::clear_inside();
  s.T = display::ask_number(3, text_col, "   Input the sampling interval T in sec. ",
                            display::refuse_not_positive, 0, "");
  s.w0 = display::ask_number(5, text_col, "   Input the start of the first decade in rad/sec",
                             display::refuse_not_positive);
  print_at(7, text_col, "   Please wait, the frequency response is being calculated.");
  // The numerator is passed before the denominator, the reverse of the order in which they were
  // entered. The curves and their status go to s.response, which the plot, the listing and the
  // data file all read.
  return checked_filter_response(s.filter_b, s.filter_a, s.n, s.T, s.w0, s.response);
}

// The notes of the response, under each of its menus, on its listing and its plot: the check's
// (the accurate tables shown), and what the listing and the file show where the response has
// no finite logarithm or no finite magnitude.
static_assert(display::fits_note_line(filter_zero_line) &&
              display::fits_note_line(filter_pole_line) &&
              display::fits_note_line(filter_not_finite_line) &&
              display::fits_note_line(filter_beyond_line));
// The first two notes exclude each other, but the status bits are tested one by one and may come
// together, so a response can carry up to five notes.
display::Notes filter_notes(const Checked& result, int status) {
  display::Notes notes;
  if (result.shown == Shown::recomputed) notes.add(display::note_recomputed);
  if (result.shown == Shown::uncertain) notes.add(filter_undetermined_note);
  if (status & numeric::freq_zero_magnitude) notes.add(filter_zero_line);
  if (status & numeric::freq_pole_on_circle) notes.add(filter_pole_line);
  if (status & numeric::freq_not_finite) notes.add(filter_not_finite_line);
  if (status & numeric::freq_magnitude_beyond_range) notes.add(filter_beyond_line);
  return notes;
}

// Every second point is listed: of 57 points the odd ones, 29 rows, make 15 on page 1 (points 1 to
// 29) and 14 on page 2 (points 31 to 57).
void listing(UtilState& s, const display::Notes& notes) {
  // The menu's question on row 26 below page 2.
  display::numeric_listing(
      display::Listing{.first = 1,
                       .last = numeric::freq_points,
                       .step = 2,
                       .page_lines = 15,
                       .first_row = 9,
                       .continue_row = foot_key_row,
                       .menu_row = listing_menu_row},
      [&](int page) {
        print_at(page == 1 ? 5 : 4, 20, filter_title);
        print_at(8, 10, "          rad/sec      Mag           dB          Phase");
      },
      [&](int i, int row) {
        const numeric::FreqCurves& c = s.response;
        // The order must match the column headings printed above: frequency, magnitude, dB, phase.
        const float values[4] = {c.w[i], c.mag[i], c.dB[i], c.ph[i]};
        // Each cell is 13 characters wide, so four of them from column 15 end at column 66. That
        // leaves 12 columns for values that outgrow their picture before picture_row shortens
        // them.
        print_at(row, 15, picture_row(15, "  ####.####  ", values, 4));
      },
      notes);
}

// The steps of the loop in filter_response. Each step but quit names its successor, either from a
// menu choice or fixed.
enum class Next { new_decades, plot, listing, data_file, after_plot_menu, quit };

}  // namespace

// The order and the coefficients are read once, before the loop. New decades only ask for T and w0
// again and recalculate, so the same filter can be looked at over other frequencies.
void filter_response(UtilState& s) {
  display::clear_inside();
  print_at(top_row, text_col,
           "   This segment evaluates frequency response of an arbitrary transfer");
  print_at(4, text_col, "   function over two decades in frequency");
  print_at(6, text_col, "   The transfer function is of the form");
  print_at(8, text_col, "                 b(n)*z^n + ... + b(1)*z + b(0)");
  print_at(9, text_col, "      H(z) = ______________________________________________");
  print_at(10, text_col, "              a(n)*z^n + a(n-1)*z^(n-1) + ... + a(1)*z + a(0)");
  s.n = read_count(12, text_col, "   Input the system order n", 1, max_degree, 14,
                   "   The order can be at most 10.");
  enter_filter(s, s.n);

  const display::ResultsMenu first_menu{
      .question_row = 9,
      .question = "   Do you want to see a plot, numerical data or quit?",
      .items = {{11, key_col, "See Plot "},
                {11, 24, "Numerical Data"},
                {11, 44, "Write Data File"},
                {11, 65, "Quit"}},
      .item_count = 4};
  // The question row is the constant that listing also passes as its menu row; the two must stay
  // equal for the menu to stand where the listing leaves room.
  const display::ResultsMenu listing_menu{
      .question_row = listing_menu_row,
      .question = "   Do you want to see a plot, change decades, write data file or quit?",
      .items = {{foot_key_row, key_col, "See Plot"},
                {foot_key_row, 24, "Write Data File"},
                {foot_key_row, 45, "New Decades"},
                {foot_key_row, 62, "Quit"}},
      .item_count = 4};
  // The question is too long for one row: its second half is printed on row 6 by the
  // after_plot_menu step.
  const display::ResultsMenu after_plot_menu{
      .question_row = 5,
      .question = "   Do you want to see plot, numerical data, new decades, write data",
      .items = {{9, key_col, "See Plot"},
                {12, key_col, "Numerical Data"},
                {15, key_col, "New Decades"},
                {18, key_col, "Write Data File"},
                {21, key_col, "Quit"}},
      .item_count = 5};

  // Starting here makes sure that a response and its notes exist before any step shows them.
  Next next = Next::new_decades;
  // Kept outside the loop because later steps show the notes again; they change only when a new
  // response is calculated.
  display::Notes notes;
  for (;;) {
    switch (next) {
      case Next::new_decades: {
        const Checked result = calculate(s);
        notes = filter_notes(result, s.response.status);
        // Indexed by the menu's choice, which counts from 1, so entry 0 is just a filler. The
        // other entries must stand in the order of the menu's items: choice 2, Numerical Data,
        // gives listing.
        const Next from_first[] = {Next::plot, Next::plot, Next::listing, Next::data_file,
                                   Next::quit};
        next = from_first[display::results_menu(s.menu, first_menu, notes)];
        break;
      }
      case Next::plot:
        display::plot_bode(s.response.dB, s.response.ph, s.response.w, s.response.grid, 1.0f,
                           filter_title, notes);
        display::restore_screen();
        next = Next::after_plot_menu;
        break;
      case Next::listing: {
        listing(s, notes);
        // This menu has its own order, with the data file second and new decades third, so the
        // table of the first menu cannot serve here.
        const Next from_listing[] = {Next::plot, Next::plot, Next::data_file, Next::new_decades,
                                     Next::quit};
        next = from_listing[display::results_menu(s.menu, listing_menu, notes)];
        break;
      }
      case Next::data_file:
        // The file gets all the points, one record each, where the listing skips every second one.
        display::data_file_dialogue(
            display::DataFile{.name_blanks = 18,
                              .first_record = 1,
                              .last_record = numeric::freq_points,
                              .field_count = filter_record_fields},
            [&](int i, float* fields) { filter_record(s.response, i, fields); });
        // The data file leads to the same menu as the plot, whichever menu it was chosen from.
        next = Next::after_plot_menu;
        break;
      case Next::after_plot_menu: {
        // Printed on every entry to this step, since the menu itself holds just the first row of
        // the question.
        print_at(6, text_col, "   file or quit?");
        const Next from_after[] = {Next::plot,        Next::plot,      Next::listing,
                                   Next::new_decades, Next::data_file, Next::quit};
        next = from_after[display::results_menu(s.menu, after_plot_menu, notes)];
        break;
      }
      case Next::quit: return;
    }
  }
}

}  // namespace util
