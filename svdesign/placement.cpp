// placement.cpp - menu key 3: pole placement for state feedback and the two observers, the
// output row and the characteristic equation typed and checked, the gain by the formula of
// Ackermann, checked (place_poles, sv_arith.h), shown with a note when the check replaced it or
// found that no 32-bit gain places the poles; or the uncontrollable or unobservable system, or
// the pole at z = 0 that a current observer keeps, reported. A design changes the program
// state only when it gives a gain.
#include <cmath>
#include <string>

#include "display/display.h"
#include "display/patterns.h"
#include "sv.h"
#include "sv_texts.h"
#include "text/notes.h"

namespace sv {

using namespace display::layout;

namespace {

// The output row c of an observer design, with its check screen.
void enter_output_row(Vector& c, int n) {
  display::vector_entry_and_check({.prefix = "          c(",
                                   .close = ") = ",
                                   .values = &c[0],
                                   .first = 1,
                                   .last = n,
                                   .heading_row = top_row,
                                   .heading = "   Input  the output row vector c",
                                   .check_heading = "   Check c vector data",
                                   .check_gap = 2,
                                   .question_gap = 2,
                                   .yes_no_gap = 2,
                                   .question = "  Want to correct these elements?",
                                   .default_answer = display::Answer::no});
}

// The form of the desired characteristic equation, above its coefficients.
struct EquationForm {
  const char* name;    // "state feedback" or "observer error"
  const char* letter;  // "c" or "e"
  int n;
};

void equation_header(const void* context) {
  const EquationForm& e = *static_cast<const EquationForm*>(context);
  const float nf = static_cast<float>(e.n);
  display::print_line_at(
      top_row, text_col,
      std::string("   The closed-loop ") + e.name + " characteristic equation is of the form");
  // Code 224 of the display's character set is a small alpha.
  display::print_line_at(5, text_col,
                         std::string("     \xE0") + e.letter + "(z) =  z^" +
                             display::free_format(nf) + " + d(" + display::free_format(nf - 1) +
                             ")*z^(" + display::free_format(nf - 1) + ") +...+ d(1)*z + d(0) = 0");
}

// The coefficients d(0..n-1) of the desired characteristic equation, d(n) = 1. From order 7 on
// the check listing goes on a cleared screen of its own.
void enter_characteristic_equation(Poly& d, int n, Design design) {
  const bool feedback = design == Design::state_feedback;
  const EquationForm form{feedback ? "state feedback" : "observer error", feedback ? "c" : "e", n};
  d[n] = 1;
  display::vector_entry_and_check(
      {.prefix = "          d(",
       .close = ") = ",
       .values = &d[0],
       .first = 0,
       .last = n - 1,
       .heading_row = 7,
       .heading = "   Input characteristic equation coefficients",
       .check_heading = "   Check the characteristic equation coefficients",
       .check_gap = 3,
       .question_gap = 3,
       .yes_no_gap = 2,
       .question = "   Want to correct them?",
       .default_answer = display::Answer::no,
       .header = equation_header,
       .context = &form});
}

// A design that gives no gain: the reason, then a Continue.
void refusal(const Placement& p, Design type) {
  const bool feedback = type == Design::state_feedback;
  if (p.status == PlacementStatus::pole_at_zero) {
    display::print_line_at(top_row, text_col, pole_at_zero_lines[0]);
    display::print_line_at(4, text_col, pole_at_zero_lines[1]);
    display::menu_continue(6);
    return;
  }
  display::print_line_at(top_row, text_col, not_placeable_line(feedback));
  if (p.zero_pivot || !std::isfinite(p.condition)) {
    display::menu_continue(message_key_row);
    return;
  }
  // Judged by its condition: say why.
  display::print_line_at(4, text_col, nearly_not_placeable_line(feedback));
  display::menu_continue(6);
}

// One design. Returns true when the user wants a different design; false for the menu, also
// after a design without a gain (reported; the gains, flags, c, the observer kind and d stay
// as they were).
bool design(SvState& s, int n, Design type) {
  const bool feedback = type == Design::state_feedback;
  Vector c = s.c;
  if (!feedback) enter_output_row(c, n);
  Poly d = s.d;
  enter_characteristic_equation(d, n, type);

  Vector gain{};
  const Placement p = place_poles(s.A, s.b, c, n, type, d, gain);
  display::clear_inside();
  if (p.status == PlacementStatus::uncontrollable || p.status == PlacementStatus::pole_at_zero) {
    refusal(p, type);
    return false;
  }
  display::print_line_at(
      top_row, text_col,
      feedback ? "   The feedback gain vector is" : "   The observer gain vector is");
  // The notes of the gains, under them and above the question.
  display::Notes notes;
  if (p.status == PlacementStatus::overflow) {
    display::print_note(4, display::note_overflow);
  } else {
    if (p.status == PlacementStatus::recomputed) notes.add(display::note_recomputed);
    if (p.status == PlacementStatus::fixed_poles_kept)
      notes.add(display::fixed_poles_note(feedback));
    if (p.status == PlacementStatus::missed) notes.add(display::note_poles_missed);
    s.d = d;
    if (feedback) {
      s.feedback_ready = true;
      for (int i = 1; i <= n; ++i) s.f[i] = gain[i];
      print_gain(5, "          f(", ") = ", s.f, n);
    } else {
      s.c = c;
      s.observer_kind =
          type == Design::prediction_observer ? ObserverKind::prediction : ObserverKind::current;
      s.observer_ready = true;
      for (int i = 1; i <= n; ++i) s.k[i] = gain[i];
      print_gain(5, "          k(", ") = ", s.k, n);
    }
  }
  display::print_notes(n + 6, notes);
  const int question_row = display::row_after_notes(n + 6, notes, n + 6);
  return display::ask_yes_no(question_row, question_row + answer_gap, "   Want a different design?",
                             display::Answer::no);
}

}  // namespace

void pole_placement(SvState& s) {
  display::clear_inside();
  if (!s.model_ready) {
    display::print_line_at(top_row, text_col,
                           "   The state model has not been calculated or input.");
    display::menu_continue(message_key_row);
    return;
  }
  const int n = s.n;
  for (;;) {
    display::clear_inside();
    display::print_line_at(top_row, text_col, "   Which of the following do you want to design?");
    int choice =
        display::choose(s.menu, {{5, menu_col, "State feedback or estimated state feedback gains"},
                                 {8, menu_col, "Prediction observer gains"},
                                 {11, menu_col, "Current observer gains"},
                                 {14, menu_col, "Quit"}});
    if (choice == 4) return;
    if (!design(s, n, static_cast<Design>(choice))) return;
  }
}

}  // namespace sv
