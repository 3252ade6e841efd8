// plots.h - the three plots: time response, state and estimate, frequency response (Bode).
// Each plot has two entries: draw_* clears the whole screen and draws the plot into the frame
// and returns, with no menu (what vlmcalc --plot writes); plot_* draws it the same way, offers
// "Continue" at row 28 and returns when it is chosen (the screens). None redraws the frame:
// afterwards the caller restores the screen (for example with display::restore_screen() of
// patterns.h) before its next menu.
// Each takes the notes of the result it plots (notes.h); a plot without notes is drawn as it
// is without them. The notes stand on rows that neither the axes, the labels nor the key box
// use, from the top: on the time plots row 1, then the row under the time labels (26, or 25
// where the labels are on row 26) and row 30; on the Bode plot rows 1, 2 and 30.
// All reals are float; the arrays belong to the caller and are only read.
#pragma once

#include <string>

#include "display/notes.h"
#include "numeric/numeric.h"

namespace display {

// [SECTION] Time response
// plot_time_response - the point plot of y(0..N) against the sample number, 640 x 480 window.
//   y       [in] y[0..N].
//   mode    [in] 0: the caption is printed at row 7, column 1; any other value: no caption.
//   caption [in] e.g. "y(kT)", " x 2(kT)".
//   T       [in] sampling interval, printed in the header; the time labels are N*T/2 and N*T.
//   state_number [in] carried for the callers; not shown.
//   gain    [in] printed after "The gain is ".
//   N       [in] index of the last sample, a whole number >= 1 (taken as round_index(N);
//                below 1 only sample 0 is drawn).
// Header: Max/Min Value with Tmx/Tmn (the last sample wins among equal extremes), Sampling
// Interval, Final Value y(N), the gain. Vertical scale by the signs of the extremes:
//   A  ymax > 0, ymin >= 0: zero level and box bottom at row 370, labels on text row 25;
//   B  ymax <= 0:           zero level and box top at row 70, labels on text row 6;
//   C  both signs:          zero level Z = 70 + ymax*300/R, R = ymax - ymin, a zero line,
//                           labels on row (Z + 40)/16 rounded.
// Degenerate input (the choices of this system):
//   - every finite sample 0 (no vertical scale): drawn as case A with all points on the
//     zero level at row 370 and the tick pointing up;
//   - samples that are not finite (inf, nan) are left out of the extremes and not drawn;
//     the header shows the extremes of the finite samples, "Final Value=" shows y(N) as it
//     is (" inf ", " nan "); with no finite sample at all the extremes show 0 at sample 0;
//   - the extremes start from the first finite sample instead of +-1E8, so values beyond
//     1E8 are shown as they are (identical to the +-1E8 start for values within it);
//   - scales that would overflow 32-bit reals are formed from halved values, so every point
//     lands between rows 70 and 370.
void draw_time_response(const float* y, float mode, const std::string& caption, float T,
                        float state_number, float gain, float N, const Notes& notes = {});
void plot_time_response(const float* y, float mode, const std::string& caption, float T,
                        float state_number, float gain, float N, const Notes& notes = {});

// [SECTION] State and estimate
// plot_state_estimate - y(0..N) as blocks and its estimate e(0..N) as crosses on one scale.
//   y, e    [in] y[0..N], e[0..N].
//   state_number [in] 0: "Output Response and its Estimate" with " = Output" and
//                " = Output Estimate"; otherwise "Response of State " and the number, with
//                " = State" and " = State Estimate".
//   T, N    [in] as for plot_time_response.
// Scale and labels as the time plot over the common extremes of both sequences, except
// that in case B the box top stays at row 67. Degenerate input as for the time plot.
void draw_state_estimate(const float* y, const float* e, float state_number, float T, float N,
                         const Notes& notes = {});
void plot_state_estimate(const float* y, const float* e, float state_number, float T, float N,
                         const Notes& notes = {});

// [SECTION] Frequency response
// plot_bode - magnitude (dB) and phase (degrees) of points 1..57 against a logarithmic
// frequency axis of two decades, in the standard 640 x 350 window; box (40, 70)-(630, 290).
//   dB, ph, w [in] points 1..57 (element 0 not read), as numeric::frequency_response fills
//                  them; w[1] > 0, w[29] = 10 w[1], w[57] = 100 w[1].
//   grid      [in] grid[0] holds w0, from which the axis labels w0, 2w0, ..., 100w0 are
//                  computed (whatever w holds).
//   K         [in] printed after "The gain is ".
//   title     [in] printed at row 5, column 40.
// The 0 dB line ("Zero dB") and the -180 degree line ("180 deg") are drawn only when the
// curve crosses the level strictly; when both names fall on one text row, "180 deg" stands at
// column 19 beside "Zero dB" (column 10) instead of over it. "Mag" and "Phase" stand at the
// decade line (point 29).
// Degenerate input (the choices of this system):
//   - a flat curve (its range is 0) has no scale of its own: a flat magnitude is drawn a
//     quarter of the way down the box (y = 125), a flat phase three quarters of the way
//     down (y = 235), so both stay visible and their names do not collide;
//   - points whose value or frequency is not finite are left out of the extremes, and the
//     segments to and from them are not drawn (a gap in the curve); a name whose point 29
//     is not finite is not printed;
//   - as for the time plot, the extremes start from the first finite value, and ranges
//     that would overflow are formed from halved values.
void draw_bode(const numeric::FreqTable& dB, const numeric::FreqTable& ph,
               const numeric::FreqTable& w, const numeric::FreqTable& grid, float K,
               const std::string& title, const Notes& notes = {});
void plot_bode(const numeric::FreqTable& dB, const numeric::FreqTable& ph,
               const numeric::FreqTable& w, const numeric::FreqTable& grid, float K,
               const std::string& title, const Notes& notes = {});

}  // namespace display
