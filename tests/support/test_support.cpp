// test_support.cpp - files, reference fixtures and scores for the test binaries.
#include "test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace test_support {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

namespace {

// A static inside the function is built on the first call, so the list is ready whichever file's
// code asks for it first.
std::vector<std::string>& temp_dirs() {
  static std::vector<std::string> dirs;
  return dirs;
}

class RemoveTempDirs : public testing::Environment {
 public:
  void TearDown() override {
    // With an error code passed, remove_all reports failure there instead of throwing, so one
    // folder that cannot be removed does not keep the rest from being tried.
    std::error_code ignored;
    for (const std::string& dir : temp_dirs()) std::filesystem::remove_all(dir, ignored);
  }
};

// Registration happens while statics are initialized, before main can run the tests; GoogleTest
// owns the object from then on, so it must not be deleted here.
const testing::Environment* const remove_temp_dirs =
    testing::AddGlobalTestEnvironment(new RemoveTempDirs);

}  // namespace

std::string temp_dir(const std::string& prefix) {
  std::string name = "/tmp/" + prefix + "_XXXXXX";
  // mkdtemp replaces the six X's in place, so name must be writable and afterwards holds the real
  // path.
  if (::mkdtemp(name.data()) == nullptr) {
    ADD_FAILURE() << "no temporary folder " << name;
    return "";
  }
  temp_dirs().push_back(name);
  return name;
}

bool on_path(const char* tool) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (!dir.empty() && ::access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
  }
  return false;
}

Reference load_reference(const std::string& path) {
  Reference ref;
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << "no fixture " << path;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream fields(line);
    std::string name, key;
    fields >> name >> key;
    // Made before any value is read, so a line with only case and key gives an empty item; a
    // repeated case and key appends to the earlier values.
    std::vector<double>& values = ref[name + " " + key];
    double x = 0;
    while (fields >> x) values.push_back(x);
  }
  return ref;
}

const std::vector<double>& item(const Reference& ref, const std::string& name) {
  auto it = ref.find(name);
  if (it != ref.end()) return it->second;
  ADD_FAILURE() << "no reference item " << name;
  static const std::vector<double> none;
  return none;
}

const std::vector<double>& fixture(const std::string& path, const std::string& name) {
  // Map nodes do not move on insertion, so references handed out earlier stay valid as more
  // fixtures are read.
  static std::map<std::string, Reference> read;
  auto it = read.find(path);
  if (it == read.end()) it = read.emplace(path, load_reference(path)).first;
  return item(it->second, name);
}

std::string typed(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

std::vector<std::string> typed(const std::vector<double>& v) {
  std::vector<std::string> out;
  for (double x : v) out.push_back(typed(x));
  return out;
}

double score(const std::vector<double>& got, const std::vector<double>& want) {
  double scale = 0;
  for (double w : want) scale = std::fmax(scale, std::fabs(w));
  if (scale == 0) scale = 1;
  double err = 0;
  for (size_t i = 0; i < want.size(); ++i) {
    // A missing element becomes NAN and so takes the infinity branch below; fmax then keeps err
    // infinite for the remaining elements.
    double g = i < got.size() ? got[i] : NAN;
    err = std::isfinite(g) ? std::fmax(err, std::fabs(g - want[i]))
                           : std::numeric_limits<double>::infinity();
  }
  // For want {2, -4} the scale is 4, so a largest error of 4 * eps32 scores 1.
  return err / (eps32 * scale);
}

}  // namespace test_support
