// window_sdl_module.cpp - the module side of window.so (module.h): the entry point, and the
// platform calls that window_sdl.cpp makes, answered through the program's table. The module
// keeps no state of the program's own: screen, key queue and mouse driver are the program's.
#include <cstdlib>
#include <type_traits>

#include "module.h"

namespace platform {

namespace detail {

namespace {

const WindowHost* host = nullptr;

}  // namespace

Screen& screen() { return *host->screen; }
const char* program_name() { return host->program; }
Input& input() { return *host->input; }
void push_key(char c) { host->push_key(c); }
void push_extended_key(int scan) { host->push_extended_key(scan); }
void mouse_moved(int x, int y) { host->mouse_moved(x, y); }
void mouse_button(int button_index, bool down) { host->mouse_button(button_index, down); }

void end_now(int status) {
  host->end_now(status);
  std::abort();  // the program's end does not return
}

}  // namespace detail

std::string write_screenshot(const std::string&) {
  char name[256];
  return detail::host->write_screenshot(name, sizeof name) ? std::string(name) : std::string();
}
char32_t unicode_of_cp437(unsigned char code) { return detail::host->unicode_of_cp437(code); }
int cp437_of_unicode(char32_t u) { return detail::host->cp437_of_unicode(u); }

void platform_exit(int status) {
  detail::host->exit_program(status);
  std::abort();  // the program's exit does not return
}

}  // namespace platform

extern "C" __attribute__((visibility("default"))) const platform::detail::WindowModule*
vlm_window_module(const platform::detail::WindowHost* h) {
  using namespace platform::detail;
  static_assert(std::is_same_v<decltype(&vlm_window_module), WindowEntry>);
  if (h == nullptr || h->abi != window_module_abi || h->screen_size != sizeof(Screen) ||
      h->input_size != sizeof(Input)) {
    return nullptr;
  }
  host = h;
  static const WindowModule side = {&window_backend};
  return &side;
}
