// sv_texts.h - texts of the state-variable program's screens that the batch calculator
// writes too, written once: the dialogues print them, vlmcalc writes them. The number forms of
// text/numbers.h only.
#pragma once

#include <string>

#include "text/numbers.h"

namespace sv {

// A free-format number without its trailing blank (" 2", "-1.5").
inline std::string number_text(float v) {
  std::string t = text::free_format(v);
  t.pop_back();
  return t;
}

// The caption of a simulation's time plot: the state as typed ("x2(kT)", "x1.5(kT)": the
// number in free format without its blanks), or the output of a combination of the states.
inline std::string state_caption(float shown) { return "x" + number_text(shown) + "(kT)"; }
inline constexpr const char* combination_caption = "y(kT)";

// The poles of a model or a closed loop (under their heading) when there are none to show.
inline constexpr const char* poles_not_finite_line =
    "   The poles cannot be found: the matrix holds values beyond 32-bit reals.";

// A pole placement that gives no gain: the system without the rank the design needs, with the
// second line when that was judged by the matrix's condition (not by a pivot exactly 0); and
// the pole at z = 0 that a current observer keeps, in two lines.
inline const char* not_placeable_line(bool feedback) {
  return feedback ? "   The system is UNCONTROLLABLE" : "   The system is UNOBSERVABLE";
}
inline const char* nearly_not_placeable_line(bool feedback) {
  return feedback ? "   (nearly: its controllability matrix is singular to 32-bit accuracy)"
                  : "   (nearly: its observability matrix is singular to 32-bit accuracy)";
}
inline constexpr const char* pole_at_zero_lines[2] = {
    "   A current observer keeps the pole of A at z = 0 (A is singular to",
    "   32-bit accuracy): give d(0) = 0, or design a prediction observer."};

}  // namespace sv
