// main.cpp - the state-variable program vlm36: start-up and the State variable design menu
// with its dispatch and model guard.
#include "display/display.h"
#include "display/general_menu.h"
#include "display/menu.h"
#include "platform.h"
#include "sv.h"

namespace sv {

using namespace display::layout;

namespace {

void model_guard() {
  display::print_line_at(top_row, text_col,
                         "   You have not entered the state variable plant model.");
  display::menu_continue(message_key_row);
}

}  // namespace

void design_menu(SvState& s) {
  for (;;) {
    display::clear_inside();
    display::print_line_at(4, text_col,
                           "                   STATE VARIABLE ANALYSIS AND DESIGN MENU");
    // The second lines of two items are plain text under their items.
    display::print_at(9, 15, "the continuous-time description");
    display::print_at(19, 15, "optimal control");
    int k = display::choose(s.menu,
                            {{8, menu_col, "Calculate the discrete-time state description from"},
                             {12, menu_col, "Input the discrete-time state description"},
                             {15, menu_col, "Calculate state feedback and/or observer gains"},
                             {18, menu_col, "Calculate feedback gains by linear-quadratic"},
                             {22, menu_col, "Simulate the open-loop or closed-loop system"},
                             {25, menu_col, "Quit"}});
    switch (k) {
      case 1: discretise(s); break;
      case 2: enter_model(s); break;
      case 3: pole_placement(s); break;
      case 4:
        if (s.model_ready) {
          lq_gains(s);
        } else {
          model_guard();
        }
        break;
      case 5:
        display::clear_inside();
        if (s.model_ready) {
          simulate(s);
        } else {
          model_guard();
        }
        break;
      default: display::general_main_menu(s.menu, display::Program::svdesign); break;
    }
  }
}

}  // namespace sv

// The program's entry; the browser edition's one module has the four programs and calls this one
// as vlm36_main when it is started as vlm36 (web/CMakeLists.txt).
int main(int argc, char** argv) {
  platform::command_line(argc, argv, "vlm36");
  // Static storage keeps the matrices and sample sequences off the stack.
  static sv::SvState s;
  display::startup_sequence();
  sv::design_menu(s);
}
