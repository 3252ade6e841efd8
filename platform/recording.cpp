// recording.cpp - the recording of a window session (VLM_RECORD=FILE): the event script of the
// session (record.h, which the page's recording shares) written to FILE.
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
#include "record.h"

namespace platform::detail {

namespace {

constexpr int reader_wait_ms = 1000;
constexpr const char* resume_var = "VLM_RECORD_RESUME";

struct Recording {
  bool opened;  // record_open has been here
  bool on;      // recording into file
  bool failed;  // a write failed (here or in a program before this one)
  OutFile file;
  std::string path;  // VLM_RECORD as given, for messages
  Recorder events;
};

Recording r;

void stop_recording(const FileError& e) {
  report("cannot write the recording %s: %s; recording stops (status 2 at the end)",
         printable(r.path).c_str(), e.reason.c_str());
  discard_file(r.file);
  r.on = false;
  r.failed = true;
}

// A piece of the script, written at once (so that a reader sees it as it happens); false when
// it cannot be, which stops the recording.
bool write_piece(const char* text) {
  if (!r.on) return false;
  FileError e;
  if (write_data(r.file, text, std::strlen(text), e)) return true;
  stop_recording(e);
  return false;
}

// The key_taken hook: a key as the program takes it.
void taken_key(uint16_t code) { record_key(r.events, code); }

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
  record_start(r.events, write_piece);
  key_taken = taken_key;
  if (!handed.empty()) {
    record_line(r.events, (std::string("# ") + program_name() + " starts").c_str());
    return;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  record_line(
      r.events,
      (std::string("# VELMORAN session recorded by ") + program_name() + " on " + stamp).c_str());
  record_line(r.events, (std::string("# replay: VLM_DISPLAY=headless") +
                         (input().mouse_present ? "" : " VLM_MOUSE=none") + " VLM_SCRIPT=" + path +
                         " " + program_name())
                            .c_str());
}

void record_button(bool down) { record_button(r.events, down); }

void record_snap(const std::string& file) {
  record_line(r.events, ("snap " + file.substr(0, file.rfind('.'))).c_str());
}

void record_close() {
  if (!r.on) return;
  record_flush(r.events);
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
  record_flush(r.events);
  std::string value = std::to_string(static_cast<long>(getpid())) + " " + (r.failed ? "1" : "0");
  if (r.on) value += " " + handover_text(r.file);
  setenv(resume_var, value.c_str(), 1);
}

void record_after_failed_exec() { unsetenv(resume_var); }

bool recording_failed() { return r.failed; }

}  // namespace platform::detail
