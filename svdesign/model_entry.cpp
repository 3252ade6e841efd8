// model_entry.cpp - menu key 2: direct entry of the discrete model x(k+1) = A*x(k) + b*u(k):
// order, sampling interval, A and b with their check screens, then the open-loop poles.
// The elements are typed into entry copies that replace A and b when their check is left.
#include "display/display.h"
#include "display/patterns.h"
#include "sv.h"

namespace sv {

void enter_model(SvState& s) {
  display::clear_inside();
  display::print_line_at(4, 5, "   This segment allows input of the discrete state model");
  display::print_line_at(6, 5, "   The discrete-time state model is");
  display::print_line_at(8, 5, "          x(k+1) = A*x(k) + b*u(k)");
  s.n = read_system_order(10, 11);
  int n = order(s);
  // Any sampling interval is taken here, as typed.
  display::print_at(12, 5, "   Input the sampling interval T");
  s.T = display::input_number(" ");

  static Mat A_entry;
  static Vec b_entry;
  const char* entry = "   Input the elements of the A matrix";
  const char* check = "   Check the elements of the A matrix";
  display::ElementList a{"          A(", ") = ", &A_entry[0][0], 1, n, n, 11};
  int last;
  do {
    display::clear_inside();
    display::print_line_at(4, 5, entry);
    display::enter_elements(a, {5, 6, 24, 6, 0, entry, 4});
    display::clear_inside();
    display::print_line_at(4, 5, check);
    last = display::check_elements(a, {5, 6, 24, 6, 27, check, 4});
    display::menu_continue(27);
    s.A = A_entry;
  } while (
      display::ask_yes_no(last + 2, last + 4, "   Want to correct them?", display::Answer::no));

  display::ElementList b{"          b(", ") = ", &b_entry[0], 1, n, 0, 0};
  do {
    display::clear_inside();
    display::print_line_at(4, 5, "   Input the elements of the b vector");
    display::enter_elements(b, {5, 6, 0, 0, 0, nullptr, 0});
    display::print_line_at(n + 7, 5, "   Check the elements of the b vector");
    display::check_elements(b, {5, n + 9, 0, 0, 0, nullptr, 0});
  } while (
      display::ask_yes_no(2 * n + 10, 2 * n + 12, "   Want to correct them?", display::Answer::no));
  s.b = b_entry;
  s.model_ready = 1;
  open_loop_poles(s);
}

}  // namespace sv
