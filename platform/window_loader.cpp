// window_loader.cpp - the window back end as the programs hold it: its open loads window.so
// (module.h) and gives it the program's table; every later call of the back-end interface is
// handed on to the module's back end. A module that is missing, cannot be loaded (SDL2 or a
// library of its own is missing) or was built for other programs is a window that cannot be
// opened: the no-display message, status 2. Headless runs never come here. The recording of the
// session (recording.cpp) is the program's: it is opened after the window, and sees the keys,
// the left button and the screenshots here.
#include <cstdio>
#include <cstdlib>

#include "module.h"

namespace platform::detail {

namespace {

WindowHost host;
const WindowModule* loaded = nullptr;

[[noreturn]] void no_window_module(const std::string& reason) {
  report("no window can be opened (the window module: %s).", reason.c_str());
  std::fputs(run_headless_hint, stderr);
  std::exit(2);
}

bool screenshot_for_module(char* name, uint32_t size) {
  const std::string written = write_screenshot(program_name());
  if (written.empty() || written.size() >= size) return false;
  std::snprintf(name, size, "%s", written.c_str());
  record_snap(written);
  return true;
}

void window_mouse_button(int button_index, bool down) {
  if (button_index == 0) record_button(down);
  mouse_button(button_index, down);
}

void load() {
  std::string reason;
  const auto entry =
      reinterpret_cast<WindowEntry>(module_symbol(window_module_file, window_module_entry, reason));
  if (entry == nullptr) no_window_module(reason);
  host = WindowHost{window_module_abi,
                    sizeof(Screen),
                    sizeof(Input),
                    &screen(),
                    &input(),
                    push_key,
                    push_extended_key,
                    mouse_moved,
                    window_mouse_button,
                    screenshot_for_module,
                    unicode_of_cp437,
                    cp437_of_unicode,
                    [](int status) { platform_exit(status); },
                    [](int status) { end_now(status); },
                    program_name()};
  loaded = entry(&host);
  if (loaded == nullptr) {
    no_window_module(std::string(window_module_file) + " was built with another platform layer");
  }
}

void loader_open() {
  if (loaded == nullptr) load();
  loaded->backend->open();
  record_open();
}

void loader_pump(InputCall call) { loaded->backend->pump(call); }
uint32_t loader_read_ticks() { return loaded->backend->read_ticks(); }
void loader_set_pointer_visible(bool visible) { loaded->backend->set_pointer_visible(visible); }
void loader_before_exec() {
  record_before_exec();
  loaded->backend->before_exec();
}

void loader_after_failed_exec() {
  loaded->backend->after_failed_exec();
  record_after_failed_exec();
}

void loader_close() {
  if (loaded != nullptr) loaded->backend->close();
  record_close();
}

}  // namespace

const Backend window_backend = {loader_open,        loader_pump,
                                loader_read_ticks,  loader_set_pointer_visible,
                                loader_before_exec, loader_after_failed_exec,
                                loader_close};

}  // namespace platform::detail
