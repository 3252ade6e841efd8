// platform_probe.cpp - a tiny program for the hand-over test: reads the event script headless
// and appends what it receives to the file VLM_PROBE_LOG. It starts itself anew
// ("platform_probe.exe") after the key "!", after the key "^" once it has asked for one key more
// (so the next line may have been read but not taken), and when the pointer comes to (99, 99).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform.h"

namespace {

void note(const std::string& line) {
  FILE* f = std::fopen(std::getenv("VLM_PROBE_LOG"), "a");
  if (f == nullptr) std::exit(9);
  std::fprintf(f, "%s\n", line.c_str());
  std::fclose(f);
}

std::string key_note(const std::string& k) {
  std::string s = "K";
  for (const char c : k) s += ' ' + std::to_string(static_cast<unsigned char>(c));
  return s;
}

void start_again() {
  std::string reason;
  platform::start_program("platform_probe.exe", reason);
  note("failed " + reason);
  std::exit(8);
}

}  // namespace

int main() {
  platform::platform_open();
  int present = 0;
  platform::mouse_init(present);
  note("start");
  int last_x, last_y, last_b;
  platform::mouse_read_state(last_x, last_y, last_b);
  for (;;) {
    const std::string k = platform::key_read();
    if (!k.empty()) {
      note(key_note(k));
      if (k == "!") start_again();
      if (k == "^") {
        const std::string more = platform::key_read();
        if (!more.empty()) note(key_note(more));
        start_again();
      }
    }
    int status, count, px, py, x, y, b;
    platform::mouse_read_presses(1, status, count, px, py);
    platform::mouse_read_state(x, y, b);
    if (count > 0 || x != last_x || y != last_y || b != last_b) {
      note("M " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(b) + " " +
           std::to_string(count));
      const bool arrived = (x != last_x || y != last_y) && x == 99 && y == 99;
      last_x = x;
      last_y = y;
      last_b = b;
      if (arrived) start_again();
    }
  }
}
