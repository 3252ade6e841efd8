// linear.cpp - Utility items 4 and 5: a set of linear equations A*x = y solved, and a matrix
// inverted, each with its entry, check listing and "singular" result; the results judged by the
// library's accuracy check (the double-precision solution of a nearly singular matrix, one line
// for a result beyond the largest real).
#include <string>

#include "display/display.h"
#include "display/menu.h"
#include "display/patterns.h"
#include "numeric/numeric.h"
#include "util.h"
#include "util_texts.h"

namespace util {

using namespace display::layout;

using display::Answer;
using display::print_at;

namespace {

// The screen of a singular matrix; true when it was shown.
bool singular_screen(bool singular) {
  if (!singular) return false;
  print_at(top_row, text_col, matrix_singular_line);
  display::menu_continue(message_key_row);
  return true;
}

}  // namespace

void linear_equations(UtilState& s) {
  display::clear_inside();
  print_at(top_row, text_col, "   This segment will solve a set of linear equations given");
  print_at(4, text_col, "   in matrix form");
  print_at(6, text_col, "               A*x=y");
  const int n = read_count(8, text_col, "   Input the number of equations", 1, max_matrix_order, 10,
                           "   At most 8 equations can be solved here.");
  s.n = n;

  const char* entry_heading = "   Input the elements of the A matrix in row order";
  const char* check_heading = "   Check matrix values";
  const display::MatrixForm form = matrix_form(s, ")=", top_row, entry_heading,
                                               {.first_row = 5,
                                                .page_last_row = 24,
                                                .next_first_row = 5,
                                                .heading = entry_heading,
                                                .heading_row = top_row},
                                               check_heading);
  display::matrix_entry_and_check(form, [n] { return n; });

  display::vector_entry_and_check({.prefix = "          y(",
                                   .close = ")=",
                                   .check_close = ")= ",
                                   .values = &s.y[0],
                                   .first = 1,
                                   .last = n,
                                   .heading_row = top_row,
                                   .heading = "   Input the elements of the right hand vector y",
                                   .check_heading = "   Check vector values",
                                   .check_gap = 2,
                                   .question_gap = 2,
                                   .yes_no_gap = 3,
                                   .question = "   Want to correct them?",
                                   .default_answer = Answer::no});

  // Solved on copies, the solution judged by the library's check on the stored system.
  const Checked result = checked_solution(s.A, s.y, n, s.x);
  s.singular = result.shown == Shown::singular;
  display::clear_inside();

  if (singular_screen(s.singular)) return;
  if (result.shown == Shown::overflow) {
    overflow_screen();
    return;
  }
  print_at(top_row, text_col, "   The solution vector is");
  display::check_elements(
      {.prefix = "          x(", .close = ")=", .values = &s.x[0], .first = 1, .last = n},
      {.first_row = 5});
  display::continue_after_notes(6 + n, check_notes(result), 6 + n);
}

void invert_matrix_dialogue(UtilState& s) {
  const char* entry_heading = "   Input the elements of the matrix to be inverted in row order";
  const char* check_heading = "   Check the elements of the A matrix";
  const char* result_heading = "   The elements of the inverted matrix are";
  const display::MatrixForm form = matrix_form(s, ") = ", 7, entry_heading,
                                               {.first_row = 9,
                                                .page_last_row = 24,
                                                .next_first_row = 9,
                                                .heading = entry_heading,
                                                .heading_row = 7},
                                               check_heading);
  const int n = display::matrix_entry_and_check(form, [&] {
    print_at(top_row, text_col, "   This segment will invert a real nxn matrix");
    s.n = read_count(5, text_col, "   Input the order of the matrix n", 1, max_matrix_order, 7,
                     "   The order can be at most 8.");
    return s.n;
  });

  // Inverted on a copy, the inverse judged by the library's check on the stored matrix.
  const Checked result = checked_inverse(s.A, n, s.Ainv);
  s.singular = result.shown == Shown::singular;
  display::clear_inside();
  if (singular_screen(s.singular)) return;
  if (result.shown == Shown::overflow) {
    overflow_screen();
    return;
  }
  print_at(top_row, text_col, result_heading);
  // The notes on every page, above its Continue; on the last one under its last line.
  const display::Notes notes = check_notes(result);
  int last = display::check_elements({.prefix = "          Ainv(",
                                      .close = ") = ",
                                      .values = &s.Ainv[0][0],
                                      .first = 1,
                                      .last = n,
                                      .columns = n,
                                      .stride = numeric::max_order + 1},
                                     matrix_pages(result_heading), notes);
  display::continue_after_notes(last + 2, notes, last + 2);
}

}  // namespace util
