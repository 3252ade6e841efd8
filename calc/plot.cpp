// plot.cpp - --plot: the plot a program's screen draws for the same results, by the same
// routine of the library, drawn into the frame and made a PNG (which output.cpp writes as it
// writes -o). The routine is the plot's draw-only entry: no menu, so no key box and no input.
// The only file of the calculator that sees the display and the platform's screen, and that for
// the PNG alone: no back end is opened, the frame gets the palette of start-up and the plot.
#include <algorithm>
#include <string>

#include "calc.h"
#include "display/display.h"
#include "display/notes.h"
#include "display/plots.h"
#include "platform.h"

namespace calc {

bool plot_png(const Result& r, std::string& png, std::string& reason) {
  const Plot& p = r.plot;
  // The notes on the plotted result, in the order the screen shows them.
  display::Notes notes;
  for (const Note& n : r.notes) {
    if (std::find(n.results.begin(), n.results.end(), p.result) != n.results.end()) {
      notes.add(n.text);
    }
  }
  display::set_startup_palette();
  switch (p.kind) {
    case PlotKind::time:
      display::draw_time_response(p.y.data(), 0, p.caption, p.T, p.state_number, p.gain, p.N,
                                  notes);
      break;
    case PlotKind::estimate:
      display::draw_state_estimate(p.y.data(), p.e.data(), p.state_number, p.T, p.N, notes);
      break;
    case PlotKind::bode:
      display::draw_bode(p.curves.dB, p.curves.ph, p.curves.w, p.curves.grid, p.gain, p.title,
                         notes);
      break;
    case PlotKind::none: reason = "this command has no plot"; return false;
  }
  return platform::png_bytes(png, reason);
}

}  // namespace calc
