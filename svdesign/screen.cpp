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

float ask_number(int row, const char* question, const char* (*refuse)(float), int reason_row) {
  bool reason_shown = false;
  for (;;) {
    display::print_at(row, 5, question);
    int answer_col = display::cursor_col();
    float v = display::input_number(" ");
    const char* reason = refuse(v);
    int last = display::cursor_row() - 1;
    if (reason == nullptr) {
      if (reason_shown) display::blank_rows(reason_row, reason_row);
      return v;
    }
    // "Redo from start" starts at column 1, in the frame's band: wipe those rows from column 1
    // and draw the frame again so the question comes back alone on an intact screen.
    if (answer_col <= 78) display::blank_row(row, answer_col, 79 - answer_col);
    for (int r = row + 1; r <= last; ++r) display::blank_row(r, 1, 78);
    if (last > row) display::draw_frame();
    if (reason[0] != 0 && reason_row > 0) {
      display::blank_rows(reason_row, reason_row);
      display::print_at(reason_row, 5, reason);
      reason_shown = true;
    }
  }
}

const char* refuse_not_positive(float v) { return v > 0 ? nullptr : ""; }

std::string element_label(const char* prefix, int i, const char* close) {
  return prefix + display::free_format(static_cast<float>(i)) + close;
}

std::string element_label(const char* prefix, int i, int j, const char* close) {
  return prefix + display::free_format(static_cast<float>(i)) + "," +
         display::free_format(static_cast<float>(j)) + close;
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
