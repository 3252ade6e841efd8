// printable.cpp - what a message may quote of the text a user gave (printable.h).
#include "printable.h"

#include <cstdio>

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
