// platform.h - the only door to the machine. Back ends: window (SDL2), headless (event script),
// browser (a canvas on a web page, in the WebAssembly build).
// All implement: [x] frame buffer and palette  [x] keys  [x] mouse
//                [x] tick counter  [x] program start by name  [x] snapshots (headless)
// The window and the page: screenshots (F12), full screen (Alt+Enter), the session recorded
// (the window's into VLM_RECORD's file, the page's to share). The window alone: its place passed
// on at the hand-over. Before all of it, command_line() reads the arguments. The back end is chosen
// once, by platform_open(), from VLM_DISPLAY ("window" by default, "headless", "browser" as the web
// page sets it). Code above this header cannot tell which one runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "printable.h"  // what a message may quote of the text a user gave

namespace platform {

constexpr int screen_w_px = 640;
constexpr int screen_h_px = 480;

// [SECTION] Lifecycle
// Opens the back end named by VLM_DISPLAY. On failure (no display, bad script file) prints the
// reason on standard error and ends the process with status 2. Safe to call more than once.
void platform_open();
// Ends the process with the given status after the back end has finished its work.
[[noreturn]] void platform_exit(int status);

// [SECTION] Command line, called first by every main(): --help and --version are answered and
// the process ends (status 0); any other argument gets a short message and status 2; with no
// argument it returns. program is the program's name ("vlm30").
void command_line(int argc, char** argv, const char* program);

// [SECTION] Frame buffer: 640 x 480 cells of 4-bit attributes, pixel coordinates, (0, 0) top left.
// Drawing outside the screen is clipped; colours are taken modulo 16.
void set_palette(int attr, int r6, int g6, int b6);  // 6-bit levels 0..63
void get_palette(int attr, int& r6, int& g6, int& b6);
void reset_palette();  // the standard VGA colours
void set_pixel(int x, int y, int colour);
int get_pixel(int x, int y);                                    // 0 outside the screen
void draw_line_px(int x1, int y1, int x2, int y2, int colour);  // both end points included
void fill_box_px(int x1, int y1, int x2, int y2, int colour);
void box_outline_px(int x1, int y1, int x2, int y2, int colour);
void clear_rect_px(int x1, int y1, int x2, int y2, int colour);  // same as fill, any corner order
void ellipse_px(int cx, int cy, int rx, int ry, int colour);
// Arc of the ellipse from angle a0 to a1 (radians, counter-clockwise from the positive x axis,
// y up on the screen as a user sees it), a0 < a1.
void arc_px(int cx, int cy, int rx, int ry, float a0, float a1, int colour);
// Bounded area fill: from (x, y) outwards over every pixel that is not of colour border.
void paint_px(int x, int y, int fill, int border);
// Text cells: row 1..30, column 1..80. Each cell is painted in the background attribute
// (high byte of colour_pair), then the glyph's pixels in the foreground (low byte).
// Past column 80 the text goes on at column 1 of the next row; past row 30 it is dropped.
void draw_cell_text(int row, int col, const std::string& text, int colour_pair);
// The 8 x 16 glyph of a code-page-437 character: 16 rows, bit 7 the leftmost pixel.
const uint8_t* glyph(unsigned char code);
// Code page 437 and Unicode: the character of a code (224 is U+03B1), and the code of a
// character, or -1 when the code page has none. Strings on the screen hold code-page-437 bytes.
char32_t unicode_of_cp437(unsigned char code);
int cp437_of_unicode(char32_t u);
// A text of code-page-437 bytes in UTF-8, for the system (file names): the codes from 128 up
// become their characters, the others stand for themselves.
std::string utf8_of_cp437(std::string_view text);

// [SECTION] Keyboard
// Non-blocking: the next waiting key, or "" when none. Printable keys and Enter ("\r"),
// Backspace ("\b"), Escape ("\x1b"), Tab ("\t") are one character; extended keys are two,
// "\0" followed by the scan code (up 72, down 80, left 75, right 77, home 71, end 79,
// pgup 73, pgdn 81, ins 82, del 83, f1..f10 59..68, f11 133, f12 134).
std::string key_read();
// Blocking: waits for the next key, for line input. Mouse events met meanwhile are not keys:
// they move the pointer and count presses as they would at any time, and are otherwise unused.
std::string key_wait();

// [SECTION] Mouse (the names are the system's). Without a mouse every call returns zeros.
void mouse_init(int& result);  // -1 = mouse present, 0 = none (VLM_MOUSE=none)
void mouse_show();
void mouse_hide();
void mouse_confine(int top, int left, int bottom, int right);  // half text rows, text columns
void mouse_read_presses(int button, int& status, int& count, int& x, int& y);
void mouse_read_state(int& x, int& y, int& buttons);

// [SECTION] Tick counter: about 18.2 ticks a second (virtual in the headless back end).
uint32_t read_ticks();

// [SECTION] Program start by name: replaces the running process with the program of that name
// (an extension such as ".exe" is dropped) from the folder of the running executable, with no
// arguments and the same environment. Returns only on failure, with a one-line reason.
void start_program(const std::string& name, std::string& reason);

// [SECTION] Snapshots: the PNG and the text dump of the screen as it is now, written by the one
// writer of named files (platform_files.h): through a temporary file beside path, renamed over
// it once complete. False with the reason.
bool write_png(const std::string& path, std::string& reason);
bool write_text_dump(const std::string& path, std::string& reason);
// The PNG of the screen as it is now, in memory (for a file that its caller writes itself).
bool png_bytes(std::string& png, std::string& reason);
// A screenshot (F12): the PNG as PROGRAM-YYYYMMDD-HHMMSS.png in the current folder, or with
// -2, -3, ... when a file (or a link) has that name; nothing is ever replaced. The name
// written, or "" with errno set.
std::string write_screenshot(const std::string& program);
std::string text_dump();  // 30 lines of 80 characters, UTF-8, each ended by '\n'

}  // namespace platform
