// window_sdl.cpp - the window back end: the frame buffer in an SDL2 window, scaled by a whole
// factor with nearest-neighbour sampling and letter-boxed; keys and mouse from SDL events into
// the common key queue and mouse driver. The only file that includes <SDL.h>. Built into the
// module window.so with window_sdl_module.cpp, which answers its platform calls (module.h).
//
// Idle costs nothing: the picture is shown when the program asks for input and it changed, and
// a program that keeps polling while nothing arrives is held in SDL_WaitEventTimeout until the
// next event. The tick counter is real time, 18.2 ticks a second; a read that finds the same
// tick as the one before sleeps a millisecond, so a wait on ticks does not spin.
//
// The window's own keys never reach the program: F12 and Print Screen save the screen as a PNG
// in the current folder, Alt+Enter switches full screen. The hand-over passes the window's place,
// size and full-screen state to the started program in VLM_WINDOW_GEOMETRY ("X Y W H F").
//
// Recording (VLM_RECORD=FILE): every event the program takes is written as a line of the event
// script, in the order the program took it: keys when the program takes them from the queue,
// button changes when they reach the mouse driver, each press and each release that moved
// preceded by "move X Y". Pointer motion on its own is not written (the programs look at the
// pointer only at button changes), so that headless delivery, which hands a mouse event only to
// a mouse poll, meets every line where the program polls for it. Printable keys in a row become
// one "type" line; a screenshot becomes a "snap" line. The first program creates the file; a
// started program finds its own process id in VLM_RECORD_RESUME and appends.
//
// Index: [SECTION] State  [SECTION] Showing the picture  [SECTION] Recording
//        [SECTION] Screenshots and the title  [SECTION] Full screen and the window's place
//        [SECTION] Events  [SECTION] The back-end interface
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "backend.h"

namespace platform::detail {

namespace {

// [SECTION] State

constexpr int block_ms = 500;
constexpr Uint64 title_note_ms = 4000;  // how long the title names a saved screenshot
constexpr int max_type_run = 200;       // characters of one recorded "type" line
constexpr const char* geometry_var = "VLM_WINDOW_GEOMETRY";
constexpr const char* record_resume_var = "VLM_RECORD_RESUME";

struct Recorder {
  FILE* file;                      // null when not recording
  char run[max_type_run * 3 + 1];  // printable keys not yet written, UTF-8
  int run_len;                     // bytes in run
  int run_chars;                   // characters in run
  bool have_pos;                   // a "move" has been written in this process
  int x, y;                        // the pointer position last written
};

struct Geometry {
  int x, y, width, height;  // the window's place and size when not full screen
  bool full_screen;
};

struct Window {
  SDL_Window* window;
  SDL_Renderer* renderer;
  SDL_Texture* texture;
  uint32_t argb[screen_h_px][screen_w_px];
  int idle_polls;  // polls in a row that found no event and nothing drawn
  SDL_Event held;  // a button change waiting for mouse_read_presses
  bool has_held;
  int held_age;  // other input calls that have passed it by
  uint32_t last_tick;
  char title[64];      // the program's name
  Uint64 title_until;  // when the title goes back to the name; 0 while it shows the name
  Geometry windowed;   // where the window goes back to from full screen
  bool full_screen;    // what was last asked for: SDL's flag can lag or be reset by a window
                       // manager that does not confirm the state, so it is not asked back
  Recorder rec;
};

Window w;

// [SECTION] Showing the picture

// The whole factor and the letter-box offset of the picture in the renderer's output.
void placement(int& factor, int& ox, int& oy, int& out_w, int& out_h) {
  if (SDL_GetRendererOutputSize(w.renderer, &out_w, &out_h) != 0) {
    out_w = screen_w_px;
    out_h = screen_h_px;
  }
  factor = out_w / screen_w_px < out_h / screen_h_px ? out_w / screen_w_px : out_h / screen_h_px;
  if (factor < 1) factor = 1;
  ox = (out_w - screen_w_px * factor) / 2;
  oy = (out_h - screen_h_px * factor) / 2;
}

void render() {
  int factor, ox, oy, out_w, out_h;
  placement(factor, ox, oy, out_w, out_h);
  const SDL_Rect dst = {ox, oy, screen_w_px * factor, screen_h_px * factor};
  SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
  SDL_RenderClear(w.renderer);
  SDL_RenderCopy(w.renderer, w.texture, nullptr, &dst);
  SDL_RenderPresent(w.renderer);
}

void present_if_changed() {
  Screen& s = screen();
  if (!s.dirty) return;
  uint32_t colour[16];
  for (int a = 0; a < 16; ++a) {
    colour[a] = 0xFF000000u | (uint32_t{level8(s.palette[a][0])} << 16) |
                (uint32_t{level8(s.palette[a][1])} << 8) | level8(s.palette[a][2]);
  }
  for (int y = 0; y < screen_h_px; ++y) {
    for (int x = 0; x < screen_w_px; ++x) w.argb[y][x] = colour[s.px[y][x] & 15];
  }
  SDL_UpdateTexture(w.texture, nullptr, w.argb, screen_w_px * 4);
  s.dirty = false;
  render();
}

// [SECTION] Recording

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

void record_write(const char* text) {
  Recorder& r = w.rec;
  if (r.file == nullptr) return;
  if (std::fputs(text, r.file) < 0 || std::fflush(r.file) != 0) {
    std::fprintf(stderr, "cannot write the recording: %s; recording stops\n", std::strerror(errno));
    std::fclose(r.file);
    r.file = nullptr;
  }
}

// Writes the printable keys held back. Blanks at the end of the run are written as
// "key space" lines, so that no line of the script ends in a blank an editor might drop.
void record_flush_run() {
  Recorder& r = w.rec;
  if (r.run_len <= 0) return;
  int len = r.run_len, spaces = 0;
  while (len > 0 && r.run[len - 1] == ' ') --len, ++spaces;
  r.run[len] = '\0';
  r.run_len = r.run_chars = 0;
  if (len > 0) {
    record_write("type ");
    record_write(r.run);
    record_write("\n");
  }
  for (int i = 0; i < spaces; ++i) record_write("key space\n");
}

void record_line(const char* line) {
  if (w.rec.file == nullptr) return;
  record_flush_run();
  record_write(line);
  record_write("\n");
}

// The key_taken hook: a key as the program takes it.
void record_key(uint16_t code) {
  Recorder& r = w.rec;
  if (r.file == nullptr) return;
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
    if (++r.run_chars == max_type_run) record_flush_run();
    return;
  }
  for (const KeyLine& k : key_lines) {
    if (k.code == code) return record_line(k.line);
  }
}

// A change of the left button as it reaches the mouse driver, at the driver's pointer position.
void record_button(bool down) {
  Recorder& r = w.rec;
  const Input& in = input();
  if (r.file == nullptr || !in.mouse_present) return;
  if (down || !r.have_pos || in.x != r.x || in.y != r.y) {
    char line[40];
    std::snprintf(line, sizeof line, "move %d %d", in.x, in.y);
    record_line(line);
    r.have_pos = true;
    r.x = in.x;
    r.y = in.y;
  }
  record_line(down ? "press" : "release");
}

// Opens VLM_RECORD: a new file for the first program, the same file continued after a hand-over.
void record_open() {
  const char* path = std::getenv("VLM_RECORD");
  if (path == nullptr || path[0] == '\0' || w.rec.file != nullptr) return;
  const char* resume = std::getenv(record_resume_var);
  const bool continued = resume != nullptr && std::atol(resume) == static_cast<long>(getpid());
  unsetenv(record_resume_var);
  w.rec.file = std::fopen(path, continued ? "ae" : "we");
  if (w.rec.file == nullptr) {
    std::fprintf(stderr, "cannot record the session in %s: %s\n", path, std::strerror(errno));
    platform_exit(2);
  }
  key_taken = record_key;
  char line[256];
  if (continued) {
    std::snprintf(line, sizeof line, "# %s starts", w.title);
    record_line(line);
    return;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::snprintf(line, sizeof line, "# VELMORAN session recorded by %s on %s", w.title, stamp);
  record_line(line);
  std::snprintf(line, sizeof line, "# replay: VLM_DISPLAY=headless%s VLM_SCRIPT=%s %s",
                input().mouse_present ? "" : " VLM_MOUSE=none", path, w.title);
  record_line(line);
}

void record_close() {
  if (w.rec.file == nullptr) return;
  record_flush_run();
  std::fclose(w.rec.file);
  w.rec.file = nullptr;
  key_taken = nullptr;
}

// [SECTION] Screenshots and the title

void show_title_note(const char* note) {
  char title[320];
  std::snprintf(title, sizeof title, "%s - %s", w.title, note);
  SDL_SetWindowTitle(w.window, title);
  w.title_until = SDL_GetTicks64() + title_note_ms;
}

void restore_title_when_due() {
  if (w.title_until != 0 && SDL_GetTicks64() >= w.title_until) {
    SDL_SetWindowTitle(w.window, w.title);
    w.title_until = 0;
  }
}

// The screen as the headless snap writes it, as PROGRAM-YYYYMMDD-HHMMSS.png in the current
// folder (with -2, -3 ... for more than one in a second). The screen itself is not touched.
void screenshot() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  char base[128], file[140];
  for (int n = 1; n <= 99; ++n) {
    if (n == 1) {
      std::snprintf(base, sizeof base, "%s-%s", w.title, stamp);
    } else {
      std::snprintf(base, sizeof base, "%s-%s-%d", w.title, stamp, n);
    }
    std::snprintf(file, sizeof file, "%s.png", base);
    if (access(file, F_OK) != 0) break;
  }
  char note[200];
  if (write_png(file)) {
    std::snprintf(note, sizeof note, "saved %s", file);
    char line[160];
    std::snprintf(line, sizeof line, "snap %s", base);
    record_line(line);
  } else {
    std::snprintf(note, sizeof note, "cannot save %s: %s", file, std::strerror(errno));
  }
  show_title_note(note);
}

// [SECTION] Full screen and the window's place

bool is_full_screen() { return w.full_screen; }

// The place is that of the window's frame, where a window manager puts a new window that asks
// for a position; the size is that of the picture area.
void remember_windowed_place() {
  int top = 0, left = 0;
  if (SDL_GetWindowBordersSize(w.window, &top, &left, nullptr, nullptr) != 0) top = left = 0;
  SDL_GetWindowPosition(w.window, &w.windowed.x, &w.windowed.y);
  w.windowed.x -= left;
  w.windowed.y -= top;
  SDL_GetWindowSize(w.window, &w.windowed.width, &w.windowed.height);
}

// SDL puts the window back where it was before full screen; its size is set again, since a
// window that opened in full screen would otherwise keep the size of the display.
void toggle_full_screen() {
  const bool full = is_full_screen();
  if (!full) remember_windowed_place();
  SDL_SetWindowFullscreen(w.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  w.full_screen = !full;
  if (full) SDL_SetWindowSize(w.window, w.windowed.width, w.windowed.height);
  render();
}

// Reads VLM_WINDOW_GEOMETRY ("X Y W H F"). False when unset or not five whole numbers.
bool geometry_from_environment(Geometry& g) {
  const char* v = std::getenv(geometry_var);
  int full = 0, used = 0;
  if (v == nullptr ||
      std::sscanf(v, "%d %d %d %d %d %n", &g.x, &g.y, &g.width, &g.height, &full, &used) != 5 ||
      v[used] != '\0' || (full != 0 && full != 1)) {
    return false;
  }
  if (g.width < screen_w_px) g.width = screen_w_px;
  if (g.height < screen_h_px) g.height = screen_h_px;
  g.full_screen = full == 1;
  return true;
}

void geometry_to_environment() {
  if (w.window == nullptr) return;
  const bool full = is_full_screen();
  if (!full) remember_windowed_place();
  // Without a window manager the window can be made smaller than the picture; it opens again
  // at the picture's size.
  const int width = w.windowed.width < screen_w_px ? screen_w_px : w.windowed.width;
  const int height = w.windowed.height < screen_h_px ? screen_h_px : w.windowed.height;
  char value[80];
  std::snprintf(value, sizeof value, "%d %d %d %d %d", w.windowed.x, w.windowed.y, width, height,
                full ? 1 : 0);
  setenv(geometry_var, value, 1);
}

// [SECTION] Events

// A window position (in window coordinates) as a screen pixel.
void map_pointer(int wx, int wy, int& x, int& y) {
  int factor, ox, oy, out_w, out_h;
  placement(factor, ox, oy, out_w, out_h);
  int win_w = out_w, win_h = out_h;
  SDL_GetWindowSize(w.window, &win_w, &win_h);
  const long long px = win_w > 0 ? static_cast<long long>(wx) * out_w / win_w : wx;
  const long long py = win_h > 0 ? static_cast<long long>(wy) * out_h / win_h : wy;
  const long long sx = px - ox, sy = py - oy;
  x = static_cast<int>(sx < 0 ? -1 : sx / factor);
  y = static_cast<int>(sy < 0 ? -1 : sy / factor);
}

int scan_of(SDL_Keycode sym, bool num_lock) {
  switch (sym) {
    case SDLK_UP: return 72;
    case SDLK_DOWN: return 80;
    case SDLK_LEFT: return 75;
    case SDLK_RIGHT: return 77;
    case SDLK_HOME: return 71;
    case SDLK_END: return 79;
    case SDLK_PAGEUP: return 73;
    case SDLK_PAGEDOWN: return 81;
    case SDLK_INSERT: return 82;
    case SDLK_DELETE: return 83;
    case SDLK_F11: return 133;
    default: break;  // F12 is the window's screenshot key
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F10) return 59 + static_cast<int>(sym - SDLK_F1);
  if (num_lock) return 0;
  switch (sym) {  // the keypad without Num Lock
    case SDLK_KP_8: return 72;
    case SDLK_KP_2: return 80;
    case SDLK_KP_4: return 75;
    case SDLK_KP_6: return 77;
    case SDLK_KP_7: return 71;
    case SDLK_KP_1: return 79;
    case SDLK_KP_9: return 73;
    case SDLK_KP_3: return 81;
    case SDLK_KP_0: return 82;
    case SDLK_KP_PERIOD: return 83;
    default: return 0;
  }
}

void key_down(const SDL_KeyboardEvent& k) {
  const SDL_Keycode sym = k.keysym.sym;
  if (sym == SDLK_F12 || sym == SDLK_PRINTSCREEN) {
    if (k.repeat == 0) screenshot();
    return;
  }
  if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (k.keysym.mod & KMOD_ALT) != 0) {
    if (k.repeat == 0) toggle_full_screen();
    return;
  }
  switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return push_key('\r');
    case SDLK_BACKSPACE: return push_key('\b');
    case SDLK_ESCAPE: return push_key('\x1b');
    case SDLK_TAB: return push_key('\t');
    default: break;
  }
  const int scan = scan_of(k.keysym.sym, (k.keysym.mod & KMOD_NUM) != 0);
  if (scan != 0) push_extended_key(scan);
}

// Typed characters arrive as UTF-8 text; each becomes its code-page-437 key.
void text_input(const char* s) {
  for (int i = 0; s[i] != '\0';) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const int extra = c < 0x80 ? 0 : ((c & 0xE0) == 0xC0 ? 1 : ((c & 0xF0) == 0xE0 ? 2 : 3));
    char32_t u = extra == 0 ? c : (c & (0x3F >> extra));
    ++i;
    for (int k = 0; k < extra && s[i] != '\0'; ++k, ++i) {
      u = (u << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    }
    const int code = u < 0x80 ? static_cast<int>(u) : cp437_of_unicode(u);
    if (code >= 32 && code != 127) push_key(static_cast<char>(code));
  }
}

int button_index(Uint8 b) {
  return b == SDL_BUTTON_LEFT ? 0 : (b == SDL_BUTTON_RIGHT ? 1 : (b == SDL_BUTTON_MIDDLE ? 2 : -1));
}

void handle(const SDL_Event& e) {
  int x, y;
  switch (e.type) {
    case SDL_QUIT: platform_exit(0);
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
          e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        render();
      }
      break;
    case SDL_KEYDOWN: key_down(e.key); break;
    case SDL_TEXTINPUT: text_input(e.text.text); break;
    case SDL_MOUSEMOTION:
      map_pointer(e.motion.x, e.motion.y, x, y);
      mouse_moved(x, y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      map_pointer(e.button.x, e.button.y, x, y);
      mouse_moved(x, y);
      if (button_index(e.button.button) == 0) record_button(e.type == SDL_MOUSEBUTTONDOWN);
      mouse_button(button_index(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
      break;
    default: break;
  }
}

bool is_button(const SDL_Event& e) {
  return e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP;
}

// Handles the events waiting. A button change is handed to mouse_read_presses, one per call,
// so that even a quick tap (press and release at once) shows the button held to one poll and
// released to the next, as a menu needs; the other calls stop in front of it, and only after a
// few of them (a loop that never reads the presses) take it themselves. True when there was
// an event.
bool drain(InputCall call) {
  const bool takes_buttons = call == InputCall::mouse_presses || call == InputCall::key_wait;
  if (w.has_held) {
    if (!takes_buttons && ++w.held_age <= 2) return false;
    w.has_held = false;
    handle(w.held);
    if (call == InputCall::mouse_presses) return true;
  }
  SDL_Event e;
  bool any = false;
  while (SDL_PollEvent(&e)) {
    any = true;
    if (is_button(e) && call != InputCall::key_wait) {
      if (call == InputCall::mouse_presses) {
        handle(e);
      } else {
        w.held = e;
        w.has_held = true;
        w.held_age = 0;
      }
      return true;
    }
    handle(e);
  }
  return any;
}

// Sleeps until an event arrives (or the time-out), then handles what is waiting.
void wait_for_event(InputCall call) {
  if (SDL_WaitEventTimeout(nullptr, block_ms)) drain(call);
}

// [SECTION] The back-end interface

[[noreturn]] void no_window(const char* what) {
  std::fprintf(stderr, "No window can be opened (%s: %s).\n%s", what, SDL_GetError(),
               run_headless_hint);
  SDL_Quit();
  std::exit(2);
}

void window_open() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) no_window("no display");
  // Without a display SDL falls back to drivers that show nothing; unless one was asked for by
  // name (SDL_VIDEODRIVER), that is no display either.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (std::getenv("SDL_VIDEODRIVER") == nullptr && driver != nullptr &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    SDL_SetError("only the %s video driver is available", driver);
    no_window("no display");
  }
  if (w.title[0] == '\0') {
    char self[512];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = '\0';
    const char* base = std::strrchr(self, '/');
    std::snprintf(w.title, sizeof w.title, "%s", base != nullptr ? base + 1 : "vlm");
  }
  // Where the last program's window was, or centred at the largest whole factor that fits.
  Geometry g{};
  if (geometry_from_environment(g)) {
    unsetenv(geometry_var);
  } else {
    int factor = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      const int fx = usable.w / screen_w_px, fy = (usable.h - 48) / screen_h_px;
      factor = fx < fy ? fx : fy;
      if (factor < 1) factor = 1;
    }
    g = Geometry{static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED),
                 screen_w_px * factor, screen_h_px * factor, false};
  }
  w.window =
      SDL_CreateWindow(w.title, g.x, g.y, g.width, g.height,
                       SDL_WINDOW_RESIZABLE | (g.full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (w.window == nullptr) no_window("the window");
  w.full_screen = g.full_screen;
  if (g.full_screen) {
    w.windowed = g;
  } else {
    remember_windowed_place();
  }
  SDL_SetWindowMinimumSize(w.window, screen_w_px, screen_h_px);
  w.renderer = SDL_CreateRenderer(w.window, -1, 0);
  if (w.renderer == nullptr) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
  if (w.renderer == nullptr) no_window("the renderer");
  w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                screen_w_px, screen_h_px);
  if (w.texture == nullptr) no_window("the texture");
  SDL_ShowCursor(input().pointer_level == 0 ? SDL_ENABLE : SDL_DISABLE);
  SDL_StartTextInput();
  w.idle_polls = 0;
  w.title_until = 0;
  screen().dirty = true;
  present_if_changed();
  record_open();
}

void window_pump(InputCall call) {
  restore_title_when_due();
  const bool drew = screen().dirty;
  present_if_changed();
  const bool arrived = drain(call);
  if (call == InputCall::key_wait) {
    while (input().key_count == 0) {
      present_if_changed();
      wait_for_event(call);
      restore_title_when_due();
    }
    w.idle_polls = 0;
    return;
  }
  if (arrived || drew || w.has_held) {
    w.idle_polls = 0;
    return;
  }
  // Nothing new for a whole poll before this one: wait for the next event instead of spinning.
  if (++w.idle_polls >= 2 && call != InputCall::mouse_state) wait_for_event(call);
}

uint32_t window_read_ticks() {
  present_if_changed();
  const uint32_t t = static_cast<uint32_t>(SDL_GetTicks64() * 182 / 10000);
  if (t == w.last_tick) SDL_Delay(1);
  w.last_tick = t;
  return t;
}

void window_set_pointer_visible(bool visible) {
  if (w.window != nullptr) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void destroy_window() {
  if (w.texture != nullptr) SDL_DestroyTexture(w.texture);
  if (w.renderer != nullptr) SDL_DestroyRenderer(w.renderer);
  if (w.window != nullptr) SDL_DestroyWindow(w.window);
  w.texture = nullptr;
  w.renderer = nullptr;
  w.window = nullptr;
  SDL_Quit();
}

void window_close() {
  record_close();
  destroy_window();
}

// The started program opens its window in the same place and continues the recording.
void window_before_exec() {
  geometry_to_environment();
  if (w.rec.file != nullptr) {
    record_flush_run();
    char pid[24];
    std::snprintf(pid, sizeof pid, "%ld", static_cast<long>(getpid()));
    setenv(record_resume_var, pid, 1);
  }
  destroy_window();
}

void window_after_failed_exec() {
  unsetenv(record_resume_var);
  window_open();
}

}  // namespace

const Backend window_backend = {window_open,        window_pump,
                                window_read_ticks,  window_set_pointer_visible,
                                window_before_exec, window_after_failed_exec,
                                window_close};

}  // namespace platform::detail
