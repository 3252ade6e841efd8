// poly_multiply.cpp - Utility item 1: two polynomials by degree and coefficients, their product
// (numeric::poly_product, judged by the library's check), listed side by side with the two
// factors.
#include <string>

#include "display/display.h"
#include "display/menu.h"
#include "display/notes.h"
#include "display/patterns.h"
#include "util.h"

namespace util {

using namespace display::layout;

using display::free_format;
using display::print_at;

void multiply_polynomials(UtilState& s) {
  // Coefficients above a factor's degree read as 0 in the listing.
  for (int i = 1; i <= max_degree; ++i) {
    s.c[i] = 0.0f;
    s.d[i] = 0.0f;
  }

  display::clear_inside();
  print_at(top_row, text_col, "   The first polynomial is of the form");
  print_at(5, text_col, "         c(n)*z^n + c(n-1)*z^(n-1) +...+ c(1)*z + c(0)");
  // The product must fit the store of degree 10, and the second factor has degree 1 or more.
  s.n = read_count(7, text_col, "   Input the first polynomial degree n", 1, max_degree - 1, 9,
                   "   The degree n can be at most 9, so that n + m is at most 10.");
  print_at(9, text_col, "   Input the first polynomial coefficients");
  display::enter_elements(
      {.prefix = "     c(", .close = ")=", .values = &s.c[0], .first = 0, .last = s.n},
      {.first_row = 11});

  display::clear_inside();
  print_at(top_row, text_col, "   The second polynomial is of the form");
  print_at(5, text_col, "         d(m)*z^m + d(m-1)*z^(m-1) +...+ d(1)*z + d(0)");
  int m_max = max_degree - s.n;
  std::string too_big = "   The degree m can be at most" + free_format(static_cast<float>(m_max)) +
                        "here, so that n + m is at most 10.";
  s.m = read_count(7, text_col, "   Input the second polynomial degree m", 1, m_max, 9, too_big);
  print_at(9, text_col, "   Input the second polynomial coefficients");
  display::enter_elements(
      {.prefix = "     d(", .close = ")=", .values = &s.d[0], .first = 0, .last = s.m},
      {.first_row = 11});

  const int nm = s.n + s.m;
  const Checked result = checked_product(s.c, s.n, s.d, s.m, s.a);

  display::clear_inside();
  if (result.shown == Shown::overflow) {
    overflow_screen();
    return;
  }
  print_at(top_row, text_col, "   The product polynomial is");
  std::string degree = free_format(static_cast<float>(nm));
  print_at(5, text_col, "         a(" + degree + ")*z^" + degree + " +...+ a(1)*z + a(0)");
  print_at(7, text_col, "   where the polynomial coefficients are");
  print_at(9, text_col, "       Product poly.   Polynomial 1  Polynomial 2");
  print_at(10, text_col, " k           a(k)          c(k)          d(k)");
  for (int k = 0; k <= nm; ++k) {
    print_at(11 + k, text_col, free_format(static_cast<float>(k)));
    const float values[3] = {s.a[k], s.c[k], s.d[k]};
    print_at(11 + k, 14, picture_row(14, "  ##.####     ", values, 3));
  }
  // Above Continue.
  display::continue_after_notes(13 + nm, check_notes(result), 13 + nm);
}

}  // namespace util
