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

// A nearly singular matrix (condition above 1E+06): the accurate solution or inverse is shown.
// The note is the two parts with the condition between them, rounded to two digits in the
// form of a number inside a sentence (" Nearly singular matrix, condition 1.2E+07:
// recomputed more accurately."), 71 characters at most.
inline constexpr std::string_view note_nearly_singular = " Nearly singular matrix, condition ";
inline constexpr std::string_view note_nearly_singular_end = ": recomputed more accurately.";

}  // namespace display
