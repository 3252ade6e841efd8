// messages.cpp - the platform layer's messages on standard error (backend.h): one line that
// starts with the program's name, and what a user gave quoted with its control bytes escaped.
// Built into the programs and into the window module, each with its own program_name().
#include <cstdarg>
#include <cstdio>
#include <string>

#include "backend.h"

namespace platform::detail {

void report(const char* format, ...) {
  va_list args, measure;
  va_start(args, format);
  va_copy(measure, args);
  const int n = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  std::fprintf(stderr, "%s: %s\n", program_name(), text.c_str());
}

}  // namespace platform::detail

namespace platform {

std::string printable(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The length of a well-formed UTF-8 character at i (no overlong form, no C1 control,
    // no surrogate), 0 for a byte that starts none.
    size_t len = 0;
    if (c >= 0x20 && c < 0x7F) {
      len = 1;
    } else if (c >= 0xC2 && c <= 0xF4) {
      len = c < 0xE0 ? 2 : (c < 0xF0 ? 3 : 4);
      const unsigned char c1 = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
      const bool second_ok = (c1 & 0xC0) == 0x80 && !(c == 0xC2 && c1 < 0xA0) &&
                             !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0) &&
                             !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);
      if (i + len > text.size() || !second_ok) len = 0;
      for (size_t k = 2; k < len; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) len = 0;
      }
    }
    if (len > 0) {
      out.append(text.substr(i, len));
      i += len;
      continue;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", c);
    out += hex;
    ++i;
  }
  return out;
}

}  // namespace platform
