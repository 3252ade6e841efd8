// discretise.cpp - menu key 1: the discrete model x(k+1) = A*x(k) + b*u(k) of
// dx/dt = F*x + g*u(t) behind a zero-order hold, by the truncated series (with a line when it
// has not converged); then the open-loop poles of A with their damping ratios (also the end of
// key 2).
#include <algorithm>

#include "display/display.h"
#include "display/patterns.h"
#include "sv.h"
#include "text/notes.h"

namespace sv {

using namespace display::layout;

namespace {

// The headings of the A pages: T and P as free-format numbers.
void print_A_heading(const SvState& s) {
  display::print_line_at(4, text_col,
                         "   For a sampling interval of " + display::free_format(s.T) +
                             " sec. and " + display::free_format(s.P) + " terms the state");
  display::print_line_at(5, text_col, "   transition matrix A is");
}

// T and P, the series, the A pages and the b screen. Returns the answer to
// "Want a different number of terms?": 1 No, 2 Yes, 3 Quit.
int discrete_model(SvState& s, int n) {
  display::clear_inside();
  s.T = display::ask_number(4, text_col, "   Input the sampling interval T in sec.",
                            display::refuse_not_positive);
  display::print_at(6, text_col,
                    "   The matrix exponential series is truncated after P terms, input P");
  s.P = display::input_number(" ");

  Matrix A1{};
  Vector b1{};
  const SeriesStatus series = discretise_model(s.F, s.g, s.T, n, s.P, A1, b1);
  // The note of the model, on every page of A and above the question under b.
  display::Notes notes;
  if (series == SeriesStatus::not_converged) notes.add(display::note_series_inaccurate);
  if (series == SeriesStatus::recomputed) notes.add(display::note_recomputed);
  if (series == SeriesStatus::overflow) notes.add(display::note_overflow);
  // The lines of an A page end above the notes over its Continue.
  const int notes_row = display::row_above_key_box(27) - notes.count + 1;
  const int page_last_row = std::min(24, notes_row - 1);

  display::clear_inside();
  print_A_heading(s);
  int row = 6;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      ++row;
      display::print_line_at(
          row, text_col,
          element_label("          A(", i, j, ") = ") + display::free_format(A1[i][j]));
      if (row == page_last_row) {
        display::print_notes(notes_row, notes);
        display::menu_continue(page_key_row);
        display::clear_inside();
        print_A_heading(s);
        row = 6;
      }
    }
  }
  s.A = A1;
  display::print_notes(notes_row, notes);
  display::menu_continue(page_key_row);

  display::clear_inside();
  display::print_line_at(5, text_col, "   The input distribution vector b is");
  print_gain(7, "          b(", ") = ", b1, n);
  s.b = b1;
  s.model_ready = true;
  // Right above the question it answers.
  display::print_notes(n + 7, notes);
  const int question_row = display::row_after_notes(n + 7, notes, n + 9);
  display::print_line_at(question_row, text_col, "   Want a different number of terms?");
  const int menu_row = question_row + 2;
  return display::choose(
      s.menu,
      {{menu_row, key_col, "No"}, {menu_row, key_col_2, "Yes"}, {menu_row, key_col_3, "Quit"}});
}

}  // namespace

void discretise(SvState& s) {
  display::clear_inside();
  display::print_line_at(4, text_col,
                         "   This segment calculates the discrete-time model from the");
  display::print_line_at(5, text_col, "   continuous-time model which is");
  display::print_line_at(7, text_col, "          dx/dt = F*x + g*u(t)");
  display::print_line_at(9, text_col, "   The discrete-time state model is");
  display::print_line_at(11, text_col, "          x(k+1) = A*x(k) + b*u(k)");
  read_new_order(s, 13, 14);
  const int n = s.n;
  // F pages go on without a Continue.
  enter_model_matrix('F', s.F, n, 0);
  enter_model_vector('g', s.g, n);
  int answer;
  do {
    answer = discrete_model(s, n);
  } while (answer == 2);
  if (answer == 1) open_loop_poles(s);
}

void open_loop_poles(SvState& s) {
  display::clear_inside();
  display::print_line_at(4, text_col, "   Do you want the open-loop poles?");
  if (display::choose(s.menu,
                      {{6, key_col, "Yes"}, {6, key_col_2, "No"}, {6, key_col_3, "Quit"}}) != 1)
    return;
  const int n = s.n;
  display::clear_inside();
  display::print_line_at(4, text_col, "   The open-loop poles are at:");
  display::Notes notes;
  show_poles(s.A, n, 5, 7, notes);
  display::continue_after_notes(n + 8, notes, n + 8);
}

}  // namespace sv
