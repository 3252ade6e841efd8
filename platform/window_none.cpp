// window_none.cpp - stands in for the window back end in a build without SDL2 (VLM_WINDOW=OFF):
// asking for a window ends with status 2 and says how to run headless.
#include <cstdio>
#include <cstdlib>

#include "backend.h"

namespace platform::detail {

namespace {

void none_open() {
  std::fputs(
      "This build has no window.\n"
      "To run without a window, set VLM_DISPLAY=headless and give the input events in a "
      "script file named by VLM_SCRIPT (or on standard input).\n",
      stderr);
  std::exit(2);
}

void none_pump(InputCall) {}
uint32_t none_read_ticks() { return 0; }
void none_set_pointer_visible(bool) {}
void none_nothing() {}

}  // namespace

const Backend window_backend = {
    none_open,    none_pump,    none_read_ticks, none_set_pointer_visible,
    none_nothing, none_nothing, none_nothing};

}  // namespace platform::detail
