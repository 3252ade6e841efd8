// packaging_tests.cpp - what a user meets before the first screen: the command line, the
// documentation of the environment, the libraries a start maps and the modules it loads,
// `cmake --install` and the Debian package, each ending in a headless session run from the
// installed folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

#if !defined(VLM_BIN_DIR) || !defined(VLM_BUILD_DIR) || !defined(VLM_SOURCE_DIR) ||              \
    !defined(VLM_VERSION) || !defined(VLM_CMAKE) || !defined(VLM_CPACK) ||                       \
    !defined(VLM_WITH_WINDOW) || !defined(VLM_STATIC_CXX_RUNTIME) || !defined(VLM_MODULE_DIR) || \
    !defined(VLM_MODULE_INSTALL_DIR)
#error "the build must give the folders, the version, the CMake tools and the build's options"
#endif

namespace fs = std::filesystem;

namespace {

// [SECTION] Helpers

using test_support::on_path;
using test_support::read_file;

// Folders for the tests' files; removed when the suite ends.
std::string temp_dir() { return test_support::temp_dir("packaging_tests"); }

struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs a shell command line; its status and what it wrote on each stream.
Outcome shell(const std::string& command) {
  const std::string dir = temp_dir();
  const std::string line = "( " + command + " ) >" + dir + "/out 2>" + dir + "/err </dev/null";
  Outcome r;
  const int raw = std::system(line.c_str());
  r.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = read_file(dir + "/out");
  r.err = read_file(dir + "/err");
  return r;
}

std::string sh_quote(const std::string& s) { return "'" + s + "'"; }

// Runs PROGRAM headless in a new folder on the script; the folder holds its snapshots.
Outcome headless(const std::string& program, const std::string& script, std::string& dir) {
  dir = temp_dir();
  std::ofstream(dir + "/session.script") << script;
  return shell("cd " + sh_quote(dir) + " && env -u VLM_MOUSE -u VLM_RECORD VLM_DISPLAY=headless " +
               "VLM_SCRIPT=session.script VLM_SNAP_DIR=. " + sh_quote(program));
}

// Through the General main menu into the utility program, a snap of its menu, Quit twice.
const char* const tour = "type 1\ntype 3\nsnap utility\ntype 8\ntype 4\n";

// The tour ends with status 0 and its snap shows the utility program's menu: the launcher
// started vlm33 from its own folder.
void expect_tour_from(const std::string& bin) {
  std::string dir;
  const Outcome r = headless(bin + "/vlm30", tour, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string screen = read_file(dir + "/utility.txt");
  EXPECT_NE(screen.find("UTILITY PROGRAM MENU"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Calculate digital filter frequency response"), std::string::npos);
}

// Width and height from a PNG file's header, or 0 x 0.
void png_size(const std::string& path, int& width, int& height) {
  const std::string s = read_file(path);
  width = height = 0;
  if (s.size() < 24 || s.compare(1, 3, "PNG") != 0 || s.compare(12, 4, "IHDR") != 0) return;
  auto be32 = [&](size_t at) {
    return (static_cast<unsigned char>(s[at]) << 24) |
           (static_cast<unsigned char>(s[at + 1]) << 16) |
           (static_cast<unsigned char>(s[at + 2]) << 8) | static_cast<unsigned char>(s[at + 3]);
  };
  width = static_cast<int>(be32(16));
  height = static_cast<int>(be32(20));
}

// [SECTION] The command line

struct ArgCase {
  const char* name;
  const char* args;  // as typed after the program name
  int status;
  const char* out;       // a regular expression for all of standard output
  const char* err;       // and for all of standard error
  const char* env = "";  // variables set for the program ("NAME=value ")
};

void PrintTo(const ArgCase& c, std::ostream* os) { *os << c.name; }

class CommandLine : public ::testing::TestWithParam<ArgCase> {};

// No display and the window back end asked for: an answer proves that the arguments are read
// before the back end opens.
TEST_P(CommandLine, AnswersBeforeAnyWindowOpens) {
  const ArgCase& c = GetParam();
  const Outcome r = shell(std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u VLM_DISPLAY ") +
                          "-u SDL_VIDEODRIVER -u VLM_MOUSE " + c.env +
                          sh_quote(std::string(VLM_BIN_DIR) + "/vlm30") + " " + c.args);
  EXPECT_EQ(r.status, c.status);
  EXPECT_TRUE(std::regex_match(r.out, std::regex(c.out))) << r.out;
  EXPECT_TRUE(std::regex_match(r.err, std::regex(c.err))) << r.err;
}

const ArgCase arg_cases[] = {
    {"help", "--help", 0,
     "Usage: vlm30 \\[--help \\| --version\\]\n\nThe launcher of VELMORAN[\\s\\S]*"
     "Exit status:\n  0  [^\n]*\n  2  [^\n]*\n(     [^\n]*\n)*  3  the event script ran out\n",
     ""},
    {"help_short", "-h", 0,
     "Usage: vlm30 \\[--help \\| --version\\]\n\nThe launcher of VELMORAN[\\s\\S]*", ""},
    {"version", "--version", 0, "vlm30 \\(VELMORAN\\) " VLM_VERSION "\n", ""},
    {"unknown_option", "-x", 2, "",
     "vlm30: unknown option '-x'\nUsage: vlm30 \\[--help \\| --version\\]\n"},
    {"long_unknown_option", "--helpme", 2, "", "vlm30: unknown option '--helpme'\n[\\s\\S]*"},
    {"plain_word", "help", 2, "", "vlm30: unexpected argument 'help'\n[\\s\\S]*"},
    {"two_options", "--help --version", 2, "", "vlm30: too many arguments\n[\\s\\S]*"},
    {"empty_argument", "''", 2, "", "vlm30: unexpected argument ''\n[\\s\\S]*"},
    // The platform's variables: a value that is not understood is refused as an argument is.
    {"display_not_understood", "", 2, "",
     "vlm30: VLM_DISPLAY=foo is not understood: use window or headless\n", "VLM_DISPLAY=foo "},
    {"mouse_not_understood", "", 2, "",
     "vlm30: VLM_MOUSE=bogus is not understood: use VLM_MOUSE=none, or leave it unset\n",
     "VLM_DISPLAY=headless VLM_MOUSE=bogus "},
    {"value_quoted_with_control_bytes_escaped", "", 2, "",
     "vlm30: VLM_MOUSE=\\\\x1b\\[2J is not understood: [^\n]*\n",
     "VLM_DISPLAY=headless VLM_MOUSE=$(printf '\\033[2J') "},
};

INSTANTIATE_TEST_SUITE_P(Packaging, CommandLine, ::testing::ValuesIn(arg_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ProgramCase {
  const char* program;
  const char* what;  // how its --help begins to describe it
};

void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.program; }

class EveryProgram : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(EveryProgram, AnswersHelpAndVersionAndRefusesOtherArguments) {
  const ProgramCase& c = GetParam();
  const std::string exe = sh_quote(std::string(VLM_BIN_DIR) + "/" + c.program);
  const std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY -u VLM_DISPLAY ";
  const Outcome help = shell(env + exe + " --help");
  EXPECT_EQ(help.status, 0);
  const std::string head =
      "Usage: " + std::string(c.program) + " [--help | --version]\n\n" + c.what;
  EXPECT_EQ(help.out.compare(0, head.size(), head), 0) << help.out.substr(0, 200);
  const Outcome version = shell(env + exe + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string(c.program) + " (VELMORAN) " VLM_VERSION "\n");
  const Outcome bad = shell(env + exe + " -v");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err.compare(0, std::string(c.program).size() + 18,
                            std::string(c.program) + ": unknown option '"),
            0)
      << bad.err;
}

const ProgramCase program_cases[] = {
    {"vlm30", "The launcher of VELMORAN"},
    {"vlm37", "The transfer-function program of VELMORAN"},
    {"vlm36", "The state-variable program of VELMORAN"},
    {"vlm33", "The utility program of VELMORAN"},
};

INSTANTIATE_TEST_SUITE_P(Packaging, EveryProgram, ::testing::ValuesIn(program_cases),
                         [](const auto& info) { return std::string(info.param.program); });

TEST(CommandLineNone, WithoutArgumentsTheProgramRunsAsBefore) { expect_tour_from(VLM_BIN_DIR); }

// Asked for a window where there is no display (not even the display library's runtime
// folder): the program's own message alone, nothing of the libraries it tried.
TEST(NoDisplay, TheMessageIsTheProgramsAlone) {
  if (!VLM_WITH_WINDOW) GTEST_SKIP() << "a build without the window says so instead";
  const Outcome r = shell(
      "env -u DISPLAY -u VLM_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR "
      "WAYLAND_DISPLAY=no-such-display " +
      sh_quote(std::string(VLM_BIN_DIR) + "/vlm30"));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(std::regex_match(
      r.err, std::regex("vlm30: no window can be opened \\(no display: [^\n]*\\)\\.\n"
                        "To run without a window, set VLM_DISPLAY=headless [^\n]*\n")))
      << r.err;
}

// [SECTION] Exit statuses with a closed output

struct ClosedCase {
  const char* name;
  const char* args;    // "" or one argument
  const char* script;  // the headless event script
  int stream;          // 1 or 2: the stream whose reader has gone
  int status;
};

void PrintTo(const ClosedCase& c, std::ostream* os) { *os << c.name; }

class ClosedOutput : public ::testing::TestWithParam<ClosedCase> {};

// A message that cannot be written (its pipe has no reader) never ends the program by SIGPIPE:
// the status is the documented one.
TEST_P(ClosedOutput, TheStatusIsTheDocumentedOne) {
  const ClosedCase& c = GetParam();
  const std::string dir = temp_dir();
  std::ofstream(dir + "/session.script") << c.script;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    dup2(fds[1], c.stream);
    setenv("VLM_DISPLAY", "headless", 1);
    setenv("VLM_SCRIPT", "session.script", 1);
    unsetenv("VLM_SNAP_DIR");
    unsetenv("VLM_MOUSE");
    const std::string exe = std::string(VLM_BIN_DIR) + "/vlm30";
    if (c.args[0] != '\0') {
      execl(exe.c_str(), "vlm30", c.args, static_cast<char*>(nullptr));
    } else {
      execl(exe.c_str(), "vlm30", static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  close(fds[1]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  ASSERT_TRUE(WIFEXITED(wstatus)) << "ended by signal " << WTERMSIG(wstatus);
  EXPECT_EQ(WEXITSTATUS(wstatus), c.status);
}

const ClosedCase closed_cases[] = {
    {"bad_script_line", "", "type 1\nbogus\n", 2, 2},
    {"script_ran_out", "", "type 1\n", 2, 3},
    {"bad_argument", "-x", "", 2, 2},
    {"help", "--help", "", 1, 2},
};

INSTANTIATE_TEST_SUITE_P(Packaging, ClosedOutput, ::testing::ValuesIn(closed_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every variable the platform reads for the user (the *_RESUME ones carry a hand-over) is
// explained by --help, the man page and the README.
TEST(Documentation, EveryVariableThePlatformReadsIsExplained) {
  std::set<std::string> names;
  const std::regex getenv_call(R"(getenv\(\"(VLM_[A-Z_]+)\"\)|\"(VLM_[A-Z_]+)\";)");
  for (const auto& e : fs::directory_iterator(std::string(VLM_SOURCE_DIR) + "/platform")) {
    const std::string text = read_file(e.path().string());
    for (std::sregex_iterator m(text.begin(), text.end(), getenv_call), end; m != end; ++m) {
      const std::string name = (*m)[1].matched ? (*m)[1].str() : (*m)[2].str();
      if (name.size() < 7 || name.compare(name.size() - 7, 7, "_RESUME") != 0) names.insert(name);
    }
  }
  ASSERT_GE(names.size(), 6u) << "the platform's variables were not found";
  const std::string help = shell(sh_quote(std::string(VLM_BIN_DIR) + "/vlm30") + " --help").out;
  const std::string man = read_file(std::string(VLM_SOURCE_DIR) + "/docs/man/vlm30.1");
  EXPECT_NE(help.find("-h, --help"), std::string::npos) << help;
  const std::string readme = read_file(std::string(VLM_SOURCE_DIR) + "/README.md");
  for (const std::string& name : names) {
    EXPECT_NE(help.find(name), std::string::npos) << name << " is not in --help";
    EXPECT_NE(man.find(".B " + name + "\n"), std::string::npos) << name << " is not in vlm30.1";
    EXPECT_NE(readme.find("`" + name + "`"), std::string::npos) << name << " is not in README.md";
  }
}

// The code block that follows the first "```lang" line after heading in text, or "".
std::string block_after(const std::string& text, const std::string& heading,
                        const std::string& lang, size_t* end = nullptr) {
  const size_t h = text.find(heading);
  if (h == std::string::npos) return "";
  const size_t open = text.find("\n```" + lang + "\n", h);
  if (open == std::string::npos) return "";
  const size_t begin = open + 5 + lang.size();
  const size_t close = text.find("\n```\n", begin);
  if (close == std::string::npos) return "";
  if (end != nullptr) *end = close + 4;
  return text.substr(begin, close + 1 - begin);
}

// The README's worked examples, run as a user copies them: from a scratch folder of their own,
// the programs named by $bin. The batch job prints what the README shows it printing.
TEST(Documentation, TheReadmesWorkedExamplesRunAsShown) {
  const std::string readme = read_file(std::string(VLM_SOURCE_DIR) + "/README.md");
  const std::string scratch = temp_dir();
  auto run_block = [&](const std::string& block) {
    std::ofstream(scratch + "/example.sh") << block;
    return shell("cd / && env -u VLM_SCRIPT -u VLM_SNAP_DIR -u VLM_MOUSE -u VLM_RECORD TMPDIR=" +
                 sh_quote(scratch) + " bin=" + sh_quote(VLM_BIN_DIR) + " bash -e " +
                 sh_quote(scratch + "/example.sh"));
  };
  const std::string tour = block_after(readme, "### Worked example: a look at a menu", "sh");
  ASSERT_NE(tour.find("\"$bin/vlm30\""), std::string::npos) << tour;
  const Outcome menu = run_block(tour);
  EXPECT_EQ(menu.status, 0) << menu.err;
  EXPECT_EQ(menu.out.substr(0, 9), "status 0\n") << menu.out;
  EXPECT_NE(menu.out.find("UTILITY PROGRAM MENU"), std::string::npos) << menu.out;

  size_t end = 0;
  const std::string batch =
      block_after(readme, "### Worked example: a data file from a batch job", "sh", &end);
  const std::string shown = block_after(readme.substr(end), "", "");
  ASSERT_FALSE(batch.empty());
  Outcome job = run_block(batch);
  EXPECT_EQ(job.status, 0) << job.err;
  // The file's lines end in CR LF; a terminal shows them as the README does.
  job.out.erase(std::remove(job.out.begin(), job.out.end(), '\r'), job.out.end());
  EXPECT_EQ(job.out, shown);
  // Nothing was written in the folder the user stood in.
  EXPECT_FALSE(fs::exists("/response.txt"));
}

// Every man page of the source renders without a warning (groff's and man's).
TEST(Documentation, ManPagesRenderWithoutWarnings) {
  if (!on_path("groff")) GTEST_SKIP() << "needs groff";
  for (const char* page : {"vlm30", "vlm37", "vlm36", "vlm33"}) {
    const std::string source = std::string(VLM_SOURCE_DIR) + "/docs/man/" + page + ".1";
    const Outcome g = shell("LC_ALL=C.UTF-8 groff -ww -man -Tutf8 -z " + sh_quote(source));
    EXPECT_EQ(g.status, 0) << page;
    EXPECT_EQ(g.err, "") << page;
    if (!on_path("man")) continue;
    const Outcome m = shell("MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l " + sh_quote(source));
    EXPECT_EQ(m.status, 0) << page;
    EXPECT_EQ(m.err, "") << page;
  }
}

// [SECTION] The libraries a start maps, and the modules

// A program started headless on a pipe: the test writes its event script as it goes.
struct Piped {
  pid_t pid = -1;
  int script = -1;  // the write end of the program's standard input
  std::string dir;  // its working and snapshot folder
};

Piped start_piped(const std::string& program) {
  Piped p;
  p.dir = temp_dir();
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return p;
  std::fflush(nullptr);
  p.pid = fork();
  if (p.pid == 0) {
    if (chdir(p.dir.c_str()) != 0) _exit(127);
    dup2(fds[0], 0);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    setenv("VLM_DISPLAY", "headless", 1);
    setenv("VLM_SNAP_DIR", ".", 1);
    unsetenv("VLM_SCRIPT");
    unsetenv("VLM_RECORD");
    execl(program.c_str(), "vlm30", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[0]);
  p.script = fds[1];
  return p;
}

// Waits (10 s at most) until the program sleeps in a read of its standard input: it has done
// all it does before it asks for the next event.
bool waits_for_the_script(pid_t pid) {
  const std::string call_file = "/proc/" + std::to_string(pid) + "/syscall";
  const std::string reading = std::to_string(SYS_read) + " 0x0 ";
  for (int t = 0; t < 1000; ++t) {
    if (read_file(call_file).rfind(reading, 0) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The file names of the shared objects in the process's memory, one a line.
std::string mapped_libraries(pid_t pid) {
  std::set<std::string> names;
  std::istringstream maps(read_file("/proc/" + std::to_string(pid) + "/maps"));
  for (std::string line; std::getline(maps, line);) {
    const size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string name = fs::path(line.substr(slash)).filename().string();
    if (name.find(".so") != std::string::npos) names.insert(name);
  }
  std::string list;
  for (const std::string& n : names) list += n + "\n";
  return list;
}

// Libraries of the window and of its display systems, and of the PNG writer.
const std::regex window_libraries(
    R"((^|\n)(window\.so|libSDL2[^\n]*|libX[^\n]*|libxcb[^\n]*|)"
    R"(libwayland[^\n]*|libpulse[^\n]*|libasound[^\n]*|libdbus[^\n]*)\n)");
const std::regex png_libraries(R"((^|\n)(png\.so|libpng[^\n]*|libz\.so[^\n]*)\n)");

// A headless process maps neither the window nor its libraries, nor the C++ runtime when the
// programs carry their own; libpng comes with the first snapshot, and with it still no window.
TEST(Libraries, AHeadlessProcessMapsNoWindowAndThePngWriterOnlyForASnapshot) {
  Piped p = start_piped(std::string(VLM_BIN_DIR) + "/vlm30");
  ASSERT_GT(p.pid, 0);
  ASSERT_TRUE(waits_for_the_script(p.pid));
  const std::string at_start = mapped_libraries(p.pid);
  EXPECT_NE(at_start.find("libc.so"), std::string::npos) << at_start;
  EXPECT_FALSE(std::regex_search(at_start, window_libraries)) << at_start;
  EXPECT_FALSE(std::regex_search(at_start, png_libraries)) << at_start;
  if (VLM_STATIC_CXX_RUNTIME) {
    EXPECT_EQ(at_start.find("libstdc++"), std::string::npos) << at_start;
    EXPECT_EQ(at_start.find("libgcc_s"), std::string::npos) << at_start;
  }
  const std::string snap = "snap title\n";
  ASSERT_EQ(write(p.script, snap.data(), snap.size()), static_cast<ssize_t>(snap.size()));
  for (int t = 0; t < 1000 && !fs::exists(p.dir + "/title.txt"); ++t) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(waits_for_the_script(p.pid));
  const std::string after_snap = mapped_libraries(p.pid);
  EXPECT_NE(after_snap.find("png.so\n"), std::string::npos) << after_snap;
  EXPECT_NE(after_snap.find("libpng"), std::string::npos) << after_snap;
  EXPECT_FALSE(std::regex_search(after_snap, window_libraries)) << after_snap;
  close(p.script);
  int wstatus = 0;
  waitpid(p.pid, &wstatus, 0);
  EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 3);
  int width = 0, height = 0;
  png_size(p.dir + "/title.png", width, height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
}

// A copy of vlm30 in bin/ of a folder of its own, with the library folder beside it as the
// build makes it; module: what to put there as the window module ("" for none).
std::string program_without_modules(const std::string& module) {
  const std::string root = temp_dir();
  fs::create_directories(root + "/bin");
  fs::copy_file(std::string(VLM_BIN_DIR) + "/vlm30", root + "/bin/vlm30");
  const fs::path lib = fs::path(root + "/bin") / VLM_MODULE_DIR;
  fs::create_directories(lib);
  if (module == "text") std::ofstream(lib / "window.so") << "not a shared object\n";
  if (module == "png.so") {
    fs::copy_file(fs::path(VLM_BIN_DIR) / VLM_MODULE_DIR / "png.so", lib / "window.so");
  }
  return root + "/bin/vlm30";
}

struct ModuleCase {
  const char* name;
  const char* module;  // the window module put beside the program
  const char* reason;  // a regular expression for what the message says in the parentheses
};

void PrintTo(const ModuleCase& c, std::ostream* os) { *os << c.name; }

class BrokenWindowModule : public ::testing::TestWithParam<ModuleCase> {};

// Asked for a window, the program without a window module that works says that no window can
// be opened and how to run headless, with status 2, whether or not there is a display.
TEST_P(BrokenWindowModule, GivesTheNoDisplayMessageAndStatus2) {
  if (!VLM_WITH_WINDOW) GTEST_SKIP() << "a build without the window has no window module";
  const ModuleCase& c = GetParam();
  const std::string exe = program_without_modules(c.module);
  const Outcome r = shell("env -u VLM_DISPLAY -u VLM_RECORD " + sh_quote(exe) + " </dev/null");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(std::regex_match(
      r.err,
      std::regex(std::string("vlm30: no window can be opened \\(the window module: ") + c.reason +
                 "\\)\\.\nTo run without a window, set VLM_DISPLAY=headless [^\n]*\n")))
      << r.err;
}

const ModuleCase module_cases[] = {
    {"missing", "", "[^\n]*window\\.so: cannot open shared object file[^\n]*"},
    {"not_a_shared_object", "text", "[^\n]*window\\.so: [^\n]*"},
    {"another_module", "png.so", "[^\n]*window\\.so: not a module of these programs [^\n]*"},
};

INSTANTIATE_TEST_SUITE_P(Packaging, BrokenWindowModule, ::testing::ValuesIn(module_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Headless needs no module until a snapshot; without the PNG module a snapshot fails, says why
// in one line, and stops the program with status 2.
TEST(Modules, HeadlessRunsWithoutAnyModuleUntilASnapshotNeedsThePngWriter) {
  const std::string exe = program_without_modules("");
  std::string dir;
  const Outcome plain = headless(exe, "type 1\ntype 3\ntype 8\ntype 4\n", dir);
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.err, "");
  const Outcome snap = headless(exe, "snap title\ntype 2\n", dir);
  EXPECT_EQ(snap.status, 2);
  EXPECT_TRUE(std::regex_search(
      snap.err,
      std::regex("^vlm30: input script line 1: cannot write the snapshot \\./title\\.png: cannot "
                 "write PNG files \\(the PNG module: [^\n]*png\\.so: cannot open shared object "
                 "file[^\n]*\\): snap title\n$")))
      << snap.err;
  EXPECT_FALSE(fs::exists(dir + "/title.png"));
}

// [SECTION] Installing

struct InstalledFile {
  const char* path;  // under the prefix
  int png_size;      // an icon's width and height, or 0
};

const InstalledFile installed_files[] = {
    {"bin/vlm30", 0},
    {"bin/vlm37", 0},
    {"bin/vlm36", 0},
    {"bin/vlm33", 0},
    {"bin/vlmcalc", 0},
    {"share/man/man1/vlm30.1.gz", 0},
    {"share/man/man1/vlm37.1.gz", 0},
    {"share/man/man1/vlm36.1.gz", 0},
    {"share/man/man1/vlm33.1.gz", 0},
    {"share/man/man1/vlmcalc.1.gz", 0},
    {"share/applications/vlm30.desktop", 0},
    {"share/icons/hicolor/48x48/apps/vlm30.png", 48},
    {"share/icons/hicolor/128x128/apps/vlm30.png", 128},
    {"share/doc/velmoran/README.md", 0},
    {"share/doc/velmoran/copyright", 0},
    {"share/doc/velmoran/changelog.gz", 0},
    {"share/doc/velmoran/docs/title.png", 0},
};

// The files of the package under prefix, icons at the size their folder names, man pages that
// render without a warning, a desktop entry that validates and names the program and icon.
void expect_installed_tree(const std::string& prefix) {
  for (const InstalledFile& f : installed_files) {
    const std::string path = prefix + "/" + f.path;
    EXPECT_TRUE(fs::is_regular_file(path)) << path;
    if (f.png_size > 0) {
      int width = 0, height = 0;
      png_size(path, width, height);
      EXPECT_EQ(width, f.png_size) << path;
      EXPECT_EQ(height, f.png_size) << path;
    }
  }
  // The modules, in the library folder where the programs look for it from their bin.
  EXPECT_EQ(fs::weakly_canonical(fs::path(prefix + "/bin") / VLM_MODULE_DIR),
            fs::weakly_canonical(fs::path(prefix) / VLM_MODULE_INSTALL_DIR));
  EXPECT_TRUE(fs::is_regular_file(prefix + "/" VLM_MODULE_INSTALL_DIR "/png.so"));
  EXPECT_EQ(fs::is_regular_file(prefix + "/" VLM_MODULE_INSTALL_DIR "/window.so"),
            VLM_WITH_WINDOW == 1);
  for (const char* program : {"vlm30", "vlm37", "vlm36", "vlm33", "vlmcalc"}) {
    EXPECT_EQ(access((prefix + "/bin/" + program).c_str(), X_OK), 0) << program;
    if (!on_path("man")) continue;
    const Outcome page = shell("MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l " +
                               sh_quote(prefix + "/share/man/man1/" + program + ".1.gz"));
    EXPECT_EQ(page.status, 0) << program;
    EXPECT_EQ(page.err, "") << program;
    EXPECT_TRUE(std::regex_search(
        page.out, std::regex("NAME\n +" + std::string(program) + " +- +VELMORAN +[a-z]")))
        << page.out.substr(0, 300);
  }
  // The calculator runs from there: one step response as the build's calculator writes it.
  const std::string step = " step --num 2 --den '1 3 2' -T .5 -K 2";
  const Outcome installed = shell(sh_quote(prefix + "/bin/vlmcalc") + step);
  EXPECT_EQ(installed.status, 0) << installed.err;
  EXPECT_EQ(installed.out, shell(sh_quote(std::string(VLM_BIN_DIR) + "/vlmcalc") + step).out);
  EXPECT_EQ(installed.out.rfind("0,0\r\n.5,0\r\n1,4\r\n", 0), 0u) << installed.out;
  const std::string desktop = prefix + "/share/applications/vlm30.desktop";
  const std::string entry = read_file(desktop);
  EXPECT_NE(entry.find("\nExec=vlm30\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=vlm30\n"), std::string::npos) << entry;
  // The window class all four programs' windows have, so that a desktop groups them here.
  EXPECT_NE(entry.find("\nStartupWMClass=velmoran\n"), std::string::npos) << entry;
  if (on_path("desktop-file-validate")) {
    const Outcome v = shell("desktop-file-validate " + sh_quote(desktop));
    EXPECT_EQ(v.status, 0) << v.out << v.err;
    EXPECT_EQ(v.out + v.err, "");
  }
}

TEST(Install, CmakeInstallPutsTheProgramsManPagesEntryAndIconInPlace) {
  const std::string prefix = temp_dir() + "/prefix";
  const Outcome r = shell(sh_quote(VLM_CMAKE) + " --install " + sh_quote(VLM_BUILD_DIR) +
                          " --prefix " + sh_quote(prefix));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  expect_installed_tree(prefix);
  expect_tour_from(prefix + "/bin");
}

// [SECTION] The Debian package

TEST(DebianPackage, InstallsIntoAFreshRootRunsFromThereAndPurgesClean) {
  if (!on_path("dpkg") || !on_path("dpkg-deb") || !on_path("dpkg-shlibdeps")) {
    GTEST_SKIP() << "needs dpkg and dpkg-dev";
  }
  const std::string out = temp_dir();
  const Outcome pack =
      shell(sh_quote(VLM_CPACK) + " --config " +
            sh_quote(std::string(VLM_BUILD_DIR) + "/CPackConfig.cmake") + " -B " + sh_quote(out));
  ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
  const std::string arch = shell("dpkg --print-architecture").out;
  const std::string deb =
      out + "/velmoran_" VLM_VERSION "_" + arch.substr(0, arch.find('\n')) + ".deb";
  ASSERT_TRUE(fs::is_regular_file(deb)) << pack.out;

  // No error by Debian's checker (its warnings and notes are not asked about here).
  if (on_path("lintian")) {
    const Outcome lint = shell("lintian --fail-on error " + sh_quote(deb));
    EXPECT_EQ(lint.status, 0) << lint.out << lint.err;
    EXPECT_FALSE(std::regex_search(lint.out, std::regex("(^|\n)E: "))) << lint.out;
  }
  const Outcome fields = shell("dpkg-deb -f " + sh_quote(deb) + " Package Version Section Depends");
  EXPECT_TRUE(std::regex_search(
      fields.out, std::regex("Package: velmoran\nVersion: " VLM_VERSION "\nSection: science\n")))
      << fields.out;
  // A build without the window has no SDL2 to depend on.
  EXPECT_EQ(std::regex_search(fields.out, std::regex("Depends: .*libsdl2-2\\.0-0")),
            VLM_WITH_WINDOW == 1)
      << fields.out;
  EXPECT_TRUE(std::regex_search(fields.out, std::regex("Depends: .*libpng16-16"))) << fields.out;
  // The modules are private to the programs: no maintainer script runs ldconfig for them (it
  // would list them in the system's library cache, and fails where dpkg runs without root).
  for (const char* script : {"postinst", "postrm"}) {
    const Outcome s = shell("dpkg-deb -I " + sh_quote(deb) + " " + script);
    EXPECT_EQ(s.out.find("ldconfig"), std::string::npos) << script << ":\n" << s.out;
  }

  // A root of its own with an empty package database; the libraries come from this machine.
  const std::string root = temp_dir() + "/root";
  fs::create_directories(root + "/var/lib/dpkg/info");
  fs::create_directories(root + "/var/lib/dpkg/updates");
  std::ofstream(root + "/var/lib/dpkg/status");
  const std::string dpkg = "dpkg --root=" + sh_quote(root) + " --log=/dev/null --force-depends " +
                           "--force-not-root --force-script-chrootless ";
  const Outcome install = shell(dpkg + "--install " + sh_quote(deb));
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  const Outcome listed = shell(dpkg + "--listfiles velmoran");
  EXPECT_NE(listed.out.find("/usr/bin/vlm30\n"), std::string::npos) << listed.out;
  expect_installed_tree(root + "/usr");
  expect_tour_from(root + "/usr/bin");

  const Outcome purge = shell(dpkg + "--purge velmoran");
  ASSERT_EQ(purge.status, 0) << purge.out << purge.err;
  std::vector<std::string> left;
  if (fs::exists(root + "/usr")) {
    for (const auto& e : fs::recursive_directory_iterator(root + "/usr")) {
      if (!e.is_directory()) left.push_back(e.path().string());
    }
  }
  EXPECT_TRUE(left.empty()) << left.front();
}

}  // namespace
