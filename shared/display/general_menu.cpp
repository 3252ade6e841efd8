// general_menu.cpp - the General main menu, the same table in every program; the hand-over
// through the platform's program start.
#include "display/general_menu.h"

#include <string>

#include "display/display.h"
#include "platform.h"

namespace display {

namespace {

struct Entry {
  Program program;
  const char* file;
};

const Entry entries[3] = {
    {Program::tfdesign, "vlm37.exe"},
    {Program::svdesign, "vlm36.exe"},
    {Program::utility, "vlm33.exe"},
};

}  // namespace

void general_main_menu(MenuTables& t, Program self) {
  clear_inside();
  print_line_at(4, text_col, " This menu controls the general operation of the program");
  for (;;) {
    int k = choose(t, {{8, menu_col, "Transfer Function Analysis and Design"},
                       {11, menu_col, "State Variable Analysis and Design"},
                       {14, menu_col, "General Utility Routines"},
                       {17, menu_col, "Quit"}});
    if (k < 1 || k > 3) platform::platform_exit(0);
    const Entry& e = entries[k - 1];
    if (e.program == self) return;
    std::string reason;
    platform::start_program(e.file, reason);
    // The start failed: the menu stays with the platform's one-line reason ("Cannot start
    // vlm36: No such file or directory"), and the user can choose again.
    blank_row(20, text_col, 74);
    print_at(20, text_col, reason.substr(0, 74));
  }
}

}  // namespace display
