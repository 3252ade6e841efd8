// main.cpp - the launcher vlm30: start-up, the title screen, then the General main menu.
#include "display/display.h"
#include "display/general_menu.h"
#include "display/menu.h"
#include "platform.h"

// The program's entry; the browser edition's one module has the four programs and calls this one
// as vlm30_main when it is started as vlm30 (web/CMakeLists.txt).
int main(int argc, char** argv) {
  platform::command_line(argc, argv, "vlm30");
  display::startup_sequence();
  display::print_lines(
      {{3, 5, "                    VELMORAN"},
       {4, 5, "                          VERSION 3.0"},
       {6, 5, "        This program can aid in the design of digital control"},
       {7, 5, "        systems with scalar control efforts and scalar outputs."},
       {8, 5, "        It consists of three segments which addresses the most commonly"},
       {9, 5, "        encountered computational tasks which are:"},
       {11, 5, "         1.Single-loop transfer function design with a cascade"},
       {12, 5, "           controller/compensator."},
       {14, 5, "         2.State variable design using state feedback, estimated"},
       {15, 5, "           state feedback and L-Q optimal control."},
       {17, 5, "         3.A set of general purpose utilities to perform routine,"},
       {18, 5, "           tedious calculations such as multiplication of polynomials,"},
       {19, 5, "           inversion of matrices etc."}});
  display::MenuTables menu;
  if (display::choose(menu, {{25, 20, "Continue"}, {25, 40, "Quit"}}) != 1) {
    platform::platform_exit(0);
  }
  // The launcher's own entry is never offered back to it: every entry starts a program.
  display::general_main_menu(menu, display::Program::launcher);
  platform::platform_exit(0);
}
