// roots.cpp - Utility item 2: the roots of a polynomial by find_roots and, on request, its real
// first- and second-order factors with the constant factor.
#include <cmath>
#include <string>

#include "display/display.h"
#include "display/menu.h"
#include "display/patterns.h"
#include "numeric/numeric.h"
#include "util.h"

namespace util {

using display::free_format;
using display::print_at;

void roots_and_factors(UtilState& s) {
  display::clear_inside();
  print_at(3, 5, "   This segment solves for roots and factors of a polynomial");
  print_at(4, 5, "   of degree n.");
  s.n = read_count(6, 5, "   Input the polynomial degree n", 1, max_degree, 8,
                   "   The degree can be at most 10.");
  int n = s.n;
  std::string nf = free_format(static_cast<float>(n));
  print_at(8, 5, "   The polynomial will be of the form");
  print_at(10, 5, "         a(" + nf + ")*z^" + nf + " +. . . + a(1)*z + a(0)");
  print_at(12, 5, "   Input the coefficients");
  display::enter_elements({"     a(", ")=", s.a, 0, n - 1, 0, 0}, {5, 14, 0, 0, 0, nullptr, 0});

  // The leading coefficient: refused while it is zero, the message stays once shown.
  std::string label = "     a(" + nf + ")=";
  for (;;) {
    s.a[n] = display::read_number_at(14 + n, 5, label);
    if (s.a[n] != 0.0f) break;
    display::blank_row(14 + n, 5, 45);
    print_at(16 + n, 5, "   The highest degree coefficient cannot be zero.");
  }

  float constant_factor = s.a[n];
  numeric::Poly a{};
  for (int i = 0; i <= n; ++i) a[i] = s.a[i];
  numeric::Vector re{}, im{};
  numeric::RootStatus status = numeric::find_roots(a, re, im, n);
  for (int i = 0; i <= n; ++i) {
    s.a[i] = a[i];
    s.re[i] = re[i];
    s.im[i] = im[i];
  }

  display::clear_inside();
  print_at(3, 5, "   The roots are");
  for (int k = 1; k <= n; ++k) {
    std::string kf = free_format(static_cast<float>(k));
    print_at(4 + k, 5,
             "     Re(" + kf + ")=" + free_format(s.re[k]) + "   Im(" + kf +
                 ")=" + free_format(s.im[k]));
  }
  bool inaccurate = status != numeric::roots_converged;
  if (inaccurate) print_at(6 + n, 5, inaccurate_roots_line);
  print_at(8 + n, 5, "   Do you want the the polynomial factors?");
  std::string answer;
  display::menu_yes_no(static_cast<float>(10 + n), "n", answer);

  int L = n;
  if (answer == "2") {
    display::clear_inside();
    print_at(3, 5, "   The polynomial factors are");
    L = 0;
    int k = 1;
    for (;;) {
      if (s.im[k] == 0.0f) {
        print_at(5 + L, 5, "   (z - " + free_format(s.re[k]) + ")");
        L = L + 1;
        if (k >= n) break;
        k = k + 1;
      } else {
        float r = std::sqrt(s.im[k] * s.im[k] + s.re[k] * s.re[k]);
        print_at(5 + L, 5,
                 "   (z^2 - " + free_format(s.re[k] * 2.0f) + "*z + " + free_format(r * r) + ")");
        L = L + 1;
        k = k + 2;
        if (k > n) break;
      }
    }
    print_at(6 + L, 5, "   with a constant factor of " + free_format(constant_factor));
  }
  for (int r = 7 + L; r <= 11 + L; ++r) display::blank_row(r, 5, 42);
  // The factors come from the same roots: a user who saw the warning sees it here again.
  if (inaccurate && answer == "2") print_at(10 + L, 5, inaccurate_roots_line);
  display::menu_continue(static_cast<float>(8 + L));
}

}  // namespace util
