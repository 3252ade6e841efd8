// model_entry.cpp - menu key 2: direct entry of the discrete model x(k+1) = A*x(k) + b*u(k):
// order, sampling interval, A and b with their check screens, then the open-loop poles.
// The elements are typed into entry copies that replace A and b when their check is left.
#include "display/display.h"
#include "display/patterns.h"
#include "sv.h"

namespace sv {

void enter_model(SvState& s) {
  using display::Answer;
  display::clear_inside();
  display::print_line_at(4, 5, "   This segment allows input of the discrete state model");
  display::print_line_at(6, 5, "   The discrete-time state model is");
  display::print_line_at(8, 5, "          x(k+1) = A*x(k) + b*u(k)");
  s.n = read_system_order(10, 11);
  const int n = s.n;
  // Any sampling interval is taken here, as typed.
  display::print_at(12, 5, "   Input the sampling interval T");
  s.T = display::input_number(" ");

  const char* entry = "   Input the elements of the A matrix";
  const char* check = "   Check the elements of the A matrix";
  // Pages of 19 lines at rows 6..24 under the headings; a Continue under the check listing.
  const display::MatrixForm a{"          A(",
                              ") = ",
                              &s.A_entry,
                              4,
                              entry,
                              {5, 6, 24, 6, 0, entry, 4},
                              false,
                              4,
                              check,
                              {5, 6, 24, 6, 27, check, 4},
                              27,
                              2,
                              "   Want to correct them?",
                              Answer::no};
  display::matrix_entry_and_check(a, [n] { return n; });
  s.A = s.A_entry;

  display::vector_entry_and_check({"          b(", ") = ", nullptr, &s.b_entry[0], 1, n, 4,
                                   "   Input the elements of the b vector",
                                   "   Check the elements of the b vector", 2, 2, 2,
                                   "   Want to correct them?", Answer::no});
  s.b = s.b_entry;
  s.model_ready = true;
  open_loop_poles(s);
}

}  // namespace sv
