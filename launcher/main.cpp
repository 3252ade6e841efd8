// main.cpp - the launcher vlm30: start-up, the title screen, then the General main menu.
#include "display/display.h"
#include "display/general_menu.h"
#include "display/menu.h"
#include "platform.h"

namespace {

struct TitleLine {
  int row;
  const char* text;
};

const TitleLine title_lines[] = {
    {3, "                    VELMORAN"},
    {4, "                          VERSION 3.0"},
    {6, "        This program can aid in the design of digital control"},
    {7, "        systems with scalar control efforts and scalar outputs."},
    {8, "        It consists of three segments which addresses the most commonly"},
    {9, "        encountered computational tasks which are:"},
    {11, "         1.Single-loop transfer function design with a cascade"},
    {12, "           controller/compensator."},
    {14, "         2.State variable design using state feedback, estimated"},
    {15, "           state feedback and L-Q optimal control."},
    {17, "         3.A set of general purpose utilities to perform routine,"},
    {18, "           tedious calculations such as multiplication of polynomials,"},
    {19, "           inversion of matrices etc."},
};

}  // namespace

int main(int argc, char** argv) {
  platform::command_line(argc, argv, "vlm30");
  display::startup_sequence();
  for (const TitleLine& l : title_lines) display::print_line_at(l.row, 5, l.text);
  display::MenuTables menu;
  if (display::choose(menu, {{25, 20, "Continue"}, {25, 40, "Quit"}}) != 1) {
    platform::platform_exit(0);
  }
  // The launcher's own entry is never offered back to it: every entry starts a program.
  display::general_main_menu(menu, display::Program::launcher);
  platform::platform_exit(0);
}
