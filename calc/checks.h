// checks.h - the range rules of the screens as the commands apply them to a value already read
// (a refusal names the option and says what the screen would have asked for), and the notes
// that more than one command writes.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "calc.h"
#include "text/notes.h"
#include "text/numbers.h"

namespace calc {

// Asked again on the screens while v <= 0 (T, w0, R, the horizon).
inline bool positive(Args& a, const char* name, float v, const char* what) {
  return v > 0 || refuse(a, name, std::string(what) + " must be greater than 0");
}

// -T, required: the sampling interval, asked again on the screens while T <= 0.
inline bool sampling_interval(Args& a, float& T) {
  return number(a, "-T", T) && positive(a, "-T", T, "the sampling interval");
}

// Asked again on the screens while v = 0 (gains, step heights, ramp slopes).
inline bool nonzero(Args& a, const char* name, float v, const char* what) {
  return v != 0 || refuse(a, name, std::string(what) + " cannot be 0");
}

// A polynomial of the form z^n + ... (the screens imply the leading 1): its order 1..max_order
// and the 1, from the typed list.
inline bool monic(Args& a, const char* name, const char* what, int max_order, numeric::Poly& p,
                  int& order) {
  if (!polynomial(a, name, 2, static_cast<int>(p.size()), p, order)) return false;
  if (order > max_order) {
    return refuse(a, name,
                  std::string(what) + " can be at most " + std::to_string(max_order) +
                      " (at most " + std::to_string(max_order + 1) + " coefficients)");
  }
  return p[order] == 1 ||
         refuse(a, name, "the coefficient of the highest power must be 1 (the form z^n + ...)");
}

// A numerator of at most max_count coefficients once leading zeros are dropped, into
// p[0..max_count - 1] (the rest 0).
inline bool numerator(Args& a, const char* name, int max_count, const char* form,
                      numeric::Poly& p) {
  int degree = 0;
  if (!polynomial(a, name, 1, static_cast<int>(p.size()), p, degree)) return false;
  while (degree > 0 && p[degree] == 0) --degree;
  return degree < max_count ||
         refuse(a, name,
                "takes at most " + std::to_string(max_count) + " coefficients here (" + form + ")");
}

// A note of the library's checks (text/notes.h) without the leading blank of the screens.
inline std::string trimmed(std::string_view note) {
  return std::string(note.substr(note.find_first_not_of(' ')));
}
// A note on the results of the JSON fields named ("poles"; "num" and "den").
inline void note(Result& r, std::initializer_list<const char*> results, std::string_view text) {
  r.notes.push_back({{results.begin(), results.end()}, trimmed(text)});
}
inline void note(Result& r, const char* result, std::string_view text) { note(r, {result}, text); }

// The note of a response whose sample k left the range of 32-bit reals (k < 0: none), in the
// words of the results menus of the time response and the simulation.
inline void overflow_note(Result& r, const char* result, int k) {
  if (k < 0) return;
  r.notes.push_back({{result}, text::response_overflow_note(k)});
}

}  // namespace calc
