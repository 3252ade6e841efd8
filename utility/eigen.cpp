// eigen.cpp - Utility item 7: a square matrix entered and checked element by element, its
// eigenvalues by the characteristic polynomial and the root finder, checked by the library's
// accuracy check.
#include <string>

#include "display/display.h"
#include "display/menu.h"
#include "display/patterns.h"
#include "numeric/numeric.h"
#include "util.h"

namespace util {

using namespace display::layout;

using display::free_format;
using display::print_at;

void eigenvalues_dialogue(UtilState& s) {
  const char* title = "   Calculate the eigenvalues of a square nxn matrix";
  const char* check_heading = "   Check the elements of the A matrix";
  // One element a row from row 9 under the order question; from order 5 on the list goes on
  // on fresh pages under the title.
  const display::MatrixForm form = matrix_form(s, ") = ", 0, nullptr,
                                               {.first_row = 9,
                                                .page_last_row = 24,
                                                .next_first_row = 9,
                                                .heading = title,
                                                .heading_row = top_row},
                                               check_heading);
  const int n = display::matrix_entry_and_check(form, [&] {
    print_at(top_row, text_col, title);
    s.n = read_count(5, text_col, "   Input the order of the matrix n ", 1, max_matrix_order, 7,
                     "   The order can be at most 8.");
    return s.n;
  });

  // The eigenvalues by the characteristic polynomial and the root finder, judged by the
  // library's check against those of the matrix itself.
  const Checked result = checked_eigenvalues(s.A, n, s.re, s.im);

  display::clear_inside();
  if (result.shown == Shown::overflow) {
    overflow_screen();
    return;
  }
  print_at(top_row, text_col, "   The eigenvalues of the matrix are");
  for (int i = 1; i <= n; ++i) {
    std::string line =
        "          lambda(" + free_format(static_cast<float>(i)) + ") = " + free_format(s.re[i]);
    if (s.im[i] != 0.0f) line += " + j " + free_format(s.im[i]);
    print_at(4 + i, 3, line);
  }
  display::continue_after_notes(6 + n, check_notes(result), 6 + n);
}

}  // namespace util
