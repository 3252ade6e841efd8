// backend.h - inside the platform layer: the state shared by the common code (frame buffer,
// palette, key queue, mouse driver) and the small interface each back end implements.
// Included by platform/*.cpp and by the platform's own tests only; never includes <SDL.h>.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform.h"

namespace platform::detail {

// [SECTION] Frame buffer and palette (framebuffer.cpp)
struct Screen {
  uint8_t px[screen_h_px][screen_w_px];  // attribute 0..15 of each pixel
  uint8_t palette[16][3];                // 6-bit levels
  bool dirty;                            // changed since the window last showed it
};
Screen& screen();
// Makes the frame's memory ready before the first drawing (a hint: nothing changes without it).
void prepare_screen();
// The 8-bit value of a 6-bit level: round(v * 255 / 63).
inline uint8_t level8(int v6) { return static_cast<uint8_t>((v6 * 255 + 31) / 63); }

extern const uint8_t font_cp437[256][16];  // font_cp437.cpp (generated)
extern const char32_t unicode_cp437[256];

// [SECTION] Input state (input.cpp): both back ends feed it; the public calls read it.
constexpr int key_queue_size = 64;
struct Input {
  uint16_t keys[key_queue_size];  // queued keys: a character 0..255, or 256 + a scan code
  int key_head, key_count;
  bool mouse_present;              // false with VLM_MOUSE=none
  int x, y;                        // pointer position, pixels
  int buttons;                     // bit 0 left, bit 1 right, bit 2 middle
  int press_count[3];              // presses of each button since its last read
  int press_x[3], press_y[3];      // pointer position at the last press of each button
  int min_x, max_x, min_y, max_y;  // confinement, pixels, inclusive
  int pointer_level;               // the driver's show counter: visible when 0
};
Input& input();
// Key events as they arrive: a one-character key, or an extended key (0, scan code).
void push_key(char c);
void push_extended_key(int scan);
// Called with each key (as in keys[]) when the program takes it from the queue; null unless
// the window back end records the session.
extern void (*key_taken)(uint16_t code);
// Mouse events as they arrive, in screen pixels; clamped to the confinement here.
void mouse_moved(int x, int y);
void mouse_button(int button_index, bool down);  // 0 left, 1 right, 2 middle

// [SECTION] The back-end interface
enum class InputCall { key_read, key_wait, mouse_presses, mouse_state };

// The event loop of a back end with a live event queue (the window, the page): a button
// change is handed to mouse_read_presses, one per call, so that even a quick tap (press and
// release at once) shows the button held to one poll and released to the next, as a menu
// needs; the other calls stop in front of it, and only after a few of them (a loop that never
// reads the presses) take it themselves.
template <class Event>
struct HeldButton {
  Event event;   // a button change waiting for mouse_read_presses
  bool waiting;  // event holds one
  int age;       // other input calls that have passed it by

  // Handles the events waiting: next(e) takes the next one (false when there is none),
  // is_button(e) tells a button change, handle(e) hands an event to the common code. True
  // when there was an event.
  template <class Next, class IsButton, class Handle>
  bool drain(InputCall call, Next next, IsButton is_button, Handle handle) {
    const bool takes_buttons = call == InputCall::mouse_presses || call == InputCall::key_wait;
    if (waiting) {
      if (!takes_buttons && ++age <= 2) return false;
      waiting = false;
      handle(event);
      if (call == InputCall::mouse_presses) return true;
    }
    Event e;
    bool any = false;
    while (next(e)) {
      any = true;
      if (is_button(e) && call != InputCall::key_wait) {
        if (call == InputCall::mouse_presses) {
          handle(e);
        } else {
          event = e;
          waiting = true;
          age = 0;
        }
        return true;
      }
      handle(e);
    }
    return any;
  }
};

// The pump of such a back end: what was drawn is shown (present), the events waiting are
// handled (drain(call), true when there was one); key_wait waits (present, wait(call), tick)
// until a key is there. Another call that finds nothing new, nothing drawn, no button change
// held back and nothing of its own to read (a queued key for key_read, a press not yet counted
// for mouse_presses), for the second poll in a row, waits for the next event instead of
// spinning (mouse_state never waits). tick: the back end's own timed work, also done first.
template <class Present, class Drain, class Wait, class Tick>
void pump_events(InputCall call, int& idle_polls, const bool& button_waiting, Present present,
                 Drain drain, Wait wait, Tick tick) {
  tick();
  const bool drew = screen().dirty;
  present();
  const bool arrived = drain(call);
  if (call == InputCall::key_wait) {
    while (input().key_count == 0) {
      present();
      wait(call);
      tick();
    }
    idle_polls = 0;
    return;
  }
  // A key that came in during an earlier call (a mouse poll's drain) is read by this key_read,
  // not left in the queue until some later event wakes the wait.
  const Input& in = input();
  const bool readable = (call == InputCall::key_read && in.key_count > 0) ||
                        (call == InputCall::mouse_presses &&
                         (in.press_count[0] | in.press_count[1] | in.press_count[2]) != 0);
  if (arrived || drew || button_waiting || readable) {
    idle_polls = 0;
    return;
  }
  if (++idle_polls >= 2 && call != InputCall::mouse_state) wait(call);
}

struct Backend {
  // Starts the back end; on failure prints the reason and ends with status 2.
  void (*open)();
  // Called at the start of every input call, before the common code reads the input state:
  // brings in what has arrived (window) or takes the next event by the delivery rules
  // (headless). For key_wait it returns only when a key is queued (or ends the process).
  void (*pump)(InputCall call);
  uint32_t (*read_ticks)();
  void (*set_pointer_visible)(bool visible);
  // Hand-over: prepares the process image change (environment, window), and undoes it
  // when exec failed.
  void (*before_exec)();
  void (*after_failed_exec)();
  // Finishes the back end's work before the process ends.
  void (*close)();
};

extern const Backend headless_backend;  // headless.cpp
// window_loader.cpp, which loads window_sdl.cpp as a module (module.h); window_none.cpp in a
// build without SDL2.
extern const Backend window_backend;
extern const Backend browser_backend;  // browser.cpp, in a WebAssembly build only

// [SECTION] Messages on standard error (messages.cpp)
// The program's name as command_line() was given it (before that, the executable's name);
// command_line.cpp, and the window module's own.
const char* program_name();
// One line on standard error: the program's name, ": ", the text.
void report(const char* format, ...) __attribute__((format(printf, 1, 2)));
// What a message may quote of the text a user gave (platform.h).
using platform::printable;
// SIGPIPE and SIGXFSZ ignored: a write to a closed pipe or beyond a file-size limit fails with
// its error instead of ending the program. Called by command_line() and platform_open()
// (command_line.cpp).
void ignore_write_signals();

// The last line of every message that no window can be opened.
inline constexpr char run_headless_hint[] =
    "To run without a window, set VLM_DISPLAY=headless and give the input events in a script "
    "file named by VLM_SCRIPT (or on standard input).\n";

// Ends the program at once with status, once the recording is complete, without asking more of
// the back end (the window's display was lost). input.cpp, and the window module's own.
[[noreturn]] void end_now(int status);

// [SECTION] Recording a window session (recording.cpp): VLM_RECORD
// Opens the recording (a new one, or the one the program before this one handed over); ends
// the program with status 2 when it cannot. Without VLM_RECORD nothing is recorded.
void record_open();
// A change of the left button as it reaches the mouse driver, at the driver's pointer position.
void record_button(bool down);
// A screenshot saved as file ("NAME.png"): a snap line.
void record_snap(const std::string& file);
// The session ends here: the recording is complete.
void record_close();
// Hand-over: the recording goes on in the started program; or, when it did not start, here.
void record_before_exec();
void record_after_failed_exec();
// True when a write of the recording failed: the program ends with status 2.
bool recording_failed();

// [SECTION] The programs' folder (input.cpp)
// The folder of the running executable with its trailing '/', where the programs find one
// another and their modules; "" when it is unknown.
std::string program_folder();

}  // namespace platform::detail
