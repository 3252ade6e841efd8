// number_reference.h - a second, independent reading of the typed-number syntax, for the
// fuzz target and the regression tests of the number parser. Written from the documented
// syntax, not from the parser: optional blanks, optional sign, digits with an optional decimal
// point (at least one digit in all), an optional exponent E or D (either case) with an optional
// sign and at least one digit, optional blanks; an empty or all-blank line is 0. The value is
// the exact decimal rounded once to the nearest float (ties to even), so tiny values become 0
// or a subnormal; a value that rounds beyond the largest float is out of range and refused
// (with exact_range, already a value whose exact magnitude is above the largest float).
// Blanks are spaces and tabs.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fuzz_ref {

struct NumberVerdict {
  bool accepted;
  float value;  // valid when accepted
};

// The exact decimal digits of the largest float, 3.40282346638528859811704183484516925440E38,
// as 0.D times 10^39.
constexpr const char* flt_max_digits = "34028234663852885981170418348451692544";
constexpr long flt_max_exp10 = 39;
constexpr float flt_max = 3.40282346638528859811704183484516925440e38f;

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

inline NumberVerdict reference_number(const char* s, size_t n, bool exact_range = false) {
  const NumberVerdict refused{false, 0.0f};
  size_t i = 0;
  while (i < n && is_blank(s[i])) ++i;
  if (i == n) return {true, 0.0f};
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
  // Significant digits without leading zeros, and the power of ten of the first of them.
  std::string digits;
  long point_exp = 0;  // 0.digits * 10^point_exp, before the written exponent
  int digit_count = 0;
  while (i < n && is_digit(s[i])) {
    ++digit_count;
    if (!digits.empty() || s[i] != '0') {
      digits += s[i];
      ++point_exp;
    }
    ++i;
  }
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && is_digit(s[i])) {
      ++digit_count;
      if (!digits.empty() || s[i] != '0')
        digits += s[i];
      else
        --point_exp;
      ++i;
    }
  }
  if (digit_count == 0) return refused;
  long exp10 = 0;
  if (i < n && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    ++i;
    bool exp_negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) exp_negative = s[i++] == '-';
    int exp_digits = 0;
    while (i < n && is_digit(s[i])) {
      if (exp10 < 100000000) exp10 = exp10 * 10 + (s[i] - '0');  // saturates far past any float
      ++exp_digits;
      ++i;
    }
    if (exp_digits == 0) return refused;
    if (exp_negative) exp10 = -exp10;
  }
  while (i < n && is_blank(s[i])) ++i;
  if (i != n) return refused;

  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  if (digits.empty()) return {true, negative ? -0.0f : 0.0f};
  const long e = point_exp + exp10;
  if (e > flt_max_exp10) return refused;
  if (exact_range && e == flt_max_exp10) {
    std::string top = flt_max_digits;
    std::string d = digits;
    const size_t w = d.size() > top.size() ? d.size() : top.size();
    d.resize(w, '0');
    top.resize(w, '0');
    if (d > top) return refused;
  }
  // The C library's correctly rounded conversion of the canonical form: infinite when it
  // rounds beyond the largest float.
  std::string canonical = std::string(negative ? "-" : "") + "0." + digits + "e" +
                          std::to_string(e < -100000 ? -100000 : e);
  const float v = std::strtof(canonical.c_str(), nullptr);
  if (v > flt_max || v < -flt_max) return refused;
  return {true, v};
}

inline NumberVerdict reference_number(const std::string& s) {
  return reference_number(s.data(), s.size());
}

}  // namespace fuzz_ref
