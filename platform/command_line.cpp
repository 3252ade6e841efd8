// command_line.cpp - the start of every program: the signals of a failed write are ignored,
// the program's name is kept for its messages, and the arguments are read: --help (or -h) and
// --version are answered on standard output (status 0), any other argument gets a short
// message on standard error (status 2), and no argument at all returns to the program. Runs
// before the back end is opened, so it works without a display. The hand-over starts
// programs with no arguments.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backend.h"

#ifndef VLM_VERSION
#error "VLM_VERSION must give the package version"
#endif

namespace platform {

namespace {

struct ProgramText {
  const char* name;
  const char* what;  // one paragraph, lines of at most 78 characters
};

const ProgramText program_texts[] = {
    {"vlm30",
     "The launcher of VELMORAN, a package for the design of single-input,\n"
     "single-output digital control systems: the title screen and the General\n"
     "main menu, which starts the transfer-function program (vlm37), the\n"
     "state-variable program (vlm36) or the utility program (vlm33).\n"},
    {"vlm37",
     "The transfer-function program of VELMORAN: a unity-feedback loop with a\n"
     "cascade controller K*D(z) and a plant G(z). G(z) from G(s) behind a\n"
     "zero-order hold, direct entry of G(z) and D(z), root-locus points for a\n"
     "gain, open- and closed-loop frequency response, step and ramp response.\n"},
    {"vlm36",
     "The state-variable program of VELMORAN: discretisation of a continuous\n"
     "model, open-loop poles, pole placement for state feedback and observers,\n"
     "finite-horizon linear-quadratic gains, open- and closed-loop simulation.\n"},
    {"vlm33",
     "The utility program of VELMORAN: polynomial multiplication, roots and\n"
     "factors, inverse z-transform by partial fractions, linear equations,\n"
     "matrix inversion, digital filter frequency response, eigenvalues.\n"},
};

const char* const common_help =
    "\n"
    "Every program is started without arguments; the programs start one another\n"
    "from the General main menu, so keep the four in one folder.\n"
    "\n"
    "Options:\n"
    "  -h, --help  show this text and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Environment:\n"
    "  VLM_DISPLAY=window|headless  a window (the default) or no window at all\n"
    "  VLM_SCRIPT=FILE      headless: the event script (standard input when unset)\n"
    "  VLM_SNAP_DIR=DIR     headless: where snapshots go (default: the current folder)\n"
    "  VLM_MOUSE=none       run as if no mouse were attached (unset: the mouse)\n"
    "  VLM_RECORD=FILE      window: write the session to FILE as an event script\n"
    "  VLM_WINDOW_GEOMETRY=\"X Y W H F\"  window: where it opens (kept on the screen),\n"
    "                       F=1 full screen, F=2 maximised (the hand-over sets it so\n"
    "                       the next window opens in place)\n"
    "A value of VLM_DISPLAY or VLM_MOUSE that is not understood is refused, as a\n"
    "bad argument is.\n"
    "\n"
    "Event script, one event per line (blank lines and # comments are skipped):\n"
    "  type TEXT   the characters of TEXT as keys     enter      the Enter key\n"
    "  key NAME    one key: a character, or enter escape backspace tab space up\n"
    "              down left right home end pgup pgdn ins del f1 ... f12\n"
    "  move X Y    pointer to pixel (X, Y)            press / release  left button\n"
    "  click X Y   move, press, release               snap NAME  NAME.png, NAME.txt\n"
    "\n"
    "In the window: F12 (or Print Screen) saves the screen as a PNG in the current\n"
    "folder; Alt+Enter switches full screen on and off.\n"
    "\n"
    "Exit status:\n"
    "  0  after Quit, or when the window is closed\n"
    "  2  a platform error: a bad argument or variable, a bad script line, no\n"
    "     display, or the display lost\n"
    "  3  the event script ran out\n";

}  // namespace

namespace detail {

namespace {

char program[64];

}  // namespace

const char* program_name() {
  if (program[0] == '\0') {
    // Before command_line (a test of the platform alone): the executable's own name.
    char self[256];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = '\0';
    const char* base = std::strrchr(self, '/');
    std::snprintf(program, sizeof program, "%s", base != nullptr ? base + 1 : "vlm");
  }
  return program;
}

// A write to a closed pipe or beyond a file-size limit fails with its error (EPIPE, EFBIG)
// instead of ending the program by a signal, so that every end has a documented status.
void ignore_write_signals() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace detail

namespace {

// Status 0 when everything written to standard output got there: a write that failed before
// the last flush (a C library that writes at every line end) counts as well.
int output_status() { return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 2; }

}  // namespace

void command_line(int argc, char** argv, const char* program) {
  detail::ignore_write_signals();
  std::snprintf(detail::program, sizeof detail::program, "%s", program);
  if (argc <= 1) return;
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf("Usage: %s [--help | --version]\n\n", program);
    for (const ProgramText& t : program_texts) {
      if (std::strcmp(t.name, program) == 0) std::fputs(t.what, stdout);
    }
    std::fputs(common_help, stdout);
    std::exit(output_status());
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s (VELMORAN) %s\n", program, VLM_VERSION);
    std::exit(output_status());
  }
  if (argc > 2) {
    detail::report("too many arguments");
  } else if (argv[1][0] == '-') {
    detail::report("unknown option '%s'", detail::printable(argv[1]).c_str());
  } else {
    detail::report("unexpected argument '%s'", detail::printable(argv[1]).c_str());
  }
  std::fprintf(stderr, "Usage: %s [--help | --version]\n", program);
  std::exit(2);
}

}  // namespace platform
