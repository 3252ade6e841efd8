// utility_sessions.cpp - the Utility program vlm33 run headless: every dialogue's screens row by
// row, the refusals of counts and values beyond the stores, the data file's bytes, the results
// against double-precision references (the numerical library's fixture for roots, eigenvalues
// and a filter response; a direct expansion of F(z) for the inverse z-transform), and the
// accuracy check on the screens (accurate values and their note where the 32-bit route is
// wrong, its digits without a note where it is right).
//
// Rows are compared as session::Row says: over the inside of the frame, columns 3 to 78,
// without trailing blanks: an expected row {r, c, text} means blanks from column 3 up to
// column c - 1, then text.
//
// [SECTION] Helpers
// [SECTION] Screens of the dialogues
// [SECTION] Refusals
// [SECTION] Data files
// [SECTION] Agreement with double-precision references
// [SECTION] The accuracy check: accurate values with their note, and the digits that stand
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "../numeric/accuracy_reference.h"
#include "../numeric/non_normal_reference.h"
#include "../numeric/partial_fraction_reference.h"
#include "../numeric/reference_data.h"
#include "support/session.h"
#include "support/test_support.h"
#include "utility/inverse_z_reference.h"

namespace {

using session::expect_blank;
using session::expect_rows;
using session::expected;
using session::inside;
using session::number_after;
using session::numbers_in;
using session::Result;
using session::Row;
using session::ScreenCase;
using session::steps;
using test_support::eps32;
using test_support::typed;

// [SECTION] Helpers

std::string join(const std::vector<std::string>& parts) {
  std::string s;
  for (const std::string& p : parts) s += p;
  return s;
}

const char* const utility_title = "                UTILITY PROGRAM MENU";

// What a menu item shows from two columns left of its key: the key box edge, the key, the
// other edge, then the item's text (which starts three columns right of the key).
std::string item(const char* key, const char* text) {
  return std::string("░░") + key + "░░" + text;
}

}  // namespace

namespace {

// [SECTION] Screens of the dialogues

Row continue_row(int r) { return {r, 8, item("1", "Continue")}; }
// Yes/No at row r: the default on the left at column 10, the other at column 30.
Row yes_no_row(int r, const char* left, const char* right) {
  return {r, 8,
          item("1", left) + std::string(15 - std::string(left).size(), ' ') + item("2", right)};
}

// Texts placed at columns of one row, the first at first_col: place(5, {{5, " 0 "}, {14, "x"}}).
std::string place(std::initializer_list<std::pair<int, std::string>> parts) {
  std::string s;
  int first = parts.begin()->first;
  for (const auto& [col, text] : parts) {
    size_t at = static_cast<size_t>(col - first);
    if (s.size() < at) s.resize(at, ' ');
    s.replace(at, text.size(), text);
  }
  return s;
}

class Screens : public testing::TestWithParam<ScreenCase> {};

TEST_P(Screens, RowsAsTheDialogueWritesThem) { session::check_screen(GetParam(), "vlm33"); }

// The three pictures of one product listing row: k, then a(k), c(k), d(k).
std::string product_row(const char* k, const char* a, const char* c, const char* d) {
  auto pic = [](const char* v) { return std::string("  ") + v + "     "; };
  return place({{5, k}, {14, pic(a) + pic(c) + pic(d)}});
}

// One row of the frequency listing at column 15: four values in "  ####.####  ".
std::string freq_row(const char* w, const char* mag, const char* dB, const char* ph) {
  auto pic = [](const char* v) { return std::string("  ") + v + "  "; };
  return pic(w) + pic(mag) + pic(dB) + pic(ph);
}

const char* const filter_header = "          rad/sec      Mag           dB          Phase";
const std::string h_equals_1 = steps({"#6", "1", "0", "1", "0", "1", "#1", "1", "1"});

const std::string first_results_menu = item("1", "See Plot ") + item("2", "Numerical Data") + " " +
                                       item("3", "Write Data File") + " " + item("4", "Quit");
const std::string listing_menu = item("1", "See Plot") + " " + item("2", "Write Data File") + " " +
                                 item("3", "New Decades") + " " + item("4", "Quit");

// The order-8 matrix v*I, entered element by element (its check list takes four pages).
std::string eigen_scaled_identity(const char* v) {
  std::string s = steps({"#7", "8"});
  for (int i = 1; i <= 8; ++i)
    for (int j = 1; j <= 8; ++j) s += steps({i == j ? v : "0"});
  return s;
}

// The elements of the Hilbert matrix of order 6 (1/(i + j - 1)) as typed, row by row.
std::string hilbert_6() {
  std::string s;
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) s += steps({typed(1.0 / (i + j - 1))});
  return s;
}

const std::vector<ScreenCase> screen_cases = {
    {"product_entry",
     steps({"#1", "2", "3", "0", "@first"}),
     "first",
     {{3, 5, "   The first polynomial is of the form"},
      {5, 5, "         c(n)*z^n + c(n-1)*z^(n-1) +...+ c(1)*z + c(0)"},
      {7, 5, "   Input the first polynomial degree n 2"},
      {9, 5, "   Input the first polynomial coefficients"},
      {11, 5, "     c( 0 )= 3"},
      {12, 5, "     c( 1 )= 0"},
      {13, 5, "     c( 2 )="}}},
    {"product_z_plus_1_times_z_minus_1",
     steps({"#1", "1", "1", "1", "1", "-1", "1", "@product"}),
     "product",
     {{3, 5, "   The product polynomial is"},
      {5, 5, "         a( 2 )*z^ 2  +...+ a(1)*z + a(0)"},
      {7, 5, "   where the polynomial coefficients are"},
      {9, 5, "       Product poly.   Polynomial 1  Polynomial 2"},
      {10, 5, " k           a(k)          c(k)          d(k)"},
      {11, 5, product_row(" 0 ", "-1.0000", " 1.0000", "-1.0000")},
      {12, 5, product_row(" 1 ", " 0.0000", " 1.0000", " 1.0000")},
      {13, 5, product_row(" 2 ", " 1.0000", " 0.0000", " 0.0000")},
      continue_row(15)}},
    {"product_2z2_plus_3_times_4z",
     steps({"#1", "2", "3", "0", "2", "1", "0", "4", "@product"}),
     "product",
     {{5, 5, "         a( 3 )*z^ 3  +...+ a(1)*z + a(0)"},
      {11, 5, product_row(" 0 ", " 0.0000", " 3.0000", " 0.0000")},
      {12, 5, product_row(" 1 ", "12.0000", " 0.0000", " 4.0000")},
      {13, 5, product_row(" 2 ", " 0.0000", " 2.0000", " 0.0000")},
      {14, 5, product_row(" 3 ", " 8.0000", " 0.0000", " 0.0000")},
      continue_row(16)}},
    {"product_zero_leading_coefficient",
     steps({"#1", "1", "1", "0", "1", "1", "1", "@product"}),
     "product",
     {{11, 5, product_row(" 0 ", " 1.0000", " 1.0000", " 1.0000")},
      {12, 5, product_row(" 1 ", " 1.0000", " 0.0000", " 1.0000")},
      {13, 5, product_row(" 2 ", " 0.0000", " 0.0000", " 0.0000")}}},
    {"product_too_wide_for_the_picture",
     steps({"#1", "1", "100", "1", "1", "1", "1", "@product"}),
     "product",
     // The three pictures are one print: an overflow shifts the columns after it.
     {{11, 5, place({{5, " 0 "}, {14, "  %100.0000       %100.0000        1.0000"}})}}},

    // Two overflows in the library's form would carry row 11 past the frame: that row takes
    // the short form; row 12 has room for its one overflow.
    {"product_overflows_keep_the_frame",
     steps({"#1", "1", "1E14", "1", "1", "1", "1", "@product"}),
     "product",
     {{11, 5, place({{5, " 0 "}, {14, "   %1E+14        %1E+14        1.0000"}})},
      {12, 5, place({{5, " 1 "}, {14, "  %100000000376832.0000        1.0000        1.0000"}})}}},

    {"roots_entry",
     steps({"#2", "3", "0", "2", "0", "@entry"}),
     "entry",
     {{3, 5, "   This segment solves for roots and factors of a polynomial"},
      {4, 5, "   of degree n."},
      {6, 5, "   Input the polynomial degree n 3"},
      {8, 5, "   The polynomial will be of the form"},
      {10, 5, "         a( 3 )*z^ 3  +. . . + a(1)*z + a(0)"},
      {12, 5, "   Input the coefficients"},
      {14, 5, "     a( 0 )= 0"},
      {16, 5, "     a( 2 )= 0"},
      {17, 5, "     a( 3 )="}}},
    // 2z^3 + 2z: a zero root and the pair +-j, then the factors in the order of the indices.
    {"roots_pair_and_real_root",
     steps({"#2", "3", "0", "2", "0", "2", "@roots"}),
     "roots",
     {{3, 5, "   The roots are"},
      {5, 5, "     Re( 1 )= 0    Im( 1 )=-1"},
      {6, 5, "     Re( 2 )= 0    Im( 2 )= 1"},
      {7, 5, "     Re( 3 )= 0    Im( 3 )= 0"},
      {11, 5, "   Do you want the the polynomial factors?"},
      yes_no_row(13, "No", "Yes")},
     8,
     9},
    {"roots_factors",
     steps({"#2", "3", "0", "2", "0", "2", "#2", "@factors"}),
     "factors",
     {{3, 5, "   The polynomial factors are"},
      {5, 5, "   (z^2 -  0 *z +  1 )"},
      {6, 5, "   (z -  0 )"},
      {8, 5, "   with a constant factor of  2"},
      continue_row(10)},
     12,
     14},
    // z^3 - z, answered No: rows 7 + n to 11 + n wiped, Continue at 8 + n.
    {"roots_no_factors",
     steps({"#2", "3", "0", "-1", "0", "1", "#1", "@no"}),
     "no",
     {{5, 5, "     Re( 1 )=-1    Im( 1 )= 0"},
      {6, 5, "     Re( 2 )= 1    Im( 2 )= 0"},
      {7, 5, "     Re( 3 )= 0    Im( 3 )= 0"},
      {10, 8, "░░░░░"},
      continue_row(11),
      {12, 8, "░░░░░"}},
     13,
     14},

    {"inverse_intro",
     steps({"#3", "@intro"}),
     "intro",
     {{3, 5, "   This segment inverts z-transforms by partial fraction"},
      {4, 5, "   expansion."},
      {6, 5, "   The denominator must be in factored form with:"},
      {8, 5, "    (A)-Real roots at z = 1 giving a factor of the form"},
      {10, 5, "       (z - 1)^n0"},
      {12, 5, "    (B)-Real distinct roots with factors of the form"},
      {14, 5, "       (z - b(i))    i = 1...n1"},
      {16, 5, "    (C)-Complex conjugate roots left in the quadratic form"},
      {18, 5, "       (z^2 - c(i)*z + d(i))    i=1...n2"},
      {20, 5, "   No. of roots at z=1, n0 ="}}},
    {"inverse_factor_entry",
     steps({"#3", "0", "2", "1", "0.5", "-0.5", "0", "@factors"}),
     "factors",
     {{3, 5, "   For real roots factors are of the form (z - b(i))"},
      {5, 5, "          b( 1 )= 0.5"},
      {6, 5, "          b( 2 )= -0.5"},
      {8, 5, "   For complex conjugate roots factors are of the form"},
      {9, 5, "   (z^2 - c(i)*z + d(i))     d(i)>0"},
      {10, 5, "          c( 1 )= 0"},
      {11, 5, "          d( 1 )="}}},
    {"inverse_numerator_entry",
     steps({"#3", "1", "1", "0", "0.5", "0", "@numerator"}),
     "numerator",
     {{3, 5, "   The numerator is of the form"},
      {5, 5, "     h( 2 )*z^ 2  + . . . + h(1)*z + h(0)"},
      {7, 5, "   Input the numerator coefficients"},
      {9, 5, "          h( 0 )= 0"},
      {10, 5, "          h( 1 )="}}},
    // F(z) = z/(z - 0.5): one term with coefficient 1 and base .5.
    {"inverse_one_real_root",
     steps({"#3", "0", "1", "0", "0.5", "0", "1", "#1", "@equation"}),
     "equation",
     {{3, 5, "   The inverse transform sequence is"},
      {5, 5, "      f(k*T) =  1 ( .5 ^k) +"},
      {7, 5, "   Do you want a plot of the inverse sequence?"},
      yes_no_row(9, "Yes", "No")}},
    {"inverse_step",
     steps({"#3", "1", "0", "0", "0", "1", "#1", "@equation"}),
     "equation",
     {{5, 5, "      f(k*T) =  1 *(k^ 0 ) +"},
      {7, 5, "   Do you want a plot of the inverse sequence?"}}},
    {"inverse_delta_only",
     steps({"#3", "0", "0", "0", "1", "#1", "@equation"}),
     "equation",
     {{5, 5, "      f(k*T) =  1 *delta(k) +"},
      {7, 5, "   Do you want a plot of the inverse sequence?"}}},
    // z/(z^2 + 1): theta = pi/2, sigma = 0; the sine and cosine terms two rows apart.
    {"inverse_pair_on_the_circle",
     steps({"#3", "0", "0", "1", "0", "1", "0", "1", "0", "#1", "@equation"}),
     "equation",
     {{5, 5, "      f(k*T) =  0 *( 1 ^k)*cos( 1.570796 *k) +"},
      {7, 20, " 1 *( 1 ^k)*sin( 1.570796 *k) +"},
      {9, 5, "   Do you want a plot of the inverse sequence?"},
      yes_no_row(11, "Yes", "No")}},
    {"inverse_equation_declined",
     steps({"#3", "0", "1", "0", "0.5", "0", "1", "#2", "@plot_question"}),
     "plot_question",
     {{5, 5, "   Do you want a plot of the inverse sequence?"}, yes_no_row(7, "Yes", "No")},
     2,
     3},
    {"inverse_singular",
     steps({"#3", "0", "2", "0", "0.5", "0.5", "0", "1", "0", "@singular"}),
     "singular",
     {{3, 5, "   Matrix is singular"}, continue_row(5)}},
    {"inverse_points_menu",
     steps({"#3", "0", "1", "0", "0.5", "0", "1", "#1", "#1", "@points"}),
     "points",
     {{3, 5, "   How many points in time do you want?"},
      {5, 10,
       item("1", "30 Points") + " " + item("2", "60 Points") + " " + item("3", "90 Points")}}},
    {"inverse_sampling_interval",
     steps({"#3", "0", "1", "0", "0.5", "0", "1", "#1", "#1", "#2", "@T"}),
     "T",
     {{7, 5, "   Input the sampling interval T (use 1 if it doesn't matter)"}}},

    {"linear_check",
     steps({"#4", "2", "2", "1", "1", "3", "@check"}),
     "check",
     {{3, 5, "   Check matrix values"},
      {5, 5, "          A( 1 , 1 )= 2"},
      {6, 5, "          A( 1 , 2 )= 1"},
      {7, 5, "          A( 2 , 1 )= 1"},
      {8, 5, "          A( 2 , 2 )= 3"},
      {10, 5, "   Want to correct them?"},
      yes_no_row(12, "No", "Yes")}},
    {"linear_vector_check",
     steps({"#4", "2", "2", "1", "1", "3", "#1", "3", "5", "@check"}),
     "check",
     {{3, 5, "   Input the elements of the right hand vector y"},
      {5, 5, "          y( 1 )= 3"},
      {6, 5, "          y( 2 )= 5"},
      {8, 5, "   Check vector values"},
      {10, 5, "          y( 1 )=  3"},
      {11, 5, "          y( 2 )=  5"},
      {13, 5, "   Want to correct them?"},
      yes_no_row(16, "No", "Yes")}},
    {"linear_solution",
     steps({"#4", "2", "2", "1", "1", "3", "#1", "3", "5", "#1", "@solution"}),
     "solution",
     {{3, 5, "   The solution vector is"},
      {5, 5, "          x( 1 )= .8"},
      {6, 5, "          x( 2 )= 1.4"},
      continue_row(8)}},
    {"linear_singular",
     steps({"#4", "2", "1", "2", "2", "4", "#1", "1", "1", "#1", "@singular"}),
     "singular",
     {{3, 5, "   The matrix is singular"}, continue_row(5)}},
    {"linear_correction_keeps_the_order",
     steps({"#4", "2", "2", "1", "1", "3", "#2", "@again"}),
     "again",
     {{3, 5, "   Input the elements of the A matrix in row order"},
      {5, 5, "          A( 1 , 1 )="}}},

    {"inverse_matrix_entry",
     steps({"#5", "2", "0", "1", "1", "@entry"}),
     "entry",
     {{3, 5, "   This segment will invert a real nxn matrix"},
      {5, 5, "   Input the order of the matrix n 2"},
      {7, 5, "   Input the elements of the matrix to be inverted in row order"},
      {9, 5, "          A( 1 , 1 ) =  0"},
      {11, 5, "          A( 2 , 1 ) =  1"},
      {12, 5, "          A( 2 , 2 ) ="}}},
    {"inverse_matrix_check",
     steps({"#5", "2", "0", "1", "1", "0", "@check"}),
     "check",
     {{3, 5, "   Check the elements of the A matrix"},
      {5, 5, "          A( 1 , 1 ) =  0"},
      {8, 5, "          A( 2 , 2 ) =  0"},
      {10, 5, "   Want to correct them?"},
      yes_no_row(12, "No", "Yes")}},
    {"inverse_matrix_exchange",
     steps({"#5", "2", "0", "1", "1", "0", "#1", "@inverse"}),
     "inverse",
     {{3, 5, "   The elements of the inverted matrix are"},
      {5, 5, "          Ainv( 1 , 1 ) =  0"},
      {6, 5, "          Ainv( 1 , 2 ) =  1"},
      {7, 5, "          Ainv( 2 , 1 ) =  1"},
      {8, 5, "          Ainv( 2 , 2 ) =  0"},
      continue_row(10)}},
    {"inverse_matrix_order_1",
     steps({"#5", "1", "4", "#1", "@inverse"}),
     "inverse",
     {{5, 5, "          Ainv( 1 , 1 ) =  .25"}, continue_row(7)}},
    {"inverse_matrix_singular",
     steps({"#5", "2", "1", "2", "2", "4", "#1", "@singular"}),
     "singular",
     {{3, 5, "   The matrix is singular"}, continue_row(5)}},
    {"inverse_matrix_correction_asks_the_order",
     steps({"#5", "1", "4", "#2", "@again"}),
     "again",
     {{3, 5, "   This segment will invert a real nxn matrix"},
      {5, 5, "   Input the order of the matrix n"}},
     6,
     29},

    {"eigen_real",
     steps({"#7", "2", "0", "1", "-2", "-3", "#1", "@eigen"}),
     "eigen",
     {{3, 5, "   The eigenvalues of the matrix are"},
      {5, 3, "          lambda( 1 ) = -2"},
      {6, 3, "          lambda( 2 ) = -1"},
      continue_row(8)}},
    {"eigen_pair",
     steps({"#7", "2", "0", "-1", "1", "0", "#1", "@eigen"}),
     "eigen",
     {{5, 3, "          lambda( 1 ) =  0  + j -1"}, {6, 3, "          lambda( 2 ) =  0  + j  1"}}},
    {"eigen_zero_matrix",
     steps({"#7", "3", "0", "0", "0", "0", "0", "0", "0", "0", "0", "#1", "@eigen"}),
     "eigen",
     {{5, 3, "          lambda( 1 ) =  0"},
      {6, 3, "          lambda( 2 ) =  0"},
      {7, 3, "          lambda( 3 ) =  0"},
      continue_row(9)}},
    {"eigen_order_1",
     steps({"#7", "1", "-.5", "#1", "@eigen"}),
     "eigen",
     {{5, 3, "          lambda( 1 ) = -.5"}, continue_row(7)}},
    {"eigen_correction_asks_the_order",
     steps({"#7", "1", "3", "#2", "@again"}),
     "again",
     {{3, 5, "   Calculate the eigenvalues of a square nxn matrix"},
      {5, 5, "   Input the order of the matrix n"}},
     6,
     29},
    // Order 4 still fits: the check list on rows 5 to 20, the question at 22, Yes/No at 24.
    {"eigen_order_4_fits",
     steps({"#7", "4", "1", "0", "0", "0", "0", "2", "0", "0", "0", "0", "3", "0", "0", "0", "0",
            "4", "@check"}),
     "check",
     {{3, 5, "   Check the elements of the A matrix"},
      {5, 5, "          A( 1 , 1 ) =  1"},
      {20, 5, "          A( 4 , 4 ) =  4"},
      {22, 5, "   Want to correct them?"},
      yes_no_row(24, "No", "Yes")}},

    {"filter_intro",
     steps({"#6", "@intro"}),
     "intro",
     {{3, 5, "   This segment evaluates frequency response of an arbitrary transfer"},
      {4, 5, "   function over two decades in frequency"},
      {6, 5, "   The transfer function is of the form"},
      {8, 5, "                 b(n)*z^n + ... + b(1)*z + b(0)"},
      {9, 5, "      H(z) = ______________________________________________"},
      {10, 5, "              a(n)*z^n + a(n-1)*z^(n-1) + ... + a(1)*z + a(0)"},
      {12, 5, "   Input the system order n"}}},
    {"filter_entry",
     steps({"#6", "2", ".5", "-1", "1", ".25", "@entry"}),
     "entry",
     {{3, 5, "   Input the denominator coefficients"},
      {5, 5, "          a( 0 )= .5"},
      {7, 5, "          a( 2 )= 1"},
      {9, 5, "   Input the numerator coefficients"},
      {11, 5, "          b( 0 )= .25"},
      {12, 5, "          b( 1 )="}}},
    {"filter_check",
     steps({"#6", "2", ".5", "-1", "1", ".25", ".5", ".25", "@check"}),
     "check",
     {{3, 5, "   Check the denominator coefficients"},
      {5, 5, "          a( 0 )= .5"},
      {6, 5, "          a( 1 )=-1"},
      {7, 5, "          a( 2 )= 1"},
      {10, 5, "   Check the numerator coefficients"},
      {12, 5, "          b( 0 )= .25"},
      {14, 5, "          b( 2 )= .25"},
      {16, 5, "   Want to correct them?"},
      yes_no_row(18, "No", "Yes")}},
    {"filter_correction_keeps_the_order",
     steps({"#6", "1", "0", "1", "0", "1", "#2", "@again"}),
     "again",
     {{3, 5, "   Input the denominator coefficients"}, {5, 5, "          a( 0 )="}}},
    {"filter_first_results_menu",
     h_equals_1 + steps({"@menu"}),
     "menu",
     {{3, 5, "   Input the sampling interval T in sec. 1"},
      {5, 5, "   Input the start of the first decade in rad/sec 1"},
      {7, 5, "   Please wait, the frequency response is being calculated."},
      {9, 5, "   Do you want to see a plot, numerical data or quit?"},
      {11, 8, first_results_menu}},
     13,
     29},
    // H(z) = 1: magnitude 1, 0 dB and phase 0 on every line; point 29 ends page 1.
    {"filter_listing_page_1",
     h_equals_1 + steps({"#2", "@page1"}),
     "page1",
     {{5, 20, "Filter Response"},
      {8, 10, filter_header},
      {9, 15, freq_row("   1.0000", "   1.0000", "   0.0000", "   0.0000")},
      {10, 15, freq_row("   1.2000", "   1.0000", "   0.0000", "   0.0000")},
      {14, 15, freq_row("   2.0000", "   1.0000", "   0.0000", "   0.0000")},
      {15, 15, freq_row("   2.5000", "   1.0000", "   0.0000", "   0.0000")},
      {23, 15, freq_row("  10.0000", "   1.0000", "   0.0000", "   0.0000")},
      continue_row(28)},
     24,
     26},
    {"filter_listing_page_2",
     h_equals_1 + steps({"#2", "#1", "@page2"}),
     "page2",
     {{4, 20, "Filter Response"},
      {8, 10, filter_header},
      {9, 15, freq_row("  10.0000", "   1.0000", "   0.0000", "   0.0000")},
      {10, 15, freq_row("  12.0000", "   1.0000", "   0.0000", "   0.0000")},
      {23, 15, freq_row(" 100.0000", "   1.0000", "   0.0000", "   0.0000")},
      {26, 5, "   Do you want to see a plot, change decades, write data file or quit?"},
      {28, 8, listing_menu}},
     5,
     7},
    {"filter_after_plot_menu",
     h_equals_1 + steps({"#1", "#1", "@after"}),
     "after",
     {{5, 5, "   Do you want to see plot, numerical data, new decades, write data"},
      {6, 5, "   file or quit?"},
      {9, 8, item("1", "See Plot")},
      {12, 8, item("2", "Numerical Data")},
      {15, 8, item("3", "New Decades")},
      {18, 8, item("4", "Write Data File")},
      {21, 8, item("5", "Quit")}}},
    {"filter_new_decades_asks_T_and_w0_only",
     h_equals_1 + steps({"#2", "#1", "#3", "@decades"}),
     "decades",
     {{3, 5, "   Input the sampling interval T in sec."}},
     4,
     29},
    {"filter_data_file_leads_to_the_after_plot_menu",
     h_equals_1 + steps({"#3", "out", "#1", "@after"}),
     "after",
     {{5, 5, "   Do you want to see plot, numerical data, new decades, write data"},
      {21, 8, item("5", "Quit")}}},
    {"filter_data_file_dialogue",
     h_equals_1 + steps({"#3", "@file"}),
     "file",
     {{3, 5, "For this data file a .txt extension will be assigned automatically."},
      {5, 5, "Input the drive:\\directory\\filename without an extension"},
      {7, 5, "The \\directory may be omitted if you want to write to the root directory"}}},

    // (z - 1)^10: the root finder gives best estimates only (a ring about 1); the exact
    // tenfold root is shown, with the note, on both screens.
    {"tenfold_root_recomputed",
     steps({"#2", "10", "1", "-10", "45", "-120", "210", "-252", "210", "-120", "45", "-10", "1",
            "@roots"}),
     "roots",
     {{5, 5, "     Re( 1 )= 1    Im( 1 )= 0"},
      {14, 5, "     Re( 10 )= 1    Im( 10 )= 0"},
      {16, 8, "Recomputed by a more accurate method: the standard one lost accuracy."},
      {18, 5, "   Do you want the the polynomial factors?"}}},
    {"tenfold_root_recomputed_factors",
     steps({"#2", "10", "1", "-10", "45", "-120", "210", "-252", "210", "-120", "45", "-10", "1",
            "#2", "@factors"}),
     "factors",
     {{3, 5, "   The polynomial factors are"},
      {5, 5, "   (z -  1 )"},
      {14, 5, "   (z -  1 )"},
      {16, 5, "   with a constant factor of  1"},
      {18, 8, "Recomputed by a more accurate method: the standard one lost accuracy."},
      continue_row(20)}},
    // [SECTION] ... where the answer lies beyond the largest real: one line, then Continue
    {"roots_beyond_the_largest_real",
     steps({"#2", "1", "3E38", "1E-38", "@result"}),
     "result",
     {{3, 8, "No answer in 32-bit reals: the values are beyond the largest real."},
      continue_row(5)},
     7,
     29},
    {"eigenvalue_beyond_the_largest_real",
     steps({"#7", "2", "3E38", "3E38", "3E38", "3E38", "#1", "@result"}),
     "result",
     {{3, 8, "No answer in 32-bit reals: the values are beyond the largest real."},
      continue_row(5)},
     7,
     29},
    {"solution_beyond_the_largest_real",
     steps({"#4", "2", "1E-30", "0", "0", "1", "#1", "1E10", "1", "#1", "@result"}),
     "result",
     {{3, 8, "No answer in 32-bit reals: the values are beyond the largest real."},
      continue_row(5)},
     7,
     29},
    {"inverse_beyond_the_largest_real",
     steps({"#5", "2", "1E-36", "1E-36", "1E-36", "1.0001E-36", "#1", "@result"}),
     "result",
     {{3, 8, "No answer in 32-bit reals: the values are beyond the largest real."},
      continue_row(5)},
     7,
     29},
    // Residues of 3E+38 over roots one unit of the last place apart: no equation, but the
    // sequence 3E+38 (.5^k - .50000006^k)/(.5 - .50000006) fits, and its plot is offered.
    {"expansion_beyond_the_largest_real",
     steps({"#3", "0", "2", "0", ".5", ".50000006", "0", "3E38", "0", "@result"}),
     "result",
     {{3, 8, "No answer in 32-bit reals: the values are beyond the largest real."},
      {5, 5, "   Do you want a plot of the inverse sequence?"},
      yes_no_row(7, "Yes", "No")},
     9,
     29},
    // A product beyond the largest real: 1E+20 times 1E+20.
    {"product_beyond_the_largest_real",
     steps({"#1", "1", "1E20", "1", "1", "1E20", "1", "@result"}),
     "result",
     {{3, 8, "No answer in 32-bit reals: the values are beyond the largest real."},
      continue_row(5)},
     7,
     29},
    // Coefficients near 1E-45: each 32-bit product rounds to a subnormal by itself, the accurate
    // sums are rounded once (the listing shows 0.0000 either way); the note above Continue.
    {"product_recomputed",
     steps({"#1", "1", "3E-23", "3E-23", "1", "3E-23", "-7E-23", "@result"}),
     "result",
     {{13, 5, product_row(" 2 ", " 0.0000", " 0.0000", " 0.0000")},
      {14, 5, ""},
      {15, 8, "Recomputed by a more accurate method: the standard one lost accuracy."},
      continue_row(17)},
     19,
     29},
    // 1E-10 z^2 + 1E30: the roots +-1E+20 j fit, the factor's r^2 = 1E+40 does not.
    {"factor_beyond_the_largest_real",
     steps({"#2", "2", "1E30", "0", "1E-10", "#2", "@factors"}),
     "factors",
     {{5, 5, "   (z^2 - ...): its coefficients are beyond the largest real."},
      {7, 5, "   with a constant factor of  1E-10"},
      continue_row(9)},
     11,
     29},
    // The factors are built from the roots shown: the accurate -1E-06 gives its own factor.
    // z^2 + 1000 z + .001: the root -1E-06 shown as 0 lies within the tolerance of the list's
    // scale (1000): the factors of the roots shown, no note.
    {"factors_of_roots_within_the_tolerance",
     steps({"#2", "2", ".001", "1000", "1", "#2", "@factors"}),
     "factors",
     {{5, 5, "   (z - -1000 )"},
      {6, 5, "   (z -  0 )"},
      {8, 5, "   with a constant factor of  1"},
      continue_row(10)},
     12,
     29},
    // z^3 - .75 z + .25 = (z - .5)^2 (z + 1), exact in 32-bit reals, whose double root the
    // root finder splits: the three accurate linear factors, with the note above the Continue.
    {"factors_of_recomputed_roots",
     steps({"#2", "3", ".25", "-.75", "0", "1", "#2", "@factors"}),
     "factors",
     {{3, 5, "   The polynomial factors are"},
      {9, 5, "   with a constant factor of  1"},
      {11, 8, "Recomputed by a more accurate method: the standard one lost accuracy."},
      continue_row(13)},
     15,
     29},

    // [SECTION] ... the larger orders, paged
    {"eigen_order_5_entry_goes_on_on_a_fresh_page",
     join({steps({"#7", "5"}), steps({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12",
                                      "13", "14", "15", "16", "@page2"})}),
     "page2",
     {{3, 5, "   Calculate the eigenvalues of a square nxn matrix"},
      {9, 5, "          A( 4 , 2 ) ="}},
     10,
     29},
    {"eigen_order_5_check_page_1",
     join({steps({"#7", "5"}), steps({"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",      "9",
                                      "10", "11", "12", "13", "14", "15", "16", "17",     "18",
                                      "19", "20", "21", "22", "23", "24", "25", "@check1"})}),
     "check1",
     {{3, 5, "   Check the elements of the A matrix"},
      {5, 5, "          A( 1 , 1 ) =  1"},
      {24, 5, "          A( 4 , 5 ) =  20"},
      continue_row(27)}},
    {"eigen_order_5_check_page_2",
     join({steps({"#7", "5"}), steps({"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",
                                      "10", "11", "12", "13", "14", "15", "16", "17", "18",
                                      "19", "20", "21", "22", "23", "24", "25", "#1", "@check2"})}),
     "check2",
     {{3, 5, "   Check the elements of the A matrix"},
      {5, 5, "          A( 5 , 1 ) =  21"},
      {9, 5, "          A( 5 , 5 ) =  25"},
      {11, 5, "   Want to correct them?"},
      yes_no_row(13, "No", "Yes")}},
    {"invert_order_5_entry_goes_on_under_its_heading",
     join({steps({"#5", "5"}), steps({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12",
                                      "13", "14", "15", "16", "@page2"})}),
     "page2",
     {{7, 5, "   Input the elements of the matrix to be inverted in row order"},
      {9, 5, "          A( 4 , 2 ) ="}},
     2,
     6},
    // diag(1, 2, 4, 5, 10): the inverse listed on two pages, the last Continue two rows below.
    {"invert_order_5_result_page_2",
     join({steps({"#5", "5"}),
           steps({"1", "0", "0", "0", "0", "0", "2", "0", "0", "0", "0", "0", "4",
                  "0", "0", "0", "0", "0", "5", "0", "0", "0", "0", "0", "10"}),
           steps({"#1", "#1", "#1", "@result2"})}),
     "result2",
     {{3, 5, "   The elements of the inverted matrix are"},
      {5, 5, "          Ainv( 5 , 1 ) =  0"},
      {9, 5, "          Ainv( 5 , 5 ) =  .1"},
      continue_row(11)}},
    // The Hilbert matrix of order 6, nearly singular: the double inverse on two pages, the note
    // under the last Continue.
    // The note on every page of the inverse, above its Continue.
    {"invert_nearly_singular_order_6_note_on_the_first_page",
     join({steps({"#5", "6"}), hilbert_6(), steps({"#1", "#1", "@result1"})}),
     "result1",
     {{3, 5, "   The elements of the inverted matrix are"},
      {5, 5, "          Ainv( 1 , 1 ) =  35.49564"},
      {24, 5, "          Ainv( 4 , 2 ) =  204812"},
      {25, 8, "Nearly singular matrix, condition 1.1E+07: recomputed more accurately."},
      continue_row(27)}},
    {"invert_nearly_singular_order_6_note_on_the_last_page",
     join({steps({"#5", "6"}), hilbert_6(), steps({"#1", "#1", "#1", "@result2"})}),
     "result2",
     {{3, 5, "   The elements of the inverted matrix are"},
      {5, 5, "          Ainv( 4 , 3 ) = -1365288"},
      {20, 5, "          Ainv( 6 , 6 ) =  676689.8"},
      {22, 8, "Nearly singular matrix, condition 1.1E+07: recomputed more accurately."},
      continue_row(24)},
     26,
     29},
    {"filter_order_10_numerator_checked_on_a_second_page",
     join({steps({"#6", "10"}), steps({"1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"}),
           steps({"2", "2", "2", "2", "2", "2", "2", "2", "2", "2", "2", "@check1", "#1",
                  "@check2"})}),
     "check2",
     {{3, 5, "   Check the numerator coefficients"},
      {5, 5, "          b( 0 )= 2"},
      {15, 5, "          b( 10 )= 2"},
      {17, 5, "   Want to correct them?"},
      yes_no_row(19, "No", "Yes")}},
};

INSTANTIATE_TEST_SUITE_P(Utility, Screens, testing::ValuesIn(screen_cases),
                         [](const testing::TestParamInfo<ScreenCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

namespace {

// [SECTION] Refusals
// Each script ends where the refused value is asked for again: the end screen shows the
// question without an answer and the reason (or, for a silent refusal, no reason).

class Refusals : public testing::TestWithParam<ScreenCase> {};

TEST_P(Refusals, AskedAgainAtTheSamePlace) { session::check_screen(GetParam(), "vlm33"); }

const char* const whole_reason = "   The number must be a whole number.";
// Eight distinct real roots fill the store: M = 8.
const std::string eight_real_roots =
    steps({"#3", "0", "8", "0", "-.1", "-.2", "-.3", "-.4", "-.5", "-.6", "-.7", "-.8"});

const std::vector<ScreenCase> refusal_cases = {
    {"product_first_degree_above_9",
     steps({"#1", "10"}),
     "end",
     {{7, 5, "   Input the first polynomial degree n"},
      {9, 5, "   The degree n can be at most 9, so that n + m is at most 10."}}},
    {"product_degree_not_whole",
     steps({"#1", "2.5"}),
     "end",
     {{7, 5, "   Input the first polynomial degree n"}, {9, 5, whole_reason}}},
    {"product_degree_zero_without_a_word",
     steps({"#1", "0"}),
     "end",
     {{7, 5, "   Input the first polynomial degree n"}},
     8,
     29},
    {"product_second_degree_beyond_the_product_store",
     steps({"#1", "2", "1", "1", "1", "9"}),
     "end",
     {{7, 5, "   Input the second polynomial degree m"},
      {9, 5, "   The degree m can be at most 8 here, so that n + m is at most 10."}}},
    {"product_reason_wiped_by_a_valid_degree",
     steps({"#1", "10", "1"}),
     "end",
     {{7, 5, "   Input the first polynomial degree n 1"},
      {9, 5, "   Input the first polynomial coefficients"},
      {11, 5, "     c( 0 )="}}},
    {"product_text_that_is_no_number",
     steps({"#1", "two"}),
     "end",
     {{7, 5, "   Input the first polynomial degree n two"}, {8, 3, "Redo from start"}}},

    {"roots_degree_above_10",
     steps({"#2", "11"}),
     "end",
     {{6, 5, "   Input the polynomial degree n"}, {8, 5, "   The degree can be at most 10."}}},
    {"roots_degree_not_whole", steps({"#2", "1.5"}), "end", {{8, 5, whole_reason}}},
    // A fraction below the least degree is not whole either; a negative one is not positive.
    {"roots_degree_half_not_whole", steps({"#2", ".5"}), "end", {{8, 5, whole_reason}}},
    {"roots_negative_fraction_without_a_word",
     steps({"#2", "-.5"}),
     "end",
     {{6, 5, "   Input the polynomial degree n"}},
     7,
     29},
    {"roots_negative_degree_without_a_word",
     steps({"#2", "-1"}),
     "end",
     {{6, 5, "   Input the polynomial degree n"}},
     7,
     29},
    {"roots_zero_leading_coefficient",
     steps({"#2", "2", "1", "0", "0"}),
     "end",
     {{16, 5, "     a( 2 )="}, {18, 5, "   The highest degree coefficient cannot be zero."}}},
    {"roots_zero_leading_message_stays",
     steps({"#2", "2", "1", "0", "0", "1", "@roots"}),
     "end",
     {{3, 5, "   The roots are"}}},
    {"roots_degree_10_fits",
     steps({"#2", "10", "1", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}),
     "end",
     {{24, 5, "     a( 10 )="}, {26, 5, "   The highest degree coefficient cannot be zero."}}},

    {"inverse_five_roots_at_one",
     steps({"#3", "5"}),
     "end",
     {{20, 5, "   No. of roots at z=1, n0 ="},
      {26, 5, "   At most 4 roots at z = 1 can be expanded (terms 1, k, k^2, k^3)."}}},
    {"inverse_negative_count_without_a_word",
     steps({"#3", "-1"}),
     "end",
     {{20, 5, "   No. of roots at z=1, n0 ="}},
     21,
     29},
    {"inverse_count_not_whole",
     steps({"#3", "1.5"}),
     "end",
     {{20, 5, "   No. of roots at z=1, n0 ="}, {26, 5, whole_reason}}},
    {"inverse_negative_fraction_without_a_word",
     steps({"#3", "-.5"}),
     "end",
     {{20, 5, "   No. of roots at z=1, n0 ="}},
     21,
     29},
    {"inverse_real_roots_beyond_the_store",
     steps({"#3", "2", "7"}),
     "end",
     {{20, 5, "   No. of roots at z=1, n0 = 2"},
      {22, 5, "   No. of other real roots n1 ="},
      {26, 5, "   At most 8 coefficients: n1 can be at most 6 here."}}},
    {"inverse_quadratics_beyond_the_store",
     steps({"#3", "2", "2", "3"}),
     "end",
     {{24, 5, "   No. of quadratic factors n2 ="},
      {26, 5, "   At most 8 coefficients: n2 can be at most 2 here."}}},
    {"inverse_root_at_a_sample_point",
     steps({"#3", "0", "1", "0", "1.1"}),
     "end",
     {{5, 5, "          b( 1 )="},
      {6, 5, "   b( 1 ) cannot be a sample point of F(z): z = 1.1 or 1.2"}}},
    {"inverse_root_at_the_last_sample_point",
     steps({"#3", "2", "2", "0", "0", "1.5"}),
     "end",
     {{6, 5, "          b( 2 )="},
      {7, 5, "   b( 2 ) cannot be a sample point of F(z): z = 1.1, 1.2, ..., 1.5"}}},
    {"inverse_no_complex_pair",
     steps({"#3", "0", "0", "1", "2", "1"}),
     "end",
     {{8, 5, "          c( 1 )="},
      {11, 5, "   c( 1 )^2 must be below 4*d( 1 ) for a complex pair: enter both again."}},
     9,
     10},
    // 3.00000048^2 < 4 * 2.25000095 in 32-bit reals, yet z^2 - c z + d is exactly 0 at 1.5.
    {"inverse_quadratic_zero_at_a_sample_point",
     steps({"#3", "2", "1", "1", ".3", "3.00000048", "2.25000095"}),
     "end",
     {{9, 5, "          c( 1 )="},
      {12, 5, "   The factor is zero at the sample point z = 1.5: enter both again."}},
     10,
     11},
    {"inverse_non_positive_d_without_a_word",
     steps({"#3", "0", "0", "1", "0", "-1"}),
     "end",
     {{8, 5, "          c( 1 )= 0"}, {9, 5, "          d( 1 )="}},
     10,
     29},
    {"inverse_zero_function",
     steps({"#3", "0", "0", "0", "0"}),
     "end",
     {{9, 5, "          h( 0 )="}, {11, 5, "   F(z) = h(0) with no roots: h(0) cannot be zero."}}},
    {"inverse_delta_term_beyond_the_store",
     eight_real_roots + steps({"1"}),
     "end",
     {{9, 5, "          h( 0 )="},
      {19, 5, "   With M = 8, h(0) must be 0: a delta term would be a ninth term."}}},
    {"inverse_eight_coefficients_fit",
     eight_real_roots + steps({"0", "0", "0", "0", "0", "0", "0", "0", "1", "#1", "@equation"}),
     "end",
     {{3, 5, "   The inverse transform sequence is"}}},

    {"linear_nine_equations",
     steps({"#4", "9"}),
     "end",
     {{8, 5, "   Input the number of equations"},
      {10, 5, "   At most 8 equations can be solved here."}}},
    {"linear_zero_equations_without_a_word",
     steps({"#4", "0"}),
     "end",
     {{8, 5, "   Input the number of equations"}},
     9,
     29},
    {"invert_order_9",
     steps({"#5", "9"}),
     "end",
     {{5, 5, "   Input the order of the matrix n"}, {7, 5, "   The order can be at most 8."}}},
    {"invert_order_not_whole", steps({"#5", "2.5"}), "end", {{7, 5, whole_reason}}},
    {"invert_order_half_not_whole", steps({"#5", ".5"}), "end", {{7, 5, whole_reason}}},
    {"eigen_order_9",
     steps({"#7", "9"}),
     "end",
     {{5, 5, "   Input the order of the matrix n"}, {7, 5, "   The order can be at most 8."}}},
    {"filter_order_11",
     steps({"#6", "11"}),
     "end",
     {{12, 5, "   Input the system order n"}, {14, 5, "   The order can be at most 10."}}},
    {"filter_sampling_interval_not_positive",
     steps({"#6", "1", "0", "1", "0", "1", "#1", "0"}),
     "end",
     {{3, 5, "   Input the sampling interval T in sec."}},
     4,
     29},
    {"filter_start_frequency_not_positive",
     steps({"#6", "1", "0", "1", "0", "1", "#1", ".1", "-1"}),
     "end",
     {{3, 5, "   Input the sampling interval T in sec. .1"},
      {5, 5, "   Input the start of the first decade in rad/sec"}},
     6,
     29},
};

INSTANTIATE_TEST_SUITE_P(Utility, Refusals, testing::ValuesIn(refusal_cases),
                         [](const testing::TestParamInfo<ScreenCase>& info) {
                           return std::string(info.param.name);
                         });

// Every dialogue, run to its end along each of its ways out, comes back to the Utility menu.
struct WayOut {
  const char* name;
  std::string script;
};

void PrintTo(const WayOut& c, std::ostream* os) { *os << c.name; }

class WaysOut : public testing::TestWithParam<WayOut> {};

TEST_P(WaysOut, BackToTheUtilityMenu) {
  Result r = session::run("vlm33", GetParam().script);
  ASSERT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(inside(r.end_screen, 3), expected({3, 5, utility_title}));
  EXPECT_EQ(inside(r.end_screen, 26), expected({26, 10, item("8", "Quit")}));
}

const std::vector<WayOut> ways_out = {
    {"product", steps({"#1", "1", "1", "1", "1", "-1", "1", "#1"})},
    {"roots_without_factors", steps({"#2", "1", "1", "1", "#1", "#1"})},
    {"roots_with_factors", steps({"#2", "1", "1", "1", "#2", "#1"})},
    {"inverse_singular", steps({"#3", "0", "2", "0", "0.5", "0.5", "0", "1", "0", "#1"})},
    {"inverse_no_plot", steps({"#3", "0", "1", "0", "0.5", "0", "1", "#1", "#2"})},
    {"inverse_after_the_plot",
     steps({"#3", "0", "1", "0", "0.5", "0", "1", "#2", "#1", "#3", "1", "#1"})},
    {"linear", steps({"#4", "1", "2", "#1", "4", "#1", "#1"})},
    {"linear_singular", steps({"#4", "1", "0", "#1", "4", "#1", "#1"})},
    {"invert", steps({"#5", "1", "2", "#1", "#1"})},
    {"invert_singular", steps({"#5", "1", "0", "#1", "#1"})},
    {"eigen", steps({"#7", "1", "2", "#1", "#1"})},
    {"filter_first_menu", h_equals_1 + steps({"#4"})},
    {"filter_listing_menu", h_equals_1 + steps({"#2", "#1", "#4"})},
    {"filter_after_plot", h_equals_1 + steps({"#1", "#1", "#5"})},
    {"filter_after_data_file", h_equals_1 + steps({"#3", "out", "#1", "#5"})},
    {"filter_new_decades_then_quit", h_equals_1 + steps({"#2", "#1", "#3", "2", "3", "#4"})},
    {"filter_plot_from_the_listing_menu",
     h_equals_1 + steps({"#2", "#1", "#1", "#1", "#2", "#1", "#4"})},
};

INSTANTIATE_TEST_SUITE_P(Utility, WaysOut, testing::ValuesIn(ways_out),
                         [](const testing::TestParamInfo<WayOut>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

namespace {

// [SECTION] Data files

// The 57 frequencies of the grid for w0 = 1, as data-file numbers: 1, 1.1, ..., 2, 2.25, 2.5,
// 2.75, 3, 3.5, ..., 10, then ten times points 2 to 29.
std::vector<std::string> grid_texts() {
  std::vector<int> hundredths;
  for (int v = 100; v <= 200; v += 10) hundredths.push_back(v);
  for (int v = 225; v <= 300; v += 25) hundredths.push_back(v);
  for (int v = 350; v <= 1000; v += 50) hundredths.push_back(v);
  for (int i = 1; i <= 28; ++i) hundredths.push_back(hundredths[i] * 10);
  std::vector<std::string> out;
  for (int h : hundredths) {
    std::string s = std::to_string(h / 100);
    if (h % 100 != 0) {
      std::string frac = std::to_string(100 + h % 100).substr(1);
      if (frac.back() == '0') frac.pop_back();
      s += "." + frac;
    }
    out.push_back(s);
  }
  return out;
}

TEST(UtilityDataFile, UnitFilterWritesFiftySevenRecordsOfFourFields) {
  Result r = session::run("vlm33", h_equals_1 + steps({"#3", "out", "#1"}));
  ASSERT_EQ(r.status, 3) << r.err;
  std::string expected;
  for (const std::string& w : grid_texts()) expected += w + ",1,0,0\r\n";
  EXPECT_EQ(r.file("out.txt"), expected);
}

// Responses without a finite logarithm or magnitude: the listing, the file and a line on the
// first results screen show the numerical library's markers; the phase, undefined there, is 0
// in the listing and the file alike (not a phase of the denominator alone).
struct MarkerCase {
  const char* name;
  const char* a0;
  const char* a1;
  const char* b0;
  const char* b1;
  const char* mag_field;
  const char* dB_field;
  const char* mag_and_dB;  // the listing's two cells after the frequency (an overflow form
                           // replaces its cell's digit positions, moving what follows)
  const char* note;
};

void PrintTo(const MarkerCase& c, std::ostream* os) { *os << c.name; }

class Markers : public testing::TestWithParam<MarkerCase> {};

TEST_P(Markers, ListingFileAndNoteShowTheLimits) {
  const MarkerCase& c = GetParam();
  std::string filter = steps({"#6", "1", c.a0, c.a1, c.b0, c.b1, "#1", "1", "1", "@menu"});
  Result r = session::run("vlm33", filter + steps({"#2", "@page1", "#1", "#2", "marks", "#1"}));
  ASSERT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(inside(r.snap("menu"), 13), expected({13, 5, c.note}));
  std::string page1 = r.snap("page1");
  for (int row = 9; row <= 23; ++row) {
    std::string line = inside(page1, row);
    ASSERT_GE(line.size(), 50u) << "row " << row;
    const size_t mag_at = 12 + 13, ph_at = mag_at + std::string(c.mag_and_dB).size();
    EXPECT_EQ(line.substr(mag_at, ph_at - mag_at), c.mag_and_dB) << "row " << row;
    EXPECT_EQ(line.substr(ph_at), "     0.0000") << "row " << row;
  }
  std::vector<std::string> lines = session::lines(r.file("marks.txt"));
  ASSERT_EQ(lines.size(), 57u);
  std::vector<std::string> grid = grid_texts();
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string prefix = grid[i] + "," + c.mag_field + "," + c.dB_field + ",";
    EXPECT_EQ(lines[i].substr(0, prefix.size()), prefix) << "record " << i + 1;
    EXPECT_EQ(lines[i].substr(prefix.size()), "0") << lines[i];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Utility, Markers,
    testing::Values(
        MarkerCase{"zero_numerator", "0", "1", "0", "0", "0", "-600", "     0.0000    -600.0000  ",
                   "   Where the magnitude is zero the results show 0, -600 dB and phase 0."},
        MarkerCase{"zero_denominator", "0", "0", "0", "1", "1E+30", "600",
                   "  %1E+30     600.0000  ",
                   "   Where a pole lies on the unit circle they show 1E+30, +600 dB, phase 0."}),
    [](const testing::TestParamInfo<MarkerCase>& info) { return std::string(info.param.name); });

// The sequence of an inverse z-transform has notes of its own, on its plot's top row: its
// samples recomputed where the 32-bit sum of the terms fails (residues of 3E+38 over roots one
// unit of the last place apart, whose coefficients do not fit but whose sequence does), and the
// samples beyond the largest real of a growing term (3^k from k = 81 on).
TEST(SequenceNotes, OnThePlotOfTheSequence) {
  struct Case {
    const char* name;
    std::string script;
    const char* note;
  };
  const Case cases[] = {
      {"recomputed",
       steps({"#3", "0", "2", "0", ".5", ".50000006", "0", "3E38", "0", "#1", "#1", "1", "@plot"}),
       "Recomputed by a more accurate method: the standard one lost accuracy."},
      {"beyond_the_largest_real",
       steps({"#3", "0", "1", "0", "3", "0", "1", "#1", "#1", "#3", "1", "@plot"}),
       "The sequence overflowed the range of reals from sample k = 81 on."},
      // Coefficients and samples right: no note on the plot.
      {"none", steps({"#3", "0", "1", "0", "0.5", "0", "1", "#1", "#1", "#1", "1", "@plot"}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result r = session::run("vlm33", c.script);
    ASSERT_EQ(r.status, 3) << r.err;
    const std::string plot = r.snap("plot");
    ASSERT_FALSE(plot.empty());
    std::string top = session::text_at(plot, 1, 8);
    top = top.substr(0, top.find_last_not_of(' ') + 1);
    EXPECT_EQ(top, c.note);
  }
}

// The note goes with the response to each of its screens: above the Continue of listing page 1,
// above the menu's question under page 2, on the plot's top row and under the menu after the
// plot (its lowest item on row 21).
TEST(FilterNotes, OnEveryScreenOfTheResponse) {
  const std::string note = "Where the magnitude is zero the results show 0, -600 dB and phase 0.";
  Result r =
      session::run("vlm33", steps({"#6", "1", "0", "1", "0", "0", "#1", "1", "1", "#2", "@page1",
                                   "#1", "@page2", "#1", "@plot", "#1", "@after", "#5"}));
  ASSERT_EQ(r.status, 3) << r.err;
  const std::string page1 = r.snap("page1"), page2 = r.snap("page2");
  EXPECT_EQ(inside(page1, 26), expected({26, 8, note}));
  EXPECT_EQ(inside(page1, 28), expected(continue_row(28)));
  EXPECT_EQ(inside(page2, 24), "");
  EXPECT_EQ(inside(page2, 25), expected({25, 8, note}));
  EXPECT_EQ(
      inside(page2, 26),
      expected({26, 5, "   Do you want to see a plot, change decades, write data file or quit?"}));
  EXPECT_EQ(session::text_at(r.snap("plot"), 1, 8), note);
  const std::string after = r.snap("after");
  EXPECT_EQ(inside(after, 21), expected({21, 8, item("5", "Quit")}));
  EXPECT_EQ(inside(after, 23), expected({23, 8, note}));
}

// [SECTION] Agreement with double-precision references
//
// Scale-free score: the largest error over the reference's largest magnitude, in units of
// the 32-bit machine epsilon, against one threshold for every result below. What it leaves
// room for: the 7-digit screen and file forms (about 4), the 1/16384 floor of the frequency
// tables (up to about 260 at the magnitudes used), the sampled partial-fraction system (up to
// about 700 here) and the root finder, which accepts a root after a Newton step shorter than
// 1E-4 R and deflates with the estimate before that step (about 3300 for degree 10). A wrong
// root, coefficient, gain or branch scores far above it.
constexpr double max_score = 5000.0;

double score(double error, double scale) { return error / (scale * eps32); }

struct Complex {
  double re;
  double im;
};

// Largest distance between each reference root and a distinct computed one, the nearest
// still free; fails when the counts differ.
double root_set_error(std::vector<Complex> got, const std::vector<Complex>& want) {
  EXPECT_EQ(got.size(), want.size());
  double worst = 0;
  for (const Complex& w : want) {
    size_t best = 0;
    double best_d = INFINITY;
    for (size_t i = 0; i < got.size(); ++i) {
      double d = std::hypot(got[i].re - w.re, got[i].im - w.im);
      if (d < best_d) {
        best_d = d;
        best = i;
      }
    }
    if (got.empty()) return INFINITY;
    worst = std::max(worst, best_d);
    got.erase(got.begin() + static_cast<long>(best));
  }
  return worst;
}

double largest_magnitude(const std::vector<Complex>& v) {
  double m = 0;
  for (const Complex& c : v) m = std::max(m, std::hypot(c.re, c.im));
  return m;
}

const reference::RootCase& root_case(const std::string& name) {
  for (const reference::RootCase& c : reference::root_cases)
    if (name == c.name) return c;
  ADD_FAILURE() << "no reference case " << name;
  return reference::root_cases[0];
}

class ReferenceRoots : public testing::TestWithParam<const char*> {};

TEST_P(ReferenceRoots, RootsOnTheScreenMatchTheReference) {
  const reference::RootCase& c = root_case(GetParam());
  std::vector<std::string> s = {"#2", std::to_string(c.n)};
  for (int i = 0; i <= c.n; ++i) s.push_back(typed(c.a[i]));
  std::string script;
  for (const std::string& step : s) script += steps({step});
  Result r = session::run("vlm33", script + steps({"@roots"}));
  ASSERT_EQ(r.status, 3) << r.err;
  std::string screen = r.snap("roots");
  std::vector<Complex> got, want;
  for (int k = 1; k <= c.n; ++k) {
    std::vector<double> v = numbers_in(inside(screen, 4 + k));
    ASSERT_EQ(v.size(), 4u) << inside(screen, 4 + k);
    got.push_back({v[1], v[3]});
    want.push_back({c.re[k - 1], c.im[k - 1]});
  }
  double s_roots = score(root_set_error(got, want), largest_magnitude(want));
  RecordProperty("score", std::to_string(s_roots));
  EXPECT_LT(s_roots, max_score);
  // The root finder's values lie beyond the tolerance (its stopping rule leaves 1E-4 of R):
  // the accurate ones are shown, with the note.
  EXPECT_EQ(inside(screen, 6 + c.n),
            "     Recomputed by a more accurate method: the standard one lost accuracy.");
}

INSTANTIATE_TEST_SUITE_P(Utility, ReferenceRoots,
                         testing::Values("degree 5, two complex pairs",
                                         "degree 10, closed-loop poles"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.index == 0 ? "degree_5" : "degree_10");
                         });

TEST(UtilityReference, EigenvaluesOfAFourByFourMatrix) {
  const reference::EigenCase* c = nullptr;
  for (const reference::EigenCase& e : reference::eigen_cases)
    if (std::string(e.name) == "4x4, discrete plant with two complex pairs") c = &e;
  ASSERT_NE(c, nullptr);
  std::string script = steps({"#7", "4"});
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) script += steps({typed(c->A[i][j])});
  Result r = session::run("vlm33", script + steps({"#1", "@eigen"}));
  ASSERT_EQ(r.status, 3) << r.err;
  std::string screen = r.snap("eigen");
  std::vector<Complex> got, want;
  for (int i = 1; i <= 4; ++i) {
    std::string row = inside(screen, 4 + i);
    std::vector<double> v = numbers_in(row);
    ASSERT_GE(v.size(), 2u) << row;
    bool complex = row.find(" + j ") != std::string::npos;
    got.push_back({v[1], complex ? v[2] : 0.0});
    want.push_back({c->re[i - 1], c->im[i - 1]});
  }
  double s_eigen = score(root_set_error(got, want), largest_magnitude(want));
  RecordProperty("score", std::to_string(s_eigen));
  EXPECT_LT(s_eigen, max_score);
}

TEST(UtilityReference, SecondOrderFilterResponseInTheDataFile) {
  const reference::FreqCase& c = reference::freq_cases[0];
  ASSERT_EQ(c.n, 2);
  std::string script = steps({"#6", "2"});
  for (int i = 0; i <= 2; ++i) script += steps({typed(c.a[i])});
  for (int i = 0; i <= 2; ++i) script += steps({typed(c.b[i])});
  script += steps({"#1", typed(c.T), typed(c.w0), "#3", "second", "#1"});
  Result r = session::run("vlm33", script);
  ASSERT_EQ(r.status, 3) << r.err;
  std::vector<std::string> lines = session::lines(r.file("second.txt"));
  ASSERT_EQ(lines.size(), 57u);
  // The reference was made with the gain K; the utility's gain is 1.
  double mag_scale = 0, mag_error = 0, ph_error = 0, dB_error = 0;
  for (int i = 0; i < 57; ++i) {
    std::vector<double> v = numbers_in(lines[i]);
    ASSERT_EQ(v.size(), 4u) << lines[i];
    double mag = c.mag[i] / c.K;
    mag_scale = std::max(mag_scale, mag);
    mag_error = std::max(mag_error, std::fabs(v[1] - mag));
    dB_error = std::max(dB_error, std::fabs(v[2] - 20.0 * std::log10(mag)));
    double d = std::remainder(v[3] - c.ph[i], 360.0);
    ph_error = std::max(ph_error, std::fabs(d));
  }
  double s_mag = score(mag_error, mag_scale), s_ph = score(ph_error, 180.0);
  double s_dB =
      score(dB_error, 20.0 * std::log10(mag_scale) > 1 ? 20.0 * std::log10(mag_scale) : 1.0);
  RecordProperty("score_mag", std::to_string(s_mag));
  RecordProperty("score_phase", std::to_string(s_ph));
  RecordProperty("score_dB", std::to_string(s_dB));
  EXPECT_LT(s_mag, max_score);
  EXPECT_LT(s_ph, max_score);
  EXPECT_LT(s_dB, max_score);
}

// The sequence written on the equation screen, evaluated in double precision at k = 0..90.
std::vector<double> sequence_from_equation(const std::string& screen, int lines) {
  std::vector<double> f(91, 0.0);
  for (int l = 0; l < lines; ++l) {
    std::string term = inside(screen, 2 * l + 5).substr(17);
    std::vector<double> v = numbers_in(term);
    EXPECT_FALSE(v.empty()) << term;
    if (v.empty()) continue;
    for (int k = 0; k <= 90; ++k) {
      double value;
      if (term.find("*delta(k)") != std::string::npos) {
        value = k == 0 ? v[0] : 0.0;
      } else if (term.find("*(k^") != std::string::npos) {
        value = v[0] * (v[1] == 0 ? 1.0 : std::pow(k, v[1]));
      } else if (term.find("^k)*cos(") != std::string::npos) {
        value = v[0] * std::pow(v[1], k) * std::cos(v[2] * k);
      } else if (term.find("^k)*sin(") != std::string::npos) {
        value = v[0] * std::pow(v[1], k) * std::sin(v[2] * k);
      } else {
        value = v[0] * std::pow(v[1], k);
      }
      f[k] += value;
    }
  }
  return f;
}

}  // namespace

namespace reference {
void PrintTo(const InverseZCase& c, std::ostream* os) { *os << c.name; }
}  // namespace reference

namespace {

class ReferenceInverseZ : public testing::TestWithParam<reference::InverseZCase> {};

TEST_P(ReferenceInverseZ, SequenceMatchesTheDirectExpansion) {
  const reference::InverseZCase& c = GetParam();
  int M = c.n0 + c.n1 + 2 * c.n2;
  std::vector<std::string> s = {"#3", std::to_string(c.n0), std::to_string(c.n1),
                                std::to_string(c.n2)};
  for (int i = 0; i < c.n1; ++i) s.push_back(typed(c.b[i]));
  for (int i = 0; i < c.n2; ++i) {
    s.push_back(typed(c.c[i]));
    s.push_back(typed(c.d[i]));
  }
  for (int i = 0; i <= M; ++i) s.push_back(typed(c.h[i]));
  std::string script;
  for (const std::string& step : s) script += steps({step});
  script += steps({"#1", "@equation", "#1", "#3", "1", "@plot"});
  Result r = session::run("vlm33", script);
  ASSERT_EQ(r.status, 3) << r.err;

  int N = M + (c.h[0] != 0 ? 1 : 0);
  std::vector<double> f = sequence_from_equation(r.snap("equation"), N);
  double scale = 0, error = 0;
  for (int k = 0; k <= 90; ++k) {
    scale = std::max(scale, std::fabs(c.f[k]));
    error = std::max(error, std::fabs(f[k] - c.f[k]));
  }
  double s_equation = score(error, scale);
  RecordProperty("score_equation", std::to_string(s_equation));
  EXPECT_LT(s_equation, max_score);

  // The plot's header: the extremes and the final value of the sequence the program computed.
  std::string plot = r.snap("plot");
  double f_max = *std::max_element(c.f, c.f + 91), f_min = *std::min_element(c.f, c.f + 91);
  double header_error = std::max({std::fabs(number_after(plot, "Max Value=") - f_max),
                                  std::fabs(number_after(plot, "Min Value=") - f_min),
                                  std::fabs(number_after(plot, "Final Value=") - c.f[90])});
  double s_plot = score(header_error, scale);
  RecordProperty("score_plot", std::to_string(s_plot));
  EXPECT_LT(s_plot, max_score);
}

INSTANTIATE_TEST_SUITE_P(Utility, ReferenceInverseZ, testing::ValuesIn(reference::inverse_z_cases),
                         [](const testing::TestParamInfo<reference::InverseZCase>& info) {
                           return "case_" + std::to_string(info.index);
                         });

}  // namespace

namespace {

// [SECTION] Inverse z-transform: the plotted sequence and the angles of the quadratic terms

// The plot's header tells the extremes (the last sample wins among equal ones), the sample
// where each lies and the final value f(P).
struct SequenceCase {
  const char* name;
  std::string factors_and_numerator;  // from the Utility menu to the equation question
  const char* points_key;             // "1", "2", "3": 30, 60, 90 points
  double max_value;
  int max_at;
  double min_value;
  int min_at;
  double final_value;
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class InverseSequences : public testing::TestWithParam<SequenceCase> {};

TEST_P(InverseSequences, PlotHeaderShowsTheSequence) {
  const SequenceCase& c = GetParam();
  Result r =
      session::run("vlm33", c.factors_and_numerator +
                                steps({"#2", "#1", std::string("#") + c.points_key, "1", "@plot"}));
  ASSERT_EQ(r.status, 3) << r.err;
  std::string plot = r.snap("plot");
  EXPECT_DOUBLE_EQ(number_after(plot, "Max Value="), c.max_value);
  EXPECT_EQ(number_after(plot, "Tmx="), c.max_at);
  EXPECT_NEAR(number_after(plot, "Min Value="), c.min_value, 1e-6 * std::fabs(c.min_value));
  EXPECT_EQ(number_after(plot, "Tmn="), c.min_at);
  EXPECT_NEAR(number_after(plot, "Final Value="), c.final_value, 1e-6 * std::fabs(c.final_value));
}

INSTANTIATE_TEST_SUITE_P(
    Utility, InverseSequences,
    testing::Values(
        // z/(z - 0.5): 1, .5, .25, ... down to .5^30.
        SequenceCase{"halving", steps({"#3", "0", "1", "0", "0.5", "0", "1"}), "1", 1, 0,
                     std::pow(0.5, 30), 30, std::pow(0.5, 30)},
        // z/(z - 1): the constant 1 over 60 points.
        SequenceCase{"step", steps({"#3", "1", "0", "0", "0", "1"}), "2", 1, 60, 1, 60, 1},
        // F(z) = 1: 1 at k = 0, then 0 up to k = 90.
        SequenceCase{"delta", steps({"#3", "0", "0", "0", "1"}), "3", 1, 0, 0, 90, 0}),
    [](const testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

// theta is the angle in (0, pi) whose cosine is c/(2 sqrt(d)); the base of the powers is sqrt(d).
struct AngleCase {
  const char* name;
  const char* c;
  const char* d;
  const char* cosine_term;  // what follows the coefficient on the first term's row
};

void PrintTo(const AngleCase& c, std::ostream* os) { *os << c.name; }

class QuadraticAngles : public testing::TestWithParam<AngleCase> {};

TEST_P(QuadraticAngles, CosineTermShowsRadiusAndAngle) {
  const AngleCase& c = GetParam();
  Result r = session::run("vlm33",
                          steps({"#3", "0", "0", "1", c.c, c.d, "0", "1", "0", "#1", "@equation"}));
  ASSERT_EQ(r.status, 3) << r.err;
  std::string row = inside(r.snap("equation"), 5);
  size_t at = row.find("*(");
  ASSERT_NE(at, std::string::npos) << row;
  EXPECT_EQ(row.substr(at), c.cosine_term);
}

INSTANTIATE_TEST_SUITE_P(
    Utility, QuadraticAngles,
    testing::Values(AngleCase{"on_the_circle_at_a_quarter_turn", "0", "1",
                              "*( 1 ^k)*cos( 1.570796 *k) +"},
                    AngleCase{"c_negative_gives_an_angle_above_half_pi", "-1", "1",
                              "*( 1 ^k)*cos( 2.094395 *k) +"},
                    AngleCase{"inside_the_circle", "0.5", "0.25", "*( .5 ^k)*cos( 1.047198 *k) +"}),
    [](const testing::TestParamInfo<AngleCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// [SECTION] The accuracy check: accurate values with their note, and the digits that stand
//
// Where the 32-bit route is wrong, a result screen shows the accurate values (to the seven
// digits of the free format) and a note under them, above the Continue or the question (which
// moves down where the note takes its row); where it is right, the screen keeps its digits and
// shows no note. The fixtures are those of the numeric
// tests (accuracy_reference.h and partial_fraction_reference.h, made with GNU Octave) or
// values exact by construction.

const char* const recomputed_note =
    "Recomputed by a more accurate method: the standard one lost accuracy.";
std::string nearly_singular_note(const char* condition) {
  return std::string("Nearly singular matrix, condition ") + condition +
         ": recomputed more accurately.";
}

enum class Listing { roots, eigenvalues, solution, inverse, expansion };

struct CheckedCase {
  std::string name;
  std::string script;  // from the Utility menu to the result screen, snapped as "result"
  Listing listing;
  std::vector<Complex> want;  // in the order listed (any order for roots and eigenvalues)
  int note_row;
  std::string note;
  Row fixed;  // what follows the note: the question or the Continue
};

void PrintTo(const CheckedCase& c, std::ostream* os) { *os << c.name; }

// The values of a result screen in the order listed: rows 5, 6, ... (the terms of an
// expansion on every other row, each value the coefficient before its term).
std::vector<Complex> shown_values(const std::string& screen, Listing listing, int count) {
  std::vector<Complex> got;
  for (int i = 1; i <= count; ++i) {
    const std::string row = inside(screen, listing == Listing::expansion ? 2 * i + 3 : 4 + i);
    std::vector<double> v;
    switch (listing) {
      case Listing::roots: v = session::values_after_equals(row); break;
      case Listing::eigenvalues: {
        v = numbers_in(row);  // the index, then the real part and the imaginary part
        const bool complex = row.find(" + j ") != std::string::npos;
        v = {v.size() > 1 ? v[1] : NAN, complex && v.size() > 2 ? v[2] : 0.0};
        break;
      }
      case Listing::solution:
      case Listing::inverse: v = session::values_after_equals(row); break;
      case Listing::expansion: v = numbers_in(row.substr(17)); break;
    }
    EXPECT_FALSE(v.empty()) << row;
    got.push_back({v.empty() ? NAN : v[0], listing == Listing::roots && v.size() > 1 ? v[1]
                                           : listing == Listing::eigenvalues         ? v[1]
                                                                                     : 0.0});
  }
  return got;
}

// Each wanted value has its own shown value within the seven digits of the free format
// (1E-6 of its size; 1E-9 of the largest for values near 0).
void expect_shown(std::vector<Complex> got, const std::vector<Complex>& want, bool any_order) {
  ASSERT_EQ(got.size(), want.size());
  const double largest = largest_magnitude(want);
  for (size_t w = 0; w < want.size(); ++w) {
    size_t best = any_order ? 0 : w;
    auto distance = [&](size_t i) {
      return std::hypot(got[i].re - want[w].re, got[i].im - want[w].im);
    };
    if (any_order) {
      for (size_t i = 1; i < got.size(); ++i)
        if (distance(i) < distance(best)) best = i;
    }
    const double tolerance = 1E-6 * std::hypot(want[w].re, want[w].im) + 1E-9 * largest;
    EXPECT_LE(distance(best), tolerance)
        << "value " << w + 1 << ": " << want[w].re << " + j " << want[w].im << ", shown "
        << got[best].re << " + j " << got[best].im;
    if (any_order) got[best] = {INFINITY, INFINITY};
  }
}

// The fixture's root cases whose 32-bit roots lie within the tolerance of the list's scale
// (the wide-range ones: a small root's error is small against the largest): they stand.
bool roots_within_tolerance(const std::string& name) {
  return name.rfind("z^2 + 1000 z", 0) == 0 || name.rfind("wide range", 0) == 0;
}

std::vector<CheckedCase> checked_cases() {
  std::vector<CheckedCase> cases;
  for (const auto& c : accuracy_reference::recomputed_roots) {
    if (roots_within_tolerance(c.name)) continue;
    std::string script = steps({"#2", std::to_string(c.n)});
    std::vector<Complex> want;
    for (int i = 0; i <= c.n; ++i) script += steps({typed(c.a[i])});
    for (int k = 0; k < c.n; ++k) want.push_back({c.re[k], c.im[k]});
    cases.push_back({std::string("roots: ") + c.name,
                     script + steps({"@result"}),
                     Listing::roots,
                     want,
                     6 + c.n,
                     recomputed_note,
                     {8 + c.n, 5, "   Do you want the the polynomial factors?"}});
  }
  for (const auto& c : accuracy_reference::recomputed_eigenvalues) {
    std::string script = steps({"#7", std::to_string(c.n)});
    std::vector<Complex> want;
    for (int i = 0; i < c.n; ++i)
      for (int j = 0; j < c.n; ++j) script += steps({typed(c.A[i][j])});
    for (int k = 0; k < c.n; ++k) want.push_back({c.re[k], c.im[k]});
    // The check listing of order 7 takes three pages.
    cases.push_back({std::string("eigenvalues: ") + c.name,
                     script + steps({"#1", "#1", "#1", "@result"}), Listing::eigenvalues, want,
                     6 + c.n, recomputed_note, continue_row(8 + c.n)});
  }
  // Far from normal (non_normal_reference.h): the deadbeat loop of order 3 and the placement of
  // order 5 (a double pole) shown with their exact eigenvalues and the note.
  for (const non_normal::Case* c : {&non_normal::deadbeat_3, &non_normal::undetermined_5}) {
    std::string script = steps({"#7", std::to_string(c->n)});
    std::vector<Complex> want;
    for (int i = 0; i < c->n; ++i)
      for (int j = 0; j < c->n; ++j) script += steps({typed(c->A[i][j])});
    for (int k = 0; k < c->n; ++k) want.push_back({c->re[k], c->im[k]});
    const std::string pages = c->n > 4 ? steps({"#1", "#1"}) : steps({"#1"});
    cases.push_back({std::string("eigenvalues: ") + c->name, script + pages + steps({"@result"}),
                     Listing::eigenvalues, want, 6 + c->n, recomputed_note,
                     continue_row(8 + c->n)});
  }
  // (z - 1E4)^8: the root finder does not converge and shows a ring of radius 5E+04.
  cases.push_back({"eigenvalues: 1E4 times the identity of order 8",
                   eigen_scaled_identity("1E4") + steps({"#1", "#1", "#1", "#1", "@result"}),
                   Listing::eigenvalues, std::vector<Complex>(8, {1E4, 0}), 14, recomputed_note,
                   continue_row(16)});
  // The characteristic polynomial overflows: the 32-bit route gives no values at all.
  cases.push_back({"eigenvalues: diag(1E30, 1E30)",
                   steps({"#7", "2", "1E30", "0", "0", "1E30", "#1", "@result"}),
                   Listing::eigenvalues,
                   {{1E30, 0}, {1E30, 0}},
                   8,
                   recomputed_note,
                   continue_row(10)});

  // The inverse of rows equal to 1E-07 is exact in 32-bit (integers below 2^24): nearly
  // singular, and shown without a note.
  // (Case 1, rows equal to 1E-07, is nearly singular but exact in 32-bit: among the digits
  // that stand below.)
  const char* conditions[] = {"1.1E+07", nullptr, "2.7E+08", nullptr};
  for (int s = 0; s < 4; ++s) {
    if (s == 1) continue;
    const auto& c = accuracy_reference::linear_systems[s];
    std::string matrix;
    for (int i = 0; i < c.n; ++i)
      for (int j = 0; j < c.n; ++j) matrix += steps({typed(c.A[i][j])});
    const std::string note = conditions[s] ? nearly_singular_note(conditions[s]) : recomputed_note;
    if (s != 1) {
      std::string rhs;
      std::vector<Complex> want;
      for (int i = 0; i < c.n; ++i) {
        rhs += steps({typed(c.y[i])});
        want.push_back({c.x[i], 0});
      }
      // Order 6: the check listing takes two pages.
      const std::string pages = c.n > 4 ? steps({"#1", "#1"}) : steps({"#1"});
      cases.push_back(
          {std::string("solution: ") + c.name,
           steps({"#4", std::to_string(c.n)}) + matrix + pages + rhs + steps({"#1", "@result"}),
           Listing::solution, want, 6 + c.n, note, continue_row(8 + c.n)});
    } else {
      std::vector<Complex> want;
      for (int i = 0; i < c.n; ++i)
        for (int j = 0; j < c.n; ++j) want.push_back({c.inverse[i][j], 0});
      cases.push_back({std::string("inverse: ") + c.name,
                       steps({"#5", std::to_string(c.n)}) + matrix + steps({"#1", "@result"}),
                       Listing::inverse, want, c.n * c.n + 6, note, continue_row(c.n * c.n + 8)});
    }
  }

  auto expansion_case = [&](const std::string& name, const std::string& script, int N,
                            std::vector<Complex> want) {
    cases.push_back({"expansion: " + name,
                     script + steps({"#1", "@result"}),
                     Listing::expansion,
                     want,
                     2 * N + 5,
                     recomputed_note,
                     {2 * N + 7, 5, "   Do you want a plot of the inverse sequence?"}});
  };
  for (const auto& c : partial_fraction_reference::recomputed) {
    std::string script =
        steps({"#3", std::to_string(c.n0), std::to_string(c.n1), std::to_string(c.n2)});
    for (int i = 0; i < c.n1; ++i) script += steps({typed(c.b[i])});
    for (int i = 0; i < c.n2; ++i) script += steps({typed(c.c[i]), typed(c.d[i])});
    const int M = c.n0 + c.n1 + 2 * c.n2;
    for (int i = 0; i <= M; ++i) script += steps({typed(c.h[i])});
    const int N = M + (c.h[0] != 0 ? 1 : 0);
    // The equation lists the delta term first, the others in the order of the coefficients.
    std::vector<Complex> want;
    if (N > M) want.push_back({c.x[N - 1], 0});
    for (int j = 0; j < M; ++j) want.push_back({c.x[j], 0});
    expansion_case(c.name, script, N, want);
  }
  return cases;
}

class CheckedScreens : public testing::TestWithParam<CheckedCase> {};

TEST_P(CheckedScreens, AccurateValuesAndTheNoteOnAFreeRow) {
  const CheckedCase& c = GetParam();
  Result r = session::run("vlm33", c.script);
  ASSERT_EQ(r.status, 3) << r.err;
  const std::string screen = r.snap("result");
  ASSERT_FALSE(screen.empty());
  const bool any_order = c.listing == Listing::roots || c.listing == Listing::eigenvalues;
  expect_shown(shown_values(screen, c.listing, static_cast<int>(c.want.size())), c.want, any_order);
  EXPECT_EQ(inside(screen, c.note_row), expected({c.note_row, 8, c.note}));
  EXPECT_EQ(inside(screen, c.fixed.row), expected(c.fixed));
  // Nothing else stands below the note (or, where the note stands above a question, below the
  // question's Yes/No).
  expect_blank(screen, c.fixed.row > c.note_row ? c.fixed.row + 4 : c.note_row + 1, 29, c.name);
}

INSTANTIATE_TEST_SUITE_P(Utility, CheckedScreens, testing::ValuesIn(checked_cases()),
                         [](const testing::TestParamInfo<CheckedCase>& info) {
                           std::string name = info.param.name.substr(0, info.param.name.find(':'));
                           return name + "_" + std::to_string(info.index);
                         });

// The documented examples and well-conditioned cases: the 32-bit digits stand, and the row
// below the Continue or the question's Yes/No stays empty (a note would have moved them there).
class KeptDigits : public testing::TestWithParam<ScreenCase> {};

TEST_P(KeptDigits, The32BitDigitsStandWithoutANote) { session::check_screen(GetParam(), "vlm33"); }

INSTANTIATE_TEST_SUITE_P(
    Utility, KeptDigits,
    testing::Values(
        ScreenCase{"roots_z3_minus_z",
                   steps({"#2", "3", "0", "-1", "0", "1", "@result"}),
                   "result",
                   {{5, 5, "     Re( 1 )=-1    Im( 1 )= 0"},
                    {6, 5, "     Re( 2 )= 1    Im( 2 )= 0"},
                    {7, 5, "     Re( 3 )= 0    Im( 3 )= 0"}},
                   9,
                   9},
        ScreenCase{"factors_of_2z3_plus_2z",
                   steps({"#2", "3", "0", "2", "0", "2", "#2", "@result"}),
                   "result",
                   {{5, 5, "   (z^2 -  0 *z +  1 )"},
                    {6, 5, "   (z -  0 )"},
                    {8, 5, "   with a constant factor of  2"}},
                   12,
                   12},
        ScreenCase{"roots_of_a_quartic_with_a_pair",
                   steps({"#2", "4", "-.1015625", "-.015625", "1.0625", "-1.75", "1", "@result"}),
                   "result",
                   {{5, 5, "     Re( 1 )= .75    Im( 1 )=-.5000001"},
                    {6, 5, "     Re( 2 )= .75    Im( 2 )= .5000001"},
                    {7, 5, "     Re( 3 )= .5    Im( 3 )= 0"},
                    {8, 5, "     Re( 4 )=-.25    Im( 4 )= 0"}},
                   10,
                   10},
        ScreenCase{"eigenvalues_of_the_companion_matrix",
                   steps({"#7", "2", "0", "1", "-2", "-3", "#1", "@result"}),
                   "result",
                   {{5, 3, "          lambda( 1 ) = -2"}, {6, 3, "          lambda( 2 ) = -1"}},
                   10,
                   10},
        ScreenCase{"eigenvalues_plus_minus_j",
                   steps({"#7", "2", "0", "-1", "1", "0", "#1", "@result"}),
                   "result",
                   {{5, 3, "          lambda( 1 ) =  0  + j -1"},
                    {6, 3, "          lambda( 2 ) =  0  + j  1"}},
                   10,
                   10},
        ScreenCase{"eigenvalues_of_a_3x3",
                   steps({"#7", "3", ".5", ".1", "0", ".2", "-.3", ".1", "0", ".4", ".2", "#1",
                          "@result"}),
                   "result",
                   {{5, 3, "          lambda( 1 ) =  .261926"},
                    {6, 3, "          lambda( 2 ) =  .5283096"},
                    {7, 3, "          lambda( 3 ) = -.3902356"}},
                   11,
                   11},
        ScreenCase{"solution_of_the_2x2",
                   steps({"#4", "2", "2", "1", "1", "3", "#1", "3", "5", "#1", "@result"}),
                   "result",
                   {{5, 5, "          x( 1 )= .8"}, {6, 5, "          x( 2 )= 1.4"}},
                   10,
                   10},
        ScreenCase{"solution_of_a_3x3",
                   steps({"#4", "3", "4", "1", "0", "1", "3", "1", "0", "1", "2", "#1", "1", "2",
                          "3", "#1", "@result"}),
                   "result",
                   {{5, 5, "          x( 1 )= .2222222"},
                    {6, 5, "          x( 2 )= .1111111"},
                    {7, 5, "          x( 3 )= 1.444445"}},
                   11,
                   11},
        ScreenCase{"inverse_of_the_exchange",
                   steps({"#5", "2", "0", "1", "1", "0", "#1", "@result"}),
                   "result",
                   {{5, 5, "          Ainv( 1 , 1 ) =  0"},
                    {6, 5, "          Ainv( 1 , 2 ) =  1"},
                    {7, 5, "          Ainv( 2 , 1 ) =  1"},
                    {8, 5, "          Ainv( 2 , 2 ) =  0"}},
                   12,
                   12},
        // Rows equal to 1E-07: nearly singular (condition 3.4E+07), but Gauss-Jordan in 32-bit
        // gives the integers of its inverse exactly.
        ScreenCase{"inverse_nearly_singular_but_exact",
                   steps({"#5", "2", "1", "1", "1", "1.00000012", "#1", "@result"}),
                   "result",
                   {{5, 5, "          Ainv( 1 , 1 ) =  8388609"},
                    {6, 5, "          Ainv( 1 , 2 ) = -8388608"},
                    {7, 5, "          Ainv( 2 , 1 ) = -8388608"},
                    {8, 5, "          Ainv( 2 , 2 ) =  8388608"},
                    continue_row(10)},
                   12,
                   12},
        ScreenCase{"inverse_of_order_1",
                   steps({"#5", "1", "4", "#1", "@result"}),
                   "result",
                   {{5, 5, "          Ainv( 1 , 1 ) =  .25"}},
                   9,
                   9},
        ScreenCase{"inverse_of_a_3x3",
                   steps({"#5", "3", "4", "1", "0", "1", "3", "1", "0", "1", "2", "#1", "@result"}),
                   "result",
                   {{5, 5, "          Ainv( 1 , 1 ) =  .2777778"},
                    {7, 5, "          Ainv( 1 , 3 ) =  5.555556E-02"},
                    {13, 5, "          Ainv( 3 , 3 ) =  .6111111"}},
                   17,
                   17},
        ScreenCase{"expansion_of_z_over_z_minus_half",
                   steps({"#3", "0", "1", "0", "0.5", "0", "1", "#1", "@result"}),
                   "result",
                   {{5, 5, "      f(k*T) =  1 ( .5 ^k) +"}},
                   11,
                   11},
        ScreenCase{"expansion_of_the_step",
                   steps({"#3", "1", "0", "0", "0", "1", "#1", "@result"}),
                   "result",
                   {{5, 5, "      f(k*T) =  1 *(k^ 0 ) +"}},
                   11,
                   11},
        ScreenCase{"expansion_of_F_equal_to_1",
                   steps({"#3", "0", "0", "0", "1", "#1", "@result"}),
                   "result",
                   {{5, 5, "      f(k*T) =  1 *delta(k) +"}},
                   11,
                   11},
        ScreenCase{"expansion_of_z_over_z2_plus_1",
                   steps({"#3", "0", "0", "1", "0", "1", "0", "1", "0", "#1", "@result"}),
                   "result",
                   {{5, 5, "      f(k*T) =  0 *( 1 ^k)*cos( 1.570796 *k) +"},
                    {7, 20, " 1 *( 1 ^k)*sin( 1.570796 *k) +"}},
                   13,
                   13},
        // z/((z - 1)(z - .5)(z - .25)) = 8/3 - 8 (.5^k) + 16/3 (.25^k): 5.3334 for 16/3 is
        // within 1E-05 of the largest coefficient, 8, and stands.
        ScreenCase{"expansion_within_the_tolerance",
                   steps({"#3", "1", "2", "0", ".5", ".25", "0", "1", "0", "0", "#1", "@result"}),
                   "result",
                   {{5, 5, "      f(k*T) =  2.666668 *(k^ 0 ) +"},
                    {7, 20, "-8.000054 ( .5 ^k) +"},
                    {9, 20, " 5.3334 ( .25 ^k) +"}},
                   15,
                   15},
        // (z + .5)/(z - .5) = -1 + 2 z/(z - .5), to the rounding of the sampled system.
        ScreenCase{
            "expansion_with_a_delta_term",
            steps({"#3", "0", "1", "0", ".5", ".5", "1", "#1", "@result"}),
            "result",
            {{5, 5, "      f(k*T) = -.9999982 *delta(k) +"}, {7, 20, " 1.999999 ( .5 ^k) +"}},
            13,
            13}),
    [](const testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

}  // namespace
