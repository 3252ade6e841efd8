// plant_gs.cpp - Design menu item 1: a continuous plant G(s) and a sampling interval T typed,
// the pulse transfer function G(z) behind the zero-order hold computed and shown; it becomes
// the plant with D(z) = 1.
#include "display/display.h"
#include "display/menu.h"
#include "display/patterns.h"
#include "text/notes.h"
#include "tf.h"

namespace tf {

using namespace display::layout;

namespace {

void gs_header() {
  display::print_lines(
      {{top_row, text_col, "   The plant s-domain transfer function is of the form"},
       {5, text_col, "               a(n-1)*s^(n-1) +...+ a(1)*z + a(0)"},
       {6, text_col, "      G(s) = __________________________________________"},
       {8, text_col, "              s^(n) + b(n-1)*s^(n-1) +...+ b(1)*s + b(0)"}});
}

void gz_header() {
  display::print_lines({{4, text_col, "    The pulse transfer function G(z) is"},
                        {6, text_col, "               c(n-1)*z^(n-1) +...+ c(1)*z + c(0)"},
                        {7, text_col, "     G(z) = _________________________________________"},
                        {9, text_col, "             z^n + d(n-1)*z^(n-1) +...+ d(1)*z + d(0)"},
                        {11, text_col, "   where"}});
}

// G(z) for a T typed: computed as the T is accepted, and refused when it is not finite.
struct GzTrial {
  const TfState* s;
  int n;
  Poly c{}, d{};
  GzStatus status = GzStatus::standard;
  bool trustworthy = true;
};

const char* refuse_interval(void* context, float T) {
  if (T <= 0) return "";
  GzTrial& t = *static_cast<GzTrial*>(context);
  t.c = Poly{};
  t.d = Poly{};
  t.status = pulse_transfer_checked(t.s->a, t.s->b, t.n, T, t.c, t.d, &t.trustworthy);
  return t.status == GzStatus::not_finite
             ? "   No finite G(z) exists for this T (it overflows); type a smaller T."
             : nullptr;
}

void coefficient_line(int row, const char* prefix, int i, float v) {
  display::print_line_at(row, text_col,
                         std::string(prefix) + display::free_format(static_cast<float>(i)) +
                             ") = " + display::free_format(v));
}

}  // namespace

void plant_from_gs(TfState& s) {
  display::clear_inside();
  gs_header();
  const display::EntryCheckForm form =
      plant_form(s.b, "          b(", s.a, "          a(", gs_header);
  int question_row = 0;
  const int n = display::entry_and_check(form, &question_row);
  s.n = n;
  clear_above(s.b, n);
  clear_above(s.a, n);

  GzTrial trial{&s, n};
  ask_sampling_interval(s, question_row, 4, gs_header, refuse_interval, &trial);
  display::clear_inside();
  s.c = trial.c;
  s.d = trial.d;
  s.continuous = true;

  // The notes of G(z) on the row under c, above the closing line and its Continue.
  display::Notes notes;
  if (!trial.trustworthy) {
    notes.add(display::note_gz_not_trustworthy);
  } else if (trial.status == GzStatus::subdivided) {
    notes.add(display::note_gz_subdivided);
  } else if (trial.status == GzStatus::recomputed) {
    notes.add(display::note_recomputed);
  }
  // Each note puts the closing line one row further down.
  const int extra_notes = notes.count;

  gz_header();
  int last_row = 0;
  // The closing line and its Continue two rows below; for orders 7 and 8 they would run past
  // the last row: c on a second page under the same header.
  if (display::fits(2 * n + 16 + extra_notes)) {
    for (int i = 0; i < n; ++i) coefficient_line(12 + i, "          d(", i, s.d[i]);
    display::print_line_at(12 + n, text_col, "   and");
    for (int i = 0; i < n; ++i) coefficient_line(13 + n + i, "          c(", i, s.c[i]);
    last_row = 2 * n + 14;
  } else {
    for (int i = 0; i < n; ++i) coefficient_line(12 + i, "          d(", i, s.d[i]);
    display::continue_after_notes(13 + n, notes, foot_key_row);
    display::clear_inside();
    gz_header();
    display::print_line_at(12, text_col, "   and");
    for (int i = 0; i < n; ++i) coefficient_line(13 + i, "          c(", i, s.c[i]);
    last_row = n + 14;
  }
  display::print_notes(last_row - 1, notes);
  last_row = display::row_after_notes(last_row - 1, notes, last_row);
  display::print_line_at(last_row, text_col, "   The plant is now specified until you change it");
  use_plant_alone(s);
  s.plant_ready = true;
  display::menu_continue(last_row + answer_gap);
}

}  // namespace tf
