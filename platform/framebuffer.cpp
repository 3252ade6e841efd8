// framebuffer.cpp - the 640 x 480 attribute buffer, the palette and all pixel drawing: lines,
// boxes, ellipses and arcs, the bounded area fill, text cells from the font; and the text dump
// that reads the glyphs back out of the pixels. Knows no back end; fixed storage only.
//
// Index: [SECTION] Palette  [SECTION] Pixels and lines  [SECTION] Ellipse and arc
//        [SECTION] Area fill  [SECTION] Text cells  [SECTION] Text dump
#include <sys/mman.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "backend.h"

namespace platform {

namespace detail {

namespace {

// The standard VGA colours as 6-bit levels.
const uint8_t vga_palette[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

// Zeros until drawn on: the pixels lie in memory that no start-up code writes, so a process that
// never draws (--help, --version) never touches them. Only the palette is set before main.
alignas(4096) Screen the_screen;

const bool palette_at_start = [] {
  std::memcpy(the_screen.palette, vga_palette, sizeof the_screen.palette);
  the_screen.dirty = true;
  return true;
}();

}  // namespace

Screen& screen() { return the_screen; }

// One call in place of a page fault for each of the frame's 75 pages as the first drawing meets
// them, which on a virtual machine is a good part of a whole headless run. Without the call
// (before Linux 5.14) the pages come one by one, as they would anyway.
void prepare_screen() {
#ifdef MADV_POPULATE_WRITE
  madvise(&the_screen, sizeof the_screen, MADV_POPULATE_WRITE);
#endif
}

}  // namespace detail

using detail::screen;

// [SECTION] Palette

void set_palette(int attr, int r6, int g6, int b6) {
  uint8_t* p = screen().palette[attr & 15];
  p[0] = static_cast<uint8_t>(r6 & 63);
  p[1] = static_cast<uint8_t>(g6 & 63);
  p[2] = static_cast<uint8_t>(b6 & 63);
  screen().dirty = true;
}

void get_palette(int attr, int& r6, int& g6, int& b6) {
  const uint8_t* p = screen().palette[attr & 15];
  r6 = p[0];
  g6 = p[1];
  b6 = p[2];
}

void reset_palette() {
  std::memcpy(screen().palette, detail::vga_palette, sizeof screen().palette);
  screen().dirty = true;
}

// [SECTION] Pixels and lines

void set_pixel(int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= screen_w_px || y >= screen_h_px) return;
  screen().px[y][x] = static_cast<uint8_t>(colour & 15);
  screen().dirty = true;
}

int get_pixel(int x, int y) {
  if (x < 0 || y < 0 || x >= screen_w_px || y >= screen_h_px) return 0;
  return screen().px[y][x];
}

namespace {

// Coordinates beyond this are first cut down to the screen's neighbourhood, so a wild end point
// cannot make a line run for billions of steps; lines within it are rasterised exactly.
constexpr long long far_px = 1 << 20;

// Cuts the segment to the rectangle -2..641 x -2..481 (Liang-Barsky). False when it misses.
bool cut_segment(long long& x1, long long& y1, long long& x2, long long& y2) {
  double t0 = 0.0, t1 = 1.0;
  const double dx = static_cast<double>(x2 - x1), dy = static_cast<double>(y2 - y1);
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {static_cast<double>(x1) + 2.0, 641.0 - static_cast<double>(x1),
                       static_cast<double>(y1) + 2.0, 481.0 - static_cast<double>(y1)};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
    } else {
      const double t = q[i] / p[i];
      if (p[i] < 0.0) {
        if (t > t1) return false;
        if (t > t0) t0 = t;
      } else {
        if (t < t0) return false;
        if (t < t1) t1 = t;
      }
    }
  }
  const double ox = static_cast<double>(x1), oy = static_cast<double>(y1);
  x1 = std::llround(ox + t0 * dx);
  y1 = std::llround(oy + t0 * dy);
  x2 = std::llround(ox + t1 * dx);
  y2 = std::llround(oy + t1 * dy);
  return true;
}

// A run of one row, clipped to the screen: one bounds check for the whole run.
void row_run(long long xa, long long xb, long long y, int colour) {
  if (xa > xb) std::swap(xa, xb);
  if (y < 0 || y >= screen_h_px || xb < 0 || xa >= screen_w_px) return;
  if (xa < 0) xa = 0;
  if (xb >= screen_w_px) xb = screen_w_px - 1;
  std::memset(&screen().px[y][xa], colour & 15, static_cast<size_t>(xb - xa + 1));
}

// A run of one column, clipped to the screen.
void column_run(long long x, long long ya, long long yb, int colour) {
  if (ya > yb) std::swap(ya, yb);
  if (x < 0 || x >= screen_w_px || yb < 0 || ya >= screen_h_px) return;
  if (ya < 0) ya = 0;
  if (yb >= screen_h_px) yb = screen_h_px - 1;
  const uint8_t c = static_cast<uint8_t>(colour & 15);
  for (long long y = ya; y <= yb; ++y) screen().px[y][x] = c;
}

bool on_screen(long long x, long long y) {
  return x >= 0 && y >= 0 && x < screen_w_px && y < screen_h_px;
}

}  // namespace

// Bresenham's line from the first end point to the second, both included. A level or upright
// line is one run; a line whose end points are both on the screen lies on it throughout (the
// screen is convex), so only a line that leaves it checks each pixel.
void draw_line_px(int x1_in, int y1_in, int x2_in, int y2_in, int colour) {
  long long x1 = x1_in, y1 = y1_in, x2 = x2_in, y2 = y2_in;
  if (std::llabs(x1) > far_px || std::llabs(y1) > far_px || std::llabs(x2) > far_px ||
      std::llabs(y2) > far_px) {
    if (!cut_segment(x1, y1, x2, y2)) return;
  }
  screen().dirty = true;
  if (y1 == y2) return row_run(x1, x2, y1, colour);
  if (x1 == x2) return column_run(x1, y1, y2, colour);
  const uint8_t c = static_cast<uint8_t>(colour & 15);
  const bool clipped = !on_screen(x1, y1) || !on_screen(x2, y2);
  uint8_t(*px)[screen_w_px] = screen().px;
  const long long dx = std::llabs(x2 - x1), dy = -std::llabs(y2 - y1);
  const long long sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  long long err = dx + dy;
  for (;;) {
    if (!clipped || on_screen(x1, y1)) px[y1][x1] = c;
    if (x1 == x2 && y1 == y2) break;
    const long long e2 = 2 * err;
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

void fill_box_px(int x1, int y1, int x2, int y2, int colour) {
  int lx = x1 < x2 ? x1 : x2, rx = x1 < x2 ? x2 : x1;
  int ty = y1 < y2 ? y1 : y2, by = y1 < y2 ? y2 : y1;
  if (lx < 0) lx = 0;
  if (ty < 0) ty = 0;
  if (rx >= screen_w_px) rx = screen_w_px - 1;
  if (by >= screen_h_px) by = screen_h_px - 1;
  if (lx > rx || ty > by) return;
  for (int y = ty; y <= by; ++y) {
    std::memset(&screen().px[y][lx], colour & 15, static_cast<size_t>(rx - lx + 1));
  }
  screen().dirty = true;
}

// The four edges as two row runs and two column runs: the pixels of the four lines.
void box_outline_px(int x1, int y1, int x2, int y2, int colour) {
  row_run(x1, x2, y1, colour);
  row_run(x1, x2, y2, colour);
  column_run(x1, y1, y2, colour);
  column_run(x2, y1, y2, colour);
  screen().dirty = true;
}

void clear_rect_px(int x1, int y1, int x2, int y2, int colour) {
  fill_box_px(x1, y1, x2, y2, colour);
}

// [SECTION] Ellipse and arc

namespace {

// Radii beyond this draw nothing: such a curve cannot be meant for a 640 x 480 screen.
constexpr int max_radius_px = 1 << 14;

// Every pixel of the midpoint ellipse with semi-axes rx, ry around (cx, cy), given to visit().
template <typename Visit>
void ellipse_points(int cx, int cy, int rx, int ry, Visit visit) {
  if (rx < 0) rx = -rx;
  if (ry < 0) ry = -ry;
  if (rx > max_radius_px || ry > max_radius_px) return;
  if (rx == 0 || ry == 0) {
    for (int i = -rx; i <= rx; ++i) visit(cx + i, cy);
    for (int j = -ry; j <= ry; ++j) visit(cx, cy + j);
    return;
  }
  auto plot4 = [&](long long x, long long y) {
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    visit(cx + ix, cy + iy);
    visit(cx - ix, cy + iy);
    visit(cx + ix, cy - iy);
    visit(cx - ix, cy - iy);
  };
  const long long a2 = static_cast<long long>(rx) * rx, b2 = static_cast<long long>(ry) * ry;
  long long x = 0, y = ry;
  // Decision values are kept four times their true value, so they stay whole numbers.
  long long d = 4 * b2 - 4 * a2 * ry + a2;
  while (b2 * x < a2 * y) {
    plot4(x, y);
    if (d < 0) {
      d += 4 * b2 * (2 * x + 3);
    } else {
      d += 4 * b2 * (2 * x + 3) + 4 * a2 * (2 - 2 * y);
      --y;
    }
    ++x;
  }
  d = b2 * (2 * x + 1) * (2 * x + 1) + 4 * a2 * (y - 1) * (y - 1) - 4 * a2 * b2;
  while (y >= 0) {
    plot4(x, y);
    if (d > 0) {
      d += 4 * a2 * (3 - 2 * y);
    } else {
      d += 4 * b2 * (2 * x + 2) + 4 * a2 * (3 - 2 * y);
      ++x;
    }
    --y;
  }
}

}  // namespace

void ellipse_px(int cx, int cy, int rx, int ry, int colour) {
  ellipse_points(cx, cy, rx, ry, [colour](int x, int y) { set_pixel(x, y, colour); });
}

// The arc keeps the ellipse pixels whose direction from the centre, measured counter-clockwise
// from the positive x axis with y up, lies from a0 to a1. An a1 below a0 goes on through 0.
void arc_px(int cx, int cy, int rx, int ry, float a0, float a1, int colour) {
  const float two_pi = 6.28318548f;
  float span = a1 - a0;
  if (!std::isfinite(span)) return;
  const bool full = span >= two_pi || span <= -two_pi;
  while (span < 0.0f) span = span + two_pi;
  float start = std::fmod(a0, two_pi);
  if (start < 0.0f) start = start + two_pi;
  const float stop = start + span;
  ellipse_points(cx, cy, rx, ry, [&](int x, int y) {
    if (!full) {
      float t = std::atan2(static_cast<float>(cy - y), static_cast<float>(x - cx));
      if (t < 0.0f) t = t + two_pi;
      const bool inside = (t >= start && t <= stop) || t + two_pi <= stop;
      if (!inside) return;
    }
    set_pixel(x, y, colour);
  });
}

// [SECTION] Area fill

namespace {

// A pixel painted by the fill holds this mark until the fill ends. No attribute has it, so
// pixels of the region that had the fill colour before are told apart from those painted.
constexpr uint8_t painted = 16;

struct Run {
  int16_t y, lx, rx;
};

// A pixel to grow a run from, and the run it was found beside (its parent, on row y + back),
// whose pixels are painted and need no second look.
struct Seed {
  int16_t x, y, parent_lx, parent_rx;
  int8_t back;
};

// Work storage of the fill. Runs of a row never overlap, so a pixel is pushed at most once from
// the run above it and once from the run below it: the stack never overflows.
struct FillWork {
  Seed stack[2 * screen_w_px * screen_h_px];
  Run runs[screen_w_px * screen_h_px];  // the runs painted, to be coloured at the end
};
FillWork fill_work;

// Eight pixels at once, the leftmost in the lowest byte whatever the machine's byte order.
inline uint64_t eight_px(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap64(v);
#endif
  return v;
}

constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7Fu, every_byte = 0x0101010101010101u;

// 0x80 in each byte that is zero, 0 in the others (no carry crosses a byte).
inline uint64_t zero_bytes(uint64_t v) { return ~(((v & low7) + low7) | v | low7); }

// The closed pixels among eight (the border colour or already painted), as zero_bytes marks.
inline uint64_t closed_px(uint64_t eight, uint64_t edge8) {
  return zero_bytes(eight ^ edge8) | zero_bytes(eight ^ (every_byte * painted));
}

}  // namespace

// Scan-line fill over the 4-connected region of pixels that are not the border colour: each
// seed grows to the run of its row, and every run of open pixels beside it is seeded: on the
// row away from its parent over the whole run, on the parent's row only where the run reaches
// past the parent.
void paint_px(int x, int y, int fill, int border) {
  if (!on_screen(x, y)) return;
  const uint8_t edge = static_cast<uint8_t>(border & 15);
  uint8_t(*px)[screen_w_px] = screen().px;
  if (px[y][x] == edge) return;
  FillWork& w = fill_work;
  auto open = [edge](uint8_t p) { return p != edge && p != painted; };
  const uint64_t edge8 = every_byte * edge;
  int top = 0, runs = 0;
  // A seed at the first pixel of every open run of row ny from a to b; eight pixels all open or
  // all closed are passed over at once.
  auto seed_runs = [&](int ny, int a, int b, const Run& parent, int back) {
    const uint8_t* next = px[ny];
    bool in_run = false;
    for (int i = a; i <= b;) {
      if (i + 7 <= b) {
        const uint64_t closed = closed_px(eight_px(next + i), edge8);
        if (closed == 0 || closed == ~low7) {
          if (closed == 0 && !in_run) {
            w.stack[top++] = Seed{static_cast<int16_t>(i), static_cast<int16_t>(ny), parent.lx,
                                  parent.rx, static_cast<int8_t>(back)};
          }
          in_run = closed == 0;
          i += 8;
          continue;
        }
      }
      const bool o = open(next[i]);
      if (o && !in_run) {
        w.stack[top++] = Seed{static_cast<int16_t>(i), static_cast<int16_t>(ny), parent.lx,
                              parent.rx, static_cast<int8_t>(back)};
      }
      in_run = o;
      ++i;
    }
  };
  // The first seed's parent is empty: both rows beside its run are looked at in full.
  w.stack[top++] =
      Seed{static_cast<int16_t>(x), static_cast<int16_t>(y), screen_w_px, screen_w_px - 1, -1};
  while (top > 0) {
    const Seed s = w.stack[--top];
    uint8_t* row = px[s.y];
    if (!open(row[s.x])) continue;
    // Out to the first closed pixel on each side, eight pixels a step while they are open.
    int lx = s.x, rx = s.x;
    while (lx >= 8) {
      const uint64_t closed = closed_px(eight_px(row + lx - 8), edge8);
      if (closed != 0) {
        lx -= (__builtin_clzll(closed) >> 3);
        break;
      }
      lx -= 8;
    }
    while (lx > 0 && open(row[lx - 1])) --lx;
    while (rx + 8 < screen_w_px) {
      const uint64_t closed = closed_px(eight_px(row + rx + 1), edge8);
      if (closed != 0) {
        rx += __builtin_ctzll(closed) >> 3;
        break;
      }
      rx += 8;
    }
    while (rx < screen_w_px - 1 && open(row[rx + 1])) ++rx;
    std::memset(row + lx, painted, static_cast<size_t>(rx - lx + 1));
    const Run run{s.y, static_cast<int16_t>(lx), static_cast<int16_t>(rx)};
    w.runs[runs++] = run;
    const int ahead = s.y - s.back, behind = s.y + s.back;
    if (ahead >= 0 && ahead < screen_h_px) seed_runs(ahead, lx, rx, run, s.back);
    if (behind >= 0 && behind < screen_h_px) {
      const int left_end = rx < s.parent_lx - 1 ? rx : s.parent_lx - 1;
      const int right_start = lx > s.parent_rx + 1 ? lx : s.parent_rx + 1;
      seed_runs(behind, lx, left_end, run, -s.back);
      seed_runs(behind, right_start, rx, run, -s.back);
    }
  }
  for (int i = 0; i < runs; ++i) {
    const Run& r = w.runs[i];
    std::memset(&px[r.y][r.lx], fill & 15, static_cast<size_t>(r.rx - r.lx + 1));
  }
  screen().dirty = true;
}

// [SECTION] Text cells

const uint8_t* glyph(unsigned char code) { return detail::font_cp437[code]; }

namespace {

// Each glyph row byte spread to its eight pixels: 0xFF where the pixel is lit, bit 7 leftmost.
struct RowMasks {
  uint8_t of[256][8];
};

constexpr RowMasks make_row_masks() {
  RowMasks m{};
  for (int bits = 0; bits < 256; ++bits) {
    for (int b = 0; b < 8; ++b) m.of[bits][b] = (bits & (0x80 >> b)) ? 0xFF : 0x00;
  }
  return m;
}

constexpr RowMasks row_masks = make_row_masks();

}  // namespace

// A cell is 16 rows of eight pixels, each row written at once from its mask.
void draw_cell_text(int row, int col, const std::string& text, int colour_pair) {
  const uint64_t every_byte = 0x0101010101010101u;
  const uint64_t bg = every_byte * static_cast<uint64_t>((colour_pair >> 8) & 15);
  const uint64_t fg = every_byte * static_cast<uint64_t>(colour_pair & 15);
  // Cells are numbered in reading order, so going past column 80 continues on the next row.
  long long cell = (static_cast<long long>(row) - 1) * 80 + (col - 1);
  for (const char ch : text) {
    if (cell >= 80 * 30) break;
    if (cell >= 0) {
      const int x0 = static_cast<int>(cell % 80) * 8, y0 = static_cast<int>(cell / 80) * 16;
      const uint8_t* g = detail::font_cp437[static_cast<unsigned char>(ch)];
      for (int r = 0; r < 16; ++r) {
        uint64_t lit;
        std::memcpy(&lit, row_masks.of[g[r]], 8);
        const uint64_t pixels = (fg & lit) | (bg & ~lit);
        std::memcpy(&screen().px[y0 + r][x0], &pixels, 8);
      }
    }
    ++cell;
  }
  screen().dirty = true;
}

char32_t unicode_of_cp437(unsigned char code) { return detail::unicode_cp437[code]; }

int cp437_of_unicode(char32_t u) {
  if (u == 0) return 0;
  for (int c = 1; c < 256; ++c) {
    if (detail::unicode_cp437[c] == u) return c;
  }
  return -1;
}

// [SECTION] Text dump

namespace {

// Glyph shapes to codes: open addressing over a hash of the 16 rows; the first code of a shape
// that occurs twice wins. Blank and full cells never get here (a cell of one colour is a blank).
struct GlyphIndex {
  int16_t slot[1024];  // code + 1, 0 = empty
  bool built;
};
GlyphIndex glyph_index;

uint32_t shape_hash(const uint8_t* rows) {
  uint32_t h = 2166136261u;
  for (int r = 0; r < 16; ++r) h = (h ^ rows[r]) * 16777619u;
  return h;
}

void build_glyph_index() {
  for (int c = 0; c < 256; ++c) {
    const uint8_t* g = detail::font_cp437[c];
    uint32_t i = shape_hash(g) & 1023;
    bool dup = false;
    while (glyph_index.slot[i] != 0) {
      if (std::memcmp(detail::font_cp437[glyph_index.slot[i] - 1], g, 16) == 0) dup = true;
      i = (i + 1) & 1023;
    }
    if (!dup) glyph_index.slot[i] = static_cast<int16_t>(c + 1);
  }
  glyph_index.built = true;
}

// The code whose glyph is exactly this shape, or -1.
int find_glyph(const uint8_t* rows) {
  if (!glyph_index.built) build_glyph_index();
  for (uint32_t i = shape_hash(rows) & 1023; glyph_index.slot[i] != 0; i = (i + 1) & 1023) {
    const int c = glyph_index.slot[i] - 1;
    if (std::memcmp(detail::font_cp437[c], rows, 16) == 0) return c;
  }
  return -1;
}

void put_utf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// The character a user reads in the cell at pixel (x0, y0).
char32_t read_cell(int x0, int y0) {
  const uint8_t(*px)[screen_w_px] = screen().px;
  const uint8_t a = px[y0][x0];
  int b = -1;
  for (int r = 0; r < 16; ++r) {
    for (int i = 0; i < 8; ++i) {
      const uint8_t p = px[y0 + r][x0 + i];
      if (p == a) continue;
      if (b < 0)
        b = p;
      else if (p != b)
        return U'\u2591';
    }
  }
  if (b < 0) return U' ';
  // Either colour may be the glyph's: read the shape of a and the shape of b.
  uint8_t shape_a[16], shape_b[16];
  int lit_a = 0;
  for (int r = 0; r < 16; ++r) {
    uint8_t bits = 0;
    for (int i = 0; i < 8; ++i) {
      if (px[y0 + r][x0 + i] == a) bits = static_cast<uint8_t>(bits | (0x80 >> i));
    }
    shape_a[r] = bits;
    shape_b[r] = static_cast<uint8_t>(~bits);
    for (int i = 0; i < 8; ++i) lit_a += (bits >> i) & 1;
  }
  const int code_a = find_glyph(shape_a), code_b = find_glyph(shape_b);
  if (code_a < 0 && code_b < 0) return U'\u2591';
  if (code_b < 0) return detail::unicode_cp437[code_a];
  if (code_a < 0) return detail::unicode_cp437[code_b];
  // Both readings are glyphs (half blocks): the one with fewer lit pixels, then the one whose
  // background has the lower attribute.
  const int lit_b = 128 - lit_a;
  if (lit_a != lit_b) return detail::unicode_cp437[lit_a < lit_b ? code_a : code_b];
  return detail::unicode_cp437[b < a ? code_a : code_b];
}

}  // namespace

std::string utf8_of_cp437(std::string_view text) {
  std::string out;
  for (char ch : text) {
    const unsigned char code = static_cast<unsigned char>(ch);
    put_utf8(out, code < 0x80 ? code : detail::unicode_cp437[code]);
  }
  return out;
}

std::string text_dump() {
  std::string out;
  out.reserve(30 * (80 * 3 + 1));
  for (int row = 0; row < 30; ++row) {
    for (int col = 0; col < 80; ++col) put_utf8(out, read_cell(col * 8, row * 16));
    out += '\n';
  }
  return out;
}

}  // namespace platform
