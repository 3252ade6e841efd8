// util_texts.h - texts of the utility's screens that the batch calculator prints too (as
// notes, messages or JSON fields, without the leading blanks), written once: the dialogues
// print them, vlmcalc writes them. The number forms of text/numbers.h only.
#pragma once

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "text/notes.h"
#include "text/numbers.h"
#include "util_arith.h"

namespace util {

// Under the filter's frequency response: what its stand-ins mean (in the listing and the data
// file alike; the phase is undefined where the magnitude is zero or infinite).
inline constexpr const char* filter_zero_line =
    "   Where the magnitude is zero the results show 0, -600 dB and phase 0.";
inline constexpr const char* filter_pole_line =
    "   Where a pole lies on the unit circle they show 1E+30, +600 dB, phase 0.";
inline constexpr const char* filter_not_finite_line =
    "   Points that could not be computed show 0, -600 dB and phase 0.";
// Accurate tables whose magnitude is beyond the tables' limit somewhere.
inline constexpr const char* filter_beyond_line =
    "   Where the magnitude is beyond 1E+30 the results show 1E+30.";
// Accurate tables with a point that not even 384-bit reals fix (b(z) or a(z) there so small
// against the sizes of their terms): its nearest values are shown.
inline constexpr std::string_view filter_undetermined_note =
    "Not trustworthy: even 384-bit reals do not fix some of these values.";
static_assert(text::fits_note(filter_undetermined_note));
// The title of its plot and listing.
inline constexpr const char* filter_title = "Filter Response";

// The note of a checked result under its values (the accurate values shown, a cluster shown
// as its mean with its spread, a nearly singular matrix with its condition); "" when the
// values stand.
inline std::string check_note(const Checked& c) {
  if (c.shown == Shown::recomputed) return std::string(text::note_recomputed);
  if (c.shown == Shown::uncertain) return text::cluster_note(c.spread);
  if (c.shown == Shown::nearly_singular) return text::nearly_singular_note(c.condition);
  return "";
}

// The inverse z-transform: its sampled system singular, and the caption of its plot. The
// linear equations and the inverse: their matrix singular.
inline constexpr const char* expansion_singular_line = "   Matrix is singular";
inline constexpr const char* matrix_singular_line = "   The matrix is singular";
inline constexpr const char* sequence_caption = "f(kT)";

// A sequence whose sample k is beyond the largest real (a growing term): those samples are
// infinite, and the plot leaves them out.
inline std::string sequence_overflow_note(int k) {
  return "The sequence overflowed the range of reals from sample k =" +
         text::free_format(static_cast<float>(k)) + "on.";
}

// The terms of the inverse sequence f(k*T) as the equation screen writes them, one a line:
// the delta term (h(0) not 0), the powers of k of the roots at 1, the real roots, then the
// cosine and sine terms of each complex pair. x holds the coefficients 1..N.
inline std::vector<std::string> inverse_sequence_terms(const PartialFractions& p,
                                                       const numeric::Vector& x, int N) {
  using text::free_format;
  std::vector<std::string> terms;
  const int n0 = p.n0, n1 = p.n1, n2 = p.n2;
  if (p.h[0] != 0.0f) terms.push_back(free_format(x[N]) + "*delta(k) +");
  for (int i = 1; i <= n0; ++i) {
    terms.push_back(free_format(x[i]) + "*(k^" + free_format(static_cast<float>(i - 1)) + ") +");
  }
  for (int i = 1; i <= n1; ++i) {
    terms.push_back(free_format(x[n0 + i]) + "(" + free_format(p.b[i]) + "^k) +");
  }
  for (int i = 1; i <= n2; ++i) {
    const std::string power = "*(" + free_format(std::sqrt(p.d[i])) + "^k)*";
    const std::string angle = free_format(p.theta[i]) + "*k) +";
    terms.push_back(free_format(x[n0 + n1 + i]) + power + "cos(" + angle);
    terms.push_back(free_format(x[n0 + n1 + n2 + i]) + power + "sin(" + angle);
  }
  return terms;
}

}  // namespace util
