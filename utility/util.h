// util.h - the utility program: its stores and its dialogues. The arithmetic behind the screens
// is in util_arith.h. Every store is fixed in size and lives for the whole run; the utilities
// pass nothing to one another, each fills what it reads before reading it.
#pragma once

#include <string>
#include <string_view>

#include "display/menu.h"
#include "display/patterns.h"
#include "numeric/numeric.h"
#include "util_arith.h"

namespace util {

struct UtilState {
  display::MenuTables menu;

  // Square matrix and its inverse (linear equations, inversion, eigenvalues; the equation
  // system of the inverse z-transform).
  Matrix A{};
  Matrix Ainv{};
  // Right-hand side and solution (linear equations, inverse z-transform).
  Vector y{};
  Vector x{};
  // Roots (roots and factors, eigenvalues).
  Vector re{};
  Vector im{};
  // Polynomial coefficients: the product a and its factors c and d; a for the roots too.
  Poly a{};
  Poly c{};
  Poly d{};
  PartialFractions pf;
  Sequence f{};  // the sequence f(0..90)
  // Digital filter H(z) = b(z)/a(z) and its frequency response.
  Poly filter_b{};
  Poly filter_a{};
  numeric::FreqCurves response;

  // Scalars of the current dialogue.
  bool singular = false;
  float T = 0;
  float w0 = 0;
  int n = 0, m = 0;
};

[[noreturn]] void utility_menu(UtilState& s);  // it ends through the General main menu

// The dialogues behind the Utility menu; each returns to the Utility menu.
void multiply_polynomials(UtilState& s);    // item 1
void roots_and_factors(UtilState& s);       // item 2
void inverse_z_transform(UtilState& s);     // item 3
void linear_equations(UtilState& s);        // item 4
void invert_matrix_dialogue(UtilState& s);  // item 5
void filter_response(UtilState& s);         // item 6
void eigenvalues_dialogue(UtilState& s);    // item 7

// [SECTION] Entry helpers shared by the dialogues (entry.cpp)

// A count (degree, order, number of roots) read at (row, col): the library's order prompt
// with the question, prompt and reasons of these dialogues, asked again until whole and lo..hi.
// Below lo: asked again without a word, as the dialogues always do. Not whole, or above hi: a
// one-line reason at (reason_row, 5) (too_big for a value above hi), which stays while the
// count is asked again and is wiped when a count is accepted.
int read_count(int row, int col, std::string_view question, int lo, int hi, int reason_row,
               std::string_view too_big, std::string_view prompt = " ");

// One row of a listing: the values in the picture pic, one after another from column col. A
// value too wide for its picture takes the overflow form of the library ("%" and the value in
// full), unless that would carry the row past the inside of the frame (column 78): then each
// such value is written "%" and its free-format digits (e.g. "%1E+30"), right-aligned in its
// field, so the row keeps its columns and the frame stays whole.
std::string picture_row(int col, std::string_view pic, const float* values, int count);

// [SECTION] Notes of the accuracy check (entry.cpp)

// The notes of a checked result: the check's note (nothing for Shown::computed; the condition
// for a nearly singular matrix, the spread for a cluster shown as its mean). The screens show
// them under the values, above the Continue or the question.
display::Notes check_notes(const Checked& result);
// A result beyond the largest real: the screen says so in one line at row 3 (the screen was
// cleared), then Continue at row 5.
void overflow_screen();

// The pages of a matrix listing as the utility's matrix screens show it: heading at row 3,
// rows 5..24 with a Continue at row 27 (the check listings of items 4, 5 and 7, the inverse).
display::ListPaging matrix_pages(const char* heading);
// The entry-and-check form of the matrix A of items 4, 5 and 7: elements "          A(i,j)"
// with close, entered as entry says under entry_heading at (entry_heading_row, 5) (null: none),
// checked under check_heading on matrix_pages, "   Want to correct them?" with No first.
display::MatrixForm matrix_form(UtilState& s, const char* close, int entry_heading_row,
                                const char* entry_heading, const display::ListPaging& entry,
                                const char* check_heading);

}  // namespace util
