// browser_none.cpp - stands in for the browser back end outside a WebAssembly build: asking for
// it ends with status 2 and says where it runs.
#include <cstdio>
#include <cstdlib>

#include "backend.h"

namespace platform::detail {

namespace {

void none_open() {
  std::fputs(
      "VLM_DISPLAY=browser runs in the web page (built with tools/web.sh) only.\n"
      "Use VLM_DISPLAY=window, or VLM_DISPLAY=headless with the input events in a script file "
      "named by VLM_SCRIPT (or on standard input).\n",
      stderr);
  std::exit(2);
}

void none_pump(InputCall) {}
uint32_t none_read_ticks() { return 0; }
void none_set_pointer_visible(bool) {}
void none_nothing() {}

}  // namespace

const Backend browser_backend = {
    none_open,    none_pump,    none_read_ticks, none_set_pointer_visible,
    none_nothing, none_nothing, none_nothing};

}  // namespace platform::detail
