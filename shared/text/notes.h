// notes.h - the one-line notes that a result screen shows when the library's accuracy check
// (numeric.h, the accuracy checks) finds the standard 32-bit result wrong or impossible, and
// the notes of a result that go with it to every screen that shows it (Notes); the batch
// calculator writes the same texts with its results. Every program prints the same words for
// the same finding: at the column where the screens' text starts, ending inside the frame
// (display/notes.h prints them). Every note below is checked at compile time to fit
// (fits_note). No screen, no platform: the number forms of numbers.h only.
//
// [SECTION] The notes of a result
// [SECTION] The texts
#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include "text/numbers.h"

namespace text {

// [SECTION] The notes of a result

// The column of every note (that of the screens' own text) and the characters that fit from
// there to the last column inside the frame (78).
inline constexpr int note_column = 8;
inline constexpr int note_width = 78 - note_column + 1;

constexpr bool fits_note(std::string_view note) {
  return !note.empty() && note.front() != ' ' && note.size() <= note_width;
}
// A line of a program's texts written for column 5 with its leading blanks, as Notes::add
// takes it: without them it fits as a note does.
constexpr bool fits_note_line(std::string_view line) {
  const size_t first = line.find_first_not_of(' ');
  return first != std::string_view::npos && fits_note(line.substr(first));
}

// The notes of one result, one line each, in the order they are shown. They stand with the
// result on every screen that shows it: above the Continue box or the question that ends a
// screen of its values, on every page of its listing (numeric_listing, check_elements), under
// every one of its menus (results_menu) and on its plot (plots.h). Screens without notes are
// drawn as they were without them (display/notes.h prints them). Fixed storage: nothing is
// allocated.
constexpr int max_notes = 3;
struct Notes {
  char text[max_notes][note_width + 1] = {};
  int count = 0;

  // Adds a line without its leading blanks (a line written for column 5 with three leading
  // blanks stands where it stood); an empty text adds nothing. A line holds note_width
  // characters, the width inside the frame (every fixed text is checked to fit: fits_note,
  // fits_note_line). More than max_notes lines do not fit the screens' rows: those beyond are
  // left out (a fault of the caller).
  Notes& add(std::string_view line) {
    const size_t first = line.find_first_not_of(' ');
    if (first != std::string_view::npos && count < max_notes) {
      const std::string_view kept = line.substr(first, note_width);
      kept.copy(text[count], kept.size());
      text[count][kept.size()] = '\0';
      ++count;
    }
    return *this;
  }
  std::string_view line(int i) const { return text[i]; }
  bool empty() const { return count == 0; }
};

// [SECTION] The texts

// The values shown are the accurate ones (rounded to 32-bit) in place of the standard
// method's.
inline constexpr std::string_view note_recomputed =
    "Recomputed by a more accurate method: the standard one lost accuracy.";

// No answer exists in 32-bit reals: the accurate values are too large.
inline constexpr std::string_view note_overflow =
    "No answer in 32-bit reals: the values are beyond the largest real.";

// ---- The transfer-function program's notes (G(z), poles, frequency responses).

// G(z) from G(s): the 11-term series was too short for F T, so e^(FT) was formed by scaling
// and squaring (the coefficients shown are the accurate ones).
inline constexpr std::string_view note_gz_subdivided =
    "The interval T was subdivided for accuracy: 11 terms were too few.";

// G(z) from G(s): even the double-precision computation cannot fix the digits shown.
inline constexpr std::string_view note_gz_not_trustworthy =
    "Not trustworthy: even double precision does not fix these digits.";

// ---- The utility program's notes (linear equations and inversion).

// A nearly singular matrix (condition above 1E+06): the accurate solution or inverse is shown.
// The note is the two parts with the condition between them (nearly_singular_note).
inline constexpr std::string_view note_nearly_singular = "Nearly singular matrix, condition ";
inline constexpr std::string_view note_nearly_singular_end = ": recomputed more accurately.";

// A positive finite value to two significant digits, to the nearest or up, in the data-file
// form of a number inside a sentence ("1.2E+07"); any other value as it is.
inline std::string two_digits(float value, bool up) {
  double rounded = value;
  if (value > 0.0f && std::isfinite(value)) {
    const double unit = std::pow(10.0, std::floor(std::log10(static_cast<double>(value))) - 1);
    rounded = (up ? std::ceil(value / unit) : std::round(value / unit)) * unit;
  }
  return data_format(static_cast<float>(rounded));
}

// The note of a nearly singular matrix: its condition rounded to two digits, in the form of a
// number inside a sentence ("Nearly singular matrix, condition 1.2E+07: recomputed more
// accurately."), 70 characters at most (the condition is below 1E+14, at most 7 characters).
inline std::string nearly_singular_note(float condition) {
  return std::string(note_nearly_singular) + two_digits(condition, false) +
         std::string(note_nearly_singular_end);
}

// ---- The state-variable program's notes (pole placement, the series, the quadratic index).

// No 32-bit gain places the requested poles: the closed loop, formed in 32-bit, misses the
// requested characteristic equation (the gains are so large that their rounding moves it).
inline constexpr std::string_view note_poles_missed =
    "The requested poles are missed: the gains' 32-bit rounding moves them.";

// An exactly uncontrollable (unobservable) plant whose requested equation has the modes that no
// gain moves among its roots: the gain shown places the others, and so the whole equation.
inline constexpr std::string_view note_uncontrollable_kept =
    "Uncontrollable poles are among those requested: this gain places them.";
inline constexpr std::string_view note_unobservable_kept =
    "Unobservable poles are among those requested: this gain places them.";
constexpr std::string_view fixed_poles_note(bool feedback) {
  return feedback ? note_uncontrollable_kept : note_unobservable_kept;
}

// The truncated series of a discretisation has not converged (or cancels in 32-bit).
inline constexpr std::string_view note_series_inaccurate =
    "The model is inaccurate with this many terms: use more, or a smaller T.";

// The quadratic index x'Q x (x'H x) depends only on the symmetric part of Q (H).
inline constexpr std::string_view note_Q_not_symmetric =
    "Q is not symmetric: the index uses only (Q + Q')/2.";
inline constexpr std::string_view note_H_not_symmetric =
    "H is not symmetric: the index uses only (H + H')/2.";
inline constexpr std::string_view note_QH_not_symmetric =
    "Q and H are not symmetric: the index uses only their symmetric parts.";
// The note of the penalties that are not symmetric; empty when both are.
constexpr std::string_view symmetry_note(bool Q_symmetric, bool H_symmetric) {
  if (Q_symmetric && H_symmetric) return {};
  return Q_symmetric   ? note_H_not_symmetric
         : H_symmetric ? note_Q_not_symmetric
                       : note_QH_not_symmetric;
}

// ---- Time responses and simulations (the transfer-function and state-variable programs).

// A response whose sample k left the range of 32-bit reals; the plots leave out the samples
// from there on.
inline std::string response_overflow_note(int k) {
  return "The response overflowed the range of reals from sample k =" +
         free_format(static_cast<float>(k)) + "on.";
}

// A response (time, frequency, simulation) whose values not even the accurate run fixes to the
// tolerance (its error estimate is too large): the accurate values stand where the 32-bit ones
// fail, the 32-bit ones where they agree with it.
inline constexpr std::string_view note_values_undetermined =
    "Not trustworthy: even the accurate method does not fix these values.";

// ---- Roots, eigenvalues and poles that not even the accurate method determines one by one:
// ---- each such cluster is shown as its mean, and the note gives how far its values may lie
// ---- from it (cluster_note).
inline constexpr std::string_view note_cluster =
    "A cluster is shown as its mean: its values lie within ";
inline constexpr std::string_view note_cluster_end = " of it.";

// The note of a cluster shown as its mean: its spread rounded up to two digits in the form of
// a number inside a sentence ("... lie within 1.2E-03 of it."), at most 7 characters.
inline std::string cluster_note(float spread) {
  return std::string(note_cluster) + two_digits(spread, true) + std::string(note_cluster_end);
}

static_assert(fits_note(note_recomputed) && fits_note(note_overflow) &&
              fits_note(note_gz_subdivided) && fits_note(note_gz_not_trustworthy) &&
              fits_note(note_poles_missed) && fits_note(note_uncontrollable_kept) &&
              fits_note(note_unobservable_kept) && fits_note(note_series_inaccurate) &&
              fits_note(note_Q_not_symmetric) && fits_note(note_H_not_symmetric) &&
              fits_note(note_QH_not_symmetric) && fits_note(note_values_undetermined));
// The condition takes at most 7 characters ("9.9E+13").
static_assert(note_nearly_singular.size() + 7 + note_nearly_singular_end.size() <= note_width);
static_assert(note_cluster.size() + 7 + note_cluster_end.size() <= note_width);

}  // namespace text
