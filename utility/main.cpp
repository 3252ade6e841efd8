// main.cpp - the utility program vlm33: start-up and the Utility menu with its dispatch.
#include "display/display.h"
#include "display/general_menu.h"
#include "display/menu.h"
#include "platform.h"
#include "util.h"

namespace util {

using namespace display::layout;

void utility_menu(UtilState& s) {
  for (;;) {
    display::clear_inside();
    display::print_line_at(top_row, text_col, "                UTILITY PROGRAM MENU");
    int k = display::choose(
        s.menu, {{5, menu_col, "Multiply two polynomials"},
                 {8, menu_col, "Find roots and factors of a polynomial"},
                 {11, menu_col, "Find inverse z-transform by partial fraction expansion"},
                 {14, menu_col, "Solve a set of linear equations"},
                 {17, menu_col, "Invert a matrix"},
                 {20, menu_col, "Calculate digital filter frequency response"},
                 {23, menu_col, "Find eigenvalues of a matrix"},
                 {26, menu_col, "Quit"}});
    switch (k) {
      case 1: multiply_polynomials(s); break;
      case 2: roots_and_factors(s); break;
      case 3: inverse_z_transform(s); break;
      case 4: linear_equations(s); break;
      case 5: invert_matrix_dialogue(s); break;
      case 6: filter_response(s); break;
      case 7: eigenvalues_dialogue(s); break;
      default: display::general_main_menu(s.menu, display::Program::utility); break;
    }
  }
}

}  // namespace util

// The program's entry; the browser edition's one module has the four programs and calls this one
// as vlm33_main when it is started as vlm33 (web/CMakeLists.txt).
int main(int argc, char** argv) {
  platform::command_line(argc, argv, "vlm33");
  // One state serves every dialogue for the whole run, so values such as s.n and s.A stay until
  // another dialogue overwrites them. Being static, it is zeroed at start and kept off the stack.
  static util::UtilState s;
  display::startup_sequence();
  util::utility_menu(s);
}
