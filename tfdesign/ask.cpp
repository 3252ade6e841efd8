// ask.cpp - the numeric questions of the transfer-function program that are asked again at
// the same place until their value is acceptable (K, T, w0, heights and slopes).
#include "display/display.h"
#include "tf.h"

namespace tf {

float ask_number(int row, int col, const char* question, bool (*ok)(float), const char* prompt) {
  for (;;) {
    display::print_at(row, col, question);
    int answer_col = display::cursor_col();
    float v = display::input_number(prompt);
    if (ok(v)) return v;
    // A refused answer disappears with any "Redo from start" rows it caused, so the question
    // comes back alone; those rows start in the frame's band, which is drawn again.
    int last = display::cursor_row() - 1;
    if (answer_col <= 78) display::blank_row(row, answer_col, 79 - answer_col);
    for (int r = row + 1; r <= last; ++r) display::blank_row(r, 1, 78);
    if (last > row) display::draw_frame();
  }
}

bool nonzero(float v) { return v != 0; }
bool positive(float v) { return v > 0; }

}  // namespace tf
