// screen.cpp - small screen helpers of the state-variable program: the order prompt, numbers
// asked again in place, element labels and the rows of the pole lists.
#include <cmath>

#include "display/display.h"
#include "display/patterns.h"
#include "sv.h"

namespace sv {

int order(const SvState& s) { return display::round_index(s.n); }

float read_system_order(int row, int reason_row) {
  return static_cast<float>(display::read_order({row, "   Input the system order n", 1, max_order,
                                                 reason_row, "   At most 8 is possible here."}));
}

std::string number_text(float v) {
  std::string t = display::free_format(v);
  t.pop_back();
  return t;
}

namespace {

// The poles where the damping ratio has a logarithm of 0 or the quotient 0/0.
bool has_zeta(float re, float im) { return !((re == 0 && im == 0) || (re == 1 && im == 0)); }

}  // namespace

void print_open_loop_pole(int row, int i, float re, float im) {
  std::string line = element_label("    z(", i, ") = ") + display::free_format(re) + " + j " +
                     display::free_format(im);
  if (has_zeta(re, im)) {
    line += element_label("   zeta(", i, ")=") + display::free_format(numeric::pole_zeta(re, im));
  }
  display::print_line_at(row, 5, line);
}

void print_closed_loop_pole(int row, int i, float re, float im) {
  std::string line = element_label("    Re(", i, ") = ") + display::free_format(re) +
                     element_label("Im(", i, ") = ") + display::free_format(im);
  if (has_zeta(re, im)) {
    line += element_label("   zeta(", i, ") = ") + display::free_format(numeric::pole_zeta(re, im));
  }
  display::print_line_at(row, 5, line);
}

bool pole_status_note(int row, numeric::RootStatus status) {
  if (status == numeric::roots_bad_input) {
    display::print_line_at(
        row, 5, "   The poles cannot be found: the matrix holds values beyond 32-bit reals.");
    return true;
  }
  if (status == numeric::roots_not_converged) {
    display::print_line_at(row, 5,
                           "   The root search did not converge: the poles are best estimates.");
  }
  return false;
}

}  // namespace sv
