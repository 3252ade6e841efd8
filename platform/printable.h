// printable.h - text a user gave (a script line, a variable's value, an argument, a file name)
// as a message may quote it: control bytes and bytes that are not part of well-formed UTF-8
// become \xHH, so that nothing reaches a terminal as an escape sequence. The one rule of the
// programs' messages and of vlmcalc's; the system only.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string printable(std::string_view text);

}  // namespace platform
