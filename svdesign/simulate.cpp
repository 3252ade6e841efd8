// simulate.cpp - menu key 5: open-loop, state feedback and estimated state feedback runs of
// the discrete model from an initial state with an optional constant reference; one output
// sequence (a state or a combination of the states) and, with an estimator, its estimate.
// Every sum is accumulated from 0 in increasing index.
#include <cmath>

#include "display/display.h"
#include "display/patterns.h"
#include "sv.h"

namespace sv {

namespace {

// A state number is taken when it lies in (0, n] and names a state once rounded (0.5 rounds
// to the even neighbour 0, which is no state).
bool state_number_ok(float v, int n) {
  return v > 0 && v <= static_cast<float>(n) && display::round_index(v) >= 1;
}

const char* const state_number_reason = "   The state number must name a state from 1 to n.";

// "   Is there a constant reference input?" and the value of the reference.
void ask_reference(SimState& m, const char* prompt, bool zero_allowed) {
  if (display::ask_yes_no(3, 5, "   Is there a constant reference input?", display::Answer::yes)) {
    if (zero_allowed) {
      display::print_at(7, 5, prompt);
      m.r = display::input_number(" ");
    } else {
      m.r = display::ask_number(7, 5, prompt, display::refuse_zero);
    }
    m.reference_on = 1;
  } else {
    m.r = 0;
    m.reference_on = 0;
  }
}

void enter_initial_state(SimState& m, int n) {
  display::print_line_at(9, 5, "   Input the initial state vector");
  display::ElementList x0{"          x", "(0) = ", &m.x0[0], 1, n, 0, 0};
  display::enter_elements(x0, {5, 11, 0, 0, 0, nullptr, 0});
}

// The points question on a cleared screen: 30, 60 or 90.
void ask_point_count(SvState& s, int n) {
  display::clear_inside();
  display::print_line_at(3, 5, "   How many points in time do you want?");
  int k = display::choose(
      s.menu, {{n + 5, 10, "30 points"}, {n + 5, 30, "60 points"}, {n + 5, 50, "90 points"}});
  s.sim.point_count = static_cast<float>(30 * k);
}

// The first sample of either sequence that is not a finite 32-bit real.
void find_overflow(SimState& m, bool with_estimate) {
  m.overflow_at = -1;
  int L = display::round_index(m.point_count);
  for (int k = 0; k <= L; ++k) {
    if (!std::isfinite(m.y[k]) || (with_estimate && !std::isfinite(m.yhat[k]))) {
      m.overflow_at = k;
      return;
    }
  }
}

void feedback_message() {
  display::clear_inside();
  display::print_line_at(3, 5, "   No state feedback gains have been calculated");
  display::menu_continue(5);
}

}  // namespace

void simulate(SvState& s) {
  display::print_line_at(3, 5, "   Do open-loop or closed-loop simulation?");
  if (display::choose(s.menu, {{5, 10, "Open-loop"}, {5, 30, "Closed-loop"}}) == 1) {
    s.sim.sim_gain = Vec{};
    simulate_plant(s);
    return;
  }
  display::clear_inside();
  display::print_line_at(3, 5, "   Indicate the type of feedback present");
  int type =
      display::choose(s.menu, {{5, 10, "State feedback"}, {5, 30, "Estimated state feedback"}});
  if (s.feedback_ready != 1) {
    feedback_message();
    return;
  }
  if (type == 1) {
    s.sim.sim_gain = s.f;
    simulate_plant(s);
    return;
  }
  if (s.observer_ready != 1) {
    display::clear_inside();
    display::print_line_at(3, 5, "   No estimator gains have been calculated");
    display::menu_continue(6);
    return;
  }
  simulate_estimator(s, false);
}

void simulate_plant(SvState& s) {
  SimState& m = s.sim;
  int n = order(s);
  for (;;) {
    display::clear_inside();
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) m.closed_loop_matrix[i][j] = s.A[i][j] - s.b[i] * m.sim_gain[j];
    }
    ask_reference(m, "   Input the value of the reference input", false);
    enter_initial_state(m, n);
    for (int i = 1; i <= n; ++i) m.x[i] = m.x0[i];

    display::print_line_at(n + 12, 5,
                           "   Do you want to display a state or linear combination of states?");
    int shown = 0;
    if (display::choose(s.menu, {{n + 14, 10, "Particular State"},
                                 {n + 14, 33, "Combination of States"}}) == 2) {
      m.output_mode = 2;
      m.shown_state = 0;
      int first_row = n + 18;
      if (2 * n + 17 > 30) {
        // From order 7 on the rows would run past the last row: the row vector goes on a
        // cleared screen.
        display::clear_inside();
        display::print_line_at(3, 5, "   Input the row vector c which dictates the output");
        first_row = 5;
      } else {
        display::print_line_at(n + 16, 5, "   Input the row vector c which dictates the output");
      }
      display::ElementList c{"                c(", ") = ", &m.sim_c[0], 1, n, 0, 0};
      display::enter_elements(c, {5, first_row, 0, 0, 0, nullptr, 0});
      float y0 = 0;
      for (int i = 1; i <= n; ++i) y0 = y0 + m.sim_c[i] * m.x0[i];
      m.y[0] = y0;
      m.output_label = "y(kT)";
    } else {
      m.output_mode = 1;
      m.shown_state = display::ask_number(
          n + 16, 5, "   Input state number",
          [n](float v) { return state_number_ok(v, n) ? nullptr : state_number_reason; }, n + 17);
      shown = display::round_index(m.shown_state);
      m.y[0] = m.x[shown];
      m.output_label = "x" + number_text(m.shown_state) + "(kT)";
    }
    ask_point_count(s, n);

    int L = display::round_index(m.point_count);
    Vec xn{};
    for (int step = 1; step <= L; ++step) {
      for (int i = 1; i <= n; ++i) {
        float sum = 0;
        for (int j = 1; j <= n; ++j) sum = sum + m.closed_loop_matrix[i][j] * m.x[j];
        xn[i] = sum;
      }
      for (int i = 1; i <= n; ++i) m.x[i] = xn[i];
      if (m.reference_on == 1) {
        for (int i = 1; i <= n; ++i) m.x[i] = m.x[i] + s.b[i] * m.r;
      }
      if (m.output_mode == 1) {
        m.y[step] = m.x[shown];
      } else {
        float sum = 0;
        for (int i = 1; i <= n; ++i) sum = sum + m.sim_c[i] * m.x[i];
        m.y[step] = sum;
      }
    }
    m.results_kind = 1;
    find_overflow(m, false);
    if (results_menu(s) != 4) return;
  }
}

void simulate_estimator(SvState& s, bool from_run_setup) {
  SimState& m = s.sim;
  int n = order(s);
  if (!from_run_setup) {
    m.sim_gain = s.f;
    for (int i = 1; i <= n; ++i) {
      if (s.observer_kind == 2) {
        m.v[i] = s.c[i];
      } else {
        float sum = 0;
        for (int j = 1; j <= n; ++j) sum = sum + s.c[j] * s.A[j][i];
        m.v[i] = sum;
      }
    }
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        m.augmented_matrix[i][j] = s.A[i][j];
        m.augmented_matrix[i][j + n] = -s.b[i] * m.sim_gain[j];
        m.augmented_matrix[i + n][j] = s.k[i] * m.v[j];
        m.augmented_matrix[i + n][j + n] = s.A[i][j] - s.b[i] * m.sim_gain[j] - s.k[i] * m.v[j];
      }
    }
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
    int shown = 0;
    for (;;) {
      for (int i = 1; i <= n; ++i) {
        m.x[i] = m.x0[i];
        m.x[i + n] = 0;
      }
      display::print_line_at(n + 12, 5,
                             "   Do you want to see state and state estimate or output and output");
      display::print_line_at(n + 13, 5, "   and output estimate?");
      if (display::choose(s.menu, {{n + 15, 10, "State and Estimate"},
                                   {n + 15, 33, "Output and Estimate"}}) == 2) {
        m.output_mode = 2;
        m.shown_state = 0;
        float y0 = 0;
        for (int i = 1; i <= n; ++i) y0 = y0 + s.c[i] * m.x[i];
        m.y[0] = y0;
        m.yhat[0] = 0;
        break;
      }
      display::print_line_at(n + 17, 5, "   What state and estimate do you want to compare?");
      m.shown_state = display::read_number_at(n + 19, 5, "   Input state number");
      if (state_number_ok(m.shown_state, n)) {
        m.output_mode = 1;
        shown = display::round_index(m.shown_state);
        m.y[0] = m.x[shown];
        m.yhat[0] = m.x[shown + n];
        break;
      }
      // Back to the output question on the same screen: the refused answer goes, and a
      // reason stays on the row below the entry.
      display::blank_rows(n + 17, n + 19);
      display::print_at(n + 20, 5, state_number_reason);
    }
    ask_point_count(s, n);

    int L = display::round_index(m.point_count);
    int n2 = 2 * n;
    float xn[2 * max_order + 1] = {};
    for (int step = 1; step <= L; ++step) {
      for (int i = 1; i <= n2; ++i) {
        float sum = 0;
        for (int j = 1; j <= n2; ++j) sum = sum + m.augmented_matrix[i][j] * m.x[j];
        xn[i] = sum;
      }
      for (int i = 1; i <= n2; ++i) m.x[i] = xn[i];
      if (m.reference_on == 1) {
        for (int i = 1; i <= n; ++i) {
          m.x[i] = m.x[i] + s.b[i] * m.r;
          m.x[i + n] = m.x[i + n] + s.b[i] * m.r;
        }
      }
      if (m.output_mode == 1) {
        m.y[step] = m.x[shown];
        m.yhat[step] = m.x[shown + n];
      } else {
        float sum = 0, sum_hat = 0;
        for (int i = 1; i <= n; ++i) sum = sum + s.c[i] * m.x[i];
        for (int i = 1; i <= n; ++i) sum_hat = sum_hat + s.c[i] * m.x[i + n];
        m.y[step] = sum;
        m.yhat[step] = sum_hat;
      }
    }
    m.results_kind = 2;
    find_overflow(m, true);
    if (results_menu(s) != 4) return;
    from_run_setup = true;
  }
}

}  // namespace sv
