// window_none.cpp - stands in for the window back end in a build without SDL2 (VLM_WINDOW=OFF):
// asking for a window ends with status 2 and says how to run headless.
#include <cstdio>
#include <cstdlib>

#include "backend.h"

namespace platform::detail {

namespace {

void none_open() {
  std::fprintf(stderr, "This build has no window.\n%s", run_headless_hint);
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
