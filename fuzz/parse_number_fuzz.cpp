// parse_number_fuzz.cpp - libFuzzer target: text::parse_number, the parser behind numeric
// entry, against the reference reading in number_reference.h. Properties: an accepted text
// gives a finite float; the parser accepts only what the syntax accepts and refuses only what
// it refuses; both give the same value, bit for bit (signed zero included).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "number_reference.h"
#include "text/numbers.h"

namespace {

void report(const char* what, const uint8_t* data, size_t size, float got, float want) {
  std::fprintf(stderr, "parse_number: %s for \"", what);
  for (size_t i = 0; i < size; ++i) {
    const unsigned c = data[i];
    if (c >= 32 && c < 127 && c != '"' && c != '\\')
      std::fputc(static_cast<int>(c), stderr);
    else
      std::fprintf(stderr, "\\x%02x", c);
  }
  std::fprintf(stderr, "\": parser %.9g (%a), reference %.9g (%a)\n", got, got, want, want);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Line input holds at most one screen line of text; longer inputs test nothing new.
  if (size > 512) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  float got = 12345.0f;
  const bool accepted = text::parse_number(text, got);
  const fuzz_ref::NumberVerdict want = fuzz_ref::reference_number(text.data(), text.size());
  if (accepted && !std::isfinite(got)) report("a value that is not finite", data, size, got, 0);
  if (accepted && !want.accepted) report("accepted what the syntax refuses", data, size, got, 0);
  if (!accepted && want.accepted) report("refused a number", data, size, 0, want.value);
  if (accepted && std::memcmp(&got, &want.value, sizeof got) != 0) {
    report("a different value", data, size, got, want.value);
  }
  return 0;
}
