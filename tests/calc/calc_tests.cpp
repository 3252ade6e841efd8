// calc_tests.cpp - the batch calculator vlmcalc against the programs: each command beside a
// headless session of the same numbers (the same records, the same plot), the refusals of
// typed values as the screens refuse them, the JSON read back by Python's json module, the
// CSV form, and -o written safely.
//
// [SECTION] Running vlmcalc
// [SECTION] Records read off the screens
// [SECTION] Plots beside the screen's
// [SECTION] Each command beside its session
// [SECTION] Refusals
// [SECTION] JSON, CSV and -o
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "../numeric/non_normal_reference.h"
#include "session.h"
#include "support/test_support.h"

#ifndef VLM_BIN_DIR
#error "VLM_BIN_DIR must name the folder of the programs"
#endif

namespace {

using session::Result;
using session::steps;
using test_support::read_file;
using Strings = std::vector<std::string>;

// [SECTION] Running vlmcalc

struct Calc {
  int status = -1;
  std::string out, err;
};

// Runs vlmcalc with args in the folder dir (a new one when empty), with the environment
// variables env ("NAME=VALUE") set; standard input is empty.
Calc calc(const Strings& args, std::string dir = "", const Strings& env = {}) {
  if (dir.empty()) dir = test_support::temp_dir("calc_tests");
  const std::string out_path = dir + "/.stdout", err_path = dir + "/.stderr";
  const std::string exe = std::string(VLM_BIN_DIR) + "/vlmcalc";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    dup2(open("/dev/null", O_RDONLY), 0);
    dup2(open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    dup2(open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    std::vector<char*> argv{const_cast<char*>("vlmcalc")};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  Calc c;
  c.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  c.out = read_file(out_path);
  c.err = read_file(err_path);
  return c;
}

Strings plus(Strings a, const Strings& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// [SECTION] Records read off the screens
//
// A number on a screen is a free-format number; its text without the blanks is the data-file
// form, so the records a screen shows are its number texts joined by commas.

// The rows of a screen (1..30) that contain text.
Strings rows_with(const std::string& screen, const std::string& text) {
  Strings rows;
  for (int r = 1; r <= 30; ++r) {
    const std::string row = Result::row(screen, r);
    if (row.find(text) != std::string::npos) rows.push_back(row);
  }
  return rows;
}

// The number text after each label in turn, e.g. after ") = " and "+ j " of a pole row; ""
// for a label that is not there.
Strings numbers_after(const std::string& row, const Strings& labels) {
  Strings texts;
  size_t at = 0;
  for (const std::string& label : labels) {
    const size_t found = row.find(label, at);
    if (found == std::string::npos) {
      texts.push_back("");
      continue;
    }
    size_t b = row.find_first_not_of(' ', found + label.size());
    size_t e = row.find(' ', b);
    texts.push_back(row.substr(b, e - b));
    at = e;
  }
  return texts;
}

std::string record(const Strings& fields) {
  std::string s;
  for (size_t i = 0; i < fields.size(); ++i) s += (i == 0 ? "" : ",") + fields[i];
  return s + "\r\n";
}

// The text of a value the other way round: "-x" for "x" and back ("0" stays).
std::string negated(const std::string& v) {
  if (v == "0") return v;
  return v[0] == '-' ? v.substr(1) : "-" + v;
}

// The value of one element line "          x( 1 ) = v" of every row holding prefix.
Strings element_values(const std::string& screen, const std::string& prefix) {
  Strings v;
  for (const std::string& row : rows_with(screen, prefix)) {
    v.push_back(numbers_after(row.substr(row.find(prefix)), {"="})[0]);
  }
  return v;
}

// G(z): "d( i ) = " and "c( i ) = " rows, i = 0..n-1; records 0 c(n-1)..c(0) and 1 d(n-1)..d(0).
std::string gz_records(const Result& r) {
  const std::string screen = r.snap("gz");
  Strings c = element_values(screen, "  c( "), d = element_values(screen, "  d( ");
  Strings num{"0"}, den{"1"};
  num.insert(num.end(), c.rbegin(), c.rend());
  den.insert(den.end(), d.rbegin(), d.rend());
  return record(num) + record(den);
}

// Root locus rows: "  Re( i ) = re  Im( i ) = im  zeta( i )= zeta".
std::string root_locus_records(const Result& r) {
  std::string s;
  for (const std::string& row : rows_with(r.snap("roots"), "zeta(")) {
    s += record(numbers_after(row, {") = ", ") = ", ")="}));
  }
  return s;
}

// A pole row of the state-variable program: the numbers after the labels, zeta "nan" where
// the screen shows none.
std::string pole_records(const std::string& screen, const Strings& labels) {
  std::string s;
  for (const std::string& row : rows_with(screen, labels[0])) {
    Strings f = numbers_after(row, Strings(labels.begin() + 1, labels.end()));
    if (f[2].empty()) f[2] = "nan";
    s += record(f);
  }
  return s;
}

// The discretisation: the A page (n <= 4), the b screen, the open-loop poles.
std::string model_records(const Result& r) {
  Strings A = element_values(r.snap("A"), "  A("), b = element_values(r.snap("b"), "  b(");
  std::string s;
  const size_t n = b.size();
  for (size_t i = 0; i < n; ++i) {
    Strings row(A.begin() + static_cast<long>(i * n), A.begin() + static_cast<long>((i + 1) * n));
    row.push_back(b[i]);
    s += record(row);
  }
  return s;
}
std::string open_loop_pole_records(const Result& r) {
  return pole_records(r.snap("poles"), {"z(", ") = ", "+ j ", ")="});
}
std::string closed_loop_pole_records(const Result& r) {
  return pole_records(r.snap("poles"), {"Re(", ") = ", ") = ", ") = "});
}

// One gain vector "f( i ) = " or "k( i ) = " as one record.
std::string gain_record(const Result& r) {
  const std::string screen = r.snap("gain");
  Strings v = element_values(screen, "  f(");
  if (v.empty()) v = element_values(screen, "  k(");
  return record(v);
}

// The gain blocks of the linear-quadratic screen: "k= s", then "f( i )= v" lines.
std::string lq_block_records(const Result& r) {
  std::string s;
  Strings block;
  for (const std::string& row : rows_with(r.snap("gain"), "=")) {
    if (row.find("k=") != std::string::npos) {
      if (!block.empty()) s += record(block);
      block = {numbers_after(row, {"k="})[0]};
    } else if (row.find("  f(") != std::string::npos) {
      block.push_back(numbers_after(row, {")="})[0]);
    }
  }
  return block.empty() ? s : s + record(block);
}

// The product listing: the a(k) pictures of whole numbers, highest power first.
std::string product_record(const Result& r) {
  Strings a;
  for (const std::string& row : rows_with(r.snap("product"), ".0000")) {
    const double v = std::strtod(row.c_str() + 15, nullptr);
    a.insert(a.begin(), std::to_string(static_cast<long>(v)));
  }
  return record(a);
}

std::string roots_records(const Result& r) {
  std::string s;
  for (const std::string& row : rows_with(r.snap("roots"), "Re(")) {
    s += record(numbers_after(row, {")=", ")="}));
  }
  return s;
}

// "(z^2 - b*z + c)" and "(z - b)" as the coefficients of z^2, z, 1; then the constant factor.
std::string factor_records(const Result& r) {
  const std::string screen = r.snap("factors");
  std::string s;
  for (const std::string& row : rows_with(screen, "(z")) {
    if (row.find("(z^2 - ") != std::string::npos) {
      Strings f = numbers_after(row, {"(z^2 - ", "*z + "});
      s += record({"1", negated(f[0].substr(0, f[0].find('*'))), f[1].substr(0, f[1].find(')'))});
    } else {
      std::string b = numbers_after(row, {"(z - "})[0];
      s += record({"0", "1", negated(b.substr(0, b.find(')')))});
    }
  }
  return s + record({"0", "0", numbers_after(screen, {"constant factor of"})[0]});
}

std::string solution_records(const Result& r) {
  std::string s;
  for (const std::string& v : element_values(r.snap("x"), "  x(")) s += record({v});
  return s;
}

std::string inverse_records(const Result& r) {
  Strings v = element_values(r.snap("inverse"), "Ainv(");
  std::string s;
  size_t n = 1;
  while (n * n < v.size()) ++n;
  for (size_t i = 0; i < n; ++i) {
    s += record(
        Strings(v.begin() + static_cast<long>(i * n), v.begin() + static_cast<long>((i + 1) * n)));
  }
  return s;
}

// "lambda( i ) =  re + j im", the imaginary part only when it is not 0.
std::string eigenvalue_records(const Result& r) {
  std::string s;
  for (const std::string& row : rows_with(r.snap("eig"), "lambda(")) {
    Strings f = numbers_after(row, {") = ", "+ j "});
    if (f[1].empty()) f[1] = "0";
    s += record(f);
  }
  return s;
}

// [SECTION] Plots beside the screen's

// A PNG as 640 x 480 RGB pixels (libpng's simplified reader); empty when it is not one.
std::vector<png_byte> png_pixels(const std::string& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (image.width != 640 || image.height != 480 ||
      !png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return {};
  }
  return rgb;
}

// The plots' "Continue" item: its key box and its text, in the cells of rows 27..29 and
// columns 8..20 (pixels x 56..159, y 416..463), which the box's outline and the text stay in.
bool in_continue_item(int x, int y) { return x >= 56 && x <= 159 && y >= 416 && y <= 463; }

// vlmcalc --plot against the screen's plot of the same results: every pixel outside the
// Continue item the same, and where the screen has the item the PNG has the background alone
// (no key box). The screen's snapshot must show the item.
void expect_plot_as_on_the_screen(const std::string& calc_png, const std::string& screen_png) {
  const std::vector<png_byte> got = png_pixels(calc_png), screen = png_pixels(screen_png);
  ASSERT_EQ(got.size(), 640u * 480u * 3u) << "vlmcalc's plot is no 640 x 480 PNG";
  ASSERT_EQ(screen.size(), got.size()) << "the screen's snapshot is no 640 x 480 PNG";
  int differing = 0, item_pixels_on_screen = 0, item_pixels_in_plot = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const size_t i = (static_cast<size_t>(y) * 640 + x) * 3;
      const bool white_got = got[i] == 255 && got[i + 1] == 255 && got[i + 2] == 255;
      const bool white_screen = screen[i] == 255 && screen[i + 1] == 255 && screen[i + 2] == 255;
      if (in_continue_item(x, y)) {
        item_pixels_on_screen += white_screen ? 0 : 1;
        item_pixels_in_plot += white_got ? 0 : 1;
      } else if (got[i] != screen[i] || got[i + 1] != screen[i + 1] ||
                 got[i + 2] != screen[i + 2]) {
        ++differing;
      }
    }
  }
  EXPECT_EQ(differing, 0) << "pixels of the plot that differ from the screen's";
  EXPECT_GT(item_pixels_on_screen, 500) << "the screen's snapshot shows no Continue item";
  EXPECT_EQ(item_pixels_in_plot, 0) << "vlmcalc's plot has a key box or its text";
}

// [SECTION] Each command beside its session

struct Case {
  const char* name;
  const char* program;
  std::string script;
  // Where the session's records are: a data file it wrote, or the screens (expected()).
  const char* file;
  std::string (*expected)(const Result& r);
  Strings args;
  const char* plot;  // a snapshot of the program's plot for --plot, or null
  // A note of the checks that the screen of the snapshot shows and vlmcalc writes, or null.
  const char* note = nullptr;
  const char* note_snap = nullptr;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The transfer-function program starts at its loop diagram; plant entries end in Continue.
std::string tf(std::initializer_list<std::string> s) { return steps({"#1"}) + steps(s); }
const std::string lag_plant = steps({"#2", "2", "2", "3", "2", "", "#1", ".5", "#1"});
const std::string gs_plant = steps({"#1", "2", "2", "3", "2", "", "#1", ".5", "#1", "#1"});
const Strings lag_args{"--num", "2", "--den", "1 3 2", "-T", ".5"};
// A controller D(z) = (z - .2)/(z - .5).
const std::string controller = steps({"#3", "#2", "1", "-.5", "-.2", "1", "#1"});
const Strings controller_args{"--cnum", "1 -.2", "--cden", "1 -.5"};

// The state-variable program: the model by direct entry (order 2, T .1), no open-loop poles.
const std::string model2 =
    steps({"#2", "2", ".1", "1", ".1", "-.2", ".9", "#1", "#1", "0", "1", "#1", "#2"});
const Strings model2_args{"-A", "1 .1; -.2 .9", "-b", "0 1"};
// The double integrator, with gains that are exact in 32-bit reals (so that the gains typed
// for vlmcalc are the ones the screens keep): deadbeat state feedback f = (1, 2) and a
// prediction observer with both poles at .5, k = (1, .25).
const std::string integrator =
    steps({"#2", "2", ".1", "1", "1", "0", "1", "#1", "#1", "0", "1", "#1", "#2"}) +
    steps({"#3", "#1", "0", "0", "#1", "#1"}) +
    steps({"#3", "#2", "1", "0", "#1", ".25", "-1", "#1", "#1"});
const Strings integrator_args{"-A", "1 1; 0 1", "-b", "0 1", "-T", ".1", "-f", "1 2"};

// A matrix of non_normal_reference.h as typed on the eigenvalue screen (order, elements, the
// check pages) and as the -A of vlmcalc.
std::string typed_matrix_steps(const non_normal::Case& c) {
  std::string s = steps({"#7", std::to_string(c.n)});
  for (int i = 0; i < c.n; ++i)
    for (int j = 0; j < c.n; ++j) s += steps({test_support::typed(c.A[i][j])});
  return s + steps(c.n > 4 ? std::initializer_list<std::string>{"#1", "#1"}
                           : std::initializer_list<std::string>{"#1"});
}
std::string typed_matrix_arg(const non_normal::Case& c) {
  std::string s;
  for (int i = 0; i < c.n; ++i) {
    for (int j = 0; j < c.n; ++j) s += (j > 0 ? " " : "") + test_support::typed(c.A[i][j]);
    if (i + 1 < c.n) s += "; ";
  }
  return s;
}

const std::vector<Case> cases = {
    {"c2d",
     "vlm37",
     tf({"#1", "2", "2", "3", "2", "", "#1", ".5", "#1", "@gz"}),
     nullptr,
     gz_records,
     {"c2d", "--num", "2", "--den", "1 3 2", "-T", ".5"},
     nullptr},
    {"c2d_subdivided",
     "vlm37",
     tf({"#1", "1", "1000", "1", "#1", "10", "#1", "@gz"}),
     nullptr,
     gz_records,
     {"c2d", "--num", "1", "--den", "1 1000", "-T", "10"},
     nullptr,
     "The interval T was subdivided for accuracy: 11 terms were too few.",
     "gz"},
    {"step", "vlm37",
     tf({}) + lag_plant + steps({"#6", "2", "#1", "1", "#1", "#3", "out", "#1", "#1", "@plot"}),
     "out.txt", nullptr, plus({"step", "-K", "2"}, lag_args), "plot"},
    {"ramp_of_a_controlled_gs_plant", "vlm37",
     tf({}) + gs_plant + controller + steps({"#6", "1.5", "#2", "2", "#2", "#3", "r", "#1"}),
     "r.txt", nullptr,
     plus(plus({"ramp", "--continuous", "-K", "1.5", "--slope", "2", "--points", "60"}, lag_args),
          controller_args),
     nullptr},
    // The root finder's poles of this quartic are recomputed by the check.
    {"rlocus", "vlm37", tf({}) + lag_plant + controller + steps({"#4", ".7", "@roots"}), nullptr,
     root_locus_records, plus(plus({"rlocus", "-K", ".7"}, lag_args), controller_args), nullptr,
     "Recomputed by a more accurate method: the standard one lost accuracy.", "roots"},
    {"freq_open", "vlm37", tf({}) + lag_plant + steps({"#5", "1", "1", "#3", "f", "#1"}), "f.txt",
     nullptr, plus({"freq", "--w0", "1"}, lag_args), nullptr},
    // G(z) = 1/(z - 1) with T w rounding to 0: z = 1, the pole, at every point of the grid;
    // the file has inf and nan there, not the stand-ins of the screens.
    {"freq_pole_on_the_circle",
     "vlm37",
     tf({"#2", "1", "-1", "1", "#1", "1E-30", "#1", "#5", "1", "1E-30", "#3", "f", "#1"}),
     "f.txt",
     nullptr,
     {"freq", "--num", "1", "--den", "1 -1", "-T", "1E-30", "--w0", "1E-30"},
     nullptr},
    {"freq_closed", "vlm37",
     tf({}) + lag_plant + controller +
         steps({"#7", ".3", ".1", "#1", "@plot", "#1", "#2", "f", "#1"}),
     "f.txt", nullptr,
     plus(plus({"freq", "--closed", "-K", ".3", "--w0", ".1"}, lag_args), controller_args), "plot"},

    {"discretise",
     "vlm36",
     steps({"#1", "2", "0", "1", "-2", "-3", "#1", "0", "1", "#1", ".2", "9", "@A", "#1", "@b"}),
     nullptr,
     model_records,
     {"discretise", "-F", "0 1; -2 -3", "-g", "0 1", "-T", ".2", "-P", "9"},
     nullptr},
    {"discretise_poles",
     "vlm36",
     steps({"#1", "2", "0", "1", "0", "0", "#1", "0", "1", "#1", ".2", "9", "#1", "#1", "#1",
            "@poles"}),
     nullptr,
     open_loop_pole_records,
     {"discretise", "-F", "0 1; 0 0", "-g", "0 1", "-T", ".2", "-P", "9", "--poles"},
     nullptr},
    {"place_feedback", "vlm36", model2 + steps({"#3", "#1", ".25", "-1", "#1", "@gain"}), nullptr,
     gain_record, plus({"place", "--poly", "1 -1 .25"}, model2_args), nullptr},
    {"place_current_observer", "vlm36",
     model2 + steps({"#3", "#3", "1", "0", "#1", ".04", "-.4", "#1", "@gain"}), nullptr,
     gain_record,
     plus({"place", "--design", "current", "-c", "1 0", "--poly", "1 -.4 .04"}, model2_args),
     nullptr},
    {"lq", "vlm36",
     model2 + steps({"#4", "3", "1", "0", "0", "2", "#1", "#1", ".5", "#1", "#1", "@gain"}),
     nullptr, lq_block_records, plus({"lq", "-N", "3", "-Q", "1 0; 0 2", "-R", ".5"}, model2_args),
     nullptr},
    {"lq_poles", "vlm36",
     model2 + steps({"#4", "3", "1", "0", "0", "2", "#1", "#1", ".5", "#1", "#2", "1", "2", "3",
                     "4", "#1", "#1", "@poles"}),
     nullptr, closed_loop_pole_records,
     plus({"lq", "-N", "3", "-Q", "1 0; 0 2", "-R", ".5", "-H", "1 2; 3 4", "--poles"},
          model2_args),
     nullptr, "H is not symmetric: the index uses only (H + H')/2.", "poles"},
    // A plant with a pole at z = 0 needs no inverse of A.
    {"lq_pole_at_zero",
     "vlm36",
     steps({"#2", "2", "1", "0", "1", "0", ".5", "#1", "#1", "0",  "1",  "#1",   "#2",
            "#4", "2", "1", "0", "0", "1", "#1", "#1", "1",  "#1", "#1", "@gain"}),
     nullptr,
     lq_block_records,
     {"lq", "-A", "0 1; 0 .5", "-b", "0 1", "-N", "2", "-Q", "1 0; 0 1", "-R", "1"},
     nullptr},
    {"simulate_open", "vlm36",
     model2 + steps({"#5", "#1", "#1", "1", "0", ".5", "#1", "2", "#2", "#3", "s", "#1"}), "s.txt",
     nullptr,
     plus({"simulate", "-r", "1", "--x0", "0 .5", "--state", "2", "--points", "60"}, model2_args),
     nullptr},
    {"simulate_feedback_combination", "vlm36",
     integrator + steps({"#5", "#2", "#1", "#2", "1", "1", "#2", "1", "-1", "#1", "#1", "@plot",
                         "#1", "#3", "s", "#1"}),
     "s.txt", nullptr,
     plus({"simulate", "--loop", "feedback", "--x0", "1 1", "--combination", "1 -1"},
          integrator_args),
     "plot"},
    {"simulate_estimated", "vlm36",
     integrator + steps({"#5", "#2", "#2", "#1", "0", "1", "0", "#1", "1", "#3", "#1", "@plot",
                         "#1", "#3", "s", "#1"}),
     "s.txt", nullptr,
     plus({"simulate", "--loop", "estimated", "-k", "1 .25", "-c", "1 0", "-r", "0", "--x0", "1 0",
           "--state", "1", "--points", "90"},
          integrator_args),
     "plot"},

    {"polymul",
     "vlm33",
     steps({"#1", "2", "3", "0", "2", "1", "-1", "4", "@product"}),
     nullptr,
     product_record,
     {"polymul", "-c", "2 0 3", "-d", "4 -1"},
     nullptr},
    {"roots",
     "vlm33",
     steps({"#2", "3", "2", "-1", ".5", "1", "@roots"}),
     nullptr,
     roots_records,
     {"roots", "--poly", "1 .5 -1 2"},
     nullptr},
    {"roots_factors",
     "vlm33",
     steps({"#2", "3", "2", "-1", ".5", "1", "#2", "@factors"}),
     nullptr,
     factor_records,
     {"roots", "--poly", "1 .5 -1 2", "--factors"},
     nullptr},
    {"solve",
     "vlm33",
     steps(
         {"#4", "3", "2", "1", "0", "1", "3", "1", "0", "1", "4", "#1", "1", "2", "3", "#1", "@x"}),
     nullptr,
     solution_records,
     {"solve", "-A", "2 1 0; 1 3 1; 0 1 4", "-y", "1 2 3"},
     nullptr},
    {"inv",
     "vlm33",
     steps({"#5", "2", "4", "7", "2", "6", "#1", "@inverse"}),
     nullptr,
     inverse_records,
     {"inv", "-A", "4 7; 2 6"},
     nullptr},
    {"eig",
     "vlm33",
     steps({"#7", "3", "0", "1", "0", "0", "0", "1", "-.5", "1", "-.2", "#1", "@eig"}),
     nullptr,
     eigenvalue_records,
     {"eig", "-A", "0 1 0; 0 0 1; -.5 1 -.2"},
     nullptr},
    // The library's check: the double solution of a nearly singular system, the eigenvalues
    // of a matrix whose characteristic polynomial overflows, each with the screen's note.
    {"solve_nearly_singular",
     "vlm33",
     steps({"#4", "2", "3", "1", "1", ".333333343", "#1", "1", "2", "#1", "@x"}),
     nullptr,
     solution_records,
     {"solve", "-A", "3 1; 1 .333333343", "-y", "1 2"},
     nullptr,
     "Nearly singular matrix, condition 2.7E+08: recomputed more accurately.",
     "x"},
    {"eig_recomputed",
     "vlm33",
     steps({"#7", "2", "1E30", "0", "0", "1E30", "#1", "@eig"}),
     nullptr,
     eigenvalue_records,
     {"eig", "-A", "1E30 0; 0 1E30"},
     nullptr,
     "Recomputed by a more accurate method: the standard one lost accuracy.",
     "eig"},
    // Not even double precision determines these: the 32-bit values, with the note.
    {"eig_undetermined",
     "vlm33",
     typed_matrix_steps(non_normal::undetermined_5) + steps({"@eig"}),
     nullptr,
     eigenvalue_records,
     {"eig", "-A", typed_matrix_arg(non_normal::undetermined_5)},
     nullptr,
     "Not trustworthy: even double precision cannot determine these values.",
     "eig"},
    {"filter",
     "vlm33",
     steps({"#6", "2", ".25", "-1", "1", ".5", ".5", "0", "#1", ".1", "2", "#3", "h", "#1", "#1",
            "@plot"}),
     "h.txt",
     nullptr,
     {"filter", "--num", "0 .5 .5", "--den", "1 -1 .25", "-T", ".1", "--w0", "2"},
     "plot"},
};

class BesideSession : public testing::TestWithParam<Case> {};

TEST_P(BesideSession, SameRecordsAndPlot) {
  const Case& c = GetParam();
  const Result session_result = session::run(c.program, c.script);
  ASSERT_EQ(session_result.status, 3) << session_result.err << session_result.end_screen;
  const std::string expected =
      c.file != nullptr ? session_result.file(c.file) : c.expected(session_result);
  ASSERT_FALSE(expected.empty()) << session_result.end_screen;

  const std::string dir = test_support::temp_dir("calc_tests");
  const Calc got = calc(c.plot != nullptr ? plus(c.args, {"--plot", "calc.png"}) : c.args, dir);
  ASSERT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(got.out, expected);
  if (c.note != nullptr) {
    EXPECT_NE(session_result.snap(c.note_snap).find(c.note), std::string::npos)
        << session_result.snap(c.note_snap);
    // "vlmcalc COMMAND: note (RESULTS): TEXT", the results the note concerns named.
    const std::string head = std::string("vlmcalc ") + c.args[0] + ": note (";
    const size_t line = got.err.find(head);
    ASSERT_NE(line, std::string::npos) << got.err;
    const size_t text = got.err.find("): ", line);
    EXPECT_EQ(got.err.substr(text + 3, got.err.find('\n', text) - text - 3), c.note) << got.err;
  }
  if (c.plot != nullptr) {
    expect_plot_as_on_the_screen(read_file(dir + "/calc.png"),
                                 read_file(session_result.dir + "/" + c.plot + ".png"));
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, BesideSession, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// The inverse z-transform shows no numbers of its sequence, only its equation and its plot:
// the JSON equation is the screen's, term by term, and --plot is the screen's plot.
TEST(BesideSessionInverseZ, SameEquationAndPlot) {
  const Result session_result =
      session::run("vlm33", steps({"#3", "1", "1", "1", ".5", "1", ".5", "0", "0", "0", "0", "1",
                                   "#1", "@equation", "#1", "#2", "1", "@plot"}));
  ASSERT_EQ(session_result.status, 3) << session_result.err;
  const std::string screen = session_result.snap("equation");
  const std::string dir = test_support::temp_dir("calc_tests");
  const Calc got = calc({"invz", "--n0", "1", "-b", ".5", "-c", "1", "-d", ".5", "--num",
                         "1 0 0 0 0", "--points", "60", "--json", "--plot", "calc.png"},
                        dir);
  ASSERT_EQ(got.status, 0) << got.err;
  // "equation": [" ... +", ...]: the terms are quoted texts without escapes.
  const size_t list = got.out.find("\"equation\": [");
  ASSERT_NE(list, std::string::npos) << got.out;
  Strings terms;
  for (size_t q = got.out.find('"', list + 13); got.out[q] == '"' && q < got.out.find(']', list);
       q = got.out.find('"', got.out.find('"', q + 1) + 1)) {
    terms.push_back(got.out.substr(q + 1, got.out.find('"', q + 1) - q - 1));
  }
  ASSERT_EQ(terms.size(), 4u) << got.out;  // k^0, .5^k, the cosine and the sine term
  for (size_t i = 0; i < terms.size(); ++i) {
    const int row = 5 + 2 * static_cast<int>(i);
    EXPECT_EQ(session::cells(screen, row, 20, 19 + static_cast<int>(terms[i].size())), terms[i])
        << Result::row(screen, row);
  }
  expect_plot_as_on_the_screen(read_file(dir + "/calc.png"),
                               read_file(session_result.dir + "/plot.png"));
  // The sampled system's coefficients are wrong here: both show the accurate ones and say so.
  const std::string recomputed =
      "Recomputed by a more accurate method: the standard one lost accuracy.";
  EXPECT_NE(session_result.snap("equation").find(recomputed), std::string::npos);
  EXPECT_NE(
      got.err.find("vlmcalc invz: note (coefficients, equation, sequence): " + recomputed + "\n"),
      std::string::npos)
      << got.err;
}

// [SECTION] Refusals
//
// What a screen asks again for is refused with one line on standard error that names the
// option, status 2 and nothing on standard output.

struct Refusal {
  const char* name;
  Strings args;
  const char* line;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

const Strings step_args{"step", "--num", "2", "--den", "1 3 2", "-T", ".5"};
const Strings sim_args{"simulate", "-A", "1 1; 0 1", "-b", "0 1"};
const Strings roots_args{"roots", "--poly"};

const Refusal refusals[] = {
    {"step_option_given_twice", plus(step_args, {"-T", "1"}), "vlmcalc step: -T: given twice"},
    {"step_T_not_positive",
     {"step", "--num", "2", "--den", "1 3 2", "-T", "-.5"},
     "vlmcalc step: -T: the sampling interval must be greater than 0"},
    {"step_K_zero", plus(step_args, {"-K", "0"}), "vlmcalc step: -K: the gain cannot be 0"},
    {"step_K_empty_is_zero", plus(step_args, {"-K", ""}), "vlmcalc step: -K: the gain cannot be 0"},
    {"step_K_beyond_32_bit", plus(step_args, {"-K", "1E39"}),
     "vlmcalc step: -K: '1E39' is not a number (typed as on the screens: 2, -.5, 1.5E-3; within "
     "the range of 32-bit reals)"},
    {"step_height_zero", plus(step_args, {"--height", "0"}),
     "vlmcalc step: --height: the height of the step cannot be 0"},
    {"step_points", plus(step_args, {"--points", "45"}),
     "vlmcalc step: --points: must be 30, 60 or 90"},
    {"step_not_monic",
     {"step", "--num", "2", "--den", "2 3 2", "-T", ".5"},
     "vlmcalc step: --den: the coefficient of the highest power must be 1 (the form z^n + ...)"},
    {"step_order_9",
     {"step", "--num", "1", "--den", "1 0 0 0 0 0 0 0 0 1", "-T", ".5"},
     "vlmcalc step: --den: the plant order n can be at most 8 (at most 9 coefficients)"},
    {"step_not_proper",
     {"step", "--num", "1 2 3", "--den", "1 3 2", "-T", ".5"},
     "vlmcalc step: --num: takes at most 2 coefficients here (a strictly proper plant: c(n-1) ... "
     "c(0))"},
    {"step_loop_above_8", plus(step_args, {"--cnum", "1", "--cden", "1 0 0 0 0 0 0 .5"}),
     "vlmcalc step: --cden: with this plant the controller order m can be at most 6 (at most 7 "
     "coefficients)"},
    {"step_no_T",
     {"step", "--num", "2", "--den", "1 3 2"},
     "vlmcalc step: -T: missing: the command needs it"},
    {"step_unknown_option", plus(step_args, {"--gain", "2"}),
     "vlmcalc step: unknown option '--gain'"},

    {"lq_horizon_not_whole",
     {"lq", "-A", "1", "-b", "1", "-N", "2.5", "-Q", "1", "-R", "1"},
     "vlmcalc lq: -N: the horizon must be a whole number of steps"},

    {"simulate_state_above_n", plus(sim_args, {"--state", "3"}),
     "vlmcalc simulate: --state: the state number must name a state from 1 to n"},
    {"simulate_state_rounds_to_0", plus(sim_args, {"--state", ".5"}),
     "vlmcalc simulate: --state: the state number must name a state from 1 to n"},
    {"simulate_reference_zero", plus(sim_args, {"-r", "0"}),
     "vlmcalc simulate: -r: the reference cannot be 0 (leave -r out for none)"},
    {"simulate_vector_length",
     {"simulate", "-A", "1 1; 0 1", "-b", "0 1 2"},
     "vlmcalc simulate: -b: needs 2 elements, one for each state (the order of A)"},
    {"simulate_not_square",
     {"simulate", "-A", "1 1; 0", "-b", "0 1"},
     "vlmcalc simulate: -A: a square matrix, row by row with ';' between rows (\"1 2; 3 4\")"},
    {"simulate_order_9",
     {"simulate", "-A",
      "1 0 0 0 0 0 0 0 0; 0 1 0 0 0 0 0 0 0; 0 0 1 0 0 0 0 0 0; "
      "0 0 0 1 0 0 0 0 0; 0 0 0 0 1 0 0 0 0; 0 0 0 0 0 1 0 0 0; 0 0 0 0 0 0 1 0 0; "
      "0 0 0 0 0 0 0 1 0; 0 0 0 0 0 0 0 0 1",
      "-b", "1"},
     "vlmcalc simulate: -A: the order can be at most 8"},
    {"simulate_gain_of_an_open_loop", plus(sim_args, {"-f", "1 2"}),
     "vlmcalc simulate: -f: an open-loop run uses no gain"},

    {"roots_leading_zero", plus(roots_args, {"0 1 2"}),
     "vlmcalc roots: --poly: the highest degree coefficient cannot be zero"},
    {"roots_leading_zero_ascending", plus(roots_args, {"1 2 0", "--ascending"}),
     "vlmcalc roots: --poly: the highest degree coefficient cannot be zero"},
    {"roots_degree_0", plus(roots_args, {"5"}),
     "vlmcalc roots: --poly: needs at least 2 coefficients"},
    {"roots_text", plus(roots_args, {"1 x"}),
     "vlmcalc roots: --poly: 'x' is not a number (typed as on the screens: 2, -.5, 1.5E-3; within "
     "the range of 32-bit reals)"},
};

class Refused : public testing::TestWithParam<Refusal> {};

TEST_P(Refused, OneLineNamingTheOptionAndStatus2) {
  const Refusal& c = GetParam();
  const Calc got = calc(c.args);
  EXPECT_EQ(got.status, 2);
  EXPECT_EQ(got.err, std::string(c.line) + "\n");
  EXPECT_EQ(got.out, "");
}

INSTANTIATE_TEST_SUITE_P(Calc, Refused, testing::ValuesIn(refusals),
                         [](const testing::TestParamInfo<Refusal>& info) {
                           return info.param.name;
                         });

// The results that do not exist: status 1 and the screen's words, nothing written.
TEST(NoResult, SingularAndUncontrollable) {
  struct {
    Strings args;
    const char* line;
  } const cases[] = {
      {{"solve", "-A", "1 2; 2 4", "-y", "1 1"}, "vlmcalc solve: The matrix is singular"},
      {{"eig", "-A", "3E38 3E38; 3E38 3E38"},
       "vlmcalc eig: No answer in 32-bit reals: the values are beyond the largest real."},
      {{"place", "-A", "1 1; 0 1", "-b", "0 0", "--poly", "1 0 0"},
       "vlmcalc place: The system is UNCONTROLLABLE"},
      {{"place", "-A", ".5 .2 0; 0 .8 0; 0 0 .8000001", "-b", "1 1 1", "--poly", "1 0 0 0"},
       "vlmcalc place: The system is UNCONTROLLABLE (nearly: its controllability matrix is "
       "singular to 32-bit accuracy)"},
      {{"place", "-A", "0 1; 0 .5", "-b", "0 1", "--design", "current", "-c", "1 0", "--poly",
        "1 -.5 .06"},
       "vlmcalc place: A current observer keeps the pole of A at z = 0 (A is singular to 32-bit "
       "accuracy): give d(0) = 0, or design a prediction observer."},
  };
  for (const auto& c : cases) {
    const Calc got = calc(c.args);
    EXPECT_EQ(got.status, 1) << c.line;
    EXPECT_EQ(got.err, std::string(c.line) + "\n");
    EXPECT_EQ(got.out, "");
  }
}

// [SECTION] JSON, CSV and -o

// The table of the records as Python's json module reads the columns of one field of the
// JSON object (strictly: NaN or Infinity would be refused), null taken as nan.
const char* const read_columns =
    "import json, sys\n"
    "def strict(c): raise ValueError('not JSON: ' + c)\n"
    "d = json.load(sys.stdin, parse_constant=strict)\n"
    "assert d['command'] == sys.argv[1] and isinstance(d['notes'], dict)\n"
    "cols = list(d[sys.argv[2]].values())\n"
    "for row in zip(*cols):\n"
    "    print(','.join('nan' if v is None else repr(float(v)) for v in row))\n";

TEST(Json, PythonReadsTheRecordsBack) {
  if (!test_support::on_path("python3")) GTEST_SKIP() << "needs python3";
  struct {
    Strings args;
    const char* field;
  } const cases[] = {
      {plus(step_args, {"-K", "2", "--points", "60"}), "response"},
      {{"rlocus", "--num", "1", "--den", "1 -1 .5", "-K", ".25"}, "poles"},
      {{"discretise", "-F", "0 1; 0 -1", "-g", "0 1", "-T", ".5", "--poles"}, "poles"},
      {{"simulate", "-A", "1 1; 0 1", "-b", "0 1", "--loop", "estimated", "-f", "1 2", "-k",
        "1 .25", "-c", "1 0", "--x0", "1 0"},
       "response"},
      {{"filter", "--num", "1 -.5", "--den", "1 0", "-T", ".1", "--w0", "1"}, "response"},
      {{"eig", "-A", "0 1; -2 -3"}, "eigenvalues"},
  };
  for (const auto& c : cases) {
    const std::string dir = test_support::temp_dir("calc_tests");
    const Calc records = calc(c.args, dir);
    ASSERT_EQ(records.status, 0) << records.err;
    const Calc json = calc(plus(c.args, {"-o", "out.json", "--json"}), dir);
    ASSERT_EQ(json.status, 0) << json.err;
    test_support::write_file(dir + "/read.py", read_columns);
    const std::string command = "cd '" + dir + "' && python3 read.py " + c.args[0] + " " + c.field +
                                " < out.json > back.txt 2> err.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << read_file(dir + "/err.txt");
    const auto want = session::records(records.out);
    std::vector<std::vector<double>> got;
    std::string text = read_file(dir + "/back.txt");
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
      got.push_back(session::data_fields(text.substr(at, end - at)));
    }
    ASSERT_EQ(got.size(), want.size()) << c.args[0];
    for (size_t i = 0; i < want.size(); ++i) {
      ASSERT_EQ(got[i].size(), want[i].size()) << c.args[0] << " record " << i;
      for (size_t j = 0; j < want[i].size(); ++j) {
        if (std::isnan(want[i][j])) {
          EXPECT_TRUE(std::isnan(got[i][j])) << c.args[0] << " record " << i;
        } else {
          EXPECT_EQ(got[i][j], want[i][j]) << c.args[0] << " record " << i << " field " << j;
        }
      }
    }
  }
}

// A response that leaves the range of reals: the note on standard error and in the JSON, the
// samples beyond it written as inf or nan in the records and as null in the JSON.
TEST(Json, NotesOfTheChecksGoToStandardErrorAndTheJson) {
  const Strings args{"step", "--num", "1", "--den", "1 -1000", "-T", "1", "--points", "30"};
  const Calc records = calc(args);
  ASSERT_EQ(records.status, 0) << records.err;
  const std::string note = "The response overflowed the range of reals from sample k = 14 on.";
  EXPECT_EQ(records.err, "vlmcalc step: note (response): " + note + "\n");
  EXPECT_NE(records.out.find("\r\n14,inf\r\n"), std::string::npos) << records.out;
  const Calc json = calc(plus(args, {"--json"}));
  EXPECT_NE(json.out.find("\"notes\": {\"response\": [\"" + note + "\"]}"), std::string::npos)
      << json.out;
  EXPECT_EQ(json.out.find("inf"), std::string::npos) << json.out;
}

// Each note stays with the result it concerns: the penalties' note is the gains' (the blocks and
// f), not the closed-loop poles'; a result without a note has no entry.
TEST(Json, EachNoteIsAttachedToItsResult) {
  const Calc json =
      calc({"lq", "-A", "1 1; 0 1", "-b", "0 1", "-N", "5", "-Q", "1 1; 0 1", "-R", "1", "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  const size_t at = json.out.find("\"notes\": ");
  ASSERT_NE(at, std::string::npos) << json.out;
  const std::string notes = json.out.substr(at, json.out.find('\n', at) - at);
  EXPECT_NE(notes.find("\"blocks\": [\""), std::string::npos) << notes;
  EXPECT_NE(notes.find("\"f\": [\""), std::string::npos) << notes;
  EXPECT_EQ(notes.find("\"poles\""), std::string::npos) << notes;
  EXPECT_NE(json.err.find("vlmcalc lq: note (blocks, f): "), std::string::npos) << json.err;
}

TEST(Csv, HeaderRowThenTheRecordsWithLineFeeds) {
  const Calc records = calc(plus(step_args, {"-K", "2"}));
  const Calc csv = calc(plus(step_args, {"-K", "2", "--csv"}));
  ASSERT_EQ(csv.status, 0) << csv.err;
  std::string lf = records.out;
  for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.replace(at, 2, "\n");
  EXPECT_EQ(csv.out, "t,y\n" + lf);
}

TEST(Output, WrittenThroughATemporaryFileNeverPartlyNorOverADevice) {
  const std::string dir = test_support::temp_dir("calc_tests");
  const Calc out = calc(plus(step_args, {"-K", "2"}), dir);
  // A new file, then an existing one replaced with its permissions kept.
  ASSERT_EQ(calc(plus(step_args, {"-K", "2", "-o", "r.txt"}), dir).status, 0);
  EXPECT_EQ(read_file(dir + "/r.txt"), out.out);
  test_support::write_file(dir + "/old.txt", "old");
  chmod((dir + "/old.txt").c_str(), 0640);
  const Calc replaced = calc(plus(step_args, {"-K", "2", "-o", "old.txt"}), dir);
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(replaced.out, "");
  EXPECT_EQ(read_file(dir + "/old.txt"), out.out);
  struct stat st;
  ASSERT_EQ(stat((dir + "/old.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // A symbolic link: the file it names is replaced, the link stays.
  ASSERT_EQ(symlink("old.txt", (dir + "/link.txt").c_str()), 0);
  test_support::write_file(dir + "/old.txt", "old");
  EXPECT_EQ(calc(plus(step_args, {"-K", "2", "-o", "link.txt"}), dir).status, 0);
  EXPECT_EQ(read_file(dir + "/old.txt"), out.out);
  ASSERT_EQ(lstat((dir + "/link.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // A folder that does not exist: status 3, the reason, nothing left behind.
  const Calc missing = calc(plus(step_args, {"-o", "none/r.txt"}), dir);
  EXPECT_EQ(missing.status, 3);
  EXPECT_EQ(missing.err, "vlmcalc step: -o: none/r.txt: No such file or directory\n");
  const Calc no_plot = calc(plus(step_args, {"--plot", "none/p.png"}), dir);
  EXPECT_EQ(no_plot.status, 3);
  EXPECT_EQ(no_plot.err.rfind("vlmcalc step: --plot: none/p.png: ", 0), 0u) << no_plot.err;
  // /dev/null is written in place, not replaced by a file.
  EXPECT_EQ(calc(plus(step_args, {"-o", "/dev/null"}), dir).status, 0);
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  // A FIFO without a reader: an error at once (status 3), not a wait, and the FIFO stays.
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
  const Calc fifo = calc(plus(step_args, {"-o", "fifo"}), dir);
  EXPECT_EQ(fifo.status, 3);
  EXPECT_EQ(fifo.err, "vlmcalc step: -o: fifo: No such device or address\n");
  ASSERT_EQ(lstat((dir + "/fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  unlink((dir + "/fifo").c_str());
  // The folder holds what the runs wrote, and no temporary file.
  size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name != ".stdout" && name != ".stderr") {
      EXPECT_TRUE(name == "r.txt" || name == "old.txt" || name == "link.txt") << name;
      ++entries;
    }
  }
  EXPECT_EQ(entries, 3u);
}

// One process a call maps the C library and, for --plot, the PNG writer: never the window
// module or a library of a display system (the dynamic loader lists what it loads).
TEST(Libraries, NoWindowLibraryEvenForAPlot) {
  const std::string dir = test_support::temp_dir("calc_tests");
  const Calc plain = calc(step_args, dir, {"LD_DEBUG=files"});
  const Calc plot = calc(plus(step_args, {"--plot", "p.png"}), dir, {"LD_DEBUG=files"});
  ASSERT_EQ(plain.status, 0);
  ASSERT_EQ(plot.status, 0);
  ASSERT_NE(plain.err.find("file=libc.so"), std::string::npos) << "no loader listing";
  for (const char* library : {"window.so", "libSDL2", "libX11", "libwayland", "libpulse"}) {
    EXPECT_EQ(plain.err.find(library), std::string::npos) << library;
    EXPECT_EQ(plot.err.find(library), std::string::npos) << library;
  }
  EXPECT_EQ(plain.err.find("libpng"), std::string::npos) << plain.err;
  EXPECT_NE(plot.err.find("libpng"), std::string::npos) << plot.err;
}

// --plot draws without a user: no display is opened (a VLM_DISPLAY no back end takes would end
// a program that opened one with status 2), nothing is read, and the plot has no key box.
TEST(Plot, DrawnWithoutADisplayAndWithoutAKeyBox) {
  const std::string dir = test_support::temp_dir("calc_tests");
  const Calc plot = calc(plus(step_args, {"--plot", "p.png"}), dir,
                         {"VLM_DISPLAY=no-such-display", "VLM_SCRIPT=/nonexistent"});
  ASSERT_EQ(plot.status, 0) << plot.err;
  EXPECT_EQ(plot.err, "");
  const std::vector<png_byte> rgb = png_pixels(read_file(dir + "/p.png"));
  ASSERT_EQ(rgb.size(), 640u * 480u * 3u);
  int item = 0, drawn = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const size_t i = (static_cast<size_t>(y) * 640 + x) * 3;
      const bool white = rgb[i] == 255 && rgb[i + 1] == 255 && rgb[i + 2] == 255;
      (in_continue_item(x, y) ? item : drawn) += white ? 0 : 1;
    }
  }
  EXPECT_EQ(item, 0) << "the PNG has a key box or its text";
  EXPECT_GT(drawn, 1000) << "the PNG has no plot";
}

TEST(CommandLine, HelpVersionAndEveryCommandsHelp) {
  const Calc version = calc({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("vlmcalc (VELMORAN) ", 0), 0u) << version.out;
  const Calc help = calc({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* command :
       {"c2d", "step", "ramp", "rlocus", "freq", "discretise", "place", "lq", "simulate", "polymul",
        "roots", "invz", "solve", "inv", "filter", "eig"}) {
    EXPECT_NE(help.out.find(std::string("\n  ") + command + " "), std::string::npos) << command;
    const Calc own = calc({command, "--help"});
    EXPECT_EQ(own.status, 0) << command;
    EXPECT_EQ(own.out.rfind(std::string("Usage: vlmcalc ") + command + " [options]\n", 0), 0u);
    EXPECT_NE(own.out.find("\nRecords:\n"), std::string::npos) << command;
    for (size_t at = 0, end; (end = own.out.find('\n', at)) != std::string::npos; at = end + 1) {
      EXPECT_LE(end - at, 80u) << command << ": " << own.out.substr(at, end - at);
    }
  }
  EXPECT_EQ(calc({}).status, 2);
  EXPECT_EQ(calc({"frob"}).err,
            "vlmcalc: unknown command 'frob' (vlmcalc --help lists the commands)\n");
}

}  // namespace
