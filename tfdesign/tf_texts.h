// tf_texts.h - texts of the transfer-function program's screens that the batch calculator
// prints too (as notes or messages, without the leading blanks), written once. No screen, no
// platform: the dialogues print them, vlmcalc writes them.
#pragma once

#include "numeric/numeric.h"

namespace tf {

// The root locus.
inline constexpr const char* gain_too_large_line =
    "   The gain is too large: the characteristic polynomial overflows.";

// The frequency response, under its menus, on its listing and its plot: the stand-ins of the
// screens and magnitudes beyond the largest real. Where the phase is undefined (a zero
// magnitude, a pole on the circle) the screens show 0 and the data file nan.
inline constexpr const char* freq_not_finite_line =
    "   Some points could not be computed in 32-bit reals: shown as 0.";
inline constexpr const char* freq_stand_ins_line =
    "   -600 dB stands for a zero magnitude, +600 dB for a pole; phase 0 there.";
inline constexpr const char* freq_beyond_range_line =
    "   Magnitudes beyond the largest real show as inf; dB and phase are right.";
// The line of the first two that the FreqStatus bits of a response call for (points not
// computed before the stand-ins); null for neither.
inline const char* freq_status_line(int status) {
  if (status & numeric::freq_not_finite) return freq_not_finite_line;
  if (status & (numeric::freq_zero_magnitude | numeric::freq_pole_on_circle)) {
    return freq_stand_ins_line;
  }
  return nullptr;
}
// The title of its plot and listing.
inline const char* freq_title(bool closed) {
  return closed ? "Closed-Loop Frequency Response" : "Open-Loop Frequency Response";
}

// The caption of the time response's plot.
inline constexpr const char* time_caption = "y(kT)";

}  // namespace tf
