// startup_bench.cpp - whole-process timings of the programs, beside a C program that does
// nothing, all in one run: the median wall time from spawn to exit of
//   empty        empty_program, the floor of any process start on this machine
//   --version    vlm30 --version, and vlmcalc --version (the batch calculator)
//   quit         vlm30 headless on quit_session.txt: the title screen, then Quit
//   typical      vlm30 headless on sessions/tfdesign.script: launcher, transfer-function
//                program, G(z) from G(s), closed-loop step response, data file, quit
// for every folder of programs named (say main's build and this one's), with the runs of all
// commands interleaved in a new order each turn, so that the machine's load falls alike on each.
// With octave-cli on the PATH also sessions/tfdesign.m (the same job in GNU Octave) and the ratio
// to the session. Then the shared libraries each mode maps, read from /proc/PID/maps: headless
// stopped at its first prompt, headless after a snapshot, and (with DISPLAY set) a window at its
// first menu. Never run by CI; a timing, not a test.
//   startup_bench [--runs N] [--octave-runs N] [BIN_DIR...]   (default: this program's folder)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef VLM_BENCH_DIR
#error "VLM_BENCH_DIR must name the folder of the session scripts"
#endif

extern char** environ;

namespace fs = std::filesystem;

namespace {

// [SECTION] Running a process

struct Command {
  std::string label;
  std::vector<std::string> argv;
  std::vector<std::string> env;  // added to this program's environment
  std::vector<double> ms;        // one wall time per run
};

std::vector<std::string> environment_with(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.rfind("VLM_", 0) != 0) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

// Starts the command (a bare name is looked up on the PATH) with standard input from stdin_fd
// (or /dev/null when -1) and its output thrown away; its process id.
pid_t spawn(Command& c, int stdin_fd = -1) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdin_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, stdin_fd, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = c.argv, env = environment_with(c.env);
  std::vector<char*> argp = pointers(args), envp = pointers(env);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The wall time of one run in milliseconds; exits the bench when the command fails.
double time_run(Command& c) {
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = spawn(c);
  int status = -1;
  if (pid > 0) waitpid(pid, &status, 0);
  const auto t1 = std::chrono::steady_clock::now();
  if (pid <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "startup_bench: %s did not end with status 0\n", c.label.c_str());
    std::exit(1);
  }
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// [SECTION] Libraries mapped

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The shared objects in the process's memory map, by file name.
std::set<std::string> mapped_libraries(pid_t pid) {
  std::set<std::string> libs;
  std::istringstream maps(read_file("/proc/" + std::to_string(pid) + "/maps"));
  for (std::string line; std::getline(maps, line);) {
    const size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string name = fs::path(line.substr(slash)).filename().string();
    if (name.find(".so") != std::string::npos) libs.insert(name);
  }
  return libs;
}

// True once the process sleeps in a read of its standard input: it waits for the next line.
bool waits_on_stdin(pid_t pid) {
  const std::string call = read_file("/proc/" + std::to_string(pid) + "/syscall");
  return call.rfind(std::to_string(SYS_read) + " 0x0 ", 0) == 0;
}

void wait_until(const std::function<bool()>& done) {
  for (int t = 0; t < 1000 && !done(); ++t)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

std::string names(const std::set<std::string>& libs) {
  std::string s;
  for (const std::string& l : libs) s += (s.empty() ? "" : " ") + l;
  return s;
}

void report_libraries(const std::string& bin, const std::string& snap_dir) {
  // Headless, the script on a pipe: at the first prompt, then after a snapshot.
  Command headless{
      "headless", {bin + "/vlm30"}, {"VLM_DISPLAY=headless", "VLM_SNAP_DIR=" + snap_dir}, {}};
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  const pid_t pid = spawn(headless, fds[0]);
  close(fds[0]);
  wait_until([&] { return waits_on_stdin(pid); });
  const std::set<std::string> at_prompt = mapped_libraries(pid);
  const char snap[] = "snap prompt\ntype x\n";
  if (write(fds[1], snap, sizeof snap - 1) < 0) return;
  wait_until([&] { return fs::exists(snap_dir + "/prompt.txt") && waits_on_stdin(pid); });
  const std::set<std::string> after_snap = mapped_libraries(pid);
  close(fds[1]);
  waitpid(pid, nullptr, 0);
  std::printf("  headless at the first prompt: %2zu  %s\n", at_prompt.size(),
              names(at_prompt).c_str());
  std::printf("  headless after a snapshot:    %2zu  %s\n", after_snap.size(),
              names(after_snap).c_str());
  if (std::getenv("DISPLAY") == nullptr) {
    std::printf("  window: DISPLAY is not set (run under xvfb-run to count)\n");
    return;
  }
  // A window: at its title screen, once the map has not changed for half a second.
  Command window{"window", {bin + "/vlm30"}, {}, {}};
  const pid_t wpid = spawn(window);
  std::set<std::string> libs, last;
  int stable = 0;
  for (int t = 0; t < 200 && stable < 10; ++t) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    libs = mapped_libraries(wpid);
    stable = libs == last && !libs.empty() ? stable + 1 : 0;
    last = libs;
  }
  kill(wpid, SIGTERM);
  waitpid(wpid, nullptr, 0);
  std::printf("  window at its first menu:     %2zu  %s\n", libs.size(), names(libs).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 101, octave_runs = 11;
  std::vector<std::string> bins;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--octave-runs") == 0 && i + 1 < argc) {
      octave_runs = std::atoi(argv[++i]);
    } else {
      bins.push_back(fs::absolute(argv[i]).string());
    }
  }
  const std::string self_dir = fs::canonical("/proc/self/exe").parent_path().string();
  if (bins.empty()) bins.push_back(self_dir);
  const std::string scripts = VLM_BENCH_DIR;
  const fs::path work = fs::temp_directory_path() / ("startup_bench." + std::to_string(getpid()));
  fs::create_directories(work);
  fs::current_path(work);

  std::vector<Command> commands;
  commands.push_back({"empty C program", {self_dir + "/empty_program"}, {}, {}});
  for (const std::string& bin : bins) {
    commands.push_back({bin + ": vlm30 --version", {bin + "/vlm30", "--version"}, {}, {}});
    commands.push_back({bin + ": vlmcalc --version", {bin + "/vlmcalc", "--version"}, {}, {}});
    commands.push_back({bin + ": quit at once",
                        {bin + "/vlm30"},
                        {"VLM_DISPLAY=headless", "VLM_SCRIPT=" + scripts + "/quit_session.txt"},
                        {}});
    commands.push_back(
        {bin + ": typical session",
         {bin + "/vlm30"},
         {"VLM_DISPLAY=headless", "VLM_SCRIPT=" + scripts + "/sessions/tfdesign.script"},
         {}});
  }
  // A few runs of each to warm the caches, then the timed runs in turns, each turn in an order
  // of its own: a command that always ran after a certain other one would share its traces.
  for (int r = 0; r < 5; ++r) {
    for (Command& c : commands) time_run(c);
  }
  std::vector<size_t> order(commands.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::mt19937 shuffle(17);
  for (int r = 0; r < runs; ++r) {
    std::shuffle(order.begin(), order.end(), shuffle);
    for (const size_t i : order) commands[i].ms.push_back(time_run(commands[i]));
  }
  const double empty = median(commands[0].ms);
  std::printf("Median wall time from start to exit, %d runs each, in shuffled turns:\n", runs);
  for (const Command& c : commands) {
    const double m = median(c.ms);
    std::printf("  %-60s %8.3f ms  %6.2f x empty\n", c.label.c_str(), m, m / empty);
  }
  const size_t records =
      std::count(std::istreambuf_iterator<char>(std::ifstream("step.txt").rdbuf()),
                 std::istreambuf_iterator<char>(), '\n');
  std::printf("  (the typical session's data file step.txt: %zu records)\n", records);

  if (std::system("command -v octave-cli >/dev/null 2>&1") == 0 && octave_runs > 0) {
    Command octave{"octave-cli sessions/tfdesign.m",
                   {"octave-cli", "--no-gui", "--quiet", scripts + "/sessions/tfdesign.m"},
                   {},
                   {}};
    for (int r = 0; r < octave_runs; ++r) octave.ms.push_back(time_run(octave));
    const double m = median(octave.ms);
    std::printf("  %-60s %8.3f ms (%d runs)\n", octave.label.c_str(), m, octave_runs);
    for (const Command& c : commands) {
      if (c.label.find("typical") != std::string::npos) {
        std::printf("  octave / %-51s %8.1f x\n", c.label.c_str(), m / median(c.ms));
      }
    }
  } else {
    std::printf("  (octave-cli is not on the PATH: no comparison with GNU Octave)\n");
  }

  std::printf("Shared libraries mapped (from /proc/PID/maps):\n");
  for (const std::string& bin : bins) {
    std::printf(" %s\n", bin.c_str());
    const std::string snaps = (work / "snaps").string();
    fs::create_directories(snaps);
    report_libraries(bin, snaps);
    fs::remove_all(snaps);
  }
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(work);
  return 0;
}
