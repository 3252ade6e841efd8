// window_tests.cpp - the window back end on a virtual X server (Xvfb), driven by xdotool as a
// user would drive it: a recorded session replays headless to the same screens and data file;
// the screenshot keys; the window's place, size and full-screen state across the hand-over.
// Each test starts its own server on a free display; without Xvfb or xdotool the tests skip.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

// Xlib last: its macros (None, Status, ...) must not meet the code above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#ifndef VLM_BIN_DIR
#error "VLM_BIN_DIR must name the folder of the programs"
#endif

namespace fs = std::filesystem;

namespace {

// [SECTION] Helpers

using test_support::read_file;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

using test_support::on_path;

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string temp_dir() { return test_support::temp_dir("window_tests"); }

// The title of a program's window: the package and the program.
std::string title_of(const std::string& program) {
  const char* what = program == "vlm30"   ? "launcher"
                     : program == "vlm37" ? "transfer-function design"
                     : program == "vlm36" ? "state-variable design"
                                          : "utilities";
  return std::string("VELMORAN 3.0 \u2014 ") + what;
}

// The virtual X server of one test, on the first free display (-displayfd).
class XServer {
 public:
  // log: the file for what the server prints.
  bool start(const std::string& log) {
    log_ = log;
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const int log_fd = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(log_fd, 1);
      dup2(log_fd, 2);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // The server writes the number and then a line feed; closing the pipe before the line feed
    // has come would make its second write fail, and the server end.
    std::string number;
    for (;;) {
      pollfd p{fds[0], POLLIN, 0};
      char c = 0;
      if (poll(&p, 1, 10000) != 1 || read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (number.empty()) return false;
    display_ = ":" + number;
    return true;
  }
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  const std::string& display() const { return display_; }
  // For a failure message: the display and whether its server still runs.
  std::string state() const {
    const bool running = pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0;
    std::ifstream in(log_);
    std::ostringstream said;
    said << in.rdbuf();
    return display_ + (running ? " (running)" : " (gone)") + "\n" + said.str();
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string log_;
};

// A program started in a window, with its own working folder and standard error.
struct Program {
  pid_t pid = -1;
  std::string dir;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!on_path("Xvfb") || !on_path("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    root_ = temp_dir();
    ASSERT_TRUE(x_.start(root_ + "/xvfb.log")) << "Xvfb did not start";
  }
  void TearDown() override {
    if (running_.pid > 0) {
      kill(running_.pid, SIGKILL);
      waitpid(running_.pid, nullptr, 0);
    }
    x_.stop();
    if (!root_.empty() && !HasFailure()) fs::remove_all(root_);
  }

  // Starts vlm30 in a window in the folder root_/name; record: VLM_RECORD's file, or "";
  // geometry: VLM_WINDOW_GEOMETRY, or "".
  Program start(const std::string& name, const std::string& record,
                const std::string& geometry = "") {
    Program p;
    p.dir = root_ + "/" + name;
    fs::create_directories(p.dir);
    std::fflush(nullptr);
    p.pid = fork();
    if (p.pid == 0) {
      if (chdir(p.dir.c_str()) != 0) _exit(127);
      setenv("DISPLAY", x_.display().c_str(), 1);
      unsetenv("VLM_DISPLAY");
      unsetenv("VLM_MOUSE");
      if (geometry.empty()) {
        unsetenv("VLM_WINDOW_GEOMETRY");
      } else {
        setenv("VLM_WINDOW_GEOMETRY", geometry.c_str(), 1);
      }
      unsetenv("SDL_VIDEODRIVER");
      if (record.empty()) {
        unsetenv("VLM_RECORD");
      } else {
        setenv("VLM_RECORD", record.c_str(), 1);
      }
      const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      const std::string exe = std::string(VLM_BIN_DIR) + "/vlm30";
      execl(exe.c_str(), "vlm30", static_cast<char*>(nullptr));
      _exit(127);
    }
    running_ = p;
    return p;
  }

  // Waits for the program to end; its exit status, or -1 (killed after the time-out).
  int wait_exit(Program& p, int timeout_ms = 10000) {
    for (int t = 0; t < timeout_ms; t += 20) {
      int wstatus = 0;
      if (waitpid(p.pid, &wstatus, WNOHANG) == p.pid) {
        running_.pid = p.pid = -1;
        return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
      }
      pause_ms(20);
    }
    return -1;
  }

  // Runs xdotool with the arguments on this test's display; its standard output.
  std::string xdo(const std::string& args) {
    const std::string command =
        "DISPLAY=" + x_.display() + " timeout 10 xdotool " + args + " 2>/dev/null";
    FILE* f = popen(command.c_str(), "r");
    std::string out;
    char buf[256];
    while (f != nullptr && std::fgets(buf, sizeof buf, f) != nullptr) out += buf;
    if (f != nullptr) pclose(f);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

  // The id of the visible window of the package's class whose title is exactly the
  // program's, once it is shown (10 s at most); "" when none comes.
  std::string window_of(const std::string& program) {
    for (int t = 0; t < 10000; t += 50) {
      for (const std::string& id : lines_of(xdo("search --onlyvisible --class '^velmoran$'"))) {
        if (xdo("getwindowname " + id) == title_of(program)) return id;
      }
      pause_ms(50);
    }
    return "";
  }

  // "X Y W H" of a window as the X server has it.
  std::string geometry(const std::string& id) {
    return xdo("getwindowgeometry --shell " + id + " | tr '\\n' ' '");
  }

  // "X Y W H" of a program's window once the server has one for it ("" after 3 s).
  std::string place_of(const std::string& program) {
    const std::regex place(R"(X=(-?\d+) Y=(-?\d+) WIDTH=(\d+) HEIGHT=(\d+))");
    std::smatch m;
    for (int tries = 0; tries < 30; ++tries) {
      const std::string g = geometry(window_of(program));
      if (std::regex_search(g, m, place)) {
        return m[1].str() + " " + m[2].str() + " " + m[3].str() + " " + m[4].str();
      }
      pause_ms(100);
    }
    return "";
  }

  // What a window manager does to maximise a window: both maximised states in its
  // _NET_WM_STATE, then the window made as large as the screen.
  bool maximise(const std::string& id) {
    Display* d = XOpenDisplay(x_.display().c_str());
    if (d == nullptr) return false;
    const ::Window win = std::stoul(id);
    Atom states[2] = {XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False),
                      XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False)};
    XChangeProperty(d, win, XInternAtom(d, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states), 2);
    XMoveResizeWindow(d, win, 0, 0, 1024, 768);
    XSync(d, False);
    XCloseDisplay(d);
    return true;
  }

  // The names of the atoms in a window's property (a list of atoms), one after another.
  std::string atoms_of(const std::string& id, const char* property) {
    Display* d = XOpenDisplay(x_.display().c_str());
    if (d == nullptr) return "";
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string names;
    if (XGetWindowProperty(d, std::stoul(id), XInternAtom(d, property, False), 0, 64, False,
                           XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
      const Atom* atoms = reinterpret_cast<const Atom*>(data);
      for (unsigned long i = 0; i < count; ++i) {
        char* name = XGetAtomName(d, atoms[i]);
        names += std::string(name) + " ";
        XFree(name);
      }
      XFree(data);
    }
    XCloseDisplay(d);
    return names;
  }

  // The window's class, as WM_CLASS gives it ("instance class").
  std::string class_of(const std::string& id) {
    Display* d = XOpenDisplay(x_.display().c_str());
    if (d == nullptr) return "";
    XClassHint hint{};
    std::string names;
    if (XGetClassHint(d, std::stoul(id), &hint) != 0) {
      names = std::string(hint.res_name) + " " + hint.res_class;
      XFree(hint.res_name);
      XFree(hint.res_class);
    }
    XCloseDisplay(d);
    return names;
  }

  // The value of a variable in the environment the running process was started with.
  static std::string start_environment(pid_t pid, const std::string& name) {
    const std::string env = read_file("/proc/" + std::to_string(pid) + "/environ");
    const std::string key = name + "=";
    for (size_t at = 0; at < env.size();) {
      const size_t end = env.find('\0', at);
      const std::string entry = env.substr(at, end - at);
      if (entry.compare(0, key.size(), key) == 0) return entry.substr(key.size());
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return "(unset)";
  }

  // Files of the folder whose names match the pattern, sorted.
  static std::vector<std::string> files_matching(const std::string& dir, const std::regex& re) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string n = e.path().filename().string();
      if (std::regex_match(n, re)) names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Waits until the folder holds count files matching the pattern.
  static std::vector<std::string> wait_for_files(const std::string& dir, const std::regex& re,
                                                 size_t count) {
    std::vector<std::string> names;
    for (int t = 0; t < 10000; t += 20) {
      names = files_matching(dir, re);
      if (names.size() >= count) break;
      pause_ms(20);
    }
    return names;
  }

  XServer x_;
  std::string root_;
  Program running_;
};

// Runs vlm30 headless on the script in a new folder root/name; its exit status.
int replay(const std::string& dir, const std::string& script) {
  fs::create_directories(dir);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("VLM_DISPLAY", "headless", 1);
    setenv("VLM_SCRIPT", script.c_str(), 1);
    setenv("VLM_SNAP_DIR", dir.c_str(), 1);
    unsetenv("VLM_MOUSE");
    unsetenv("VLM_RECORD");
    const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
    const std::string exe = std::string(VLM_BIN_DIR) + "/vlm30";
    execl(exe.c_str(), "vlm30", static_cast<char*>(nullptr));
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

const std::regex shot_name(R"(vlm33-\d{8}-\d{6}(-\d+)?\.png)");

// [SECTION] Recording and replay

// Through the title screen by key, into the utility program by a click on the General main
// menu, a filter response with a typing slip corrected, a data file, two screenshots (F12 and
// Print Screen), then Quit all the way out.
// A recording that cannot be written (a full device) says why at once; the session goes on to
// its Quit, and the program ends with status 2, as documented.
TEST_F(WindowTest, ARecordingThatFailsEndsTheSessionWithStatus2) {
  Program p = start("full", "/dev/full");
  const std::string id = window_of("vlm30");
  ASSERT_FALSE(id.empty()) << x_.state() << "\n" << read_file(p.dir + "/stderr.txt");
  xdo("type 2");  // Quit on the title screen
  EXPECT_EQ(wait_exit(p), 2);
  EXPECT_EQ(read_file(p.dir + "/stderr.txt"),
            std::string("vlm30: cannot write the recording /dev/full: ") + std::strerror(ENOSPC) +
                "; recording stops (status 2 at the end)\n");
}

TEST_F(WindowTest, ARecordedSessionReplaysHeadlessToTheSameScreensAndDataFile) {
  const std::string script = root_ + "/session.script";
  Program p = start("window", script);
  std::string id = window_of("vlm30");
  ASSERT_FALSE(id.empty()) << x_.state() << "\n" << read_file(p.dir + "/stderr.txt");
  // The window came from its module, which brought SDL2 with it (a headless run maps neither).
  const std::string maps = read_file("/proc/" + std::to_string(p.pid) + "/maps");
  EXPECT_NE(maps.find("/window.so\n"), std::string::npos) << maps;
  EXPECT_NE(maps.find("/libSDL2"), std::string::npos) << maps;
  xdo("mousemove --window " + id + " 320 400");
  xdo("type 1");
  // A click must not reach the title screen's menu: wait for its flash to end.
  pause_ms(1000);
  xdo("mousemove --window " + id + " 91 216 click 1");
  id = window_of("vlm33");
  ASSERT_FALSE(id.empty()) << x_.state() << "\n" << read_file(p.dir + "/stderr.txt");
  xdo("type 61");
  xdo("key Return Return");
  xdo("type 22");
  xdo("key BackSpace Return");
  xdo("type -- -.5");
  xdo("key Return");
  xdo("type 1");
  xdo("key Return");
  xdo("type 1.1");
  xdo("key Return");
  xdo("type 1");
  xdo("key Return Up");
  xdo("type 3out");
  xdo("key Return");
  for (int t = 0; t < 10000 && !fs::exists(p.dir + "/out.txt"); t += 20) pause_ms(20);
  ASSERT_TRUE(fs::exists(p.dir + "/out.txt")) << read_file(p.dir + "/stderr.txt");
  pause_ms(500);
  xdo("key F12");
  const std::vector<std::string> first = wait_for_files(p.dir, shot_name, 1);
  ASSERT_EQ(first.size(), 1u);
  pause_ms(300);
  xdo("key Print");
  std::vector<std::string> shots = wait_for_files(p.dir, shot_name, 2);
  ASSERT_EQ(shots.size(), 2u);
  if (shots[0] != first[0]) std::swap(shots[0], shots[1]);
  EXPECT_EQ(xdo("getwindowname " + id), title_of("vlm33") + " (saved " + shots[1] + ")");
  xdo("type 1584");
  ASSERT_EQ(wait_exit(p), 0) << read_file(p.dir + "/stderr.txt");

  // The recording: every event the programs took, in order, Up included (the results menu
  // read it and ignored it), F12 and Print Screen as snaps, the mouse only where it clicked.
  const std::vector<std::string> recorded = lines_of(read_file(script));
  const std::string snap1 = "snap " + shots[0].substr(0, shots[0].size() - 4);
  const std::string snap2 = "snap " + shots[1].substr(0, shots[1].size() - 4);
  const std::vector<std::string> expected = {
      "# replay: VLM_DISPLAY=headless VLM_SCRIPT=" + script + " vlm30",
      "type 1",
      "move 91 216",
      "press",
      "release",
      "# vlm33 starts",
      "type 61",
      "enter",
      "enter",
      "type 22",
      "key backspace",
      "enter",
      "type -.5",
      "enter",
      "type 1",
      "enter",
      "type 1.1",
      "enter",
      "type 1",
      "enter",
      "key up",
      "type 3out",
      "enter",
      snap1,
      snap2,
      "type 1584",
  };
  ASSERT_FALSE(recorded.empty());
  EXPECT_TRUE(std::regex_match(
      recorded[0],
      std::regex(R"(# VELMORAN session recorded by vlm30 on \d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")))
      << recorded[0];
  EXPECT_EQ(std::vector<std::string>(recorded.begin() + 1, recorded.end()), expected);

  // Nothing on the screen changed between the two shots.
  EXPECT_EQ(read_file(p.dir + "/" + shots[0]), read_file(p.dir + "/" + shots[1]));

  // The replay: same status, same data file, the snaps are the window's screenshots.
  const std::string again = root_ + "/replay";
  ASSERT_EQ(replay(again, script), 0) << read_file(again + "/stderr.txt");
  const std::string data = read_file(p.dir + "/out.txt");
  EXPECT_EQ(std::count(data.begin(), data.end(), '\n'), 57);
  EXPECT_EQ(read_file(again + "/out.txt"), data);
  for (const std::string& shot : shots) {
    EXPECT_EQ(read_file(again + "/" + shot), read_file(p.dir + "/" + shot)) << shot;
  }
  const std::vector<std::string> screen =
      lines_of(read_file(again + "/" + shots[0].substr(0, shots[0].size() - 4) + ".txt"));
  ASSERT_EQ(screen.size(), 30u);
  EXPECT_NE(screen[2].find("For this data file a .txt extension will be assigned automatically."),
            std::string::npos)
      << screen[2];
  EXPECT_NE(screen[8].find("out"), std::string::npos) << screen[8];
}

// [SECTION] The window across the hand-over

struct PlaceCase {
  const char* name;
  int x, y, width, height;  // where the user puts the launcher's window
  bool full_screen;         // Alt+Enter before the hand-over
  const char* passed;       // VLM_WINDOW_GEOMETRY as the started program receives it
  const char* shown;        // the started program's window: "X Y W H"
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class HandOver : public WindowTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(HandOver, TheStartedProgramsWindowOpensWhereTheLastOneWas) {
  const PlaceCase& c = GetParam();
  Program p = start("window", "");
  const std::string id = window_of("vlm30");
  ASSERT_FALSE(id.empty()) << x_.state() << "\n" << read_file(p.dir + "/stderr.txt");
  xdo("windowmove " + id + " " + std::to_string(c.x) + " " + std::to_string(c.y));
  xdo("windowsize " + id + " " + std::to_string(c.width) + " " + std::to_string(c.height));
  xdo("mousemove --window " + id + " 300 300");
  pause_ms(300);
  if (c.full_screen) xdo("key alt+Return");
  xdo("type 1");
  pause_ms(500);
  xdo("type 3");
  std::string next = window_of("vlm33");
  ASSERT_FALSE(next.empty()) << read_file(p.dir + "/stderr.txt");
  EXPECT_EQ(start_environment(p.pid, "VLM_WINDOW_GEOMETRY"), c.passed);
  // A window that opens in full screen may be mapped again while it settles: ask until the
  // server has a geometry for the program's window.
  const std::regex place(R"(X=(-?\d+) Y=(-?\d+) WIDTH=(\d+) HEIGHT=(\d+))");
  std::string g;
  std::smatch m;
  for (int tries = 0; tries < 30; ++tries) {
    g = geometry(next);
    if (std::regex_search(g, m, place)) break;
    pause_ms(100);
    next = window_of("vlm33");
  }
  ASSERT_TRUE(std::regex_search(g, m, place)) << g;
  EXPECT_EQ(m[1].str() + " " + m[2].str() + " " + m[3].str() + " " + m[4].str(), c.shown);
  // Full screen off again in the utility program: the next hand-over passes the window as it
  // was before full screen.
  if (c.full_screen) {
    // The new window takes the keys once it has the focus, not as soon as it is mapped.
    xdo("windowfocus --sync " + next);
    pause_ms(300);
    xdo("key alt+Return");
    pause_ms(300);
    xdo("type 8");
    pause_ms(500);
    xdo("type 1");
    ASSERT_FALSE(window_of("vlm37").empty());
    std::string passed = c.passed;
    passed.back() = '0';
    EXPECT_EQ(start_environment(p.pid, "VLM_WINDOW_GEOMETRY"), passed);
  }
}

// Xvfb runs no window manager, so full screen shows only in what the hand-over passes on.
const PlaceCase place_cases[] = {
    {"moved_and_resized", 37, 41, 700, 520, false, "37 41 700 520 0", "37 41 700 520"},
    {"small_size_is_raised_to_the_picture", 5, 6, 320, 200, false, "5 6 640 480 0", "5 6 640 480"},
    {"full_screen", 100, 90, 800, 600, true, "100 90 800 600 1", "100 90 800 600"},
};

INSTANTIATE_TEST_SUITE_P(Window, HandOver, ::testing::ValuesIn(place_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// [SECTION] The window's size, place and state

// In a window smaller than the picture (a desktop may let it shrink below its minimum) the
// whole picture is scaled down: a click where the General main menu's third item shows at half
// size chooses it, and the utility program starts.
TEST_F(WindowTest, ASmallWindowShowsTheWholePictureScaledDown) {
  Program p = start("small", "");
  const std::string id = window_of("vlm30");
  ASSERT_FALSE(id.empty()) << x_.state() << "\n" << read_file(p.dir + "/stderr.txt");
  xdo("windowsize " + id + " 320 240");
  xdo("mousemove --window " + id + " 160 200");
  xdo("type 1");
  pause_ms(1000);
  // The item's key box is at (81..101, 207..229) in the picture: (45, 109) at half size.
  xdo("mousemove --window " + id + " 45 109 click 1");
  EXPECT_FALSE(window_of("vlm33").empty()) << read_file(p.dir + "/stderr.txt");
}

struct GeometryCase {
  const char* name;
  const char* given;  // VLM_WINDOW_GEOMETRY for the launcher
  const char* shown;  // its window: "X Y W H" (the screen is 1024 x 768, all of it usable)
};

void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.name; }

class GivenGeometry : public WindowTest, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(GivenGeometry, IsKeptInsideTheUsableArea) {
  const GeometryCase& c = GetParam();
  Program p = start("given", "", c.given);
  ASSERT_FALSE(window_of("vlm30").empty()) << read_file(p.dir + "/stderr.txt");
  EXPECT_EQ(place_of("vlm30"), c.shown);
}

const GeometryCase geometry_cases[] = {
    {"inside", "30 40 700 520 0", "30 40 700 520"},
    {"larger_than_the_screen", "900 700 2000 1500 0", "0 0 1024 768"},
    {"partly_off_the_screen", "800 -50 640 480 0", "384 0 640 480"},
    {"smaller_than_the_picture", "10 10 100 80 0", "10 10 640 480"},
};

INSTANTIATE_TEST_SUITE_P(Window, GivenGeometry, ::testing::ValuesIn(geometry_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A window maximised by the window manager (Xvfb has none: the test does what one would) is
// passed on maximised, with the place and size it had before; every program's window has the
// package's window class.
TEST_F(WindowTest, AMaximisedWindowStaysMaximisedAfterTheHandOver) {
  Program p = start("maximised", "", "10 20 700 520 0");
  const std::string id = window_of("vlm30");
  ASSERT_FALSE(id.empty()) << read_file(p.dir + "/stderr.txt");
  EXPECT_EQ(class_of(id), "velmoran velmoran");
  ASSERT_TRUE(maximise(id));
  xdo("mousemove --window " + id + " 300 300");
  pause_ms(300);
  xdo("type 1");
  pause_ms(500);
  xdo("type 3");
  const std::string next = window_of("vlm33");
  ASSERT_FALSE(next.empty()) << read_file(p.dir + "/stderr.txt");
  EXPECT_EQ(start_environment(p.pid, "VLM_WINDOW_GEOMETRY"), "10 20 700 520 2");
  EXPECT_EQ(atoms_of(next, "_NET_WM_STATE"),
            "_NET_WM_STATE_MAXIMIZED_VERT _NET_WM_STATE_MAXIMIZED_HORZ ");
  EXPECT_EQ(class_of(next), "velmoran velmoran");
}

// [SECTION] Losing the display

TEST_F(WindowTest, LosingTheDisplayEndsWithStatus2AndOneLine) {
  Program p = start("lost", "");
  ASSERT_FALSE(window_of("vlm30").empty()) << read_file(p.dir + "/stderr.txt");
  x_.stop();
  EXPECT_EQ(wait_exit(p), 2);
  EXPECT_EQ(read_file(p.dir + "/stderr.txt"), "vlm30: the connection to the display was lost\n");
}

}  // namespace
