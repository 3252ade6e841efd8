// input.cpp - the common part of the machine: choice of the back end, the key queue, the mouse
// driver (presence, show counter, confinement, press counts), the tick counter and the start of
// another program. Both back ends feed the same key queue and mouse state through backend.h.
//
// Index: [SECTION] Lifecycle  [SECTION] Key queue  [SECTION] Mouse driver  [SECTION] Ticks
//        [SECTION] Program start
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backend.h"

namespace platform {

namespace detail {

namespace {

constexpr Input make_input() {
  Input in{};
  in.mouse_present = true;
  in.max_x = screen_w_px - 1;
  in.max_y = screen_h_px - 1;
  in.pointer_level = -1;
  return in;
}

Input the_input = make_input();
const Backend* backend = nullptr;

}  // namespace

Input& input() { return the_input; }

void (*key_taken)(uint16_t code) = nullptr;

// [SECTION] Key queue: a full queue drops the new key, as a keyboard buffer does.

namespace {

void push_key_code(uint16_t code) {
  Input& in = the_input;
  if (in.key_count == key_queue_size) return;
  in.keys[(in.key_head + in.key_count) % key_queue_size] = code;
  ++in.key_count;
}

}  // namespace

void push_key(char c) { push_key_code(static_cast<unsigned char>(c)); }
void push_extended_key(int scan) { push_key_code(static_cast<uint16_t>(256 + (scan & 255))); }

// [SECTION] Mouse driver: events as they arrive

namespace {

int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

void mouse_moved(int x, int y) {
  Input& in = the_input;
  if (!in.mouse_present) return;
  in.x = clamp(x, in.min_x, in.max_x);
  in.y = clamp(y, in.min_y, in.max_y);
}

void mouse_button(int button_index, bool down) {
  Input& in = the_input;
  if (!in.mouse_present || button_index < 0 || button_index > 2) return;
  const int bit = 1 << button_index;
  if (down) {
    in.buttons |= bit;
    ++in.press_count[button_index];
    in.press_x[button_index] = in.x;
    in.press_y[button_index] = in.y;
  } else {
    in.buttons &= ~bit;
  }
}

void end_now(int status) {
  record_close();
  std::fflush(nullptr);
  _exit(status == 0 && recording_failed() ? 2 : status);
}

std::string program_folder() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  self[n] = '\0';
  std::string path(self);
  path.erase(path.rfind('/') + 1);
  return path;
}

}  // namespace detail

using detail::the_input;

// [SECTION] Lifecycle

void platform_open() {
  if (detail::backend != nullptr) return;
  detail::ignore_write_signals();
  const char* display = std::getenv("VLM_DISPLAY");
  if (display == nullptr || display[0] == '\0' || std::strcmp(display, "window") == 0) {
    detail::backend = &detail::window_backend;
  } else if (std::strcmp(display, "headless") == 0) {
    detail::backend = &detail::headless_backend;
#ifdef __EMSCRIPTEN__
  } else if (std::strcmp(display, "browser") == 0) {
    detail::backend = &detail::browser_backend;
#endif
  } else {
    detail::report("VLM_DISPLAY=%s is not understood: use window or headless",
                   detail::printable(display).c_str());
    std::exit(2);
  }
  // Unset (or empty) for a mouse, none for none; anything else is refused as a bad argument is.
  const char* mouse = std::getenv("VLM_MOUSE");
  if (mouse != nullptr && mouse[0] != '\0' && std::strcmp(mouse, "none") != 0) {
    detail::report("VLM_MOUSE=%s is not understood: use VLM_MOUSE=none, or leave it unset",
                   detail::printable(mouse).c_str());
    std::exit(2);
  }
  the_input.mouse_present = !(mouse != nullptr && std::strcmp(mouse, "none") == 0);
  detail::prepare_screen();
  detail::backend->open();
}

void platform_exit(int status) {
  if (detail::backend != nullptr) detail::backend->close();
  detail::record_close();
  std::fflush(nullptr);
  // A session whose recording failed ends as a platform error does.
  std::exit(status == 0 && detail::recording_failed() ? 2 : status);
}

namespace {

void pump(detail::InputCall call) {
  platform_open();
  detail::backend->pump(call);
}

std::string pop_key() {
  detail::Input& in = the_input;
  if (in.key_count == 0) return std::string();
  const uint16_t code = in.keys[in.key_head];
  in.key_head = (in.key_head + 1) % detail::key_queue_size;
  --in.key_count;
  if (detail::key_taken != nullptr) detail::key_taken(code);
  if (code < 256) return std::string(1, static_cast<char>(code));
  std::string key(2, '\0');
  key[1] = static_cast<char>(code - 256);
  return key;
}

}  // namespace

// [SECTION] Key queue: the calls

std::string key_read() {
  pump(detail::InputCall::key_read);
  return pop_key();
}

std::string key_wait() {
  for (;;) {
    pump(detail::InputCall::key_wait);
    if (the_input.key_count > 0) return pop_key();
  }
}

// [SECTION] Mouse driver: the calls

void mouse_init(int& result) {
  platform_open();
  detail::Input& in = the_input;
  // A reset: no presses counted, the whole screen open to the pointer, the pointer hidden.
  for (int b = 0; b < 3; ++b) in.press_count[b] = 0;
  in.min_x = 0;
  in.min_y = 0;
  in.max_x = screen_w_px - 1;
  in.max_y = screen_h_px - 1;
  in.pointer_level = -1;
  detail::backend->set_pointer_visible(false);
  result = in.mouse_present ? -1 : 0;
}

// The driver's show counter: a hide needs a show to undo it; the pointer is seen at 0.
void mouse_show() {
  platform_open();
  detail::Input& in = the_input;
  if (!in.mouse_present || in.pointer_level >= 0) return;
  if (++in.pointer_level == 0) detail::backend->set_pointer_visible(true);
}

void mouse_hide() {
  platform_open();
  detail::Input& in = the_input;
  if (!in.mouse_present) return;
  if (in.pointer_level-- == 0) detail::backend->set_pointer_visible(false);
  if (in.pointer_level < -1000) in.pointer_level = -1000;
}

void mouse_confine(int top, int left, int bottom, int right) {
  detail::Input& in = the_input;
  if (!in.mouse_present) return;
  auto clamp = [](long long v, int hi) { return static_cast<int>(v < 0 ? 0 : (v > hi ? hi : v)); };
  const long long x1 = 8LL * (left - 1), x2 = 8LL * (right - 1);
  const long long y1 = 8LL * (top - 1), y2 = 8LL * (bottom - 1);
  in.min_x = clamp(x1 < x2 ? x1 : x2, screen_w_px - 1);
  in.max_x = clamp(x1 < x2 ? x2 : x1, screen_w_px - 1);
  in.min_y = clamp(y1 < y2 ? y1 : y2, screen_h_px - 1);
  in.max_y = clamp(y1 < y2 ? y2 : y1, screen_h_px - 1);
  detail::mouse_moved(in.x, in.y);
}

void mouse_read_presses(int button, int& status, int& count, int& x, int& y) {
  pump(detail::InputCall::mouse_presses);
  detail::Input& in = the_input;
  status = count = x = y = 0;
  if (!in.mouse_present) return;
  status = in.buttons & 7;
  const int b = button - 1;
  if (b < 0 || b > 2) return;
  count = in.press_count[b];
  x = in.press_x[b];
  y = in.press_y[b];
  in.press_count[b] = 0;
}

void mouse_read_state(int& x, int& y, int& buttons) {
  pump(detail::InputCall::mouse_state);
  detail::Input& in = the_input;
  x = y = buttons = 0;
  if (!in.mouse_present) return;
  x = in.x;
  y = in.y;
  buttons = in.buttons & 7;
}

// [SECTION] Ticks

uint32_t read_ticks() {
  platform_open();
  return detail::backend->read_ticks();
}

// [SECTION] Program start

void start_program(const std::string& name, std::string& reason) {
  platform_open();
  std::string base = name;
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.erase(dot);
  if (base.empty() || base.find('/') != std::string::npos) {
    reason = "Cannot start \"" + name + "\": not a program name";
    return;
  }
  std::string path = detail::program_folder();
  if (path.empty()) {
    reason = "Cannot start " + base + ": the folder of this program is unknown";
    return;
  }
  path += base;
  if (access(path.c_str(), X_OK) != 0) {
    reason = "Cannot start " + base + ": " + std::strerror(errno);
    return;
  }
  std::fflush(nullptr);
  detail::backend->before_exec();
  execl(path.c_str(), base.c_str(), static_cast<char*>(nullptr));
  const int err = errno;
  detail::backend->after_failed_exec();
  reason = "Cannot start " + base + ": " + std::strerror(err);
}

}  // namespace platform
