// messages.cpp - the platform layer's messages on standard error (backend.h): one line that
// starts with the program's name (what a user gave is quoted by printable.h's rule).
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
