// patterns.h - the dialogue patterns that recur in every program, written once and filled in
// with each screen's rows, texts, pictures and records: numbers read in place, the Yes/No
// question, element lists, the entry-and-check forms of polynomials, vectors and matrices,
// the results menu, the paged numeric listing and the data file dialogue. The patterns that
// show a result take its notes (notes.h) and put them on each of its screens.
// Callbacks are lambdas passed to small templates (no std::function, nothing allocated by the
// patterns themselves); the templates forward to plain functions in patterns.cpp.
//
// [SECTION] Screen helpers
// [SECTION] Numbers read in place
// [SECTION] Yes/No question
// [SECTION] Element lists
// [SECTION] Polynomial entry and check
// [SECTION] Vector entry and check
// [SECTION] Matrix entry and check
// [SECTION] Results menu
// [SECTION] Numeric listing
// [SECTION] Data file
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "display/display.h"
#include "display/menu.h"
#include "display/notes.h"
#include "numeric/numeric.h"

namespace display {

// [SECTION] Screen helpers

// After a plot: graphics mode, standard window, clear screen, draw_frame.
void restore_screen();
// Rows first..last wiped by 70 blanks at column 4 each (the inside of the frame, row by row).
void blank_rows(int first, int last);
// The Continue that ends a screen of a result's values, with the result's notes above it: the
// notes on the rows from first_row on, the Continue at key_row or, when the notes reach it,
// two rows below the last note (row_after_notes). The eigenvalues of an order-n matrix,
// listed on rows 5..4 + n:
//   continue_after_notes(6 + n, notes, 6 + n);   // no notes: Continue at 6 + n
void continue_after_notes(int first_row, const Notes& notes, int key_row);

// [SECTION] Numbers read in place

// read_number_at: one reading. The row wiped (70 blanks at column 4), the question at
// (row, col), numeric entry after prompt (input_number: tries after "Redo from start" leave
// nothing behind once a number is taken).
float read_number_at(int row, int col, std::string_view question, std::string_view prompt = " ");

// ask_number: read_number_at until refuse(value) returns null. A refusal returns "" to ask
// again without a word, or a one-line reason, which is shown at (reason_row, text_col) (when that
// is not 0) by show_refusal: it stays while the next answer is typed and goes when that
// answer is taken or refused for another reason. The sampling interval of a plant:
//   s.T = ask_number(base + 2, 5, "   Input the sampling interval T in sec.",
//                    refuse_not_positive);
using Refusal = const char* (*)(void* context, float value);
float ask_number(int row, int col, std::string_view question, Refusal refuse, void* context,
                 int reason_row, std::string_view prompt);

template <class Refuse>
float ask_number(int row, int col, std::string_view question, Refuse&& refuse, int reason_row = 0,
                 std::string_view prompt = " ") {
  using R = std::remove_reference_t<Refuse>;
  return ask_number(
      row, col, question, [](void* c, float v) -> const char* { return (*static_cast<R*>(c))(v); },
      const_cast<void*>(static_cast<const void*>(&refuse)), reason_row, prompt);
}

// A refusal as a plain function, and the two refusals every program needs.
inline float ask_number(int row, int col, std::string_view question, const char* (*refuse)(float),
                        int reason_row = 0, std::string_view prompt = " ") {
  return ask_number(
      row, col, question, [refuse](float v) { return refuse(v); }, reason_row, prompt);
}
const char* refuse_not_positive(float v);  // T, w0: asked again while v <= 0
const char* refuse_zero(float v);          // gains, heights: asked again while v = 0

// The order prompt: ask_number with the order's rules. Asked again while the value is not a
// whole number from min_order to max_order. Not whole: no message unless not_whole is given,
// which every fraction above 0 gets (0.5 below a least order of 1 as well as 1.5). Other
// values below min_order: no message. Above max_order: the reason ("   At most 6 is possible
// here." when reason is null), shown at (reason_row, text_col) as ask_number shows it.
// The order of a state model:
//   int n = read_order({.row = 10, .prompt = "   Input the system order n", .max_order = 8,
//                       .reason_row = 11, .reason = "   At most 8 is possible here."});
struct OrderPrompt {
  int row;                          // e.g. 10
  const char* prompt;               // e.g. "   Input the plant order n"
  int min_order = 1;                // an order must be > 0
  int max_order;                    // what the store and the screen can hold
  int reason_row;                   // a free row, e.g. row + 1
  const char* reason = nullptr;     // null: the default text above
  int col = text_col;               // column of the prompt
  const char* entry_prompt = " ";   // the prompt text of the numeric entry
  const char* not_whole = nullptr;  // the reason for a value that is not whole
};
int read_order(const OrderPrompt& p);

// [SECTION] Yes/No question

// The default answer of a Yes/No question, which stands on the left as key 1.
enum class Answer { no, yes };

// ask_yes_no - the question at (question_row, text_col) without a line end, then menu_yes_no at
// yes_no_row with the default on the left. Returns true when the answer is Yes, whichever
// side it is on.
//   if (ask_yes_no(3, 5, "   Is the terminal state penalty H matrix zero?", Answer::yes)) ...
bool ask_yes_no(int question_row, int yes_no_row, const char* question, Answer default_answer);

// [SECTION] Element lists
//
// Building blocks of the forms below, used alone where a screen lists a vector without a check
// (an initial state, a solution):
//   enter_elements   one element line per row: label, then numeric entry; pages on demand;
//   check_elements   the same lines with the stored values (free format, ten blanks after).

// The label of one element line: prefix, the index (or i, "," and j) as free-format numbers,
// close; e.g. "          d(" " 0 " ") = " or "          A(" " 1 " "," " 2 " ") = ".
std::string element_label(const char* prefix, int i, const char* close);
std::string element_label(const char* prefix, int i, int j, const char* close);

// Elements of one list. One index: i = first..last, element values[i]. Two indices (when
// columns > 0): (i, j) for i = first..last and j = 1..columns, row by row, element
// values[i * stride + j]; for a numeric::Matrix A pass &A[0][0] and stride 11.
struct ElementList {
  const char* prefix;  // "          d(", "          A(", "          x"
  const char* close;   // ") = ", ")=", "(0) = "
  float* values;
  int first;
  int last;
  int columns = 0;  // 0 for a vector
  int stride = 0;   // row length of the store (two indices only)
};

// Where the lines of a list go. The first line is on first_row; the line after one on
// page_last_row starts a new page: Continue at continue_row first (when it is not 0), then
// clear_inside, the heading at (heading_row, text_col) when it is not null, and the next line on
// next_first_row. A line on page_last_row that is the last of the list still ends its page
// (so the question that follows stands on the fresh page). page_last_row 0: never a new page.
struct ListPaging {
  int col = text_col;  // column of the lines: 12 on the polynomial screens
  int first_row;
  int page_last_row = 0;
  int next_first_row = 0;
  int continue_row = 0;
  const char* heading = nullptr;
  int heading_row = 0;
};

// Both return the row of the last line written, or next_first_row - 1 when the last line
// ended its page; callers place their question relative to it. The initial state of a run:
//   enter_elements({.prefix = "          x", .close = "(0) = ", .values = &x0[0], .first = 1,
//                   .last = n}, {.first_row = 11});
// A check listing of a result takes the result's notes: every page that ends with a Continue
// shows them on the rows right above its key box (the last note on row_above_key_box of
// continue_row), and a page holds fewer lines where its lines would reach them. The last page
// is the caller's: it shows the notes under the last line (continue_after_notes).
int enter_elements(const ElementList& list, const ListPaging& paging);
int check_elements(const ElementList& list, const ListPaging& paging, const Notes& notes = {});

// [SECTION] Polynomial entry and check
//
// The entry-and-check dialogue of the polynomial screens (the form header on rows 3..8 is the
// caller's and stays). Order by read_order; group 1 heading at heading_row, its elements on
// the rows below (index 0 first); group 2 heading on the row after group 1's last element, its
// elements below it; the check listing over the same rows with the check headings; the
// question "   Want to correct them? " on the row after the last element and Yes/No two rows
// further down. Yes: rows order.row..blank_last_row wiped and everything asked again. Returns
// the accepted order; the values are in the groups' stores (indices 0..order - 1 + extra).
// When the Yes/No of an order would not fit above the frame's band, each group is entered on a
// page of its own under the form header (header() draws it after clear_inside), with a
// Continue at row 28 between the pages; the check listing likewise, the question under the
// last group; Yes starts again on a fresh page. Without a header the lists are never paged.
// The plant G(z) (order at most 8; orders 7 and 8 are paged):
//   EntryCheckForm f{.order = {.row = 10, .prompt = "   Input the plant order n", .max_order = 8,
//                              .reason_row = 11, .reason = "   The plant order can be at most 8."},
//                    .heading_row = 12, .col = 12, .close = ") = ",
//                    .group = {{.heading = "   Input the denominator coefficients",
//                               .check_heading = "   Check the denominator coefficients",
//                               .prefix = "          d(", .values = &s.d[0]},
//                              {.heading = "   Input the numerator coefficients",
//                               .check_heading = "   Check the numerator coefficients",
//                               .prefix = "          c(", .values = &s.c[0]}},
//                    .group_count = 2, .default_answer = Answer::no, .blank_last_row = 28,
//                    .header = plant_header};
//   int n = entry_and_check(f, &question_row);   // question at 2n + 14, Yes/No at 2n + 16
// The controller D(z) is the same form with the groups q (extra 0) and p (extra 1: p(0..m)).
struct ElementGroup {
  const char* heading;        // "   Input the denominator coefficients"
  const char* check_heading;  // "   Check the denominator coefficients"
  const char* prefix;         // "          d("
  float* values;
  int extra = 0;  // elements 0..order - 1 + extra (1 for a numerator p(0..m))
};
struct EntryCheckForm {
  OrderPrompt order;
  int heading_row;    // 12
  int col;            // 12
  const char* close;  // ") = "
  ElementGroup group[2];
  int group_count = 2;  // 1 or 2
  Answer default_answer;
  int blank_last_row;  // 28
  void (*header)() = nullptr;
};
// question_row, when given, receives the row of "Want to correct them?" of the last showing.
int entry_and_check(const EntryCheckForm& form, int* question_row = nullptr);

// [SECTION] Vector entry and check
//
// One round: clear_inside; header(context) when given (lines above the heading); the heading at
// (heading_row, text_col); the elements first..last on the rows from heading_row + 2; the check
// heading check_gap rows below the last element and the check listing from two rows below
// it; the question question_gap rows below the last line and Yes/No yes_no_gap rows below the
// question. When that Yes/No would not fit above the frame's band, the check listing goes on
// a cleared screen of its own: its heading at row 3, the lines from row 5, the question and
// Yes/No with the same gaps. Yes: another round. The input vector b of a state model:
//   VectorForm f{.prefix = "          b(", .close = ") = ", .values = &b[0], .first = 1, .last = n,
//                .heading_row = 4, .heading = "   Input the elements of the b vector",
//                .check_heading = "   Check the elements of the b vector", .check_gap = 2,
//                .question_gap = 2, .yes_no_gap = 2, .question = "   Want to correct them?",
//                .default_answer = Answer::no};
//   vector_entry_and_check(f);   // b at rows 6.., check heading n + 7, Yes/No 2n + 12
struct VectorForm {
  const char* prefix;                 // "          b("
  const char* close;                  // ") = "
  const char* check_close = nullptr;  // the close of the check lines; null: the same
  float* values;
  int first;
  int last;
  int heading_row;
  const char* heading;
  const char* check_heading;
  int check_gap;     // rows from the last element to the check heading: 2 or 3
  int question_gap;  // rows from the last check line to the question: 2 or 3
  int yes_no_gap;    // rows from the question to the Yes/No: 2 or 3
  const char* question;
  Answer default_answer;
  void (*header)(const void* context) = nullptr;
  const void* context = nullptr;
};
void vector_entry_and_check(const VectorForm& form);

// [SECTION] Matrix entry and check
//
// One round: clear_inside; intro(), which prints what stands above the entry (a segment's
// title, an order or horizon question) and returns the order n of the round; the entry heading
// at (entry_heading_row, text_col) when it is not null; the elements (i, j), i, j = 1..n, row by
// row with the entry paging; a Continue two rows below the last element when continue_after_entry;
// clear_inside; the check heading at (check_heading_row, text_col) and the check listing with the
// check paging; a Continue at continue_after_check when it is not 0; the question two rows below
// the last line and Yes/No yes_no_gap rows below that. Yes: another round. Returns the order of the
// last round. The A matrix of a linear system, with entry = "   Input the elements of the A matrix
// in row order" and check = "   Check matrix values" (pages of rows 5..24 under the headings at row
// 3, Continue at 27 on the check pages):
//   MatrixForm f{.prefix = "          A(", .close = ")=", .values = &s.A, .entry_heading_row = 3,
//                .entry_heading = entry,
//                .entry = {.first_row = 5, .page_last_row = 24, .next_first_row = 5,
//                          .heading = entry, .heading_row = 3},
//                .check_heading_row = 3, .check_heading = check,
//                .check = {.first_row = 5, .page_last_row = 24, .next_first_row = 5,
//                          .continue_row = 27, .heading = check, .heading_row = 3},
//                .yes_no_gap = 2, .question = "   Want to correct them?",
//                .default_answer = Answer::no};
//   matrix_entry_and_check(f, [n] { return n; });
struct MatrixForm {
  const char* prefix;  // "          A("
  const char* close;   // ") = "
  numeric::Matrix* values;
  int entry_heading_row;
  const char* entry_heading;  // null: intro() printed what stands above the entry
  ListPaging entry;
  bool continue_after_entry = false;
  int check_heading_row;
  const char* check_heading;
  ListPaging check;
  int continue_after_check = 0;  // row of a Continue under the check listing, 0 for none
  int yes_no_gap;                // rows from the question to the Yes/No: 2, or 3
  const char* question;
  Answer default_answer;
};
using MatrixIntro = int (*)(void* context);
int matrix_entry_and_check(const MatrixForm& form, MatrixIntro intro, void* context);

template <class Intro>
int matrix_entry_and_check(const MatrixForm& form, Intro&& intro) {
  using I = std::remove_reference_t<Intro>;
  return matrix_entry_and_check(
      form, [](void* c) { return (*static_cast<I*>(c))(); },
      const_cast<void*>(static_cast<const void*>(&intro)));
}

// [SECTION] Results menu
// results_menu - one showing of a results menu: the question at (question_row, question_col),
// the result's notes, then the items through menu_select with the program's tables. Returns
// the chosen item 1..item_count. The caller runs the item's action and shows the menu again as
// its screens say. The notes stand under the menu, from the second row below its lowest item
// (the row under that item's key box); where they would not fit there above the frame's band
// (a menu at the foot of a listing page), they stand on the rows right above the question.
// The results of a time response:
//   const ResultsMenu menu{.question_row = 20,
//                          .question = "   Do you want to see a plot, numerical data or quit?",
//                          .items = {{22, 10, "See Plot"}, {22, 25, "Numerical Data"},
//                                    {22, 46, "Write Data File"}, {22, 68, "Quit"}},
//                          .item_count = 4};
//   switch (results_menu(s.menu, menu)) { case 1: ... }
struct ResultsMenu {
  int question_row;
  int question_col = text_col;
  const char* question;
  MenuItem items[9];  // row, column, text of each item
  int item_count;
};
int results_menu(MenuTables& t, const ResultsMenu& m, const Notes& notes = {});
// The first row of the notes under the menu (see above).
int results_menu_notes_row(const ResultsMenu& m, const Notes& notes);

// [SECTION] Numeric listing
// Lines for the indices first, first + step, ..., up to last. A page holds page_lines lines
// and its last line is shown again as the first of the next page (so a page covers
// (page_lines - 1) * step indices). Each page: clear_inside, heading(page) (page 1, 2, ...),
// line(index, row) for each line from first_row down, then Continue at continue_row (the last
// page only when continue_after_last). page_lines below 2 is taken as 2, step below 1 as 1.
// Time response, L = 30/60/90 (pages 0..20, 20..40, ...: 2, 3 or 5 pages):
//   numeric_listing(Listing{.first = 0, .last = L, .page_lines = 21, .first_row = 5,
//                           .continue_row = 28, .continue_after_last = true},
//     [](int) { print_at(4, 10, " k          k*T             y(k)"); },
//     [&](int k, int row) {
//       print_at(row, 10, picture("##  ", static_cast<float>(k)));
//       print_at(row, 14, picture("      ##.###  ", static_cast<float>(k) * T));
//       print_at(row, 28, picture("        ####.####", y[k])); });
// Frequency response, odd points 1..29 and 29..57: Listing{.first = 1, .last = 57, .step = 2,
// .page_lines = 15, .first_row = 9, .continue_row = 28, .menu_row = 26} and the menu below
// page 2 by the caller, its question on row 26.
// The listing of a result takes the result's notes: every page shows them on the rows right
// above its Continue box (the last note on row_above_key_box of continue_row), or, on a last
// page without a Continue, right above menu_row (the question of the caller's menu, which
// shows the notes there too: results_menu). Where the lines of a page would reach the notes,
// every page holds fewer lines (the same number on each, so the last line of a page is still
// the first of the next); without notes the pages are as above.
struct Listing {
  int first;
  int last;
  int step = 1;
  int page_lines;  // 21 for the time responses, 15 for the frequency responses
  int first_row;
  int continue_row = foot_key_row;
  bool continue_after_last = false;
  int menu_row = 0;  // without continue_after_last: the question row of the caller's menu
};
// The pages, and the lines each holds, for a result with note_count notes.
int listing_pages(const Listing& l, int note_count = 0);
int listing_page_lines(const Listing& l, int note_count = 0);

using ListingHeading = void (*)(void* context, int page);
using ListingLine = void (*)(void* context, int index, int row);
void numeric_listing(const Listing& l, ListingHeading heading, ListingLine line, void* context,
                     const Notes& notes);

template <class Heading, class Line>
void numeric_listing(const Listing& l, Heading&& heading, Line&& line, const Notes& notes = {}) {
  struct Context {
    Heading& heading;
    Line& line;
  } context{heading, line};
  numeric_listing(
      l, [](void* c, int page) { static_cast<Context*>(c)->heading(page); },
      [](void* c, int index, int row) { static_cast<Context*>(c)->line(index, row); }, &context,
      notes);
}

// [SECTION] Data file
// The dialogue: clear_inside; the three explanation lines at rows 3, 5, 7, column 5;
// name_blanks blanks at (9, 10) (more if the previous answer was longer), the name by text
// entry at (9, 10); ".txt" appended to the name as typed; the records first..last, each
// record(index, fields) filling field_count floats, written as data-file numbers separated by
// commas, each line ended by CR LF, no header; Continue at row 13; clear_inside.
// Returns true when the file was written, false when the user cancelled with an empty name
// (nothing is written then).
// Names: both / and \ separate folders; relative names are relative to the current folder; a
// name that starts with a drive letter and a colon names no drive here and is an error.
// Writing goes to a temporary file in the target's folder, renamed over the target once every
// record is written and the file is closed: a failure leaves no partial file and never
// touches an existing one. An existing file that is not writable is not replaced.
// Every failure shows "Incorrect drive specified or no disk in the drive." at (11, 5) and the
// system's reason (e.g. "Permission denied") at (12, 5), and asks for the name again.
// The records are formed by the arithmetic (tf::time_record and the like, which the batch
// calculator writes too). The time response: DataFile{.name_blanks = 18, .first_record = 0,
// .last_record = L, .field_count = time_record_fields} with
// record = [&](int k, float* f) { time_record(t, T, k, f); }; the state-variable program
// writes 13 blanks.
constexpr int max_fields = 8;
struct DataFile {
  int name_blanks;  // 18, 13, ...
  int first_record;
  int last_record;
  int field_count;  // 1..max_fields
};

using DataRecord = void (*)(void* context, int index, float* fields);

// The path a typed name stands for: blanks around it dropped, "\" taken as "/", ".txt"
// appended. False for an empty or blank name (reason empty: the user cancels) and, with a
// reason, for a name with a drive letter or one that ends in a folder separator (no file name).
bool data_file_path(std::string_view typed, std::string& path, std::string& reason);
// Writes the records to path (temporary file, then rename). Returns 0 or the errno of the
// failure; reason receives the system's text for it.
int write_data_file(const std::string& path, const DataFile& f, DataRecord record, void* context,
                    std::string& reason);
bool data_file_dialogue(const DataFile& f, DataRecord record, void* context);

template <class Record>
bool data_file_dialogue(const DataFile& f, Record&& record) {
  using R = std::remove_reference_t<Record>;
  return data_file_dialogue(
      f, [](void* c, int index, float* fields) { (*static_cast<R*>(c))(index, fields); },
      const_cast<void*>(static_cast<const void*>(&record)));
}

}  // namespace display
