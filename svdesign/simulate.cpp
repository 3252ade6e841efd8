// simulate.cpp - menu key 5: open-loop, state feedback and estimated state feedback runs of
// the discrete model from an initial state with an optional constant reference; one output
// sequence (a state or a combination of the states) and, with an estimator, its estimate.
// The runs themselves are in sv_arith.h.
#include "display/display.h"
#include "display/patterns.h"
#include "sv.h"
#include "sv_texts.h"

namespace sv {

using namespace display::layout;

namespace {

const char* const state_number_reason = "   The state number must name a state from 1 to n.";

// "   Is there a constant reference input?" and the value of the reference.
void ask_reference(SimState& m, const char* prompt, bool zero_allowed) {
  if (display::ask_yes_no(top_row, top_row + answer_gap, "   Is there a constant reference input?",
                          display::Answer::yes)) {
    if (zero_allowed) {
      display::print_at(7, text_col, prompt);
      m.reference.r = display::input_number(" ");
    } else {
      m.reference.r = display::ask_number(7, text_col, prompt, display::refuse_zero);
    }
    m.reference.on = true;
  } else {
    m.reference.r = 0;
    m.reference.on = false;
  }
}

void enter_initial_state(SimState& m, int n) {
  display::print_line_at(9, text_col, "   Input the initial state vector");
  display::ElementList x0{
      .prefix = "          x", .close = "(0) = ", .values = &m.x0[0], .first = 1, .last = n};
  display::enter_elements(x0, {.first_row = 11});
}

// The points question on a cleared screen: 30, 60 or 90.
void ask_point_count(SvState& s, int n) {
  display::clear_inside();
  display::print_line_at(top_row, text_col, "   How many points in time do you want?");
  int k = display::choose(s.menu, {{n + 5, key_col, "30 points"},
                                   {n + 5, key_col_2, "60 points"},
                                   {n + 5, key_col_3, "90 points"}});
  s.sim.point_count = 30 * k;
}

void feedback_message() {
  display::clear_inside();
  display::print_line_at(top_row, text_col, "   No state feedback gains have been calculated");
  display::menu_continue(message_key_row);
}

}  // namespace

void simulate(SvState& s) {
  display::print_line_at(top_row, text_col, "   Do open-loop or closed-loop simulation?");
  if (display::choose(s.menu, {{5, key_col, "Open-loop"}, {5, key_col_2, "Closed-loop"}}) == 1) {
    s.sim.sim_gain = Vector{};
    simulate_plant(s);
    return;
  }
  display::clear_inside();
  display::print_line_at(top_row, text_col, "   Indicate the type of feedback present");
  int type = display::choose(
      s.menu, {{5, key_col, "State feedback"}, {5, key_col_2, "Estimated state feedback"}});
  if (!s.feedback_ready) {
    feedback_message();
    return;
  }
  if (type == 1) {
    s.sim.sim_gain = s.f;
    simulate_plant(s);
    return;
  }
  if (!s.observer_ready) {
    display::clear_inside();
    display::print_line_at(top_row, text_col, "   No estimator gains have been calculated");
    display::menu_continue(6);
    return;
  }
  simulate_estimator(s, false);
}

void simulate_plant(SvState& s) {
  SimState& m = s.sim;
  const int n = s.n;
  for (;;) {
    display::clear_inside();
    closed_loop_matrix(s.A, s.b, m.sim_gain, n, m.closed_loop);
    ask_reference(m, "   Input the value of the reference input", false);
    enter_initial_state(m, n);

    display::print_line_at(n + 12, text_col,
                           "   Do you want to display a state or linear combination of states?");
    if (display::choose(s.menu, {{n + 14, key_col, "Particular State"},
                                 {n + 14, 33, "Combination of States"}}) == 2) {
      m.output.mode = OutputMode::combination;
      m.output.state = 0;
      m.shown_state = 0;
      int first_row = n + 18;
      // The row vector's last element on row 2n + 17: from order 7 on it would run past the
      // last row, and the row vector goes on a cleared screen.
      if (!display::fits(2 * n + 17)) {
        display::clear_inside();
        display::print_line_at(top_row, text_col,
                               "   Input the row vector c which dictates the output");
        first_row = 5;
      } else {
        display::print_line_at(n + 16, text_col,
                               "   Input the row vector c which dictates the output");
      }
      display::ElementList c{.prefix = "                c(",
                             .close = ") = ",
                             .values = &m.output.c[0],
                             .first = 1,
                             .last = n};
      display::enter_elements(c, {.first_row = first_row});
      m.output_label = combination_caption;
    } else {
      m.output.mode = OutputMode::one_state;
      m.shown_state = display::ask_number(
          n + 16, text_col, "   Input state number",
          [n](float v) { return state_number_ok(v, n) ? nullptr : state_number_reason; }, n + 17);
      m.output.state = display::round_index(m.shown_state);
      m.output_label = state_caption(m.shown_state);
    }
    ask_point_count(s, n);

    simulate_plant_run(m.closed_loop, s.b, m.reference, m.x0, n, m.output, m.point_count, m.y);
    m.status =
        check_plant_run(s.A, s.b, m.sim_gain, m.reference, m.x0, n, m.output, m.point_count, m.y);
    m.results_kind = ResultsKind::plant;
    m.overflow_at = first_overflow(m.y, nullptr, m.point_count);
    if (results_menu(s) != ResultsExit::new_state) return;
  }
}

void simulate_estimator(SvState& s, bool from_run_setup) {
  SimState& m = s.sim;
  const int n = s.n;
  if (!from_run_setup) {
    m.sim_gain = s.f;
    measurement_row(s.A, s.c, n, s.observer_kind, m.v);
    estimator_loop(s.A, s.b, m.sim_gain, s.k, m.v, n, m.estimator);
    display::clear_inside();
    ask_reference(m, "   Input the value of the reference input ", true);
    enter_initial_state(m, n);
  }

  for (;;) {
    if (from_run_setup) {
      // "New State" comes from the results menu: its items would stay on the screen above the
      // question, so the question comes on a cleared screen.
      display::clear_inside();
      from_run_setup = false;
    }
    for (;;) {
      display::print_line_at(n + 12, text_col,
                             "   Do you want to see state and state estimate or output and output");
      display::print_line_at(n + 13, text_col, "   and output estimate?");
      if (display::choose(s.menu, {{n + 15, key_col, "State and Estimate"},
                                   {n + 15, 33, "Output and Estimate"}}) == 2) {
        m.output.mode = OutputMode::combination;
        m.output.state = 0;
        m.output.c = s.c;
        m.shown_state = 0;
        break;
      }
      display::print_line_at(n + 17, text_col,
                             "   What state and estimate do you want to compare?");
      m.shown_state = display::read_number_at(n + 19, text_col, "   Input state number");
      if (state_number_ok(m.shown_state, n)) {
        m.output.mode = OutputMode::one_state;
        m.output.state = display::round_index(m.shown_state);
        break;
      }
      // Back to the output question on the same screen: the refused answer goes, and a
      // reason stays on the row below the entry.
      display::blank_rows(n + 17, n + 19);
      display::print_at(n + 20, text_col, state_number_reason);
    }
    ask_point_count(s, n);

    simulate_estimator_run(m.estimator, s.b, m.reference, m.x0, n, m.output, m.point_count, m.y,
                           m.yhat);
    m.status = check_estimator_run(s.A, s.b, m.sim_gain, s.k, s.c, s.observer_kind, m.reference,
                                   m.x0, n, m.output, m.point_count, m.y, m.yhat);
    m.results_kind = ResultsKind::estimator;
    m.overflow_at = first_overflow(m.y, &m.yhat, m.point_count);
    if (results_menu(s) != ResultsExit::new_state) return;
    from_run_setup = true;
  }
}

}  // namespace sv
