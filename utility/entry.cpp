// entry.cpp - what the utility dialogues share: counts read with their refusals, reason
// lines, listing rows, the pages of a matrix check listing, and the note lines and the screen
// of the accuracy check.
#include <string>

#include "display/display.h"
#include "display/menu.h"
#include "display/patterns.h"
#include "text/notes.h"
#include "util.h"
#include "util_texts.h"

namespace util {

using namespace display::layout;

namespace {
const char* const not_whole_reason = "   The number must be a whole number.";
}

// The views are copied into local strings because read_order takes C strings and a string_view
// need not end in a null character. The copies live until read_order has returned. The too_big
// text answers a number out of range, while a fraction gets the shared reason above.
int read_count(int row, int col, std::string_view question, int lo, int hi, int reason_row,
               std::string_view too_big, std::string_view prompt) {
  std::string question_text(question), too_big_text(too_big), prompt_text(prompt);
  return display::read_order({.row = row,
                              .prompt = question_text.c_str(),
                              .min_order = lo,
                              .max_order = hi,
                              .reason_row = reason_row,
                              .reason = too_big_text.c_str(),
                              .col = col,
                              .entry_prompt = prompt_text.c_str(),
                              .not_whole = not_whole_reason});
}

// Builds the row in two passes: first with every value in its picture, then, if that row is too
// wide, with the overflowing cells rewritten. A cell whose length differs from that of its picture
// counts as overflowed.
std::string picture_row(int col, std::string_view pic, const float* values, int count) {
  std::string row;
  bool overflow = false;
  for (int i = 0; i < count; ++i) {
    std::string cell = display::picture(pic, values[i]);
    overflow = overflow || cell.size() != pic.size();
    row += cell;
  }
  // Column 78 is the last one a row may reach. A wide cell alone does not force the short form:
  // while the row still ends in time, the full digits stay.
  if (col + static_cast<int>(row.size()) - 1 <= 78 || !overflow) return row;
  // The field of a picture runs up to its last digit position or point.
  size_t field_end = pic.find_last_of("#.") + 1;
  // The second pass starts from an empty row and leaves the cells that fit as they were, so their
  // columns keep their width.
  row.clear();
  for (int i = 0; i < count; ++i) {
    std::string cell = display::picture(pic, values[i]);
    if (cell.size() != pic.size()) {
      std::string short_form = "%" + display::data_format(values[i]);
      // Blanks set the short form flush right with the digits of the picture. The comparison comes
      // first because the sizes are unsigned: a short form longer than the field would otherwise
      // wrap round to a huge count. Such a form gets no blanks and widens its cell.
      size_t lead = field_end > short_form.size() ? field_end - short_form.size() : 0;
      cell = std::string(lead, ' ') + short_form + std::string(pic.substr(field_end));
    }
    row += cell;
  }
  return row;
}

display::Notes check_notes(const Checked& result) {
  display::Notes notes;
  notes.add(check_note(result));
  return notes;
}

// Does not clear the screen itself; eigenvalues_dialogue does so before the call.
void overflow_screen() {
  display::print_note(3, display::note_overflow);
  display::menu_continue(message_key_row);
}

display::ListPaging matrix_pages(const char* heading) {
  return {.first_row = 5,
          .page_last_row = 24,
          .next_first_row = 5,
          .continue_row = page_key_row,
          .heading = heading,
          .heading_row = top_row};
}

// The form points at the matrix in the state, so s.A holds what was entered when the caller goes
// on to calculate. The check heading is passed twice, for the first page and for the pages that
// follow.
display::MatrixForm matrix_form(UtilState& s, const char* close, int entry_heading_row,
                                const char* entry_heading, const display::ListPaging& entry,
                                const char* check_heading) {
  return {.prefix = "          A(",
          .close = close,
          .values = &s.A,
          .entry_heading_row = entry_heading_row,
          .entry_heading = entry_heading,
          .entry = entry,
          .check_heading_row = top_row,
          .check_heading = check_heading,
          .check = matrix_pages(check_heading),
          .yes_no_gap = 2,
          .question = "   Want to correct them?",
          .default_answer = display::Answer::no};
}

}  // namespace util
