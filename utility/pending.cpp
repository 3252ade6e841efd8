// pending.cpp - Utility menu items whose dialogues are not written yet: each returns straight
// to the Utility menu. Remove an entry here when its dialogue lands.
#include "util.h"

namespace util {

void multiply_polynomials(UtilState&) {}
void roots_and_factors(UtilState&) {}
void inverse_z_transform(UtilState&) {}
void linear_equations(UtilState&) {}
void invert_matrix_dialogue(UtilState&) {}
void filter_response(UtilState&) {}
void eigenvalues_dialogue(UtilState&) {}

}  // namespace util
