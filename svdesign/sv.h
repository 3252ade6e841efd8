// sv.h - the state-variable program: its program-wide state and its segments.
// Vectors and matrices use indices 1..n (index 0 unused); polynomials 0..n.
#pragma once

#include "display/menu.h"

namespace sv {

using Vec = float[11];
using Mat = float[11][11];

struct SvState {
  float n = 0;             // system order
  float T = 0;             // sampling interval, seconds
  Mat A{};                 // discrete state matrix
  Vec b{};                 // input distribution vector
  float model_ready = 0;
  Vec f{};                 // state feedback gain, u(k) = -f*x(k)
  float feedback_ready = 0;
  Vec c{};                 // output row for an observer design
  Vec k{};                 // observer gain
  float observer_kind = 0; // 2 prediction, 3 current
  float observer_ready = 0;
  Vec d{};                 // characteristic equation of the last pole placement, d(n) = 1
  display::MenuTables menu;
};

void design_menu(SvState& s);   // never returns: it ends through the General main menu

// The segments behind the menu; each returns to the menu.
void discretise(SvState& s);          // key 1
void enter_model(SvState& s);         // key 2
void pole_placement(SvState& s);      // key 3 (shows its own model guard)
void lq_gains(SvState& s);            // key 4
void simulate(SvState& s);            // key 5

}  // namespace sv
