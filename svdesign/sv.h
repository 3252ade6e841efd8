// sv.h - the state-variable program: its program-wide state, its segments and the small
// screen helpers they share. Vectors and matrices use indices 1..n (index 0 unused);
// polynomials 0..n. All reals are float; nothing is allocated while a dialogue runs.
#pragma once

#include <string>

#include "display/menu.h"
#include "display/patterns.h"
#include "numeric/numeric.h"

namespace sv {

using Vec = numeric::Vector;
using Mat = numeric::Matrix;

// Largest order the stores hold (the numerical routines serve 10).
constexpr int max_order = 8;
// Longest simulation: samples 0..90.
constexpr int max_points = 90;
// Largest planning horizon of the linear-quadratic gains: beyond it the real step counter
// no longer steps by one in 32-bit arithmetic long before the sweep would end.
constexpr float max_horizon = 100000;

// The simulation and its results, kept until the next simulation.
struct SimState {
  Vec sim_gain{};  // 0 (open loop) or a copy of f
  float r = 0;     // constant reference input
  float reference_on = 0;
  Vec x0{};                      // initial state as entered
  float x[2 * max_order + 1]{};  // plant state, then the estimate (estimator runs)
  Mat closed_loop_matrix{};      // A - b*sim_gain (plant-only runs)
  float augmented_matrix[2 * max_order + 1][2 * max_order + 1]{};
  Vec v{};                // the observer's measurement row: c or c*A
  float output_mode = 0;  // 1 one state, 2 a combination of the states
  float shown_state = 0;  // 1..n, 0 for a combination
  Vec sim_c{};            // output row of plant-only runs
  float point_count = 0;  // 30, 60 or 90
  float y[max_points + 1]{};
  float yhat[max_points + 1]{};
  std::string output_label;  // " x 2(kT)" style label of plant-only runs
  float results_kind = 0;    // 1 plant-only run, 2 estimated state feedback run
  int overflow_at = -1;      // first sample of y or yhat beyond 32-bit reals, -1 if none
};

struct SvState {
  float n = 0;  // system order
  float T = 0;  // sampling interval, seconds
  Mat A{};      // discrete state matrix
  Vec b{};      // input distribution vector
  float model_ready = 0;
  Vec f{};  // state feedback gain, u(k) = -f*x(k)
  float feedback_ready = 0;
  Vec c{};                  // output row for an observer design
  Vec k{};                  // observer gain
  float observer_kind = 0;  // 2 prediction, 3 current
  float observer_ready = 0;
  Vec d{};  // characteristic equation of the last pole placement, d(n) = 1
  // The continuous model of the discretisation segment.
  Mat F{};
  Vec g{};
  float P = 0;  // number of series terms
  SimState sim;
  display::MenuTables menu;
};

void design_menu(SvState& s);  // never returns: it ends through the General main menu

// The segments behind the menu; each returns to the menu.
void discretise(SvState& s);      // key 1
void enter_model(SvState& s);     // key 2
void pole_placement(SvState& s);  // key 3 (shows its own model guard)
void lq_gains(SvState& s);        // key 4
void simulate(SvState& s);        // key 5

// The open-loop poles question and screen that end keys 1 and 2.
void open_loop_poles(SvState& s);

// [SECTION] Simulation (simulate.cpp, sim_results.cpp)
// simulate_plant from its first step; simulate_estimator from its first step or, for
// "New State", from its run set-up. Both end in the results menu.
void simulate_plant(SvState& s);
void simulate_estimator(SvState& s, bool from_run_setup);
// Returns 4 for "New State" and 5 for "Quit".
int results_menu(SvState& s);

// [SECTION] Shared helpers (screen.cpp)

// The order n as an index of the stores.
int order(const SvState& s);
// The system order prompt at (row, 5), asked again there until it is a whole number from 1 to
// 8; a larger order is refused with its reason on reason_row.
float read_system_order(int row, int reason_row);
// An element line's label, as the library's element lists write it.
using display::element_label;
// A free-format number without its trailing blank (" 2", "-1.5").
std::string number_text(float v);
// One row of a pole list with the damping ratio where it is defined:
//   open loop:   "    z( i ) = re + j im   zeta( i )= zeta"
//   closed loop: "    Re( i ) = re Im( i ) = im   zeta( i ) = zeta"
// The poles exactly at 0 and at 1 have no damping ratio.
void print_open_loop_pole(int row, int i, float re, float im);
void print_closed_loop_pole(int row, int i, float re, float im);
// A one-line note at (row, 5) when the root finder could not give the poles as usual; true
// when the poles are not worth listing (the matrix holds values that are not finite).
bool pole_status_note(int row, numeric::RootStatus status);

}  // namespace sv
