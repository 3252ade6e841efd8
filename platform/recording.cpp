// recording.cpp - the recording of a window session (VLM_RECORD=FILE): every event the program
// takes, written as a line of the event script in the order the program took it: keys when the
// program takes them from the queue, button changes when they reach the mouse driver, each press
// and each release that moved preceded by "move X Y". Pointer motion on its own is not written
// (the programs look at the pointer only at button changes), so that headless delivery, which
// hands a mouse event only to a mouse poll, meets every line where the program polls for it.
// Printable keys in a row become one "type" line; a screenshot becomes a "snap" line.
//
// The file is written by the one writer of named files (platform_files.h): a temporary file
// beside it that the started programs of a hand-over go on writing (the descriptors pass in
// VLM_RECORD_RESUME with the process id, which exec keeps) and that the last program renames
// over the target when the session ends; a FIFO or a device in place, where a reader that takes
// nothing for a second fails the recording rather than freezing the window. A failure is
// reported at once, the recording stops (a temporary file is removed, the target stays as it
// was), the session goes on, and the program ends with status 2 (recording_failed); so do the
// programs it starts.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "backend.h"
#include "platform_files.h"

namespace platform::detail {

namespace {

constexpr int max_type_run = 200;  // characters of one recorded "type" line
constexpr int reader_wait_ms = 1000;
constexpr const char* resume_var = "VLM_RECORD_RESUME";

struct Recorder {
  bool opened;  // record_open has been here
  bool on;      // recording into file
  bool failed;  // a write failed (here or in a program before this one)
  OutFile file;
  std::string path;                // VLM_RECORD as given, for messages
  char run[max_type_run * 3 + 1];  // printable keys not yet written, UTF-8
  int run_len;                     // bytes in run
  int run_chars;                   // characters in run
  bool have_pos;                   // a "move" has been written in this process
  int x, y;                        // the pointer position last written
};

Recorder r;

struct KeyLine {
  uint16_t code;  // as in Input::keys
  const char* line;
};
const KeyLine key_lines[] = {
    {'\r', "enter"},        {'\b', "key backspace"}, {27, "key escape"},
    {'\t', "key tab"},      {256 + 72, "key up"},    {256 + 80, "key down"},
    {256 + 75, "key left"}, {256 + 77, "key right"}, {256 + 71, "key home"},
    {256 + 79, "key end"},  {256 + 73, "key pgup"},  {256 + 81, "key pgdn"},
    {256 + 82, "key ins"},  {256 + 83, "key del"},   {256 + 59, "key f1"},
    {256 + 60, "key f2"},   {256 + 61, "key f3"},    {256 + 62, "key f4"},
    {256 + 63, "key f5"},   {256 + 64, "key f6"},    {256 + 65, "key f7"},
    {256 + 66, "key f8"},   {256 + 67, "key f9"},    {256 + 68, "key f10"},
    {256 + 133, "key f11"}, {256 + 134, "key f12"},
};

void stop_recording(const FileError& e) {
  report("cannot write the recording %s: %s; recording stops (status 2 at the end)",
         printable(r.path).c_str(), e.reason.c_str());
  discard_file(r.file);
  r.on = false;
  r.failed = true;
}

// One line of the script, written at once (so a reader sees it as it happens).
void write_line(const std::string& line) {
  if (!r.on) return;
  const std::string text = line + "\n";
  FileError e;
  if (!write_data(r.file, text.data(), text.size(), e)) stop_recording(e);
}

// Writes the printable keys held back. Blanks at the end of the run are written as
// "key space" lines, so that no line of the script ends in a blank an editor might drop.
void flush_run() {
  if (r.run_len <= 0) return;
  int len = r.run_len, spaces = 0;
  while (len > 0 && r.run[len - 1] == ' ') --len, ++spaces;
  const std::string typed(r.run, static_cast<size_t>(len));
  r.run_len = r.run_chars = 0;
  if (len > 0) write_line("type " + typed);
  for (int i = 0; i < spaces; ++i) write_line("key space");
}

void record_line(const std::string& line) {
  if (!r.on) return;
  flush_run();
  write_line(line);
}

// The key_taken hook: a key as the program takes it.
void record_key(uint16_t code) {
  if (!r.on) return;
  if (code >= 32 && code < 256 && code != 127) {
    const char32_t u = unicode_of_cp437(static_cast<unsigned char>(code));
    char* o = r.run + r.run_len;
    if (u < 0x80) {
      *o++ = static_cast<char>(u);
    } else if (u < 0x800) {
      *o++ = static_cast<char>(0xC0 | (u >> 6));
      *o++ = static_cast<char>(0x80 | (u & 0x3F));
    } else {
      *o++ = static_cast<char>(0xE0 | (u >> 12));
      *o++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (u & 0x3F));
    }
    r.run_len = static_cast<int>(o - r.run);
    if (++r.run_chars == max_type_run) flush_run();
    return;
  }
  for (const KeyLine& k : key_lines) {
    if (k.code == code) return record_line(k.line);
  }
}

}  // namespace

void record_open() {
  const char* path = std::getenv("VLM_RECORD");
  if (path == nullptr || path[0] == '\0' || r.opened) return;
  r.opened = true;
  r.path = path;
  const char* resume = std::getenv(resume_var);
  std::string handed;
  if (resume != nullptr) {
    long pid = 0;
    int failed = 0, used = 0;
    if (std::sscanf(resume, "%ld %d %n", &pid, &failed, &used) == 2 &&
        pid == static_cast<long>(getpid())) {
      r.failed = failed != 0;
      handed = resume + used;
      if (r.failed) {
        unsetenv(resume_var);
        return;
      }
    }
  }
  unsetenv(resume_var);
  r.file = OutFile{};
  r.file.wait_limit_ms = reader_wait_ms;
  FileError e;
  if (!handed.empty()) {
    if (!take_over(handed, r.file)) {
      report("cannot go on with the recording %s from the program before", printable(path).c_str());
      platform_exit(2);
    }
  } else if (!open_file(path, r.file, e)) {
    report("cannot record the session in %s: %s", printable(path).c_str(), e.reason.c_str());
    platform_exit(2);
  }
  r.on = true;
  key_taken = record_key;
  if (!handed.empty()) {
    record_line(std::string("# ") + program_name() + " starts");
    return;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  record_line(std::string("# VELMORAN session recorded by ") + program_name() + " on " + stamp);
  record_line(std::string("# replay: VLM_DISPLAY=headless") +
              (input().mouse_present ? "" : " VLM_MOUSE=none") + " VLM_SCRIPT=" + path + " " +
              program_name());
}

void record_button(bool down) {
  const Input& in = input();
  if (!r.on || !in.mouse_present) return;
  if (down || !r.have_pos || in.x != r.x || in.y != r.y) {
    record_line("move " + std::to_string(in.x) + " " + std::to_string(in.y));
    r.have_pos = true;
    r.x = in.x;
    r.y = in.y;
  }
  record_line(down ? "press" : "release");
}

void record_snap(const std::string& file) {
  const size_t dot = file.rfind('.');
  record_line("snap " + file.substr(0, dot));
}

void record_close() {
  if (!r.on) return;
  flush_run();
  key_taken = nullptr;
  if (!r.on) return;  // the last lines failed
  r.on = false;
  FileError e;
  if (!finish_file(r.file, e)) {
    report("cannot write the recording %s: %s", printable(r.path).c_str(), e.reason.c_str());
    r.failed = true;
  }
}

void record_before_exec() {
  if (!r.on && !r.failed) return;
  flush_run();
  std::string value = std::to_string(static_cast<long>(getpid())) + " " + (r.failed ? "1" : "0");
  if (r.on) value += " " + handover_text(r.file);
  setenv(resume_var, value.c_str(), 1);
}

void record_after_failed_exec() { unsetenv(resume_var); }

bool recording_failed() { return r.failed; }

}  // namespace platform::detail
