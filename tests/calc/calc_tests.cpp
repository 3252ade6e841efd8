// calc_tests.cpp - the batch calculator vlmcalc against the programs: each command beside a
// headless session of the same numbers (the same records, the same plot), the refusals of
// typed values as the screens refuse them, the JSON read back by Python's json module, the
// CSV form, and -o written safely; vlmcalc batch line by line beside the single commands, the
// margins against the reference margins, place --poles beside --poly, and the command line
// cases that must never be misread.
//
// [SECTION] Running vlmcalc
// [SECTION] Records read off the screens
// [SECTION] Plots beside the screen's
// [SECTION] Each command beside its session
// [SECTION] Refusals
// [SECTION] JSON, CSV and -o
// [SECTION] Batch
// [SECTION] Margins and poles
// [SECTION] The command line
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "../numeric/non_normal_reference.h"
#include "support/session.h"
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

// How a run is fed and where its standard output goes.
struct Feed {
  std::string input;         // standard input (a file .stdin in dir; none: /dev/null)
  std::string out_path;      // standard output: a file of that path ("" a new one in dir)
  bool closed_pipe = false;  // standard output: a pipe whose reader has gone
  std::string dir;           // the working folder (a new one when empty)
  Strings env;               // environment variables set, "NAME=VALUE"
};

// vlmcalc args as the feed says; out is read from the file of its output.
Calc run(const Strings& args, Feed f = {}) {
  if (f.dir.empty()) f.dir = test_support::temp_dir("calc_tests");
  const std::string in_path = f.dir + "/.stdin", err_path = f.dir + "/.stderr";
  const std::string out_path = f.out_path.empty() ? f.dir + "/.stdout" : f.out_path;
  if (!f.input.empty()) test_support::write_file(in_path, f.input);
  int fds[2] = {-1, -1};
  if (f.closed_pipe && pipe(fds) != 0) return {};
  // The read end is closed before the child starts, so no write of the child can find a
  // reader (closed after the fork, a fast child could fill the pipe before it went).
  if (f.closed_pipe) close(fds[0]);
  const std::string exe = std::string(VLM_BIN_DIR) + "/vlmcalc";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(f.dir.c_str()) != 0) _exit(127);
    for (const std::string& e : f.env) putenv(const_cast<char*>(e.c_str()));
    dup2(open(f.input.empty() ? "/dev/null" : in_path.c_str(), O_RDONLY), 0);
    if (f.closed_pipe) {
      dup2(fds[1], 1);
    } else {
      dup2(open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    }
    dup2(open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    std::vector<char*> argv{const_cast<char*>("vlmcalc")};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  if (f.closed_pipe) close(fds[1]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  Calc c;
  c.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  if (!f.closed_pipe && f.out_path.empty()) c.out = read_file(out_path);
  c.err = read_file(err_path);
  return c;
}

// Runs vlmcalc with args in the folder dir (a new one when empty), with the environment
// variables env ("NAME=VALUE") set; standard input is empty.
Calc calc(const Strings& args, std::string dir = "", const Strings& env = {}) {
  Feed f;
  f.dir = dir;
  f.env = env;
  return run(args, f);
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

// The plots' "Continue" item: its key box and its text, in the cells of rows 27..29 and
// columns 8..20 (pixels x 56..159, y 416..463), which the box's outline and the text stay in.
bool in_continue_item(int x, int y) { return x >= 56 && x <= 159 && y >= 416 && y <= 463; }

// vlmcalc --plot against the screen's plot of the same results: every pixel outside the
// Continue item the same, and where the screen has the item the PNG has the background alone
// (no key box). The screen's snapshot must show the item.
void expect_plot_as_on_the_screen(const std::string& calc_png, const std::string& screen_png) {
  const std::vector<unsigned char> got = session::png_pixels(calc_png),
                                   screen = session::png_pixels(screen_png);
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
    // The root finder's poles of this cubic lie within the tolerance: no note.
    {"rlocus", "vlm37", tf({}) + lag_plant + controller + steps({"#4", ".7", "@roots"}), nullptr,
     root_locus_records, plus(plus({"rlocus", "-K", ".7"}, lag_args), controller_args), nullptr},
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
    // Far from normal: the exact eigenvalues, which double does not give, with the note.
    {"eig_far_from_normal",
     "vlm33",
     typed_matrix_steps(non_normal::undetermined_5) + steps({"@eig"}),
     nullptr,
     eigenvalue_records,
     {"eig", "-A", typed_matrix_arg(non_normal::undetermined_5)},
     nullptr,
     "Recomputed by a more accurate method: the standard one lost accuracy.",
     "eig"},
    {"filter",
     "vlm33",
     steps({"#6", "2", ".25", "-1", "1", ".5", ".5", "0", "#1", ".1", "2", "#3", "h", "#1", "#1",
            "@plot"}),
     "h.txt",
     nullptr,
     {"filter", "--num", "0 .5 .5", "--den", "1 -1 .25", "-T", ".1", "--w0", "2"},
     "plot"},
    // (z + 1)^8 / z^8 up to .9999 of the Nyquist rate: down to -560 dB, where the 32-bit sums
    // cancel; the data file, the records and the plot carry the accurate tables, and the note.
    {"filter_deep_stopband",
     "vlm33",
     steps({"#6", "8",  "0", "0",         "0",     "0",  "0",  "0",  "0",  "0",
            "1",  "1",  "8", "28",        "56",    "70", "56", "28", "8",  "1",
            "#1", "#1", "1", ".03141279", "@menu", "#3", "h",  "#1", "#1", "@plot"}),
     "h.txt",
     nullptr,
     {"filter", "--num", "1 8 28 56 70 56 28 8 1", "--den", "1 0 0 0 0 0 0 0 0", "-T", "1", "--w0",
      ".03141279"},
     "plot",
     "Recomputed by a more accurate method: the standard one lost accuracy.",
     "menu"},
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
  // The sampled system's coefficients are wrong here: both show the accurate ones and say so;
  // the sequence of the accurate coefficients is right, and has no note of its own.
  const std::string recomputed =
      "Recomputed by a more accurate method: the standard one lost accuracy.";
  EXPECT_NE(session_result.snap("equation").find(recomputed), std::string::npos);
  EXPECT_EQ(got.err, "vlmcalc invz: note (coefficients, equation): " + recomputed + "\n");
}

// Two real roots 1E-04 apart: the 32-bit sum of the terms is wrong though the coefficients
// after their check are right. The screen's plot says so, vlmcalc on the sequence (and on its
// plot); the plots (of the accurate samples) are the same.
TEST(BesideSessionInverseZ, RecomputedSequenceSameNoteAndPlot) {
  const Result session_result = session::run(
      "vlm33",
      steps({"#3", "0", "2", "0", ".9", ".9001", "0", "1", "0", "#1", "#1", "#2", "1", "@plot"}));
  ASSERT_EQ(session_result.status, 3) << session_result.err;
  const std::string recomputed =
      "Recomputed by a more accurate method: the standard one lost accuracy.";
  EXPECT_NE(session_result.snap("plot").find(recomputed), std::string::npos);
  const std::string dir = test_support::temp_dir("calc_tests");
  const Calc got = calc(
      {"invz", "-b", ".9 .9001", "--num", "0 1 0", "--points", "60", "--plot", "calc.png"}, dir);
  ASSERT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(got.err, "vlmcalc invz: note (coefficients, equation): " + recomputed +
                         "\nvlmcalc invz: note (sequence): " + recomputed + "\n");
  expect_plot_as_on_the_screen(read_file(dir + "/calc.png"),
                               read_file(session_result.dir + "/plot.png"));
  // f(60) = (.9^60 - .9001^60)/(.9 - .9001), as the sum of 60 terms of one sign gives it.
  double f60 = 0;
  for (int j = 0; j < 60; ++j) f60 += std::pow(double{0.9f}, j) * std::pow(double{0.9001f}, 59 - j);
  const auto records = session::records(got.out);
  ASSERT_EQ(records.size(), 61u);
  EXPECT_NEAR(records[60][1], f60, 1E-6 * f60);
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
      // Roots at -1E+76, and z - 6E+38 (den + K num formed exactly).
      {{"roots", "--poly", "1E-38 1E38 1"},
       "vlmcalc roots: No answer in 32-bit reals: the values are beyond the largest real."},
      {{"roots", "--poly", "1E-38 1E38 1", "--factors"},
       "vlmcalc roots: No answer in 32-bit reals: the values are beyond the largest real."},
      {{"rlocus", "--num", "3E38", "--den", "1 -3E38", "-K", "-1"},
       "vlmcalc rlocus: No answer in 32-bit reals: the values are beyond the largest real."},
      {{"polymul", "-c", "1 1E20", "-d", "1 1E20"},
       "vlmcalc polymul: No answer in 32-bit reals: the values are beyond the largest real."},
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

// The design commands where the plant has a mode no gain moves: lq over a horizon whose P grows
// beyond double along the mode (the gains converge: status 0, the recomputed note on the gains,
// no inf); place with the mode among the requested poles (the gain that places the others, its
// note on f) and without it (no gain: status 1).
TEST(Json, DesignsOfAPlantWithAFixedMode) {
  const Strings model{"-A", ".5 0; 0 1.5", "-b", "1 0"};
  Calc got = calc(plus(plus({"lq"}, model), {"-N", "2000", "-Q", "1 0; 0 1", "-R", "1", "--json"}));
  ASSERT_EQ(got.status, 0) << got.err;
  EXPECT_NE(got.err.find("vlmcalc lq: note (blocks, f): Recomputed"), std::string::npos) << got.err;
  EXPECT_NE(got.out.find("\"f\": [0.2655644, 0]"), std::string::npos) << got.out;
  EXPECT_EQ(got.out.find("inf"), std::string::npos) << got.out;
  EXPECT_EQ(got.out.find("null"), std::string::npos) << got.out;

  got = calc(
      plus(plus({"place"}, {"-A", ".5 0; 0 .8", "-b", "1 0"}), {"--poly", "1 -1.1 .24", "--json"}));
  ASSERT_EQ(got.status, 0) << got.err;
  EXPECT_NE(got.out.find("\"notes\": {\"f\": [\"Uncontrollable poles are among those requested: "
                         "this gain places them.\"]}"),
            std::string::npos)
      << got.out;
  got = calc({"place", "-A", ".5 0; 0 .8", "-b", "1 0", "--poly", "1 -1.1 .2"});
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(got.err, "vlmcalc place: The system is UNCONTROLLABLE\n");
}

// The notes of the lists of values (roots and factors, eigenvalues, root-locus poles, the
// open-loop poles of a discretised model and the closed-loop poles of an LQ design), each
// attached to the results it concerns, in the JSON and on standard error, with status 0; a
// list whose 32-bit values stand has none.
TEST(Json, NotesOfListsOfValuesAreTheirs) {
  const std::string recomputed =
      "Recomputed by a more accurate method: the standard one lost accuracy.";
  // Four lags in a chain sampled fast: a fourfold pole at .99.
  const Strings lags{"-A",
                     "0.9900498 0 0 0; 9.900498E-03 0.9900498 0 0; 4.950249E-05 9.900498E-03 "
                     "0.9900498 0; 1.650083E-07 4.950249E-05 9.900498E-03 0.9900498",
                     "-b", "9.950167E-03 4.966791E-05 1.654216E-07 4.133472E-10"};
  const struct {
    Strings args;
    const char* notes;  // the JSON object of the notes
    const char* err;    // the note lines on standard error
  } cases[] = {
      {{"roots", "--poly", "1 -2 1.5 -.5 .0625"},
       "{\"roots\": [\"R\"], \"factors\": [\"R\"]}",
       "vlmcalc roots: note (roots, factors): R\n"},
      {{"roots", "--poly", "2 0 2 0"}, "{}", ""},
      {{"eig", "-A", "0 1 0; 0 0 1; -.5 1 -.2"},
       "{\"eigenvalues\": [\"R\"]}",
       "vlmcalc eig: note (eigenvalues): R\n"},
      {{"eig", "-A", "0 1; -2 -3"}, "{}", ""},
      {{"rlocus", "--num", "1", "--den", "1 -2 1.5 -.5 .0625", "-K", "1E-8"},
       "{\"poles\": [\"R\"]}",
       "vlmcalc rlocus: note (poles): R\n"},
      {{"rlocus", "--num", "1", "--den", "1 -1 .5", "-K", ".25"}, "{}", ""},
      {{"discretise", "-F", "-1 0 0 0; 1 -1 0 0; 0 1 -1 0; 0 0 1 -1", "-g", "1 0 0 0", "-T", ".01",
        "-P", "11"},
       "{\"poles\": [\"R\"]}",
       "vlmcalc discretise: note (poles): R\n"},
      {plus(plus({"lq"}, lags),
            {"-N", "5", "-Q", "1 0 0 0; 0 1 0 0; 0 0 1 0; 0 0 0 1", "-R", "1", "--poles"}),
       "{\"poles\": [\"R\"]}", "vlmcalc lq: note (poles): R\n"},
  };
  auto with_text = [&](std::string s) {
    for (size_t at; (at = s.find("\"R\"")) != std::string::npos;) {
      s.replace(at, 3, "\"" + recomputed + "\"");
    }
    for (size_t at; (at = s.find(": R\n")) != std::string::npos;) {
      s.replace(at, 4, ": " + recomputed + "\n");
    }
    return s;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[2]);
    const Calc records = calc(c.args);
    EXPECT_EQ(records.status, 0) << records.err;
    EXPECT_EQ(records.err, with_text(c.err));
    const Calc json = calc(plus(c.args, {"--json"}));
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"notes\": " + with_text(c.notes) + "\n"), std::string::npos)
        << json.out;
  }
}

// Roots 3E-8 inside the unit circle whose 32-bit values print outside it (.6327649, .774344):
// the records, the JSON and the factors give them inside, with the note.
TEST(Records, ValuesInsideTheUnitCircleArePrintedInside) {
  const Calc roots = calc({"roots", "--poly", "1 -1.26552975 .99999994"});
  ASSERT_EQ(roots.status, 0) << roots.err;
  EXPECT_EQ(roots.out, ".6327648,-.7743439\r\n.6327648,.7743439\r\n");
  EXPECT_NE(roots.err.find("note (roots, factors)"), std::string::npos) << roots.err;
  for (const auto& record : session::records(roots.out)) {
    ASSERT_EQ(record.size(), 2u);
    EXPECT_LT(record[0] * record[0] + record[1] * record[1], 1.0) << roots.out;
  }
  const Calc factors = calc({"roots", "--poly", "1 -1.26552975 .99999994", "--factors"});
  EXPECT_EQ(factors.out.substr(0, factors.out.find("\r\n")), "1,-1.26553,.9999998");
}

// The inverse z-transform where values meet the largest real: a zero numerator over a root at
// 3 is 0 at every sample (not 0 times 3^k, which overflows), with no note and no null; h(1) = 1
// gives 3^k, beyond the largest real from k = 81 on (a true overflow: inf in the records, null
// in the JSON, and the note); residues beyond the largest real have no equation, but the
// sequence fits.
TEST(Json, InverseZAtTheLargestReal) {
  Calc got = calc({"invz", "-b", "3", "--num", "0 0", "--points", "90", "--json"});
  ASSERT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(got.err, "");
  EXPECT_EQ(got.out.find("null"), std::string::npos) << got.out;
  EXPECT_NE(got.out.find("\"notes\": {}"), std::string::npos) << got.out;

  const std::string overflow = "The sequence overflowed the range of reals from sample k = 81 on.";
  got = calc({"invz", "-b", "3", "--num", "1 0", "--points", "90"});
  ASSERT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(got.err, "vlmcalc invz: note (sequence): " + overflow + "\n");
  EXPECT_NE(got.out.find("\r\n80,1.478088E+38\r\n81,inf\r\n"), std::string::npos) << got.out;

  got = calc({"invz", "-b", ".5 .50000006", "--num", "0 3E38 0", "--json"});
  ASSERT_EQ(got.status, 0) << got.err;
  const std::string none = "No answer in 32-bit reals: the values are beyond the largest real.";
  EXPECT_NE(got.err.find("vlmcalc invz: note (coefficients, equation): " + none + "\n"),
            std::string::npos)
      << got.err;
  EXPECT_NE(got.out.find("\"coefficients\": null"), std::string::npos) << got.out;
  const size_t sequence = got.out.find("\"sequence\": ");
  ASSERT_NE(sequence, std::string::npos) << got.out;
  EXPECT_EQ(got.out.find("null", sequence), std::string::npos) << got.out;
}

// The product's own notes: a product whose coefficients lie near 1E-45 is rounded once from
// the exact sums, with the note on the product.
TEST(Json, ProductNoteAndOverflow) {
  const Calc got = calc({"polymul", "-c", "3E-23 3E-23", "-d", "-7E-23 3E-23", "--json"});
  ASSERT_EQ(got.status, 0) << got.err;
  EXPECT_EQ(got.err,
            "vlmcalc polymul: note (product): Recomputed by a more accurate method: the standard "
            "one lost accuracy.\n");
  EXPECT_NE(got.out.find("\"notes\": {\"product\": [\""), std::string::npos) << got.out;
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
  EXPECT_EQ(fifo.err,
            "vlmcalc step: -o: fifo: No such device or address (a FIFO that no program reads)\n");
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

// -o and --plot together: names that lead to one file are refused before anything is written,
// and neither file is replaced (nor standard output written) until both are ready. A failure
// of standard output is named so, without "-o" where no -o was given.
TEST(Output, TheOutputAndThePlotAreReplacedTogetherOrNotAtAll) {
  struct Case {
    const char* kind;
    Strings options;
    const char* stdout_to;  // "" a file the test reads
    int status;
    const char* err;                      // exactly, or (ending in '*') its start
    std::vector<const char*> png_files;   // written, holding a PNG
    std::vector<const char*> kept_files;  // still holding "old"
    std::vector<const char*> absent;      // not made
  };
  const Case cases[] = {
      {"both", {"-o", "r.txt", "--plot", "p.png"}, "", 0, "", {"p.png"}, {}, {}},
      {"one new name twice",
       {"-o", "both", "--plot", "both"},
       "",
       3,
       "vlmcalc step: -o and --plot name one file (both): nothing is written\n",
       {},
       {},
       {"both"}},
      {"a link to the output as the plot",
       {"-o", "old.txt", "--plot", "link.txt"},
       "",
       3,
       "vlmcalc step: -o and --plot name one file (link.txt): nothing is written\n",
       {},
       {"old.txt"},
       {}},
      {"a plot that cannot be located",
       {"-o", "old.txt", "--plot", "none/p.png"},
       "",
       3,
       "vlmcalc step: --plot: none/p.png: No such file or directory\n",
       {},
       {"old.txt"},
       {}},
      {"a plot whose write fails",
       {"-o", "old.txt", "--plot", "/dev/full"},
       "",
       3,
       "vlmcalc step: --plot: /dev/full: No space left on device\n",
       {},
       {"old.txt"},
       {}},
      {"standard output full",
       {},
       "/dev/full",
       3,
       "vlmcalc step: standard output: No space left on device\n",
       {},
       {},
       {}},
      {"standard output full, with a plot",
       {"--plot", "p.png"},
       "/dev/full",
       3,
       "vlmcalc step: standard output: No space left on device\n",
       {},
       {},
       {"p.png"}},
      {"standard output as -o -, with a plot",
       {"-o", "-", "--plot", "p.png"},
       "",
       0,
       "",
       {"p.png"},
       {},
       {}},
  };
  const Calc records = calc(plus(step_args, {"-K", "2"}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string dir = test_support::temp_dir("calc_tests");
    test_support::write_file(dir + "/old.txt", "old");
    ASSERT_EQ(symlink("old.txt", (dir + "/link.txt").c_str()), 0);
    Feed feed;
    feed.dir = dir;
    feed.out_path = c.stdout_to;
    const Calc r = run(plus(plus(step_args, {"-K", "2"}), c.options), feed);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    for (const char* f : c.png_files) {
      EXPECT_EQ(read_file(dir + "/" + f).substr(0, 4), "\x89PNG") << f;
    }
    for (const char* f : c.kept_files) EXPECT_EQ(read_file(dir + "/" + f), "old") << f;
    for (const char* f : c.absent) EXPECT_FALSE(test_support::exists(dir + "/" + f)) << f;
    if (c.status == 0) {
      const std::string o = c.options[1];
      const std::string out = o == "-" || o == "/dev/stdout" ? r.out : read_file(dir + "/r.txt");
      EXPECT_EQ(out, records.out);
    }
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      EXPECT_TRUE(name[0] != '.' || name == ".stdout" || name == ".stderr")
          << "a temporary file left: " << name;
    }
  }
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
  const std::vector<unsigned char> rgb = session::png_pixels(read_file(dir + "/p.png"));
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
       {"c2d", "step", "ramp", "rlocus", "freq", "margins", "discretise", "place", "lq", "simulate",
        "polymul", "roots", "invz", "solve", "inv", "filter", "eig"}) {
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

// [SECTION] Batch

Feed fed(const std::string& input, const std::string& dir = "") {
  Feed f;
  f.input = input;
  f.dir = dir;
  return f;
}

Strings lines_of(const std::string& text) {
  Strings lines;
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

// The object of a single --json call on one line: its line breaks and the two blanks of each
// field's indent taken out, ", " between the fields.
std::string one_line(const std::string& json) {
  std::string s = json;
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"{\n  ", "{"}, {",\n  ", ", "}, {"\n}\n", "}"}}) {
    for (size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, from.size(), to);
  }
  return s;
}

// One line of a batch: the design as JSON, and the same design as a single call, or (a line
// that no call matches) the whole line out.
struct BatchLine {
  const char* name;
  std::string json;
  Strings args;
  int status;
  const char* line = nullptr;
};

// A text as JSON writes it, for the reasons a single call gives on standard error (escaped
// there already: no control bytes).
std::string json_quoted(const std::string& text) {
  std::string s = "\"";
  for (char c : text) s += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
  return s + "\"";
}

const std::vector<BatchLine> batch_lines = {
    // Every command once, the values in the forms a line may take.
    {"c2d",
     R"x({"command": "c2d", "num": "2", "den": [1, 3, 2], "T": 0.5})x",
     {"c2d", "--num", "2", "--den", "1 3 2", "-T", "0.5"},
     0},
    {"step_of_gs",
     R"x({"command": "step", "continuous": true, "num": "2", "den": "1 3 2", "T": 0.5, "K": 2, "points": 30})x",
     {"step", "--continuous", "--num", "2", "--den", "1 3 2", "-T", "0.5", "-K", "2", "--points",
      "30"},
     0},
    {"ramp_with_controller",
     R"x({"command": "ramp", "num": [2], "den": [1, 3, 2], "T": 5e-1, "cnum": [1, -0.2], "cden": "1 -.5", "slope": 2, "points": 60})x",
     {"ramp", "--num", "2", "--den", "1 3 2", "-T", "5e-1", "--cnum", "1 -0.2", "--cden", "1 -.5",
      "--slope", "2", "--points", "60"},
     0},
    {"rlocus",
     R"x({"command": "rlocus", "num": "1", "den": "1 -1 .5", "K": 0.25})x",
     {"rlocus", "--num", "1", "--den", "1 -1 .5", "-K", "0.25"},
     0},
    {"freq_closed",
     R"x({"command": "freq", "num": "2", "den": "1 3 2", "T": 0.5, "w0": 1, "closed": true})x",
     {"freq", "--num", "2", "--den", "1 3 2", "-T", "0.5", "--w0", "1", "--closed"},
     0},
    {"freq_flag_false",
     R"x({"command": "freq", "num": "2", "den": "1 3 2", "T": 0.5, "w0": 1, "closed": false})x",
     {"freq", "--num", "2", "--den", "1 3 2", "-T", "0.5", "--w0", "1"},
     0},
    {"margins",
     R"x({"command": "margins", "continuous": true, "num": "2", "den": "1 3 2", "T": 0.2, "K": 5})x",
     {"margins", "--continuous", "--num", "2", "--den", "1 3 2", "-T", "0.2", "-K", "5"},
     0},
    {"discretise_poles",
     R"x({"command": "discretise", "F": [[0, 1], [-2, -3]], "g": [0, 1], "T": 0.2, "poles": true})x",
     {"discretise", "-F", "0 1; -2 -3", "-g", "0 1", "-T", "0.2", "--poles"},
     0},
    {"place_poles",
     R"x({"command": "place", "A": "1 .1; -.2 .9", "b": [0, 1], "poles": "0.5+0.5j 0.5-0.5j"})x",
     {"place", "-A", "1 .1; -.2 .9", "-b", "0 1", "--poles", "0.5+0.5j 0.5-0.5j"},
     0},
    {"lq",
     R"x({"command": "lq", "A": "1 .1; -.2 .9", "b": "0 1", "N": 3, "Q": "1 0; 0 2", "R": 0.5})x",
     {"lq", "-A", "1 .1; -.2 .9", "-b", "0 1", "-N", "3", "-Q", "1 0; 0 2", "-R", "0.5"},
     0},
    {"simulate_estimated",
     R"x({"command": "simulate", "A": "1 1; 0 1", "b": "0 1", "loop": "estimated", "f": "1 2", "k": "1 .25", "c": "1 0", "x0": "1 0"})x",
     {"simulate", "-A", "1 1; 0 1", "-b", "0 1", "--loop", "estimated", "-f", "1 2", "-k", "1 .25",
      "-c", "1 0", "--x0", "1 0"},
     0},
    {"polymul",
     R"x({"command": "polymul", "c": "2 0 3", "d": "4 -1"})x",
     {"polymul", "-c", "2 0 3", "-d", "4 -1"},
     0},
    {"roots_factors",
     R"x({"command": "roots", "poly": [1, 0.5, -1, 2], "factors": true})x",
     {"roots", "--poly", "1 0.5 -1 2", "--factors"},
     0},
    {"invz",
     R"x({"command": "invz", "b": ".5", "num": "1 0"})x",
     {"invz", "-b", ".5", "--num", "1 0"},
     0},
    {"solve",
     R"x({"command": "solve", "A": [[2, 1, 0], [1, 3, 1], [0, 1, 4]], "y": [1, 2, 3]})x",
     {"solve", "-A", "2 1 0; 1 3 1; 0 1 4", "-y", "1 2 3"},
     0},
    {"inv", R"x({"command": "inv", "A": "4 7; 2 6"})x", {"inv", "-A", "4 7; 2 6"}, 0},
    {"filter",
     R"x({"command": "filter", "num": "0 .5 .5", "den": "1 -1 .25", "T": 0.1, "w0": 2})x",
     {"filter", "--num", "0 .5 .5", "--den", "1 -1 .25", "-T", "0.1", "--w0", "2"},
     0},
    {"eig_with_a_note",
     R"x({"command": "eig", "A": "1E30 0; 0 1E30"})x",
     {"eig", "-A", "1E30 0; 0 1E30"},
     0},
    {"c2d_ascending",
     R"x({"command": "c2d", "num": "2", "den": "2 3 1", "T": 0.5, "ascending": true})x",
     {"c2d", "--num", "2", "--den", "2 3 1", "-T", "0.5", "--ascending"},
     0},
    // No result: the notes and the reason, as the single call gives them on standard error.
    {"singular",
     R"x({"command": "solve", "A": "1 2; 2 4", "y": "1 1"})x",
     {"solve", "-A", "1 2; 2 4", "-y", "1 1"},
     1},
    // Refused as the single call refuses them.
    {"bad_T",
     R"x({"command": "step", "num": "2", "den": "1 3 2", "T": 0})x",
     {"step", "--num", "2", "--den", "1 3 2", "-T", "0"},
     2},
    {"T_of_help",
     R"x({"command": "step", "num": "2", "den": "1 3 2", "T": "--help"})x",
     {"step", "--num", "2", "--den", "1 3 2", "-T", "--help"},
     2},
    {"given_twice",
     R"x({"command": "step", "num": "2", "den": "1 3 2", "T": 0.5, "T": 1})x",
     {"step", "--num", "2", "--den", "1 3 2", "-T", "0.5", "-T", "1"},
     2},
    {"lone_complex_pole",
     R"x({"command": "place", "A": "1 .1; -.2 .9", "b": "0 1", "poles": "0.5+0.5j 0.3"})x",
     {"place", "-A", "1 .1; -.2 .9", "-b", "0 1", "--poles", "0.5+0.5j 0.3"},
     2},
    // Refused as a line: the whole line out.
    {"output_file",
     R"x({"command": "eig", "A": "1 2; 3 4", "o": "out.txt"})x",
     {},
     2,
     R"x({"command": "eig", "status": 2, "error": "-o: not in batch: each design's output is its line of JSON"})x"},
    {"csv",
     R"x({"command": "eig", "A": "1 2; 3 4", "csv": true})x",
     {},
     2,
     R"x({"command": "eig", "status": 2, "error": "--csv: not in batch: each design's output is its line of JSON"})x"},
    {"null",
     R"x({"command": "eig", "A": null})x",
     {},
     2,
     R"x({"command": "eig", "status": 2, "error": "-A: null is not a value (leave the option out)"})x"},
    {"object_value",
     R"x({"command": "eig", "A": {"x": 1}})x",
     {},
     2,
     R"x({"command": "eig", "status": 2, "error": "-A: a number, a text, a list of numbers or a list of rows of numbers"})x"},
    {"flag_with_a_text",
     R"x({"command": "freq", "closed": "yes"})x",
     {},
     2,
     R"x({"command": "freq", "status": 2, "error": "--closed: takes no value"})x"},
    {"value_as_true",
     R"x({"command": "step", "T": true})x",
     {},
     2,
     R"x({"command": "step", "status": 2, "error": "-T: needs a value (T)"})x"},
    {"dashes",
     R"x({"command": "eig", "-A": "1"})x",
     {},
     2,
     R"x({"command": "eig", "status": 2, "error": "unknown option '-A' (options go without dashes: \"num\", \"T\")"})x"},
    {"unknown_command",
     R"x({"command": "frob"})x",
     {},
     2,
     R"x({"status": 2, "error": "unknown command 'frob' (vlmcalc --help lists the commands)"})x"},
    {"no_command", R"x({"num": "2"})x", {}, 2, R"x({"status": 2, "error": "no \"command\""})x"},
    {"command_twice",
     R"x({"command": "eig", "command": "inv", "A": "1"})x",
     {},
     2,
     R"x({"status": 2, "error": "\"command\" given twice"})x"},
    {"word",
     R"x(not json)x",
     {},
     2,
     R"x({"status": 2, "error": "not JSON: an unknown word at column 1"})x"},
    {"empty", R"x()x", {}, 2, R"x({"status": 2, "error": "an empty line (one design a line)"})x"},
    {"cut_short",
     R"x({"command": "eig", "A": "1")x",
     {},
     2,
     R"x({"status": 2, "error": "not JSON: ',' or '}' expected at column 28"})x"},
    {"no_comma",
     R"x({"command": "eig" "A": 1})x",
     {},
     2,
     R"x({"status": 2, "error": "not JSON: ',' or '}' expected at column 19"})x"},
    {"more_after",
     R"x({"command": "eig", "A": "1"} x)x",
     {},
     2,
     R"x({"status": 2, "error": "not JSON: more after the object at column 30"})x"},
    {"bad_escape",
     R"x({"command": "eig", "A": "\u12"})x",
     {},
     2,
     R"x({"status": 2, "error": "not JSON: a \\u escape with a character that is not hexadecimal at column 30"})x"},
    {"leading_zero",
     R"x({"command": "eig", "A": 01})x",
     {},
     2,
     R"x({"status": 2, "error": "not JSON: ',' or '}' expected at column 26"})x"},
    {"too_deep",
     R"x({"command": "eig", "A": [[[[1]]]]})x",
     {},
     2,
     R"x({"status": 2, "error": "not JSON: nested too deeply at column 28"})x"},
    {"array",
     R"x([1, 2])x",
     {},
     2,
     R"x({"status": 2, "error": "not a JSON object: a line is one design, {\"command\": ..., options}"})x"},
    {"not_utf8",
     "{\"command\": \"eig\", \"A\": \"\xff\"}",
     {},
     2,
     R"x({"status": 2, "error": "not JSON: a byte that is not UTF-8 at column 26"})x"},
    {"crlf_line_end", "{\"command\": \"inv\", \"A\": \"2\"}\r", {"inv", "-A", "2"}, 0},
};

// The whole table as one stream: one line out for each line in, in order, each the single
// call's --json object on one line with its status (and for 1 and 2 its reason).
TEST(Batch, EachLineIsTheSingleCallsObjectWithItsStatus) {
  std::string input;
  for (const BatchLine& l : batch_lines) input += l.json + "\n";
  const Calc batch = run({"batch"}, fed(input));
  EXPECT_EQ(batch.status, 2) << "the worst line's status";
  EXPECT_EQ(batch.err, "");
  const Strings out = lines_of(batch.out);
  ASSERT_EQ(out.size(), batch_lines.size()) << batch.out;
  for (size_t i = 0; i < batch_lines.size(); ++i) {
    const BatchLine& l = batch_lines[i];
    if (l.args.empty()) {
      EXPECT_EQ(out[i], l.line) << l.name;
      continue;
    }
    const Calc single = calc(l.status == 0 ? plus(l.args, {"--json"}) : l.args);
    ASSERT_EQ(single.status, l.status) << l.name << ": " << single.err;
    if (l.status == 0) {
      const std::string object = one_line(single.out);
      EXPECT_EQ(out[i], object.substr(0, object.size() - 1) + ", \"status\": 0}") << l.name;
      continue;
    }
    // The single call's reason is its last line on standard error, after "vlmcalc COMMAND: ".
    const Strings err = lines_of(single.err);
    ASSERT_FALSE(err.empty()) << l.name;
    const std::string head = "vlmcalc " + l.args[0] + ": ";
    ASSERT_EQ(err.back().rfind(head, 0), 0u) << err.back();
    const std::string reason = json_quoted(err.back().substr(head.size()));
    const std::string command = "{\"command\": \"" + l.args[0] + "\", ";
    EXPECT_EQ(out[i], l.status == 1
                          ? command + "\"notes\": {}, \"status\": 1, \"error\": " + reason + "}"
                          : command + "\"status\": 2, \"error\": " + reason + "}")
        << l.name;
  }
}

// The worst line decides the run's status; a run of good lines is 0. FILE and standard input
// are read alike; a FILE that cannot be read is refused.
TEST(Batch, StatusOfTheRunAndItsInput) {
  const std::string good = R"({"command": "inv", "A": "2"})"
                           "\n";
  const std::string singular = R"({"command": "inv", "A": "0"})"
                               "\n";
  EXPECT_EQ(run({"batch"}, fed(good + good)).status, 0);
  EXPECT_EQ(run({"batch"}, fed(good + singular + good)).status, 1);
  EXPECT_EQ(run({"batch"}, fed(singular + "x\n" + good)).status, 2);
  const std::string dir = test_support::temp_dir("calc_tests");
  test_support::write_file(dir + "/designs.jsonl", good + singular);
  const Calc from_file = run({"batch", "designs.jsonl"}, fed("", dir));
  const Calc from_stdin = run({"batch", "-"}, fed(good + singular));
  EXPECT_EQ(from_file.status, 1);
  EXPECT_EQ(from_file.out, from_stdin.out);
  EXPECT_EQ(lines_of(from_file.out).size(), 2u);
  // No line end after the last line: still a line.
  EXPECT_EQ(run({"batch"}, fed(good + R"({"command": "inv", "A": "4"})")).out,
            R"({"command": "inv", "inverse": [[0.5]], "notes": {}, "status": 0})"
            "\n"
            R"({"command": "inv", "inverse": [[0.25]], "notes": {}, "status": 0})"
            "\n");
  const Calc missing = run({"batch", "none.jsonl"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "vlmcalc batch: none.jsonl: No such file or directory\n");
  EXPECT_EQ(run({"batch", "a", "b"}).err, "vlmcalc batch: unexpected argument 'b'\n");
  EXPECT_EQ(run({"batch", "-o", "x"}).err, "vlmcalc batch: unexpected argument 'x'\n");
  EXPECT_EQ(run({"batch", "--csv"}).err,
            "vlmcalc batch: unknown option '--csv' (vlmcalc batch --help)\n");
  const Calc help = run({"batch", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: vlmcalc batch [FILE]\n", 0), 0u) << help.out;
}

// A line longer than the reader keeps (1 MiB) is refused on its own; the stream goes on.
TEST(Batch, OverlongLineIsRefusedAndTheNextOneAnswered) {
  const std::string good = R"({"command": "inv", "A": "2"})";
  const Calc batch = run({"batch"}, fed(std::string(1100000, ' ') + "\n" + good + "\n"));
  EXPECT_EQ(batch.status, 2);
  const Strings out = lines_of(batch.out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], R"({"status": 2, "error": "a line of more than 1048576 bytes"})");
  EXPECT_EQ(out[1], R"({"command": "inv", "inverse": [[0.5]], "notes": {}, "status": 0})");
}

// --plot on a line draws the single call's plot; one that cannot be written is status 3 for
// that line (its results still there) and for the run.
TEST(Batch, PlotOfALine) {
  const std::string dir = test_support::temp_dir("calc_tests");
  const Strings args{"step", "--num", "2", "--den", "1 3 2", "-T", ".5", "-K", "2"};
  ASSERT_EQ(calc(plus(args, {"--plot", "single.png"}), dir).status, 0);
  const std::string line =
      R"({"command": "step", "num": "2", "den": "1 3 2", "T": ".5", "K": 2, "plot": "batch.png"})";
  const std::string unwritable =
      R"({"command": "step", "num": "2", "den": "1 3 2", "T": ".5", "K": 2, "plot": "none/p.png"})";
  const std::string again =
      R"({"command": "step", "num": "2", "den": "1 3 2", "T": ".5", "K": 2, "plot": "again.png"})";
  const Calc batch = run({"batch"}, fed(line + "\n" + unwritable + "\n" + again + "\n", dir));
  EXPECT_EQ(batch.status, 3);
  EXPECT_EQ(batch.err, "");
  const std::string png = read_file(dir + "/single.png");
  ASSERT_FALSE(png.empty());
  EXPECT_TRUE(read_file(dir + "/batch.png") == png) << "the plot differs from the single call's";
  EXPECT_TRUE(read_file(dir + "/again.png") == png) << "the third plot differs";
  const Strings out = lines_of(batch.out);
  ASSERT_EQ(out.size(), 3u);
  const std::string object = one_line(calc(plus(args, {"--json"})).out);
  EXPECT_EQ(out[0], object.substr(0, object.size() - 1) + ", \"status\": 0}");
  EXPECT_EQ(out[1], object.substr(0, object.size() - 1) +
                        ", \"status\": 3, \"error\": \"--plot: none/p.png: No such file or "
                        "directory\"}");
  EXPECT_EQ(out[2], out[0]);
}

// A reader that has gone ends the run with status 3 and the reason, at the first write.
TEST(Batch, ClosedOutputIsStatus3) {
  Feed f = fed(R"({"command": "inv", "A": "2"})"
               "\n");
  f.closed_pipe = true;
  const Calc c = run({"batch"}, f);
  EXPECT_EQ(c.status, 3);
  EXPECT_EQ(c.err, "vlmcalc batch: standard output: Broken pipe\n");
}

// A program that writes one design and waits for its line gets it before it writes the next
// (the output is written before each wait for input), so batch serves as a coprocess.
TEST(Batch, AnswersEachLineBeforeWaitingForTheNext) {
  int to_calc[2], from_calc[2];
  ASSERT_EQ(pipe(to_calc), 0);
  ASSERT_EQ(pipe(from_calc), 0);
  const std::string exe = std::string(VLM_BIN_DIR) + "/vlmcalc";
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(to_calc[0], 0);
    dup2(from_calc[1], 1);
    for (int fd : {to_calc[0], to_calc[1], from_calc[0], from_calc[1]}) close(fd);
    execl(exe.c_str(), "vlmcalc", "batch", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(to_calc[0]);
  close(from_calc[1]);
  std::string got;
  for (const char* value : {"2", "4"}) {
    const std::string line = std::string(R"({"command": "inv", "A": ")") + value + "\"}\n";
    ASSERT_EQ(write(to_calc[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
    // Wait (at most 10 s) for the answer while the input stays open.
    pollfd p{from_calc[0], POLLIN, 0};
    std::string answer;
    while (answer.find('\n') == std::string::npos && poll(&p, 1, 10000) == 1) {
      char buf[256];
      const ssize_t n = read(from_calc[0], buf, sizeof buf);
      if (n <= 0) break;
      answer.append(buf, static_cast<size_t>(n));
    }
    ASSERT_NE(answer.find('\n'), std::string::npos) << "no answer to " << line;
    got += answer;
  }
  close(to_calc[1]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  close(from_calc[0]);
  EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0);
  EXPECT_EQ(got, R"({"command": "inv", "inverse": [[0.5]], "notes": {}, "status": 0})"
                 "\n"
                 R"({"command": "inv", "inverse": [[0.25]], "notes": {}, "status": 0})"
                 "\n");
}

// A sweep split over cores as the manual shows it: GNU parallel hands 1,000 lines to each
// vlmcalc batch; with -k the lines come back in order, the same as one batch of all of them.
TEST(Batch, SweepSplitByGnuParallel) {
  if (!test_support::on_path("parallel")) GTEST_SKIP() << "needs GNU parallel (Debian parallel)";
  const std::string dir = test_support::temp_dir("calc_tests");
  std::string designs;
  for (int i = 1; i <= 2500; ++i) {
    designs += R"({"command": "step", "continuous": true, "num": "2", "den": "1 3 2", "T": 0.5, )"
               R"("K": )" +
               std::to_string(i / 500.0) + "}\n";
  }
  test_support::write_file(dir + "/designs.jsonl", designs);
  const std::string vlmcalc = std::string(VLM_BIN_DIR) + "/vlmcalc";
  const std::string command = "cd '" + dir + "' && parallel --pipe -k -N 1000 '" + vlmcalc +
                              "' batch < designs.jsonl > split.jsonl 2> err.txt";
  ASSERT_EQ(std::system(command.c_str()), 0) << read_file(dir + "/err.txt");
  const Calc whole = run({"batch", "designs.jsonl"}, fed("", dir));
  ASSERT_EQ(whole.status, 0);
  EXPECT_EQ(lines_of(whole.out).size(), 2500u);
  EXPECT_TRUE(read_file(dir + "/split.jsonl") == whole.out) << "the split sweep differs";
}

// The Python example of the manual (docs/examples/batch_sweep.py, shown whole in the README):
// it runs, through subprocess and pandas, against this build.
TEST(Batch, PythonExampleOfTheManualRuns) {
  const std::string example = std::string(VLM_SOURCE_DIR) + "/docs/examples/batch_sweep.py";
  const std::string code = read_file(example);
  ASSERT_FALSE(code.empty()) << example;
  EXPECT_NE(read_file(std::string(VLM_SOURCE_DIR) + "/README.md").find(code), std::string::npos)
      << "README.md does not show " << example << " as it stands";
  std::string python;
  for (const char* p : {"python3", "/usr/bin/python3"}) {
    if (std::system((std::string(p) + " -c 'import pandas' 2>/dev/null").c_str()) == 0) {
      python = p;
      break;
    }
  }
  if (python.empty()) GTEST_SKIP() << "needs python3 with pandas (Debian python3-pandas)";
  const std::string dir = test_support::temp_dir("calc_tests");
  const std::string command = "cd '" + dir + "' && PATH='" + VLM_BIN_DIR + "':\"$PATH\" " + python +
                              " '" + example + "' > out.txt 2> err.txt";
  ASSERT_EQ(std::system(command.c_str()), 0) << read_file(dir + "/err.txt");
  const Strings out = lines_of(read_file(dir + "/out.txt"));
  // The header and one row for each of the five gains.
  ASSERT_EQ(out.size(), 6u) << read_file(dir + "/out.txt");
  EXPECT_NE(out[0].find("gain_margin"), std::string::npos) << out[0];
}

// [SECTION] Margins and poles

// vlmcalc margins of each loop of margins.txt against the control package's margin(): the
// record's fields to 1E-4 relative, an empty field (and null, and a note) where there is no
// crossing.
TEST(Margins, AgreeWithTheReferenceMargins) {
  const std::string path = std::string(VLM_FIXTURES) + "/tfdesign/margins.txt";
  const test_support::Reference ref = test_support::load_reference(path);
  int cases = 0;
  const auto list = [](const std::vector<double>& v) {
    std::string s;
    for (double x : v) s += (s.empty() ? "" : " ") + test_support::typed(x);
    return s;
  };
  for (const auto& [name, values] : ref) {
    if (name.size() < 3 || name.compare(name.size() - 3, 3, " gm") != 0) continue;
    const std::string c = name.substr(0, name.size() - 3);
    const auto item = [&](const char* key) { return test_support::item(ref, c + " " + key); };
    ++cases;
    Strings args{"margins",       "--num", list(item("num")), "--den", list(item("den")), "-T",
                 list(item("T")), "-K",    list(item("K"))};
    if (item("gs")[0] == 1) args.push_back("--continuous");
    if (!item("cden").empty()) {
      args = plus(args, {"--cnum", list(item("cnum")), "--cden", list(item("cden"))});
    }
    const Calc got = calc(args);
    ASSERT_EQ(got.status, 0) << c << ": " << got.err;
    ASSERT_EQ(got.out.substr(got.out.size() - 2), "\r\n") << got.out;
    const std::string record = got.out.substr(0, got.out.size() - 2);
    Strings fields;
    for (size_t at = 0;;) {
      const size_t comma = record.find(',', at);
      fields.push_back(record.substr(at, comma - at));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    ASSERT_EQ(fields.size(), 4u) << record;
    const char* const keys[] = {"gm", "pm", "wpc", "wgc"};
    bool none = false;
    for (int k = 0; k < 4; ++k) {
      const std::vector<double>& want = item(keys[k]);
      if (want.empty()) {
        none = true;
        EXPECT_EQ(fields[k], "") << c << " " << keys[k];
      } else {
        ASSERT_FALSE(fields[k].empty()) << c << " " << keys[k];
        EXPECT_NEAR(std::strtod(fields[k].c_str(), nullptr), want[0], 1E-4 * std::fabs(want[0]))
            << c << " " << keys[k];
      }
    }
    const bool noted = got.err.find("): No gain crossover: ") != std::string::npos ||
                       got.err.find("): No phase crossover: ") != std::string::npos;
    EXPECT_EQ(noted, none) << c << ": " << got.err;
  }
  EXPECT_GE(cases, 1) << "no cases in " << path;
}

TEST(Margins, NoneIsNullInTheJsonWithANoteOnThoseResults) {
  const Calc json = calc({"margins", "--continuous", "--num", "2", "--den", "1 3 2", "-T", ".5",
                          "-K", ".2", "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\n  \"phase_margin\": null,\n"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\n  \"gain_crossover\": null,\n"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\n  \"gain_margin\": 41.36"), std::string::npos) << json.out;
  const std::string note =
      "No gain crossover: the loop gain is nowhere 1 up to the Nyquist frequency pi/T, so there "
      "is no phase margin.";
  EXPECT_NE(json.out.find("\"notes\": {\"phase_margin\": [\"" + note +
                          "\"], \"gain_crossover\": [\"" + note + "\"]}"),
            std::string::npos)
      << json.out;
  EXPECT_EQ(json.err, "vlmcalc margins: note (phase_margin, gain_crossover): " + note + "\n");
}

// place --poles gives the records of --poly for the polynomial of those poles, formed here
// independently (complex products in double, rounded to 32-bit, typed with 9 digits).
TEST(PlacePoles, RecordsOfThePolynomialOfThePoles) {
  struct {
    Strings model;
    const char* poles;
  } const cases[] = {
      {model2_args, "0.5 0.25"},
      {model2_args, ".5+.5j .5-.5j"},
      {model2_args, ".3+.1j .3-.1j"},
      {model2_args, "0.7 0.7"},
      {model2_args, "j -j"},
      {model2_args, "1E-1+2E-1j,1E-1-2E-1J"},
      {{"-A", "0 1 0; 0 0 1; -.5 1 -.2", "-b", "0 0 1"}, "0.4-0.3j 0.2 0.4+0.3j"},
      {plus(model2_args, {"--design", "prediction", "-c", "1 0"}), ".5+.2i .5-.2i"},
      {plus(model2_args, {"--design", "current", "-c", "1 0"}), ".2 .1"},
  };
  for (const auto& c : cases) {
    // The poles as complex numbers of 32-bit parts.
    std::vector<std::complex<double>> p;
    std::string text = c.poles;
    for (char& ch : text) ch = ch == ',' ? ' ' : ch;
    for (size_t at = 0; at < text.size();) {
      const size_t end = std::min(text.find(' ', at), text.size());
      std::string t = text.substr(at, end - at);
      at = end + 1;
      double re = 0, im = 0;
      const char last = t.back();
      if (last == 'j' || last == 'J' || last == 'i') {
        t.pop_back();
        size_t split = 0;
        for (size_t k = t.size(); k-- > 1;) {
          if ((t[k] == '+' || t[k] == '-') && t[k - 1] != 'E') {
            split = k;
            break;
          }
        }
        const std::string im_text = t.substr(split);
        im = im_text.empty() || im_text == "+" ? 1
             : im_text == "-"                  ? -1
                                               : std::strtod(im_text.c_str(), nullptr);
        re = split == 0 ? 0 : std::strtod(t.substr(0, split).c_str(), nullptr);
      } else {
        re = std::strtod(t.c_str(), nullptr);
      }
      p.emplace_back(static_cast<float>(re), static_cast<float>(im));
    }
    std::vector<std::complex<double>> poly{1};
    for (const auto& z : p) {
      poly.push_back(0);
      for (size_t k = poly.size() - 1; k > 0; --k) poly[k] -= z * poly[k - 1];
    }
    std::string typed;
    for (const auto& coefficient : poly) {
      typed +=
          (typed.empty() ? "" : " ") + test_support::typed(static_cast<float>(coefficient.real()));
    }
    const Calc by_poly = calc(plus({"place", "--poly", typed}, c.model));
    const Calc by_poles = calc(plus({"place", "--poles", c.poles}, c.model));
    ASSERT_EQ(by_poly.status, 0) << typed << ": " << by_poly.err;
    ASSERT_EQ(by_poles.status, 0) << c.poles << ": " << by_poles.err;
    EXPECT_EQ(by_poles.out, by_poly.out) << c.poles << " against " << typed;
    EXPECT_EQ(calc(plus({"place", "--poles", c.poles, "--json"}, c.model)).out,
              calc(plus({"place", "--poly", typed, "--json"}, c.model)).out)
        << c.poles;
  }
}

TEST(PlacePoles, RefusedWithTheReason) {
  struct {
    const char* poles;
    const char* line;
  } const cases[] = {
      {".5+.5j .5",
       "--poles: '.5+.5j' has no conjugate: complex poles come in pairs a+bj a-bj "
       "(the gains are real)"},
      {".5+.5j .5+.5j",
       "--poles: '.5+.5j' has no conjugate: complex poles come in pairs a+bj "
       "a-bj (the gains are real)"},
      {".5", "--poles: needs n = 2 poles, the order of A"},
      {".5 .5 .5", "--poles: needs n = 2 poles, the order of A"},
      {".5 1+x",
       "--poles: '1+x' is not a pole: a number, or a complex one as a+bj or a-bj (the "
       "numbers typed as on the screens)"},
      {".5 .5j+1",
       "--poles: '.5j+1' is not a pole: a number, or a complex one as a+bj or a-bj "
       "(the numbers typed as on the screens)"},
      {".5; .5", "--poles: a list of numbers separated by blanks or commas, without ';'"},
  };
  for (const auto& c : cases) {
    const Calc got = calc(plus({"place", "--poles", c.poles}, model2_args));
    EXPECT_EQ(got.status, 2) << c.poles;
    EXPECT_EQ(got.err, std::string("vlmcalc place: ") + c.line + "\n");
  }
  const Calc both = calc(plus({"place", "--poles", ".5 .5", "--poly", "1 -1 .25"}, model2_args));
  EXPECT_EQ(both.err, "vlmcalc place: --poles: --poly or --poles, not both\n");
  const Calc neither = calc(plus({"place"}, model2_args));
  EXPECT_EQ(neither.err, "vlmcalc place: --poly: missing: the command needs it (or --poles)\n");
}

// [SECTION] The command line

// Where the standard output of a case goes.
enum class Out { file, full, closed_pipe };

struct CommandLineCase {
  const char* name;
  Strings args;
  Out out;
  int status;
  std::string err;  // the whole of standard error; "" with status 0
};

const Strings lag = {"--num", "2", "--den", "1 3 2"};
const std::string blanks_then_half = std::string(158, ' ') + ".5";  // 160 characters

const std::vector<CommandLineCase> command_line_cases = {
    // An option's value is its value, whatever it looks like.
    {"T_of_help", plus({"step", "-T", "--help"}, lag), Out::file, 2,
     "vlmcalc step: -T: '--help' is not a number (typed as on the screens: 2, -.5, 1.5E-3; "
     "within the range of 32-bit reals)\n"},
    {"K_of_help", plus({"step", "-T", ".5", "-K", "--help"}, lag), Out::file, 2,
     "vlmcalc step: -K: '--help' is not a number (typed as on the screens: 2, -.5, 1.5E-3; "
     "within the range of 32-bit reals)\n"},
    {"help_after_a_value", plus({"step", "-T", ".5", "--help"}, lag), Out::file, 0, ""},
    // Control bytes escaped, so that the refusal is one line and acts on no terminal.
    {"control_bytes",
     {"step", "--num", "a\nb\x1b[31m", "--den", "1 3 2", "-T", ".5"},
     Out::file,
     2,
     "vlmcalc step: --num: 'a\\x0ab\\x1b[31m' is not a number (typed as on the screens: 2, -.5, "
     "1.5E-3; within the range of 32-bit reals)\n"},
    {"unknown_command_escaped",
     {"x\ty"},
     Out::file,
     2,
     "vlmcalc: unknown command 'x\\x09y' (vlmcalc --help lists the commands)\n"},
    {"bytes_not_utf8",
     {"step", "\xff\xfe"},
     Out::file,
     2,
     "vlmcalc step: unexpected argument '\\xff\\xfe'\n"},
    // Long arguments shortened; a number longer than the screens take refused as there.
    {"long_number", plus({"step", "-T", ".5", "--num", std::string(120000, '1')}, {"--den", "1 3"}),
     Out::file, 2,
     "vlmcalc step: --num: a number of 120000 characters: the screens take 160 at most\n"},
    {"number_of_160_characters", plus({"step", "-T", blanks_then_half}, lag), Out::file, 0, ""},
    {"number_of_161_characters", plus({"step", "-T", " " + blanks_then_half}, lag), Out::file, 2,
     "vlmcalc step: -T: a number of 161 characters: the screens take 160 at most\n"},
    {"long_unknown_option",
     {"step", "--" + std::string(100, 'x')},
     Out::file,
     2,
     "vlmcalc step: unknown option '--xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...' (102 "
     "characters)\n"},
    {"long_unknown_command",
     {std::string(200, 'y')},
     Out::file,
     2,
     "vlmcalc: unknown command 'yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy...' (200 characters) "
     "(vlmcalc --help lists the commands)\n"},
    // A failed write is status 3 and says what failed; "-o" only where -o was given.
    {"closed_pipe", plus({"step", "-T", ".5"}, lag), Out::closed_pipe, 3,
     "vlmcalc step: standard output: Broken pipe\n"},
    {"full_device", plus({"step", "-T", ".5"}, lag), Out::full, 3,
     "vlmcalc step: standard output: No space left on device\n"},
    {"full_device_by_o", plus({"step", "-T", ".5", "-o", "-"}, lag), Out::full, 3,
     "vlmcalc step: -o: standard output: No space left on device\n"},
    {"o_full_device", plus({"step", "-T", ".5", "-o", "/dev/full"}, lag), Out::file, 3,
     "vlmcalc step: -o: /dev/full: No space left on device\n"},
    {"help_to_a_full_device",
     {"--help"},
     Out::full,
     3,
     "vlmcalc: standard output: No space left on device\n"},
    {"version_to_a_closed_pipe",
     {"--version"},
     Out::closed_pipe,
     3,
     "vlmcalc: standard output: Broken pipe\n"},
    {"command_help_to_a_full_device",
     {"step", "--help"},
     Out::full,
     3,
     "vlmcalc step: standard output: No space left on device\n"},
};

class CommandLineCases : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineCases, NeverMisreadNorGarbled) {
  const CommandLineCase& c = GetParam();
  Feed f;
  if (c.out == Out::full) f.out_path = "/dev/full";
  f.closed_pipe = c.out == Out::closed_pipe;
  const Calc got = run(c.args, f);
  EXPECT_EQ(got.status, c.status);
  EXPECT_EQ(got.err, c.err);
  if (c.status == 0 && c.out == Out::file) {
    EXPECT_FALSE(got.out.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Calc, CommandLineCases, testing::ValuesIn(command_line_cases),
                         [](const testing::TestParamInfo<CommandLineCase>& info) {
                           return info.param.name;
                         });

// -o takes the word after it as its file, even "--help": the records go to a file of that name.
TEST(CommandLine, OutputFileNamedLikeAnOption) {
  const std::string dir = test_support::temp_dir("calc_tests");
  const Calc records = calc(plus({"step", "-T", ".5"}, lag), dir);
  const Calc to_file = calc(plus({"step", "-T", ".5", "-o", "--help"}, lag), dir);
  EXPECT_EQ(to_file.status, 0) << to_file.err;
  EXPECT_EQ(to_file.out, "");
  EXPECT_EQ(read_file(dir + "/--help"), records.out);
}

}  // namespace
