// notes.h - the one-line notes that a result screen shows when the library's accuracy check
// (numeric.h, the accuracy checks) finds the standard 32-bit result wrong or impossible.
// Every program prints the same words for the same finding; a note goes on a row that is
// free on that screen, inside the frame (at most 78 characters from column 2).
#pragma once

#include <string_view>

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

}  // namespace display
