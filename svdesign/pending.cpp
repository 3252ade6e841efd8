// pending.cpp - menu keys whose segments are not written yet: each returns straight to the
// menu. Remove an entry here when its segment lands.
#include "display/display.h"
#include "display/menu.h"
#include "sv.h"

namespace sv {

void discretise(SvState&) {}
void enter_model(SvState&) {}
void lq_gains(SvState&) {}
void simulate(SvState&) {}

// Only the model guard of pole placement stands so far.
void pole_placement(SvState& s) {
  display::clear_inside();
  if (s.model_ready != 1) {
    display::print_line_at(3, 5, "   The state model has not been calculated or input.");
    display::menu_continue(5);
  }
}

}  // namespace sv
