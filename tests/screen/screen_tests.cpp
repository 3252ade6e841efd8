// screen_tests.cpp - the screen frame and the menu key boxes, pixel by pixel, drawn in-process
// on the headless back end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "display/display.h"
#include "display/menu.h"
#include "platform.h"

namespace {

// The display is started once for the whole suite, and each test then begins from a cleared screen
// with a fresh frame. Drawings therefore cannot leak from one test into the next, but a test that
// changes other display state has to put it back itself.
class Screen : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Both variables are set before startup_sequence() so that they are in place when it runs; the
    // final 1 overwrites values inherited from the shell.
    setenv("VLM_DISPLAY", "headless", 1);
    setenv("VLM_SCRIPT", "/dev/null", 1);
    display::startup_sequence();
  }
  void SetUp() override {
    display::clear_screen();
    display::draw_frame();
  }
  static int px(int x, int y) { return platform::get_pixel(x, y); }
};

TEST_F(Screen, FrameBandAndEdges) {
  EXPECT_EQ(px(0, 0), 7);  // outer box along the border
  EXPECT_EQ(px(639, 479), 7);
  EXPECT_EQ(px(5, 240), 9);  // the band: 10 pixels at the sides, 12 at top and bottom
  EXPECT_EQ(px(320, 6), 9);
  EXPECT_EQ(px(320, 473), 9);
  EXPECT_EQ(px(10, 240), 7);  // inner box from (10, 12) to (629, 467)
  EXPECT_EQ(px(629, 240), 7);
  EXPECT_EQ(px(320, 12), 7);
  EXPECT_EQ(px(320, 467), 7);
  // One pixel further in is already background, so the inner box line is a single pixel thick.
  EXPECT_EQ(px(11, 240), 0);
  EXPECT_EQ(px(320, 13), 0);
}

TEST_F(Screen, ClearInsideKeepsBandOuterBoxAndSideEdges) {
  display::filled_box(100, 100, 200, 200, 7);
  display::clear_inside();
  EXPECT_EQ(px(5, 240), 9);
  EXPECT_EQ(px(0, 0), 7);
  EXPECT_EQ(px(10, 240), 7);
  EXPECT_EQ(px(629, 240), 7);
  EXPECT_EQ(px(320, 12), 0);  // top and bottom edges of the inner box are gone
  EXPECT_EQ(px(320, 467), 0);
  // This point lies inside the filled box drawn above, so background here proves that the clear
  // reached the drawing.
  EXPECT_EQ(px(150, 180), 0);
  // Row 11 is the last band row above the inner box edge at row 12; the clear must not spill into
  // it.
  EXPECT_EQ(px(11, 11), 9);
}

TEST_F(Screen, TextReplacesTheWholeCellOverADrawing) {
  display::filled_box(0, 100, 639, 200, 7);  // pixel rows 137..275
  // Text positions count from 1 in cells 8 pixels wide and 16 high: row 10 starts at (10 - 1) * 16
  // = 144, column 20 at (20 - 1) * 8 = 152.
  display::print_at(10, 20, "A");            // cell rows 144..159, columns 152..159
  int glyph_pixels = 0;
  for (int y = 144; y < 160; ++y) {
    for (int x = 152; x < 160; ++x) {
      int c = px(x, y);
      EXPECT_TRUE(c == 0 || c == 7) << x << "," << y;
      glyph_pixels += c == 7;
    }
  }
  // The cell has 128 pixels. A fill left behind the letter would count close to all of them, and a
  // missing letter none.
  EXPECT_GT(glyph_pixels, 10);
  EXPECT_LT(glyph_pixels, 64);
  EXPECT_EQ(px(151, 150), 7);  // the drawing around the cell stays
  EXPECT_EQ(Screen::px(160, 150), 7);
}

TEST_F(Screen, StandardWindowScalesYBy479Over349) {
  struct Case {
    float y;
    int row;
  };
  // The result is rounded to the nearest row, not cut off: 340 * 479 / 349 = 466.65 gives 467,
  // while 9 gives 12.35 and so 12.
  for (Case c : {Case{0, 0}, Case{9, 12}, Case{340, 467}, Case{349, 479}, Case{150, 206}}) {
    EXPECT_EQ(display::px_y(c.y), c.row) << c.y;
  }
  display::set_window(display::Window::full);
  EXPECT_EQ(display::px_y(370), 370);
  // SetUp() does not select a window, so the standard one is restored here for the tests that
  // follow.
  display::set_window(display::Window::standard);
}

// Item at text row 10, column 20: box corner (x, y) = (145, 141).
constexpr int item_row = 10, item_col = 20, bx = 145, by = 141;

TEST_F(Screen, NormalKeyBox) {
  // A last argument of -1 draws the normal look, 0 the pressed one. The normal blue box spans 21
  // by 23 pixels, from (145, 141) to (165, 163).
  display::draw_menu_item(item_row, item_col, "3", "Text", -1);
  EXPECT_EQ(px(bx, by), 9);
  EXPECT_EQ(px(bx + 20, by + 22), 9);
  EXPECT_EQ(px(bx + 21, by + 23), 0);  // white rings at distance 1 and 2
  EXPECT_EQ(px(bx - 1, by - 1), 0);
  EXPECT_EQ(px(bx - 3, by - 3), 14);  // black outline at distance 3
  EXPECT_EQ(px(bx + 23, by + 25), 14);
  // The digit: white glyph pixels on the blue cell, and the text at column 23.
  int white = 0;
  for (int y = 144; y < 160; ++y) {
    for (int x = 152; x < 160; ++x) white += px(x, y) == 0;
  }
  EXPECT_GT(white, 5);
  std::string dump = platform::text_dump();
  size_t start = 0;
  // Skips nine line ends, which leaves start at the first character of text row 10.
  for (int r = 1; r < item_row; ++r) start = dump.find('\n', start) + 1;
  std::string row = dump.substr(start, dump.find('\n', start) - start);
  EXPECT_NE(row.find("Text"), std::string::npos) << row;
}

TEST_F(Screen, PressedKeyBoxAndTheWayBack) {
  display::draw_menu_item(item_row, item_col, "3", "Text", 0);
  EXPECT_EQ(px(bx + 21, by + 23), 9);  // the larger box, inside the second outline
  EXPECT_EQ(px(bx - 1, by - 1), 8);    // grey shadow top and left
  EXPECT_EQ(px(bx - 1, by + 10), 8);
  EXPECT_EQ(px(bx - 2, by + 10), 14);  // double outline
  EXPECT_EQ(px(bx + 22, by + 24), 14);
  EXPECT_EQ(px(bx - 3, by - 3), 14);
  // Drawn straight over the pressed box with no clear between, so the normal look has to repaint
  // each pixel that the pressed one changed.
  display::draw_menu_item(item_row, item_col, "3", "", -1);
  // The normal look wipes every trace of the pressed one.
  EXPECT_EQ(px(bx + 21, by + 23), 0);
  EXPECT_EQ(px(bx - 1, by - 1), 0);
  EXPECT_EQ(px(bx - 1, by + 10), 0);
  EXPECT_EQ(px(bx + 22, by + 24), 0);
  EXPECT_EQ(px(bx - 2, by - 2), 0);
  EXPECT_EQ(px(bx - 3, by - 3), 14);
}

struct FreeCase {
  float value;
  const char* text;
};

TEST(Numbers, FreeFormat) {
  const FreeCase cases[] = {
      {0.25f, " .25 "},
      {-3.0f, "-3 "},
      {3.0f, " 3 "},
      {1e8f, " 1E+08 "},
      {12345678.0f, " 1.234568E+07 "},
      {1e-8f, " 1E-08 "},
      {1e-7f, " .0000001 "},
      {0.5f, " .5 "},
      {0.0f, " 0 "},
      {1234567.0f, " 1234567 "},
      {1e7f, " 1E+07 "},
      {-0.001234f, "-.001234 "},
      {1.5f, " 1.5 "},
      {123.456f, " 123.456 "},
      {1.0f / 3.0f, " .3333333 "},
      {-2e-20f, "-2E-20 "},
  };
  for (const FreeCase& c : cases) EXPECT_EQ(display::free_format(c.value), c.text) << c.value;
}

struct PictureCase {
  const char* pic;
  float value;
  const char* text;
};

// Spaces in the picture are copied, and a value too wide for its # places gets a leading % instead
// of being cut: 100 in ## gives %100. A minus uses up a place, so -0.5 in #.## loses its zero and
// becomes -.50.
TEST(Numbers, Picture) {
  const PictureCase cases[] = {
      {"##  ", 7, " 7  "},
      {"##  ", 90, "90  "},
      {"##  ", 100, "%100  "},
      {"      ##.###  ", 0.1f, "       0.100  "},
      {"      ##.###  ", -1.5f, "      -1.500  "},
      {"        ####.####", 0.5f, "           0.5000"},
      {"        ####.####", -1234.5f, "        %-1234.5000"},
      {"  ####.####  ", 12.34567f, "    12.3457  "},
      {"  ##.####     ", -0.25f, "  -0.2500     "},
      {"#.##", -0.5f, "-.50"},
      {"  ####.####  ", 3e20f, "  %3E+20  "},
      {"##  ", -1e16f, "%-1E+16  "},
  };
  for (const PictureCase& c : cases) {
    EXPECT_EQ(display::picture(c.pic, c.value), c.text) << c.pic << " " << c.value;
  }
}

struct ParseCase {
  const char* text;
  bool ok;
  float value;
};

// Blank input counts as a valid 0, and d works as an exponent letter like E. Trailing text, a lone
// sign or point, hex and values beyond the float range, such as 1E39, are refused.
TEST(Numbers, ParseNumber) {
  const ParseCase cases[] = {
      {"", true, 0},       {"   ", true, 0},    {"2", true, 2},        {" -3.5 ", true, -3.5f},
      {"+.5", true, 0.5f}, {"1E3", true, 1000}, {"1d-2", true, 0.01f}, {"2.5e+1", true, 25},
      {"5.", true, 5},     {"1,2", false, 0},   {"abc", false, 0},     {"1 2", false, 0},
      {"1E", false, 0},    {".", false, 0},     {"-", false, 0},       {"1E39", false, 0},
      {"--1", false, 0},   {"0x10", false, 0},
  };
  for (const ParseCase& c : cases) {
    // No case expects -99, so a parser that reports success without storing a value fails the
    // comparison below.
    float v = -99;
    EXPECT_EQ(display::parse_number(c.text, v), c.ok) << "'" << c.text << "'";
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

// The data file form drops the padding spaces of free_format() but keeps its digits and exponent
// style.
TEST(Numbers, DataFileFormAndIndexRounding) {
  EXPECT_EQ(display::data_format(0.5f), ".5");
  EXPECT_EQ(display::data_format(-0.25f), "-.25");
  EXPECT_EQ(display::data_format(3), "3");
  EXPECT_EQ(display::data_format(1e-8f), "1E-08");
  // Halves go to the even neighbour: 2.5 becomes 2, but 3.5 becomes 4.
  EXPECT_EQ(display::round_index(2.5f), 2);
  EXPECT_EQ(display::round_index(3.5f), 4);
  EXPECT_EQ(display::round_index(-0.5f), 0);
  EXPECT_TRUE(display::is_whole(3));
  EXPECT_FALSE(display::is_whole(2.5f));
}

}  // namespace
