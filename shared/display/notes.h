// notes.h - the notes of the checks on the screens: the texts and the Notes of a result are
// text/notes.h's (display-free, which vlmcalc writes too; named display:: as well), printed
// here at their column on the rows a screen gives them.
#pragma once

#include "display/display.h"
#include "text/notes.h"

namespace display {

// Prints the notes on the rows first_row, first_row + 1, ... at note_column.
inline void print_notes(int first_row, const Notes& notes) {
  for (int i = 0; i < notes.count; ++i) print_note(first_row + i, notes.line(i));
}

// Where what follows the notes from first_row on stands (a question, a Continue, a Yes/No):
// on row when the notes end above it with a free row between, else two rows below the last
// note (the free row between is where a key box's top reaches). Without notes: row.
inline int row_after_notes(int first_row, const Notes& notes, int row) {
  const int below = first_row + notes.count + 1;
  return notes.count == 0 || row >= below ? row : below;
}

}  // namespace display
