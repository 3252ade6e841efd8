// window_sdl.cpp - the window back end: the frame buffer in an SDL2 window, scaled by a whole
// factor with nearest-neighbour sampling and letter-boxed (scaled down, never cropped, in a
// window smaller than the picture); keys and mouse from SDL events into the common key queue
// and mouse driver. The only file that includes <SDL.h>. Built into the module window.so with
// window_sdl_module.cpp, which answers its platform calls (module.h).
//
// The window: titled with the package and the program ("VELMORAN 3.0 — utilities"), of one
// window class for all four programs ("velmoran", which the desktop entry names), at least
// the picture's size where the screen's usable area allows it. Opening it, SDL and the
// libraries below it say nothing on standard error: without a display the message is ours.
// A lost connection to the X display ends the program with status 2 and one line.
//
// Idle costs nothing: the picture is shown when the program asks for input and it changed, and
// a program that keeps polling while nothing arrives is held in SDL_WaitEventTimeout until the
// next event. The tick counter is real time, 18.2 ticks a second; a read that finds the same
// tick as the one before sleeps a millisecond, so a wait on ticks does not spin.
//
// The window's own keys never reach the program: F12 and Print Screen save the screen as a PNG
// in the current folder, Alt+Enter switches full screen. The hand-over passes the window's place
// and size (as it is when neither full screen nor maximised) and its state (F: 0 normal, 1 full
// screen, 2 maximised) to the started program in VLM_WINDOW_GEOMETRY ("X Y W H F"); a place
// given there is kept inside the screen's usable area.
//
// Recording (VLM_RECORD=FILE) is the program's (recording.cpp): it sees the keys as the
// program takes them, the button changes as they reach the mouse driver and the screenshots.
//
// Index: [SECTION] State  [SECTION] Showing the picture  [SECTION] Screenshots and the title
//        [SECTION] Full screen and the window's place  [SECTION] Events
//        [SECTION] The back-end interface
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backend.h"

namespace platform::detail {

namespace {

// [SECTION] State

constexpr int block_ms = 500;
constexpr Uint64 title_note_ms = 4000;  // how long the title names a saved screenshot
constexpr const char* geometry_var = "VLM_WINDOW_GEOMETRY";

struct Geometry {
  int x, y, width, height;  // the window's place and size when neither full screen nor maximised
  bool full_screen;
  bool maximised;
};

// The few calls of Xlib (SDL's, loaded by it) that the window makes itself: found when the
// window opens on an X display, null otherwise.
struct Xlib {
  Atom (*intern_atom)(Display*, const char*, int);
  int (*get_window_property)(Display*, ::Window, Atom, long, long, int, Atom, Atom*, int*,
                             unsigned long*, unsigned long*, unsigned char**);
  int (*free)(void*);
};

struct Window {
  SDL_Window* window;
  SDL_Renderer* renderer;
  SDL_Texture* texture;
  uint32_t argb[screen_h_px][screen_w_px];
  int idle_polls;                // polls in a row that found no event and nothing drawn
  HeldButton<SDL_Event> button;  // a button change waiting for mouse_read_presses
  uint32_t last_tick;
  char title[128];     // the window's title
  Uint64 title_until;  // when the title goes back to the name; 0 while it shows the name
  Geometry windowed;   // where the window goes back to from full screen or from maximised
  bool full_screen;    // what was last asked for: SDL's flag can lag or be reset by a window
                       // manager that does not confirm the state, so it is not asked back
  Xlib xlib;
};

Window w;

// [SECTION] Showing the picture

// Where the picture goes in the renderer's output (out_w x out_h): the largest whole factor
// that fits, centred; in an output smaller than the picture, the largest size of the picture's
// shape that fits (so it is scaled down, never cropped).
SDL_Rect placement(int& out_w, int& out_h) {
  if (SDL_GetRendererOutputSize(w.renderer, &out_w, &out_h) != 0) {
    out_w = screen_w_px;
    out_h = screen_h_px;
  }
  const int factor =
      out_w / screen_w_px < out_h / screen_h_px ? out_w / screen_w_px : out_h / screen_h_px;
  int width = screen_w_px * factor, height = screen_h_px * factor;
  if (factor < 1) {
    width = out_w;
    height = out_w * screen_h_px / screen_w_px;
    if (height > out_h) {
      height = out_h;
      width = out_h * screen_w_px / screen_h_px;
    }
    if (width < 1) width = 1;
    if (height < 1) height = 1;
  }
  return SDL_Rect{(out_w - width) / 2, (out_h - height) / 2, width, height};
}

void render() {
  int out_w, out_h;
  const SDL_Rect dst = placement(out_w, out_h);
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

// [SECTION] Screenshots and the title

void show_title_note(const char* note) {
  char title[512];
  std::snprintf(title, sizeof title, "%s (%s)", w.title, note);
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
// folder (with -2, -3 ... for more than one in a second): write_screenshot, which the recording
// sees too. The screen itself is not touched.
void screenshot() {
  const std::string file = write_screenshot(program_name());
  char note[320];
  if (!file.empty()) {
    std::snprintf(note, sizeof note, "saved %s", file.c_str());
  } else {
    std::snprintf(note, sizeof note, "cannot save a screenshot here: %s", std::strerror(errno));
  }
  show_title_note(note);
}

// The title of the program's window: the package and the program.
void make_title() {
  struct Title {
    const char* program;
    const char* what;
  };
  static const Title titles[] = {{"vlm30", "launcher"},
                                 {"vlm37", "transfer-function design"},
                                 {"vlm36", "state-variable design"},
                                 {"vlm33", "utilities"}};
  const char* program = program_name();
  const char* what = program;
  for (const Title& t : titles) {
    if (std::strcmp(t.program, program) == 0) what = t.what;
  }
  std::snprintf(w.title, sizeof w.title, "VELMORAN 3.0 \u2014 %s", what);
}

// [SECTION] Full screen and the window's place

bool is_full_screen() { return w.full_screen; }

// On X11 the window manager's word: both maximised states in the window's _NET_WM_STATE.
// SDL (2.26) does not follow that property once the window is up, so it is read here. False
// in known when it cannot be read (no X display).
bool x11_maximised(bool& known) {
  known = false;
  if (w.xlib.get_window_property == nullptr) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(w.window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* d = info.info.x11.display;
  const Atom state = w.xlib.intern_atom(d, "_NET_WM_STATE", 0);
  const Atom vert = w.xlib.intern_atom(d, "_NET_WM_STATE_MAXIMIZED_VERT", 0);
  const Atom horz = w.xlib.intern_atom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", 0);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (w.xlib.get_window_property(d, info.info.x11.window, state, 0, 64, 0, XA_ATOM, &type, &format,
                                 &count, &after, &data) != 0) {
    return false;
  }
  known = true;
  if (data == nullptr) return false;
  bool v = false, h = false;
  if (type == XA_ATOM && format == 32) {
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      v = v || atoms[i] == vert;
      h = h || atoms[i] == horz;
    }
  }
  w.xlib.free(data);
  return v && h;
}

bool is_maximised() {
  if (w.window == nullptr) return false;
  bool known = false;
  const bool maximised = x11_maximised(known);
  return known ? maximised : (SDL_GetWindowFlags(w.window) & SDL_WINDOW_MAXIMIZED) != 0;
}

// The place is that of the window's frame, where a window manager puts a new window that asks
// for a position; the size is that of the picture area. Taken only while the window is neither
// full screen nor maximised, so that it is where the window goes back to from either.
void remember_windowed_place() {
  if (is_full_screen() || is_maximised()) return;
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
  if (full && !is_maximised()) SDL_SetWindowSize(w.window, w.windowed.width, w.windowed.height);
  render();
}

// The usable area (the screen without panels and docks) of the display that holds the point,
// or of the first display.
SDL_Rect usable_area(int x, int y) {
  SDL_Rect area{0, 0, screen_w_px, screen_h_px};
  const int displays = SDL_GetNumVideoDisplays();
  for (int d = displays - 1; d >= 0; --d) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(d, &r) != 0) continue;
    const SDL_Point p{x, y};
    if (d == 0 || SDL_PointInRect(&p, &r)) area = r;
    if (SDL_PointInRect(&p, &r)) break;
  }
  return area;
}

int clamp_to(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The smallest window: the picture's size, or the usable area where that is smaller (the
// picture is scaled down to it then).
void smallest_size(const SDL_Rect& area, int& width, int& height) {
  width = area.w < screen_w_px ? area.w : screen_w_px;
  height = area.h < screen_h_px ? area.h : screen_h_px;
}

// Reads VLM_WINDOW_GEOMETRY ("X Y W H F", F 0 normal, 1 full screen, 2 maximised) and keeps
// the window inside the usable area of its display, at least at the smallest size. False when
// unset or not five whole numbers.
bool geometry_from_environment(Geometry& g) {
  const char* v = std::getenv(geometry_var);
  int state = 0, used = 0;
  if (v == nullptr ||
      std::sscanf(v, "%d %d %d %d %d %n", &g.x, &g.y, &g.width, &g.height, &state, &used) != 5 ||
      v[used] != '\0' || state < 0 || state > 2) {
    return false;
  }
  const SDL_Rect area = usable_area(g.x, g.y);
  int min_w, min_h;
  smallest_size(area, min_w, min_h);
  g.width = clamp_to(g.width, min_w, area.w > min_w ? area.w : min_w);
  g.height = clamp_to(g.height, min_h, area.h > min_h ? area.h : min_h);
  g.x = clamp_to(g.x, area.x, area.x + area.w - g.width);
  g.y = clamp_to(g.y, area.y, area.y + area.h - g.height);
  g.full_screen = state == 1;
  g.maximised = state == 2;
  return true;
}

void geometry_to_environment() {
  if (w.window == nullptr) return;
  const bool full = is_full_screen();
  remember_windowed_place();
  // Without a window manager the window can be made smaller than the picture; it opens again
  // at the picture's size.
  const int width = w.windowed.width < screen_w_px ? screen_w_px : w.windowed.width;
  const int height = w.windowed.height < screen_h_px ? screen_h_px : w.windowed.height;
  char value[80];
  std::snprintf(value, sizeof value, "%d %d %d %d %d", w.windowed.x, w.windowed.y, width, height,
                full ? 1 : (is_maximised() ? 2 : 0));
  setenv(geometry_var, value, 1);
}

// [SECTION] Events

// A window position (in window coordinates) as a screen pixel.
void map_pointer(int wx, int wy, int& x, int& y) {
  int out_w, out_h;
  const SDL_Rect dst = placement(out_w, out_h);
  int win_w = out_w, win_h = out_h;
  SDL_GetWindowSize(w.window, &win_w, &win_h);
  const long long px = win_w > 0 ? static_cast<long long>(wx) * out_w / win_w : wx;
  const long long py = win_h > 0 ? static_cast<long long>(wy) * out_h / win_h : wy;
  const long long sx = px - dst.x, sy = py - dst.y;
  x = static_cast<int>(sx < 0 ? -1 : sx * screen_w_px / dst.w);
  y = static_cast<int>(sy < 0 ? -1 : sy * screen_h_px / dst.h);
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
      if (e.window.event == SDL_WINDOWEVENT_MOVED ||
          e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        remember_windowed_place();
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
      mouse_button(button_index(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
      break;
    default: break;
  }
}

bool is_button(const SDL_Event& e) {
  return e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP;
}

// Handles the events waiting (HeldButton::drain); true when there was one.
bool drain(InputCall call) {
  return w.button.drain(
      call, [](SDL_Event& e) { return SDL_PollEvent(&e) != 0; }, is_button, handle);
}

// Sleeps until an event arrives (or the time-out), then handles what is waiting.
void wait_for_event(InputCall call) {
  if (SDL_WaitEventTimeout(nullptr, block_ms)) drain(call);
}

// [SECTION] The back-end interface

// While the window opens, what SDL and the libraries below it print on standard error (a
// display library that finds no server, a driver's warning) goes nowhere: the reason we give
// is the message.
int quiet_stderr() {
  std::fflush(stderr);
  const int saved = dup(2);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    dup2(null, 2);
    close(null);
  }
  return saved;
}

// Standard error as it was, while quiet_stderr has it go nowhere; -1 otherwise.
int stderr_while_opening = -1;

void restore_stderr() {
  if (stderr_while_opening < 0) return;
  dup2(stderr_while_opening, 2);
  close(stderr_while_opening);
  stderr_while_opening = -1;
}

[[noreturn]] void no_window(const char* what) {
  restore_stderr();
  report("no window can be opened (%s: %s).", what, SDL_GetError());
  std::fputs(run_headless_hint, stderr);
  SDL_Quit();
  std::exit(2);
}

// Xlib ends a program whose display connection is lost with its own message and status 1:
// here it is one line of ours and status 2. Nothing more is drawn or asked of the display.
int display_lost(void*) {
  restore_stderr();
  report("the connection to the display was lost");
  end_now(2);
}

// Xlib is SDL's, loaded by it: the handler is set, and the calls of Xlib are found, in the
// library SDL loaded (which stays loaded while the window is open).
void watch_the_display() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  using IoHandler = int (*)(void*);
  using SetIoHandler = IoHandler (*)(IoHandler);
  const auto set = reinterpret_cast<SetIoHandler>(dlsym(xlib, "XSetIOErrorHandler"));
  if (set != nullptr) set(display_lost);
  w.xlib.intern_atom = reinterpret_cast<decltype(w.xlib.intern_atom)>(dlsym(xlib, "XInternAtom"));
  w.xlib.get_window_property =
      reinterpret_cast<decltype(w.xlib.get_window_property)>(dlsym(xlib, "XGetWindowProperty"));
  w.xlib.free = reinterpret_cast<decltype(w.xlib.free)>(dlsym(xlib, "XFree"));
  if (w.xlib.intern_atom == nullptr || w.xlib.free == nullptr) w.xlib.get_window_property = nullptr;
  dlclose(xlib);
}

void window_open() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // One window class for the four programs, so that a desktop groups their windows under
  // the package's entry (StartupWMClass=velmoran).
  setenv("SDL_VIDEO_X11_WMCLASS", "velmoran", 1);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", "velmoran", 1);
  if (w.title[0] == '\0') make_title();
  // The title goes to the display in the character set of LC_CTYPE: UTF-8, so that its dash
  // arrives as one. The other categories (the decimal point above all) stay "C".
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "C.utf8");
  stderr_while_opening = quiet_stderr();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) no_window("no display");
  // Without a display SDL falls back to drivers that show nothing; unless one was asked for by
  // name (SDL_VIDEODRIVER), that is no display either.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (std::getenv("SDL_VIDEODRIVER") == nullptr && driver != nullptr &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    SDL_SetError("only the %s video driver is available", driver);
    no_window("no display");
  }
  watch_the_display();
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
    g = Geometry{static_cast<int>(SDL_WINDOWPOS_CENTERED),
                 static_cast<int>(SDL_WINDOWPOS_CENTERED),
                 screen_w_px * factor,
                 screen_h_px * factor,
                 false,
                 false};
  }
  w.window =
      SDL_CreateWindow(w.title, g.x, g.y, g.width, g.height,
                       SDL_WINDOW_RESIZABLE | (g.full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) |
                           (g.maximised ? SDL_WINDOW_MAXIMIZED : 0));
  if (w.window == nullptr) no_window("the window");
  w.full_screen = g.full_screen;
  w.windowed = g;
  remember_windowed_place();
  int min_w, min_h;
  smallest_size(usable_area(g.x, g.y), min_w, min_h);
  SDL_SetWindowMinimumSize(w.window, min_w, min_h);
  w.renderer = SDL_CreateRenderer(w.window, -1, 0);
  if (w.renderer == nullptr) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
  if (w.renderer == nullptr) no_window("the renderer");
  w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                screen_w_px, screen_h_px);
  if (w.texture == nullptr) no_window("the texture");
  restore_stderr();
  SDL_ShowCursor(input().pointer_level == 0 ? SDL_ENABLE : SDL_DISABLE);
  SDL_StartTextInput();
  w.idle_polls = 0;
  w.title_until = 0;
  screen().dirty = true;
  present_if_changed();
}

void window_pump(InputCall call) {
  pump_events(call, w.idle_polls, w.button.waiting, present_if_changed, drain, wait_for_event,
              restore_title_when_due);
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
  w.xlib = Xlib{};
  if (w.texture != nullptr) SDL_DestroyTexture(w.texture);
  if (w.renderer != nullptr) SDL_DestroyRenderer(w.renderer);
  if (w.window != nullptr) SDL_DestroyWindow(w.window);
  w.texture = nullptr;
  w.renderer = nullptr;
  w.window = nullptr;
  SDL_Quit();
}

void window_close() { destroy_window(); }

// The started program opens its window in the same place.
void window_before_exec() {
  geometry_to_environment();
  destroy_window();
}

void window_after_failed_exec() { window_open(); }

}  // namespace

const Backend window_backend = {window_open,        window_pump,
                                window_read_ticks,  window_set_pointer_visible,
                                window_before_exec, window_after_failed_exec,
                                window_close};

}  // namespace platform::detail
