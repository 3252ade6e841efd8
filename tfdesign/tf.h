// tf.h - the transfer-function program: its program-wide state and its dialogues.
// Polynomials are coefficient vectors in ascending powers, indices 0..8 used.
#pragma once

#include "display/menu.h"

namespace tf {

using Poly = float[11];

struct TfState {
  float n = 0;             // plant order
  Poly b{}, a{};           // G(s) denominator (monic) and numerator
  float T = 0;             // sampling interval, seconds
  Poly d{}, c{};           // G(z) denominator (monic) and numerator
  float m = 0;             // controller order; 0 when D(z) = 1
  Poly q{}, p{};           // D(z) denominator (monic) and numerator
  float open_order = 0;    // N, order of D(z)G(z)
  Poly open_num{}, open_den{};
  float plant_ready = 0;   // 1 once a plant G(z) exists
  display::MenuTables menu;
};

// The screens of the program shell.
void loop_diagram(TfState& s);
void design_menu(TfState& s);   // never returns: it ends through the General main menu

// The dialogues behind the Design menu; each returns to the Design menu.
void plant_from_gs(TfState& s);                          // item 1
void enter_plant(TfState& s);                            // item 2
void enter_controller(TfState& s);                       // item 3
void root_locus(TfState& s);                             // item 4
void loop_frequency_response(TfState& s, bool closed);   // items 5 and 7
void time_response(TfState& s);                          // item 6

}  // namespace tf
