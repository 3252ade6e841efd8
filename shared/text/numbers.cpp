// numbers.cpp - the number forms (free format, picture, data-file form), the number syntax of
// numeric entry and reals used as indices. Standard library only.
#include "text/numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace text {

std::string free_format(float v) {
  if (std::isnan(v)) return " nan ";
  if (std::isinf(v)) return v < 0 ? "-inf " : " inf ";
  std::string sign = v < 0 ? "-" : " ";
  if (v == 0) return " 0 ";
  // Seven significant digits of the magnitude: d.dddddde[+-]X.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6e", std::fabs(static_cast<double>(v)));
  std::string digits;
  digits += buf[0];
  digits.append(buf + 2, 6);
  int x = std::atoi(buf + 9);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int n = static_cast<int>(digits.size());
  int e = x - n + 1;
  std::string body;
  if (e >= -7 && e <= 7 && e + n <= 7) {
    if (e >= 0) {
      body = digits + std::string(e, '0');
    } else if (e + n > 0) {
      body = digits.substr(0, e + n) + "." + digits.substr(e + n);
    } else {
      body = "." + std::string(-(e + n), '0') + digits;
    }
  } else {
    body = digits.substr(0, 1);
    if (n > 1) body += "." + digits.substr(1);
    int ex = e + n - 1;
    char exp_text[16];
    std::snprintf(exp_text, sizeof exp_text, "E%c%02d", ex < 0 ? '-' : '+', std::abs(ex));
    body += exp_text;
  }
  return sign + body + " ";
}

std::string data_format(float v) {
  std::string s = free_format(v);
  if (!s.empty() && s.front() == ' ') s.erase(0, 1);
  if (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string record_text(const float* values, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ',';
    text += data_format(values[i]);
  }
  return text;
}

namespace {

// The magnitude a (not negative) with decimals digits after the point, as "%.*f" writes it but
// rounded half away from zero: 0.0625 with three decimals is "0.063". The float's exact
// decimal expansion (at most 149 digits after the point) decides, so that only a value
// exactly halfway goes up rather than to the even digit.
std::string fixed_half_away(double a, int decimals) {
  decimals = std::min(decimals, 150);
  char buf[256];
  std::snprintf(buf, sizeof buf, "%.160f", a);
  std::string exact = buf;
  const size_t point = exact.find('.');
  std::string kept = exact.substr(0, point) + exact.substr(point + 1, decimals);
  if (exact[point + 1 + decimals] >= '5') {
    size_t i = kept.size();
    while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
    if (i == 0) {
      kept.insert(kept.begin(), '1');
    } else {
      ++kept[i - 1];
    }
  }
  if (decimals == 0) return kept;
  return kept.substr(0, kept.size() - decimals) + "." + kept.substr(kept.size() - decimals);
}

}  // namespace

std::string picture(std::string_view pic, float v) {
  size_t start = pic.find_first_of('#');
  if (start == std::string_view::npos) return std::string(pic);
  if (start > 0 && pic[start - 1] == '.') --start;
  size_t end = start;
  while (end < pic.size() && (pic[end] == '#' || pic[end] == '.')) ++end;
  std::string_view field = pic.substr(start, end - start);
  size_t point = field.find('.');
  int int_positions = static_cast<int>(point == std::string_view::npos ? field.size() : point);
  int decimals = 0;
  if (point != std::string_view::npos) {
    for (size_t i = point + 1; i < field.size(); ++i) decimals += field[i] == '#';
  }
  std::string prefix(pic.substr(0, start));
  std::string suffix(pic.substr(end));
  if (!std::isfinite(v)) {
    return prefix + "%" + (std::isnan(v) ? "nan" : (v < 0 ? "-inf" : "inf")) + suffix;
  }
  std::string digits = fixed_half_away(std::fabs(static_cast<double>(v)), decimals);
  std::string int_part = digits.substr(0, digits.find('.'));
  std::string frac_part = decimals > 0 ? digits.substr(digits.find('.')) : "";
  bool zero = digits.find_first_not_of("0.") == std::string::npos;
  std::string sign = (v < 0 && !zero) ? "-" : "";
  std::string whole = sign + int_part;
  if (static_cast<int>(whole.size()) > int_positions && int_part == "0") whole = sign;
  if (static_cast<int>(whole.size()) > int_positions) {
    // Beyond 15 digits "in full" is the scaled form, so that no overflow runs off the screen.
    if (int_part.size() > 15) return prefix + "%" + data_format(v) + suffix;
    return prefix + "%" + sign + int_part + frac_part + suffix;
  }
  if (point != std::string_view::npos && decimals == 0) frac_part = ".";
  return prefix + std::string(int_positions - whole.size(), ' ') + whole + frac_part + suffix;
}

bool parse_number(std::string_view text, float& value) {
  size_t i = 0;
  size_t n = text.size();
  auto skip_blanks = [&] {
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  };
  skip_blanks();
  if (i == n) {
    value = 0;
    return true;
  }
  std::string clean;
  if (text[i] == '+' || text[i] == '-') clean += text[i++];
  int digits = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9') clean += text[i++], ++digits;
  if (i < n && text[i] == '.') {
    clean += text[i++];
    while (i < n && text[i] >= '0' && text[i] <= '9') clean += text[i++], ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    clean += 'e';
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) clean += text[i++];
    int exp_digits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') clean += text[i++], ++exp_digits;
    if (exp_digits == 0) return false;
  }
  skip_blanks();
  if (i != n) return false;
  // Rounded once, straight to a 32-bit real: a value that rounds beyond the largest real is
  // out of range, one that rounds to it (3.4028235E38) is not.
  float f = std::strtof(clean.c_str(), nullptr);
  if (!std::isfinite(f)) return false;
  value = f;
  return true;
}

int round_index(float v) {
  // Values far outside any store are clamped so that a caller's range check still refuses them.
  if (std::isnan(v)) return 0;
  if (v > 1e9f) return 1000000000;
  if (v < -1e9f) return -1000000000;
  return static_cast<int>(std::nearbyint(v));
}

bool is_whole(float v) { return std::isfinite(v) && std::trunc(v) == v; }

}  // namespace text
