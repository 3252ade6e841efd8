// fuzz_regressions_tests.cpp - the fuzzers' findings, each kept as a case: typed numbers that
// the parser took wrongly, event-script lines the headless back end read wrongly. And the number
// parser's fuzz properties (finite value, same verdict and value as the reference reading)
// replayed over the seed corpus, so that every build checks them without a fuzzer.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "display/display.h"
#include "number_reference.h"
#include "support/session.h"

namespace {

// [SECTION] Typed numbers

struct NumberCase {
  const char* name;
  const char* text;
  bool accepted;
  float value;
};

// Near the top of the range and where one rounding decides: the value must be the decimal
// rounded once to the nearest float, and only what rounds beyond the largest float is refused.
const NumberCase number_cases[] = {
    // The largest float as printed with 8 and 9 digits was refused.
    {"largest_float_8_digits", "3.4028235E38", true, FLT_MAX},
    {"largest_float_9_digits", "-3.40282347E+38", true, -FLT_MAX},
    // Just below half-way to the next power of two it still rounds to the largest float ...
    {"below_overflow_threshold", "340282356779733661637539395458142568447", true, FLT_MAX},
    // ... and from half-way up it is out of range.
    {"overflow_threshold", "340282356779733661637539395458142568448", false, 0},
    {"beyond_range", "3.5E38", false, 0},
    // Rounded twice (to double, then to float), these came out one float too low.
    {"double_rounding_large", "000000009000000000.000000000000000040000000", true, 9000000512.0f},
    {"double_rounding_near_one", "1.00000005960464477539062500001", true, 1.00000012f},
};

class NumberFindings : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberFindings, ParsedAsTheSyntaxAndOneRoundingSay) {
  const NumberCase& c = GetParam();
  float v = -7.0f;
  ASSERT_EQ(display::parse_number(c.text, v), c.accepted) << c.text;
  if (c.accepted) {
    EXPECT_EQ(std::memcmp(&v, &c.value, sizeof v), 0) << c.text << ": " << v << " " << c.value;
  }
  // The reference reading says the same (it is what the fuzzer checks against).
  const fuzz_ref::NumberVerdict ref = fuzz_ref::reference_number(c.text);
  EXPECT_EQ(ref.accepted, c.accepted) << c.text;
  if (c.accepted) {
    EXPECT_EQ(ref.value, c.value) << c.text;
  }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, NumberFindings, testing::ValuesIn(number_cases),
                         [](const testing::TestParamInfo<NumberCase>& info) {
                           return std::string(info.param.name);
                         });

std::vector<std::string> corpus(const char* target) {
  std::vector<std::string> inputs;
  const std::string dir = std::string(VLM_FUZZ_CORPUS) + "/" + target;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return inputs;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream in(dir + "/" + e->d_name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    inputs.push_back(text.str());
  }
  closedir(d);
  return inputs;
}

TEST(NumberCorpus, EveryInputIsReadAsTheReferenceReadsIt) {
  const std::vector<std::string> inputs = corpus("fuzz_parse_number");
  ASSERT_FALSE(inputs.empty()) << "no seed corpus in " << VLM_FUZZ_CORPUS;
  for (const std::string& text : inputs) {
    float v = 0;
    const bool accepted = display::parse_number(text, v);
    const fuzz_ref::NumberVerdict ref = fuzz_ref::reference_number(text);
    EXPECT_EQ(accepted, ref.accepted) << "'" << text << "'";
    if (accepted && ref.accepted) {
      EXPECT_TRUE(std::isfinite(v)) << "'" << text << "'";
      EXPECT_EQ(std::memcmp(&v, &ref.value, sizeof v), 0) << "'" << text << "': " << v;
    }
  }
}

// [SECTION] Event-script lines

struct ScriptCase {
  const char* name;
  const char* line;
  int status;  // 2: the line is refused; 3: read, and the script runs out
};

// UTF-8 in "type" and "key" lines: only well-formed shortest forms are characters; an overlong
// form (a second spelling of an ASCII character) is malformed and stops the run.
const ScriptCase script_cases[] = {
    {"overlong_two_bytes", "type \xc1\x81", 2},
    {"overlong_three_bytes", "type \xe0\x81\x81", 2},
    {"overlong_key", "key \xc1\x81", 2},
    {"overlong_slash_in_text", "type a\xc0\xaf", 2},
    {"well_formed_two_bytes", "type \xc3\xa9", 3},
    {"well_formed_three_bytes", "type \xe2\x96\x91", 3},
};

class ScriptFindings : public testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptFindings, MalformedTextStopsTheRunNamingItsLine) {
  const ScriptCase& c = GetParam();
  const session::Result r = session::run("vlm30", std::string("# first\n") + c.line + "\n");
  EXPECT_EQ(r.status, c.status) << r.err;
  if (c.status == 2) {
    EXPECT_EQ(r.err.rfind("vlm30: input script line 2: ", 0), 0u) << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, ScriptFindings, testing::ValuesIn(script_cases),
                         [](const testing::TestParamInfo<ScriptCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
