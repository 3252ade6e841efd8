// event_script_fuzz.cpp - libFuzzer target: the event-script reader of the headless back end,
// in process, against the reference reading in script_reference.h. The fuzz input is a whole
// script. A small driver polls keys and the mouse in turn as a menu does, and notes each key,
// each change of the mouse and each snapshot (or, for half of the inputs, waits for each key as
// line input does, and notes it with the mouse as it stands then); that record, the exit status (3
// at the end, 2 for a refused line) and the message naming the line must match the reference. At
// points chosen from the input, the driver hands the script over as a program start does (the
// reader's position through VLM_SCRIPT_RESUME into a fresh reader, from a file or from standard
// input): the record must not change.
//
// The reader has no entry point of its own, so this file compiles the back end's source into
// itself, with the process end, the snapshot writers and standard error redirected into the
// harness. It relies on the back end's internal names (the state record h, the pump, the
// hand-over calls).
#include <sys/mman.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "script_reference.h"

// Standard error of the back end goes into a buffer, the process end back into the driver. Its
// messages (platform::detail::report, "PROGRAM: text") go into the same buffer.
FILE* fuzz_script_err = nullptr;
#undef stderr
#define stderr fuzz_script_err
#define report fuzz_report
#define platform_exit fuzz_platform_exit
#define write_png fuzz_write_png
#define write_text_dump fuzz_write_text_dump
#define headless_backend fuzz_headless_backend
// glibc's setenv keeps every value it was ever given, and millions of hand-overs would pile them
// up: the resume variable goes into one buffer of the harness instead.
int fuzz_setenv(const char* name, const char* value, int overwrite);
#define setenv fuzz_setenv
#include "headless.cpp"
#undef setenv
#undef headless_backend
#undef write_text_dump
#undef write_png
#undef platform_exit
#undef report
#undef stderr  // the harness's own messages go to the real standard error

void platform::detail::fuzz_report(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::fprintf(fuzz_script_err, "%s: ", program_name());
  std::vfprintf(fuzz_script_err, format, args);
  std::fputc('\n', fuzz_script_err);
  va_end(args);
}

namespace {

using fuzz_ref::Seen;
namespace pd = platform::detail;

std::jmp_buf exit_jump;
int exit_status = -1;
std::vector<Seen> seen;
char err_text[4096];
int script_fd = -1;

void fail_run(const char* what, const std::string& detail) {
  std::fprintf(stderr, "event script: %s\n%s\n", what, detail.c_str());
  std::abort();
}

std::string describe(const Seen& s) {
  char b[96];
  switch (s.kind) {
    case Seen::a_key:
      std::snprintf(b, sizeof b, "key %d (mouse %d %d buttons %d presses %d)", s.key, s.x, s.y,
                    s.buttons, s.presses);
      break;
    case Seen::a_mouse_change:
      std::snprintf(b, sizeof b, "mouse %d %d buttons %d presses %d", s.x, s.y, s.buttons,
                    s.presses);
      break;
    case Seen::a_snapshot: return "snap " + s.name;
  }
  return b;
}

void reset_input() {
  pd::Input& in = pd::input();
  in = pd::Input{};
  in.mouse_present = true;
  in.max_x = platform::screen_w_px - 1;
  in.max_y = platform::screen_h_px - 1;
  in.pointer_level = -1;
}

// The program start: the reader's position leaves in the environment, a fresh reader takes it.
void hand_over(bool from_file) {
  pd::headless_before_exec();
  const pd::Input before = pd::input();
  pd::h = pd::Headless{};
  pd::h.fd = script_fd;
  pd::h.path = from_file ? "fuzz-script" : nullptr;
  reset_input();
  // A script file is opened anew by the started program; standard input goes on where it is.
  if (from_file) lseek(script_fd, 0, SEEK_SET);
  pd::take_resume();
  const pd::Input& after = pd::input();
  if (after.x != before.x || after.y != before.y || after.buttons != before.buttons) {
    fail_run("the hand-over lost the mouse", "");
  }
  if (std::getenv("VLM_SCRIPT_RESUME") != nullptr) fail_run("VLM_SCRIPT_RESUME was left set", "");
}

// One poll of the mouse as mouse_read_presses makes it; notes what a program could see change.
void poll_mouse(int& x, int& y, int& b) {
  pd::headless_pump(pd::InputCall::mouse_presses);
  pd::Input& in = pd::input();
  const int presses = in.press_count[0];
  in.press_count[0] = 0;
  if (presses > 1) fail_run("one event counted more than one press", "");
  if (in.x != x || in.y != y || (in.buttons & 7) != b || presses > 0) {
    x = in.x;
    y = in.y;
    b = in.buttons & 7;
    seen.push_back(Seen{Seen::a_mouse_change, 0, x, y, b, presses, ""});
  }
}

// A hand-over after some of the events, chosen from the input.
void maybe_hand_over(uint32_t seed, uint32_t& taken) {
  ++taken;
  const uint32_t mix = (seed ^ (taken * 0x9E3779B9u)) * 0x85EBCA6Bu;
  if ((mix >> 27) == 0) hand_over((mix >> 20) & 1);
}

// A menu: polls keys and the mouse in turn, noting every change.
void drive_menu(uint32_t seed) {
  int x = 0, y = 0, b = 0;
  uint32_t taken = 0;
  auto after_event = [&] { maybe_hand_over(seed, taken); };
  // Each round takes at least one event, and a script of 4096 bytes holds fewer than 5000.
  for (int round = 0; round < 20000; ++round) {
    pd::headless_pump(pd::InputCall::key_read);
    pd::Input& in = pd::input();
    if (in.key_count > 0) {
      const uint16_t code = in.keys[in.key_head];
      in.key_head = (in.key_head + 1) % pd::key_queue_size;
      --in.key_count;
      seen.push_back(Seen{Seen::a_key, code, 0, 0, 0, 0, ""});
    }
    if (pd::h.idle_polls == 0) after_event();
    poll_mouse(x, y, b);
    if (pd::h.idle_polls == 0) after_event();
  }
  fail_run("the script never ended", "");
}

// Line input: waits for each key, the mouse events before it applied on the way; notes each key
// with the mouse as it stands then and the presses counted since the last key.
void drive_line_input(uint32_t seed) {
  uint32_t taken = 0;
  for (int round = 0; round < 20000; ++round) {
    pd::headless_pump(pd::InputCall::key_wait);
    pd::Input& in = pd::input();
    if (in.key_count == 0) fail_run("a key wait came back without a key", "");
    const uint16_t code = in.keys[in.key_head];
    in.key_head = (in.key_head + 1) % pd::key_queue_size;
    --in.key_count;
    seen.push_back(Seen{Seen::a_key, code, in.x, in.y, in.buttons & 7, in.press_count[0], ""});
    in.press_count[0] = 0;
    maybe_hand_over(seed, taken);
  }
  fail_run("the script never ended", "");
}

// The reference's record as line input sees it, ending with the mouse as the run left it.
std::vector<Seen> as_line_input(const std::vector<Seen>& all) {
  std::vector<Seen> out;
  int x = 0, y = 0, b = 0, presses = 0;
  for (const Seen& e : all) {
    if (e.kind == Seen::a_mouse_change) {
      x = e.x;
      y = e.y;
      b = e.buttons;
      presses += e.presses;
    } else if (e.kind == Seen::a_key) {
      out.push_back(Seen{Seen::a_key, e.key, x, y, b, presses, ""});
      presses = 0;
    } else {
      out.push_back(e);
    }
  }
  out.push_back(Seen{Seen::a_mouse_change, 0, x, y, b, presses, ""});
  return out;
}

}  // namespace

int fuzz_setenv(const char* name, const char* value, int overwrite) {
  static char resume[4096];
  const std::string entry = std::string(name) + "=" + value;
  if (std::strcmp(name, "VLM_SCRIPT_RESUME") != 0 || entry.size() >= sizeof resume) {
    return setenv(name, value, overwrite);
  }
  unsetenv(name);
  std::memcpy(resume, entry.c_str(), entry.size() + 1);
  return putenv(resume);
}

namespace platform {

void fuzz_platform_exit(int status) {
  exit_status = status;
  std::longjmp(exit_jump, 1);
}

bool fuzz_write_png(const std::string& path, std::string&) {
  // "./NAME.png": VLM_SNAP_DIR is unset here.
  if (path.size() < 6 || path.compare(0, 2, "./") != 0 ||
      path.compare(path.size() - 4, 4, ".png") != 0) {
    fail_run("a snapshot outside the snapshot folder", path);
  }
  seen.push_back(Seen{Seen::a_snapshot, 0, 0, 0, 0, 0, path.substr(2, path.size() - 6)});
  return true;
}

bool fuzz_write_text_dump(const std::string& path, std::string&) {
  if (path != "./" + seen.back().name + ".txt") fail_run("the text dump has another name", path);
  return true;
}

}  // namespace platform

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  unsetenv("VLM_SNAP_DIR");
  unsetenv("VLM_SCRIPT_RESUME");
  script_fd = memfd_create("fuzz-script", 0);
  fuzz_script_err = fmemopen(err_text, sizeof err_text - 1, "w");
  if (script_fd < 0 || fuzz_script_err == nullptr) std::abort();
  setvbuf(fuzz_script_err, nullptr, _IONBF, 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string script(reinterpret_cast<const char*>(data), size);
  if (ftruncate(script_fd, 0) != 0 ||
      pwrite(script_fd, data, size, 0) != static_cast<ssize_t>(size) ||
      lseek(script_fd, 0, SEEK_SET) != 0) {
    std::abort();
  }
  uint32_t seed = 2166136261u;
  for (size_t i = 0; i < size; ++i) seed = (seed ^ data[i]) * 16777619u;

  pd::h = pd::Headless{};
  pd::h.fd = script_fd;
  pd::h.path = (seed & 1) ? "fuzz-script" : nullptr;
  reset_input();
  seen.clear();
  exit_status = -1;
  std::memset(err_text, 0, sizeof err_text);
  rewind(fuzz_script_err);
  const bool line_input = (seed >> 1) & 1;
  if (setjmp(exit_jump) == 0) {
    if (line_input)
      drive_line_input(seed);
    else
      drive_menu(seed);
  }

  fuzz_ref::ScriptVerdict want = fuzz_ref::reference_script(script, platform::cp437_of_unicode);
  if (line_input) {
    const pd::Input& in = pd::input();
    seen.push_back(
        Seen{Seen::a_mouse_change, 0, in.x, in.y, in.buttons & 7, in.press_count[0], ""});
    want.seen = as_line_input(want.seen);
  }
  std::string detail;
  const size_t n = seen.size() > want.seen.size() ? seen.size() : want.seen.size();
  for (size_t i = 0; i < n; ++i) {
    const std::string got = i < seen.size() ? describe(seen[i]) : "-";
    const std::string exp = i < want.seen.size() ? describe(want.seen[i]) : "-";
    if (got != exp) {
      detail = "event " + std::to_string(i) + ": back end " + got + ", reference " + exp;
      break;
    }
  }
  if (!detail.empty()) fail_run("the events differ", detail);
  if (exit_status != want.status) {
    fail_run("the exit status differs", "back end " + std::to_string(exit_status) + ", reference " +
                                            std::to_string(want.status) + ": " + err_text);
  }
  const std::string program = std::string(pd::program_name()) + ": ";
  if (want.status == 3 && err_text != program + "input script ended\n") {
    fail_run("the end of the script is not reported as such", err_text);
  }
  if (want.status == 2) {
    const std::string head = program + "input script line " + std::to_string(want.bad_line) + ": ";
    if (std::strncmp(err_text, head.c_str(), head.size()) != 0) {
      fail_run("the message does not name the refused line", head + " expected, got: " + err_text);
    }
  }
  unsetenv("VLM_SCRIPT_RESUME");
  return 0;
}
