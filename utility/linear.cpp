// linear.cpp - Utility items 4 and 5: a set of linear equations A*x = y solved, and a matrix
// inverted, each with its entry, check listing and "singular" result.
#include <string>

#include "display/display.h"
#include "display/menu.h"
#include "display/patterns.h"
#include "numeric/numeric.h"
#include "util.h"

namespace util {

using display::print_at;

void linear_equations(UtilState& s) {
  display::clear_inside();
  print_at(3, 5, "   This segment will solve a set of linear equations given");
  print_at(4, 5, "   in matrix form");
  print_at(6, 5, "               A*x=y");
  int n = read_count(8, 5, "   Input the number of equations", 1, max_matrix_order, 10,
                     "   At most 8 equations can be solved here.");
  s.n = n;

  const char* entry_heading = "   Input the elements of the A matrix in row order";
  const char* check_heading = "   Check matrix values";
  display::ElementList elements{"          A(", ")=", &s.A[0][0], 1, n, n, 9};
  for (;;) {
    display::clear_inside();
    print_at(3, 5, entry_heading);
    display::enter_elements(elements, {5, 5, 24, 5, 0, entry_heading, 3});
    display::clear_inside();
    print_at(3, 5, check_heading);
    int last = display::check_elements(elements, {5, 5, 24, 5, 27, check_heading, 3});
    if (!display::ask_yes_no(last + 2, last + 4, "   Want to correct them?", display::Answer::no))
      break;
  }

  for (;;) {
    display::clear_inside();
    print_at(3, 5, "   Input the elements of the right hand vector y");
    display::enter_elements({"          y(", ")=", s.y, 1, n, 0, 0}, {5, 5, 0, 0, 0, nullptr, 0});
    print_at(6 + n, 5, "   Check vector values");
    display::check_elements({"          y(", ")= ", s.y, 1, n, 0, 0},
                            {5, 8 + n, 0, 0, 0, nullptr, 0});
    if (!display::ask_yes_no(2 * n + 9, 2 * n + 12, "   Want to correct them?",
                             display::Answer::no))
      break;
  }

  numeric::Matrix M;
  to_matrix(s.A, n, M);
  numeric::Vector y{}, x{};
  for (int i = 1; i <= n; ++i) y[i] = s.y[i];
  numeric::solve_linear_system(M, y, x, n, s.singular);
  for (int i = 1; i <= n; ++i) s.x[i] = x[i];
  display::clear_inside();

  if (s.singular == 1.0f) {
    print_at(3, 5, "   The matrix is singular");
    display::menu_continue(5);
    return;
  }
  print_at(3, 5, "   The solution vector is");
  display::check_elements({"          x(", ")=", s.x, 1, n, 0, 0}, {5, 5, 0, 0, 0, nullptr, 0});
  display::menu_continue(static_cast<float>(6 + n));
}

void invert_matrix_dialogue(UtilState& s) {
  const char* entry_heading = "   Input the elements of the matrix to be inverted in row order";
  const char* check_heading = "   Check the elements of the A matrix";
  const char* result_heading = "   The elements of the inverted matrix are";
  int n = 0;
  for (;;) {
    display::clear_inside();
    print_at(3, 5, "   This segment will invert a real nxn matrix");
    n = read_count(5, 5, "   Input the order of the matrix n", 1, max_matrix_order, 7,
                   "   The order can be at most 8.");
    s.n = n;
    print_at(7, 5, entry_heading);
    display::ElementList elements{"          A(", ") = ", &s.A[0][0], 1, n, n, 9};
    display::enter_elements(elements, {5, 9, 24, 9, 0, entry_heading, 7});
    display::clear_inside();
    print_at(3, 5, check_heading);
    int last = display::check_elements(elements, {5, 5, 24, 5, 27, check_heading, 3});
    if (!display::ask_yes_no(last + 2, last + 4, "   Want to correct them?", display::Answer::no))
      break;
  }

  numeric::Matrix M, B{};
  to_matrix(s.A, n, M);
  numeric::invert_matrix(M, B, n, s.singular);
  display::clear_inside();
  if (s.singular == 1.0f) {
    print_at(3, 5, "   The matrix is singular");
    display::menu_continue(5);
    return;
  }
  from_matrix(B, n, s.Ainv);
  print_at(3, 5, result_heading);
  int last = display::check_elements({"          Ainv(", ") = ", &s.Ainv[0][0], 1, n, n, 9},
                                     {5, 5, 24, 5, 27, result_heading, 3});
  display::menu_continue(static_cast<float>(last + 2));
}

}  // namespace util
