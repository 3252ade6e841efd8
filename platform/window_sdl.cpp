// window_sdl.cpp - the window back end: the frame buffer in an SDL2 window, scaled by a whole
// factor with nearest-neighbour sampling and letter-boxed; keys and mouse from SDL events into
// the common key queue and mouse driver. The only file that includes <SDL.h>.
//
// Idle costs nothing: the picture is shown when the program asks for input and it changed, and
// a program that keeps polling while nothing arrives is held in SDL_WaitEventTimeout until the
// next event. The tick counter is real time, 18.2 ticks a second; a read that finds the same
// tick as the one before sleeps a millisecond, so a wait on ticks does not spin.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backend.h"

namespace platform::detail {

namespace {

constexpr int block_ms = 500;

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
  char title[64];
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
    case SDLK_F12: return 134;
    default: break;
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
  switch (k.keysym.sym) {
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
  std::fprintf(stderr,
               "No window can be opened (%s: %s).\n"
               "To run without a window, set VLM_DISPLAY=headless and give the input events in a "
               "script file named by VLM_SCRIPT (or on standard input).\n",
               what, SDL_GetError());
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
  int factor = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    const int fx = usable.w / screen_w_px, fy = (usable.h - 48) / screen_h_px;
    factor = fx < fy ? fx : fy;
    if (factor < 1) factor = 1;
  }
  if (w.title[0] == '\0') {
    char self[512];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = '\0';
    const char* base = std::strrchr(self, '/');
    std::snprintf(w.title, sizeof w.title, "%s", base != nullptr ? base + 1 : "vlm");
  }
  w.window = SDL_CreateWindow(w.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              screen_w_px * factor, screen_h_px * factor, SDL_WINDOW_RESIZABLE);
  if (w.window == nullptr) no_window("the window");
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
  screen().dirty = true;
  present_if_changed();
}

void window_pump(InputCall call) {
  const bool drew = screen().dirty;
  present_if_changed();
  const bool arrived = drain(call);
  if (call == InputCall::key_wait) {
    while (input().key_count == 0) {
      present_if_changed();
      wait_for_event(call);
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

void window_close() {
  if (w.texture != nullptr) SDL_DestroyTexture(w.texture);
  if (w.renderer != nullptr) SDL_DestroyRenderer(w.renderer);
  if (w.window != nullptr) SDL_DestroyWindow(w.window);
  w.texture = nullptr;
  w.renderer = nullptr;
  w.window = nullptr;
  SDL_Quit();
}

void window_after_failed_exec() { window_open(); }

}  // namespace

const Backend window_backend = {window_open,       window_pump,
                                window_read_ticks, window_set_pointer_visible,
                                window_close,      window_after_failed_exec,
                                window_close};

}  // namespace platform::detail
