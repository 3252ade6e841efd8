// plots.cpp - the time-response plot, the state and estimate plot and the Bode plot.
// Draws through the display model only; each draw_* entry draws its plot, each plot_* entry
// draws it and ends with its own "Continue" at row 28.
//
// [SECTION] Scales shared by the two time plots
// [SECTION] Time response
// [SECTION] State and estimate
// [SECTION] Frequency response
#include "display/plots.h"

#include <cmath>
#include <string>

#include "display/display.h"
#include "display/menu.h"
#include "display/notes.h"

namespace display {

namespace {

// [SECTION] Scales shared by the two time plots

constexpr float top_row = 70;      // row of the largest value
constexpr float bottom_row = 370;  // row of the smallest value
constexpr float span = 300;        // rows for the whole range

struct Extremes {
  float ymax = -INFINITY;
  float ymin = INFINITY;
  int kmax = 0;
  int kmin = 0;
};

// Not strict, so among equal extremes the last sample wins. Samples that are not finite
// take no part.
void take_min(Extremes& x, float v, int k) {
  if (std::isfinite(v) && v <= x.ymin) x.ymin = v, x.kmin = k;
}

void take_max(Extremes& x, float v, int k) {
  if (std::isfinite(v) && v >= x.ymax) x.ymax = v, x.kmax = k;
}

void settle(Extremes& x) {
  if (x.ymax < x.ymin) x = Extremes{0, 0, 0, 0};  // no finite sample at all
}

// The vertical scale by the signs of the extremes.
struct TimeScale {
  enum Case { a, b, c } kind = a;
  float Z = bottom_row;  // pixel row of the value 0
  float range = 1;       // ymax (A), ymin (B) or R (C)
  bool halved = false;   // C only: R formed from halved values
  float box_top = 67;
  float box_bottom = 373;
  int label_row = 25;
};

// a * 300 / range, in that order; if the product overflows, (a / range) * 300.
float scaled(float a, float range) {
  float v = a * span / range;
  if (!std::isfinite(v)) v = a / range * span;
  return v;
}

TimeScale time_scale(const Extremes& x, bool move_top_in_case_b) {
  TimeScale s;
  if (x.ymax > 0 && x.ymin >= 0) {
    s.kind = TimeScale::a;
    s.Z = bottom_row;
    s.range = x.ymax;
    s.label_row = 25;
    s.box_bottom = bottom_row;
  } else if (x.ymax <= 0 && x.ymin < 0) {
    s.kind = TimeScale::b;
    s.Z = top_row;
    s.range = x.ymin;
    s.label_row = 6;
    if (move_top_in_case_b) s.box_top = top_row;
  } else if (x.ymax > 0) {
    s.kind = TimeScale::c;
    float R = x.ymax - x.ymin;
    s.halved = !std::isfinite(R);
    if (s.halved) R = x.ymax * 0.5f - x.ymin * 0.5f;
    s.range = R;
    s.Z = top_row + scaled(s.halved ? x.ymax * 0.5f : x.ymax, R);
    s.label_row = round_index((s.Z + 40) / 16);
  } else {
    // Every finite sample is 0: no vertical scale. Drawn as case A with the points on the
    // zero level.
    s.kind = TimeScale::a;
    s.Z = bottom_row;
    s.range = 0;
    s.label_row = 25;
    s.box_bottom = bottom_row;
  }
  return s;
}

// The pixel row of a value; only called for finite values.
float time_row(const TimeScale& s, float v) {
  switch (s.kind) {
    case TimeScale::a: return s.range == 0 ? bottom_row : bottom_row - scaled(v, s.range);
    case TimeScale::b: return top_row + scaled(v, s.range);
    case TimeScale::c: return s.Z - scaled(s.halved ? v * 0.5f : v, s.range);
  }
  return s.Z;
}

int sample_count(float N) { return std::isfinite(N) && N >= 1 ? round_index(N) : 0; }

float sample_x(int k, int last) {
  float dx = 540.0f / static_cast<float>(last < 1 ? 1 : last);
  return 40 + static_cast<float>(k) * dx;
}

void point_block(float x, float r) {
  for (int i = -1; i <= 1; ++i) {
    for (int j = -2; j <= 2; ++j) pset(x + static_cast<float>(i), r + static_cast<float>(j));
  }
}

void prepare_time_screen() {
  set_window(Window::full);
  clear_screen();
}

// The notes of a plot on the free rows given, from the top, one a row.
void plot_notes(const Notes& notes, const int (&rows)[max_notes]) {
  for (int i = 0; i < notes.count; ++i) print_note(rows[i], notes.line(i));
}

// The time plots' free rows: row 1 above the header, the row under the time labels (or above
// them when they stand on row 26, the lowest they reach) and row 30 under the key box.
void time_plot_notes(const Notes& notes, const TimeScale& s) {
  plot_notes(notes, {1, s.label_row == 26 ? 25 : 26, 30});
}

void header_extremes(const Extremes& x, float T) {
  print_line_at(2, 10, "Max Value=" + free_format(x.ymax));
  print_at(2, 38, "Tmx=" + free_format(static_cast<float>(x.kmax)));
  print_line("*T");
  print_line_at(2, 54, "Sampling Interval=" + free_format(T));
  print_line_at(3, 10, "Min Value=" + free_format(x.ymin));
  print_at(3, 38, "Tmn=" + free_format(static_cast<float>(x.kmin)));
  print_line("*T");
}

// Zero line (case C), middle tick and box.
void axes(const TimeScale& s, const Extremes& x) {
  if (s.kind == TimeScale::c) line(40, s.Z, 583, s.Z);
  if (x.ymax <= 0 && x.ymin < 0) {
    line(310, s.Z + 10, 310, s.Z);
  } else {
    line(310, s.Z - 10, 310, s.Z);
  }
  box(40, s.box_top, 583, s.box_bottom);
}

}  // namespace

// [SECTION] Time response

void draw_time_response(const float* y, float mode, const std::string& caption, float T,
                        float state_number, float gain, float N, const Notes& notes) {
  (void)state_number;
  int last = sample_count(N);
  Extremes x;
  for (int k = 0; k <= last; ++k) {
    take_min(x, y[k], k);
    take_max(x, y[k], k);
  }
  settle(x);
  prepare_time_screen();
  header_extremes(x, T);
  print_line_at(3, 54, "Final Value=" + free_format(y[last]));
  print_line_at(4, 10, "The gain is " + free_format(gain));

  TimeScale s = time_scale(x, true);
  for (int k = 0; k <= last; ++k) {
    if (std::isfinite(y[k])) point_block(sample_x(k, last), time_row(s, y[k]));
  }
  axes(s, x);
  print_line_at(s.label_row, 38, free_format(N * T / 2));
  print_line_at(s.label_row, 55, "Time");
  print_line_at(s.label_row, 71, free_format(N * T));
  print_line_at(s.label_row, 7, "0");
  if (mode == 0) print_line_at(7, 1, caption);
  time_plot_notes(notes, s);
}

void plot_time_response(const float* y, float mode, const std::string& caption, float T,
                        float state_number, float gain, float N, const Notes& notes) {
  select_graphics_mode();
  draw_time_response(y, mode, caption, T, state_number, gain, N, notes);
  menu_continue(foot_key_row);
}

// [SECTION] State and estimate

void draw_state_estimate(const float* y, const float* e, float state_number, float T, float N,
                         const Notes& notes) {
  int last = sample_count(N);
  Extremes x;
  for (int k = 0; k <= last; ++k) {
    take_min(x, y[k], k);
    take_min(x, e[k], k);
    take_max(x, y[k], k);
    take_max(x, e[k], k);
  }
  settle(x);
  prepare_time_screen();
  header_extremes(x, T);

  TimeScale s = time_scale(x, false);
  for (int k = 0; k <= last; ++k) {
    float px = sample_x(k, last);
    if (std::isfinite(y[k])) point_block(px, time_row(s, y[k]));
    if (std::isfinite(e[k])) {
      float r = time_row(s, e[k]);
      line(px - 2, r - 2, px + 2, r + 2);
      line(px - 2, r + 2, px + 2, r - 2);
    }
  }
  axes(s, x);
  print_line_at(s.label_row, 38, free_format(N * T / 2));
  print_line_at(s.label_row, 71, free_format(N * T));
  print_line_at(s.label_row, 55, "Time");
  print_line_at(s.label_row, 7, "0");

  for (int px = 399; px <= 401; ++px) {
    for (int py = 166; py <= 170; ++py) pset(static_cast<float>(px), static_cast<float>(py));
  }
  line(398, 186, 403, 181);
  line(398, 181, 403, 186);
  if (state_number != 0) {
    print_line_at(9, 50, "Response of State " + free_format(state_number));
    print_line_at(11, 52, " = State");
    print_line_at(12, 52, " = State Estimate");
  } else {
    print_line_at(8, 45, "Output Response and its Estimate");
    print_line_at(11, 52, " = Output");
    print_line_at(12, 52, " = Output Estimate");
  }
  time_plot_notes(notes, s);
}

void plot_state_estimate(const float* y, const float* e, float state_number, float T, float N,
                         const Notes& notes) {
  select_graphics_mode();
  draw_state_estimate(y, e, state_number, T, N, notes);
  menu_continue(foot_key_row);
}

// [SECTION] Frequency response

namespace {

constexpr float bode_top = 70;
constexpr float bode_bottom = 290;
constexpr float bode_span = 220;
constexpr int bode_points = numeric::freq_points;

struct Curve {
  float vmax = -INFINITY;
  float vmin = INFINITY;
  float R = 0;
  bool halved = false;     // R formed from halved values
  float flat_level = 180;  // where a flat curve is drawn
};

// Strict comparisons; values that are not finite take no part.
Curve curve_extremes(const numeric::FreqTable& v, float flat_level) {
  Curve c;
  c.flat_level = flat_level;
  for (int k = 1; k <= bode_points; ++k) {
    if (!std::isfinite(v[k])) continue;
    if (v[k] < c.vmin) c.vmin = v[k];
    if (v[k] > c.vmax) c.vmax = v[k];
  }
  if (c.vmax < c.vmin) c.vmax = c.vmin = 0;
  c.R = c.vmax - c.vmin;
  if (!std::isfinite(c.R)) {
    c.halved = true;
    c.R = c.vmax * 0.5f - c.vmin * 0.5f;
  }
  return c;
}

// (a * 220) / R, in that order; if the product overflows, (a / R) * 220.
float bode_scaled(float a, float R) {
  float v = a * bode_span / R;
  if (!std::isfinite(v)) v = a / R * bode_span;
  return v;
}

// 290 - (v - vmin) * 220 / R: the largest value at 70, the smallest at 290.
float level(const Curve& c, float v) {
  if (c.R == 0) return c.flat_level;
  if (c.halved) return bode_bottom - bode_scaled(v * 0.5f - c.vmin * 0.5f, c.R);
  return bode_bottom - bode_scaled(v - c.vmin, c.R);
}

// Levels are inside the box for finite values; x may leave it for frequencies that are not
// on the grid, and is then clipped by the screen. Far-off values are not drawn at all.
bool drawable(float v) { return std::isfinite(v) && std::fabs(v) < 10000.0f; }

}  // namespace

void draw_bode(const numeric::FreqTable& dB, const numeric::FreqTable& ph,
               const numeric::FreqTable& w, const numeric::FreqTable& grid, float K,
               const std::string& title, const Notes& notes) {
  Curve mag = curve_extremes(dB, bode_top + bode_span / 4);
  Curve phase = curve_extremes(ph, bode_top + bode_span * 3 / 4);

  set_window(Window::standard);
  clear_screen();
  box(40, bode_top, 630, bode_bottom);
  for (float x : {129.0f, 246.0f, 424.0f, 541.0f}) line(x, bode_bottom, x, 283);
  line(335, bode_bottom, 335, bode_top);

  int zero_db_row = 0;
  if (mag.vmax > 0 && mag.vmin < 0) {
    float y0 = mag.halved ? bode_bottom + bode_scaled(mag.vmin * 0.5f, mag.R)
                          : bode_bottom + bode_scaled(mag.vmin, mag.R);
    line(40, y0, 630, y0);
    zero_db_row = static_cast<int>(std::floor(y0 / 12));
    print_line_at(zero_db_row, 10, "Zero dB");
  }
  if (phase.vmax > -180 && phase.vmin < -180) {
    float y1 = level(phase, -180);
    line(40, y1, 630, y1);
    // Two lines close together would put both names on one row: this one then stands
    // beside "Zero dB" instead of over it.
    int row = static_cast<int>(std::floor(y1 / 12));
    print_line_at(row, row == zero_db_row ? 19 : 10, "180 deg");
  }

  float w0 = grid[0];
  print_line_at(26, 5, free_format(w0));
  print_line_at(26, 14, free_format(2 * w0));
  print_line_at(26, 29, free_format(5 * w0));
  print_line_at(26, 40, free_format(10 * w0));
  print_line_at(26, 52, free_format(20 * w0));
  print_line_at(26, 67, free_format(50 * w0));
  print_line_at(26, 75, free_format(100 * w0));
  print_line_at(27, 30, "Frequency, rad/sec");
  print_line_at(8, 2, " dB");
  print_line_at(10, 2, "and");
  print_line_at(12, 2, "Phase");

  float x[bode_points + 1];
  float m[bode_points + 1];
  float p[bode_points + 1];
  for (int k = 1; k <= bode_points; ++k) {
    x[k] = 40 + 128 * std::log(w[k] / w[1]);
    m[k] = std::isfinite(dB[k]) ? level(mag, dB[k]) : NAN;
    p[k] = std::isfinite(ph[k]) ? level(phase, ph[k]) : NAN;
  }
  for (int k = 1; k < bode_points; ++k) {
    if (!drawable(x[k]) || !drawable(x[k + 1])) continue;
    if (drawable(m[k]) && drawable(m[k + 1])) line(x[k], m[k], x[k + 1], m[k + 1]);
    if (drawable(p[k]) && drawable(p[k + 1])) line(x[k], p[k], x[k + 1], p[k + 1]);
  }

  print_at(3, 10, "Max.Mag=" + free_format(mag.vmax));
  print_line("dB");
  print_at(3, 40, "Min.Mag=" + free_format(mag.vmin));
  print_line("dB");
  print_at(4, 10, "Max.Phase=" + free_format(phase.vmax));
  print_line("deg");
  print_at(4, 40, "Min.Phase=" + free_format(phase.vmin));
  print_line("deg");
  print_line_at(5, 10, "The gain is " + free_format(K));
  print_line_at(5, 40, title);

  if (drawable(m[29])) print_line_at(round_index(m[29] / 12), 44, "Mag");
  if (drawable(p[29])) print_line_at(round_index(p[29] / 12), 44, "Phase");
  // Rows 1 and 2 above the header, row 30 under the key box.
  plot_notes(notes, {1, 2, 30});
}

void plot_bode(const numeric::FreqTable& dB, const numeric::FreqTable& ph,
               const numeric::FreqTable& w, const numeric::FreqTable& grid, float K,
               const std::string& title, const Notes& notes) {
  select_graphics_mode();
  draw_bode(dB, ph, w, grid, K, title, notes);
  menu_continue(foot_key_row);
}

}  // namespace display
