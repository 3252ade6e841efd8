// lq.cpp - menu key 4: the time-varying optimal state feedback of the finite-horizon
// quadratic cost: the horizon N, the penalties Q, R and H typed and checked, then the gains of
// the last two steps of the Riccati sweep, checked (lq_design, sv_arith.h), f = the gain of
// step 0, and the closed-loop poles of A - b*f with their damping ratios.
#include <string_view>

#include "display/display.h"
#include "display/patterns.h"
#include "sv.h"
#include "text/notes.h"

namespace sv {

using namespace display::layout;

namespace {

using display::Answer;

static_assert(max_horizon == 100000, "the refusal below names the largest horizon");

const char* refuse_horizon(float v) {
  if (v <= 0) return "";
  if (v > max_horizon) return "   At most 100000 steps are possible here.";
  if (!horizon_is_whole(v)) return "   The horizon must be a whole number of steps.";
  return nullptr;
}

// The entry and check of a penalty matrix (Q or H). The check pages hold 24 lines at rows
// 5..28 under the heading at row 3; their Continue stands at row 29, below the last line, where
// row 27 would cover the 23rd line of a full page.
display::MatrixForm penalty_form(const char* prefix, Matrix& M, int entry_heading_row,
                                 const char* entry_heading, const display::ListPaging& entry,
                                 bool continue_after_entry, const char* check, int yes_no_gap) {
  return {.prefix = prefix,
          .close = ") = ",
          .values = &M,
          .entry_heading_row = entry_heading_row,
          .entry_heading = entry_heading,
          .entry = entry,
          .continue_after_entry = continue_after_entry,
          .check_heading_row = top_row,
          .check_heading = check,
          .check = {.first_row = 5,
                    .page_last_row = 28,
                    .next_first_row = 5,
                    .continue_row = last_row,
                    .heading = check,
                    .heading_row = top_row},
          .yes_no_gap = yes_no_gap,
          .question = "   Want to correct them?",
          .default_answer = Answer::no};
}

// N and Q (asked again together on "Yes" to the correction of Q).
void enter_horizon_and_Q(Penalties& p, int n) {
  // Pages of 17 lines at rows 10..26, Continue at 27; later pages have no heading; a Continue
  // under the last element.
  const display::MatrixForm form = penalty_form(
      "          Q(", p.Q, 8, "   Input the elements of the state penalty matrix Q",
      {.first_row = 10, .page_last_row = 26, .next_first_row = 10, .continue_row = page_key_row},
      true, "   Check the elements of the Q matrix", 3);
  display::matrix_entry_and_check(form, [&] {
    display::print_line_at(top_row, text_col,
                           "   This segment finds state feedback gains by quadratic");
    display::print_line_at(4, text_col, "   optimal control for single input systems");
    p.N = display::ask_number(6, text_col, "   Input the no. of steps in the planning horizon",
                              refuse_horizon, 7);
    return n;
  });
}

void enter_R(Penalties& p) {
  for (;;) {
    display::clear_inside();
    display::print_line_at(top_row, text_col, "   Input the control effort penalty R");
    display::print_at(5, text_col, "          R =");
    p.R = display::input_number(" ");
    if (!(p.R > 0)) continue;
    display::print_line_at(7, text_col, "   Check the control penalty");
    display::print_line_at(9, text_col, "          R = " + display::free_format(p.R));
    if (!display::ask_yes_no(11, 11 + answer_gap, "   Want to correct the penalty R?", Answer::no))
      return;
  }
}

void enter_H(Penalties& p, int n) {
  display::clear_inside();
  if (display::ask_yes_no(top_row, top_row + answer_gap,
                          "   Is the terminal state penalty H matrix zero?", Answer::yes)) {
    p.H = Matrix{};
    return;
  }
  // Pages of 21 lines at rows 5..25, no Continue and no heading between them.
  const display::MatrixForm form =
      penalty_form("          H(", p.H, top_row, "   Input the terminal state penalty matrix H",
                   {.first_row = 5, .page_last_row = 25, .next_first_row = 5}, false,
                   "   Check the elements of the H matrix", 2);
  display::matrix_entry_and_check(form, [n] { return n; });
}

// The sweep, then its blocks of s = 1 and s = 0: block rows from 5 + (1 - s)(n + 3); a line
// on row 4 when the check found no gains in 32-bit reals.
LqDesign show_gains(SvState& st, int n) {
  GainBlocks blocks;
  const LqDesign r = lq_design(st.A, st.b, st.penalties, n, st.f, blocks);
  display::clear_inside();
  display::print_line_at(top_row, text_col, "   The feedback gain vector is");
  if (r.status == LqStatus::overflow) display::print_note(4, display::note_overflow);
  for (int i = 0; i < blocks.count; ++i) {
    const float s = blocks.s[i];
    int base = display::round_index((1 - s) * static_cast<float>(n + 3));
    display::print_line_at(base + 5, text_col, "               k=" + display::free_format(s));
    print_gain(base + 7, "          f(", ")=", blocks.f[i], n);
  }
  if (blocks.count > 0) st.feedback_ready = true;
  return r;
}

// The Continue under the gains, with their note above it when the check replaced them; then
// the poles of A - b f, and under them the poles' notes and a note when Q or H was not
// symmetric. Returns the row of the question whether to change the index, under the notes.
int closed_loop_poles(SvState& s, int n, const LqDesign& r) {
  display::Notes gain_notes;
  if (r.status == LqStatus::recomputed) gain_notes.add(display::note_recomputed);
  display::continue_after_notes(2 * n + 11, gain_notes, 2 * n + 11);
  display::clear_inside();
  display::print_line_at(top_row, text_col, "   The closed-loop poles are at:");
  display::Notes notes;
  show_closed_loop_poles(s.A, s.b, s.f, n, 4, 5, notes);
  notes.add(display::symmetry_note(r.Q_symmetric, r.H_symmetric));
  display::print_notes(n + 6, notes);
  return display::row_after_notes(n + 6, notes, n + 6);
}

}  // namespace

void lq_gains(SvState& s) {
  const int n = s.n;
  Penalties& p = s.penalties;
  int question_row = 0;
  do {
    enter_horizon_and_Q(p, n);
    enter_R(p);
    enter_H(p, n);
    question_row = closed_loop_poles(s, n, show_gains(s, n));
  } while (display::ask_yes_no(question_row, question_row + answer_gap,
                               "   Want to change the performance index?", Answer::no));
}

}  // namespace sv
