// display.h - the display model: start-up, frame, logical window, text at (row, column) and
// typed input; the number forms it prints are text/numbers.h's.
// Uses the platform header only. All reals are float.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "display/layout.h"
#include "text/notes.h"
#include "text/numbers.h"

namespace display {

// [SECTION] Start-up and screen
// mouse_init, graphics mode, palette, text colour 7, key label table, clear screen,
// standard window, draw_frame. Every program calls it once before anything else.
void startup_sequence();
// The palette that start-up sets (attributes 0, 7, 14 and 15), written into the frame alone:
// for a plot drawn into the frame for a file, with no back end opened (vlmcalc --plot).
void set_startup_palette();
// Selecting the mode again (as the plots do) keeps palette and mode; it clears nothing.
void select_graphics_mode();
void clear_screen();   // the whole screen to attribute 0, cursor to (1, 1)
void draw_frame();     // outer box, inner box, blue band between them
void clear_inside();   // pixels (12, 12)-(627, 467) to attribute 0, frame repaired
void repair_frame();   // band, outer box and side edges as drawn, inside untouched
bool mouse_present();  // what mouse_init answered at start-up

// The key label table: slot i (1..10) holds the last digit of i, slot 0 is empty.
const std::string* key_labels();  // 11 slots

// [SECTION] Logical window for drawing: standard 640 x 350 (y scaled by 479/349 and rounded)
// or the 640 x 480 one of the time plots. y grows downward in both.
enum class Window { standard, full };
void set_window(Window w);
int px_x(float x);  // logical to pixel column
int px_y(float y);  // logical to pixel row
void line(float x1, float y1, float x2, float y2, int colour = 7);
void box(float x1, float y1, float x2, float y2, int colour = 7);  // outline
void filled_box(float x1, float y1, float x2, float y2, int colour = 7);
void pset(float x, float y, int colour = 7);
// Circle and arc of radius r in x units (a round circle on the screen); angles in radians
// counter-clockwise from the horizontal, as a user sees them.
void circle(float x, float y, float r, int colour = 7);
void arc(float x, float y, float r, float a0, float a1, int colour = 7);
void paint(float x, float y, int fill, int border);

// [SECTION] Layout of the text rows: the places that recur are named in layout.h.

// [SECTION] Text: the cursor is set before each print. Text is attribute 7 on attribute 0.
constexpr int text_colour = 7;
void locate(int row, int col);
void print(std::string_view text);                            // no line end
void print_line(std::string_view text);                       // then column 1 of the next row
void print_at(int row, int col, std::string_view text);       // no line end
void print_line_at(int row, int col, std::string_view text);  // with a line end
void blank_row(int row, int col, int count);                  // count blanks at (row, col)
// Fixed texts of a screen, each printed with print_line_at.
struct TextLine {
  int row;
  int col;
  const char* text;
};
void print_lines(std::initializer_list<TextLine> lines);

// [SECTION] Numbers and notes: the number forms and syntax (text/numbers.h) and the notes of
// the checks (text/notes.h) are the display-free unit text, which the batch calculator uses
// too; the screens name them display:: as well.
using namespace text;
// Prints a note on its row at the notes' column.
void print_note(int row, std::string_view note);

// [SECTION] Typed input: the question is printed by the caller; these print the prompt text,
// echo the typed line (Backspace edits), and move to column 1 of the next row on Enter.
// Nothing is written past column 78: the echo stops at the frame, and a line keeps at most
// max_line_chars characters.
// Numeric entry: "Redo from start" until a valid line is typed (a line longer than
// max_line_chars is not valid). "Redo from start" and the next try go from column 3 on the two
// rows below the last try, on the one row below where only that fits above the frame's band,
// and on the last row after the question, which stays readable; the frame stays whole. Once a
// number is taken those rows are as they were, and the first row shows the question and the
// accepted line alone.
float input_number(std::string_view prompt = " ");
// Text entry: the typed line echoed from the cursor to column 78 and, on more_rows rows below,
// from wrap_col to column 78.
struct TypedText {
  std::string text;  // as typed, at most max_line_chars characters
  bool shown;        // every character typed is in text and was echoed
  bool too_long;     // more than max_line_chars characters were typed
};
TypedText input_text(std::string_view prompt, int more_rows, int wrap_col);
// The reason why the last answer was refused, at (row, text_col) after the row is wiped (70 blanks
// at column 4). It stays until the next answer is taken or refused as no number, or until
// clear_refusal; one reason is shown at a time.
void show_refusal(int row, std::string_view text);
void clear_refusal();

}  // namespace display
