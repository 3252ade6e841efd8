// platform_tests.cpp - the platform layer: pixel drawing, text cells, the text dump, the PNG
// colours, the event script and its delivery rules, and the hand-over to another program.
// Script runs happen in a forked child with the headless back end, so each starts afresh.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform.h"
#include "support/test_support.h"

using namespace platform;

namespace {

// [SECTION] Helpers

using Pixel = std::pair<int, int>;

// Corners are inclusive, so the last column and row are the screen size minus one. Colour 0 is the
// background that the tests below expect outside what they draw.
void clear_screen() { fill_box_px(0, 0, screen_w_px - 1, screen_h_px - 1, 0); }

// Scans the whole screen through get_pixel, so anything drawn in this colour shows up, strays
// included. Tests that count or compare these sets rely on a clear_screen or a colour used nowhere
// else.
std::set<Pixel> pixels_of(int colour) {
  std::set<Pixel> s;
  for (int y = 0; y < screen_h_px; ++y) {
    for (int x = 0; x < screen_w_px; ++x) {
      if (get_pixel(x, y) == colour) s.insert({x, y});
    }
  }
  return s;
}

// Folders for files the tests write; removed when the suite ends.
std::string temp_dir() { return test_support::temp_dir("platform_tests"); }

using test_support::exists;
using test_support::read_file;

// The lines of a text dump, without their line feeds.
std::vector<std::string> dump_rows(const std::string& dump) {
  // std::getline drops each line feed and yields no empty row after the last one, so a dump of 30
  // lines gives exactly 30 rows.
  std::vector<std::string> rows;
  std::istringstream in(dump);
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  return rows;
}

// Encodes in one to three bytes, which is enough up to U+FFFF; larger values would come out wrong.
// U+03B1 gives 0xC0 | 0x0E = CE and 0x80 | 0x31 = B1; U+2591 gives E2 96 91.
std::string utf8(char32_t u) {
  std::string s;
  if (u < 0x80) {
    s += static_cast<char>(u);
  } else if (u < 0x800) {
    s += static_cast<char>(0xC0 | (u >> 6));
    s += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (u >> 12));
    s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (u & 0x3F));
  }
  return s;
}

// Counts the bytes that do not have the form 10xxxxxx, since those continue a character begun
// earlier. The three bytes E2 96 91 therefore count as one.
size_t code_points(const std::string& s) {
  size_t n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// [SECTION] Running a script in a child process

struct ChildRun {
  // Stays -1 when the child was ended by a signal, so a crash cannot be mistaken for an exit
  // status.
  int status = -1;
  std::string trace;  // what the child noted, one item per line
  std::string err;    // its standard error
  std::string dir;    // its working folder and snapshot folder
};

// Opened in the child by run_script after the fork. In the parent it stays -1, so note() is of use
// only inside a script body.
int trace_fd = -1;

// Writes each item straight to the descriptor, with no buffer in between, so what was noted
// survives when the platform ends the process in the middle of a call. A failed write ends the
// child with 99, which no test accepts.
void note(const std::string& item) {
  const std::string line = item + "\n";
  if (write(trace_fd, line.data(), line.size()) < 0) _exit(99);
}

// Writes the bytes of a key as decimal numbers, so keys with a zero byte stay readable: "up"
// becomes "K 0 72". The cast keeps codes above 127 positive, as in 224 for alpha.
std::string key_text(const std::string& k) {
  std::string s = "K";
  for (const char c : k) s += " " + std::to_string(static_cast<unsigned char>(c));
  return s;
}

// Filled by position in the calls below: RunOptions{true, false} keeps the snapshot folder and
// takes the mouse away. The order of the fields matters for that reason.
struct RunOptions {
  bool snap_dir = true;
  bool mouse = true;
};

// Runs body in a child with the headless back end on the script; the child's status is the
// status it ends with (body returning counts as 0).
ChildRun run_script(const std::string& script, const std::function<void()>& body,
                    RunOptions options = {}) {
  // The parent prepares the files, the child runs the body, and the parent reads the files back
  // after the child has ended. They talk through these files and the exit status alone, since
  // nothing the child changes in memory reaches the parent.
  ChildRun r;
  r.dir = temp_dir();
  const std::string script_path = r.dir + "/script.txt", trace_path = r.dir + "/trace",
                    err_path = r.dir + "/err";
  std::ofstream(script_path) << script;
  // Empties the stdio buffers before the fork; otherwise the child would hold a copy of pending
  // output and print it a second time.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // The statuses from 97 to 99 mark a failed set-up or trace, apart from the 2 and 3 with which
    // the platform itself ends a script. The working folder becomes the run's own, so files
    // written by relative path land there too.
    if (chdir(r.dir.c_str()) != 0) _exit(98);
    setenv("VLM_DISPLAY", "headless", 1);
    setenv("VLM_SCRIPT", script_path.c_str(), 1);
    // Each variable is either set or removed, because the child inherits the environment of the
    // test run and a value left there would change the result.
    if (options.snap_dir)
      setenv("VLM_SNAP_DIR", r.dir.c_str(), 1);
    else
      unsetenv("VLM_SNAP_DIR");
    if (options.mouse)
      unsetenv("VLM_MOUSE");
    else
      setenv("VLM_MOUSE", "none", 1);
    // Standard error goes to its file before platform_open, so messages from opening the platform
    // are caught as well.
    if (!freopen(err_path.c_str(), "w", stderr)) _exit(97);
    trace_fd = ::open(trace_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    platform_open();
    body();
    std::fflush(nullptr);
    // _exit leaves out the exit handlers and static destructors copied from the test program. It
    // does not flush stdio either, hence the call before it.
    _exit(0);
  }
  int wstatus = 0;
  // Waiting comes before reading: the trace and error files are complete only once the child has
  // ended.
  waitpid(pid, &wstatus, 0);
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  r.trace = read_file(trace_path);
  r.err = read_file(err_path);
  return r;
}

// Polls as a menu does, noting each key and each change of the mouse, until the script ends.
void record_events() {
  // The loop has no way out of its own. It ends when the platform finds no more events and ends
  // the process with status 3, or with 2 on a bad line, so code placed after it would not run.
  int mouse = 0;
  mouse_init(mouse);
  int last_x, last_y, last_b;
  // The first state is the baseline, so the starting position of the pointer is not noted as a
  // change.
  mouse_read_state(last_x, last_y, last_b);
  for (;;) {
    const std::string k = key_read();
    if (!k.empty()) note(key_text(k));
    int status, count, px, py, x, y, b;
    // The order matters: reading the presses takes the next mouse event, and reading the state
    // afterwards shows the pointer as that event left it. The other way round, each change would
    // be seen one turn late.
    mouse_read_presses(1, status, count, px, py);
    mouse_read_state(x, y, b);
    // A press is caught by its count even if the state looks the same; a move or a release is
    // caught by comparing with the last state. Turns without change leave no line, so the trace
    // does not depend on how often the loop polls.
    if (count > 0 || x != last_x || y != last_y || b != last_b) {
      std::string m =
          "M " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(status);
      if (count > 0)
        m += " press " + std::to_string(count) + " at " + std::to_string(px) + " " +
             std::to_string(py);
      note(m);
      last_x = x;
      last_y = y;
      last_b = b;
    }
  }
}

// [SECTION] Lines and boxes

struct LineCase {
  // Becomes part of the test's name, so it must be unique within the table and hold letters,
  // digits or underscores only.
  const char* name;
  int x1, y1, x2, y2;
};

// GoogleTest uses this to print the parameter in messages; without it the bytes of the struct
// would be shown.
std::ostream& operator<<(std::ostream& os, const LineCase& c) { return os << c.name; }

class Lines : public ::testing::TestWithParam<LineCase> {};

// Every line: both end points, one pixel per step of the longer axis, each pixel within half a
// pixel of the true line across it, and nothing else.
TEST_P(Lines, BresenhamPixels) {
  const LineCase c = GetParam();
  clear_screen();
  draw_line_px(c.x1, c.y1, c.x2, c.y2, 5);
  const std::set<Pixel> lit = pixels_of(5);
  const int dx = c.x2 - c.x1, dy = c.y2 - c.y1;
  const int steps = std::max(std::abs(dx), std::abs(dy));
  // An end point must be lit unless it lies off the screen, whose last column is 639 and last row
  // 479.
  EXPECT_TRUE(lit.count({c.x1, c.y1}) || c.x1 < 0 || c.y1 < 0 || c.x1 > 639 || c.y1 > 479);
  EXPECT_TRUE(lit.count({c.x2, c.y2}) || c.x2 < 0 || c.y2 < 0 || c.x2 > 639 || c.y2 > 479);
  // The longer axis is the one that advances at every step. An exact diagonal counts as shallow,
  // which makes no difference as both axes advance alike.
  const bool shallow = std::abs(dx) >= std::abs(dy);
  std::set<int> majors;
  for (const Pixel& p : lit) {
    const int major = shallow ? p.first : p.second;
    // The set refuses a value it already holds, so a second pixel at the same step of the longer
    // axis fails here.
    EXPECT_TRUE(majors.insert(major).second) << "two pixels at " << major;
    // The fraction of the way along the line, worked out from the longer axis. A single point has
    // no length, and the test on steps avoids dividing zero by zero.
    const double t =
        steps == 0 ? 0.0 : (shallow ? double(p.first - c.x1) / dx : double(p.second - c.y1) / dy);
    EXPECT_GE(t, 0.0);
    EXPECT_LE(t, 1.0);
    const double ideal = shallow ? c.y1 + t * dy : c.x1 + t * dx;
    // Half a pixel is the most that rounding to the nearest pixel can be off. The tiny extra lets
    // exact ties pass despite floating-point error.
    EXPECT_LE(std::fabs((shallow ? p.second : p.first) - ideal), 0.5 + 1e-9)
        << p.first << "," << p.second;
  }
  // Counts the steps whose true position rounds to a pixel on the screen. From (600, 470) to (700,
  // 490), x = 600 + i stays below 639.5 for i = 0 to 39 while y is still under 479.5, so 40 pixels
  // are expected.
  int on_screen = 0;
  for (int i = 0; i <= steps; ++i) {
    const double t = steps == 0 ? 0.0 : double(i) / steps;
    const double x = c.x1 + t * dx, y = c.y1 + t * dy;
    if (x > -0.5 && y > -0.5 && x < 639.5 && y < 479.5) ++on_screen;
  }
  // One pixel of difference is allowed because a tie at the edge of the screen may round either
  // way.
  EXPECT_NEAR(static_cast<double>(lit.size()), on_screen, 1.0);
}

// Several lines come in both directions, so the sign of each step is covered. The last one is six
// million steps long with about 640 on the screen, which tests clipping far outside and large
// coordinates.
const LineCase line_cases[] = {
    {"Point", 7, 9, 7, 9},
    {"Horizontal", 10, 5, 30, 5},
    {"HorizontalBackwards", 30, 5, 10, 5},
    {"Vertical", 4, 40, 4, 2},
    {"Diagonal", 0, 0, 25, 25},
    {"Shallow", 3, 10, 40, 17},
    {"ShallowBackwards", 40, 17, 3, 10},
    {"Steep", 50, 2, 57, 60},
    {"SteepUpwards", 57, 60, 50, 2},
    {"AcrossTheEdge", 600, 470, 700, 490},
    {"FarOffScreen", -3000000, 100, 3000000, 300},
};
INSTANTIATE_TEST_SUITE_P(Platform, Lines, ::testing::ValuesIn(line_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Boxes, FillAndOutlineInAnyCornerOrderAndClipped) {
  clear_screen();
  fill_box_px(20, 15, 10, 10, 3);  // corners given right-bottom first
  // Both corners belong to the box: columns 10 to 20 are 11 and rows 10 to 15 are 6.
  EXPECT_EQ(pixels_of(3).size(), 11u * 6u);
  EXPECT_EQ(get_pixel(10, 10), 3);
  EXPECT_EQ(get_pixel(20, 15), 3);
  EXPECT_EQ(get_pixel(21, 15), 0);
  clear_screen();
  fill_box_px(-5, -5, 3, 2, 4);
  // Clipping leaves columns 0 to 3 and rows 0 to 2.
  EXPECT_EQ(pixels_of(4).size(), 4u * 3u);
  clear_screen();
  box_outline_px(100, 50, 110, 80, 6);
  // The outline is 11 wide and 31 high. The corners are counted with the two level sides, which
  // leaves 29 for each upright side, 80 pixels in all.
  EXPECT_EQ(pixels_of(6).size(), 2u * 11u + 2u * 29u);
  EXPECT_EQ(get_pixel(105, 65), 0);
  EXPECT_EQ(get_pixel(110, 80), 6);
  clear_rect_px(110, 80, 100, 50, 2);
  // The cleared area is 11 by 31, both corners included, and covers the outline drawn before.
  EXPECT_EQ(pixels_of(2).size(), 11u * 31u);
}

// [SECTION] Ellipses, arcs and the area fill

TEST(Curves, EllipseIsClosedAndOnTheCurve) {
  const int cx = 200, cy = 150, rx = 40, ry = 25;
  clear_screen();
  ellipse_px(cx, cy, rx, ry, 7);
  const std::set<Pixel> lit = pixels_of(7);
  for (const Pixel& p :
       {Pixel{cx + rx, cy}, Pixel{cx - rx, cy}, Pixel{cx, cy + ry}, Pixel{cx, cy - ry}}) {
    EXPECT_TRUE(lit.count(p)) << p.first << "," << p.second;
  }
  for (const Pixel& p : lit) {
    const double u = double(p.first - cx) / rx, v = double(p.second - cy) / ry;
    // 0.04 is one pixel on the shorter radius of 25, so each lit pixel may be about one pixel away
    // from the true curve.
    EXPECT_NEAR(std::sqrt(u * u + v * v), 1.0, 0.04) << p.first << "," << p.second;
  }
  // Closed: a fill from the centre stays inside the curve.
  paint_px(cx, cy, 12, 7);
  EXPECT_EQ(get_pixel(cx, cy), 12);
  EXPECT_EQ(get_pixel(cx + rx - 2, cy), 12);
  // Two pixels beyond the curve the background must be untouched; a gap in the outline would have
  // let the fill run out to here and to the corner of the screen.
  EXPECT_EQ(get_pixel(cx + rx + 2, cy), 0);
  EXPECT_EQ(get_pixel(cx, cy - ry - 2), 0);
  EXPECT_EQ(get_pixel(0, 0), 0);
}

// Angles are in radians and grow anticlockwise as seen on the screen, where up means a smaller y.
// An arc runs from a0 to a1, and on through 0 when a0 is the larger.
TEST(Curves, ArcKeepsTheQuadrantsOfItsAngles) {
  const int cx = 300, cy = 200, r = 30;
  const float pi = 3.14159265f;
  struct ArcCase {
    float a0, a1;
    bool right, left, up, down;  // which of the four axis points the arc reaches
  };
  // From 3pi/2 to pi/2 the arc passes the bottom, the right and the top, but not the left. The
  // last case guards against taking a full turn for an arc of no length because both ends are the
  // same point.
  const ArcCase cases[] = {
      {0.0f, pi / 2, true, false, true, false},  // upper right, y up on the screen
      {pi / 2, pi, false, true, true, false},
      {3 * pi / 2, pi / 2, true, false, true, true},  // on through 0: the right half
      {-pi / 2, pi / 2, true, false, true, true},
      {0.0f, 2 * pi, true, true, true, true},
  };
  for (const ArcCase& c : cases) {
    clear_screen();
    arc_px(cx, cy, r, r, c.a0, c.a1, 9);
    // Comparing with the flag catches both a missing axis point and one lit outside the arc.
    EXPECT_EQ(get_pixel(cx + r, cy) == 9, c.right) << c.a0 << " " << c.a1;
    EXPECT_EQ(get_pixel(cx - r, cy) == 9, c.left) << c.a0 << " " << c.a1;
    EXPECT_EQ(get_pixel(cx, cy - r) == 9, c.up) << c.a0 << " " << c.a1;
    EXPECT_EQ(get_pixel(cx, cy + r) == 9, c.down) << c.a0 << " " << c.a1;
  }
  // The quarter from 0 to pi/2 lies right of and above the centre.
  clear_screen();
  arc_px(cx, cy, r, r, 0.0f, pi / 2, 9);
  for (const Pixel& p : pixels_of(9)) {
    EXPECT_GE(p.first, cx);
    EXPECT_LE(p.second, cy);
  }
  // The whole turn is the ellipse.
  clear_screen();
  // Two different radii are used, so exchanging them would show.
  arc_px(cx, cy, r, r + 5, 0.0f, 2 * pi, 9);
  const std::set<Pixel> whole_arc = pixels_of(9);
  clear_screen();
  ellipse_px(cx, cy, r, r + 5, 9);
  EXPECT_EQ(whole_arc, pixels_of(9));
}

TEST(Paint, StopsOnlyAtTheBorderColour) {
  clear_screen();
  box_outline_px(10, 10, 50, 40, 7);
  // Colour 3 is not the border colour, so the line does not hold the fill back and is covered by
  // it.
  draw_line_px(20, 20, 40, 20, 3);  // another colour inside is painted over
  // Lies outside the box, where it must keep its colour.
  set_pixel(60, 25, 3);
  paint_px(30, 30, 5, 7);
  // The inside of the box runs from 11 to 49 and from 11 to 39, so 39 by 29 pixels.
  EXPECT_EQ(pixels_of(5).size(), 39u * 29u);
  EXPECT_EQ(get_pixel(30, 20), 5);
  EXPECT_EQ(get_pixel(10, 10), 7);
  EXPECT_EQ(get_pixel(60, 25), 3);
  EXPECT_EQ(get_pixel(5, 5), 0);
}

TEST(Paint, FillsAWindingPathOverTheWholeScreen) {
  // Walls of the border colour in every odd column, open at the top and bottom in turn:
  // one path that winds across the screen, the hardest case for the fill's stack.
  clear_screen();
  // Walls with x % 4 == 1 start at row 1 and are open at the top; the others end at row 478 and
  // are open at the bottom. The path goes down one even column, through the gap and up the next,
  // from column 0 to 638.
  for (int x = 1; x < screen_w_px; x += 2) {
    draw_line_px(x, x % 4 == 1 ? 1 : 0, x, x % 4 == 1 ? 479 : 478, 7);
  }
  const size_t walls = pixels_of(7).size();
  paint_px(0, 0, 2, 7);
  // Every pixel that is not wall can be reached from (0, 0), the gaps included, so the fill must
  // cover exactly the rest of the screen.
  EXPECT_EQ(pixels_of(2).size(), size_t{screen_w_px} * screen_h_px - walls);
}

// [SECTION] The drawing by runs and rows against a pixel-by-pixel reference

// The whole screen, row by row.
std::vector<int> screen_pixels() {
  std::vector<int> px;
  px.reserve(size_t{screen_w_px} * screen_h_px);
  for (int y = 0; y < screen_h_px; ++y) {
    for (int x = 0; x < screen_w_px; ++x) px.push_back(get_pixel(x, y));
  }
  return px;
}

// Expects a full screen in the order of screen_pixels: the pixel (x, y) stands at screen_w_px * y
// + x.
void set_screen(const std::vector<int>& px) {
  for (int y = 0; y < screen_h_px; ++y) {
    for (int x = 0; x < screen_w_px; ++x) set_pixel(x, y, px[size_t{screen_w_px} * y + x]);
  }
}

// Bresenham's line one set_pixel per step, as the pixel operations define it.
void reference_line(int x1, int y1, int x2, int y2, int colour) {
  // dy is kept negative, so err holds the balance of both axes in one number. From (0, 0) to (3,
  // 1), err starts at 3 - 1 = 2 and the pixels are (0, 0), (1, 0), (2, 1) and (3, 1).
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    set_pixel(x1, y1, colour);
    if (x1 == x2 && y1 == y2) break;
    // Both tests below use this one value from before the step. If the second looked at the
    // changed err, diagonal steps would come out differently.
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

// The 4-connected region of pixels not of the border colour, found breadth first.
void reference_fill(int x, int y, int fill, int border) {
  // A seed off the screen or on the border colour paints nothing.
  if (x < 0 || y < 0 || x >= screen_w_px || y >= screen_h_px || get_pixel(x, y) == border) return;
  std::vector<bool> seen(size_t{screen_w_px} * screen_h_px);
  std::vector<Pixel> queue = {{x, y}}, region;
  seen[size_t{screen_w_px} * y + x] = true;
  // Goes by index because the vector grows inside the loop, which may move its elements; the pixel
  // is copied out for the same reason.
  for (size_t i = 0; i < queue.size(); ++i) {
    const auto [px, py] = queue[i];
    region.push_back(queue[i]);
    for (const Pixel& n :
         {Pixel{px - 1, py}, Pixel{px + 1, py}, Pixel{px, py - 1}, Pixel{px, py + 1}}) {
      if (n.first < 0 || n.second < 0 || n.first >= screen_w_px || n.second >= screen_h_px)
        continue;
      const size_t at = size_t{screen_w_px} * n.second + n.first;
      if (seen[at] || get_pixel(n.first, n.second) == border) continue;
      // Marked when queued rather than when taken, so a pixel reached from several neighbours
      // enters the queue once.
      seen[at] = true;
      queue.push_back(n);
    }
  }
  // Painting waits until the search is over, so the border test reads the screen as it was, even
  // when the fill has the border colour.
  for (const Pixel& p : region) set_pixel(p.first, p.second, fill);
}

// Each cell pixel by pixel from the glyph's bits, wrapping and dropping as the cells do.
void reference_text(int row, int col, const std::string& text, int colour_pair) {
  // Cells are numbered from 0 through the whole screen, so text past column 80 goes on in the next
  // row: row 1, column 81 is cell 80, the first of row 2. Cells before the first or after the last
  // are skipped, but still counted.
  long long cell = (static_cast<long long>(row) - 1) * 80 + (col - 1);
  for (const char ch : text) {
    if (cell >= 0 && cell < 80 * 30) {
      const int x0 = static_cast<int>(cell % 80) * 8, y0 = static_cast<int>(cell / 80) * 16;
      const uint8_t* g = glyph(static_cast<unsigned char>(ch));
      for (int r = 0; r < 16; ++r) {
        for (int b = 0; b < 8; ++b) {
          // The top bit of a glyph row is its leftmost pixel. A set bit takes the low byte of the
          // pair and a clear bit the high byte; nothing is masked here, so set_pixel deals with
          // the bits above.
          set_pixel(x0 + b, y0 + r, (g[r] & (0x80 >> b)) ? colour_pair : colour_pair >> 8);
        }
      }
    }
    ++cell;
  }
}

// A screen of scattered colours: boxes and lines of every attribute over a grey ground.
void scatter(std::mt19937& rng) {
  // The ranges go 20 pixels past each edge, so boxes and lines are cut off there as well.
  std::uniform_int_distribution<int> x(-20, 660), y(-20, 500), colour(0, 15);
  fill_box_px(0, 0, screen_w_px - 1, screen_h_px - 1, 8);
  for (int i = 0; i < 40; ++i) fill_box_px(x(rng), y(rng), x(rng), y(rng), colour(rng));
  for (int i = 0; i < 60; ++i) reference_line(x(rng), y(rng), x(rng), y(rng), colour(rng));
}

// Draws the same strokes with the platform's call and with the reference on the same scattered
// screen, and expects the same pixels. Strokes reach past every edge of the screen.
template <class Fast, class Reference>
void expect_same_pixels(const char* what, Fast fast, Reference reference) {
  // Fixed seeds make a failure repeat. This generator runs on through the scenes, so each has its
  // own background, while the strokes have a generator of their own.
  std::mt19937 rng(17);
  for (int scene = 0; scene < 12; ++scene) {
    scatter(rng);
    const std::vector<int> before = screen_pixels();
    std::mt19937 strokes(static_cast<unsigned>(scene));
    fast(strokes);
    const std::vector<int> drawn = screen_pixels();
    set_screen(before);
    // Seeding again gives the reference the same random numbers as the tested call. This holds
    // only if both callables take them in the same order.
    strokes.seed(static_cast<unsigned>(scene));
    reference(strokes);
    const std::vector<int> expected = screen_pixels();
    // Guards against an empty comparison: strokes that change nothing would agree with any
    // reference.
    ASSERT_NE(drawn, before) << what << ": scene " << scene << " drew nothing";
    for (size_t i = 0; i < drawn.size(); ++i) {
      // Stops at the first pixel that differs instead of reporting up to 307200 of them; the index
      // is turned back into x and y for the message.
      ASSERT_EQ(drawn[i], expected[i])
          << what << ": scene " << scene << ", pixel " << i % screen_w_px << "," << i / screen_w_px;
    }
  }
}

// Lines of every slope and length, level and upright ones among them, on and off the screen.
template <class Draw>
void random_lines(std::mt19937& rng, Draw draw) {
  // The coordinates reach far past the screen, and the colours go up to 31, beyond the 16
  // attributes, so the treatment of larger values is compared too.
  std::uniform_int_distribution<int> x(-700, 1300), y(-500, 1000), near(-8, 8), colour(0, 31);
  for (int i = 0; i < 300; ++i) {
    const int x1 = x(rng), y1 = y(rng);
    int x2 = x(rng), y2 = y(rng);
    // The remainders share out the kinds: 0 is left as drawn, 1 is level, 2 is upright and 3 is
    // short, at most 8 pixels either way.
    if (i % 4 == 1) y2 = y1;
    if (i % 4 == 2) x2 = x1;
    if (i % 4 == 3) x2 = x1 + near(rng), y2 = y1 + near(rng);
    draw(x1, y1, x2, y2, colour(rng));
  }
}

TEST(DrawingByRows, LinesAreTheStepByStepRaster) {
  expect_same_pixels(
      "lines", [](std::mt19937& rng) { random_lines(rng, draw_line_px); },
      [](std::mt19937& rng) { random_lines(rng, reference_line); });
}

TEST(DrawingByRows, BoxOutlinesAreTheirFourLines) {
  // Goes round the four corners and works in any corner order. A box without width or height
  // becomes overlapping lines, which does no harm as they share one colour.
  auto four_lines = [](int x1, int y1, int x2, int y2, int colour) {
    reference_line(x1, y1, x2, y1, colour);
    reference_line(x2, y1, x2, y2, colour);
    reference_line(x2, y2, x1, y2, colour);
    reference_line(x1, y2, x1, y1, colour);
  };
  expect_same_pixels(
      "box outlines", [](std::mt19937& rng) { random_lines(rng, box_outline_px); },
      [&](std::mt19937& rng) { random_lines(rng, four_lines); });
}

// Walls of one colour, random lines through scattered colours, cut the screen into regions of
// every shape; fills from seeds anywhere, the last in the border colour itself.
TEST(DrawingByRows, FillsPaintTheRegionOfTheSeed) {
  auto fills = [](std::mt19937& rng, auto paint) {
    std::uniform_int_distribution<int> x(-5, 644), y(-5, 484), colour(0, 15);
    const int border = colour(rng);
    // The walls are drawn with the reference line in both passes, so a difference can come only
    // from the fill.
    for (int i = 0; i < 70; ++i) reference_line(x(rng), y(rng), x(rng), y(rng), border);
    // The fill in the border colour comes last because it turns its whole region into border,
    // where later seeds would paint nothing. Some seeds fall up to 5 pixels off the screen.
    for (int i = 0; i < 8; ++i) paint(x(rng), y(rng), i == 7 ? border : colour(rng), border);
  };
  expect_same_pixels(
      "fills", [&](std::mt19937& rng) { fills(rng, paint_px); },
      [&](std::mt19937& rng) { fills(rng, reference_fill); });
}

TEST(DrawingByRows, CellsAreTheirGlyphBits) {
  auto texts = [](std::mt19937& rng, auto draw) {
    // Rows and columns start before the first and go past the last, and a text of up to 120
    // characters is longer than a row, so wrapping and dropping both occur. All 256 codes and both
    // full colour bytes are used.
    std::uniform_int_distribution<int> row(-2, 32), col(-5, 85), code(0, 255), length(0, 120),
        colour(0, 0xFFFF);
    for (int i = 0; i < 60; ++i) {
      std::string text(static_cast<size_t>(length(rng)), ' ');
      for (char& c : text) c = static_cast<char>(code(rng));
      draw(row(rng), col(rng), text, colour(rng));
    }
  };
  expect_same_pixels(
      "text cells", [&](std::mt19937& rng) { texts(rng, draw_cell_text); },
      [&](std::mt19937& rng) { texts(rng, reference_text); });
}

// [SECTION] Text cells and the text dump

TEST(CellText, PaintsTheWholeCellInTheColourPair) {
  clear_screen();
  draw_line_px(0, 20, 100, 20, 3);
  // Row 2, column 3 covers x 16 to 23 and y 16 to 31, as cells are 8 by 16 and counted from 1. The
  // low byte of the pair, 1, colours the glyph and the high byte, 9, the ground.
  draw_cell_text(2, 3, "A", (9 << 8) | 1);
  const uint8_t* g = glyph('A');
  for (int r = 0; r < 16; ++r) {
    for (int b = 0; b < 8; ++b) {
      EXPECT_EQ(get_pixel(16 + b, 16 + r), (g[r] & (0x80 >> b)) ? 1 : 9) << r << "," << b;
    }
  }
  // The line at y = 20 is wiped out inside the cell but must go on in the pixels directly left and
  // right of it.
  EXPECT_EQ(get_pixel(15, 20), 3);
  EXPECT_EQ(get_pixel(24, 20), 3);
}

TEST(CellText, WrapsAfterColumn80AndDropsPastRow30) {
  clear_screen();
  // Columns 79 and 80 take "ab", and "cd" goes on at the start of row 2. In the next call "x"
  // fills the last cell of the screen and "y" has nowhere to go.
  draw_cell_text(1, 79, "abcd", 7);
  draw_cell_text(30, 80, "xy", 7);
  const std::vector<std::string> rows = dump_rows(text_dump());
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_EQ(rows[0].substr(78), "ab");
  EXPECT_EQ(rows[1].substr(0, 3), "cd ");
  EXPECT_EQ(rows[29].substr(79), "x");
  EXPECT_EQ(rows[2], std::string(80, ' '));
}

TEST(TextDump, ReadsGlyphsInAnyTwoColours) {
  clear_screen();
  draw_cell_text(1, 1, "Hello", 7);           // dark text on the background
  draw_cell_text(2, 1, "123", (9 << 8) | 0);  // white labels on blue
  draw_cell_text(3, 1, "Q", (12 << 8) | 3);
  draw_cell_text(4, 1, std::string(1, '\xE0'), 7);  // alpha
  fill_box_px(0, 64, 15, 79, 9);                    // two cells of one colour
  // The line also crosses the fourth cell, but "Z" is drawn over it there. That leaves one cell
  // with two colours that match no glyph and one with a glyph and a third colour.
  draw_line_px(16, 64, 31, 79, 7);                  // a line through a cell
  draw_cell_text(5, 4, "Z", 7);
  set_pixel(24 + 3, 64 + 8, 4);  // a third colour in the cell
  const std::vector<std::string> rows = dump_rows(text_dump());
  ASSERT_EQ(rows.size(), 30u);
  // Counted in characters, because a row with alpha or a shade sign has more than 80 bytes.
  for (const std::string& row : rows) EXPECT_EQ(code_points(row), 80u);
  EXPECT_EQ(rows[0].substr(0, 6), "Hello ");
  EXPECT_EQ(rows[1].substr(0, 4), "123 ");
  EXPECT_EQ(rows[2].substr(0, 2), "Q ");
  EXPECT_EQ(rows[3].substr(0, 3), "\u03b1 ");
  // The length is in bytes: two blanks, two shade signs of three bytes each and one blank.
  EXPECT_EQ(rows[4].substr(0, 2 + 3 + 3 + 1), "  \u2591\u2591 ");
}

TEST(TextDump, EveryGlyphReadsBackAsItsUnicodeCharacter) {
  EXPECT_EQ(unicode_of_cp437(224), U'\u03b1');
  EXPECT_EQ(unicode_of_cp437(1), U'\u263a');
  EXPECT_EQ(unicode_of_cp437(127), U'\u2302');
  EXPECT_EQ(unicode_of_cp437(176), U'\u2591');
  EXPECT_EQ(unicode_of_cp437(196), U'\u2500');
  EXPECT_EQ(cp437_of_unicode(U'\u03b1'), 224);
  // The euro sign has no code in this code page, and -1 says so.
  EXPECT_EQ(cp437_of_unicode(U'\u20ac'), -1);
  clear_screen();
  for (int code = 0; code < 256; ++code) {
    // Sets 80 codes to a row: code 255 lands in row 4, column 16.
    draw_cell_text(1 + code / 80, 1 + code % 80, std::string(1, static_cast<char>(code)), 7);
  }
  const std::string dump = text_dump();
  std::string expected;
  // Walks over all 2400 cells, not just the 256 drawn; the cells after them are background and
  // must read as blanks.
  for (int code = 0; code < 30 * 80; ++code) {
    // Blank glyphs and the full block are cells of one colour.
    const bool one_colour = code >= 256 || code == 0 || code == 32 || code == 255 || code == 219;
    expected +=
        one_colour ? std::string(" ") : utf8(unicode_of_cp437(static_cast<unsigned char>(code)));
    if (code % 80 == 79) expected += '\n';
  }
  EXPECT_EQ(dump, expected);
}

// [SECTION] PNG

TEST(Png, WritesThePaletteColoursAt8Bits) {
  const std::string dir = temp_dir();
  reset_palette();
  set_palette(0, 63, 63, 63);
  set_palette(7, 42, 0, 0);
  set_palette(3, 1, 32, 62);
  clear_screen();
  set_pixel(639, 479, 7);
  set_pixel(5, 6, 3);
  set_pixel(7, 8, 9);
  std::string reason;
  ASSERT_TRUE(write_png(dir + "/s.png", reason)) << reason;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir + "/s.png").c_str()));
  image.format = PNG_FORMAT_RGB;
  ASSERT_EQ(image.width, 640u);
  ASSERT_EQ(image.height, 480u);
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  auto at = [&](int x, int y) {
    const uint8_t* p = &rgb[(size_t(y) * 640 + x) * 3];
    return std::vector<int>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(at(0, 0), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(at(639, 479), (std::vector<int>{170, 0, 0}));
  EXPECT_EQ(at(5, 6), (std::vector<int>{4, 130, 251}));
  EXPECT_EQ(at(7, 8), (std::vector<int>{85, 85, 255}));  // attribute 9 keeps its default
  reset_palette();
}

// A screenshot never takes a name that a file or a link has: with links planted at the names of
// this second and the next few, it takes a fresh one, and the link's target stays as it was.
// (The snapshots' targets are in files_tests, the one writer's table.)
TEST(Screenshots, NeverTakeANameThatAFileOrALinkHas) {
  const std::string dir = temp_dir();
  const std::string victim = dir + "/victim";
  std::ofstream(victim) << "another user's file\n";
  clear_screen();
  draw_cell_text(1, 1, "snapshot", 0x0007);
  // Screenshots: links at the names of this second and the next few.
  fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(98);
    const std::time_t now = std::time(nullptr);
    std::set<std::string> taken;
    for (int s = 0; s < 5; ++s) {
      const std::time_t t = now + s;
      std::tm local{};
      localtime_r(&t, &local);
      char name[64];
      std::strftime(name, sizeof name, "shot-%Y%m%d-%H%M%S.png", &local);
      if (symlink(victim.c_str(), name) != 0) _exit(97);
      taken.insert(name);
    }
    const std::string written = write_screenshot("shot");
    struct stat shot;
    const bool fresh = !written.empty() && taken.count(written) == 0 &&
                       lstat(written.c_str(), &shot) == 0 && S_ISREG(shot.st_mode);
    _exit(fresh ? 0 : 1);
  }
  int wstatus = 0;
  waitpid(child, &wstatus, 0);
  EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << wstatus;
  EXPECT_EQ(read_file(victim), "another user's file\n");
  std::set<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name[0] == '.') left.insert(name);
  }
  EXPECT_EQ(left, std::set<std::string>{}) << "temporary files left";
}

// [SECTION] The event script

struct ScriptCase {
  const char* name;
  const char* script;
  const char* trace;  // what a menu-like poll loop receives
};

std::ostream& operator<<(std::ostream& os, const ScriptCase& c) { return os << c.name; }

class ScriptLines : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptLines, DeliverTheirEvents) {
  const ScriptCase c = GetParam();
  const ChildRun r = run_script(c.script, record_events);
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(r.err, "platform_tests: input script ended\n");
  EXPECT_EQ(r.trace, c.trace);
}

// Only the first blank after "type" separates; the others are typed. Characters outside ASCII
// arrive as their code page 437 byte, so alpha is 224. Extended keys arrive as a zero byte and a
// code, key names may be in capitals, and a carriage return at the line's end is ignored.
const ScriptCase script_cases[] = {
    {"Type", "type ab\n", "K 97\nK 98\n"},
    {"TypeKeepsBlanks", "type  a b \n", "K 32\nK 97\nK 32\nK 98\nK 32\n"},
    {"TypeCodePage", "type \xce\xb1=\xc2\xb1\n", "K 224\nK 61\nK 241\n"},
    {"Enter", "enter\n", "K 13\n"},
    {"KeyCharacter", "key #\nkey 7\n", "K 35\nK 55\n"},
    {"KeyNames", "key escape\nkey Backspace\nkey tab\nkey space\nkey enter\n",
     "K 27\nK 8\nK 9\nK 32\nK 13\n"},
    {"ExtendedKeys", "key up\nkey down\nkey left\nkey right\nkey home\nkey end\n",
     "K 0 72\nK 0 80\nK 0 75\nK 0 77\nK 0 71\nK 0 79\n"},
    {"MoreExtendedKeys",
     "key pgup\nkey pgdn\nkey ins\nkey del\nkey f1\nkey f10\nkey f11\nkey f12\n",
     "K 0 73\nK 0 81\nK 0 82\nK 0 83\nK 0 59\nK 0 68\nK 0 133\nK 0 134\n"},
    {"MoveClampsToTheScreen", "move 700 -5\nmove 12 34\n", "M 639 0 0\nM 12 34 0\n"},
    {"PressAndRelease", "move 5 6\npress\nrelease\n", "M 5 6 0\nM 5 6 1 press 1 at 5 6\nM 5 6 0\n"},
    {"ClickIsMovePressRelease", "click 10 20\n",
     "M 10 20 0\nM 10 20 1 press 1 at 10 20\nM 10 20 0\n"},
    {"BlankLinesAndComments", "\n   \n# type x\n  # key y\r\ntype z\r\n", "K 122\n"},
};
INSTANTIATE_TEST_SUITE_P(Platform, ScriptLines, ::testing::ValuesIn(script_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadLineCase {
  const char* name;
  const char* line;
};

std::ostream& operator<<(std::ostream& os, const BadLineCase& c) { return os << c.line; }

class BadScriptLines : public ::testing::TestWithParam<BadLineCase> {};

TEST_P(BadScriptLines, StopWithStatus2NamingTheLine) {
  // The bad line is the third, so the comment before it must be counted in the line number.
  const ChildRun r =
      run_script(std::string("type a\n# fine\n") + GetParam().line + "\ntype b\n", record_events);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
  EXPECT_EQ(r.trace, "K 97\n");
}

// The message quotes the line, with control bytes and bytes that are not UTF-8 as \xHH: no
// escape sequence reaches the terminal. Characters of the screen's code page stay readable.
TEST(ScriptErrors, TheMessageQuotesTheLineWithControlBytesEscaped) {
  const ChildRun r = run_script(
      "type a\nbogus \x1b]0;title\x07\x1b[2J\x9b"
      "1m \xce\xb1\n",
      record_events);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "platform_tests: input script line 2: not an event (type, enter, key, move, press, "
            "release, click, snap): bogus \\x1b]0;title\\x07\\x1b[2J\\x9b1m \xce\xb1\n");
}

const BadLineCase bad_lines[] = {
    {"UnknownWord", "jump 3"},          {"MoveOneNumber", "move 1"},
    {"MoveLetters", "move a b"},        {"ClickThreeNumbers", "click 1 2 3"},
    {"UnknownKey", "key nosuch"},       {"KeyNothing", "key"},
    {"PressWithArgument", "press now"}, {"SnapNoName", "snap"},
    {"SnapPath", "snap a/b"},           {"NotInCodePage", "type \xe2\x82\xac"},
};
INSTANTIATE_TEST_SUITE_P(Platform, BadScriptLines, ::testing::ValuesIn(bad_lines),
                         [](const auto& info) { return std::string(info.param.name); });

// [SECTION] Delivery rules

TEST(Delivery, KeyReadTakesOnlyAKeyAndMouseReadStateTakesNothing) {
  const ChildRun r = run_script("move 5 6\ntype z\n", [] {
    // The move comes first in the script, so the first key_read returns an empty string and leaves
    // it there. The pointer stays at 0 0 until mouse_read_presses takes the move.
    int x, y, b, s, c, px, py;
    note("key '" + key_read() + "'");
    mouse_read_state(x, y, b);
    note("at " + std::to_string(x) + " " + std::to_string(y));
    mouse_read_presses(1, s, c, px, py);
    mouse_read_state(x, y, b);
    note("at " + std::to_string(x) + " " + std::to_string(y));
    note("key '" + key_read() + "'");
  });
  // Status 0 means that the body returned before it asked for input beyond the end of the script.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.trace, "key ''\nat 0 0\nat 5 6\nkey 'z'\n");
}

TEST(Delivery, OneMouseEventPerPollAndNoneWhenAKeyIsNext) {
  const ChildRun r = run_script("click 30 40\ntype q\n", [] {
    // A click is three events, so the first three polls take the move, the press and the release.
    // The fourth finds a key next and leaves it for key_read.
    for (int i = 0; i < 4; ++i) {
      int s, c, px, py;
      mouse_read_presses(1, s, c, px, py);
      note(std::to_string(s) + " " + std::to_string(c) +
           (c ? " at " + std::to_string(px) + " " + std::to_string(py) : ""));
    }
    note(key_text(key_read()));
  });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.trace, "0 0\n1 1 at 30 40\n0 0\n0 0\nK 113\n");
}

TEST(Delivery, MovesAreClampedToTheConfinementInForce) {
  const ChildRun r = run_script("move 0 0\nmove 500 500\nmove 40 20\n", [] {
    int present, s, c, px, py, x, y, b;
    mouse_init(present);
    // The arguments are top row, left column, bottom row and right column, in steps of 8 pixels
    // both ways: (5 - 1) * 8 = 32 and (20 - 1) * 8 = 152 across, (3 - 1) * 8 = 16 and (10 - 1) * 8
    // = 72 down.
    mouse_confine(3, 5, 10, 20);  // x 32..152, y 16..72
    for (int i = 0; i < 3; ++i) {
      mouse_read_presses(1, s, c, px, py);
      mouse_read_state(x, y, b);
      note(std::to_string(x) + " " + std::to_string(y));
    }
  });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.trace, "32 16\n152 72\n40 20\n");
}

TEST(Delivery, KeyWaitSkipsMouseEventsButThePointerFollows) {
  const ChildRun r = run_script("click 50 60\nmove 51 61\ntype k\n", [] {
    int x, y, b;
    note(key_text(key_wait()));
    // The pointer stands where the last skipped move left it, and the button reads 0 because the
    // release was passed over too.
    mouse_read_state(x, y, b);
    note(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(b));
  });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.trace, "K 107\n51 61 0\n");
}

TEST(Delivery, WithoutAMouseEventsAreTakenAndReadAsZeros) {
  const ChildRun r = run_script(
      "click 10 10\ntype a\n",
      [] {
        int present, s, c, px, py, x, y, b;
        mouse_init(present);
        note("present " + std::to_string(present));
        // Three polls, one for each event of the click. With fewer, an event would still stand
        // before the key and key_read would return nothing.
        for (int i = 0; i < 3; ++i) {
          mouse_read_presses(1, s, c, px, py);
          mouse_read_state(x, y, b);
          note(std::to_string(s + c + px + py + x + y + b));
        }
        note(key_text(key_read()));
      },
      RunOptions{true, false});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.trace, "present 0\n0\n0\n0\nK 97\n");
}

TEST(Delivery, SnapShowsTheScreenAtTheNextReadOfAKeyOrThePresses) {
  const ChildRun r = run_script("type a\nsnap s1\ntype b\n", [] {
    int x, y, b;
    draw_cell_text(1, 1, "X", 7);
    // Takes the "a" and leaves the snap waiting, so what is drawn from here to the next request
    // for input still gets into the picture.
    key_read();
    draw_cell_text(1, 2, "Y", 7);
    mouse_read_state(x, y, b);  // looks at the pointer: not a request for input
    read_ticks();               // not input either
    draw_cell_text(1, 3, "Z", 7);
    note(key_text(key_read()));  // the snap, then "b"
    draw_cell_text(1, 4, "W", 7);
    key_read();  // the script has ended
  });
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.trace, "K 98\n");
  EXPECT_EQ(dump_rows(read_file(r.dir + "/s1.txt")).at(0).substr(0, 5), "XYZ  ");
  // The end files show the screen at the read that found the script ended, hence the "W".
  EXPECT_EQ(dump_rows(read_file(r.dir + "/end.txt")).at(0).substr(0, 5), "XYZW ");
  EXPECT_TRUE(exists(r.dir + "/s1.png"));
  EXPECT_TRUE(exists(r.dir + "/end.png"));
}

TEST(Delivery, EndOfScriptWithoutSnapshotFolderWritesNoEndFiles) {
  const ChildRun r = run_script("key 1\n", record_events, RunOptions{false, true});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "platform_tests: input script ended\n");
  EXPECT_FALSE(exists(r.dir + "/end.txt"));
  EXPECT_FALSE(exists(r.dir + "/end.png"));
}

// A snapshot that cannot be written stops the session with status 2 and one line that names
// the file and why (here a folder has its name).
TEST(Delivery, ASnapshotThatCannotBeWrittenSaysWhy) {
  const ChildRun r = run_script("snap s\ntype 1\n", [] {
    if (mkdir("s.png", 0755) != 0) _exit(96);
    key_read();
  });
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "platform_tests: input script line 1: cannot write the snapshot " + r.dir +
                       "/s.png: " + std::strerror(EISDIR) + ": snap s\n");
}

TEST(Delivery, TicksAreVirtualOnePerRead) {
  // An empty script is enough: reading the ticks is no request for input, so it does not run into
  // the end of the script.
  const ChildRun r = run_script("", [] {
    const uint32_t t0 = read_ticks(), t1 = read_ticks(), t2 = read_ticks();
    note(std::to_string(t1 - t0) + " " + std::to_string(t2 - t1));
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.trace, "1 1\n");
}

// A menu that polls only the mouse while the button is held can never read the key after it.
TEST(Delivery, APollThatNeverTakesTheNextEventStopsTheProgram) {
  const ChildRun r = run_script("press\n\ntype 1\n", [] {
    for (;;) {
      int s, c, px, py;
      mouse_read_presses(1, s, c, px, py);
      if (s != 1) key_read();
    }
  });
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
}

// [SECTION] Program start

TEST(StartProgram, AMissingProgramGivesAOneLineReason) {
  const ChildRun r = run_script("", [] {
    std::string reason;
    start_program("nosuch.exe", reason);
    // Reached only because start_program returns when it fails; the reason comes back through the
    // string.
    note(reason);
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.trace.find("nosuch"), std::string::npos) << r.trace;
  // The first line feed must be the last character, the one note() adds, so the reason itself
  // holds none.
  EXPECT_EQ(r.trace.find('\n'), r.trace.size() - 1) << r.trace;
}

// The ways in which the first program gets its script; the position in it has to pass to the next
// program in each case.
enum class ScriptSource { file, stdin_pipe, stdin_file };

std::ostream& operator<<(std::ostream& os, ScriptSource s) {
  return os << (s == ScriptSource::file         ? "script file"
                : s == ScriptSource::stdin_pipe ? "pipe"
                                                : "file on stdin");
}

class HandOver : public ::testing::TestWithParam<ScriptSource> {};

// The probe starts itself three times: in the middle of a typed line ("!"), with a line read
// ahead but not taken ("^"), and in the middle of a click. Every event arrives once, in order.
TEST_P(HandOver, TheStartedProgramGoesOnWithTheNextEvent) {
  const std::string script =
      "type ab\n"
      "move 10 20\n"
      "type c!d\n"
      "key ^\n"
      "move 30 40\n"
      "click 99 99\n"
      "# the last\n"
      "key e\n";
  const std::string dir = temp_dir();
  const std::string script_path = dir + "/script.txt", log_path = dir + "/log",
                    err_path = dir + "/err";
  std::ofstream(script_path) << script;
  int pipe_fds[2] = {-1, -1};
  if (GetParam() == ScriptSource::stdin_pipe) {
    ASSERT_EQ(pipe(pipe_fds), 0);
  }
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("VLM_DISPLAY", "headless", 1);
    setenv("VLM_PROBE_LOG", log_path.c_str(), 1);
    unsetenv("VLM_MOUSE");
    unsetenv("VLM_SNAP_DIR");
    if (GetParam() == ScriptSource::file) {
      setenv("VLM_SCRIPT", script_path.c_str(), 1);
    } else {
      unsetenv("VLM_SCRIPT");
      if (GetParam() == ScriptSource::stdin_pipe) {
        dup2(pipe_fds[0], 0);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
      } else if (!freopen(script_path.c_str(), "r", stdin)) {
        _exit(97);
      }
    }
    if (!freopen(err_path.c_str(), "w", stderr)) _exit(97);
    execl(PROBE_PATH, "platform_probe", static_cast<char*>(nullptr));
    _exit(96);
  }
  if (GetParam() == ScriptSource::stdin_pipe) {
    close(pipe_fds[0]);
    ASSERT_EQ(write(pipe_fds[1], script.data(), script.size()),
              static_cast<ssize_t>(script.size()));
    close(pipe_fds[1]);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  ASSERT_TRUE(WIFEXITED(wstatus));
  EXPECT_EQ(WEXITSTATUS(wstatus), 3);
  EXPECT_EQ(read_file(err_path), "platform_probe: input script ended\n");
  EXPECT_EQ(read_file(log_path),
            "start\n"
            "K 97\nK 98\n"
            "M 10 20 0 0\n"
            "K 99\nK 33\n"
            "start\n"
            "K 100\nK 94\n"
            "start\n"
            "M 30 40 0 0\n"
            "M 99 99 0 0\n"
            "start\n"
            "M 99 99 1 1\n"
            "M 99 99 0 0\n"
            "K 101\n");
}

INSTANTIATE_TEST_SUITE_P(Platform, HandOver,
                         ::testing::Values(ScriptSource::file, ScriptSource::stdin_pipe,
                                           ScriptSource::stdin_file),
                         [](const auto& info) {
                           // Separate names are needed because the texts printed by operator<<
                           // contain blanks, which test names may not.
                           return info.param == ScriptSource::file ? std::string("ScriptFile")
                                  : info.param == ScriptSource::stdin_pipe
                                      ? std::string("StdinPipe")
                                      : std::string("StdinFile");
                         });

}  // namespace
