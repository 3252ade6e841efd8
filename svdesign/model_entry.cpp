// model_entry.cpp - menu key 2: direct entry of the discrete model x(k+1) = A*x(k) + b*u(k):
// order, sampling interval, A and b with their check screens, then the open-loop poles.
// The elements are typed into entry copies that replace A and b when their check is left.
#include "display/display.h"
#include "display/patterns.h"
#include "sv.h"

namespace sv {

using namespace display::layout;

void enter_model(SvState& s) {
  display::clear_inside();
  display::print_line_at(4, text_col, "   This segment allows input of the discrete state model");
  display::print_line_at(6, text_col, "   The discrete-time state model is");
  display::print_line_at(8, text_col, "          x(k+1) = A*x(k) + b*u(k)");
  read_new_order(s, 10, 11);
  const int n = s.n;
  // Any sampling interval is taken here, as typed.
  display::print_at(12, text_col, "   Input the sampling interval T");
  s.T = display::input_number(" ");

  // A Continue under the check listing of A.
  enter_model_matrix('A', s.A_entry, n, 27);
  s.A = s.A_entry;
  enter_model_vector('b', s.b_entry, n);
  s.b = s.b_entry;
  s.model_ready = true;
  open_loop_poles(s);
}

}  // namespace sv
