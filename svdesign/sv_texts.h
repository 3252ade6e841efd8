// sv_texts.h - texts of the state-variable program's screens that the batch calculator
// writes too, written once: the dialogues print them, vlmcalc writes them. The number forms of
// display/display.h only.
#pragma once

#include <string>

#include "display/display.h"

namespace sv {

// The caption of a simulation's time plot: the state as typed ("x2(kT)", "x1.5(kT)": the
// number in free format without its blanks), or the output of a combination of the states.
inline std::string state_caption(float shown) {
  std::string number = display::free_format(shown);
  number.pop_back();
  return "x" + number + "(kT)";
}
inline constexpr const char* combination_caption = "y(kT)";

// The poles of a model or a closed loop (under their heading) when there are none to show, and
// when the root search did not converge but its poles stand.
inline constexpr const char* poles_not_finite_line =
    "   The poles cannot be found: the matrix holds values beyond 32-bit reals.";
inline constexpr const char* poles_not_converged_line =
    "   The root search did not converge: the poles are best estimates.";

}  // namespace sv
