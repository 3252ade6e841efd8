// svdesign_sessions.cpp - the state-variable program run headless: the screens of the
// discretisation, direct entry, pole placement, linear-quadratic and simulation segments
// with their rows, refusals and paging, the data files, and agreement with the
// double-precision reference of tests/sessions/svdesign/reference.txt.
//
// Rows are compared as session::Row says: over the inside of the frame, blanks up to their
// column; a part of a row (a menu item) by its own cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../numeric/non_normal_reference.h"
#include "support/session.h"
#include "support/test_support.h"

namespace {

using session::answers;
using session::key;
using session::keys;
using session::number_after;
using session::part;
using session::records;
using session::rest;
using session::Result;
using session::ScreenCase;
using session::snap;
using Values = std::vector<std::string>;

// [SECTION] Script pieces

// n*n values A(i, j) = i + j/10 typed row by row ("1.1", "1.2", ...).
Values indexed(int n) {
  // Values come out in row order, the order the entry pages ask for them: indexed(2) is 1.1, 1.2,
  // 2.1, 2.2. A value names its own place, so a row of a paged screen tells which element it
  // holds: the 19th value of indexed(5) has index 18, that is row 18/5 + 1 = 4 and column 18%5 + 1
  // = 4, "4.4". Orders stay below 10, since column 10 would give "1.10", the same number as "1.1".
  Values v;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) v.push_back(std::to_string(i) + "." + std::to_string(j));
  }
  return v;
}
// n*n values of a diagonal matrix with d on the diagonal (empty lines elsewhere give 0).
Values diagonal(int n, const std::string& d) {
  // diagonal(2, "1") is "1", "", "", "1". The empty strings still count as answers, because the
  // program asks for n*n elements; leaving them out would shift the answers that follow onto the
  // wrong questions.
  Values v;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) v.push_back(i == j ? d : "");
  }
  return v;
}
// The parentheses pick the vector constructor that makes count copies; a count of 0 gives an empty
// list, which types nothing.
Values repeat(int count, const std::string& value) { return Values(count, value); }

// Key 2 up to the open-loop poles question (not answered): order, T, A with its check
// pages (Continue after each full page and at the end), No, b, No.
std::string model_to_poles(int n, const std::string& T, const Values& A, const Values& b) {
  // A check page holds 19 elements and the last page has a Continue too, hence n*n/19 + 1 keys:
  // one for n = 1 to 4, two for n = 5 (19 + 6 elements), four for n = 8. The "1" after them is
  // "No" to correcting A, and the "1" after b is "No" to correcting b. One key too many or too few
  // here would be taken by the next question, and the rest of the script would run out of step.
  return key("2") + answers({std::to_string(n), T}) + answers(A) + keys(n * n / 19 + 1, "1") +
         key("1") + answers(b) + key("1");
}
// The model, then "No" to the open-loop poles: back at the menu.
std::string model(int n, const std::string& T, const Values& A, const Values& b) {
  // At the poles question "2" means "No"; scripts that want the poles screen take model_to_poles
  // and add key "1" instead.
  return model_to_poles(n, T, A, b) + key("2");
}
// Key 1 up to the A pages: order, F with its check pages, No, g, No, T, P.
std::string discretise_to_A(int n, const Values& F, const Values& g, const std::string& T,
                            const std::string& P) {
  // The check of F differs from that of A in direct entry: its last page shows the correction
  // question straight away, without a Continue, so the count is n*n/19 with no 1 added. That is no
  // key for n up to 4, one for n = 5 and three for n = 8. The next two "1" keys say "No" to
  // correcting F and g, and T and P (the number of terms) bring up the first page of A.
  return key("1") + answers({std::to_string(n)}) + answers(F) + keys(n * n / 19, "1") + key("1") +
         answers(g) + key("1") + answers({T, P});
}
// State feedback design (type 1) or observer design (2, 3 with the row c), ending at the
// gain screen's question, not answered.
std::string design_to_gains(int type, const Values& c, const Values& d) {
  // Must start at the main menu with a model loaded. The type is also the digit of the design
  // menu: 1 state feedback, 2 prediction observer, 3 current observer.
  std::string s = key("3") + key(std::to_string(type));
  // State feedback has no question about an output row, so c is left untyped for type 1 and
  // callers pass an empty list. For the observers the "1" is "No" to correcting c.
  if (type != 1) s += answers(c) + key("1");
  // d goes in from d(0) upwards without the leading 1: {".45", "-1.2"} asks for z^2 - 1.2z + .45.
  // The last "1" is "No" to correcting the coefficients. When the design is refused, the script
  // ends instead on the refusal screen, whose Continue is key "1" as well.
  return s + answers(d) + key("1");
}
std::string design(int type, const Values& c, const Values& d) {
  // "1" is "No" to a different design and returns to the main menu, so a further design, a new
  // model or a simulation can follow; "2" would open the design menu again.
  return design_to_gains(type, c, d) + key("1");
}

// The elements of Q as typed: a Continue after every 17 (the entry pages), then the
// Continue below the last element.
std::string Q_entry(const Values& Q) {
  // The page break falls between two answers, so its Continue has to stand at that place in the
  // script and can't be added afterwards. With the 25 elements of n = 5, a "1" follows the 17th
  // value and another the 25th. For n = 1 or 2 there is just the last one.
  std::string s;
  for (size_t i = 0; i < Q.size(); ++i) {
    s += answers({Q[i]});
    if ((i + 1) % 17 == 0) s += key("1");
  }
  return s + key("1");
}
// Key 4 with H zero, ending at the gain screen's Continue (not chosen).
std::string lq_to_gains(int n, const std::string& N, const Values& Q, const std::string& R) {
  // The check of Q puts 24 elements on a full page (rows 5 to 28), which gives n*n/24 Continues:
  // none for n up to 4, one for n = 5. Three "1" keys follow with different meanings: "No" to
  // correcting Q, then after R "No" to correcting R, then "Yes", the matrix H is zero. On the H
  // question the first choice is "Yes", unlike the correction questions.
  return key("4") + answers({N}) + Q_entry(Q) + keys(n * n / 24, "1") + key("1") + answers({R}) +
         key("1") + key("1");
}

// Simulation: "1" open loop, "2" state feedback, "3" estimated state feedback.
std::string sim_start(int kind) {
  // Open loop is the first choice of the simulation menu and needs no second key. Closed loop
  // ("2") asks for the kind of feedback as well, where "1" is state feedback and "2" estimated
  // state feedback, so kinds 2 and 3 become the keys 1 and 2. The script ends at the question
  // about a constant reference.
  if (kind == 1) return key("5") + key("1");
  return key("5") + key("2") + key(kind == 2 ? "1" : "2");
}
std::string reference(const std::string& r) {
  // An empty r answers "No" to the constant reference and types no value. The text "0" isn't
  // empty: it answers "Yes" and then types 0, which a plant run refuses and an estimator run
  // takes.
  return r.empty() ? key("2") : key("1") + answers({r});
}
// A plant-only run showing one state, up to the results menu.
std::string sim_state(int kind, const std::string& r, const Values& x0, const std::string& state,
                      int points) {
  // After the initial state, "1" picks "Particular State". The last key is the choice of length,
  // and the division turns 30, 60 and 90 points into the keys 1, 2 and 3; other lengths have no
  // key. A run covers k = 0 up to points, so 30 points give 31 samples.
  return sim_start(kind) + reference(r) + answers(x0) + key("1") + answers({state}) +
         key(std::to_string(points / 30));
}
// An estimator run: state number, or "" for the output and its estimate.
std::string sim_estimate(const std::string& r, const Values& x0, const std::string& state,
                         int points) {
  // An estimator run asks "State and Estimate" or "Output and Estimate" in place of the plant
  // run's "Particular State" or "Combination of States". Just the first of the two needs a state
  // number, so an empty state types key "2" and nothing more.
  std::string out = state.empty() ? key("2") : key("1") + answers({state});
  // Kind 3 needs both a state feedback gain and an observer gain in the program; without them the
  // run stops at a refusal screen and the remaining keys go astray. Scripts therefore put
  // design(1, ...) and design(2 or 3, ...) before this one.
  return sim_start(3) + reference(r) + answers(x0) + out + key(std::to_string(points / 30));
}
// Starts and ends at the results menu, so one run can be written twice or looked at after writing.
// The name goes in without an extension: "r" is read back as "r.txt".
std::string data_file(const std::string& name) { return key("3") + answers({name}) + key("1"); }

// [SECTION] Screens: a script, a snapshot and its expected rows

// Row 1 or 30 of a framed screen: every cell holds part of the frame, none a glyph.
std::string frame_row() {
  // Built by appending because the shade character takes three bytes in UTF-8, so it can't be the
  // char of a repeating string constructor. The result is 78 cells wide but 234 bytes long.
  std::string s;
  for (int i = 0; i < 78; ++i) s += "\u2591";
  return s;
}

// One fixture serves the seven lists of screen cases; the INSTANTIATE lines at the end of the file
// tie each list to it under a name of its own.
class Screens : public testing::TestWithParam<ScreenCase> {};

// The program is named here, so the cases leave out the fields after the rows. A case whose shot
// is "end" has no snap of that name in its script and is judged on the screen where the script
// stops.
TEST_P(Screens, RowsAsShown) { session::check_screen(GetParam(), "vlm36"); }

// The plant x(k+1) = .5 x(k) + u(k) with T = 1. From rest with reference 1 it gives 0, 1, 1.5,
// 1.75 and settles at 1/(1 - .5) = 2, which can be checked by hand in the listings and data files
// below.
const std::string one_pole = model(1, "1", {".5"}, {"1"});

std::vector<ScreenCase> discretisation_cases() {
  // F = -1, g = 1, T = 1 and three terms: A = 1 - 1 + 1/2 = .5 and b = 1 - 1/2 = .5. The same
  // model with two terms gives A = 1 - 1 = 0, so the cases can tell which number of terms was
  // used.
  std::string minus_one = discretise_to_A(1, {"-1"}, {"1"}, "1", "3");
  // F = 0 gives A = 1 whatever the number of terms, a pole exactly at z = 1. Its logarithm is 0,
  // so the damping ratio would be 0/0 and the expected row ends without a zeta.
  std::string integrator = discretise_to_A(1, {"0"}, {"1"}, ".1", "5");
  Values F5 = indexed(5);
  // Stops after 19 of the 25 elements, just as the entry page fills rows 6 to 24. The next
  // question must then be F(4,5) on row 6 of a cleared page, and no Continue is pressed in
  // between.
  std::string f5 = key("1") + answers({"5"}) + answers(Values(F5.begin(), F5.begin() + 19));
  // All 25 elements typed, which leaves the script on the first page of the check.
  std::string f5_check = key("1") + answers({"5"}) + answers(F5);
  // Several rows follow from the page sizes. A heading of two lines leaves rows 7 to 24 for A, 18
  // elements, so the first page ends at A(4,3) and the second runs from A(4,4) on row 7 to A(5,5)
  // on row 13. With F all zeros A is the unit matrix, so the 0 of A(4,3) and the 1 of A(4,4) show
  // that the break fell in the right place. For the poles cases the three "1" keys are Continue,
  // "No" to other terms and "Yes" to the poles.
  return {
      {"A_of_F_minus_one",
       minus_one + snap("a"),
       "a",
       {{4, 5, "   For a sampling interval of  1  sec. and  3  terms the state"},
        {5, 5, "   transition matrix A is"},
        {6, 5, ""},
        {7, 5, "          A( 1 , 1 ) =  .5"},
        part(27, 13, "Continue")}},
      {"b_of_F_minus_one_and_the_terms_question",
       minus_one + key("1") + snap("b"),
       "b",
       {{5, 5, "   The input distribution vector b is"},
        {7, 5, "          b( 1 ) =  .5"},
        {10, 5, "   Want a different number of terms?"},
        part(12, 13, "No"),
        part(12, 33, "Yes"),
        part(12, 53, "Quit")}},
      {"pole_at_one_has_no_zeta",
       integrator + key("1") + key("1") + key("1") + snap("poles"),
       "poles",
       {{4, 5, "   The open-loop poles are at:"},
        {7, 5, "    z( 1 ) =  1  + j  0"},
        part(9, 13, "Continue")}},
      {"pole_at_a_half_has_zeta_one",
       minus_one + key("1") + key("1") + key("1") + snap("poles"),
       "poles",
       {{7, 5, "    z( 1 ) =  .5  + j  0    zeta( 1 )= 1"}}},
      {"different_terms_asks_T_again",
       minus_one + key("1") + key("2") + snap("again"),
       "again",
       {{4, 5, "   Input the sampling interval T in sec."}, {5, 5, ""}, {6, 5, ""}}},
      {"two_terms_give_I_plus_FT",
       minus_one + key("1") + key("2") + answers({"1", "2"}) + snap("a"),
       "a",
       {{4, 5, "   For a sampling interval of  1  sec. and  2  terms the state"},
        {7, 5, "          A( 1 , 1 ) =  0"}}},
      {"quit_from_the_terms_question",
       minus_one + key("1") + key("3"),
       "end",
       {{4, 5, "                   STATE VARIABLE ANALYSIS AND DESIGN MENU"}}},
      {"T_not_above_zero_asked_again_alone",
       key("1") + answers({"1", "-1"}) + key("1") + answers({"1"}) + key("1") +
           answers({"x", "0"}) + snap("t"),
       "t",
       {{4, 5, "   Input the sampling interval T in sec."}, {5, 3, ""}, {6, 3, ""}}},
      {"order_above_eight_refused_with_reason",
       key("1") + answers({"9"}) + snap("n"),
       "n",
       {{13, 5, "   Input the system order n"}, {14, 5, "   At most 8 is possible here."}}},
      {"fractional_order_refused",
       key("1") + answers({"2.5"}) + snap("n"),
       "n",
       {{13, 5, "   Input the system order n"}, {14, 5, ""}}},
      {"F_entry_page_cleared_at_24_without_continue",
       f5 + snap("f"),
       "f",
       {{4, 5, "   Input the elements of the F matrix"},
        {6, 5, "          F( 4 , 5 ) ="},
        {7, 5, ""},
        {24, 5, ""},
        {27, 5, ""}}},
      {"F_check_first_page",
       f5_check + snap("c1"),
       "c1",
       {{4, 5, "   Check the elements of the F matrix"},
        {6, 5, "          F( 1 , 1 ) =  1.1"},
        {24, 5, "          F( 4 , 4 ) =  4.4"},
        part(27, 13, "Continue")}},
      {"F_check_last_page_has_no_continue",
       f5_check + key("1") + snap("c2"),
       "c2",
       {{4, 5, "   Check the elements of the F matrix"},
        {6, 5, "          F( 4 , 5 ) =  4.5"},
        {11, 5, "          F( 5 , 5 ) =  5.5"},
        {13, 5, "   Want to correct them?"},
        part(15, 13, "No"),
        {27, 5, ""}}},
      {"g_entry_and_check",
       key("1") + answers({"2"}) + answers({"1", "2", "3", "4"}) + key("1") + answers({"7", "-8"}) +
           snap("g"),
       "g",
       {{4, 5, "   Input the elements of the g vector"},
        {6, 5, "          g( 1 ) =  7"},
        {9, 5, "   Check the elements of the g vector"},
        {11, 5, "          g( 1 ) =  7"},
        {12, 5, "          g( 2 ) = -8"},
        {14, 5, "   Want to correct them?"},
        part(16, 13, "No"),
        part(16, 33, "Yes")}},
      {"A_pages_of_eighteen_with_both_headings",
       discretise_to_A(5, repeat(25, "0"), repeat(5, "1"), ".5", "3") + snap("a1") + key("1") +
           snap("a2"),
       "a2",
       {{4, 5, "   For a sampling interval of  .5  sec. and  3  terms the state"},
        {5, 5, "   transition matrix A is"},
        {6, 5, ""},
        {7, 5, "          A( 4 , 4 ) =  1"},
        {13, 5, "          A( 5 , 5 ) =  1"},
        {14, 5, ""},
        part(27, 13, "Continue")}},
      {"A_first_page_ends_at_24",
       discretise_to_A(5, repeat(25, "0"), repeat(5, "1"), ".5", "3") + snap("a1"),
       "a1",
       {{7, 5, "          A( 1 , 1 ) =  1"},
        {24, 5, "          A( 4 , 3 ) =  0"},
        part(27, 13, "Continue")}},
  };
}

std::vector<ScreenCase> direct_entry_cases() {
  // With these values the element at a page break can be read off the screen: the first check page
  // ends with 4.4 and the second starts with 4.5.
  Values A5 = indexed(5);
  // Stops at the first question for A, so the cases can type as much of the matrix as they need.
  std::string to_A5 = key("2") + answers({"5", ".1"});
  // The pole rows check the damping ratio, -ln|z| over the length of (ln|z|, angle). For .5 + j.5,
  // ln|z| = -.3466 and the angle is .7854, which gives .4037; the conjugate has the same value. At
  // z = -1 the logarithm is 0 and zeta is 0, while at z = 0 there is no logarithm and no zeta is
  // shown. For the matrix of 1E30 the products in the characteristic polynomial reach 1E60, beyond
  // 32-bit reals, yet the poles 0 and 2E30 must still appear; a real pole above 1 has zeta -1.
  return {
      {"n1_check_question_after_continue",
       key("2") + answers({"1", ".1", "1.1"}) + key("1") + snap("q"),
       "q",
       {{6, 5, "          A( 1 , 1 ) =  1.1"},
        {8, 5, "   Want to correct them?"},
        part(10, 13, "No"),
        part(10, 33, "Yes"),
        part(27, 13, "Continue")}},
      {"n4_sixteen_lines_then_question",
       key("2") + answers({"4", ".1"}) + answers(indexed(4)) + key("1") + snap("q"),
       "q",
       {{6, 5, "          A( 1 , 1 ) =  1.1"},
        {21, 5, "          A( 4 , 4 ) =  4.4"},
        {23, 5, "   Want to correct them?"},
        part(25, 13, "No")}},
      {"n5_entry_page_cleared_after_19",
       to_A5 + answers(Values(A5.begin(), A5.begin() + 19)) + snap("e"),
       "e",
       {{4, 5, "   Input the elements of the A matrix"},
        {6, 5, "          A( 4 , 5 ) ="},
        {27, 5, ""}}},
      {"n5_check_continue_after_19",
       to_A5 + answers(A5) + snap("c"),
       "c",
       {{24, 5, "          A( 4 , 4 ) =  4.4"}, part(27, 13, "Continue")}},
      {"n5_second_check_page_continue",
       to_A5 + answers(A5) + key("1") + snap("c"),
       "c",
       {{4, 5, "   Check the elements of the A matrix"},
        {6, 5, "          A( 4 , 5 ) =  4.5"},
        {11, 5, "          A( 5 , 5 ) =  5.5"},
        {13, 5, ""},
        part(27, 13, "Continue")}},
      {"n5_question_at_13",
       to_A5 + answers(A5) + key("1") + key("1") + snap("q"),
       "q",
       {{13, 5, "   Want to correct them?"}, part(15, 13, "No"), part(15, 33, "Yes")}},
      {"order_refused_at_row_10",
       key("2") + answers({"0", "12"}) + snap("n"),
       "n",
       {{10, 5, "   Input the system order n"},
        {11, 5, "   At most 8 is possible here."},
        {12, 5, ""}}},
      {"correcting_b_asks_only_b",
       key("2") + answers({"1", ".1", ".5"}) + key("1") + key("1") + answers({"1"}) + key("2") +
           snap("b"),
       "b",
       {{4, 5, "   Input the elements of the b vector"}, {6, 5, "          b( 1 ) ="}, {8, 5, ""}}},
      {"complex_pair_same_zeta",
       model_to_poles(2, ".1", {".5", ".5", "-.5", ".5"}, {"1", "0"}) + key("1") + snap("p"),
       "p",
       {{7, 5, "    z( 1 ) =  .5  + j -.5    zeta( 1 )= .4037127"},
        {8, 5, "    z( 2 ) =  .5  + j  .5    zeta( 2 )= .4037127"},
        part(10, 13, "Continue")}},
      {"pole_at_zero_and_at_minus_one",
       model_to_poles(2, ".1", {"0", "0", "0", "-1"}, {"1", "1"}) + key("1") + snap("p"),
       "p",
       {{7, 5, "    z( 1 ) = -1  + j  0    zeta( 1 )= 0"}, {8, 5, "    z( 2 ) =  0  + j  0"}}},
      {"poles_of_a_matrix_whose_polynomial_overflows_recomputed",
       model_to_poles(2, ".1", repeat(4, "1E30"), {"1", "1"}) + key("1") + snap("p"),
       "p",
       {{4, 5, "   The open-loop poles are at:"},
        {5, 5, ""},
        {7, 5, "    z( 1 ) =  0  + j  0"},
        {8, 5, "    z( 2 ) =  2E+30  + j  0    zeta( 2 )=-1"},
        {10, 8, "Recomputed by a more accurate method: the standard one lost accuracy."},
        part(12, 13, "Continue")}},
  };
}

std::vector<ScreenCase> placement_cases() {
  // A second-order plant with poles 1 and .9. With c = (1, 0) and the observer equation z^2 - .8z
  // + .16, the trace gives 1.9 - k(1) = .8, so k(1) = 1.1, and the determinant -.09 + .1 k(2) =
  // .16 gives k(2) = 2.5, the gains expected below.
  std::string plant2 = model(2, ".1", {"1", ".1", "0", ".9"}, {".005", ".1"});
  // Ones just above the diagonal and blanks elsewhere, together with b = e7, put the plant in
  // companion form with all poles at 0. Feedback then writes -f into the last row, so f(i) must
  // equal d(i-1): seven coefficients of .1 give seven gains of .1, with no arithmetic to do by
  // hand.
  Values shift7;
  for (int i = 1; i <= 7; ++i) {
    // In the last row no column equals i + 1 = 8, so that row is blank throughout.
    for (int j = 1; j <= 7; ++j) shift7.push_back(j == i + 1 ? "1" : "");
  }
  // The input acts on the last state alone, the one whose row feedback changes in the companion
  // form.
  Values e7 = {"", "", "", "", "", "", "1"};
  // Each extra order adds one row to the coefficients typed and one to their check, so the choices
  // under the question move down by two: row 23 for n = 3 and row 29, the last inside the frame,
  // for n = 6. For n = 7 they would fall on row 31, hence the check on a cleared screen. The
  // deadbeat gains follow by hand: with A = (1 1; 0 1) and b = (0, 1), the trace 2 - f(2) = 0
  // gives f(2) = 2 and the determinant 1 - f(2) + f(1) = 0 gives f(1) = 1.
  return {
      {"n1_gain",
       one_pole + design_to_gains(1, {}, {"-.2"}) + snap("f"),
       "f",
       {{3, 5, "   The feedback gain vector is"},
        {4, 5, ""},
        {5, 5, "          f( 1 ) =  .3"},
        {7, 5, "   Want a different design?"},
        part(9, 13, "No"),
        part(9, 33, "Yes")}},
      {"deadbeat",
       model(2, ".1", {"1", "1", "0", "1"}, {"0", "1"}) + design_to_gains(1, {}, {"0", "0"}) +
           snap("f"),
       "f",
       {{5, 5, "          f( 1 ) =  1"},
        {6, 5, "          f( 2 ) =  2"},
        {8, 5, "   Want a different design?"}}},
      {"b_zero_uncontrollable",
       model(1, "1", {".5"}, {"0"}) + design_to_gains(1, {}, {"-.2"}) + snap("u"),
       "u",
       {{3, 5, "   The system is UNCONTROLLABLE"}, part(5, 13, "Continue")}},
      {"c_zero_prediction_unobservable",
       plant2 + design_to_gains(2, {"0", "0"}, {".16", "-.8"}) + snap("u"),
       "u",
       {{3, 5, "   The system is UNOBSERVABLE"}}},
      {"c_zero_current_unobservable",
       plant2 + design_to_gains(3, {"0", "0"}, {".16", "-.8"}) + snap("u"),
       "u",
       {{3, 5, "   The system is UNOBSERVABLE"}}},
      {"design_menu",
       one_pole + key("3") + snap("m"),
       "m",
       {{3, 5, "   Which of the following do you want to design?"},
        part(5, 15, "State feedback or estimated state feedback gains"),
        part(8, 15, "Prediction observer gains"),
        part(11, 15, "Current observer gains"),
        part(14, 15, "Quit")}},
      {"n3_equation_line",
       model(3, ".1", indexed(3), {"0", "0", "1"}) + key("3") + key("1") +
           answers({"1", "2", "3"}) + snap("eq"),
       "eq",
       {{3, 5, "   The closed-loop state feedback characteristic equation is of the form"},
        {5, 5, "     αc(z) =  z^ 3  + d( 2 )*z^( 2 ) +...+ d(1)*z + d(0) = 0"},
        {7, 5, "   Input characteristic equation coefficients"},
        {9, 5, "          d( 0 ) =  1"},
        {11, 5, "          d( 2 ) =  3"},
        {14, 5, "   Check the characteristic equation coefficients"},
        {16, 5, "          d( 0 ) =  1"},
        {18, 5, "          d( 2 ) =  3"},
        {21, 5, "   Want to correct them?"},
        part(23, 13, "No")}},
      {"current_observer_output_row",
       plant2 + key("3") + key("3") + answers({"1", "0"}) + snap("c"),
       "c",
       {{3, 5, "   Input  the output row vector c"},
        {5, 5, "          c( 1 ) =  1"},
        {6, 5, "          c( 2 ) =  0"},
        {8, 5, "   Check c vector data"},
        {10, 5, "          c( 1 ) =  1"},
        {11, 5, "          c( 2 ) =  0"},
        {13, 5, "  Want to correct these elements?"},
        part(15, 13, "No")}},
      {"correcting_c_keeps_the_current_observer",
       plant2 + key("3") + key("3") + answers({"0", "1"}) + key("2") + answers({"1", "0"}) +
           key("1") + snap("eq"),
       "eq",
       {{3, 5, "   The closed-loop observer error characteristic equation is of the form"},
        {5, 5, "     αe(z) =  z^ 2  + d( 1 )*z^( 1 ) +...+ d(1)*z + d(0) = 0"}}},
      {"observer_gain_screen",
       plant2 + design_to_gains(2, {"1", "0"}, {".16", "-.8"}) + snap("k"),
       "k",
       {{3, 5, "   The observer gain vector is"},
        {5, 5, "          k( 1 ) =  1.1"},
        {6, 5, "          k( 2 ) =  2.5"},
        {8, 5, "   Want a different design?"}}},
      {"different_design_yes_returns_to_the_design_menu",
       one_pole + design_to_gains(1, {}, {"-.2"}) + key("2") + snap("m"),
       "m",
       {{3, 5, "   Which of the following do you want to design?"}}},
      {"n6_rows_as_given",
       model(6, ".1", diagonal(6, ".5"), repeat(6, "1")) + key("3") + key("1") +
           answers(repeat(6, "0")) + snap("q"),
       "q",
       {{17, 5, "   Check the characteristic equation coefficients"},
        {19, 5, "          d( 0 ) =  0"},
        {24, 5, "          d( 5 ) =  0"},
        {27, 5, "   Want to correct them?"},
        part(29, 13, "No")}},
      {"n7_check_on_a_cleared_screen",
       model(7, ".1", shift7, e7) + key("3") + key("1") + answers(repeat(7, ".1")) + snap("q"),
       "q",
       {{3, 5, "   Check the characteristic equation coefficients"},
        {5, 5, "          d( 0 ) =  .1"},
        {11, 5, "          d( 6 ) =  .1"},
        {14, 5, "   Want to correct them?"},
        part(16, 13, "No"),
        part(16, 33, "Yes")}},
      {"n7_gains",
       model(7, ".1", shift7, e7) + design_to_gains(1, {}, repeat(7, ".1")) + snap("f"),
       "f",
       {{5, 5, "          f( 1 ) =  .1"},
        {11, 5, "          f( 7 ) =  .1"},
        {13, 5, "   Want a different design?"}}},
  };
}

std::vector<ScreenCase> lq_cases() {
  // The plant x(k+1) = x(k) + u(k). With Q = R = 1, H = 0 and N = 2, the last step has nothing
  // left to pay for, so its gain is 0; one step earlier the cost is 1 and the gain is 1/(1 + 1) =
  // .5, which puts the closed-loop pole at 1 - .5 = .5. With N = 1 and H = 1 the single gain is .5
  // for the same reason.
  std::string unit = model(1, "1", {"1"}, {"1"});
  // Just its order matters: the cases that use it stop on the entry and check pages of Q and H and
  // never reach the gains.
  std::string plant5 = model(5, ".1", diagonal(5, ".5"), repeat(5, "1"));
  Values Q5 = indexed(5);
  // Key 4 and a horizon of 3, which leaves the script at the question for Q(1,1). It ends before
  // any element so that a case can stop in the middle of a page.
  std::string q5 = key("4") + answers({"3"});
  // The three kinds of page break at different elements. Entry of Q puts 17 on a page (rows 10 to
  // 26), so the second starts with Q(4,3); the check holds 24 (rows 5 to 28) and leaves Q(5,5) for
  // the next page; entry of H goes on with H(5,2) after 21 values. In the last case A has a pole
  // at zero and so no inverse: with unit Q and R the gain at k = 0 is (0, .5)/(1 + 1) = (0, .25).
  return {
      {"n1_N2_blocks",
       unit + lq_to_gains(1, "2", {"1"}, "1") + snap("g"),
       "g",
       {{3, 5, "   The feedback gain vector is"},
        {5, 5, "               k= 1"},
        {6, 5, ""},
        {7, 5, "          f( 1 )= 0"},
        {9, 5, "               k= 0"},
        {11, 5, "          f( 1 )= .5"},
        part(13, 13, "Continue")}},
      {"n1_N2_closed_loop_pole",
       unit + lq_to_gains(1, "2", {"1"}, "1") + key("1") + snap("p"),
       "p",
       {{3, 5, "   The closed-loop poles are at:"},
        {5, 5, "    Re( 1 ) =  .5 Im( 1 ) =  0    zeta( 1 ) =  1"},
        {7, 5, "   Want to change the performance index?"},
        part(9, 13, "No")}},
      {"N1_one_block_and_open_loop_pole",
       unit + lq_to_gains(1, "1", {"1"}, "1") + snap("g") + key("1") + snap("p"),
       "p",
       {{5, 5, "    Re( 1 ) =  1 Im( 1 ) =  0"}}},
      {"N1_block_at_n_plus_8",
       unit + lq_to_gains(1, "1", {"1"}, "1") + snap("g"),
       "g",
       {{5, 5, ""}, {7, 5, ""}, {9, 5, "               k= 0"}, {11, 5, "          f( 1 )= 0"}}},
      {"N_a_half_refused_with_reason",
       unit + key("4") + answers({".5"}) + snap("n"),
       "n",
       {{6, 5, "   Input the no. of steps in the planning horizon"},
        {7, 5, "   The horizon must be a whole number of steps."}}},
      {"N_two_and_a_half_refused_then_two_taken",
       unit + key("4") + answers({"2.5", "2"}) + Q_entry({"1"}) + key("1") + answers({"1"}) +
           key("1") + key("1") + snap("g"),
       "g",
       {{5, 5, "               k= 1"},
        {7, 5, "          f( 1 )= 0"},
        {9, 5, "               k= 0"},
        {11, 5, "          f( 1 )= .5"}}},
      {"N_refused_at_row_6",
       unit + key("4") + answers({"0"}) + snap("n"),
       "n",
       {{6, 5, "   Input the no. of steps in the planning horizon"}, {7, 5, ""}, {8, 5, ""}}},
      {"N_too_large_refused_with_reason",
       unit + key("4") + answers({"1e6"}) + snap("n"),
       "n",
       {{6, 5, "   Input the no. of steps in the planning horizon"},
        {7, 5, "   At most 100000 steps are possible here."}}},
      {"R_not_above_zero_on_a_cleared_screen",
       unit + key("4") + answers({"1", "1"}) + key("1") + key("1") + answers({"0"}) + snap("r"),
       "r",
       {{3, 5, "   Input the control effort penalty R"}, {5, 5, "          R ="}, {7, 5, ""}}},
      {"R_check",
       unit + key("4") + answers({"1", "1"}) + key("1") + key("1") + answers({"2"}) + snap("r"),
       "r",
       {{7, 5, "   Check the control penalty"},
        {9, 5, "          R =  2"},
        {11, 5, "   Want to correct the penalty R?"},
        part(13, 13, "No")}},
      {"H_question",
       unit + key("4") + answers({"1", "1"}) + key("1") + key("1") + answers({"1"}) + key("1") +
           snap("h"),
       "h",
       {{3, 5, "   Is the terminal state penalty H matrix zero?"},
        part(5, 13, "Yes"),
        part(5, 33, "No")}},
      {"H_entered_is_the_terminal_penalty",
       unit + key("4") + answers({"1", "1"}) + key("1") + key("1") + answers({"1"}) + key("1") +
           key("2") + answers({"1"}) + snap("hc") + key("1") + snap("g"),
       "g",
       {{9, 5, "               k= 0"}, {11, 5, "          f( 1 )= .5"}}},
      {"H_check_rows",
       unit + key("4") + answers({"1", "1"}) + key("1") + key("1") + answers({"1"}) + key("1") +
           key("2") + answers({"3"}) + snap("hc"),
       "hc",
       {{3, 5, "   Check the elements of the H matrix"},
        {5, 5, "          H( 1 , 1 ) =  3"},
        {7, 5, "   Want to correct them?"},
        part(9, 13, "No")}},
      {"Q_correction_asks_N_again",
       unit + key("4") + answers({"1", "1"}) + key("1") + key("2") + snap("n"),
       "n",
       {{3, 5, "   This segment finds state feedback gains by quadratic"},
        {6, 5, "   Input the no. of steps in the planning horizon"},
        {8, 5, ""}}},
      {"n5_Q_entry_second_page_without_heading",
       plant5 + q5 + answers(Values(Q5.begin(), Q5.begin() + 17)) + key("1") + snap("q"),
       "q",
       {{3, 5, ""}, {8, 5, ""}, {9, 5, ""}, {10, 5, "          Q( 4 , 3 ) ="}}},
      {"n5_Q_entry_first_page_continue",
       plant5 + q5 + answers(Values(Q5.begin(), Q5.begin() + 17)) + snap("q"),
       "q",
       {{8, 5, "   Input the elements of the state penalty matrix Q"},
        {10, 5, "          Q( 1 , 1 ) =  1.1"},
        rest(26, 15, "Q( 4 , 2 ) =  4.2"),  // the key box of row 27 reaches into row 26
        part(27, 13, "Continue")}},
      {"n5_Q_entry_last_continue_at_19",
       plant5 + q5 + answers(Values(Q5.begin(), Q5.begin() + 17)) + key("1") +
           answers(Values(Q5.begin() + 17, Q5.end())) + snap("q"),
       "q",
       {{17, 5, "          Q( 5 , 5 ) =  5.5"}, part(19, 13, "Continue")}},
      {"n5_Q_check_full_page",
       plant5 + q5 + Q_entry(Q5) + snap("c"),
       "c",
       {{3, 5, "   Check the elements of the Q matrix"},
        {5, 5, "          Q( 1 , 1 ) =  1.1"},
        {27, 5, "          Q( 5 , 3 ) =  5.3"},
        rest(28, 15, "Q( 5 , 4 ) =  5.4"),
        part(29, 13, "Continue")}},
      {"n5_Q_check_question",
       plant5 + q5 + Q_entry(Q5) + key("1") + snap("q"),
       "q",
       {{3, 5, "   Check the elements of the Q matrix"},
        {5, 5, "          Q( 5 , 5 ) =  5.5"},
        {7, 5, "   Want to correct them?"},
        part(10, 13, "No")}},
      {"n5_H_entry_second_page_without_heading",
       plant5 + key("4") + answers({"3"}) + Q_entry(diagonal(5, "1")) + key("1") + key("1") +
           answers({"1"}) + key("1") + key("2") + answers(Values(Q5.begin(), Q5.begin() + 21)) +
           snap("h"),
       "h",
       {{3, 5, ""}, {4, 5, ""}, {5, 5, "          H( 5 , 2 ) ="}, {27, 5, ""}}},
      {"n5_H_check_pages",
       plant5 + key("4") + answers({"3"}) + Q_entry(diagonal(5, "1")) + key("1") + key("1") +
           answers({"1"}) + key("1") + key("2") + answers(Q5) + snap("h1") + key("1") + snap("h2"),
       "h2",
       {{3, 5, "   Check the elements of the H matrix"},
        {5, 5, "          H( 5 , 5 ) =  5.5"},
        {7, 5, "   Want to correct them?"},
        part(9, 13, "No")}},
      {"pole_at_zero_designed_without_an_inverse_of_A",
       model(2, "1", {"", "1", "", ".5"}, {"", "1"}) + lq_to_gains(2, "2", diagonal(2, "1"), "1") +
           snap("g"),
       "g",
       {{5, 5, "               k= 1"},
        {7, 5, "          f( 1 )= 0"},
        {8, 5, "          f( 2 )= 0"},
        {10, 5, "               k= 0"},
        {12, 5, "          f( 1 )= 0"},
        {13, 5, "          f( 2 )= .25"},
        part(15, 13, "Continue")}},
  };
}

std::vector<ScreenCase> simulation_cases() {
  std::string plant2 = model(2, ".1", {"1", ".1", "0", ".9"}, {".005", ".1"});
  // Leaves both gains in the program, as an estimator run requires: feedback for z^2 - 1.2z + .45
  // (poles .6 + and - j.3) and a prediction observer with a double pole at .4. The designs may
  // come in either order, but both must follow the model, because loading a model of another order
  // clears the gains.
  std::string designed =
      plant2 + design(1, {}, {".45", "-1.2"}) + design(2, {"1", "0"}, {".16", "-.8"});
  // The overflow cases use x(k+1) = 10 x(k) + 1, so x(k) is a row of k ones: x(39) = 1.11E38 still
  // fits a 32-bit real, whose largest value is about 3.4E38, and x(40) = 1.11E39 doesn't. The note
  // takes one row of the listing, so pages hold 20 lines instead of 21; as a page repeats the last
  // line of the one before, the second runs from k = 19 to 38. "New State" starts a plant run from
  // its first question but takes an estimator run back to the choice of output, keeping its
  // reference and initial state.
  return {
      {"no_feedback_gains",
       one_pole + sim_start(2) + snap("m"),
       "m",
       {{3, 5, "   No state feedback gains have been calculated"}, part(5, 13, "Continue")}},
      {"no_feedback_gains_for_the_estimator",
       one_pole + sim_start(3) + snap("m"),
       "m",
       {{3, 5, "   No state feedback gains have been calculated"}}},
      {"no_estimator_gains",
       one_pole + design(1, {}, {"-.2"}) + sim_start(3) + snap("m"),
       "m",
       {{3, 5, "   No estimator gains have been calculated"}, part(6, 13, "Continue")}},
      {"simulation_menu",
       one_pole + key("5") + snap("m"),
       "m",
       {{3, 5, "   Do open-loop or closed-loop simulation?"},
        part(5, 13, "Open-loop"),
        part(5, 33, "Closed-loop")}},
      {"feedback_type_menu",
       one_pole + key("5") + key("2") + snap("m"),
       "m",
       {{3, 5, "   Indicate the type of feedback present"},
        part(5, 13, "State feedback"),
        part(5, 33, "Estimated state feedback")}},
      {"zero_reference_refused_in_a_plant_run",
       one_pole + sim_start(1) + key("1") + answers({"0"}) + snap("r"),
       "r",
       {{7, 5, "   Input the value of the reference input"}, {8, 5, ""}, {9, 5, ""}}},
      {"zero_reference_taken_in_an_estimator_run",
       designed + sim_start(3) + key("1") + answers({"0"}) + snap("x"),
       "x",
       {{7, 5, "   Input the value of the reference input  0"},
        {9, 5, "   Input the initial state vector"},
        {11, 5, "          x 1 (0) ="}}},
      {"plant_run_questions",
       one_pole + sim_start(1) + key("1") + answers({"1", "2"}) + key("1") + snap("s"),
       "s",
       {{3, 5, "   Is there a constant reference input?"},
        {7, 5, "   Input the value of the reference input 1"},
        {9, 5, "   Input the initial state vector"},
        {10, 5, ""},
        {11, 5, "          x 1 (0) =  2"},
        {13, 5, "   Do you want to display a state or linear combination of states?"},
        part(15, 13, "Particular State"),
        part(15, 36, "Combination of States"),
        {17, 5, "   Input state number"}}},
      {"combination_row",
       one_pole + sim_start(1) + key("2") + answers({"2"}) + key("2") + snap("c"),
       "c",
       {{17, 5, "   Input the row vector c which dictates the output"},
        {19, 5, "                c( 1 ) ="}}},
      {"n7_combination_row_on_a_cleared_screen",
       model(7, ".1", repeat(49, ""), repeat(7, "1")) + sim_start(1) + key("2") +
           answers(repeat(7, "")) + key("2") + snap("c"),
       "c",
       {{3, 5, "   Input the row vector c which dictates the output"},
        {5, 5, "                c( 1 ) ="},
        {19, 5, ""},
        {23, 5, ""}}},
      {"state_number_out_of_range_asked_again",
       plant2 + sim_start(1) + key("2") + answers({"1", "0"}) + key("1") + answers({"3"}) +
           snap("s"),
       "s",
       {{18, 5, "   Input state number"},
        {19, 5, "   The state number must name a state from 1 to n."}}},
      {"state_number_a_half_names_no_state",
       plant2 + sim_start(1) + key("2") + answers({"1", "0"}) + key("1") + answers({".5"}) +
           snap("s"),
       "s",
       {{18, 5, "   Input state number"},
        {19, 5, "   The state number must name a state from 1 to n."}}},
      {"points_question",
       one_pole + sim_start(1) + key("2") + answers({"0"}) + key("1") + answers({"1"}) + snap("p"),
       "p",
       {{3, 5, "   How many points in time do you want?"},
        part(6, 13, "30 points"),
        part(6, 33, "60 points"),
        part(6, 53, "90 points")}},
      {"estimator_output_question",
       designed + sim_start(3) + key("2") + answers({"1", "0"}) + snap("o"),
       "o",
       {{14, 5, "   Do you want to see state and state estimate or output and output"},
        {15, 5, "   and output estimate?"},
        part(17, 13, "State and Estimate"),
        part(17, 36, "Output and Estimate")}},
      {"estimator_state_refused_back_to_the_question",
       designed + sim_start(3) + key("2") + answers({"1", "0"}) + key("1") + answers({"5"}) +
           snap("o"),
       "o",
       {{14, 5, "   Do you want to see state and state estimate or output and output"},
        {19, 5, ""},
        {21, 5, ""},
        {22, 5, "   The state number must name a state from 1 to n."}}},
      {"estimator_state_question",
       designed + sim_start(3) + key("2") + answers({"1", "0"}) + key("1") + snap("s"),
       "s",
       {{19, 5, "   What state and estimate do you want to compare?"},
        {21, 5, "   Input state number"}}},
      {"results_menu",
       one_pole + sim_state(1, "1", {"0"}, "1", 30) + snap("m"),
       "m",
       {{3, 5, "   What would you like to see?"},
        part(5, 12, "See Plot"),
        part(5, 26, "Numerical Data"),
        part(5, 46, "Write Data File"),
        part(5, 67, "New State"),
        part(7, 67, "Quit"),
        {9, 5, ""}}},
      {"overflow_reported_on_the_results_menu",
       model(1, "1", {"10"}, {"1"}) + sim_state(1, "1", {"0"}, "1", 90) + snap("m"),
       "m",
       {{9, 5, "   The response overflowed the range of reals from sample k = 40 on."}}},
      // The note goes with the run to every page of its listing (above the Continue, the pages
      // of 20 lines to leave it room) and to its plot (the top row).
      {"overflow_noted_on_every_listing_page",
       model(1, "1", {"10"}, {"1"}) + sim_state(1, "1", {"0"}, "1", 90) + key("2") + key("1") +
           snap("p2"),
       "p2",
       {{6, 10, "19        19.000          %1.111111E+18"},
        {25, 10, "38        38.000          %1.111112E+37"},
        {26, 8, "The response overflowed the range of reals from sample k = 40 on."},
        part(28, 13, "Continue")}},
      {"overflow_noted_on_the_plot",
       model(1, "1", {"10"}, {"1"}) + sim_state(1, "1", {"0"}, "1", 90) + key("1") + snap("plot"),
       "plot",
       {{1, 8, "The response overflowed the range of reals from sample k = 40 on."},
        {2, 10, "Max Value= 1.111112E+38     Tmx= 39 *T      Sampling Interval= 1"}}},
      {"new_state_of_a_plant_run_starts_again",
       one_pole + sim_state(1, "1", {"0"}, "1", 30) + key("4") + snap("n"),
       "n",
       {{3, 5, "   Is there a constant reference input?"}, {7, 5, ""}}},
      {"new_state_of_an_estimator_run_asks_the_output",
       designed + sim_estimate("1", {"0", "0"}, "", 30) + key("4") + snap("n"),
       "n",
       {{3, 5, ""},
        {5, 5, ""},
        {14, 5, "   Do you want to see state and state estimate or output and output"}}},
      {"quit_returns_to_the_menu",
       one_pole + sim_state(1, "1", {"0"}, "1", 30) + key("5"),
       "end",
       {{4, 5, "                   STATE VARIABLE ANALYSIS AND DESIGN MENU"}}},
      {"after_the_plot_the_menu_on_a_fresh_frame",
       one_pole + sim_state(1, "1", {"0"}, "1", 30) + key("1") + key("1") + snap("m"),
       "m",
       {{3, 5, "   What would you like to see?"}, {1, 1, frame_row()}, {30, 1, frame_row()}}},
  };
}

std::vector<ScreenCase> listing_cases() {
  // Key 2 on the results menu is "Numerical Data", so the script ends on the first page of the
  // listing. The state is nearly at its limit of 2 by k = 20, where it differs by about 2E-6 and
  // shows as 2.0000.
  std::string run30 = one_pole + sim_state(1, "1", {"0"}, "1", 30) + key("2");
  // Without a note a page has 21 lines and repeats the last line of the page before: k = 0 to 20,
  // 20 to 40, 40 to 60, 60 to 80 and 80 to 90. The fifth page is therefore four Continues on.
  std::string run90 = one_pole + sim_state(1, "1", {"0"}, "1", 90) + key("2");
  // T is negative here to put a sign into the k*T column: k = 1 must be listed as -0.500 with the
  // columns still in line. A and b are typed in discrete form, so the response itself is that of
  // the same plant with T = .1.
  std::string plant2 = model(2, "-.5", {"1", ".1", "0", ".9"}, {".005", ".1"});
  std::string designed =
      plant2 + design(1, {}, {".45", "-1.2"}) + design(2, {"1", "0"}, {".16", "-.8"});
  // After one step from rest with reference 1 the state is b, so x 2 is .1 at k = 1. Its estimate
  // is the same, because plant and observer both start at zero and get the same input.
  return {
      {"kind1_page1",
       run30 + snap("p1"),
       "p1",
       {{3, 5, "      RESPONSE DATA"},
        {5, 10, " k          k*T             x 1(kT)"},
        {6, 10, " 0         0.000             0.0000"},
        {7, 10, " 1         1.000             1.0000"},
        {8, 10, " 2         2.000             1.5000"},
        {26, 10, "20        20.000             2.0000"},
        part(28, 13, "Continue")}},
      {"kind1_page2_of_30",
       run30 + key("1") + snap("p2"),
       "p2",
       {{6, 10, "20        20.000             2.0000"},
        {16, 10, "30        30.000             2.0000"},
        {17, 10, ""},
        part(28, 13, "Continue")}},
      {"kind1_page5_of_90",
       run90 + keys(4, "1") + snap("p5"),
       "p5",
       {{6, 10, "80        80.000             2.0000"},
        {16, 10, "90        90.000             2.0000"},
        {17, 10, ""}}},
      {"listing_ends_at_the_results_menu",
       run30 + keys(2, "1"),
       "end",
       {{3, 5, "   What would you like to see?"}}},
      {"kind2_state_headings",
       designed + sim_estimate("1", {"0", "0"}, "2", 30) + key("2") + snap("p1"),
       "p1",
       {{3, 5, "          RESPONSE DATA AND ITS ESTIMATE"},
        {5, 10, " k          k*T           x 2(k*T)      xhat 2(k*T)"},
        {6, 10, " 0         0.000          0.0000        0.0000"},
        {7, 10, " 1        -0.500          0.1000        0.1000"}}},
      {"kind2_output_headings",
       designed + sim_estimate("1", {"0", "0"}, "", 30) + key("2") + snap("p1"),
       "p1",
       {{5, 10, " k          k*T           y(k*T)      yhat(k*T)"}}},
      {"data_file_dialogue",
       one_pole + sim_state(1, "1", {"0"}, "1", 30) + key("3") + snap("d"),
       "d",
       {{3, 5, "For this data file a .txt extension will be assigned automatically."},
        {5, 5, "Input the drive:\\directory\\filename without an extension"},
        {7, 5, "The \\directory may be omitted if you want to write to the root directory"}}},
  };
}

// [SECTION] Data files: a script that writes "r.txt", its first lines and its length

struct FileCase {
  // Becomes part of the test's name, so it must be unique in its list and hold just letters,
  // digits and underscores, as GoogleTest requires.
  std::string name;
  // Has to write its file under the name "r", since the test reads back "r.txt" and nothing else.
  std::string script;
  std::vector<std::string> first_lines;  // each without its CR LF
  // Points plus one, because the sample k = 0 is written too and the file has no heading line: 31,
  // 61 or 91.
  size_t line_count;
};

// GoogleTest prints the parameter of a failing test through this operator; without one it would
// show the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const FileCase& c) { return os << c.name; }

class Files : public testing::TestWithParam<FileCase> {};

// Runs the script once and compares the start of the file text for text, so the way numbers are
// written (".005", not "0.005") is checked along with their values. The rest of the file is
// covered by its line count alone.
TEST_P(Files, LinesAsWritten) {
  const FileCase& c = GetParam();
  Result r = session::run("vlm36", c.script);
  ASSERT_EQ(r.status, 3) << r.err;
  std::vector<std::string> lines = session::lines(r.file("r.txt"));
  // An ASSERT, not an EXPECT: the loop below indexes the lines, and going on with a file that is
  // too short would read past the end of the vector.
  ASSERT_EQ(lines.size(), c.line_count);
  // An empty first_lines makes the loop do nothing, which leaves the status and the line count as
  // the checks of that case.
  for (size_t i = 0; i < c.first_lines.size(); ++i)
    EXPECT_EQ(lines[i], c.first_lines[i]) << "line " << i + 1;
}

std::vector<FileCase> file_cases() {
  std::string plant2 = model(2, ".1", {"1", ".1", "0", ".9"}, {".005", ".1"});
  std::string designed =
      plant2 + design(1, {}, {".45", "-1.2"}) + design(2, {"1", "0"}, {".16", "-.8"});
  // The expected lines can be worked out by hand. Feedback .3 on the one-pole plant gives x(k+1) =
  // .2 x(k) + 1: 0, 1, 1.2, 1.24. State number 1.5 is rounded to 2, whose response is .8 x + 2: 0,
  // 2, 3.6. The combination (1, -1) from x(0) = (1, 1) gives 1.5 - 2.8 = -1.3 and then 1.75 - 4.24
  // = -2.49. In the last case three models of order 1 follow each other, so the gain .3 is neither
  // cleared by a change of order nor replaced by the design that fails.
  return {
      {"open_loop_rises_to_two",
       one_pole + sim_state(1, "1", {"0"}, "1", 30) + data_file("r"),
       {"0,0", "1,1", "2,1.5", "3,1.75"},
       31},
      {"state_feedback_rises_to_one_and_a_quarter",
       one_pole + design(1, {}, {"-.2"}) + sim_state(2, "1", {"0"}, "1", 30) + data_file("r"),
       {"0,0", "1,1", "2,1.2", "3,1.24"},
       31},
      {"sixty_points", one_pole + sim_state(1, "1", {"0"}, "1", 60) + data_file("r"), {"0,0"}, 61},
      {"ninety_points", one_pole + sim_state(1, "1", {"0"}, "1", 90) + data_file("r"), {"0,0"}, 91},
      {"state_number_rounded_to_even",
       model(2, "1", {".5", "", "", ".8"}, {"1", "2"}) + sim_state(1, "1", {"0", "0"}, "1.5", 30) +
           data_file("r"),
       {"0,0", "1,2", "2,3.6"},
       31},
      {"combination_of_states",
       model(2, "1", {".5", "", "", ".8"}, {"1", "2"}) + sim_start(1) + reference("1") +
           answers({"1", "1"}) + key("2") + answers({"1", "-1"}) + key("1") + data_file("r"),
       {"0,0", "1,-1.3", "2,-2.49"},
       31},
      {"estimate_from_rest_equals_the_output",
       designed + sim_estimate("1", {"0", "0"}, "", 30) + data_file("r"),
       {"0,0,0", "1,.005,.005"},
       31},
      {"estimate_starts_at_zero",
       designed + sim_estimate("", {"1", "-.5"}, "1", 30) + data_file("r"),
       {"0,1,0"},
       31},
      {"overflow_written_as_inf",
       model(1, "1", {"10"}, {"1"}) + sim_state(1, "1", {"0"}, "1", 90) + data_file("r") +
           key("2") + keys(4, "1"),
       {},
       91},
      {"gains_of_a_plant_with_a_pole_at_zero_close_the_loop",
       model(2, "1", {"", "1", "", ".5"}, {"", "1"}) + lq_to_gains(2, "2", diagonal(2, "1"), "1") +
           key("1") + key("1") + sim_state(2, "1", {"0", "0"}, "2", 30) + data_file("r"),
       {"0,0", "1,1", "2,1.25", "3,1.3125"},
       31},
      {"uncontrollable_leaves_the_gain",
       one_pole + design(1, {}, {"-.2"}) + model(1, "1", {".5"}, {"0"}) +
           design_to_gains(1, {}, {"-.2"}) + key("1") + one_pole +
           sim_state(2, "1", {"0"}, "1", 30) + data_file("r"),
       {"0,0", "1,1", "2,1.2", "3,1.24"},
       31},
  };
}

INSTANTIATE_TEST_SUITE_P(Simulation, Files, testing::ValuesIn(file_cases()),
                         [](const auto& info) { return info.param.name; });

// Pins down the exact sample where the range ends. The file has no heading, so line index and k
// agree: index 39 holds the last finite value, 1.111112E+38, and index 40 the first "inf".
TEST(SimulationFiles, OverflowFromSampleForty) {
  Result r = session::run(
      "vlm36", model(1, "1", {"10"}, {"1"}) + sim_state(1, "1", {"0"}, "1", 90) + data_file("r"));
  ASSERT_EQ(r.status, 3) << r.err;
  std::vector<std::string> lines = session::lines(r.file("r.txt"));
  // Must stop the test on failure, since the next two checks index the vector directly.
  ASSERT_EQ(lines.size(), 91u);
  EXPECT_EQ(lines[39], "39,1.111112E+38");
  EXPECT_EQ(lines[40], "40,inf");
}

// From rest the current observer's estimate follows the output; the two rows of the 2n
// system are summed differently, so they agree to the rounding of 32-bit reals.
TEST(SimulationFiles, CurrentObserverEstimateFollowsTheOutputFromRest) {
  std::string plant2 = model(2, ".1", {"1", ".1", "0", ".9"}, {".005", ".1"});
  // Type 3 makes this the current observer; the scripts that use type 2 test the prediction
  // observer with the same plant and equations.
  std::string designed =
      plant2 + design(1, {}, {".45", "-1.2"}) + design(3, {"1", "0"}, {".16", "-.8"});
  Result r =
      session::run("vlm36", designed + sim_estimate("1", {"0", "0"}, "", 60) + data_file("r"));
  ASSERT_EQ(r.status, 3) << r.err;
  std::vector<std::vector<double>> rec = records(r.file("r.txt"));
  ASSERT_EQ(rec.size(), 61u);
  // Both maxima are taken over the whole run, so the largest difference is judged against the size
  // of the response and not against single samples, of which the first is zero.
  double largest = 0, apart = 0;
  for (const auto& f : rec) {
    ASSERT_EQ(f.size(), 3u);
    largest = std::max(largest, std::fabs(f[1]));
    apart = std::max(apart, std::fabs(f[1] - f[2]));
  }
  // Guards the next check: a response of zeros would agree with its estimate without proving a
  // thing. The output settles at .0105/.25 = .042, just above the bound.
  EXPECT_GT(largest, 0.04);
  // 1.2e-7 is about the spacing of 32-bit reals at 1 (2^-23), so the two columns may drift apart
  // by some 16 units of rounding at the size of the largest output.
  EXPECT_LT(apart, 16 * 1.2e-7 * largest);
}

TEST(SimulationFiles, NewStateOfAnEstimatorRunStartsTheEstimateAgain) {
  std::string plant2 = model(2, ".1", {"1", ".1", "0", ".9"}, {".005", ".1"});
  std::string designed =
      plant2 + design(1, {}, {".45", "-1.2"}) + design(2, {"1", "0"}, {".16", "-.8"});
  // The keys between the two files are "New State", "Output and Estimate" and 30 points; reference
  // and initial state aren't asked again. The plant starts at (1, -.5) and its estimate at zero,
  // so a second run that went on from the last estimate would write different numbers from k = 0
  // on.
  std::string run = designed + sim_estimate("1", {"1", "-.5"}, "", 30) + data_file("a") + key("4") +
                    key("2") + key("1") + data_file("b");
  Result r = session::run("vlm36", run);
  ASSERT_EQ(r.status, 3) << r.err;
  // Two empty texts would be equal as well, so the first file is checked for content before the
  // comparison.
  EXPECT_FALSE(r.file("a.txt").empty());
  EXPECT_EQ(r.file("a.txt"), r.file("b.txt"));
}

// [SECTION] Designs the 32-bit methods get wrong: what the screens say, and the state kept

// Two real modes .8 and .8000001 that one input reaches through the same entries: deadbeat
// gains of the order of 1E+07 in 32-bit, and a closed loop that is unstable with them.
const std::string nearly_uncontrollable =
    model(3, ".1", {".5", ".2", "", "", ".8", "", "", "", ".8000001"}, {"1", "1", "1"});
const std::string controllable3 =
    model(3, ".1", {".5", ".2", "", "", ".8", "", "", "", ".3"}, {"1", "1", "1"});
// A plant with a pole at z = 0, observable through c = (1, 0) but not through c A = (0, 1).
const std::string pole_at_zero = model(2, "1", {"", "1", "", ".5"}, {"", "1"});

// dx/dt = F x + g u for a chain of eight identical lags 1/(s + 1), sampled with T = .05 and
// eleven terms: A is lower triangular with e^-.05 eight times on its diagonal. Up to the
// open-loop poles screen.
std::string eight_lags_to_poles() {
  // -1 on the diagonal and 1 just below it: each lag is driven by the one before, and the first by
  // the input, as g = e1 says.
  Values F;
  for (int i = 1; i <= 8; ++i) {
    for (int j = 1; j <= 8; ++j) F.push_back(j == i ? "-1" : j == i - 1 ? "1" : "");
  }
  Values g = repeat(8, "");
  g[0] = "1";
  // The 64 elements of A fill four pages of 18 (18, 18, 18 and 10), each with a Continue. The next
  // "1" is "No" to another number of terms, on the screen with b, and the last is "Yes" to the
  // open-loop poles.
  return discretise_to_A(8, F, g, ".05", "11") + keys(4, "1") + key("1") + key("1");
}
// The stored matrix of a case of non_normal_reference.h as typed (b: ones), to its open-loop
// poles.
std::string non_normal_to_poles(const non_normal::Case& c) {
  // Elements are pushed row by row, the order in which the program asks for them. The order c.n
  // must not exceed 8, the largest the program takes.
  Values A;
  for (int i = 0; i < c.n; ++i)
    for (int j = 0; j < c.n; ++j) A.push_back(test_support::typed(c.A[i][j]));
  // Ends at the poles question, so the callers add "1" to see the poles.
  return model_to_poles(c.n, "1", A, repeat(c.n, "1"));
}
// (z - .5)^8.
const Values half_eight = {".00390625", "-.0625", ".4375", "-1.75", "4.375", "-7", "7", "-4"};

std::vector<ScreenCase> checked_cases() {
  // Order 2 with both gains present. Loading the one-pole plant after it changes the order, which
  // must clear both; the case then designs a new feedback gain, so that the missing estimator gain
  // is what the refusal reports.
  const std::string designed2 = model(2, ".1", {"1", ".1", "0", ".9"}, {".005", ".1"}) +
                                design(1, {}, {".45", "-1.2"}) +
                                design(2, {"1", "0"}, {".16", "-.8"});
  // Some of these can be followed by hand. A current observer has the error matrix (I - k c)A,
  // which is singular when A is, so a pole at zero stays and d(0) must be 0: {"0", "-.2"} is
  // designed, with k(2) = .5 - .2 = .3, and {".06", "-.5"} is refused. With F T = -10, three terms
  // give b = 1 - 5 = -4 where the exact value is about .1, so the accuracy line must appear; the
  // milder F with eleven terms must leave that row blank.
  return {
      {"nearly_uncontrollable_refused_by_its_condition",
       nearly_uncontrollable + design_to_gains(1, {}, {"0", "0", "0"}) + snap("u"),
       "u",
       {{3, 5, "   The system is UNCONTROLLABLE"},
        {4, 5, "   (nearly: its controllability matrix is singular to 32-bit accuracy)"},
        part(6, 13, "Continue")}},
      {"nearly_unobservable_refused_by_its_condition",
       nearly_uncontrollable + design_to_gains(2, {"1", "1", "1"}, {"0", "0", "0"}) + snap("u"),
       "u",
       {{3, 5, "   The system is UNOBSERVABLE"},
        {4, 5, "   (nearly: its observability matrix is singular to 32-bit accuracy)"}}},
      {"close_modes_gains_miss_the_poles",
       model(2, "1", {".5", "", "", ".5005"}, {"1", "1"}) + design_to_gains(1, {}, {"0", "0"}) +
           snap("f"),
       "f",
       {{3, 5, "   The feedback gain vector is"},
        {4, 5, ""},
        {8, 8, "The requested poles are missed: the gains' 32-bit rounding moves them."},
        {10, 5, "   Want a different design?"}}},
      {"eight_identical_lags_poles_recomputed",
       eight_lags_to_poles() + snap("p"),
       "p",
       {{4, 5, "   The open-loop poles are at:"},
        {7, 5, "    z( 1 ) =  .9512295  + j  0    zeta( 1 )= 1"},
        {14, 5, "    z( 8 ) =  .9512295  + j  0    zeta( 8 )= 1"},
        {16, 8, "Recomputed by a more accurate method: the standard one lost accuracy."},
        part(18, 13, "Continue")}},
      // Far from normal: the exact eigenvalues, or, where nothing determines them, the
      // 32-bit values with the note that they are not to be trusted.
      {"deadbeat_loop_poles_exact",
       non_normal_to_poles(non_normal::deadbeat_3) + key("1") + snap("p"),
       "p",
       {{4, 5, "   The open-loop poles are at:"},
        {9, 5, "    z( 3 ) =  0  + j  0"},
        {11, 8, "Recomputed by a more accurate method: the standard one lost accuracy."},
        part(13, 13, "Continue")}},
      {"far_from_normal_poles_recomputed",
       non_normal_to_poles(non_normal::undetermined_5) + key("1") + snap("p"),
       "p",
       {{4, 5, "   The open-loop poles are at:"},
        {5, 5, ""},
        {7, 5, "    z( 1 ) =  .75  + j  0    zeta( 1 )= 1"},
        {13, 8, "Recomputed by a more accurate method: the standard one lost accuracy."},
        part(15, 13, "Continue")}},
      {"eight_identical_lags_gains_recomputed",
       eight_lags_to_poles() + key("1") + design_to_gains(1, {}, half_eight) + snap("f"),
       "f",
       {{3, 5, "   The feedback gain vector is"},
        {4, 5, ""},
        {5, 5, "          f( 1 ) =  38.69151"},
        {14, 8, "Recomputed by a more accurate method: the standard one lost accuracy."},
        {16, 5, "   Want a different design?"}}},
      {"current_observer_with_a_pole_at_zero_designed",
       pole_at_zero + design_to_gains(3, {"1", "0"}, {"0", "-.2"}) + snap("k"),
       "k",
       {{3, 5, "   The observer gain vector is"},
        {4, 5, ""},
        {5, 5, "          k( 1 ) =  1"},
        {6, 5, "          k( 2 ) =  .3"}}},
      {"current_observer_with_a_pole_at_zero_keeps_it",
       pole_at_zero + design_to_gains(3, {"1", "0"}, {".06", "-.5"}) + snap("z"),
       "z",
       {{3, 5, "   A current observer keeps the pole of A at z = 0 (A is singular to"},
        {4, 5, "   32-bit accuracy): give d(0) = 0, or design a prediction observer."},
        part(6, 13, "Continue")}},
      {"Q_not_symmetric_noted_under_the_poles",
       model(2, "1", {".5", "", "", ".8"}, {"1", "1"}) +
           lq_to_gains(2, "2", {"1", "1", "", "1"}, "1") + key("1") + snap("p"),
       "p",
       {{3, 5, "   The closed-loop poles are at:"},
        {8, 8, "Q is not symmetric: the index uses only (Q + Q')/2."},
        {10, 5, "   Want to change the performance index?"}}},
      {"series_of_three_terms_not_converged_for_a_large_F_T",
       discretise_to_A(1, {"-10"}, {"1"}, "1", "3") + key("1") + snap("b"),
       "b",
       {{5, 5, "   The input distribution vector b is"},
        {7, 5, "          b( 1 ) = -4"},
        {8, 8, "The model is inaccurate with this many terms: use more, or a smaller T."},
        {10, 5, "   Want a different number of terms?"}}},
      {"series_converged_without_a_line",
       discretise_to_A(2, {"", "1", "-2", "-3"}, {"", "1"}, ".1", "11") + key("1") + snap("b"),
       "b",
       {{9, 5, ""}, {11, 5, "   Want a different number of terms?"}}},
      {"new_order_clears_the_feedback_gain",
       one_pole + design(1, {}, {"-.2"}) + model(2, ".1", {"1", ".1", "0", ".9"}, {".005", ".1"}) +
           sim_start(2) + snap("m"),
       "m",
       {{3, 5, "   No state feedback gains have been calculated"}}},
      {"new_order_clears_the_observer_gain",
       designed2 + one_pole + design(1, {}, {"-.2"}) + sim_start(3) + snap("m"),
       "m",
       {{3, 5, "   No estimator gains have been calculated"}}},
  };
}

// A failed design leaves the program state as it was: the data file of a run after it is the
// same as without it.
struct KeptCase {
  // The three scripts are joined end to end, with and without the middle one, so before and failed
  // must both finish at the main menu, where the next part starts.
  std::string name;
  std::string before;  // up to the failed design
  std::string failed;  // the failed design, back at the menu
  std::string after;   // the run that writes "r.txt"
};

std::ostream& operator<<(std::ostream& os, const KeptCase& c) { return os << c.name; }

class StateKept : public testing::TestWithParam<KeptCase> {};

// Compares two complete runs of the program instead of looking for a message: a gain, output row
// or observer kind that the failed design had changed would alter the simulated numbers in the
// file.
TEST_P(StateKept, ByAFailedDesign) {
  const KeptCase& c = GetParam();
  Result with = session::run("vlm36", c.before + c.failed + c.after);
  Result without = session::run("vlm36", c.before + c.after);
  ASSERT_EQ(with.status, 3) << with.err;
  ASSERT_EQ(without.status, 3) << without.err;
  // Shows that the run after the failed design did take place and wrote its 30 points and k = 0;
  // equality alone would also hold for two runs that both wrote nothing.
  EXPECT_EQ(session::lines(with.file("r.txt")).size(), 31u);
  EXPECT_EQ(with.file("r.txt"), without.file("r.txt"));
}

std::vector<KeptCase> kept_cases() {
  const std::string plant2 = model(2, ".1", {"1", ".1", "0", ".9"}, {".005", ".1"});
  // Has a feedback gain and a prediction observer for c = (1, 0), so a failed design that stored
  // its own c = (0, 0) or switched the kind to current observer would change the estimate.
  const std::string observed =
      plant2 + design(1, {}, {".45", "-1.2"}) + design(2, {"1", "0"}, {".16", "-.8"});
  // In the first case the nearly uncontrollable plant is loaded in both runs, so both simulate it
  // with the gain designed for the controllable one. The runs with an observer start from (1, -.5)
  // and not from rest, because from rest the estimate follows the plant whatever the observer gain
  // is. The third case fails because d(0) = .06 asks a current observer to move the pole at zero,
  // and it types another c than the stored one.
  return {
      // The gain of a controllable plant, then a nearly uncontrollable one of the same order.
      {"nearly_uncontrollable",
       controllable3 + design(1, {}, {"0", "0", "0"}) + nearly_uncontrollable,
       design_to_gains(1, {}, {"0", "0", "0"}) + key("1"),
       sim_state(2, "1", {"0", "0", "0"}, "3", 30) + data_file("r")},
      // A current observer that fails after a prediction observer: its kind, its c and the
      // prediction gain stay together.
      {"current_observer_after_a_prediction_observer", observed,
       design_to_gains(3, {"0", "0"}, {".16", "-.8"}) + key("1"),
       sim_estimate("1", {"1", "-.5"}, "", 30) + data_file("r")},
      {"current_observer_keeping_a_pole_at_zero",
       pole_at_zero + design(1, {}, {".1", "-.6"}) + design(2, {"1", "0"}, {".06", "-.5"}),
       design_to_gains(3, {"1", "1"}, {".06", "-.5"}) + key("1"),
       sim_estimate("1", {"1", "-.5"}, "", 30) + data_file("r")},
  };
}

INSTANTIATE_TEST_SUITE_P(Designs, StateKept, testing::ValuesIn(kept_cases()),
                         [](const auto& info) { return info.param.name; });

// A Q that is not symmetric gives the gains of its symmetric part.
TEST(LinearQuadraticIndex, UsesTheSymmetricPartOfQ) {
  // The Q typed first is (1 1; 0 1), whose symmetric part (Q + Q')/2 is (1 .5; .5 1). Both give
  // the same index x1^2 + x1 x2 + x2^2, so the gains must be the same. A recursion fed with the
  // matrix as typed would get b'Q = (1, 2) instead of (1.5, 1.5) and so different gains.
  const std::string plant = model(2, "1", {".5", "", "", ".8"}, {"1", "1"});
  Result skew =
      session::run("vlm36", plant + lq_to_gains(2, "3", {"1", "1", "", "1"}, "1") + snap("g"));
  Result symmetric =
      session::run("vlm36", plant + lq_to_gains(2, "3", {"1", ".5", ".5", "1"}, "1") + snap("g"));
  ASSERT_EQ(skew.status, 3) << skew.err;
  ASSERT_EQ(symmetric.status, 3) << symmetric.err;
  // Keeps the comparison below from passing on two screens of zeros: a gain in the second block
  // shown must be clearly above zero.
  EXPECT_GT(number_after(skew.snap("g"), 13, "f( 2 )= "), 0.1);
  // Compares the rows as text, so the gains have to agree in every digit shown. The row number
  // goes into the message, since one failing row says little by itself.
  for (int row = 3; row <= 14; ++row) {
    EXPECT_EQ(session::text_at(skew.snap("g"), row, 5),
              session::text_at(symmetric.snap("g"), row, 5))
        << "row " << row;
  }
}

// [SECTION] Agreement with the double-precision reference

const std::vector<double>& fixture(const std::string& name) {
  // Finds the reference beside the source: the compiled-in path "a/b/x.cpp" leads to
  // "a/b/svdesign/reference.txt". If the compiler was given a relative path, the result is
  // relative to the folder the tests are started in.
  std::string path = std::string(__FILE__);
  return test_support::fixture(path.substr(0, path.find_last_of('/')) + "/svdesign/reference.txt",
                               name);
}

// The reference inputs as the user types them (the fixture's inputs are short decimals).
using test_support::typed;

// The error of a result in units of the 32-bit machine epsilon, relative to the largest
// magnitude of the reference: one scale-free score for every case.
constexpr double score_limit = 100;
using test_support::score;

// Numbers after the marker on consecutive rows.
std::vector<double> column(const std::string& screen, int first_row, int count,
                           const std::string& marker) {
  // The marker has to match the spacing of its screen: the placement and discretisation screens
  // write "f( 1 ) = " and the linear-quadratic ones "f( 1 )= ", so callers pass ") = " or ")= ".
  // Rows must be consecutive, without a heading or page break among them.
  std::vector<double> out;
  for (int r = first_row; r < first_row + count; ++r)
    out.push_back(number_after(screen, r, marker));
  return out;
}

// Looks up "<name> A" and "<name> b" in the reference, so the program is given the very inputs the
// reference results belong to. A must be stored in row order with n*n values, or the answers after
// it shift.
std::string model_of(const std::string& name, int n, const std::string& T) {
  return model(n, T, typed(fixture(name + " A")), typed(fixture(name + " b")));
}

TEST(Reference, AckermannStateFeedbackOfAThirdOrderPlant) {
  Result r =
      session::run("vlm36", model_of("ack3", 3, ".1") +
                                design_to_gains(1, {}, typed(fixture("ack3 d"))) + snap("f"));
  ASSERT_EQ(r.status, 3) << r.err;
  // The gains start on row 5 and take one row per state, here rows 5 to 7. They are read from the
  // screen, so the rounding of the displayed digits is part of the error being scored.
  double s = score(column(r.snap("f"), 5, 3, ") = "), fixture("ack3 f"));
  EXPECT_LT(s, score_limit);
  // Puts the score into the test report even when the test passes, so a slow loss of accuracy can
  // be seen before it reaches the limit.
  RecordProperty("score", std::to_string(s));
}

struct GainCase {
  // Used as the name of the test, not as a key into the reference; the two fields at the end serve
  // for that.
  const char* name;
  int type;  // 1 state feedback, 2 prediction observer, 3 current observer
  // The second word of a reference entry: "dc" is looked up as "plant2 dc", the coefficients typed
  // for the characteristic equation.
  const char* equation;
  // Likewise the entry with the expected gains, "plant2 f", "plant2 kp" or "plant2 kc".
  const char* gain;
};

class ReferenceGains : public testing::TestWithParam<GainCase> {};

TEST_P(ReferenceGains, OfTheSecondOrderPlant) {
  const GainCase& c = GetParam();
  // For state feedback the row is empty, and design_to_gains wouldn't type it anyway; the
  // observers need c to be asked for.
  Values row = c.type == 1 ? Values{} : typed(fixture("plant2 c"));
  Result r = session::run(
      "vlm36",
      model_of("plant2", 2, ".1") +
          design_to_gains(c.type, row, typed(fixture(std::string("plant2 ") + c.equation))) +
          snap("g"));
  ASSERT_EQ(r.status, 3) << r.err;
  // One reading serves all three designs, because the feedback and observer gain screens both list
  // their gains from row 5 in the same form, with "f" or "k" before the bracket that the marker
  // starts at.
  double s = score(column(r.snap("g"), 5, 2, ") = "), fixture(std::string("plant2 ") + c.gain));
  EXPECT_LT(s, score_limit);
  RecordProperty("score", std::to_string(s));
}

// Both observers are given the same error equation "de" but have gains of their own, so an
// observer computed as the other kind would miss its reference.
INSTANTIATE_TEST_SUITE_P(Designs, ReferenceGains,
                         testing::Values(GainCase{"state_feedback", 1, "dc", "f"},
                                         GainCase{"prediction_observer", 2, "de", "kp"},
                                         GainCase{"current_observer", 3, "de", "kc"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Reference, LinearQuadraticGainsOverTenStepsAndTheirPoles) {
  // N and R are single numbers stored as lists of one, hence the [0]. The "1" between the
  // snapshots is the Continue of the gain screen, which leads to the closed-loop poles.
  std::string script = model_of("plant2", 2, ".1") +
                       lq_to_gains(2, typed(fixture("lq10 N")[0]), typed(fixture("lq10 Q")),
                                   typed(fixture("lq10 R")[0])) +
                       snap("g") + key("1") + snap("p");
  Result r = session::run("vlm36", script);
  ASSERT_EQ(r.status, 3) << r.err;
  std::string gains = r.snap("g");
  // Block of s = 1 at rows 5..9 (gains at 7, 8), block of s = 0 at rows 10..13 (gains at 12, 13).
  EXPECT_EQ(session::text_at(gains, 5, 5), "               k= 1");
  // Together with the check above it confirms which step each block belongs to before the gains
  // are read from fixed rows; if the layout moved, these two lines would name the cause.
  EXPECT_EQ(session::text_at(gains, 10, 5), "               k= 0");
  double s1 = score(column(gains, 7, 2, ")= "), fixture("lq10 f1"));
  double s0 = score(column(gains, 12, 2, ")= "), fixture("lq10 f0"));
  std::string poles = r.snap("p");
  // Real and imaginary part stay together as a pair, so that sorting moves whole poles.
  std::vector<std::pair<double, double>> got, want;
  for (int i = 0; i < 2; ++i) {
    got.push_back({number_after(poles, 5 + i, "Re( " + std::to_string(i + 1) + " ) = "),
                   number_after(poles, 5 + i, "Im( " + std::to_string(i + 1) + " ) = ")});
    want.push_back({fixture("lq10 re")[i], fixture("lq10 im")[i]});
  }
  // The program and the reference may list the poles in different orders. Sorting both by real
  // part, then by imaginary part, lines them up before the comparison.
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  // The four numbers are scored as one set, so a small imaginary part is measured against the
  // largest number of the set and not against itself, where harmless rounding would look like a
  // large error.
  double sp = score({got[0].first, got[0].second, got[1].first, got[1].second},
                    {want[0].first, want[0].second, want[1].first, want[1].second});
  EXPECT_LT(s1, score_limit);
  EXPECT_LT(s0, score_limit);
  EXPECT_LT(sp, score_limit);
  RecordProperty("scores",
                 std::to_string(s1) + " " + std::to_string(s0) + " " + std::to_string(sp));
}

TEST(Reference, ZeroOrderHoldAgainstTheExactExponential) {
  // The first snapshot shows A and the second, one Continue later, b with the terms question. For
  // a second-order system A has four elements and fits one page.
  std::string script = discretise_to_A(2, typed(fixture("zoh F")), typed(fixture("zoh g")),
                                       typed(fixture("zoh T")[0]), typed(fixture("zoh P")[0])) +
                       snap("a") + key("1") + snap("b");
  Result r = session::run("vlm36", script);
  ASSERT_EQ(r.status, 3) << r.err;
  // A has two heading lines above it, so its four elements are on rows 7 to 10 in row order; the
  // two of b, on the next screen, start on row 7 as well. They are scored apart, so that an error
  // in the smaller of the two isn't hidden by the size of the other.
  double sa = score(column(r.snap("a"), 7, 4, ") = "), fixture("zoh A"));
  double sb = score(column(r.snap("b"), 7, 2, ") = "), fixture("zoh b"));
  EXPECT_LT(sa, score_limit);
  EXPECT_LT(sb, score_limit);
  RecordProperty("scores", std::to_string(sa) + " " + std::to_string(sb));
}

struct SimCase {
  // Names the test and is also the first word of its reference entries: "simpred" reads "simpred
  // r", "simpred x0", "simpred y" and "simpred yhat".
  const char* name;
  int observer;       // 0 state feedback, 2 prediction, 3 current
  const char* state;  // shown state, "" for the output and its estimate
};

class ReferenceSimulations : public testing::TestWithParam<SimCase> {};

TEST_P(ReferenceSimulations, SixtyPointsAgree) {
  const SimCase& c = GetParam();
  std::string name = c.name;
  // The feedback gain is designed in all three cases, because the estimated state feedback runs
  // need it as much as the plain one.
  std::string script = model_of("plant2", 2, ".1") + design(1, {}, typed(fixture("plant2 dc")));
  // The plain run shows an output built from the states, so it picks "Combination of States" and
  // types the row "simcl cy". sim_state can't be used, as it asks for a single state. The last "2"
  // chooses 60 points.
  if (c.observer == 0) {
    script += sim_start(2) + reference(typed(fixture("simcl r")[0])) +
              answers(typed(fixture("simcl x0"))) + key("2") + answers(typed(fixture("simcl cy"))) +
              key("2");
  } else {
    // The observer is designed after the feedback and before the run. c.state goes on to
    // sim_estimate, where the empty text selects the output and its estimate.
    script +=
        design(c.observer, typed(fixture("plant2 c")), typed(fixture("plant2 de"))) +
        sim_estimate(typed(fixture(name + " r")[0]), typed(fixture(name + " x0")), c.state, 60);
  }
  Result r = session::run("vlm36", script + data_file("r"));
  ASSERT_EQ(r.status, 3) << r.err;
  std::vector<std::vector<double>> rec = records(r.file("r.txt"));
  ASSERT_EQ(rec.size(), 61u);
  std::vector<double> y, yhat;
  for (const auto& f : rec) {
    // A record is k and the value, with the estimate as a third field in observer runs. Checking
    // the count first keeps f[2] from being read where there is none.
    ASSERT_EQ(f.size(), c.observer == 0 ? 2u : 3u);
    y.push_back(f[1]);
    if (c.observer != 0) yhat.push_back(f[2]);
  }
  // The 61 samples are scored together against the largest of the reference, so samples near zero
  // don't need a relative accuracy that 32-bit reals can't give.
  double s = score(y, fixture(name + " y"));
  EXPECT_LT(s, score_limit);
  std::string scores = std::to_string(s);
  if (c.observer != 0) {
    // The estimate gets a score of its own, since an error in the observer can leave the response
    // nearly right and show up mainly here.
    double sh = score(yhat, fixture(name + " yhat"));
    EXPECT_LT(sh, score_limit);
    scores += " " + std::to_string(sh);
  }
  RecordProperty("scores", scores);
}

// The third case shows state 2 instead of the output, so what the test calls y and yhat are there
// x 2 and its estimate, and its reference entries have to hold the same.
INSTANTIATE_TEST_SUITE_P(Runs, ReferenceSimulations,
                         testing::Values(SimCase{"simcl", 0, ""}, SimCase{"simpred", 2, ""},
                                         SimCase{"simcur", 3, "2"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first argument sets the lists apart in the test names and must be unique for the fixture;
// the lambda appends the name of the case, as in
// "Discretisation/Screens.RowsAsShown/A_of_F_minus_one". A new list of screens that isn't given a
// line here never runs under this fixture.
INSTANTIATE_TEST_SUITE_P(Discretisation, Screens, testing::ValuesIn(discretisation_cases()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(DirectEntry, Screens, testing::ValuesIn(direct_entry_cases()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(PolePlacement, Screens, testing::ValuesIn(placement_cases()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(LinearQuadratic, Screens, testing::ValuesIn(lq_cases()),
                         [](const auto& info) { return info.param.name; });
// The prefix "Simulation" also stands before the data-file cases; the two don't clash because the
// fixtures, Screens and Files, differ.
INSTANTIATE_TEST_SUITE_P(Simulation, Screens, testing::ValuesIn(simulation_cases()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Results, Screens, testing::ValuesIn(listing_cases()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Checked, Screens, testing::ValuesIn(checked_cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
