// test_support.h - what every test binary shares: whole files read and written, temporary
// folders, tools on PATH, the double-precision reference fixtures ("case key values..." lines) and
// their scale-free score.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace test_support {

// The bytes of a file, "" when it cannot be read.
std::string read_file(const std::string& path);
// Writes text as the whole file; false when it cannot be written.
bool write_file(const std::string& path, const std::string& text);
// True when something exists at path.
bool exists(const std::string& path);
// A new folder /tmp/PREFIX_XXXXXX for one test's files; every folder made so is removed when
// the test binary ends.
std::string temp_dir(const std::string& prefix);
// True when an executable of that name is on PATH.
bool on_path(const char* tool);

// A reference fixture: one item a line, "case key value value ...", '#' lines are comments.
// Items are found as "case key", e.g. ref.at("gz3 d").
using Reference = std::map<std::string, std::vector<double>>;
Reference load_reference(const std::string& path);
// The values of one item; a test failure (and an empty list) when the fixture lacks it.
const std::vector<double>& item(const Reference& ref, const std::string& name);
// The same from the fixture file at path, read once for the whole test binary.
const std::vector<double>& fixture(const std::string& path, const std::string& name);

// A double as a user types it: enough digits to give the same 32-bit real ("%.9g").
std::string typed(double v);
std::vector<std::string> typed(const std::vector<double>& v);

// The 32-bit machine epsilon.
constexpr double eps32 = 1.1920928955078125e-07;
// Scale-free score of a result against its reference: the largest error over the elements
// (a missing or not-finite element counts as infinite), divided by eps32 times the largest
// reference magnitude (1 when all are 0).
double score(const std::vector<double>& got, const std::vector<double>& want);

}  // namespace test_support
