// slips_sessions.cpp - what the screen shows after the slips a new user makes at the prompts of
// all three programs: bad answers asked again in place (nothing of them left once a value is
// taken), refusal reasons that go with the next answer, typing that never reaches the frame,
// the data-file dialogue after a bad name and with a long one, exact halves in a listing, and
// a program that cannot be started. One table of screen cases (and the program that cannot be
// started, which runs from a folder of its own); each asserts the text rows of one snapshot and
// that the frame is whole in its text and in its pixels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/session.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

using session::answers;
using session::key;
using session::keys;
using session::ScreenCase;
using session::snap;
using session::steps;

// [SECTION] Script pieces

// vlm37: the loop diagram's Continue, then Design menu item 2 (G(z) typed directly).
const std::string tf_plant = key("1") + key("2");
// vlm37: G(z) = 1/(z - .5) with T, then a step response of K = 1, height 1, 30 points, and
// "Numerical Data".
std::string tf_step_listing(const std::string& T) {
  return tf_plant + answers({"1", "-.5", "1"}) + key("1") + answers({T}) + key("1") + key("6") +
         answers({"1"}) + key("1") + answers({"1"}) + key("1") + key("2");
}
// vlm33: the filter response of (z - .5)/(2z) at T = .1 from 1 rad/s, then "Write Data File".
const std::string filter_file = steps({"#6", "1", "", "2", "-.5", "1", "#1", ".1", "1", "#3"});
// vlm36: a sixth-order model typed directly (A = 0, b = 1), a plant run without reference
// from x(0) = 0, output a combination of states, c(1) .. c(5) = 1: c(6) is asked on row 29.
const std::string sv_c6_on_row_29 =
    key("2") + answers({"6", ".1"}) + answers(std::vector<std::string>(36, "")) + keys(2, "1") +
    key("1") + answers(std::vector<std::string>(6, "1")) + key("1") + key("2") + key("5") +
    key("1") + key("2") + answers(std::vector<std::string>(6, "")) + key("2") +
    answers(std::vector<std::string>(5, "1"));

const char* const tf_order = "   Input the plant order n";
const char* const data_error = "Incorrect drive specified or no disk in the drive.";

std::string typed(int count, char c) { return key(std::string(count, c)); }
// count answers that are no number: x1, x2, ...
std::vector<std::string> tries(int count) {
  std::vector<std::string> v;
  for (int i = 1; i <= count; ++i) v.push_back("x" + std::to_string(i));
  return v;
}
std::string backspaces(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += "key backspace\n";
  return s;
}

// [SECTION] The table

const ScreenCase slip_cases[] = {
    // Three bad answers at one prompt: once n = 5 is taken, nothing of them is left.
    {"tf_order_after_three_bad_answers",
     tf_plant + answers({"1,2", "abc", "xyz", "5"}) + snap("s"),
     "s",
     {{10, 5, std::string(tf_order) + " 5"},
      {11, 3, ""},
      {12, 5, "   Input the denominator coefficients"},
      {13, 12, "          d( 0 ) ="}},
     14,
     29,
     "vlm37"},
    {"sv_order_after_three_bad_answers",
     key("2") + answers({"x", "y", "z", "2"}) + snap("s"),
     "s",
     {{10, 5, "   Input the system order n 2"},
      {11, 3, ""},
      {12, 5, "   Input the sampling interval T"}},
     13,
     29,
     "vlm36"},
    // A matrix element typed wrong, then right: its row shows the value taken alone.
    {"matrix_element_after_a_bad_answer",
     steps({"#4", "2", "abc", "2", "1", "@s"}),
     "s",
     {{3, 5, "   Input the elements of the A matrix in row order"},
      {5, 5, "          A( 1 , 1 )= 2"},
      {6, 5, "          A( 1 , 2 )= 1"},
      {7, 5, "          A( 2 , 1 )="}},
     8,
     29,
     "vlm33"},
    {"coefficient_after_a_bad_answer",
     tf_plant + answers({"2", "-.5x", "-.5", ".25"}) + snap("s"),
     "s",
     {{13, 12, "          d( 0 ) =  -.5"},
      {14, 12, "          d( 1 ) =  .25"},
      {15, 5, "   Input the numerator coefficients"},
      {16, 12, "          c( 0 ) ="}},
     17,
     29,
     "vlm37"},
    // A refusal reason stays while the next answer is typed, and goes when that answer is
    // refused for another reason, as no number or without a word.
    {"reason_stays_while_the_next_answer_is_typed",
     tf_plant + answers({"9"}) + key("7") + snap("s"),
     "s",
     {{10, 5, std::string(tf_order) + " 7"}, {11, 5, "   The plant order can be at most 8."}},
     12,
     29,
     "vlm37"},
    {"reason_goes_when_the_answer_is_no_number",
     tf_plant + answers({"9", "abc"}) + snap("s"),
     "s",
     {{10, 5, std::string(tf_order) + " abc"}, {11, 3, "Redo from start"}, {12, 3, ""}},
     13,
     29,
     "vlm37"},
    {"reason_goes_when_the_answer_is_refused_without_a_word",
     tf_plant + answers({"9", "0"}) + snap("s"),
     "s",
     {{10, 5, tf_order}, {11, 3, ""}},
     12,
     29,
     "vlm37"},
    // The echo stops at the frame, Backspace never erases it, and a line longer than the 160
    // characters a line holds is refused (cut, it would have been n = 50).
    {"echo_stops_at_the_frame",
     tf_plant + typed(80, '1') + snap("s"),
     "s",
     {{10, 5, std::string(tf_order) + " " + std::string(47, '1')}},
     11,
     29,
     "vlm37"},
    {"backspace_stops_at_the_start_of_the_answer",
     tf_plant + typed(80, '1') + backspaces(90) + snap("s"),
     "s",
     {{10, 5, tf_order}},
     11,
     29,
     "vlm37"},
    {"line_of_161_characters_is_refused",
     tf_plant + answers({std::string(158, '0') + "500"}) + snap("s"),
     "s",
     {{11, 3, "Redo from start"}},
     13,
     29,
     "vlm37"},
    // "Redo from start" and the new try go on the two rows below, from column 3; where only
    // one row is left above the band they share it, and on the last row they go on after
    // the question, which stays readable. The rows above and the band are untouched.
    {"tries_reach_the_foot_and_share_the_last_row",
     tf_plant + answers(tries(11)) + key("5") + snap("s"),
     "s",
     {{10, 5, std::string(tf_order) + " x1"},
      {11, 3, "Redo from start"},
      {12, 3, " x2"},
      {26, 3, " x9"},
      {27, 3, "Redo from start"},
      {28, 3, " x10"},
      {29, 3, "Redo from start 5"}},
     0,
     0,
     "vlm37"},
    {"bad_answer_on_the_last_row_asked_again_in_place",
     sv_c6_on_row_29 + answers({"abc"}) + key("7") + snap("s"),
     "s",
     {{27, 5, "                c( 4 ) =  1"},
      {28, 5, "                c( 5 ) =  1"},
      {29, 5, "                c( 6 ) =  Redo from start 7"}},
     0,
     0,
     "vlm36"},
    // The data-file dialogue: a bad name, then a good one: the error lines go before the
    // file is written, and the Continue under them covers nothing.
    {"data_file_error_lines_go_before_the_write",
     filter_file + answers({"A:\\RESULT", "good"}) + snap("s"),
     "s",
     {{9, 10, " good"},
      {11, 3, ""},
      {12, 8, "\u2591\u2591\u2591\u2591\u2591"},
      {13, 8, "\u2591\u25911\u2591\u2591Continue"}},
     15,
     29,
     "vlm33"},
    {"long_file_name_goes_on_inside_the_frame",
     filter_file + typed(100, 'n') + snap("s"),
     "s",
     {{9, 10, " " + std::string(68, 'n')}, {10, 11, std::string(32, 'n')}},
     11,
     29,
     "vlm33"},
    {"file_name_longer_than_two_rows_is_refused",
     filter_file + answers({std::string(140, 'n')}) + snap("s"),
     "s",
     {{9, 10, ""},
      {10, 3, ""},
      {11, 5, data_error},
      {12, 5, "The name is longer than the two rows above hold."}},
     13,
     29,
     "vlm33"},
    // Exact halves in a listing go away from zero: k*T = .0625 shows .063, .3125 shows .313,
    // y(6) = .65625 shows .6563.
    {"listing_rounds_halves_away_from_zero",
     tf_step_listing(".0625") + snap("s"),
     "s",
     {{6, 10, " 1         0.063             1.0000"},
      {10, 10, " 5         0.313             0.6875"},
      {11, 10, " 6         0.375             0.6563"}},
     0,
     0,
     "vlm37"},
};

// Nothing was written into the frame: its band is whole, its sides too, in the text dump and
// pixel by pixel.
void expect_frame_whole(const session::Result& r, const std::string& shot) {
  const std::string screen = r.snap(shot);
  const std::string band = "\u2591\u2591";
  std::string full_band;
  for (int i = 0; i < 40; ++i) full_band += band;
  EXPECT_EQ(session::cells(screen, 1, 1, 80), full_band);
  EXPECT_EQ(session::cells(screen, 30, 1, 80), full_band);
  for (int row = 2; row <= 29; ++row) {
    EXPECT_EQ(session::cells(screen, row, 1, 2), band) << "row " << row;
    EXPECT_EQ(session::cells(screen, row, 79, 80), band) << "row " << row;
  }
  EXPECT_EQ(session::frame_faults(r.pixels(shot)), "");
}

class Slips : public testing::TestWithParam<ScreenCase> {};

TEST_P(Slips, RowsAfterTheSlips) {
  const ScreenCase& c = GetParam();
  expect_frame_whole(session::check_screen(c, c.program), c.shot);
}

INSTANTIATE_TEST_SUITE_P(Screens, Slips, testing::ValuesIn(slip_cases),
                         [](const testing::TestParamInfo<ScreenCase>& info) {
                           return std::string(info.param.name);
                         });

// A program that is not beside the launcher: the reason once, on the General main menu. The
// launcher runs from a bin/ of its own, with the build's lib/ beside it (the modules for the
// snapshot).
TEST(Slips, ProgramThatCannotBeStarted) {
  const ScreenCase c = {"program_that_cannot_be_started",
                        steps({"#1", "#2", "@s"}),
                        "s",
                        {{4, 5, " This menu controls the general operation of the program"},
                         {20, 5, "Cannot start vlm36: No such file or directory"}},
                        21,
                        29,
                        "vlm30"};
  const fs::path root = test_support::temp_dir("slips_sessions");
  fs::create_directory(root / "bin");
  fs::copy_file(fs::path(VLM_BIN_DIR) / c.program, root / "bin" / c.program);
  fs::create_directory_symlink(fs::path(VLM_BIN_DIR).parent_path() / "lib", root / "lib");
  session::Options options;
  options.bin_dir = (root / "bin").string();
  expect_frame_whole(session::check_screen(c, c.program, options), c.shot);
}

}  // namespace
