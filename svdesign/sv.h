// sv.h - the state-variable program: its program-wide state, its segments and the small
// screen helpers they share. The arithmetic behind the screens is in sv_arith.h. Vectors and
// matrices use indices 1..n (index 0 unused), polynomials 0..n; all reals are float and nothing
// is allocated while a dialogue runs.
#pragma once

#include <string>

#include "display/menu.h"
#include "display/patterns.h"
#include "numeric/numeric.h"
#include "sv_arith.h"

namespace sv {

// What the last run's results menu shows.
enum class ResultsKind { plant, estimator };

// The simulation and its results, kept until the next simulation.
struct SimState {
  Vector sim_gain{};  // 0 (open loop) or a copy of f
  Reference reference;
  Vector x0{};                // initial state as entered
  Matrix closed_loop{};       // A - b*sim_gain (plant-only runs)
  EstimatorLoop estimator{};  // estimated state feedback runs
  Vector v{};                 // the observer's measurement row: c or c*A
  Output output;              // the state shown (output.state) or the row of a combination
  float shown_state = 0;      // the state number as typed (the labels show it so), 0 for a row
  int point_count = 0;        // 30, 60 or 90
  Sequence y{};
  Sequence yhat{};
  std::string output_label;  // " x 2(kT)" style label of plant-only runs
  ResultsKind results_kind = ResultsKind::plant;
  int overflow_at = -1;  // first sample of y or yhat beyond 32-bit reals, -1 if none
};

struct SvState {
  int n = 0;    // system order
  float T = 0;  // sampling interval, seconds
  Matrix A{};   // discrete state matrix
  Vector b{};   // input distribution vector
  bool model_ready = false;
  Vector f{};  // state feedback gain, u(k) = -f*x(k)
  bool feedback_ready = false;
  Vector c{};  // output row for an observer design
  Vector k{};  // observer gain
  ObserverKind observer_kind = ObserverKind::prediction;
  bool observer_ready = false;
  Poly d{};  // characteristic equation of the last pole placement, d(n) = 1
  // The continuous model of the discretisation segment.
  Matrix F{};
  Vector g{};
  float P = 0;  // number of series terms, a real as typed
  // The direct entry types A and b into these; they replace A and b once checked.
  Matrix A_entry{};
  Vector b_entry{};
  Penalties penalties;  // of the last linear-quadratic design
  SimState sim;
  display::MenuTables menu;
};

[[noreturn]] void design_menu(SvState& s);  // it ends through the General main menu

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
// What the results menu was left with.
enum class ResultsExit { new_state, quit };
ResultsExit results_menu(SvState& s);

// [SECTION] Shared helpers (screen.cpp)

// The system order prompt at (row, 5), asked again there until it is a whole number from 1 to
// 8; a larger order is refused with its reason on reason_row.
int read_system_order(int row, int reason_row);
// The order of a new model into s.n (read_system_order). Gains designed for another order do
// not fit the new model: feedback_ready and observer_ready are cleared when the order
// changes; a model of the same order keeps them, so gains can be tried on a changed plant.
void read_new_order(SvState& s, int row, int reason_row);
// An element line's label, as the library's element lists write it.
using display::element_label;
// One row of a pole list with the damping ratio where it is defined (pole_damping):
//   open loop:   "    z( i ) = re + j im   zeta( i )= zeta"
//   closed loop: "    Re( i ) = re Im( i ) = im   zeta( i ) = zeta"
void print_open_loop_pole(int row, int i, float re, float im);
void print_closed_loop_pole(int row, int i, float re, float im);
// The poles of M (checked_poles) on the rows first_row.. in the open-loop form; their note added
// to notes when the check replaced them (the accurate poles are shown) or showed a cluster as
// its mean (its spread); the caller prints the notes under the poles. In place of the poles, a
// line on row note_row when the check found none in 32-bit reals, or M holds values that are
// not finite.
void show_poles(const Matrix& M, int n, int note_row, int first_row, display::Notes& notes);
// The same for the poles of A - b f (checked_closed_loop_poles) in the closed-loop form.
void show_closed_loop_poles(const Matrix& A, const Vector& b, const Vector& f, int n, int note_row,
                            int first_row, display::Notes& notes);
// The entry and check of a model's n x n matrix (letter 'A' or 'F') and of its vector ('b',
// 'g'), as the discretisation and the direct entry show them: the matrix on pages of 19 lines
// at rows 6..24 under the headings at row 4, with a Continue at continue_after_check (0 for
// none) under the check listing; the vector under its heading at row 4, checked below.
void enter_model_matrix(char letter, Matrix& M, int n, int continue_after_check);
void enter_model_vector(char letter, Vector& v, int n);
// The element lines of a gain vector from row first_row on: "          f( 1 ) = ..." with the
// given letter and close.
void print_gain(int first_row, const char* prefix, const char* close, const Vector& gain, int n);

}  // namespace sv
