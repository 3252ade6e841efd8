// general_menu.h - the General main menu, the only road between the four programs. Library
// code: every program shows the same menu and starts the others from it.
#pragma once

#include "display/menu.h"

namespace display {

// Which program is running: its own entry goes back into it instead of starting it.
enum class Program { launcher, tfdesign, svdesign, utility };

// Shows the General main menu. Starting another program replaces this process; "Quit" ends it
// with status 0. Returns only when the running program's own entry is chosen.
void general_main_menu(MenuTables& t, Program self);

}  // namespace display
