// session.h - runs one of the programs headless on an event script, in a fresh folder,
// and gives back what a user would have seen: exit status, screens, files written. The
// session tests of every program share its script vocabulary, its screen reader and the one
// shape of their tables: a screen case (a script, the snapshot it compares, its expected rows).
//
// [SECTION] Running a program
// [SECTION] Script vocabulary
// [SECTION] Screen reader
// [SECTION] Expected rows and screen cases
// [SECTION] Pictures
// [SECTION] Data files
#pragma once

#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace session {

// [SECTION] Running a program

struct Result {
  int status = -1;         // exit status, or -1 when the program died by a signal
  std::string err;         // standard error
  std::string dir;         // the folder the program ran in (snapshots and data files)
  std::string end_screen;  // end.txt: 30 lines of 80 characters, or "" when not written
  // The folder is removed when the last copy of the result goes, unless VLM_KEEP_SESSIONS is
  // set (tools/refresh_fuzz_corpus.sh keeps them to harvest the scripts, and
  // tools/capture_sessions.sh to hash what they hold).
  std::shared_ptr<const std::string> folder;

  // Row r (1..30) of a text dump, without its line feed; "" when out of range.
  static std::string row(const std::string& screen, int r);
  std::string end_row(int r) const { return row(end_screen, r); }
  // A snapshot's text dump (NAME.txt) or a file the program wrote, "" when missing.
  std::string snap(const std::string& name) const;
  std::string file(const std::string& name) const;
  // A snapshot's picture (NAME.png) as png_pixels gives it.
  std::vector<unsigned char> pixels(const std::string& name) const;
};

struct Options {
  bool mouse = true;  // false: VLM_MOUSE=none
  bool script_on_stdin = false;
  std::string bin_dir;  // the folder of the programs; "" for the build's
};

// Runs build/bin/PROGRAM (or PROGRAM in options.bin_dir) with VLM_DISPLAY=headless, the script
// in a file (or on standard input), VLM_SNAP_DIR and the working folder set to a new temporary
// folder (in VLM_SESSION_DIR when it is set, else in /tmp); status -1 and no folder when that
// folder cannot be made.
Result run(const std::string& program, const std::string& script, const Options& options = {});

// [SECTION] Script vocabulary
// Keys are typed ("type K"), so a digit chooses a menu item and a text goes to line input.

std::string key(const std::string& k);              // one key (or text) without Enter
std::string keys(int count, const std::string& k);  // the same key count times
std::string snap(const std::string& name);          // a snapshot NAME.png and NAME.txt
// The lines of a script for typing each value and Enter, e.g. answers({"2", "-.5"}); "" is an
// empty line (Enter alone).
std::string answers(const std::vector<std::string>& values);
// A script from steps: "#k" chooses menu item k (the key alone), "@name" takes a snapshot,
// anything else is typed and ended with Enter (so "" is an empty line).
std::string steps(std::initializer_list<std::string> list);

// [SECTION] Screen reader

// The characters of text columns first..last (1..80) of row r of a text dump, as UTF-8.
std::string cells(const std::string& screen, int r, int first, int last);
// What stands inside the frame from column col on (to column 78), trailing blanks dropped.
std::string text_at(const std::string& screen, int r, int col);
// The text of the menu item whose key label is at (row, col): from col + 3 up to the next key
// box or the end of the row.
std::string item_text(const std::string& screen, int row, int col);
// The number that follows label in text (or in row r of a text dump); NaN when the label is
// not there.
double number_after(const std::string& text, const std::string& label);
double number_after(const std::string& screen, int r, const std::string& label);
// The numbers in a text, in order (free-format numbers and the like).
std::vector<double> numbers_in(const std::string& text);
// The numbers after each "=" of a row, e.g. the root rows "Re( 1 ) = -.5   Im( 1 ) = ...".
std::vector<double> values_after_equals(const std::string& row);

// [SECTION] Expected rows and screen cases

// What of a text row an expected row compares.
enum class Span {
  row,   // the inside of the frame, columns 3 to 78: blanks up to col, then text, then blanks
  rest,  // from col to column 78: text, then blanks (what stands left of col is not compared)
  part,  // the cells of text alone, from col on (a menu item's text, or a part of a row)
};

// An expected row: {5, 5, "   Input the order"} means blanks from column 3 up to column 4,
// then the text, then blanks to column 78. Text placed left of column 3 loses the columns the
// frame's edge takes.
struct Row {
  int row;
  int col;
  std::string text;
  Span span = Span::row;
};
Row rest(int row, int col, const std::string& text);  // Span::rest
Row part(int row, int col, const std::string& text);  // Span::part

// Columns 3..78 of row r without trailing blanks.
std::string inside(const std::string& screen, int r);
// What row e expects, and what the screen shows, over e's span.
std::string expected(const Row& e);
std::string shown(const std::string& screen, const Row& e);
// Each row as expected (what names the screen in the failures); a failure for an empty screen.
void expect_rows(const std::string& screen, const std::vector<Row>& rows,
                 const std::string& what = "");
// Rows first..last empty inside the frame.
void expect_blank(const std::string& screen, int first, int last, const std::string& what = "");

// A case of a session test's table: a program run on a script, the snapshot it compares, its
// rows and the rows that must stay empty (blank_first..blank_last, when blank_first > 0).
struct ScreenCase {
  std::string name;
  std::string script;
  std::string shot;  // the snapshot compared; "end" for the screen when the script ran out
  std::vector<Row> rows;
  int blank_first = 0;
  int blank_last = -1;
  std::string program = "";  // "" for the program of the table
};
void PrintTo(const ScreenCase& c, std::ostream* os);
// Runs c (its program, or program when it names none) to the end of its script (exit status
// 3) and checks its rows; gives the run for the checks a table adds. A failure, and no screen,
// when the program ends otherwise or the snapshot is missing.
Result check_screen(const ScreenCase& c, const std::string& program, const Options& options = {});

// [SECTION] Pictures

// A PNG as 640 x 480 RGB pixels, three bytes each, row by row (libpng's simplified reader);
// empty when it is not a PNG of that size.
std::vector<unsigned char> png_pixels(const std::string& png);
// Where the frame of a picture of png_pixels is not whole: every pixel outside the rectangle
// that clear_inside clears (12..627 x 12..467) as a frame drawn and cleared has it (the outer
// box along the border, the inner box's sides at x 10 and 629 and its corners, the blue band
// between them, white beside the inner sides). "" when it is whole, else the text rows (and a
// word for a picture that is missing).
std::string frame_faults(const std::vector<unsigned char>& rgb);

// [SECTION] Data files

// The lines of a data file that end with CR LF, in order, without their line ends; rest
// receives what follows the last CR LF ("" for a well-formed file).
std::vector<std::string> data_lines(const std::string& file, std::string& rest);
// The numbers of one record, its fields split at the commas.
std::vector<double> data_fields(const std::string& line);
// The lines of a data file, and its records split into their numbers; both a test failure for
// text after the last CR LF.
std::vector<std::string> lines(const std::string& file);
std::vector<std::vector<double>> records(const std::string& file);

}  // namespace session
