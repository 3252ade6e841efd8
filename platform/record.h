// record.h - inside the platform layer: a session as an event script, in the order the program
// takes its events (the window's VLM_RECORD, the page's shared session). Keys are written when
// the program takes them from the queue, button changes when they reach the mouse driver, each
// press and each release that moved preceded by "move X Y". Pointer motion on its own is not
// written (the programs look at the pointer only at button changes), so that headless delivery,
// which hands a mouse event only to a mouse poll, meets every line where the program polls for
// it. Printable keys in a row become one "type" line. Included by platform/*.cpp only.
#pragma once

#include <cstdint>

namespace platform::detail {

constexpr int max_type_run = 200;  // characters of one recorded "type" line

struct Recorder {
  // Writes a piece of the script; false when it cannot, which ends the recording.
  bool (*write)(const char* text);
  char run[max_type_run * 3 + 1];  // printable keys not yet written, UTF-8
  int run_len;                     // bytes in run
  int run_chars;                   // characters in run
  bool have_pos;                   // a "move" has been written by this program
  int x, y;                        // the pointer position last written
};

// A recording that writes through write (null: none); what the program takes from now on.
void record_start(Recorder& r, bool (*write)(const char* text));
bool recording(const Recorder& r);
// A key as the program takes it (as in Input::keys).
void record_key(Recorder& r, uint16_t code);
// A change of the left button as it reaches the mouse driver, at the driver's pointer position.
void record_button(Recorder& r, bool down);
// A line of its own ("snap NAME", a comment), after the keys held back.
void record_line(Recorder& r, const char* line);
// Writes the printable keys held back (before the program ends or hands over).
void record_flush(Recorder& r);

}  // namespace platform::detail
