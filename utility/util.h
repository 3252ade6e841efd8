// util.h - the utility program: its stores and its dialogues.
#pragma once

#include "display/menu.h"

namespace util {

struct UtilState {
  display::MenuTables menu;
};

void utility_menu(UtilState& s);   // never returns: it ends through the General main menu

// The dialogues behind the Utility menu; each returns to the Utility menu.
void multiply_polynomials(UtilState& s);    // item 1
void roots_and_factors(UtilState& s);       // item 2
void inverse_z_transform(UtilState& s);     // item 3
void linear_equations(UtilState& s);        // item 4
void invert_matrix_dialogue(UtilState& s);  // item 5
void filter_response(UtilState& s);         // item 6
void eigenvalues_dialogue(UtilState& s);    // item 7

}  // namespace util
