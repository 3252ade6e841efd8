// numbers.h - the numbers as the system writes and reads them, for the screens and the batch
// calculator alike: free format, picture, the data-file form and its records, the number syntax
// of numeric entry, reals used as indices. Standard library only: no screen, no platform.
// All reals are float.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// The longest line a typed answer keeps (numeric and text entry); a longer one is no number.
constexpr size_t max_line_chars = 160;

// Free format: " .25 ", "-3 ", " 1E+08 ", " 1.234568E+07 ", " inf ", "-inf ", " nan ".
std::string free_format(float v);
// Picture form, e.g. picture("  ####.####  ", v); too wide: "%" and the value in full.
std::string picture(std::string_view pic, float v);
// Data file form: free format without the sign blank and the trailing blank (".5", "-.25").
std::string data_format(float v);
// A record of a data file without its line end: values[0..count-1] in data file form, joined
// by commas (".5,-.25,1E+08").
std::string record_text(const float* values, int count);
// The number syntax of numeric entry: optional blanks, optional sign, digits with an optional
// decimal point (at least one digit), an optional exponent E or D (either case) with optional
// sign and at least one digit, optional blanks. An empty or all-blank line is 0. Returns false
// for anything else and for values beyond the range of 32-bit reals.
bool parse_number(std::string_view text, float& value);
// A real used as an index: rounded to the nearest whole number, halves to the even one.
int round_index(float v);
// True when v is a whole number (its integer part equals it).
bool is_whole(float v);

}  // namespace text
