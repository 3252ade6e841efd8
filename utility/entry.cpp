// entry.cpp - what the utility dialogues share: counts read with their refusals, reals asked
// again at their place, reason lines, copies between the 9 x 9 store and the work matrices.
#include <string>

#include "display/display.h"
#include "display/patterns.h"
#include "util.h"

namespace util {

const char* const inaccurate_roots_line =
    "   The root finder did not converge: these roots may be inaccurate.";

namespace {
const char* const not_whole_reason = "   The number must be a whole number.";
}

float read_real(int row, int col, std::string_view question, std::string_view prompt) {
  display::blank_rows(row, row);
  display::print_at(row, col, question);
  float v = display::input_number(prompt);
  // "Redo from start" and its new tries stand on the rows below; the cursor is now at
  // column 1 of the row after the last of them.
  for (int r = row + 1; r < display::cursor_row() && r <= 30; ++r) display::blank_row(r, 3, 76);
  return v;
}

void show_reason(int row, std::string_view text) {
  display::blank_rows(row, row);
  display::print_at(row, 5, text);
}

int read_count(int row, int col, std::string_view question, int lo, int hi, int reason_row,
               std::string_view too_big, std::string_view prompt) {
  bool reason_shown = false;
  for (;;) {
    float v = read_real(row, col, question, prompt);
    bool whole = display::is_whole(v);
    if (v >= static_cast<float>(lo) && whole && v <= static_cast<float>(hi)) {
      if (reason_shown) display::blank_rows(reason_row, reason_row);
      return static_cast<int>(v);
    }
    if (v < static_cast<float>(lo)) continue;
    show_reason(reason_row, whole ? too_big : std::string_view(not_whole_reason));
    reason_shown = true;
  }
}

std::string picture_row(int col, std::string_view pic, const float* values, int count) {
  std::string row;
  bool overflow = false;
  for (int i = 0; i < count; ++i) {
    std::string cell = display::picture(pic, values[i]);
    overflow = overflow || cell.size() != pic.size();
    row += cell;
  }
  if (col + static_cast<int>(row.size()) - 1 <= 78 || !overflow) return row;
  // The field of a picture runs up to its last digit position or point.
  size_t field_end = pic.find_last_of("#.") + 1;
  row.clear();
  for (int i = 0; i < count; ++i) {
    std::string cell = display::picture(pic, values[i]);
    if (cell.size() != pic.size()) {
      std::string short_form = "%" + display::data_format(values[i]);
      size_t lead = field_end > short_form.size() ? field_end - short_form.size() : 0;
      cell = std::string(lead, ' ') + short_form + std::string(pic.substr(field_end));
    }
    row += cell;
  }
  return row;
}

void to_matrix(const float (&store)[9][9], int n, numeric::Matrix& M) {
  for (auto& row : M) row.fill(0.0f);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) M[i][j] = store[i][j];
}

void from_matrix(const numeric::Matrix& M, int n, float (&store)[9][9]) {
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) store[i][j] = M[i][j];
}

}  // namespace util
