// display.cpp - the display model: start-up, frame, logical window, text cursor and typed input.
// Draws only through the platform header; the number forms are text/numbers.h's.
//
// [SECTION] Start-up and screen
// [SECTION] Logical window
// [SECTION] Text
// [SECTION] Typed input
#include "display/display.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "platform.h"

namespace display {

namespace {

struct DisplayState {
  bool mouse = false;
  Window window = Window::standard;
  int row = 1;
  int col = 1;
  int refusal_row = 0;  // the row of the refusal reason shown, 0 when none
  std::string key_labels[11];
};

DisplayState state;

constexpr int text_pair = (0 << 8) | text_colour;  // attribute 7 on attribute 0

}  // namespace

// [SECTION] Start-up and screen

void select_graphics_mode() { platform::platform_open(); }

void set_startup_palette() {
  platform::set_palette(0, 63, 63, 63);
  platform::set_palette(7, 42, 0, 0);
  platform::set_palette(14, 0, 0, 0);
  platform::set_palette(15, 0, 0, 0);
}

void startup_sequence() {
  int result = 0;
  platform::platform_open();
  platform::mouse_init(result);
  state.mouse = result != 0;
  select_graphics_mode();
  set_startup_palette();
  for (int i = 1; i <= 10; ++i) {
    std::string digits = std::to_string(i);
    state.key_labels[i] = digits.substr(digits.size() - 1);
  }
  clear_screen();
  set_window(Window::standard);
  draw_frame();
}

bool mouse_present() { return state.mouse; }

const std::string* key_labels() { return state.key_labels; }

void clear_screen() {
  platform::clear_rect_px(0, 0, platform::screen_w_px - 1, platform::screen_h_px - 1, 0);
  locate(1, 1);
}

void draw_frame() {
  box(0, 0, 639, 349, text_colour);
  box(10, 9, 629, 340, text_colour);
  paint(5, 5, 9, text_colour);
}

void clear_inside() {
  // A reason shown on the screen before goes with it.
  state.refusal_row = 0;
  platform::clear_rect_px(12, 12, 627, 467, 0);
  repair_frame();
}

// The pixels outside the cleared inside are those of a frame just drawn and cleared: outer box
// and inner box edges in the text colour, the band between them blue, the two pixel columns
// inside the side edges white. Text that ran into the band (a key box on row 29) is gone after
// the next clear_inside.
// Drawn as runs of rows and columns: the band's full rows above and below the inside, then
// the strips beside it, where the inner box's top and bottom edges remain only at the corners.
void repair_frame() {
  platform::fill_box_px(0, 0, 639, 0, text_colour);
  platform::fill_box_px(0, 479, 639, 479, text_colour);
  platform::fill_box_px(1, 1, 638, 11, 9);
  platform::fill_box_px(1, 468, 638, 478, 9);
  platform::draw_line_px(0, 1, 0, 478, text_colour);
  platform::draw_line_px(639, 1, 639, 478, text_colour);
  platform::fill_box_px(1, 12, 9, 467, 9);
  platform::fill_box_px(630, 12, 638, 467, 9);
  platform::draw_line_px(10, 12, 10, 467, text_colour);
  platform::draw_line_px(629, 12, 629, 467, text_colour);
  platform::draw_line_px(11, 13, 11, 466, 0);
  platform::draw_line_px(628, 13, 628, 466, 0);
  for (int y : {12, 467}) {
    platform::set_pixel(11, y, text_colour);
    platform::set_pixel(628, y, text_colour);
  }
}

// [SECTION] Logical window

void set_window(Window w) { state.window = w; }

int px_x(float x) { return static_cast<int>(std::floor(x + 0.5f)); }

int px_y(float y) {
  if (state.window == Window::full) return static_cast<int>(std::floor(y + 0.5f));
  return static_cast<int>(std::floor(y * 479.0f / 349.0f + 0.5f));
}

void line(float x1, float y1, float x2, float y2, int colour) {
  platform::draw_line_px(px_x(x1), px_y(y1), px_x(x2), px_y(y2), colour);
}

void box(float x1, float y1, float x2, float y2, int colour) {
  platform::box_outline_px(px_x(x1), px_y(y1), px_x(x2), px_y(y2), colour);
}

void filled_box(float x1, float y1, float x2, float y2, int colour) {
  platform::fill_box_px(px_x(x1), px_y(y1), px_x(x2), px_y(y2), colour);
}

void pset(float x, float y, int colour) { platform::set_pixel(px_x(x), px_y(y), colour); }

void circle(float x, float y, float r, int colour) {
  int radius = px_x(r);
  platform::ellipse_px(px_x(x), px_y(y), radius, radius, colour);
}

void arc(float x, float y, float r, float a0, float a1, int colour) {
  int radius = px_x(r);
  platform::arc_px(px_x(x), px_y(y), radius, radius, a0, a1, colour);
}

void paint(float x, float y, int fill, int border) {
  platform::paint_px(px_x(x), px_y(y), fill, border);
}

// [SECTION] Text

void locate(int row, int col) {
  state.row = row < 1 ? 1 : (row > 30 ? 30 : row);
  state.col = col < 1 ? 1 : (col > 80 ? 80 : col);
}

namespace {

// A line end past the last row keeps the cursor on row 30: the screen never scrolls.
void new_line() {
  state.col = 1;
  if (state.row < 30) ++state.row;
}

void put_char(char ch) {
  platform::draw_cell_text(state.row, state.col, std::string(1, ch), text_pair);
  if (++state.col > 80) new_line();
}

}  // namespace

void print(std::string_view text) {
  for (char ch : text) put_char(ch);
}

void print_line(std::string_view text) {
  print(text);
  new_line();
}

void print_at(int row, int col, std::string_view text) {
  locate(row, col);
  print(text);
}

void print_line_at(int row, int col, std::string_view text) {
  locate(row, col);
  print_line(text);
}

void print_note(int row, std::string_view note) { print_at(row, note_column, note); }

void blank_row(int row, int col, int count) { print_at(row, col, std::string(count, ' ')); }

void print_lines(std::initializer_list<TextLine> lines) {
  for (const TextLine& l : lines) print_line_at(l.row, l.col, l.text);
}

// [SECTION] Typed input

namespace {

constexpr int first_inside_col = 3;  // the first text column inside the frame
constexpr int last_col = 78;         // the last text column inside the frame

// Where the echo of one typed line goes: from (row, col) to column 78, then on more_rows rows
// below from wrap_col. The cell of character i, or false when it is not shown.
struct EchoRoom {
  int row;
  int col;
  int more_rows;
  int wrap_col;

  bool cell(size_t i, int& r, int& c) const {
    const int first = col <= last_col ? last_col - col + 1 : 0;
    if (static_cast<int>(i) < first) {
      r = row;
      c = col + static_cast<int>(i);
      return true;
    }
    const int width = last_col - wrap_col + 1;
    if (width <= 0) return false;
    const int k = static_cast<int>(i) - first;
    if (k / width >= more_rows || !fits(row + 1 + k / width)) return false;
    r = row + 1 + k / width;
    c = wrap_col + k % width;
    return true;
  }
};

void put_cell(int r, int c, char ch) {
  platform::draw_cell_text(r, c, std::string(1, ch), text_pair);
}

// Prints text at the cursor, clipped at the frame: no character goes past column 78.
void print_clipped(std::string_view text) {
  for (char ch : text) {
    if (state.col > last_col) return;
    put_cell(state.row, state.col++, ch);
  }
}

// The rows a refused line's "Redo from start" and its new tries are written into: their
// pixels as they were, put back once a line is taken.
struct RetryRows {
  uint8_t px[30][16][platform::screen_w_px];
  bool saved[31];
};

RetryRows retry_rows;

void save_row(int row) {
  if (row < 1 || row > 30 || retry_rows.saved[row]) return;
  retry_rows.saved[row] = true;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < platform::screen_w_px; ++x) {
      retry_rows.px[row - 1][y][x] =
          static_cast<uint8_t>(platform::get_pixel(x, 16 * (row - 1) + y));
    }
  }
}

void restore_rows() {
  for (int row = 1; row <= 30; ++row) {
    if (!retry_rows.saved[row]) continue;
    retry_rows.saved[row] = false;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < platform::screen_w_px; ++x) {
        platform::set_pixel(x, 16 * (row - 1) + y, retry_rows.px[row - 1][y][x]);
      }
    }
  }
}

}  // namespace

void show_refusal(int row, std::string_view text) {
  clear_refusal();
  blank_row(row, blank_col, row_blanks);
  print_at(row, text_col, text);
  state.refusal_row = row;
}

void clear_refusal() {
  if (state.refusal_row == 0) return;
  blank_row(state.refusal_row, blank_col, row_blanks);
  state.refusal_row = 0;
}

// The prompt, then one typed line echoed into room (Backspace edits, Enter ends it); the
// cursor goes to column 1 of the row after the last row of the room that was used.
TypedText input_text(std::string_view prompt, int more_rows, int wrap_col) {
  print_clipped(prompt);
  const EchoRoom room{state.row, state.col, more_rows, wrap_col};
  TypedText t{std::string(), true, false};
  size_t shown = 0;  // characters echoed: the first ones of the line
  int last_used = room.row;
  for (;;) {
    std::string key = platform::key_wait();
    if (key == "\r") break;
    if (key == "\b") {
      if (t.text.empty()) continue;
      t.text.pop_back();
      int r = 0, c = 0;
      if (t.text.size() < shown && room.cell(--shown, r, c)) put_cell(r, c, ' ');
      continue;
    }
    if (key.size() != 1) continue;
    unsigned char ch = static_cast<unsigned char>(key[0]);
    if (ch < 32 || ch == 127) continue;
    // Keys past the longest line are not kept, but they make the line too long.
    if (t.text.size() >= max_line_chars) {
      t.too_long = true;
      continue;
    }
    int r = 0, c = 0;
    if (shown == t.text.size() && room.cell(shown, r, c)) {
      put_cell(r, c, key[0]);
      ++shown;
      if (r > last_used) last_used = r;
    }
    t.text += key[0];
  }
  t.shown = shown == t.text.size() && !t.too_long;
  locate(last_used, 1);
  new_line();
  return t;
}

// A refused line gets "Redo from start" at column 3 of the row below it and the prompt again at
// column 3 of the row after that, both rows wiped from column 3 (the frame beside them stays
// whole). Where only the row below fits above the frame's band, "Redo from start" and the try
// share it; on the last row the try is made again on its own row, after the question and its
// prompt, which stay readable (or, where they leave no room, from column 3 on). Once a number is
// taken, the rows the tries used are as they were before and the first row shows the question
// with the accepted line alone.
float input_number(std::string_view prompt) {
  constexpr std::string_view redo = "Redo from start";
  const int first_row = state.row;
  const int first_col = state.col;
  int try_row = first_row;
  // Where "Redo from start" goes when the try on try_row is refused there on its own row.
  int redo_col = first_col + static_cast<int>(prompt.size());
  bool refused = false;
  for (;;) {
    const TypedText t = input_text(prompt, 0, first_inside_col);
    clear_refusal();
    float value = 0;
    if (!t.too_long && parse_number(t.text, value)) {
      if (refused) {
        restore_rows();
        if (first_col <= last_col) blank_row(first_row, first_col, last_col - first_col + 1);
        locate(first_row, first_col);
        print_clipped(prompt);
        print_clipped(t.text);
      }
      locate(first_row, 1);
      new_line();
      return value;
    }
    refused = true;
    const int rows_below = fits(try_row + 2) ? 2 : (fits(try_row + 1) ? 1 : 0);
    if (rows_below > 0) {
      for (int r = try_row + 1; r <= try_row + rows_below; ++r) {
        save_row(r);
        blank_row(r, first_inside_col, last_col - first_inside_col + 1);
      }
      print_at(try_row + 1, first_inside_col, redo);
      try_row += rows_below;
      if (rows_below == 2) locate(try_row, first_inside_col);
      redo_col = first_inside_col;
    } else {
      if (redo_col + static_cast<int>(redo.size() + prompt.size()) > last_col) {
        redo_col = first_inside_col;
      }
      save_row(try_row);
      blank_row(try_row, redo_col, last_col - redo_col + 1);
      print_at(try_row, redo_col, redo);
    }
  }
}

}  // namespace display
