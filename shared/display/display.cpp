// display.cpp - the display model: start-up, frame, logical window, text cursor, printed
// numbers and typed input. Draws only through the platform header.
//
// [SECTION] Start-up and screen
// [SECTION] Logical window
// [SECTION] Text
// [SECTION] Numbers
// [SECTION] Typed input
#include "display/display.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform.h"

namespace display {

namespace {

struct DisplayState {
  bool mouse = false;
  Window window = Window::standard;
  int row = 1;
  int col = 1;
  std::string key_labels[11];
};

DisplayState state;

constexpr int text_pair = (0 << 8) | text_colour;  // attribute 7 on attribute 0
constexpr size_t max_line_chars = 160;             // longest typed line that is kept

}  // namespace

// [SECTION] Start-up and screen

void select_graphics_mode() { platform::platform_open(); }

void startup_sequence() {
  int result = 0;
  platform::platform_open();
  platform::mouse_init(result);
  state.mouse = result != 0;
  select_graphics_mode();
  platform::set_palette(0, 63, 63, 63);
  platform::set_palette(7, 42, 0, 0);
  platform::set_palette(14, 0, 0, 0);
  platform::set_palette(15, 0, 0, 0);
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
  platform::clear_rect_px(12, 12, 627, 467, 0);
  repair_frame();
}

// The pixels outside the cleared inside are those of a frame just drawn and cleared: outer box
// and inner box edges in the text colour, the band between them blue, the two pixel columns
// inside the side edges white. Text that ran into the band (a "Redo from start" at column 1,
// a key box on row 29) is gone after the next clear_inside.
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

int cursor_row() { return state.row; }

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

void blank_row(int row, int col, int count) { print_at(row, col, std::string(count, ' ')); }

void print_lines(std::initializer_list<TextLine> lines) {
  for (const TextLine& l : lines) print_line_at(l.row, l.col, l.text);
}

// [SECTION] Numbers

std::string free_format(float v) {
  if (std::isnan(v)) return " nan ";
  if (std::isinf(v)) return v < 0 ? "-inf " : " inf ";
  std::string sign = v < 0 ? "-" : " ";
  if (v == 0) return " 0 ";
  // Seven significant digits of the magnitude: d.dddddde[+-]X.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6e", std::fabs(static_cast<double>(v)));
  std::string digits;
  digits += buf[0];
  digits.append(buf + 2, 6);
  int x = std::atoi(buf + 9);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int n = static_cast<int>(digits.size());
  int e = x - n + 1;
  std::string body;
  if (e >= -7 && e <= 7 && e + n <= 7) {
    if (e >= 0) {
      body = digits + std::string(e, '0');
    } else if (e + n > 0) {
      body = digits.substr(0, e + n) + "." + digits.substr(e + n);
    } else {
      body = "." + std::string(-(e + n), '0') + digits;
    }
  } else {
    body = digits.substr(0, 1);
    if (n > 1) body += "." + digits.substr(1);
    int ex = e + n - 1;
    char exp_text[16];
    std::snprintf(exp_text, sizeof exp_text, "E%c%02d", ex < 0 ? '-' : '+', std::abs(ex));
    body += exp_text;
  }
  return sign + body + " ";
}

std::string data_format(float v) {
  std::string s = free_format(v);
  if (!s.empty() && s.front() == ' ') s.erase(0, 1);
  if (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string picture(std::string_view pic, float v) {
  size_t start = pic.find_first_of('#');
  if (start == std::string_view::npos) return std::string(pic);
  if (start > 0 && pic[start - 1] == '.') --start;
  size_t end = start;
  while (end < pic.size() && (pic[end] == '#' || pic[end] == '.')) ++end;
  std::string_view field = pic.substr(start, end - start);
  size_t point = field.find('.');
  int int_positions = static_cast<int>(point == std::string_view::npos ? field.size() : point);
  int decimals = 0;
  if (point != std::string_view::npos) {
    for (size_t i = point + 1; i < field.size(); ++i) decimals += field[i] == '#';
  }
  std::string prefix(pic.substr(0, start));
  std::string suffix(pic.substr(end));
  if (!std::isfinite(v)) {
    return prefix + "%" + (std::isnan(v) ? "nan" : (v < 0 ? "-inf" : "inf")) + suffix;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(static_cast<double>(v)));
  std::string digits = buf;
  std::string int_part = digits.substr(0, digits.find('.'));
  std::string frac_part = decimals > 0 ? digits.substr(digits.find('.')) : "";
  bool zero = digits.find_first_not_of("0.") == std::string::npos;
  std::string sign = (v < 0 && !zero) ? "-" : "";
  std::string whole = sign + int_part;
  if (static_cast<int>(whole.size()) > int_positions && int_part == "0") whole = sign;
  if (static_cast<int>(whole.size()) > int_positions) {
    // Beyond 15 digits "in full" is the scaled form, so that no overflow runs off the screen.
    if (int_part.size() > 15) return prefix + "%" + data_format(v) + suffix;
    return prefix + "%" + sign + int_part + frac_part + suffix;
  }
  if (point != std::string_view::npos && decimals == 0) frac_part = ".";
  return prefix + std::string(int_positions - whole.size(), ' ') + whole + frac_part + suffix;
}

bool parse_number(std::string_view text, float& value) {
  size_t i = 0;
  size_t n = text.size();
  auto skip_blanks = [&] {
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  };
  skip_blanks();
  if (i == n) {
    value = 0;
    return true;
  }
  std::string clean;
  if (text[i] == '+' || text[i] == '-') clean += text[i++];
  int digits = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9') clean += text[i++], ++digits;
  if (i < n && text[i] == '.') {
    clean += text[i++];
    while (i < n && text[i] >= '0' && text[i] <= '9') clean += text[i++], ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    clean += 'e';
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) clean += text[i++];
    int exp_digits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') clean += text[i++], ++exp_digits;
    if (exp_digits == 0) return false;
  }
  skip_blanks();
  if (i != n) return false;
  // Rounded once, straight to a 32-bit real: a value that rounds beyond the largest real is
  // out of range, one that rounds to it (3.4028235E38) is not.
  float f = std::strtof(clean.c_str(), nullptr);
  if (!std::isfinite(f)) return false;
  value = f;
  return true;
}

// [SECTION] Typed input

std::string input_text(std::string_view prompt) {
  print(prompt);
  std::string line;
  for (;;) {
    std::string key = platform::key_wait();
    if (key == "\r") break;
    if (key == "\b") {
      if (line.empty()) continue;
      line.pop_back();
      if (state.col > 1) {
        --state.col;
      } else if (state.row > 1) {
        --state.row;
        state.col = 80;
      }
      platform::draw_cell_text(state.row, state.col, " ", text_pair);
      continue;
    }
    if (key.size() != 1) continue;
    unsigned char ch = static_cast<unsigned char>(key[0]);
    if (ch < 32 || ch == 127 || line.size() >= max_line_chars) continue;
    line += key[0];
    put_char(key[0]);
  }
  new_line();
  return line;
}

float input_number(std::string_view prompt) {
  for (;;) {
    std::string line = input_text(prompt);
    float value = 0;
    if (parse_number(line, value)) return value;
    print_line("Redo from start");
  }
}

int round_index(float v) {
  // Values far outside any store are clamped so that a caller's range check still refuses them.
  if (std::isnan(v)) return 0;
  if (v > 1e9f) return 1000000000;
  if (v < -1e9f) return -1000000000;
  return static_cast<int>(std::nearbyint(v));
}

bool is_whole(float v) { return std::isfinite(v) && std::trunc(v) == v; }

}  // namespace display
