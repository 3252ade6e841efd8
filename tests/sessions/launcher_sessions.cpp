// launcher_sessions.cpp - the title screen, the General main menu in every program, the
// hand-over between programs, the shells' menus and guards, choice by key and by mouse.
#include <gtest/gtest.h>

#include <string>

#include "support/session.h"

namespace {

using session::expect_blank;
using session::expect_rows;
using session::rest;
using session::Result;

using session::text_at;

// The leading blank belongs to the expected text, which is compared from column 5. The mouse tests
// use the heading alone to tell that Continue was chosen.
const char* general_menu_heading = " This menu controls the general operation of the program";

// Takes a captured screen rather than a running session, so it can check a snapshot from any
// program. It wants the heading on row 4 and the four entries three rows apart, on rows 8, 11, 14
// and 17.
void expect_general_menu(const std::string& screen) {
  expect_rows(screen, {{4, 5, general_menu_heading},
                       rest(8, 15, "Transfer Function Analysis and Design"),
                       rest(11, 15, "State Variable Analysis and Design"),
                       rest(14, 15, "General Utility Routines"),
                       rest(17, 15, "Quit")});
}

TEST(Launcher, TitleScreenAndItsTwoItems) {
  // The script has no key after the snapshot, so the program is still waiting for input when the
  // script runs out. That ending gives status 3, which the tests here expect whenever their last
  // step leaves a menu open; choosing Quit gives 0 instead.
  Result r = session::run("vlm30", "snap title\n");
  ASSERT_EQ(r.status, 3) << r.err;
  std::string title = r.snap("title");
  expect_rows(title, {{3, 5, "                    VELMORAN"},
                      {4, 5, "                          VERSION 3.0"},
                      {19, 5, "           inversion of matrices etc."}});
  // Both items share row 25, so Continue is compared through its own cells, columns 23 to 30,
  // which are exactly its eight letters.
  EXPECT_EQ(session::cells(title, 25, 23, 30), "Continue");
  expect_rows(title, {rest(25, 43, "Quit")});
  EXPECT_NE(r.err.find("input script ended"), std::string::npos);
}

TEST(Launcher, QuitOnTheTitleScreenNeverShowsTheGeneralMenu) {
  // Key 2 is Quit on the title screen, while in the General menu the same key starts the state
  // variable program. Status 0 together with an empty last screen shows that the session ended
  // here.
  Result r = session::run("vlm30", "type 2\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.end_screen, "");
}

TEST(Launcher, ContinueLeadsToTheGeneralMenuAndQuitEnds) {
  Result r = session::run("vlm30", "type 1\nsnap menu\ntype 4\n");
  EXPECT_EQ(r.status, 0) << r.err;
  expect_general_menu(r.snap("menu"));
}

// Each entry of the launcher's General main menu starts its program; the first screen tells.
struct StartCase {
  // Typed in the General menu, after the "type 1" that leaves the title screen.
  const char* key;
  int row;
  int col;
  const char* text;
};

class LauncherStarts : public testing::TestWithParam<StartCase> {};

TEST_P(LauncherStarts, EntryStartsItsProgram) {
  const StartCase& c = GetParam();
  // For key "2" the script is "type 1", "type 2". It ends as soon as the started program waits for
  // input, so status 3 is the expected result and end_screen holds that program's first screen.
  Result r = session::run("vlm30", std::string("type 1\ntype ") + c.key + "\n");
  ASSERT_EQ(r.status, 3) << r.err;
  expect_rows(r.end_screen, {{c.row, c.col, c.text}});
}

INSTANTIATE_TEST_SUITE_P(
    Programs, LauncherStarts,
    testing::Values(StartCase{"1", 3, 5, "                    TRANSFER FUNCTION DESIGN"},
                    StartCase{"2", 4, 5,
                              "                   STATE VARIABLE ANALYSIS AND DESIGN MENU"},
                    StartCase{"3", 3, 5, "                UTILITY PROGRAM MENU"}));

// From each program's own menu to its General main menu: the own entry goes back in, the
// others start the other programs, Quit ends.
struct HandOverCase {
  // Becomes the last part of the test's name through the generator lambda, so it must be unique
  // within the suite and hold only letters, digits and underscores.
  const char* name;
  const char* program;
  const char* to_general_menu;  // keys from the program's first screen to its General menu
  const char* key;
  int row;
  int col;
  const char* text;  // what the next screen shows
};

class HandOver : public testing::TestWithParam<HandOverCase> {};

TEST_P(HandOver, GeneralMenuEntry) {
  const HandOverCase& c = GetParam();
  // For sv_to_tf this gives "type 6", "snap menu", "type 1". The snapshot comes before the choice
  // because the General menu is gone once the next program has started.
  Result r =
      session::run(c.program, std::string(c.to_general_menu) + "snap menu\ntype " + c.key + "\n");
  ASSERT_EQ(r.status, 3) << r.err;
  expect_general_menu(r.snap("menu"));
  expect_rows(r.end_screen, {{c.row, c.col, c.text}});
}

// Key paths to the General menu. vlm37 opens on a title screen and needs key 1 before its own menu
// takes the 8; the other two open on their menus and need one key. Each path ends in a newline so
// that further script lines can be appended directly.
const char* tf_to_menu = "type 1\ntype 8\n";
const char* sv_to_menu = "type 6\n";
const char* util_to_menu = "type 8\n";
const char* tf_title = "                    TRANSFER FUNCTION DESIGN";
const char* sv_title = "                   STATE VARIABLE ANALYSIS AND DESIGN MENU";
const char* util_title = "                UTILITY PROGRAM MENU";

// Three programs times three entries. The expected screen depends on the key alone: 1 gives the
// transfer function title, 2 the state variable menu and 3 the utility menu, whichever program the
// choice is made in.
INSTANTIATE_TEST_SUITE_P(
    Programs, HandOver,
    testing::Values(HandOverCase{"tf_self", "vlm37", tf_to_menu, "1", 3, 5, tf_title},
                    HandOverCase{"tf_to_sv", "vlm37", tf_to_menu, "2", 4, 5, sv_title},
                    HandOverCase{"tf_to_util", "vlm37", tf_to_menu, "3", 3, 5, util_title},
                    HandOverCase{"sv_to_tf", "vlm36", sv_to_menu, "1", 3, 5, tf_title},
                    HandOverCase{"sv_self", "vlm36", sv_to_menu, "2", 4, 5, sv_title},
                    HandOverCase{"sv_to_util", "vlm36", sv_to_menu, "3", 3, 5, util_title},
                    HandOverCase{"util_to_tf", "vlm33", util_to_menu, "1", 3, 5, tf_title},
                    HandOverCase{"util_to_sv", "vlm33", util_to_menu, "2", 4, 5, sv_title},
                    HandOverCase{"util_self", "vlm33", util_to_menu, "3", 3, 5, util_title}),
    [](const testing::TestParamInfo<HandOverCase>& info) { return std::string(info.param.name); });

TEST(HandOver, QuitInEveryProgramEndsTheWork) {
  // The first element spells out std::pair so that the list's type can be deduced as pairs of
  // const char*; the two plain braces then convert to it.
  for (auto [program, keys] :
       {std::pair{"vlm37", tf_to_menu}, {"vlm36", sv_to_menu}, {"vlm33", util_to_menu}}) {
    Result r = session::run(program, std::string(keys) + "type 4\n");
    EXPECT_EQ(r.status, 0) << program << ": " << r.err;
  }
}

TEST(HandOver, WholeTourFromTheLauncherThroughEveryProgram) {
  // launcher -> vlm37 -> vlm36 -> vlm33 -> vlm37 -> Quit, one script across four processes.
  std::string script = "type 1\ntype 1\n";
  // Each added piece starts on the first screen of the program just entered: its path to the
  // General menu, then the key of the next program. A wrong screen at any stop would send all
  // later keys to the wrong menu.
  script += std::string(tf_to_menu) + "type 2\n";
  script += std::string(sv_to_menu) + "type 3\n";
  // The snapshot is taken on the second arrival in vlm37, after the other two programs have run,
  // and shows that it opens on its title screen again.
  script += std::string(util_to_menu) + "type 1\nsnap tf\n";
  script += std::string(tf_to_menu) + "type 4\n";
  Result r = session::run("vlm30", script);
  EXPECT_EQ(r.status, 0) << r.err;
  expect_rows(r.snap("tf"), {{3, 5, tf_title}});
}

// The guards of the analyses before any model exists.
struct GuardCase {
  const char* name;
  const char* program;
  // Keys from the program's first screen to the analysis that is refused.
  const char* keys;
  int row;
  const char* text;
  int continue_row;  // where the one-item menu stands
  const char* item;
};

class Guards : public testing::TestWithParam<GuardCase> {};

// Key 1 picks the guard's only item, and the second snapshot shows where that leads. The script
// then ends in the program's menu, hence status 3.
TEST_P(Guards, ShowsItsTextAndReturnsToTheMenu) {
  const GuardCase& c = GetParam();
  Result r = session::run(c.program, std::string(c.keys) + "snap guard\ntype 1\nsnap back\n");
  ASSERT_EQ(r.status, 3) << r.err;
  std::string guard = r.snap("guard");
  expect_rows(guard, {{c.row, 5, c.text}, rest(c.continue_row, 13, c.item)});
  std::string back = r.snap("back");
  // The vlm37 menu has its own heading on row 4, unlike the title screen's on row 3, whereas the
  // vlm36 menu is also its first screen. The std::string makes this a comparison of text, not of
  // pointers.
  bool tf = std::string(c.program) == "vlm37";
  expect_rows(back, {{4, 5, tf ? "            TRANSFER FUNCTION DESIGN MENU" : sv_title}});
}

// Wording, text row, item row and item label vary between guards, so each case carries its own.
// The time guard, for example, has its item on row 6, labelled "Return to main menu".
INSTANTIATE_TEST_SUITE_P(
    Programs, Guards,
    testing::Values(
        GuardCase{"tf_root_locus", "vlm37", "type 1\ntype 4\n", 3,
                  "   The plant transfer function has not been specified.", 8, "Continue"},
        GuardCase{"tf_open_loop", "vlm37", "type 1\ntype 5\n", 5,
                  "   The plant transfer function has not yet been specified", 8, "Continue"},
        GuardCase{"tf_time", "vlm37", "type 1\ntype 6\n", 3, "   No transfer data has been entered",
                  6, "Return to main menu"},
        GuardCase{"tf_closed_loop", "vlm37", "type 1\ntype 7\n", 5,
                  "   The plant transfer function has not yet been specified", 8, "Continue"},
        GuardCase{"sv_placement", "vlm36", "type 3\n", 3,
                  "   The state model has not been calculated or input.", 5, "Continue"},
        GuardCase{"sv_lq", "vlm36", "type 4\n", 3,
                  "   You have not entered the state variable plant model.", 5, "Continue"},
        GuardCase{"sv_simulate", "vlm36", "type 5\n", 3,
                  "   You have not entered the state variable plant model.", 5, "Continue"}),
    [](const testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

TEST(Guards, SecondLineOfTheTimeGuardAndTheOtherTexts) {
  Result r = session::run("vlm37", "type 1\ntype 4\nsnap g\n");
  expect_rows(r.snap("g"), {{5, 5, "   You must specify the plant before continuing."}});
  // The second line of this guard starts in column 6, one to the right of its first line.
  r = session::run("vlm37", "type 1\ntype 5\nsnap g\n");
  expect_rows(r.snap("g"), {{6, 6, "   you will need to specify it before continuing."}});
}

// Row 12 tells the two apart. Under the first guard the menu entry there is still visible, while
// under the second the same cells are blank. The "type 1" between them closes the first guard so
// that 5 reaches the menu.
TEST(Guards, LqGuardStandsOverTheMenuWhileTheSimulationGuardHasAClearedScreen) {
  Result r = session::run("vlm36", "type 4\nsnap lq\ntype 1\ntype 5\nsnap sim\n");
  expect_rows(r.snap("lq"), {rest(12, 15, "Input the discrete-time state description")});
  expect_rows(r.snap("sim"), {{12, 15, ""}});
}

// Mouse choices on the title screen: Continue's key box is at (145, 381), Quit's at (305, 381).
struct MouseCase {
  const char* name;
  const char* events;
  bool general_menu;  // true: Continue was chosen
};

class MouseChoice : public testing::TestWithParam<MouseCase> {};

TEST_P(MouseChoice, OnTheTitleScreen) {
  const MouseCase& c = GetParam();
  Result r = session::run("vlm30", std::string(c.events) + "snap after\n");
  // Status 3 also rules out an accidental Quit, which would have ended the program with status 0.
  ASSERT_EQ(r.status, 3) << r.err;
  std::string after = r.snap("after");
  if (c.general_menu) {
    expect_rows(after, {{4, 5, general_menu_heading}});
  } else {
    expect_rows(after, {{3, 5, "                    VELMORAN"}});
  }
}

// The point of release decides, not the point of press. Pressing at x 315, over Quit, and
// releasing at 155 chooses Continue, while a release at 240, between the items, chooses nothing
// and leaves the title screen up. After such a release the keys work again, so a typed 1 still
// chooses Continue.
INSTANTIATE_TEST_SUITE_P(
    Title, MouseChoice,
    testing::Values(MouseCase{"click_continue", "click 155 394\n", true},
                    MouseCase{"press_drag_release_over_continue",
                              "move 315 394\npress\nmove 155 394\nrelease\n", true},
                    MouseCase{"release_between_items",
                              "move 155 394\npress\nmove 240 394\nrelease\n", false},
                    MouseCase{"press_outside_release_over_continue",
                              "move 240 394\npress\nmove 150 390\nrelease\n", true},
                    MouseCase{"digit_after_release_between_items",
                              "move 240 394\npress\nrelease\ntype 1\n", true}),
    [](const testing::TestParamInfo<MouseCase>& info) { return std::string(info.param.name); });

TEST(MouseChoice, DigitTypedWhileHeldIsNeverRead) {
  // While the button is held the menu reads no key, so a key next in the script stays unread
  // and the headless back end stops the session, naming that line.
  Result r = session::run("vlm30", "move 240 394\npress\ntype 1\nrelease\n");
  EXPECT_EQ(r.status, 2);
  // The unread "type 1" is the third line of the script, after move and press.
  EXPECT_NE(r.err.find("3"), std::string::npos) << r.err;
}

TEST(MouseChoice, ClickOnAQuitItemEndsTheProgram) {
  // The point lies 10 right and 13 down from Quit's key box position, the same offset that the
  // click on Continue uses.
  Result r = session::run("vlm30", "click 315 394\n");
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(NoMouse, EveryProgramWorksFromTheKeysAlone) {
  session::Options keys_only;
  keys_only.mouse = false;
  // The route is launcher, utilities, state variable, transfer function, then Quit. The 1 before
  // the last 8 leaves the vlm37 title screen.
  std::string script =
      "type 1\ntype 3\nsnap util\ntype 8\ntype 2\nsnap sv\ntype 6\ntype 1\nsnap tf\ntype 1\ntype "
      "8\ntype 4\n";
  Result r = session::run("vlm30", script, keys_only);
  EXPECT_EQ(r.status, 0) << r.err;
  expect_rows(r.snap("util"), {{3, 5, util_title}});
  expect_rows(r.snap("sv"), {{4, 5, sv_title}});
  expect_rows(r.snap("tf"), {{3, 5, tf_title}});
}

TEST(NoMouse, ClicksAreIgnoredWithoutAMouse) {
  session::Options keys_only;
  keys_only.mouse = false;
  // Had the click counted, the General menu would be up and the 2 would start another program,
  // ending in status 3. Status 0 shows that the 2 was still read as Quit on the title screen.
  Result r = session::run("vlm30", "click 155 394\nsnap after\ntype 2\n", keys_only);
  EXPECT_EQ(r.status, 0) << r.err;
  expect_rows(r.snap("after"), {{3, 5, "                    VELMORAN"}});
}

TEST(Script, FromStandardInputAcrossTheHandOver) {
  session::Options on_stdin;
  on_stdin.script_on_stdin = true;
  // The lines from "snap util" onwards are meant for the second program, so it has to carry on in
  // standard input exactly where the launcher stopped.
  Result r = session::run("vlm30", "type 1\ntype 3\nsnap util\ntype 8\ntype 4\n", on_stdin);
  EXPECT_EQ(r.status, 0) << r.err;
  expect_rows(r.snap("util"), {{3, 5, util_title}});
}

TEST(Script, BadLineStopsWithStatusTwoNamingTheLine) {
  Result r = session::run("vlm30", "type 1\n# a comment\n\nwiggle\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("4"), std::string::npos) << r.err;
}

}  // namespace
