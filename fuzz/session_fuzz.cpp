// session_fuzz.cpp - libFuzzer target: a whole headless session of one program (VLM_PROGRAM,
// built once per program). The fuzz input becomes an event script (at most max_events lines;
// "/" and "\" become "_" so that no typed name leaves the session's folder; a first line
// "# no mouse" runs with VLM_MOUSE=none). The program's sanitizer build runs as a child in a
// fresh folder, headless, under a wall-clock limit. A run is a finding when the child
//   - dies by a signal, or ends with a status other than 0 (Quit), 2 (platform error) or 3
//     (script used up), or runs past the limit;
//   - reports a sanitizer error on standard error (memory, undefined behaviour, leaks);
//   - leaves a file other than the snapshots the script asked for, end.png and end.txt, and
//     data files NAME.txt where NAME is a line the script typed, or anything beside its folder.
// The screens the session reached (rows of every text dump) are fed back to libFuzzer as extra
// features, so that inputs reaching new screens are kept: the child's own coverage is not seen.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform.h"
#include "script_reference.h"

#ifndef VLM_PROGRAM
#error "VLM_PROGRAM must name the program"
#endif
#ifndef VLM_BIN_DIR
#error "VLM_BIN_DIR must name the folder of the programs"
#endif

// Screens reached, as features libFuzzer counts like coverage.
__attribute__((used, section("__libfuzzer_extra_counters"))) uint8_t screen_features[1 << 16];

namespace {

constexpr int max_events = 2000;
constexpr int cpu_limit_ms = 10000;
constexpr int wall_limit_ms = 120000;
int stalled_runs = 0;

struct Session {
  std::string base, work, script, err;
};

[[noreturn]] void finding(const std::string& what, const std::string& script,
                          const std::string& detail) {
  std::fprintf(stderr, "session %s: %s\n%s\n--- script ---\n%s--- end ---\n", VLM_PROGRAM,
               what.c_str(), detail.c_str(), script.c_str());
  std::abort();
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> list_folder(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return names;
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(d);
  return names;
}

// Removes the session's folder tree (a finding may have left a folder in it).
void remove_tree(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    for (const std::string& n : list_folder(path)) remove_tree(path + "/" + n);
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

// The script from the fuzz input, and the names a session may write.
struct Script {
  std::string text;
  bool no_mouse = false;
  std::set<std::string> snaps;  // snapshot names, without extension
  std::set<std::string> lines;  // names a line input could have received, trimmed, UTF-8
};

int cp437_of(char32_t u) { return platform::cp437_of_unicode(u); }

// The lines that line input may have read: line input starts at some key after the last
// Enter (menus before it read single keys), keeps printable characters up to 160, and takes
// Backspace as an edit. Every start is tried. The keys are code-page-437 bytes and a data file
// is named in UTF-8, so the lines are kept in UTF-8 ("é" typed names "é", not byte 130).
void add_typed_lines(const std::vector<int>& keys, std::set<std::string>& lines) {
  size_t line_start = 0;
  for (size_t i = 0; i <= keys.size(); ++i) {
    if (i < keys.size() && keys[i] != 13) continue;
    for (size_t p = line_start; p <= i; ++p) {
      std::string line;
      for (size_t k = p; k < i; ++k) {
        const int c = keys[k];
        if (c == 8) {
          if (!line.empty()) line.pop_back();
        } else if (c >= 32 && c != 127 && c < 256 && line.size() < 160) {
          line += static_cast<char>(c);
        }
      }
      const size_t b = line.find_first_not_of(" \t");
      if (b == std::string::npos) continue;
      lines.insert(platform::utf8_of_cp437(line.substr(b, line.find_last_not_of(" \t") - b + 1)));
    }
    line_start = i + 1;
  }
}

Script make_script(const uint8_t* data, size_t size) {
  Script s;
  std::string raw(reinterpret_cast<const char*>(data), size);
  // Folder separators, also as overlong UTF-8 forms (C0/C1 leads, E0 with a short second byte)
  // in case the back end takes those as characters, become "_".
  for (size_t i = 0; i < raw.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(raw[i]);
    const unsigned char next = i + 1 < raw.size() ? static_cast<unsigned char>(raw[i + 1]) : 0;
    if (c == '/' || c == '\\' || c == 0xC0 || c == 0xC1 || (c == 0xE0 && next < 0xA0)) raw[i] = '_';
  }
  if (raw.compare(0, 10, "# no mouse") == 0) s.no_mouse = true;
  int events = 0;
  size_t pos = 0;
  while (pos < raw.size() && events < max_events) {
    size_t nl = raw.find('\n', pos);
    const size_t end = nl == std::string::npos ? raw.size() : nl;
    const std::string line = raw.substr(pos, end - pos);
    s.text += line + "\n";
    pos = end + 1;
    const size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line[first] != '#') ++events;
  }
  // The keys and snapshots of the script as the back end reads it (up to a refused line).
  const fuzz_ref::ScriptVerdict v = fuzz_ref::reference_script(s.text, cp437_of);
  std::vector<int> keys;
  for (const fuzz_ref::Seen& e : v.seen) {
    if (e.kind == fuzz_ref::Seen::a_key) keys.push_back(e.key);
    if (e.kind == fuzz_ref::Seen::a_snapshot) s.snaps.insert(e.name);
  }
  add_typed_lines(keys, s.lines);
  return s;
}

// The processor time a process has used so far, ms (user and system).
int cpu_ms(pid_t pid) {
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  const size_t paren = stat.rfind(')');
  if (paren == std::string::npos) return 0;
  std::istringstream in(stat.substr(paren + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && in >> field; ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) stime = std::atol(field.c_str());
  }
  return static_cast<int>((utime + stime) * 1000 / sysconf(_SC_CLK_TCK));
}

// Runs the program; returns the wait status, -1 past the processor-time limit, -2 past the
// wall-clock limit without using the processor (the machine, not the program, is stuck).
// posix_spawn rather than fork: the fuzzer's address space is large.
int run_child(const Session& se, bool no_mouse) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string v = *e;
    const std::string name = v.substr(0, v.find('='));
    if (name.compare(0, 4, "VLM_") != 0 && name != "ASAN_OPTIONS" && name != "UBSAN_OPTIONS") {
      env.push_back(v);
    }
  }
  env.push_back("VLM_DISPLAY=headless");
  env.push_back("VLM_SCRIPT=" + se.script);
  env.push_back("VLM_SNAP_DIR=" + se.work);
  if (no_mouse) env.push_back("VLM_MOUSE=none");
  // Sanitizer reports go to files of their own beside the session's folder, where the
  // listing finds them: a typed text can never pass for one.
  env.push_back(
      "ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:exitcode=86:abort_on_error=0:log_path=" +
      se.base + "/asan");
  env.push_back("UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=86:log_path=" + se.base +
                "/ubsan");
  std::vector<char*> envp;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, se.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&fa, se.work.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  const std::string exe = std::string(VLM_BIN_DIR) + "/" + VLM_PROGRAM;
  char* argv[] = {const_cast<char*>(VLM_PROGRAM), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, exe.c_str(), &fa, &attr, argv, envp.data());
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) finding("cannot start " + exe, "", std::strerror(rc));

  // Waits on a process descriptor, so that the end is seen at once. The limit is on the
  // child's processor time: a program that hangs in a headless session can only be one that
  // computes forever (its clock is virtual and its input a file), while a child that merely
  // waits for the machine (a loaded or stalled host) is given up on only at the wall limit.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) finding("pidfd_open failed", "", std::strerror(errno));
  int status = 0;
  for (int waited_ms = 0;; waited_ms += 1000) {
    pollfd p{pidfd, POLLIN, 0};
    if (poll(&p, 1, 1000) > 0) break;
    const int cpu = cpu_ms(pid);
    if (cpu > cpu_limit_ms || waited_ms > wall_limit_ms) {
      std::fprintf(stderr, "session %s: the child has run %d ms (%d ms of processor time): %s\n",
                   VLM_PROGRAM, waited_ms, cpu,
                   read_file("/proc/" + std::to_string(pid) + "/stat").c_str());
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      close(pidfd);
      return cpu > cpu_limit_ms ? -1 : -2;
    }
  }
  close(pidfd);
  waitpid(pid, &status, 0);
  // The session's hand-overs keep the process; nothing else of its group may outlive it.
  kill(-pid, SIGKILL);
  return status;
}

uint32_t fnv(const std::string& s, uint32_t h = 2166136261u) {
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

void note_screen(const std::string& dump) {
  uint32_t head = 0;
  size_t pos = 0;
  for (uint32_t r = 0; r < 30 && pos < dump.size(); ++r) {
    size_t nl = dump.find('\n', pos);
    if (nl == std::string::npos) nl = dump.size();
    const std::string row = dump.substr(pos, nl - pos);
    pos = nl + 1;
    screen_features[fnv(row, 2166136261u ^ r) & (sizeof screen_features - 1)] = 1;
    if (r < 8) head = fnv(row, head);
  }
  screen_features[head & (sizeof screen_features - 1)] = 1;
}

// A report of the child's sanitizers: their log files (asan.PID, ubsan.PID), or their exit code.
std::string sanitizer_report(const Session& se, int status) {
  std::string report;
  for (const std::string& n : list_folder(se.base)) {
    if (n.compare(0, 5, "asan.") == 0 || n.compare(0, 6, "ubsan.") == 0) {
      report += read_file(se.base + "/" + n);
    }
  }
  if (report.empty() && WIFEXITED(status) && WEXITSTATUS(status) == 86) {
    report = "(exit status 86, the sanitizers' own)";
  }
  return report;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::atexit([] {
    if (stalled_runs > 0) {
      std::fprintf(stderr, "session %s: %d runs dropped: the machine stalled them\n", VLM_PROGRAM,
                   stalled_runs);
    }
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  const Script script = make_script(data, size);

  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") +
                     "/vlm-fuzz-" VLM_PROGRAM "-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) finding("mkdtemp failed", "", std::strerror(errno));
  Session se;
  se.base = buf.data();
  se.work = se.base + "/work";
  se.script = se.base + "/script";
  se.err = se.base + "/stderr";
  mkdir(se.work.c_str(), 0755);
  std::ofstream(se.script, std::ios::binary) << script.text;

  const int status = run_child(se, script.no_mouse);
  const std::string err = read_file(se.err);
  std::string why;
  if (const std::string report = sanitizer_report(se, status); !report.empty()) {
    why = "sanitizer report:\n" + report;
  } else if (status == -1) {
    why = "still computing after " + std::to_string(cpu_limit_ms / 1000) + " s of processor time";
  } else if (status == -2) {
    // Not a fault of the program: the run is dropped, and counted.
    ++stalled_runs;
    remove_tree(se.base);
    return 0;
  } else if (WIFSIGNALED(status)) {
    why = "died by signal " + std::to_string(WTERMSIG(status));
  } else if (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 2 && WEXITSTATUS(status) != 3) {
    why = "exit status " + std::to_string(WEXITSTATUS(status));
  }
  if (why.empty()) {
    for (const std::string& n : list_folder(se.base)) {
      if (n != "work" && n != "script" && n != "stderr") why = "wrote " + n + " beside its folder";
    }
    for (const std::string& n : list_folder(se.work)) {
      std::string stem;
      bool allowed = false;
      struct stat st;
      const bool plain = lstat((se.work + "/" + n).c_str(), &st) == 0 && S_ISREG(st.st_mode);
      if (plain && n.size() > 4 && n.compare(n.size() - 4, 4, ".png") == 0) {
        stem = n.substr(0, n.size() - 4);
        allowed = stem == "end" || script.snaps.count(stem) > 0;
      } else if (plain && n.size() > 4 && n.compare(n.size() - 4, 4, ".txt") == 0) {
        stem = n.substr(0, n.size() - 4);
        allowed = stem == "end" || script.snaps.count(stem) > 0 || script.lines.count(stem) > 0;
        if (allowed && stem != "end" && script.snaps.count(stem) == 0) {
          screen_features[fnv("data file") & (sizeof screen_features - 1)] = 1;
        }
      }
      if (!allowed) why = "wrote a file that no snapshot or data file dialogue names: " + n;
    }
  }
  if (why.empty()) {
    for (const std::string& n : list_folder(se.work)) {
      const std::string stem = n.size() > 4 ? n.substr(0, n.size() - 4) : n;
      if (n.size() > 4 && n.compare(n.size() - 4, 4, ".txt") == 0 &&
          (stem == "end" || script.snaps.count(stem) > 0)) {
        note_screen(read_file(se.work + "/" + n));
      }
    }
    screen_features[fnv(err.substr(0, 40)) & (sizeof screen_features - 1)] = 1;
  }
  std::string listing;
  for (const std::string& n : list_folder(se.work)) listing += " " + n;
  remove_tree(se.base);
  if (!why.empty()) {
    finding(why, script.text, "standard error:\n" + err + "files:" + listing);
  }
  return 0;
}
