// plot.cpp - --plot: the plot a program's screen draws, by the same routine of the library,
// into the headless frame, then made a PNG (which output.cpp writes as it writes -o). The only
// file of the calculator that sees the display and the platform's screen: the headless back end
// is chosen here, fed one key (the plot's "Continue"), and the frame is taken once the plot has
// returned, as it stood while it waited for that key.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "calc.h"
#include "display/display.h"
#include "display/plots.h"
#include "platform.h"

namespace calc {

namespace {

// The event script of the plots: "1" chooses a plot's Continue, one key for each plot. It
// comes through a pipe that stays open for the plots to come (the headless back end opens its
// script once; a batch draws many plots), so nothing is written to disk and standard input
// stays the user's.
bool script_through_pipe(std::string& reason) {
  static int feed = -1;
  if (feed < 0) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      reason = std::strerror(errno);
      return false;
    }
    const std::string path = "/dev/fd/" + std::to_string(fds[0]);
    ::setenv("VLM_SCRIPT", path.c_str(), 1);
    feed = fds[1];
  }
  const char script[] = "key 1\n";
  if (::write(feed, script, sizeof script - 1) != sizeof script - 1) {
    reason = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

bool plot_png(const Plot& p, std::string& png, std::string& reason) {
  // The headless frame with a mouse present, as in a session; no snapshots, no hand-over state.
  ::setenv("VLM_DISPLAY", "headless", 1);
  ::unsetenv("VLM_MOUSE");
  ::unsetenv("VLM_SNAP_DIR");
  ::unsetenv("VLM_SCRIPT_RESUME");
  if (!script_through_pipe(reason)) return false;
  display::startup_sequence();
  switch (p.kind) {
    case PlotKind::time:
      display::plot_time_response(p.y.data(), 0, p.caption, p.T, p.state_number, p.gain, p.N);
      break;
    case PlotKind::estimate:
      display::plot_state_estimate(p.y.data(), p.e.data(), p.state_number, p.T, p.N);
      break;
    case PlotKind::bode:
      display::plot_bode(p.curves.dB, p.curves.ph, p.curves.w, p.curves.grid, p.gain, p.title);
      break;
    case PlotKind::none: reason = "this command has no plot"; return false;
  }
  return platform::png_bytes(png, reason);
}

}  // namespace calc
