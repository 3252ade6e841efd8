// browser.cpp - the browser back end (a WebAssembly build only): the frame buffer drawn into
// the page's 640 x 480 canvas; keys and mouse from the page's events into the common key queue
// and mouse driver. The page side is browser.js (this file's imports) and the page's runner.
//
// Idle costs nothing: the picture goes to the canvas when the program asks for input and it
// changed, and a program that keeps polling while nothing arrives sleeps until the next event
// (Asyncify unwinds the program to the browser's event loop and rewinds it when an event
// comes). The tick counter is real time, 18.2 ticks a second; a read that finds the same tick
// as the one before sleeps until the next tick, so the menu's flash lasts as in the window.
//
// The page's own keys never reach the program: F12 saves the screen as a PNG, written into the
// current folder as a file like any other, which the page offers as a download. Alt+Enter
// (full screen) is the page's alone.
//
// The page records the session (record.h): the lines go to the page as the program takes its
// events, a screenshot as a "snap" line; the page keeps them across the hand-overs, to share
// the session as a link or to save it as an event script.
//
// Program start: the page and the Node runner have no processes, so execl, the call with which
// the platform replaces the running program, is this file's: it hands the program's file name
// and the environment to the runner, which ends this instance of the module and starts a fresh
// one under the other program's name. That holds for the headless back end under Node too.
//
// Index: [SECTION] State  [SECTION] Showing the picture  [SECTION] Screenshots
//        [SECTION] Recording  [SECTION] Events  [SECTION] The back-end interface
//        [SECTION] Program start
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "backend.h"
#include "record.h"

extern "C" {
// browser.js: the page's side.
int vlm_browser_attach();
void vlm_browser_present(const uint32_t* rgba);
int vlm_browser_next_event(int* event);
// Sleeps for ms milliseconds, or with wait_for_page_event until the page has an event.
void vlm_browser_wait(int ms);
double vlm_browser_now_ms();
void vlm_browser_pointer(int visible);
// A piece of the session's event script.
void vlm_browser_record(const char* text);
int vlm_hand_over(const char* path, char* const* envp, int umask_bits);
int vlm_host_umask();
extern char** environ;
}

namespace platform::detail {

namespace {

// [SECTION] State

constexpr int wait_for_page_event = -1;

// An event as the page queues it: kind, then up to three values.
enum EventKind { ev_char = 1, ev_scan = 2, ev_move = 3, ev_button = 4, ev_screenshot = 5 };
struct PageEvent {
  int kind, a, b, c;  // char: a = Unicode; scan: a = scan code; move: a, b = x, y in pixels;
                      // button: a = index (0 left), b = 1 down, 0 up; c unused
};

struct Browser {
  uint32_t rgba[screen_h_px][screen_w_px];  // the canvas's bytes: R, G, B, A in memory
  int idle_polls;                           // polls in a row that found no event and nothing drawn
  HeldButton<PageEvent> button;             // a button change waiting for mouse_read_presses
  uint32_t last_tick;
  Recorder session;
};

Browser b;

// [SECTION] Showing the picture

void present_if_changed() {
  Screen& s = screen();
  if (!s.dirty) return;
  uint32_t colour[16];
  for (int a = 0; a < 16; ++a) {
    colour[a] = 0xFF000000u | (uint32_t{level8(s.palette[a][2])} << 16) |
                (uint32_t{level8(s.palette[a][1])} << 8) | level8(s.palette[a][0]);
  }
  for (int y = 0; y < screen_h_px; ++y) {
    for (int x = 0; x < screen_w_px; ++x) b.rgba[y][x] = colour[s.px[y][x] & 15];
  }
  s.dirty = false;
  vlm_browser_present(&b.rgba[0][0]);
}

// [SECTION] Screenshots

// The screen as the headless snap writes it, as PROGRAM-YYYYMMDD-HHMMSS.png in the current
// folder (with -2, -3 ... for more than one in a second), where the page finds it as a file
// written and offers it as a download. The screen itself is not touched.
void screenshot() {
  const std::string file = write_screenshot(program_name());
  if (file.empty()) {
    report("cannot save a screenshot: %s", std::strerror(errno));
    return;
  }
  const std::string line = "snap " + file.substr(0, file.size() - 4);
  record_line(b.session, line.c_str());
}

// [SECTION] Recording

bool record_to_page(const char* text) {
  vlm_browser_record(text);
  return true;
}

void record_taken_key(uint16_t code) { record_key(b.session, code); }

// [SECTION] Events

void handle(const PageEvent& e) {
  switch (e.kind) {
    case ev_char:
      if (e.a == '\r' || e.a == '\b' || e.a == 27 || e.a == '\t') {
        push_key(static_cast<char>(e.a));
      } else {
        const int code = e.a < 0x80 ? e.a : cp437_of_unicode(static_cast<char32_t>(e.a));
        if (code >= 32 && code != 127) push_key(static_cast<char>(code));
      }
      break;
    case ev_scan: push_extended_key(e.a); break;
    case ev_move: mouse_moved(e.a, e.b); break;
    case ev_button:
      if (e.a == 0) record_button(b.session, e.b != 0);
      mouse_button(e.a, e.b != 0);
      break;
    case ev_screenshot: screenshot(); break;
    default: break;
  }
}

// Handles the events waiting (HeldButton::drain); true when there was one.
bool drain(InputCall call) {
  return b.button.drain(
      call, [](PageEvent& e) { return vlm_browser_next_event(&e.kind) != 0; },
      [](const PageEvent& e) { return e.kind == ev_button; }, handle);
}

// Sleeps until the page has an event, then handles what is waiting. What arrived counts as
// new for the polls that follow, so that none of them sleeps again before the program has
// read it (a key taken in by a mouse poll is read by the key poll after it).
void wait_for_event(InputCall call) {
  vlm_browser_wait(wait_for_page_event);
  drain(call);
  b.idle_polls = 0;
}

// [SECTION] The back-end interface

void browser_open() {
  if (!vlm_browser_attach()) {
    report("VLM_DISPLAY=browser runs in the web page only.");
    std::fputs(run_headless_hint, stderr);
    std::exit(2);
  }
  b.idle_polls = 0;
  record_start(b.session, record_to_page);
  key_taken = record_taken_key;
  vlm_browser_pointer(input().pointer_level == 0);
  screen().dirty = true;
  present_if_changed();
}

void browser_pump(InputCall call) {
  pump_events(call, b.idle_polls, b.button.waiting, present_if_changed, drain, wait_for_event,
              [] {});
}

constexpr double ms_per_tick = 10000.0 / 182.0;

uint32_t browser_read_ticks() {
  present_if_changed();
  const double now = vlm_browser_now_ms();
  const uint32_t t = static_cast<uint32_t>(now / ms_per_tick);
  if (t == b.last_tick) {
    // Sleep to the next tick, events or not: the browser shows the picture meanwhile.
    const int ms = static_cast<int>((t + 1) * ms_per_tick - now) + 1;
    vlm_browser_wait(ms > 0 ? ms : 1);
  }
  b.last_tick = t;
  return t;
}

void browser_set_pointer_visible(bool visible) { vlm_browser_pointer(visible ? 1 : 0); }

// The page keeps showing the canvas after the end: the last picture drawn goes there.
void browser_close() {
  record_flush(b.session);
  present_if_changed();
}

// The keys held back belong to the recording before the next program's lines.
void browser_before_exec() { record_flush(b.session); }

void browser_nothing() {}

}  // namespace

const Backend browser_backend = {
    browser_open,        browser_pump,    browser_read_ticks, browser_set_pointer_visible,
    browser_before_exec, browser_nothing, browser_close};

}  // namespace platform::detail

// [SECTION] Program start
// A process starts with the file-mode mask of the one that started it (the runner's, or the
// page's 022); Emscripten's own start value masks every permission, so a data file would be
// written unreadable.
namespace {
const mode_t inherited_umask = umask(static_cast<mode_t>(vlm_host_umask()));
}  // namespace

// The platform's program start calls execl(path, name, NULL) with the program's full path,
// after it has checked that the file is there. Returns only when the runner has no such
// program, with errno set as exec would set it.
extern "C" int execl(const char* path, const char* arg0, ...) {
  (void)arg0;
  (void)inherited_umask;
  std::fflush(nullptr);
  const mode_t mask = umask(0);
  umask(mask);
  vlm_hand_over(path, environ, static_cast<int>(mask));
  errno = ENOEXEC;
  return -1;
}
