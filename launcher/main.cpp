// main.cpp - the launcher vlm30: start-up, the title screen, then the General main menu.
#include "display/display.h"
#include "display/general_menu.h"
#include "display/menu.h"
#include "platform.h"

// The program's entry; the browser edition's one module has the four programs and calls this one
// as vlm30_main when it is started as vlm30 (web/CMakeLists.txt).
int main(int argc, char** argv) {
  using namespace display::layout;
  platform::command_line(argc, argv, "vlm30");
  display::startup_sequence();
  display::print_lines(
      {{top_row, text_col, "                    VELMORAN"},
       {4, text_col, "                          VERSION 3.0"},
       {6, text_col, "        This program can aid in the design of digital control"},
       {7, text_col, "        systems with scalar control efforts and scalar outputs."},
       {8, text_col, "        It consists of three segments which addresses the most commonly"},
       {9, text_col, "        encountered computational tasks which are:"},
       {11, text_col, "         1.Single-loop transfer function design with a cascade"},
       {12, text_col, "           controller/compensator."},
       {14, text_col, "         2.State variable design using state feedback, estimated"},
       {15, text_col, "           state feedback and L-Q optimal control."},
       {17, text_col, "         3.A set of general purpose utilities to perform routine,"},
       {18, text_col, "           tedious calculations such as multiplication of polynomials,"},
       {19, text_col, "           inversion of matrices etc."}});
  display::MenuTables menu;
  if (display::choose(menu, {{25, 20, "Continue"}, {25, 40, "Quit"}}) != 1) {
    platform::platform_exit(0);
  }
  // The launcher's own entry is never offered back to it: every entry starts a program.
  display::general_main_menu(menu, display::Program::launcher);
  platform::platform_exit(0);
}
