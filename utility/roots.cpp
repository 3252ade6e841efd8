// roots.cpp - Utility item 2: the roots of a polynomial by find_roots, checked by the library's
// accuracy check, and, on request, its real first- and second-order factors with the constant
// factor.
#include <cmath>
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

namespace {

// A quadratic factor of a pair beyond the square root of the largest real: 2 re or r^2 does
// not fit in 32-bit reals.
const char* const factor_beyond_the_largest_real =
    "   (z^2 - ...): its coefficients are beyond the largest real.";

}  // namespace

void roots_and_factors(UtilState& s) {
  display::clear_inside();
  print_at(top_row, text_col, "   This segment solves for roots and factors of a polynomial");
  print_at(4, text_col, "   of degree n.");
  s.n = read_count(6, text_col, "   Input the polynomial degree n", 1, max_degree, 8,
                   "   The degree can be at most 10.");
  int n = s.n;
  std::string nf = free_format(static_cast<float>(n));
  print_at(8, text_col, "   The polynomial will be of the form");
  print_at(10, text_col, "         a(" + nf + ")*z^" + nf + " +. . . + a(1)*z + a(0)");
  print_at(12, text_col, "   Input the coefficients");
  display::enter_elements(
      {.prefix = "     a(", .close = ")=", .values = &s.a[0], .first = 0, .last = n - 1},
      {.first_row = 14});

  // The leading coefficient: refused while it is zero, the message stays once shown.
  std::string label = "     a(" + nf + ")=";
  for (;;) {
    s.a[n] = display::read_number_at(14 + n, text_col, label);
    if (s.a[n] != 0.0f) break;
    display::blank_row(14 + n, text_col, 45);
    print_at(16 + n, text_col, "   The highest degree coefficient cannot be zero.");
  }

  const float constant_factor = s.a[n];
  // The roots by find_roots, judged by the library's check on the typed coefficients (the
  // accurate roots where the 32-bit ones are wrong).
  const Checked result = checked_roots(s.a, n, s.re, s.im);

  display::clear_inside();
  if (result.shown == Shown::overflow) {
    overflow_screen();
    return;
  }
  print_at(top_row, text_col, "   The roots are");
  for (int k = 1; k <= n; ++k) {
    std::string kf = free_format(static_cast<float>(k));
    print_at(4 + k, text_col,
             "     Re(" + kf + ")=" + free_format(s.re[k]) + "   Im(" + kf +
                 ")=" + free_format(s.im[k]));
  }
  // The rows below the roots tell how they were found, when it is not the usual way.
  const display::Notes notes = check_notes(result);
  display::print_notes(6 + n, notes);
  const int question_row = display::row_after_notes(6 + n, notes, 8 + n);
  const bool factors_wanted =
      display::ask_yes_no(question_row, question_row + answer_gap,
                          "   Do you want the the polynomial factors?", display::Answer::no);

  if (factors_wanted) {
    display::clear_inside();
    print_at(top_row, text_col, "   The polynomial factors are");
    // Built from the roots shown, so an accurate root gives its accurate factor.
    Factor factors[max_degree];
    const int L = real_factors(s.re, s.im, n, factors);
    for (int i = 0; i < L; ++i) {
      const Factor& f = factors[i];
      if (!std::isfinite(f.b) || !std::isfinite(f.c)) {
        print_at(5 + i, text_col, factor_beyond_the_largest_real);
      } else {
        print_at(5 + i, text_col,
                 f.quadratic ? "   (z^2 - " + free_format(f.b) + "*z + " + free_format(f.c) + ")"
                             : "   (z - " + free_format(f.b) + ")");
      }
    }
    print_at(6 + L, text_col, "   with a constant factor of " + free_format(constant_factor));
    // The factors come from the same roots: a user who saw the notes sees them here again.
    display::continue_after_notes(8 + L, notes, 8 + L);
    return;
  }
  // The question and its Yes/No give way to the Continue, under the notes of the roots.
  for (int r = question_row; r <= question_row + 3; ++r) display::blank_row(r, text_col, 42);
  display::menu_continue(question_row);
}

}  // namespace util
