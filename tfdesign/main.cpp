// main.cpp - the transfer-function program vlm37: start-up, the loop diagram screen, the Design
// menu with its dispatch and the guards of the analyses.
#include "display/display.h"
#include "display/general_menu.h"
#include "display/menu.h"
#include "platform.h"
#include "tf.h"

namespace tf {

using namespace display::layout;

namespace {

// The tip is at (x, y) and the head points right, with two strokes running 10 back and 4 to either
// side; the upward head of the feedback path is drawn separately.
void draw_arrowhead(float x, float y) {
  display::line(x, y, x - 10, y + 4);
  display::line(x, y, x - 10, y - 4);
}

// The Continue of the screens that say the plant is missing.
constexpr int guard_key_row = 8;

// Items 4 to 7 need a plant; true when the guard screen was shown instead.
bool plant_missing(TfState& s, int item) {
  // Clearing comes before the test, so an analysis also starts on an empty inside.
  // loop_frequency_response relies on this: it prints from row 5 without clearing first, and
  // clears for itself only when it repeats.
  display::clear_inside();
  if (s.plant_ready) return false;
  // The wording and the way back depend on the item: item 6 offers a one-entry menu whose answer
  // is not needed, the others a Continue; items 5 and 7 share the last branch.
  if (item == 4) {
    display::print_line_at(top_row, text_col,
                           "   The plant transfer function has not been specified.");
    display::print_line_at(5, text_col, "   You must specify the plant before continuing.   ");
    display::menu_continue(guard_key_row);
  } else if (item == 6) {
    display::print_line_at(top_row, text_col, "   No transfer data has been entered");
    display::choose(s.menu, {{6, key_col, "Return to main menu"}});
  } else {
    display::print_line_at(5, text_col,
                           "   The plant transfer function has not yet been specified");
    display::print_line_at(6, 6, "   you will need to specify it before continuing.");
    display::menu_continue(guard_key_row);
  }
  return true;
}

}  // namespace

// Lines and boxes use drawing coordinates, while labels use text rows and columns, so moving a
// block means changing both.
void loop_diagram() {
  using display::line;
  display::clear_inside();
  display::print_line_at(top_row, text_col, "                    TRANSFER FUNCTION DESIGN");
  display::print_line_at(5, text_col,
                         "The control system considered is of the configuration shown below.");
  display::print_line_at(7, text_col, "Unity feedback is assumed.");
  line(50, 150, 100, 150);
  draw_arrowhead(100, 150);
  display::print_lines({{12, 5, "R(z)"}, {12, 11, "+"}});
  // The summing point reaches from x = 100 to x = 150, which is where the incoming line ends and
  // the outgoing one starts.
  display::circle(125, 150, 25);
  line(150, 150, 200, 150);
  draw_arrowhead(200, 150);
  display::print_lines({{12, 21, "E(z)"}});
  display::box(200, 125, 250, 175);
  display::print_lines({{13, 27, "D(z)"}});
  line(250, 150, 300, 150);
  draw_arrowhead(300, 150);
  display::print_lines({{12, 33, "U(z)"}});
  display::box(300, 125, 350, 175);
  display::print_lines({{13, 40, "ZOH"}, {10, 40, "D/A"}});
  line(350, 150, 400, 150);
  draw_arrowhead(400, 150);
  display::print_lines({{12, 46, "U(s)"}});
  display::box(400, 125, 450, 175);
  display::print_lines({{13, 53, "G(s)"}});
  line(450, 150, 500, 150);
  draw_arrowhead(500, 150);
  display::print_lines({{12, 58, "Y(s)"}});
  // The sampler is drawn as an open switch: a slanted arm from (500, 150) and a quarter circle
  // around the same point, 1.57 being about half of pi.
  line(500, 150, 525, 125);
  display::arc(500, 150, 20, 0, 1.57f);
  display::print_lines({{14, 65, "T"}, {10, 64, "A/D"}});
  line(530, 150, 600, 150);
  draw_arrowhead(600, 150);
  display::print_lines({{12, 70, "Y(z)"}});
  // Six strokes form a brace from the U(z) line to just past the sampler, with its point at (425,
  // 200) towards the label G(z): the span includes the hold, G(s) and the sampler.
  line(275, 180, 300, 190);
  line(300, 190, 400, 190);
  line(400, 190, 425, 200);
  line(425, 200, 450, 190);
  line(450, 190, 535, 190);
  line(535, 190, 560, 180);
  display::print_lines({{19, 52, "G(z)"}});
  // The feedback path leaves the output line at x = 570, runs back at y = 250 and rises to the
  // summing point. Its tip at y = 168 lies inside the circle, whose lowest point is y = 175.
  line(570, 150, 570, 250);
  line(570, 250, 125, 250);
  line(125, 250, 125, 168);
  line(125, 168, 120, 175);
  line(125, 168, 130, 175);
  display::print_lines({{21, 40, "Unity Feedback"}, {16, 14, "-"}});
  display::print_line_at(24, text_col,
                         "G(z) = Y(z)/U(z) is the pulse transfer function of the plant including");
  display::print_line_at(26, text_col, "the zero-order-hold (D/A) and the sampler (A/D).");
  display::menu_continue(foot_key_row);
}

// The loop has no exit of its own: after each item, or a guard screen, the menu is drawn again.
void design_menu(TfState& s) {
  for (;;) {
    display::clear_inside();
    display::print_line_at(4, text_col, "            TRANSFER FUNCTION DESIGN MENU");
    // The result is the position in this list, counted from 1, so the order of the entries must
    // match the cases below and the item numbers given to plant_missing.
    int k = display::choose(
        s.menu, {{6, menu_col, "Calculate pulse transfer G(z) function for plant G(s)"},
                 {9, menu_col, "Enter z-domain plant transfer function G(z)"},
                 {12, menu_col, "Enter data for cascade controller transfer function D(z)"},
                 {15, menu_col, "Root locus calculation"},
                 {18, menu_col, "Open-loop frequency response calculation"},
                 {21, menu_col, "Closed-loop time response calculation"},
                 {24, menu_col, "Closed-loop frequency response calculation"},
                 {27, menu_col, "Quit and return to previous menu"}});
    switch (k) {
      case 2: enter_plant(s); break;
      case 3: enter_controller(s); break;
      case 4:
        if (!plant_missing(s, 4)) root_locus(s);
        break;
      case 5:
        // Items 5 and 7 run the same analysis; the flag selects the open or the closed loop.
        if (!plant_missing(s, 5)) loop_frequency_response(s, false);
        break;
      case 6:
        if (!plant_missing(s, 6)) time_response(s);
        break;
      case 7:
        if (!plant_missing(s, 7)) loop_frequency_response(s, true);
        break;
      case 8:
        display::general_main_menu(s.menu, display::Program::tfdesign);
        // When the general menu comes back, the loop diagram is shown again before the Design
        // menu, as at start-up.
        loop_diagram();
        break;
      // Item 1 has no case of its own and is handled here.
      default: plant_from_gs(s); break;
    }
  }
}

}  // namespace tf

// The program's entry; the browser edition's one module has the four programs and calls this one
// as vlm37_main when it is started as vlm37 (web/CMakeLists.txt).
int main(int argc, char** argv) {
  platform::command_line(argc, argv, "vlm37");
  // One store serves the whole run, so the plant, the controller and T stay available from one
  // menu item to the next.
  static tf::TfState s;
  display::startup_sequence();
  tf::loop_diagram();
  tf::design_menu(s);
}
