// util.h - the utility program: its stores and its dialogues.
// Every store is fixed in size and lives for the whole run; the utilities pass nothing to one
// another, each fills what it reads before reading it.
#pragma once

#include <string>
#include <string_view>

#include "display/menu.h"
#include "numeric/numeric.h"

namespace util {

// [SECTION] Limits of the stores
constexpr int max_matrix_order = 8;     // A and its inverse are 9 x 9 (indices 1..8)
constexpr int max_degree = 10;          // polynomial and filter stores hold indices 0..10
constexpr int max_pf_coefficients = 8;  // the partial-fraction system uses the matrix store
constexpr int max_roots_at_one = 4;     // transforms of 1, k, k^2 and k^3 only
constexpr int max_sequence = 90;        // f(0..90)

struct UtilState {
  display::MenuTables menu;

  // Square matrix and its inverse: 5.4 (its equation system), 5.5, 5.7.
  float A[9][9];
  float Ainv[9][9];
  // Right-hand side and solution: 5.4, 5.5.
  float y[11];
  float x[11];
  // Root parts: 5.3, 5.7.
  float re[11];
  float im[11];
  // Polynomial coefficients (5.2 product, 5.3) and the factors of 5.2.
  float a[11];
  float c[11];
  float d[11];
  // Partial fractions of 5.4: real roots b, quadratic factors z^2 - c z + d, numerator h,
  // sample points, decay and angle of each quadratic.
  struct PartialFractions {
    float b[11];
    float c[11];
    float d[11];
    float h[11];
    float z[11];
    float sigma[11];
    float theta[11];
  } pf;
  float f[91];  // the sequence f(0..90)
  // Digital filter of 5.6 and its frequency-response tables (points 1..57).
  float filter_b[11];
  float filter_a[11];
  numeric::FreqTable w, g, ph, dB, mag;

  // Scalars of the current dialogue.
  float singular;
  float T;
  float w0;
  int n, m;
  int n0, n1, n2;
};

void utility_menu(UtilState& s);  // never returns: it ends through the General main menu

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

// The reason line of a refusal: the row wiped, then the text at (row, 5).
void show_reason(int row, std::string_view text);

// One row of a listing: the values in the picture pic, one after another from column col. A
// value too wide for its picture takes the overflow form of the library ("%" and the value in
// full), unless that would carry the row past the inside of the frame (column 78): then each
// such value is written "%" and its free-format digits (e.g. "%1E+30"), right-aligned in its
// field, so the row keeps its columns and the frame stays whole.
std::string picture_row(int col, std::string_view pic, const float* values, int count);

// The line of a root finder that gave best estimates only.
extern const char* const inaccurate_roots_line;

// [SECTION] Copies between the 9 x 9 store and the work arrays of the numerical routines
void to_matrix(const float (&store)[9][9], int n, numeric::Matrix& M);
void from_matrix(const numeric::Matrix& M, int n, float (&store)[9][9]);

}  // namespace util
