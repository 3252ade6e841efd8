// screen.cpp - small screen helpers of the state-variable program: the order prompt, element
// labels, gain lines and the rows of the pole lists.
#include "display/display.h"
#include "display/patterns.h"
#include "sv.h"
#include "sv_texts.h"
#include "text/notes.h"

namespace sv {

using namespace display::layout;

// The refusal text spells out its limit as a literal, so it must change together with max_order.
int read_system_order(int row, int reason_row) {
  return display::read_order({.row = row,
                              .prompt = "   Input the system order n",
                              .max_order = max_order,
                              .reason_row = reason_row,
                              .reason = "   At most 8 is possible here."});
}

// Gains of another order no longer fit the model, so a changed n withdraws both ready flags;
// typing the same order again keeps them.
void read_new_order(SvState& s, int row, int reason_row) {
  const int n = read_system_order(row, reason_row);
  // This needs the old order, so it must run before s.n is overwritten: 3 to 4 clears the flags, 3
  // to 3 does not.
  if (n != s.n) {
    s.feedback_ready = false;
    s.observer_ready = false;
  }
  s.n = n;
}

void print_open_loop_pole(int row, int i, float re, float im) {
  std::string line = element_label("    z(", i, ") = ") + display::free_format(re) + " + j " +
                     display::free_format(im);
  float zeta = 0;
  // Without a damping ratio the line ends after the imaginary part; the starting 0 of zeta is not
  // shown.
  if (pole_damping(re, im, zeta)) {
    line += element_label("   zeta(", i, ")=") + display::free_format(zeta);
  }
  display::print_line_at(row, text_col, line);
}

// Nothing is put between the real part and "Im(": the trailing blank of free format is the only
// gap, so data_format here would run the two together.
void print_closed_loop_pole(int row, int i, float re, float im) {
  std::string line = element_label("    Re(", i, ") = ") + display::free_format(re) +
                     element_label("Im(", i, ") = ") + display::free_format(im);
  float zeta = 0;
  if (pole_damping(re, im, zeta)) {
    line += element_label("   zeta(", i, ") = ") + display::free_format(zeta);
  }
  display::print_line_at(row, text_col, line);
}

namespace {

// The pole list of a check on its rows, with the check's note added to notes.
void show_checked_poles(const numeric::CheckResult& r, const Vector& re, const Vector& im, int n,
                        int note_row, int first_row, bool closed_loop, display::Notes& notes) {
  // This verdict and overflow put one line on note_row in place of the list and leave notes as
  // they came, so the caller can still print them.
  if (r.verdict == numeric::check_bad_input) {
    display::print_line_at(note_row, text_col, poles_not_finite_line);
    return;
  }
  if (r.verdict == numeric::check_overflow) {
    display::print_note(note_row, display::note_overflow);
    return;
  }
  // These two verdicts still list the poles; their notes are only collected here, and the caller
  // prints them under the list, where it knows the free rows.
  if (r.verdict == numeric::check_recomputed) {
    notes.add(display::note_recomputed);
  } else if (r.verdict == numeric::check_uncertain) {
    notes.add(display::cluster_note(static_cast<float>(r.spread)));
  }
  // Poles count from 1, so with first_row 7 and n = 3 they take rows 7, 8 and 9.
  for (int i = 1; i <= n; ++i) {
    if (closed_loop) {
      print_closed_loop_pole(first_row + i - 1, i, re[i], im[i]);
    } else {
      print_open_loop_pole(first_row + i - 1, i, re[i], im[i]);
    }
  }
}

}  // namespace

// note_row is used only when no list appears, so it may lie above first_row.
void show_poles(const Matrix& M, int n, int note_row, int first_row, display::Notes& notes) {
  Vector re{}, im{};
  const numeric::CheckResult r = checked_poles(M, n, re, im);
  show_checked_poles(r, re, im, n, note_row, first_row, false, notes);
}

// A, b and f go to the check separately; the matrix A - b*f is not formed here.
void show_closed_loop_poles(const Matrix& A, const Vector& b, const Vector& f, int n, int note_row,
                            int first_row, display::Notes& notes) {
  Vector re{}, im{};
  const numeric::CheckResult r = checked_closed_loop_poles(A, b, f, n, re, im);
  show_checked_poles(r, re, im, n, note_row, first_row, true, notes);
}

// continue_after_check is the row of a Continue under the check listing, or 0 to go on without
// one, as for F.
void enter_model_matrix(char letter, Matrix& M, int n, int continue_after_check) {
  const std::string name(1, letter);
  // The form holds only pointers into these strings, so they must stay alive and unchanged until
  // matrix_entry_and_check returns.
  const std::string prefix = "          " + name + "(";
  const std::string entry = "   Input the elements of the " + name + " matrix";
  const std::string check = "   Check the elements of the " + name + " matrix";
  // Pages of the rows 6..24 under the heading at row 4.
  const display::MatrixForm form{.prefix = prefix.c_str(),
                                 .close = ") = ",
                                 .values = &M,
                                 .entry_heading_row = 4,
                                 .entry_heading = entry.c_str(),
                                 .entry = {.first_row = 6,
                                           .page_last_row = 24,
                                           .next_first_row = 6,
                                           .heading = entry.c_str(),
                                           .heading_row = 4},
                                 .check_heading_row = 4,
                                 .check_heading = check.c_str(),
                                 .check = {.first_row = 6,
                                           .page_last_row = 24,
                                           .next_first_row = 6,
                                           .continue_row = page_key_row,
                                           .heading = check.c_str(),
                                           .heading_row = 4},
                                 .continue_after_check = continue_after_check,
                                 .yes_no_gap = 2,
                                 .question = "   Want to correct them?",
                                 .default_answer = display::Answer::no};
  // The order is already settled, so the callback just returns n; the entry of Q uses the same
  // hook to ask for the horizon first.
  display::matrix_entry_and_check(form, [n] { return n; });
}

void enter_model_vector(char letter, Vector& v, int n) {
  const std::string name(1, letter);
  const std::string prefix = "          " + name + "(";
  const std::string entry = "   Input the elements of the " + name + " vector";
  const std::string check = "   Check the elements of the " + name + " vector";
  // The base pointer is element 0 while first is 1, so typed element i lands in v[i] and slot 0 is
  // not asked for.
  display::vector_entry_and_check({.prefix = prefix.c_str(),
                                   .close = ") = ",
                                   .values = &v[0],
                                   .first = 1,
                                   .last = n,
                                   .heading_row = 4,
                                   .heading = entry.c_str(),
                                   .check_heading = check.c_str(),
                                   .check_gap = 2,
                                   .question_gap = 2,
                                   .yes_no_gap = 2,
                                   .question = "   Want to correct them?",
                                   .default_answer = display::Answer::no});
}

// Also prints b of the discrete model. Element i goes on row first_row + i - 1: for n = 3 the k=0
// block of the quadratic design starts at 13 and ends on row 15.
void print_gain(int first_row, const char* prefix, const char* close, const Vector& gain, int n) {
  for (int i = 1; i <= n; ++i) {
    display::print_line_at(first_row + i - 1, text_col,
                           element_label(prefix, i, close) + display::free_format(gain[i]));
  }
}

}  // namespace sv
