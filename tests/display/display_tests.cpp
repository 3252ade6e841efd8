// display_tests.cpp - the plots and the dialogue patterns of the display library, driven on the
// headless back end. Each screen runs in a forked child with its own event script (a dialogue
// that reads input ends the process when its script runs out); the child leaves the frame
// buffer, the text dump, its snapshots and a note of its results in a fresh folder, and the
// parent checks them. The data file writer is also called in-process.
//
// [SECTION] Child runs
// [SECTION] Time-response plot
// [SECTION] State and estimate plot
// [SECTION] Bode plot
// [SECTION] Typed input
// [SECTION] Element entry and check
// [SECTION] Results menu and numeric listing
// [SECTION] Notes of a result
// [SECTION] Data file
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/menu.h"
#include "display/notes.h"
#include "display/patterns.h"
#include "display/plots.h"
#include "numeric/numeric.h"
#include "platform.h"
#include "support/test_support.h"

namespace {

// [SECTION] Child runs

using test_support::exists;
using test_support::read_file;
using test_support::write_file;

std::set<std::string> folder_entries(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    closedir(d);
  }
  return names;
}

// Each run gets a folder of its own, open to every user (a child may drop its rights); all
// are removed when the suite ends.
std::string fresh_folder() {
  std::string dir = test_support::temp_dir("display_tests");
  chmod(dir.c_str(), 0777);
  return dir;
}

// A text dump as 30 rows of 80 one-byte cells: any character outside ASCII becomes '#'.
std::vector<std::string> screen_rows(const std::string& dump) {
  std::vector<std::string> rows(1);
  for (size_t i = 0; i < dump.size(); ++i) {
    unsigned char ch = static_cast<unsigned char>(dump[i]);
    if (ch == '\n') {
      rows.emplace_back();
    } else if (ch < 0x80) {
      rows.back() += static_cast<char>(ch);
    } else if (ch >= 0xC0) {
      rows.back() += '#';
    }
  }
  rows.pop_back();
  return rows;
}

struct ScreenRun {
  int status = -1;                // exit status of the child
  std::string dir;                // its folder: script, snapshots, note
  std::vector<unsigned char> px;  // 640 x 480 attributes when the screen code returned
  std::vector<std::string> rows;  // and its text dump
  std::string note;               // what the child wrote with note()

  int pixel(int x, int y) const { return px.at(static_cast<size_t>(y) * 640 + x); }
  // The text of row r (1..30) from column c (1..80), n characters.
  std::string text(int r, int c, int n) const { return rows.at(r - 1).substr(c - 1, n); }
  std::vector<std::string> snap(const std::string& name) const {
    return screen_rows(read_file(dir + "/" + name + ".txt"));
  }
};

std::string child_dir;

void note(const std::string& text) {
  std::ofstream f(child_dir + "/note", std::ios::app);
  f << text;
}

// Runs body in a child on the headless back end with the given event script.
ScreenRun run_screen(const std::string& script, const std::function<void()>& body,
                     const std::string& dir = fresh_folder()) {
  ScreenRun run;
  run.dir = dir;
  write_file(dir + "/script", script);
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    child_dir = dir;
    setenv("VLM_DISPLAY", "headless", 1);
    setenv("VLM_SCRIPT", (dir + "/script").c_str(), 1);
    setenv("VLM_SNAP_DIR", dir.c_str(), 1);
    unsetenv("VLM_MOUSE");
    display::startup_sequence();
    body();
    std::string px(640 * 480, '\0');
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) px[y * 640 + x] = static_cast<char>(platform::get_pixel(x, y));
    }
    write_file(dir + "/pixels", px);
    write_file(dir + "/screen.txt", platform::text_dump());
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::string px = read_file(dir + "/pixels");
  run.px.assign(px.begin(), px.end());
  run.rows = screen_rows(read_file(dir + "/screen.txt"));
  run.note = read_file(dir + "/note");
  return run;
}

// A script that answers every "Continue" of a plot with key 1 after a snapshot.
const char* continue_script = "snap plot\nkey 1\n";

// [SECTION] Time-response plot

constexpr int N30 = 30;
constexpr float T01 = 0.1f;

float sample_x(int k) { return 40.0f + 18.0f * static_cast<float>(k); }  // N = 30

struct Seq {
  float v[91] = {};
};

ScreenRun time_plot(const Seq& s, float mode = 0, float gain = 2) {
  return run_screen(continue_script, [&] {
    display::plot_time_response(s.v, mode, "y(kT)", T01, 0, gain, static_cast<float>(N30));
  });
}

// The pixels of column x from row y0 to y1 that are set.
std::vector<int> lit_rows(const ScreenRun& r, int x, int y0, int y1) {
  std::vector<int> rows;
  for (int y = y0; y <= y1; ++y) {
    if (r.pixel(x, y) != 0) rows.push_back(y);
  }
  return rows;
}

TEST(TimePlot, StepResponseIsCaseAWithTheBoxBottomOnTheZeroLevel) {
  Seq s;
  for (int k = 0; k <= N30; ++k) s.v[k] = 1.0f - std::pow(0.5f, static_cast<float>(k));
  ScreenRun r = time_plot(s);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.pixel(200, 370), 7);  // box bottom = zero level
  EXPECT_EQ(r.pixel(200, 373), 0);
  EXPECT_EQ(r.pixel(200, 67), 7);   // box top stays
  EXPECT_EQ(r.pixel(583, 200), 7);  // right edge
  EXPECT_EQ(r.pixel(39, 200), 0);
  // The middle tick points up from 370 to 360.
  EXPECT_EQ(lit_rows(r, 310, 300, 369),
            (std::vector<int>{360, 361, 362, 363, 364, 365, 366, 367, 368, 369}));
  // y(1) = 0.5 at row 220: a block 3 wide, 5 high around (58, 220), nothing beside it.
  for (int x = 57; x <= 59; ++x)
    EXPECT_EQ(lit_rows(r, x, 200, 240), (std::vector<int>{218, 219, 220, 221, 222}));
  EXPECT_EQ(lit_rows(r, 56, 200, 240), std::vector<int>{});
  EXPECT_EQ(lit_rows(r, 60, 200, 240), std::vector<int>{});
  // Labels on row 25: 0, 1.5 and 3 for N = 30, T = 0.1.
  EXPECT_EQ(r.text(25, 7, 1), "0");
  EXPECT_EQ(r.text(25, 38, 5), " 1.5 ");
  EXPECT_EQ(r.text(25, 55, 4), "Time");
  EXPECT_EQ(r.text(25, 71, 3), " 3 ");
  EXPECT_EQ(r.text(2, 10, 13), "Max Value= 1 ");
  EXPECT_EQ(r.text(3, 10, 13), "Min Value= 0 ");
  EXPECT_EQ(r.text(3, 38, 9), "Tmn= 0 *T");
  EXPECT_EQ(r.text(2, 54, 22), "Sampling Interval= .1 ");
  EXPECT_EQ(r.text(3, 54, 15), "Final Value= 1 ");
  EXPECT_EQ(r.text(4, 10, 15), "The gain is  2 ");
  EXPECT_EQ(r.text(7, 1, 5), "y(kT)");
  EXPECT_EQ(r.text(28, 13, 8), "Continue");
}

TEST(TimePlot, NegativeOnlyIsCaseBWithTheBoxTopOnTheZeroLevel) {
  Seq s;
  for (int k = 0; k <= N30; ++k) s.v[k] = -2.0f * (1.0f - std::pow(0.5f, static_cast<float>(k)));
  ScreenRun r = time_plot(s);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.pixel(200, 70), 7);
  EXPECT_EQ(r.pixel(200, 67), 0);
  EXPECT_EQ(r.pixel(200, 373), 7);
  // The tick points down from 70 (the label row 6 begins at pixel row 80 and covers its end).
  EXPECT_EQ(lit_rows(r, 310, 60, 79), (std::vector<int>{70, 71, 72, 73, 74, 75, 76, 77, 78, 79}));
  EXPECT_EQ(r.text(6, 55, 4), "Time");
  EXPECT_EQ(r.text(6, 7, 1), "0");
  // y(1) = -1 lands at row 70 + (-1) * 300 / ymin, ymin = y(30) = -2 (to float precision).
  EXPECT_EQ(lit_rows(r, 58, 200, 240), (std::vector<int>{218, 219, 220, 221, 222}));
}

TEST(TimePlot, BothSignsIsCaseCWithAZeroLineAndLabelsBelowIt) {
  Seq s;
  s.v[5] = 1.0f;
  s.v[10] = -0.5f;
  ScreenRun r = time_plot(s);
  ASSERT_EQ(r.status, 0);
  // R = 1.5, Z = 70 + 1 * 300 / 1.5 = 270; labels on row (270 + 40) / 16 = 19.4 -> 19.
  EXPECT_EQ(r.pixel(100, 270), 7);
  EXPECT_EQ(r.pixel(583 - 1, 270), 7);
  EXPECT_EQ(r.pixel(100, 269), 0);
  EXPECT_EQ(r.text(19, 55, 4), "Time");
  EXPECT_EQ(r.pixel(310, 260), 7);  // tick up
  EXPECT_EQ(r.pixel(310, 259), 0);
  EXPECT_EQ(lit_rows(r, static_cast<int>(sample_x(5)), 60, 80),
            (std::vector<int>{67, 68, 69, 70, 71, 72}));
  EXPECT_EQ(lit_rows(r, static_cast<int>(sample_x(10)), 360, 380),
            (std::vector<int>{368, 369, 370, 371, 372, 373}));
  EXPECT_EQ(r.pixel(100, 373), 7);  // box bottom stays at 373
}

TEST(TimePlot, EqualExtremesTakeTheLastSample) {
  Seq s;
  s.v[3] = 2.0f;
  s.v[7] = 2.0f;
  s.v[12] = -1.0f;
  s.v[20] = -1.0f;
  ScreenRun r = time_plot(s);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.text(2, 38, 10), "Tmx= 7 *T ");
  EXPECT_EQ(r.text(3, 38, 11), "Tmn= 20 *T ");
}

TEST(TimePlot, CaptionOnlyInModeZero) {
  Seq s;
  s.v[1] = 1.0f;
  EXPECT_EQ(time_plot(s, 0).text(7, 1, 5), "y(kT)");
  EXPECT_EQ(time_plot(s, 1).text(7, 1, 5), "     ");
}

// Degenerate sequences: the picture that is drawn instead of a division by zero or garbage.
struct DegenerateCase {
  const char* name;
  std::function<void(Seq&)> fill;
  int tick_top;                                    // the tick runs from here to tick_top + 10
  std::vector<std::pair<int, int>> block_centres;  // (sample, pixel row) of drawn points
  std::vector<int> missing;                        // samples with no point
  const char* max_text;
  const char* final_text;
};

TEST(TimePlot, DegenerateSequencesDrawASensiblePicture) {
  const float inf = INFINITY;
  const float nan = NAN;
  const DegenerateCase cases[] = {
      {"all zero: points on the zero level at the box bottom",
       [](Seq&) {},
       360,
       {{0, 370}, {15, 370}, {30, 370}},
       {},
       "Max Value= 0 ",
       "Final Value= 0 "},
      {"not finite: left out, the rest scaled by the finite extremes (1 at row 163.1)",
       [&](Seq& s) {
         for (int k = 0; k <= N30; ++k) s.v[k] = static_cast<float>(k) / 20.0f;
         s.v[10] = inf;
         s.v[20] = -inf;
         s.v[25] = 1.0f;
         s.v[30] = nan;
       },
       360,
       {{0, 370}, {29, 70}, {25, 163}},
       {10, 20, 30},
       "Max Value= 1.45 ",
       "Final Value= nan "},
      {"only values that are not finite: nothing drawn, extremes 0",
       [&](Seq& s) {
         for (int k = 0; k <= N30; ++k) s.v[k] = nan;
       },
       360,
       {},
       {0, 1, 15, 29, 30},
       "Max Value= 0 ",
       "Final Value= nan "},
      {"range beyond 32-bit reals: formed from halves, points at rows 70 and 370",
       [](Seq& s) {
         s.v[0] = 3e38f;
         s.v[1] = -3e38f;
       },
       210,
       {{0, 70}, {1, 370}, {2, 220}},
       {},
       "Max Value= 3E+38 ",
       "Final Value= 0 "},
  };
  for (const DegenerateCase& c : cases) {
    SCOPED_TRACE(c.name);
    Seq s;
    c.fill(s);
    ScreenRun r = time_plot(s);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.pixel(310, c.tick_top), 7);
    EXPECT_EQ(r.pixel(310, c.tick_top + 10), 7);
    for (auto [k, row] : c.block_centres) {
      int x = static_cast<int>(sample_x(k));
      EXPECT_EQ(lit_rows(r, x + 1, row - 2, row + 2).size(), 5u) << "sample " << k;
    }
    for (int k : c.missing) {
      int x = static_cast<int>(sample_x(k)) + 1;
      EXPECT_EQ(lit_rows(r, x, 71, 369), std::vector<int>{}) << "sample " << k;
    }
    EXPECT_EQ(r.text(2, 10, static_cast<int>(std::string(c.max_text).size())), c.max_text);
    EXPECT_EQ(r.text(3, 54, static_cast<int>(std::string(c.final_text).size())), c.final_text);
  }
}

// [SECTION] State and estimate plot

ScreenRun state_plot(const Seq& y, const Seq& e, float state) {
  return run_screen(continue_script, [&] {
    display::plot_state_estimate(y.v, e.v, state, T01, static_cast<float>(N30));
  });
}

TEST(StatePlot, LegendTextsForOutputAndForAState) {
  struct Case {
    float state;
    int title_row, title_col;
    const char* title;
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {0, 8, 45, "Output Response and its Estimate", " = Output ", " = Output Estimate "},
      {2, 9, 50, "Response of State  2 ", " = State ", " = State Estimate "},
  };
  Seq y, e;
  for (int k = 0; k <= N30; ++k) {
    y.v[k] = 1.0f - std::pow(0.5f, static_cast<float>(k));
    e.v[k] = 1.0f - std::pow(0.8f, static_cast<float>(k));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ScreenRun r = state_plot(y, e, c.state);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.text(c.title_row, c.title_col, static_cast<int>(std::string(c.title).size())),
              c.title);
    EXPECT_EQ(r.text(11, 52, static_cast<int>(std::string(c.first).size())), c.first);
    EXPECT_EQ(r.text(12, 52, static_cast<int>(std::string(c.second).size())), c.second);
    // The legend marks: a block at (399..401, 166..170) and a cross in (398..403, 181..186).
    for (int x = 399; x <= 401; ++x)
      EXPECT_EQ(lit_rows(r, x, 160, 175), (std::vector<int>{166, 167, 168, 169, 170}));
    EXPECT_EQ(lit_rows(r, 398, 176, 191), (std::vector<int>{181, 186}));
    EXPECT_EQ(lit_rows(r, 400, 176, 191), (std::vector<int>{183, 184}));
    EXPECT_EQ(lit_rows(r, 404, 176, 191), std::vector<int>{});
    EXPECT_EQ(r.text(2, 54, 22), "Sampling Interval= .1 ");
    EXPECT_EQ(r.text(3, 54, 12), "            ");  // no final value
    EXPECT_EQ(r.text(4, 10, 11), "           ");   // no gain
  }
}

TEST(StatePlot, NegativeOnlyKeepsTheBoxTopAt67) {
  Seq y, e;
  for (int k = 0; k <= N30; ++k) {
    y.v[k] = -1.0f + std::pow(0.5f, static_cast<float>(k)) - 1.0f;
    e.v[k] = y.v[k];
  }
  ScreenRun r = state_plot(y, e, 1);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.pixel(200, 67), 7);
  EXPECT_EQ(r.pixel(200, 70), 0);  // zero level 70, but no line there in case B
  EXPECT_EQ(r.pixel(200, 373), 7);
  EXPECT_EQ(lit_rows(r, 310, 60, 79),
            (std::vector<int>{67, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79}));
  EXPECT_EQ(r.text(6, 55, 4), "Time");
}

TEST(StatePlot, CrossOverBlockAndTheCommonExtremes) {
  Seq y, e;
  y.v[4] = 2.0f;
  e.v[4] = 1.0f;
  e.v[6] = 2.0f;  // the estimate reaches the same maximum later
  y.v[8] = -1.0f;
  e.v[8] = -1.0f;  // both reach the minimum at the same sample
  y.v[1] = 1.0f;
  e.v[1] = 1.0f;  // equal at sample 1: the cross is drawn over the block
  ScreenRun r = state_plot(y, e, 1);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.text(2, 38, 10), "Tmx= 6 *T ");
  EXPECT_EQ(r.text(3, 38, 10), "Tmn= 8 *T ");
  // Sample 1 at x = 58; R = 3, Z = 70 + 2 * 300 / 3 = 270, y = 1 at row 170.
  EXPECT_EQ(lit_rows(r, 56, 160, 180), (std::vector<int>{168, 172}));  // cross arms
  EXPECT_EQ(lit_rows(r, 58, 160, 180), (std::vector<int>{168, 169, 170, 171, 172}));
  EXPECT_EQ(lit_rows(r, 60, 160, 180), (std::vector<int>{168, 172}));
  EXPECT_EQ(r.pixel(100, 270), 7);  // case C: zero line
}

// [SECTION] Bode plot

struct Bode {
  numeric::FreqTable dB{}, ph{}, w{}, grid{};
};

// The grid of the frequency routine from w_start, labelled from grid[0] = w0.
Bode bode_grid(float w_start, float w0) {
  Bode b;
  numeric::frequency_grid(b.grid);
  b.grid[0] = w0;
  for (int k = 1; k <= 57; ++k) b.w[k] = b.grid[k] * w_start;
  return b;
}

ScreenRun bode_plot(const Bode& b, const char* title = "Filter Response") {
  return run_screen(continue_script,
                    [&] { display::plot_bode(b.dB, b.ph, b.w, b.grid, 1, title); });
}

// Logical y of the standard window to the pixel row (y * 479 / 349, rounded).
int std_row(float y) { return static_cast<int>(std::floor(y * 479.0f / 349.0f + 0.5f)); }

TEST(BodePlot, ZeroDbLineAndCurveNames) {
  Bode b = bode_grid(1, 1);
  for (int k = 1; k <= 57; ++k) {
    float t = static_cast<float>(k - 1) / 56.0f;
    b.dB[k] = 20.0f - 60.0f * t;  // +20 dB down to -40 dB
    b.ph[k] = -90.0f * t * t;     // stays between 0 and -90 degrees
  }
  ScreenRun r = bode_plot(b);
  ASSERT_EQ(r.status, 0);
  // 0 dB one third of the way down: y = 143.3, pixel row 197; "Zero dB" on row 11.
  EXPECT_EQ(std_row(143.333f), 197);
  for (int x : {60, 200, 400, 600}) EXPECT_EQ(r.pixel(x, 197), 7) << x;
  EXPECT_EQ(r.pixel(200, 196), 0);
  EXPECT_EQ(r.text(11, 10, 7), "Zero dB");
  for (const std::string& row : r.rows) EXPECT_EQ(row.find("180 deg"), std::string::npos);
  // Box (40, 70)-(630, 290): pixel rows 96 and 398; ticks up to 283 (row 388); decade line.
  EXPECT_EQ(r.pixel(300, 96), 7);
  EXPECT_EQ(r.pixel(300, 398), 7);
  EXPECT_EQ(r.pixel(630, 250), 7);
  EXPECT_EQ(lit_rows(r, 129, 380, 397),
            (std::vector<int>{388, 389, 390, 391, 392, 393, 394, 395, 396, 397}));
  EXPECT_EQ(lit_rows(r, 541, 380, 397).front(), 388);
  EXPECT_EQ(r.pixel(335, 120), 7);
  // Point 15 (w = 3, x = 40 + 128 ln 3 = 180.6): dB 5, level 290 - 45 * 220 / 60 = 125.
  EXPECT_EQ(r.pixel(181, std_row(125)), 7);
  // Names at the decade line: magnitude -10 dB at level 180 (row 15), phase -22.5 at 125 (10).
  EXPECT_EQ(r.text(15, 44, 3), "Mag");
  EXPECT_EQ(r.text(10, 44, 5), "Phase");
  EXPECT_EQ(r.text(3, 10, 15), "Max.Mag= 20 dB ");
  EXPECT_EQ(r.text(3, 40, 16), "Min.Mag=-40 dB  ");
  EXPECT_EQ(r.text(4, 10, 15), "Max.Phase= 0 de");
  EXPECT_EQ(r.text(4, 40, 18), "Min.Phase=-90 deg ");
  EXPECT_EQ(r.text(5, 10, 15), "The gain is  1 ");
  EXPECT_EQ(r.text(5, 40, 15), "Filter Response");
  EXPECT_EQ(r.text(27, 30, 18), "Frequency, rad/sec");
  EXPECT_EQ(r.text(8, 2, 3), " dB");
  EXPECT_EQ(r.text(10, 2, 3), "and");
  EXPECT_EQ(r.text(12, 2, 5), "Phase");
  EXPECT_EQ(r.text(28, 13, 8), "Continue");
}

TEST(BodePlot, MinusOneEightyLineOnlyForAStrictCrossing) {
  struct Case {
    float ph_first, ph_last, dB_first, dB_last;
    int text_row, text_col;  // of "180 deg"; row 0: no line
  };
  // -90 .. -270: level of -180 = 290 - 90 * 220 / 180 = 180, row 15, pixel row 247. With a
  // magnitude from +10 to -10 dB the 0 dB line is at 180 too: the names stand side by side.
  const Case cases[] = {{-90, -270, 0, -10, 15, 10},
                        {-90, -180, 0, -10, 0, 0},
                        {-180, -270, 0, -10, 0, 0},
                        {-90, -270, 10, -10, 15, 19}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ph_first << " " << c.ph_last << " " << c.dB_first);
    Bode b = bode_grid(1, 1);
    for (int k = 1; k <= 57; ++k) {
      float t = static_cast<float>(k - 1) / 56.0f;
      b.dB[k] = c.dB_first + (c.dB_last - c.dB_first) * t;
      b.ph[k] = c.ph_first + (c.ph_last - c.ph_first) * t;
    }
    ScreenRun r = bode_plot(b);
    ASSERT_EQ(r.status, 0);
    int found_row = 0, found_col = 0;
    for (int row = 6; row <= 25; ++row) {
      size_t at = r.rows[row - 1].find("180 deg");
      if (at != std::string::npos) found_row = row, found_col = static_cast<int>(at) + 1;
    }
    EXPECT_EQ(found_row, c.text_row);
    EXPECT_EQ(found_col, c.text_col);
    if (c.text_row != 0) {
      EXPECT_EQ(r.pixel(200, 247), 7);
      EXPECT_EQ(r.pixel(600, 247), 7);
    }
    bool zero_db = false;
    for (const std::string& row : r.rows)
      zero_db = zero_db || row.find("Zero dB") != std::string::npos;
    EXPECT_EQ(zero_db, c.dB_first > 0);
    if (c.dB_first > 0) {
      EXPECT_EQ(r.text(15, 10, 7), "Zero dB");
    }
  }
}

TEST(BodePlot, AxisLabelsComeFromGridZeroWhateverTheFrequencies) {
  struct Case {
    float w_start, w0;
    const char* labels[7];
  };
  const Case cases[] = {
      {3, 1, {" 1 ", " 2 ", " 5 ", " 10 ", " 20 ", " 50 ", " 100 "}},
      {1, 0.5f, {" .5 ", " 1 ", " 2.5 ", " 5 ", " 10 ", " 25 ", " 50 "}},
  };
  const int cols[7] = {5, 14, 29, 40, 52, 67, 75};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w0);
    Bode b = bode_grid(c.w_start, c.w0);
    for (int k = 1; k <= 57; ++k) b.dB[k] = b.ph[k] = -static_cast<float>(k);
    ScreenRun r = bode_plot(b);
    ASSERT_EQ(r.status, 0);
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(r.text(26, cols[i], static_cast<int>(std::string(c.labels[i]).size())),
                c.labels[i]);
    }
    // The picture depends on w / w(1) only: point 15 (3 w(1)) at x 180.6, level of -15 is
    // 290 - 42 * 220 / 56 = 125.
    EXPECT_EQ(r.pixel(181, std_row(125)), 7);
  }
}

TEST(BodePlot, FlatCurvesAndValuesThatAreNotFinite) {
  // H(z) = 1: magnitude and phase flat at 0 drawn at a quarter and three quarters down.
  Bode b = bode_grid(1, 1);
  ScreenRun r = bode_plot(b);
  ASSERT_EQ(r.status, 0);
  for (int x : {60, 250, 500}) {
    EXPECT_EQ(r.pixel(x, std_row(125)), 7) << x;
    EXPECT_EQ(r.pixel(x, std_row(235)), 7) << x;
    EXPECT_EQ(lit_rows(r, x, 97, 397).size(), 2u) << x;  // nothing else inside the box
  }
  EXPECT_EQ(r.text(10, 44, 3), "Mag");
  EXPECT_EQ(r.text(20, 44, 5), "Phase");
  EXPECT_EQ(r.text(3, 10, 14), "Max.Mag= 0 dB ");

  // A gap around a point that is not finite; the extremes of the others.
  Bode g = bode_grid(1, 1);
  for (int k = 1; k <= 57; ++k) {
    g.dB[k] = static_cast<float>(k);
    g.ph[k] = -static_cast<float>(k);
  }
  g.dB[15] = NAN;
  g.ph[15] = INFINITY;
  g.dB[57] = INFINITY;
  ScreenRun q = bode_plot(g);
  ASSERT_EQ(q.status, 0);
  EXPECT_EQ(q.text(3, 10, 14), "Max.Mag= 56 dB");
  EXPECT_EQ(q.text(4, 10, 15), "Max.Phase=-1 de");
  // Between points 14 (x 166.6) and 16 (x 197.2) no curve pixel inside the box.
  for (int x = 171; x <= 199; ++x) EXPECT_EQ(lit_rows(q, x, 97, 397), std::vector<int>{}) << x;
  EXPECT_NE(lit_rows(q, 150, 97, 397), std::vector<int>{});
}

// [SECTION] Typed input

// An answer that is no number, then 7, to a question on row 10, 28 or 29 with texts on the rows
// below it: "Redo from start" and the try go on the two rows below, share the one row below,
// or go on after the question on the last row; the question stays readable and the frame
// beside every row whole while the try is typed. Once 7 is taken the screen is, pixel for
// pixel, the one that 7 typed at once leaves.
TEST(TypedInput, TriesGoWhereThereIsRoomAndLeaveNothingBehind) {
  struct Case {
    int row;
    std::vector<std::pair<int, std::string>> typing;  // rows from column 3 while 7 is typed
  };
  const Case cases[] = {
      {10,
       {{10, "  " + std::string("   Question q abc")},
        {11, "Redo from start"},
        {12, " 7"},
        {13, "  keep 13"}}},
      {28, {{28, "     Question q abc"}, {29, "Redo from start 7"}}},
      {29, {{28, "  keep 28"}, {29, "     Question q Redo from start 7"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    auto body = [&] {
      for (int r = 3; r <= 29; ++r) {
        if (r != c.row) display::print_at(r, 5, "keep " + std::to_string(r));
      }
      display::print_at(c.row, 5, "   Question q");
      note(display::free_format(display::input_number()));
    };
    const ScreenRun tried = run_screen("type abc\nenter\ntype 7\nsnap typing\nenter\n", body);
    const ScreenRun direct = run_screen("type 7\nenter\n", body);
    ASSERT_EQ(tried.status, 0);
    ASSERT_EQ(direct.status, 0);
    EXPECT_EQ(tried.note, " 7 ");
    const std::vector<std::string> typing = tried.snap("typing");
    ASSERT_EQ(typing.size(), 30u);
    for (const auto& [row, text] : c.typing) {
      const std::string shown = typing[row - 1].substr(2, 76);
      EXPECT_EQ(shown.substr(0, shown.find_last_not_of(' ') + 1), text) << "row " << row;
    }
    // Columns 1, 2, 79 and 80 hold the frame on every row (the dump's '#' for its cells).
    for (int row = 1; row <= 30; ++row) {
      EXPECT_EQ(typing[row - 1].substr(0, 2) + typing[row - 1].substr(78, 2), "####")
          << "row " << row;
    }
    EXPECT_TRUE(tried.px == direct.px) << "the tries left pixels behind";
    EXPECT_EQ(tried.rows, direct.rows);
  }
}

// [SECTION] Element entry and check

TEST(EntryAndCheck, PlantOrderIsAskedAgainInPlaceThenTheCheckListing) {
  std::string script =
      "type 2.5\nenter\nsnap not_whole\n"
      "type 7\nenter\nsnap too_large\n"
      "type 2\nenter\nsnap accepted\n"
      "type -0.5\nenter\ntype 0.25\nenter\n"
      "type 1\nenter\ntype 123456789012345678901234567890\nenter\n"
      "snap check\nkey 2\nsnap again\n"
      "type 1\nenter\ntype -0.5\nenter\ntype 1\nenter\nkey 1\n";
  ScreenRun r = run_screen(script, [] {
    float d[9] = {}, c[9] = {};
    display::print_at(3, 5, "   The plant pulse transfer function is of the form");
    display::EntryCheckForm form{{10, "   Input the plant order n", 1, 6, 11, nullptr},
                                 12,
                                 12,
                                 ") = ",
                                 {{"   Input the denominator coefficients",
                                   "   Check the denominator coefficients", "          d(", d, 0},
                                  {"   Input the numerator coefficients",
                                   "   Check the numerator coefficients", "          c(", c, 0}},
                                 2,
                                 display::Answer::no,
                                 28};
    int n = display::entry_and_check(form);
    note(std::to_string(n) + " " + display::free_format(d[0]) + display::free_format(c[0]));
  });
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.note, "1 -.5  1 ");
  auto not_whole = r.snap("not_whole");
  EXPECT_EQ(not_whole[9].substr(2, 76),
            "  " + std::string("   Input the plant order n") + std::string(48, ' '));
  EXPECT_EQ(not_whole[10].substr(2, 76), std::string(76, ' '));
  auto too_large = r.snap("too_large");
  EXPECT_EQ(too_large[10].substr(4, 31), "   At most 6 is possible here. ");
  auto accepted = r.snap("accepted");
  EXPECT_EQ(accepted[10].substr(2, 76), std::string(76, ' '));  // the reason is wiped
  EXPECT_EQ(accepted[11].substr(4, 37), "   Input the denominator coefficients");
  EXPECT_EQ(accepted[12].substr(11, 19), "          d( 0 ) = ");
  // n = 2: d at rows 13, 14; numerator heading 15; c at 16, 17; question 18; Yes/No 20.
  auto check = r.snap("check");
  EXPECT_EQ(check[11].substr(4, 37), "   Check the denominator coefficients");
  EXPECT_EQ(check[12].substr(11, 40), "          d( 0 ) = -.5                  ");
  EXPECT_EQ(check[13].substr(11, 24), "          d( 1 ) =  .25 ");
  EXPECT_EQ(check[14].substr(4, 35), "   Check the numerator coefficients");
  EXPECT_EQ(check[15].substr(11, 22), "          c( 0 ) =  1 ");
  EXPECT_EQ(check[16].substr(11, 50), "          c( 1 ) =  1.234568E+29                  ");
  EXPECT_EQ(check[16].substr(44, 34), std::string(34, ' '));  // the long typed text is gone
  EXPECT_EQ(check[17].substr(4, 25), "   Want to correct them? ");
  EXPECT_EQ(check[19].substr(12, 2), "No");
  EXPECT_EQ(check[19].substr(32, 3), "Yes");
  // Yes: rows 10 to 28 blanked, the order asked again, the header kept.
  auto again = r.snap("again");
  EXPECT_EQ(again[2].substr(4, 20), "   The plant pulse t");
  EXPECT_EQ(again[9].substr(4, 26), "   Input the plant order n");
  for (int row = 11; row <= 28; ++row)
    EXPECT_EQ(again[row - 1].substr(3, 70), std::string(70, ' ')) << row;
}

TEST(EntryAndCheck, ControllerNumeratorHasOneMoreElement) {
  std::string script =
      "type 1\nenter\ntype -1\nenter\ntype -0.5\nenter\ntype 1\nenter\nsnap check\nkey 1\n";
  ScreenRun r = run_screen(script, [] {
    float q[9] = {}, p[9] = {};
    display::EntryCheckForm form{{10, "   Input the controller order m", 1, 6, 11, nullptr},
                                 12,
                                 12,
                                 ") = ",
                                 {{"   Input the denominator coefficients",
                                   "   Check the denominator coefficients", "          q(", q, 0},
                                  {"   Input the numerator coefficients",
                                   "   Check the numerator coefficients", "          p(", p, 1}},
                                 2,
                                 display::Answer::no,
                                 28};
    int m = display::entry_and_check(form);
    note(std::to_string(m) + display::free_format(q[0]) + display::free_format(p[0]) +
         display::free_format(p[1]));
  });
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.note, "1-1 -.5  1 ");
  // m = 1: q(0) row 13, heading 14, p(0) 15, p(1) 16, question 2m + 15 = 17, Yes/No 19.
  auto check = r.snap("check");
  EXPECT_EQ(check[12].substr(11, 22), "          q( 0 ) = -1 ");
  EXPECT_EQ(check[13].substr(4, 35), "   Check the numerator coefficients");
  EXPECT_EQ(check[15].substr(11, 22), "          p( 1 ) =  1 ");
  EXPECT_EQ(check[16].substr(4, 24), "   Want to correct them?");
  EXPECT_EQ(check[18].substr(12, 2), "No");
}

TEST(EntryAndCheck, MatrixEntryAndCheckPageAfterRow24) {
  // A 5 x 5 matrix: 19 lines on rows 6..24, then 6 more on rows 6..11 under the heading.
  std::string script;
  for (int i = 1; i <= 25; ++i) {
    if (i == 20) script += "snap entry_page2\n";
    script += "type " + std::to_string(i) + "\nenter\n";
  }
  script += "snap check_page1\nkey 1\nsnap check_page2\nkey 1\n";
  ScreenRun r = run_screen(script, [] {
    float A[9][9] = {};
    display::ElementList list{"          A(", ") = ", &A[0][0], 1, 5, 5, 9};
    display::clear_inside();
    display::print_at(4, 5, "   Input the elements of the A matrix");
    int entered =
        display::enter_elements(list, {5, 6, 24, 6, 0, "   Input the elements of the A matrix", 4});
    display::clear_inside();
    display::print_at(4, 5, "   Check the elements of the A matrix");
    int checked = display::check_elements(
        list, {5, 6, 24, 6, 27, "   Check the elements of the A matrix", 4});
    display::menu_continue(27);
    note(std::to_string(entered) + " " + std::to_string(checked) + display::free_format(A[4][5]) +
         display::free_format(A[5][5]));
  });
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.note, "11 11 20  25 ");
  auto entry2 = r.snap("entry_page2");
  EXPECT_EQ(entry2[3].substr(4, 37), "   Input the elements of the A matrix");
  EXPECT_EQ(entry2[5].substr(4, 23), "          A( 4 , 5 ) = ");
  for (int row = 7; row <= 26; ++row)
    EXPECT_EQ(entry2[row - 1].substr(3, 70), std::string(70, ' ')) << row;
  auto check1 = r.snap("check_page1");
  EXPECT_EQ(check1[5].substr(4, 26), "          A( 1 , 1 ) =  1 ");
  EXPECT_EQ(check1[23].substr(4, 27), "          A( 4 , 4 ) =  19 ");
  EXPECT_EQ(check1[26].substr(12, 8), "Continue");
  auto check2 = r.snap("check_page2");
  EXPECT_EQ(check2[3].substr(4, 37), "   Check the elements of the A matrix");
  EXPECT_EQ(check2[10].substr(4, 27), "          A( 5 , 5 ) =  25 ");
  EXPECT_EQ(check2[11].substr(4, 40), std::string(40, ' '));
}

// A vector of three, heading at row 4: entries on rows 6..8, the check heading two rows below
// (10), its lines from 12, the question two rows below the last (16), Yes/No three below (19).
TEST(VectorForm, RowsFollowTheGapsAndYesEntersAgain) {
  std::string script =
      "type 1\nenter\ntype 2\nenter\ntype 3\nenter\nsnap check\nkey 2\n"
      "type 4\nenter\ntype 5\nenter\ntype 6\nenter\nkey 1\n";
  ScreenRun r = run_screen(script, [] {
    numeric::Vector v{};
    display::vector_entry_and_check({"          b(", ") = ", ")= ", &v[0], 1, 3, 4,
                                     "   Input the elements of the b vector",
                                     "   Check the elements of the b vector", 2, 2, 3,
                                     "   Want to correct them?", display::Answer::no});
    note(display::free_format(v[1]) + display::free_format(v[3]));
  });
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.note, " 4  6 ");  // the second round's values
  auto check = r.snap("check");
  EXPECT_EQ(check[3].substr(4, 37), "   Input the elements of the b vector");
  EXPECT_EQ(check[5].substr(4, 19), "          b( 1 ) = ");
  EXPECT_EQ(check[9].substr(4, 37), "   Check the elements of the b vector");
  EXPECT_EQ(check[11].substr(4, 21), "          b( 1 )=  1 ");  // the check lines' own close
  EXPECT_EQ(check[13].substr(4, 21), "          b( 3 )=  3 ");
  EXPECT_EQ(check[15].substr(4, 24), "   Want to correct them?");
  EXPECT_EQ(check[18].substr(12, 2), "No");
}

// Seven coefficients with the gaps of the characteristic equation would put Yes/No on row 31:
// the check listing goes on a page of its own, heading at row 3, question three rows below.
TEST(VectorForm, ListingThatWouldNotFitGoesOnAPageOfItsOwn) {
  std::string script;
  for (int i = 0; i < 7; ++i) script += "type " + std::to_string(i) + "\nenter\n";
  script += "snap check\nkey 1\n";
  ScreenRun r = run_screen(script, [] {
    numeric::Poly d{};
    display::vector_entry_and_check({"          d(", ") = ", nullptr, &d[0], 0, 6, 7,
                                     "   Input characteristic equation coefficients",
                                     "   Check the characteristic equation coefficients", 3, 3, 2,
                                     "   Want to correct them?", display::Answer::no});
  });
  ASSERT_EQ(r.status, 0);
  auto check = r.snap("check");
  EXPECT_EQ(check[2].substr(4, 49), "   Check the characteristic equation coefficients");
  EXPECT_EQ(check[4].substr(4, 20), "          d( 0 ) =  ");
  EXPECT_EQ(check[10].substr(4, 21), "          d( 6 ) =  6");
  EXPECT_EQ(check[13].substr(4, 24), "   Want to correct them?");  // row 14 = 11 + 3
  EXPECT_EQ(check[15].substr(12, 2), "No");
  EXPECT_EQ(check[7].substr(25, 20), std::string(20, ' '));  // no entry line is left over
}

// The intro asks the order each round; a Continue under the last element when asked for.
TEST(MatrixForm, IntroGivesTheOrderOfEachRound) {
  std::string script =
      "type 1\nenter\ntype 7\nenter\nsnap continue\nkey 1\nsnap check\nkey 2\n"
      "type 2\nenter\ntype 1\nenter\ntype 2\nenter\ntype 3\nenter\ntype 4\nenter\n"
      "key 1\nkey 1\n";
  ScreenRun r = run_screen(script, [] {
    numeric::Matrix M{};
    const display::MatrixForm form{"          Q(",
                                   ") = ",
                                   &M,
                                   8,
                                   "   Input the elements of Q",
                                   {5, 10, 26, 10, 27, nullptr, 0},
                                   true,
                                   3,
                                   "   Check the elements of Q",
                                   {5, 5, 24, 5, 27, "   Check the elements of Q", 3},
                                   0,
                                   3,
                                   "   Want to correct them?",
                                   display::Answer::no};
    int rounds = 0;
    int n = display::matrix_entry_and_check(form, [&] {
      display::print_at(3, 5, "   Round " + std::to_string(++rounds));
      return display::read_order({5, "   Input the order n", 1, 8, 6, nullptr});
    });
    note(std::to_string(n) + " " + std::to_string(rounds) + display::free_format(M[2][2]));
  });
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.note, "2 2 4 ");
  auto cont = r.snap("continue");
  EXPECT_EQ(cont[7].substr(4, 26), "   Input the elements of Q");
  EXPECT_EQ(cont[9].substr(4, 25), "          Q( 1 , 1 ) =  7");
  EXPECT_EQ(cont[11].substr(12, 8), "Continue");  // two rows below the element on row 10
  auto check = r.snap("check");
  EXPECT_EQ(check[2].substr(4, 26), "   Check the elements of Q");
  EXPECT_EQ(check[4].substr(4, 26), "          Q( 1 , 1 ) =  7 ");
  EXPECT_EQ(check[6].substr(4, 24), "   Want to correct them?");  // row 7 = 5 + 2
  EXPECT_EQ(check[9].substr(12, 2), "No");                        // row 10 = 7 + 3
}

// A key box on row 29 reaches into the frame's band; the frame is drawn again once the menu
// is done, and a snapshot taken while it waits still shows the box.
TEST(Menu, KeyBoxOnTheLastRowLeavesTheFrameWhole) {
  ScreenRun r = run_screen("snap waiting\nkey 1\n", [] {
    display::clear_inside();
    display::menu_continue(29);
  });
  ASSERT_EQ(r.status, 0);
  // The box of column 10 spans x 62..88; row 469 is in the band below the inner edge (467).
  EXPECT_EQ(r.pixel(70, 469), 9);
  EXPECT_EQ(r.pixel(70, 467), 7);
  EXPECT_EQ(r.pixel(5, 240), 9);
  std::string waiting = read_file(r.dir + "/waiting.txt");
  EXPECT_NE(waiting.find("Continue"), std::string::npos);
}

TEST(YesNo, TheAnswerIsReadAgainstTheDefault) {
  ScreenRun r = run_screen("key 1\nkey 2\nkey 1\nkey 2\n", [] {
    using display::Answer;
    for (Answer def : {Answer::no, Answer::no, Answer::yes, Answer::yes})
      note(display::ask_yes_no(20, 22, "   Want to correct them? ", def) ? "Y" : "N");
  });
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.note, "NYYN");
  EXPECT_EQ(r.rows[19].substr(4, 25), "   Want to correct them? ");
  EXPECT_EQ(r.rows[21].substr(12, 3), "Yes");  // default Y: Yes on the left
}

// [SECTION] Results menu and numeric listing

TEST(ResultsMenu, QuestionItemsAndTheChosenItem) {
  ScreenRun r = run_screen("snap menu\nkey 3\n", [] {
    display::MenuTables t;
    display::ResultsMenu m{20,
                           5,
                           "   Do you want to see a plot, numerical data or quit?",
                           {{22, 10, "See Plot"},
                            {22, 25, "Numerical Data"},
                            {22, 46, "Write Data File"},
                            {22, 68, "Quit"}},
                           4};
    note(std::to_string(display::results_menu(t, m)));
  });
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.note, "3");
  auto menu = r.snap("menu");
  EXPECT_EQ(menu[19].substr(4, 53), "   Do you want to see a plot, numerical data or quit?");
  EXPECT_EQ(menu[21].substr(12, 8), "See Plot");
  EXPECT_EQ(menu[21].substr(27, 14), "Numerical Data");
  EXPECT_EQ(menu[21].substr(70, 4), "Quit");
}

// The time-response listing of L points with y(k) = k / 10: the lines of each page.
TEST(NumericListing, PagesOfTheTimeResponseFor30_60_90Points) {
  struct Case {
    int L;
    std::vector<std::pair<int, int>> pages;  // first k and number of lines
  };
  const Case cases[] = {
      {30, {{0, 21}, {20, 11}}},
      {60, {{0, 21}, {20, 21}, {40, 21}}},
      {90, {{0, 21}, {20, 21}, {40, 21}, {60, 21}, {80, 11}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.L);
    std::string script;
    for (size_t p = 1; p <= c.pages.size(); ++p)
      script += "snap page" + std::to_string(p) + "\nkey 1\n";
    ScreenRun r = run_screen(script, [&] {
      float y[91];
      for (int k = 0; k <= 90; ++k) y[k] = static_cast<float>(k) / 10.0f;
      display::Listing l{0, c.L, 1, 21, 5, 28, true};
      note(std::to_string(display::listing_pages(l)));
      display::numeric_listing(
          l, [&](int) { display::print_at(4, 10, " k          k*T             y(k)"); },
          [&](int k, int row) {
            display::print_at(row, 10, display::picture("##  ", static_cast<float>(k)));
            display::print_at(row, 14,
                              display::picture("      ##.###  ", static_cast<float>(k) * T01));
            display::print_at(row, 28, display::picture("        ####.####", y[k]));
          });
    });
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.note, std::to_string(c.pages.size()));
    EXPECT_FALSE(exists(r.dir + "/page" + std::to_string(c.pages.size() + 1) + ".txt"));
    for (size_t p = 0; p < c.pages.size(); ++p) {
      SCOPED_TRACE(p + 1);
      auto rows = r.snap("page" + std::to_string(p + 1));
      ASSERT_EQ(rows.size(), 30u);
      auto [first_k, lines] = c.pages[p];
      EXPECT_EQ(rows[3].substr(9, 32), " k          k*T             y(k)");
      char k_text[8];
      std::snprintf(k_text, sizeof k_text, "%2d  ", first_k);
      EXPECT_EQ(rows[4].substr(9, 4), k_text);
      EXPECT_NE(rows[4 + lines - 1].substr(9, 2), "  ");
      EXPECT_EQ(rows[4 + lines].substr(9, 35), std::string(35, ' '));
      EXPECT_EQ(rows[27].substr(12, 8), "Continue");
    }
  }
  // One full line: k = 20 opens page 2 of the 30-point listing.
  ScreenRun r = run_screen("key 1\nsnap page2\nkey 1\n", [] {
    display::numeric_listing(
        display::Listing{0, 30, 1, 21, 5, 28, true}, [](int) {},
        [](int k, int row) {
          display::print_at(row, 10, display::picture("##  ", static_cast<float>(k)));
          display::print_at(row, 14,
                            display::picture("      ##.###  ", static_cast<float>(k) * T01));
          display::print_at(row, 28,
                            display::picture("        ####.####", static_cast<float>(k) / 10));
        });
  });
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.snap("page2")[4].substr(9, 35),
            std::string("20  ") + "       2.000  " + "           2.0000");
}

TEST(NumericListing, OddFrequencyPointsOnTwoPagesWithPoint29OnBoth) {
  ScreenRun r = run_screen("snap page1\nkey 1\n", [] {
    display::numeric_listing(
        display::Listing{1, 57, 2, 15, 9, 28, false},
        [](int page) { display::print_at(4, 20, page == 1 ? "ONE" : "TWO"); },
        [](int i, int row) {
          display::print_at(row, 15, display::picture("##  ", static_cast<float>(i)));
        });
  });
  ASSERT_EQ(r.status, 0);
  auto page1 = r.snap("page1");
  EXPECT_EQ(page1[3].substr(19, 3), "ONE");
  EXPECT_EQ(page1[8].substr(14, 2), " 1");
  EXPECT_EQ(page1[22].substr(14, 2), "29");
  EXPECT_EQ(page1[23].substr(14, 2), "  ");
  EXPECT_EQ(r.text(4, 20, 3), "TWO");
  EXPECT_EQ(r.text(9, 15, 2), "29");
  EXPECT_EQ(r.text(10, 15, 2), "31");
  EXPECT_EQ(r.text(23, 15, 2), "57");
  EXPECT_EQ(r.text(28, 13, 8), "        ");  // the caller's menu follows page 2
}

// [SECTION] Notes of a result

// Three notes of the widths the screens use.
display::Notes three_notes() {
  display::Notes n;
  n.add("   First note of the result, as a dialogue writes it for column 5.");
  n.add("Second note.");
  n.add("Third note: the last that fits.");
  return n;
}

display::Notes first_notes(int count) {
  display::Notes all = three_notes(), some;
  for (int i = 0; i < count; ++i) some.add(all.line(i));
  return some;
}

TEST(Notes, LinesWithoutLeadingBlanksAtMostThree) {
  display::Notes n;
  n.add("   Leading blanks go.").add("").add("   ").add("Second.").add("Third.").add("Fourth.");
  ASSERT_EQ(n.count, 3);
  EXPECT_EQ(n.line(0), "Leading blanks go.");
  EXPECT_EQ(n.line(1), "Second.");
  EXPECT_EQ(n.line(2), "Third.");
  EXPECT_TRUE(display::Notes{}.empty());
  // A line holds what fits inside the frame from the note column on.
  display::Notes wide;
  wide.add(std::string(90, 'x'));
  EXPECT_EQ(wide.line(0), std::string(display::note_width, 'x'));
}

TEST(Notes, WhatFollowsThemStandsTwoRowsBelowTheLast) {
  struct Case {
    int first, count, row, want;
  };
  const Case cases[] = {
      {6, 0, 6, 6},    // no notes: where it stood
      {6, 1, 6, 8},    // the note on 6, a free row, then the Continue
      {6, 2, 6, 9},    //
      {6, 1, 8, 8},    // a question two rows below already leaves the free row
      {6, 2, 8, 9},    //
      {6, 3, 20, 20},  // far enough below: stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " " << c.count << " " << c.row);
    EXPECT_EQ(display::row_after_notes(c.first, first_notes(c.count), c.row), c.want);
  }
}

// The cells a note line takes at note_column on row r: all background in the picture without
// notes (the row is free there), the note's text in the picture with them, and every other
// pixel of the two pictures the same.
void expect_notes_on_free_rows(const ScreenRun& without, const ScreenRun& with,
                               const display::Notes& notes, const std::vector<int>& rows) {
  ASSERT_EQ(static_cast<int>(rows.size()), notes.count);
  std::vector<bool> note_pixel(640 * 480, false);
  for (int i = 0; i < notes.count; ++i) {
    const int r = rows[i];
    const int width = static_cast<int>(notes.line(i).size());
    EXPECT_EQ(with.text(r, display::note_column, width), notes.line(i)) << "row " << r;
    for (int y = 16 * (r - 1); y < 16 * r; ++y) {
      for (int x = 8 * (display::note_column - 1); x < 8 * (display::note_column - 1 + width);
           ++x) {
        note_pixel[static_cast<size_t>(y) * 640 + x] = true;
        EXPECT_EQ(without.pixel(x, y), 0)
            << "row " << r << " is not free at (" << x << ", " << y << ")";
        if (without.pixel(x, y) != 0) return;
      }
    }
  }
  int differing = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (!note_pixel[static_cast<size_t>(y) * 640 + x] && without.pixel(x, y) != with.pixel(x, y))
        ++differing;
  EXPECT_EQ(differing, 0) << "pixels outside the notes that the notes changed";
}

struct PlotNotesCase {
  const char* name;
  std::function<void(const display::Notes&)> plot;
  std::vector<int> rows;  // of three notes
};

void PrintTo(const PlotNotesCase& c, std::ostream* os) { *os << c.name; }

std::vector<PlotNotesCase> plot_notes_cases() {
  auto step = [] {
    Seq s;
    for (int k = 0; k <= N30; ++k) s.v[k] = 1.0f - std::pow(0.5f, static_cast<float>(k));
    return s;
  };
  // Case C with a small negative value: zero level 368.5, the time labels on row 26.
  auto labels_on_26 = [] {
    Seq s;
    s.v[5] = 1.0f;
    s.v[10] = -0.005f;
    return s;
  };
  auto negative = [] {
    Seq s;
    for (int k = 0; k <= N30; ++k) s.v[k] = -1.0f - static_cast<float>(k);
    return s;
  };
  auto time_plot_of = [](const Seq& s) {
    return [s](const display::Notes& n) {
      display::plot_time_response(s.v, 0, "y(kT)", T01, 0, 2, N30, n);
    };
  };
  return {
      {"time_case_A", time_plot_of(step()), {1, 26, 30}},
      {"time_case_B", time_plot_of(negative()), {1, 26, 30}},
      {"time_labels_on_row_26", time_plot_of(labels_on_26()), {1, 25, 30}},
      {"state_and_estimate",
       [=](const display::Notes& n) {
         Seq y = step(), e = labels_on_26();
         display::plot_state_estimate(y.v, e.v, 2, T01, N30, n);
       },
       {1, 25, 30}},
      {"bode",
       [](const display::Notes& n) {
         Bode b = bode_grid(1, 1);
         for (int k = 1; k <= 57; ++k) {
           b.dB[k] = 20.0f - static_cast<float>(k);
           b.ph[k] = -5.0f * static_cast<float>(k);
         }
         display::plot_bode(b.dB, b.ph, b.w, b.grid, 1, "Filter Response", n);
       },
       {1, 2, 30}},
  };
}

class PlotNotes : public testing::TestWithParam<PlotNotesCase> {};

TEST_P(PlotNotes, OnRowsThatNoAxisLabelOrKeyBoxUses) {
  const PlotNotesCase& c = GetParam();
  const ScreenRun without = run_screen(continue_script, [&] { c.plot(display::Notes{}); });
  ASSERT_EQ(without.status, 0);
  for (int count = 1; count <= display::max_notes; ++count) {
    SCOPED_TRACE(count);
    const display::Notes notes = first_notes(count);
    const ScreenRun with = run_screen(continue_script, [&] { c.plot(notes); });
    ASSERT_EQ(with.status, 0);
    expect_notes_on_free_rows(without, with, notes,
                              std::vector<int>(c.rows.begin(), c.rows.begin() + count));
  }
}

INSTANTIATE_TEST_SUITE_P(Plots, PlotNotes, testing::ValuesIn(plot_notes_cases()),
                         [](const testing::TestParamInfo<PlotNotesCase>& info) {
                           return std::string(info.param.name);
                         });

// The cells of a plot's Continue item (rows 27..29, columns 8..20).
bool in_continue_item(int x, int y) { return x >= 56 && x <= 159 && y >= 416 && y <= 463; }

// Runs body in a child on no back end at all: VLM_DISPLAY names none, so opening one would end
// the child with status 2. It leaves the frame buffer as run_screen does.
ScreenRun run_without_back_end(const std::function<void()>& body) {
  ScreenRun run;
  run.dir = fresh_folder();
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    setenv("VLM_DISPLAY", "no-such-display", 1);
    display::set_startup_palette();
    body();
    int r = 0, g = 0, b = 0;
    platform::get_palette(7, r, g, b);
    std::string px(640 * 480, '\0');
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) px[y * 640 + x] = static_cast<char>(platform::get_pixel(x, y));
    }
    write_file(run.dir + "/pixels", px);
    write_file(run.dir + "/note",
               std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b));
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::string px = read_file(run.dir + "/pixels");
  run.px.assign(px.begin(), px.end());
  run.note = read_file(run.dir + "/note");
  return run;
}

// Each plot's draw-only entry draws what its screen entry draws but the Continue item, reads
// no input and opens no back end (what vlmcalc --plot writes).
TEST(Plots, DrawOnlyIsThePlotWithoutItsContinue) {
  Seq y, e;
  for (int k = 0; k <= N30; ++k) {
    y.v[k] = 1.0f - std::pow(0.5f, static_cast<float>(k));
    e.v[k] = 1.0f - std::pow(0.8f, static_cast<float>(k));
  }
  Bode b = bode_grid(1, 1);
  for (int k = 1; k <= 57; ++k) {
    b.dB[k] = 20.0f - static_cast<float>(k);
    b.ph[k] = -5.0f * static_cast<float>(k);
  }
  const display::Notes notes = first_notes(2);
  struct Case {
    const char* name;
    std::function<void()> draw, plot;
  };
  const Case cases[] = {
      {"time", [&] { display::draw_time_response(y.v, 0, "y(kT)", T01, 0, 2, N30, notes); },
       [&] { display::plot_time_response(y.v, 0, "y(kT)", T01, 0, 2, N30, notes); }},
      {"state", [&] { display::draw_state_estimate(y.v, e.v, 0, T01, N30, notes); },
       [&] { display::plot_state_estimate(y.v, e.v, 0, T01, N30, notes); }},
      {"bode", [&] { display::draw_bode(b.dB, b.ph, b.w, b.grid, 1, "Title", notes); },
       [&] { display::plot_bode(b.dB, b.ph, b.w, b.grid, 1, "Title", notes); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScreenRun screen = run_screen(continue_script, c.plot);
    const ScreenRun drawn = run_screen("", c.draw);  // an empty script: any input ends it
    const ScreenRun alone = run_without_back_end(c.draw);
    ASSERT_EQ(screen.status, 0);
    ASSERT_EQ(drawn.status, 0);
    ASSERT_EQ(alone.status, 0) << "the draw-only entry opened a back end";
    EXPECT_EQ(alone.note, "42,0,0");  // the palette of start-up
    EXPECT_TRUE(alone.px == drawn.px) << "the frame differs without a back end";
    int differing = 0, item_on_screen = 0, item_drawn = 0;
    for (int py = 0; py < 480; ++py) {
      for (int px = 0; px < 640; ++px) {
        if (in_continue_item(px, py)) {
          item_on_screen += screen.pixel(px, py) != 0;
          item_drawn += drawn.pixel(px, py) != 0;
        } else {
          differing += screen.pixel(px, py) != drawn.pixel(px, py);
        }
      }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(item_on_screen, 500);
    EXPECT_EQ(item_drawn, 0);
  }
}

TEST(ResultsMenu, NotesUnderTheMenuOrAboveItsQuestionAtTheFoot) {
  struct Case {
    const char* name;
    display::ResultsMenu menu;
    int count;
    int first_row;  // of the notes
  };
  const Case cases[] = {
      {"under the items", {20, 5, "   Question?", {{22, 10, "One"}, {22, 30, "Two"}}, 2}, 3, 24},
      {"under the lowest item",
       {5, 5, "   Question?", {{9, 10, "One"}, {12, 10, "Two"}, {21, 10, "Three"}}, 3},
       3,
       23},
      {"at the foot: above the question",
       {26, 5, "   Question?", {{28, 10, "One"}, {28, 30, "Two"}}, 2},
       2,
       24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const display::Notes notes = first_notes(c.count);
    EXPECT_EQ(display::results_menu_notes_row(c.menu, notes), c.first_row);
    ScreenRun r = run_screen("snap menu\nkey 2\n", [&] {
      display::MenuTables t;
      note(std::to_string(display::results_menu(t, c.menu, notes)));
    });
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.note, "2");
    auto menu = r.snap("menu");
    for (int i = 0; i < c.count; ++i) {
      EXPECT_EQ(menu[c.first_row + i - 1].substr(display::note_column - 1, notes.line(i).size()),
                notes.line(i));
    }
    EXPECT_EQ(menu[c.menu.question_row - 1].substr(4, 12), "   Question?");
    // Nothing else on the row after the notes under a menu, or before the notes above one.
    const int free_row =
        c.first_row > c.menu.question_row ? c.first_row + c.count : c.first_row - 1;
    EXPECT_EQ(menu[free_row - 1].substr(4, 70), std::string(70, ' '));
  }
}

// A listing of a result with notes: on every page they stand right above its Continue (or,
// on a last page under the caller's menu, above its question), and the pages hold fewer lines
// where theirs would reach them, the same number on each.
TEST(NumericListing, NotesAboveEveryContinueAndShorterPagesWhereNeeded) {
  struct Case {
    const char* name;
    display::Listing listing;
    int count;
    int page_lines;
    std::vector<int> page_firsts;  // the first index of each page
    int notes_row;                 // first row of the notes on a page with a Continue
    int last_notes_row;            // and on the last page
  };
  const Case cases[] = {
      {"time response, one note: the pages as without",
       {0, 30, 1, 21, 5, 28, true},
       1,
       21,
       {0, 20},
       26,
       26},
      {"time response, two notes: 20 lines", {0, 30, 1, 21, 5, 28, true}, 2, 20, {0, 19}, 25, 25},
      {"simulation, lines from row 6, one note",
       {0, 60, 1, 21, 6, 28, true},
       1,
       20,
       {0, 19, 38, 57},
       26,
       26},
      {"frequency response, three notes over the menu of page 2",
       {1, 57, 2, 15, 9, 28, false, 26},
       3,
       14,
       {1, 27, 53},
       24,
       23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const display::Notes notes = first_notes(c.count);
    const int pages = static_cast<int>(c.page_firsts.size());
    EXPECT_EQ(display::listing_page_lines(c.listing, c.count), c.page_lines);
    EXPECT_EQ(display::listing_pages(c.listing, c.count), pages);
    std::string script;
    for (int p = 1; p <= pages; ++p) script += "snap page" + std::to_string(p) + "\nkey 1\n";
    ScreenRun r = run_screen(script, [&] {
      display::numeric_listing(
          c.listing, [](int) {},
          [](int i, int row) {
            display::print_at(row, 10, display::picture("##  ", static_cast<float>(i)));
          },
          notes);
    });
    ASSERT_EQ(r.status, 0);
    for (int p = 1; p <= pages; ++p) {
      SCOPED_TRACE(p);
      const bool last = p == pages;
      auto rows =
          p < pages || c.listing.continue_after_last ? r.snap("page" + std::to_string(p)) : r.rows;
      const int first_row = last ? c.last_notes_row : c.notes_row;
      char first[8];
      std::snprintf(first, sizeof first, "%2d  ", c.page_firsts[p - 1]);
      EXPECT_EQ(rows[c.listing.first_row - 1].substr(9, 4), first);
      // Nothing between the lines and the notes runs into them.
      EXPECT_EQ(rows[first_row - 2].substr(12, 60), std::string(60, ' '));
      for (int i = 0; i < c.count; ++i) {
        EXPECT_EQ(rows[first_row + i - 1].substr(display::note_column - 1, notes.line(i).size()),
                  notes.line(i));
      }
      if (!last || c.listing.continue_after_last) {
        EXPECT_EQ(rows[27].substr(12, 8), "Continue");
      }
    }
  }
}

// The pages of a check listing of a result with notes (the inverse): the notes above the
// Continue of every page; the caller puts them under the last page's lines.
TEST(CheckListing, NotesAboveTheContinueOfEveryPage) {
  struct Case {
    int count;
    int page_last_row;  // the row of the last line of a full page
  };
  for (const Case& c : {Case{1, 24}, Case{2, 23}}) {
    SCOPED_TRACE(c.count);
    const display::Notes notes = first_notes(c.count);
    ScreenRun r = run_screen("snap page1\nkey 1\n", [&] {
      float values[40];
      for (int i = 0; i < 40; ++i) values[i] = static_cast<float>(i);
      int last = display::check_elements({"          v(", ") = ", values, 1, 30, 0, 0},
                                         {5, 5, 24, 5, 27, "   Heading", 3}, notes);
      note(std::to_string(last));
    });
    ASSERT_EQ(r.status, 0);
    auto page1 = r.snap("page1");
    const int lines = c.page_last_row - 4;
    const std::string last_line = "          v( " + std::to_string(lines) + " ) = ";
    EXPECT_EQ(page1[c.page_last_row - 1].substr(4, last_line.size()), last_line);
    const int first_row = 26 - c.count;
    EXPECT_EQ(first_row, c.page_last_row + 1);
    for (int i = 0; i < c.count; ++i) {
      EXPECT_EQ(page1[first_row + i - 1].substr(display::note_column - 1, notes.line(i).size()),
                notes.line(i));
    }
    EXPECT_EQ(page1[26].substr(12, 8), "Continue");
    // Page 2 holds the rest under its heading, its last line returned; no notes there yet.
    EXPECT_EQ(r.note, std::to_string(5 + 30 - lines - 1));
    EXPECT_EQ(r.rows[2].substr(4, 10), "   Heading");
    EXPECT_EQ(r.rows[first_row - 1].substr(display::note_column - 1, 10), std::string(10, ' '));
  }
}

// [SECTION] Data file

struct Records {
  std::vector<std::vector<float>> rows;
};

display::DataRecord record_of = [](void* c, int index, float* fields) {
  const auto& rec = static_cast<Records*>(c)->rows.at(static_cast<size_t>(index));
  for (size_t i = 0; i < rec.size(); ++i) fields[i] = rec[i];
};

std::string write_records(const std::string& path, Records& recs, int fields, int& err) {
  std::string reason;
  display::DataFile f{18, 0, static_cast<int>(recs.rows.size()) - 1, fields};
  err = display::write_data_file(path, f, record_of, &recs, reason);
  return reason;
}

TEST(DataFile, ExactBytesOfTheRecords) {
  std::string dir = fresh_folder();
  struct Case {
    Records recs;
    int fields;
    const char* bytes;
  };
  Case cases[] = {
      {{{{0.5f, -0.25f}, {3.0f, 1e-8f}}}, 2, ".5,-.25\r\n3,1E-08\r\n"},
      {{{{INFINITY, -INFINITY, NAN}}}, 3, "inf,-inf,nan\r\n"},
      {{{{12345678.0f}, {-1e20f}, {0.0f}}}, 1, "1.234568E+07\r\n-1E+20\r\n0\r\n"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    int err = -1;
    write_records(dir + "/r.txt", c.recs, c.fields, err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(read_file(dir + "/r.txt"), c.bytes);
  }
  EXPECT_EQ(folder_entries(dir), (std::set<std::string>{"r.txt"}));  // no temporary left
}

TEST(DataFile, StepResponseOf30PointsHas31LinesAndNoBlankLine) {
  std::string dir = fresh_folder();
  Records recs;
  float y = 0;
  for (int k = 0; k <= 30; ++k) {
    recs.rows.push_back({static_cast<float>(k) * T01, y});
    y = -0.5f * y + 1.0f;  // unit step through the closed loop of 1/(z - 0.5)
  }
  int err = -1;
  write_records(dir + "/step.txt", recs, 2, err);
  ASSERT_EQ(err, 0);
  std::string bytes = read_file(dir + "/step.txt");
  EXPECT_EQ(bytes.substr(0, 18), "0,0\r\n.1,1\r\n.2,.5\r\n");
  size_t lines = 0;
  for (size_t i = 0; i + 1 < bytes.size(); ++i) lines += bytes[i] == '\r' && bytes[i + 1] == '\n';
  EXPECT_EQ(lines, 31u);
  EXPECT_EQ(bytes.find("\r\n\r\n"), std::string::npos);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  EXPECT_EQ(bytes.find('\n', 0), 4u);
}

TEST(DataFile, ReplacedFileKeepsItsModeAndGetsTheNewContent) {
  std::string dir = fresh_folder();
  std::string path = dir + "/old.txt";
  write_file(path, "an older and much longer content\r\n");
  chmod(path.c_str(), 0640);
  Records recs{{{1.0f, 2.0f}}};
  int err = -1;
  write_records(path, recs, 2, err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(read_file(path), "1,2\r\n");
  struct stat st;
  stat(path.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A signal that ends the program in the middle of a write (here at the fifth record) takes the
// hidden temporary file with it; the file that was there stays as it was.
TEST(DataFile, AnEndingSignalDuringTheWriteLeavesNoTemporaryFile) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    std::string dir = fresh_folder();
    write_file(dir + "/kept.txt", "old\r\n");
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      signal(sig, SIG_DFL);
      std::string reason;
      auto record = [](void* context, int index, float* fields) {
        if (index == 4) raise(*static_cast<int*>(context));
        fields[0] = static_cast<float>(index);
      };
      display::write_data_file(dir + "/kept.txt", display::DataFile{18, 0, 30, 1}, record, &sig,
                               reason);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_EQ(folder_entries(dir), (std::set<std::string>{"kept.txt"}));
    EXPECT_EQ(read_file(dir + "/kept.txt"), "old\r\n");
  }
}

// The data file goes through the same writer: a link to an older file is followed and stays.
TEST(DataFile, ALinkIsFollowedAndStays) {
  const std::string dir = fresh_folder();
  write_file(dir + "/kept.txt", "old\r\n");
  ASSERT_EQ(symlink("kept.txt", (dir + "/link.txt").c_str()), 0);
  Records recs{{{1.0f, 2.0f}}};
  int err = -1;
  write_records(dir + "/link.txt", recs, 2, err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(read_file(dir + "/kept.txt"), "1,2\r\n");
  struct stat st;
  ASSERT_EQ(lstat((dir + "/link.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(DataFile, TypedNamesAndThePathsTheyStandFor) {
  struct Case {
    const char* typed;
    bool valid;
    const char* path;  // valid: the path; otherwise the start of the reason
  };
  const Case cases[] = {
      {"data.out", true, "data.out.txt"},
      {"results\\step", true, "results/step.txt"},
      {"a/b\\c", true, "a/b/c.txt"},
      {"  name  ", true, "name.txt"},
      {"/tmp/x", true, "/tmp/x.txt"},
      {"", false, ""},
      {"    ", false, ""},
      {"A:\\RESULT", false, "A: names no drive"},
      {"c:x", false, "c: names no drive"},
      {"results\\", false, "The name of the file is missing"},
      // Typed characters are code-page-437 bytes (130 is é): the name is UTF-8.
      {"\x82t\x82", true, "\xc3\xa9t\xc3\xa9.txt"},
      {"\xe0\xdb", true, "\xce\xb1\xe2\x96\x88.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string path, reason;
    EXPECT_EQ(display::data_file_path(c.typed, path, reason), c.valid);
    if (c.valid) {
      EXPECT_EQ(path, c.path);
      EXPECT_EQ(reason, "");
    } else {
      EXPECT_EQ(reason.substr(0, std::string(c.path).size()), c.path);
    }
  }
}

// The dialogue: a drive letter first, then a name that works.
TEST(DataFileDialogue, ErrorLineThenTheNameAskedAgainThenWritten) {
  std::string dir = fresh_folder();
  std::string script =
      "type A:\\RESULT\nenter\nsnap error\ntype " + dir + "\\out\nenter\nsnap done\nkey 1\n";
  ScreenRun r = run_screen(
      script,
      [] {
        Records recs{{{0.5f, -0.25f}, {3.0f, 1e-8f}}};
        note(display::data_file_dialogue(display::DataFile{18, 0, 1, 2}, record_of, &recs)
                 ? "written"
                 : "cancelled");
      },
      dir);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.note, "written");
  EXPECT_EQ(read_file(dir + "/out.txt"), ".5,-.25\r\n3,1E-08\r\n");
  auto error = r.snap("error");
  EXPECT_EQ(error[2].substr(4, 67),
            "For this data file a .txt extension will be assigned automatically.");
  EXPECT_EQ(error[4].substr(4, 56), "Input the drive:\\directory\\filename without an extension");
  EXPECT_EQ(error[6].substr(4, 72),
            "The \\directory may be omitted if you want to write to the root directory");
  EXPECT_EQ(error[8].substr(9, 20), std::string(20, ' '));  // the earlier answer is wiped
  EXPECT_EQ(error[10].substr(4, 51), "Incorrect drive specified or no disk in the drive. ");
  EXPECT_EQ(error[11].substr(4, 17), "A: names no drive");
  auto done = r.snap("done");
  EXPECT_EQ(done[12].substr(12, 8), "Continue");
  EXPECT_EQ(done[8].substr(9, 2 + dir.size()), " " + dir + "\\");
  EXPECT_EQ(r.text(13, 13, 8), "        ");  // cleared after Continue
}

TEST(DataFileDialogue, EmptyNameCancelsWithoutWriting) {
  std::string dir = fresh_folder();
  ScreenRun r = run_screen(
      "enter\n",
      [] {
        Records recs{{{1.0f}}};
        note(display::data_file_dialogue(display::DataFile{13, 0, 0, 1}, record_of, &recs)
                 ? "written"
                 : "cancelled");
      },
      dir);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.note, "cancelled");
  EXPECT_EQ(folder_entries(dir), (std::set<std::string>{"note", "pixels", "screen.txt", "script"}));
}

// Each kind of failure: the error line, the system's reason, the name asked again; nothing
// written and an existing file untouched.
TEST(DataFileDialogue, EveryFailureShowsTheReasonAndLosesNothing) {
  struct Case {
    const char* kind;
    const char* name;  // typed, relative to the test folder
    const char* reason;
    bool drop_rights;  // write as an ordinary user (root writes anywhere)
    long size_limit;   // > 0: files may not grow beyond this (the disk is full)
  };
  const Case cases[] = {
      {"missing folder", "nowhere\\x", "No such file or directory", false, 0},
      {"a name that is a folder", "folder", "Is a directory", false, 0},
      {"read-only folder", "locked\\x", "Permission denied", true, 0},
      {"existing file not writable", "locked_file", "Permission denied", true, 0},
      // The dialogue ignores SIGXFSZ itself: the write fails as on a full disk.
      {"beyond the file-size limit", "kept", "File too large", false, 65536},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::string dir = fresh_folder();
    mkdir((dir + "/folder.txt").c_str(), 0755);
    mkdir((dir + "/locked").c_str(), 0555);
    write_file(dir + "/locked_file.txt", "old\r\n");
    chmod((dir + "/locked_file.txt").c_str(), 0444);
    write_file(dir + "/kept.txt", "old\r\n");
    std::set<std::string> before = folder_entries(dir);
    std::string script = "type " + dir + "/" + c.name + "\nenter\nsnap failed\nenter\n";
    ScreenRun r = run_screen(
        script,
        [&] {
          Records recs;
          // 10000 records, about 200 kB: beyond the size limit, which the snapshots stay within.
          for (int k = 0; k < 10000; ++k)
            recs.rows.push_back({static_cast<float>(k) * 1.37f, -static_cast<float>(k) * 2.71f});
          if (c.drop_rights && geteuid() == 0 && seteuid(65534) != 0) note("seteuid failed ");
          rlimit old{};
          getrlimit(RLIMIT_FSIZE, &old);
          if (c.size_limit > 0) {
            signal(SIGXFSZ, SIG_DFL);
            rlimit small = old;
            small.rlim_cur = static_cast<rlim_t>(c.size_limit);
            setrlimit(RLIMIT_FSIZE, &small);
          }
          bool written =
              display::data_file_dialogue(display::DataFile{18, 0, 9999, 2}, record_of, &recs);
          setrlimit(RLIMIT_FSIZE, &old);
          if (c.drop_rights && geteuid() != getuid() && seteuid(0) != 0)
            note("seteuid back failed ");
          note(written ? "written" : "cancelled");
        },
        dir);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.note, "cancelled");
    auto failed = r.snap("failed");
    EXPECT_EQ(failed[10].substr(4, 51), "Incorrect drive specified or no disk in the drive. ");
    EXPECT_EQ(failed[11].substr(4, std::string(c.reason).size()), c.reason);
    EXPECT_EQ(failed[8].substr(9, 1), " ");
    std::set<std::string> after = folder_entries(dir);
    for (const char* made : {"note", "pixels", "screen.txt", "script", "failed.txt", "failed.png"})
      after.erase(made);
    before.erase("script");
    EXPECT_EQ(after, before);
    EXPECT_EQ(read_file(dir + "/kept.txt"), "old\r\n");
    EXPECT_EQ(read_file(dir + "/locked_file.txt"), "old\r\n");
  }
}

}  // namespace
