// notes.h - the one-line notes that a result screen shows when the library's accuracy check
// (numeric.h, the accuracy checks) finds the standard 32-bit result wrong or impossible.
// Every program prints the same words for the same finding; a note goes on a row that is
// free on that screen, inside the frame (at most 78 characters from column 2).
#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include "display/display.h"

namespace display {

// The values shown are the accurate ones (rounded to 32-bit) in place of the standard
// method's.
inline constexpr std::string_view note_recomputed =
    " Recomputed by a more accurate method: the standard method lost accuracy.";

// No answer exists in 32-bit reals: the accurate values are too large.
inline constexpr std::string_view note_overflow =
    " No answer in 32-bit reals: the values are beyond the largest real.";

// ---- The transfer-function program's notes (G(z), poles, frequency responses).

// Rounding of the 32-bit coefficients alone may move a pole across the unit circle, so the
// stability shown (poles, or a response that grows or decays) cannot be told from them.
inline constexpr std::string_view note_poles_uncertain =
    " Not trustworthy: 32-bit rounding may move a pole to the other side of |z|=1.";

// Next to a pole or zero, rounding of the 32-bit coefficients alone changes a response's
// values by more than 1 percent.
inline constexpr std::string_view note_response_uncertain =
    " Not trustworthy: near a pole or zero, 32-bit rounding changes these values.";

// ---- The utility program's notes (linear equations and inversion).

// A nearly singular matrix (condition above 1E+06): the accurate solution or inverse is shown.
// The note is the two parts with the condition between them (nearly_singular_note).
inline constexpr std::string_view note_nearly_singular = " Nearly singular matrix, condition ";
inline constexpr std::string_view note_nearly_singular_end = ": recomputed more accurately.";

// The note of a nearly singular matrix: its condition rounded to two digits, in the form of a
// number inside a sentence (" Nearly singular matrix, condition 1.2E+07: recomputed more
// accurately."), 71 characters at most (the condition is below 1E+14).
inline std::string nearly_singular_note(float condition) {
  double rounded = condition;
  if (condition > 0.0f && std::isfinite(condition)) {
    const double unit = std::pow(10.0, std::floor(std::log10(static_cast<double>(condition))) - 1);
    rounded = std::round(condition / unit) * unit;
  }
  return std::string(note_nearly_singular) + data_format(static_cast<float>(rounded)) +
         std::string(note_nearly_singular_end);
}

// ---- The state-variable program's notes (pole placement, the series, the quadratic index).

// No 32-bit gain places the requested poles: the closed loop, formed in 32-bit, misses the
// requested characteristic equation (the gains are so large that their rounding moves it).
inline constexpr std::string_view note_poles_missed =
    " The requested poles are missed: 32-bit rounding of the gains moves them.";

// The truncated series of a discretisation has not converged (or cancels in 32-bit).
inline constexpr std::string_view note_series_inaccurate =
    " The model is inaccurate with this many terms: use more, or a smaller T.";

// The quadratic index x'Q x (x'H x) depends only on the symmetric part of Q (H).
inline constexpr std::string_view note_Q_not_symmetric =
    " Q is not symmetric: the index uses only (Q + Q')/2.";
inline constexpr std::string_view note_H_not_symmetric =
    " H is not symmetric: the index uses only (H + H')/2.";
inline constexpr std::string_view note_QH_not_symmetric =
    " Q and H are not symmetric: the index uses only their symmetric parts.";

// ---- Eigenvalues that not even double precision determines (a matrix so far from normal that
// ---- the smallest change of its elements moves them far): the 32-bit values, not confirmed.
inline constexpr std::string_view note_values_undetermined =
    " Not trustworthy: even double precision cannot determine these values.";

}  // namespace display
