// layout.h - the places of the text grid (80 columns by 30 rows) that every program's screens
// share: the text column, the columns of the key boxes, the rows of the Continue boxes and the
// last row inside the frame. A place that recurs inside one program only is named in that
// program's screen file; a one-off place stays a number where it is used.
// Screens write `using namespace display::layout;` to name them without the prefix.
#pragma once

namespace display {
inline namespace layout {

// [SECTION] Columns
// Every sentence, question, heading and element line of a screen starts at text_col.
constexpr int text_col = 5;
// A row wiped: row_blanks blanks from blank_col, the inside of the frame.
constexpr int blank_col = 4;
constexpr int row_blanks = 70;
// The key labels of a row of choices, 20 columns apart: Continue and the left answer of a
// Yes/No at key_col, the right one at key_col_2, a third choice (Quit, 90 points) at key_col_3.
constexpr int key_col = 10;
constexpr int key_col_2 = 30;
constexpr int key_col_3 = 50;
// The key labels of a menu whose items stand one under another.
constexpr int menu_col = 12;

// [SECTION] Rows
// The first row of a screen's text, and the Continue under a one-line message there.
constexpr int top_row = 3;
constexpr int message_key_row = 5;
// The rows from a question to the key boxes that answer it.
constexpr int answer_gap = 2;
// The Continue at the foot of a page of a check listing, and at the foot of a screen.
constexpr int page_key_row = 27;
constexpr int foot_key_row = 28;

// The frame's band covers text row 30 (and row 1, columns 1..2 and 79..80), so row 29 is the
// last row inside it. A menu item's key box on row r also covers the lower part of row r - 1;
// on row 29 it reaches into the band, and the frame is drawn again when the menu is done (by
// the menu selector; a paged list whose Continue stands there draws it when the list is done).
// A dialogue asks these whether its rows still fit before it writes them.
constexpr int last_row = 29;
// True when a text, a typed number or a menu item on row stays inside the frame.
constexpr bool fits(int row) { return row <= last_row; }
// The last text row that a key box on key_row leaves whole.
constexpr int row_above_key_box(int key_row) { return key_row - 2; }

}  // namespace layout
}  // namespace display
