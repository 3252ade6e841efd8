// plant_gs.cpp - Design menu item 1: a continuous plant G(s) and a sampling interval T typed,
// the pulse transfer function G(z) behind the zero-order hold computed and shown; it becomes
// the plant with D(z) = 1.
#include "display/display.h"
#include "display/menu.h"
#include "display/patterns.h"
#include "text/notes.h"
#include "tf.h"

namespace tf {

namespace {

void gs_header() {
  display::print_lines({{3, 5, "   The plant s-domain transfer function is of the form"},
                        {5, 5, "               a(n-1)*s^(n-1) +...+ a(1)*z + a(0)"},
                        {6, 5, "      G(s) = __________________________________________"},
                        {8, 5, "              s^(n) + b(n-1)*s^(n-1) +...+ b(1)*s + b(0)"}});
}

void gz_header() {
  display::print_lines({{4, 5, "    The pulse transfer function G(z) is"},
                        {6, 5, "               c(n-1)*z^(n-1) +...+ c(1)*z + c(0)"},
                        {7, 5, "     G(z) = _________________________________________"},
                        {9, 5, "             z^n + d(n-1)*z^(n-1) +...+ d(1)*z + d(0)"},
                        {11, 5, "   where"}});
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
  display::print_line_at(row, 5,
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

  // The notes of G(z) on the row under c, above the closing line and its Continue.
  display::Notes notes;
  if (!trial.trustworthy) {
    notes.add(display::note_gz_not_trustworthy);
  } else if (trial.status == GzStatus::subdivided) {
    notes.add(display::note_gz_subdivided);
  }
  // Each note puts the closing line one row further down.
  const int extra_notes = notes.count;

  gz_header();
  int last_row = 0;
  // The closing line and its Continue two rows below; for orders 7 and 8 they would run past
  // the last row: c on a second page under the same header.
  if (display::fits(2 * n + 16 + extra_notes)) {
    for (int i = 0; i < n; ++i) coefficient_line(12 + i, "          d(", i, s.d[i]);
    display::print_line_at(12 + n, 5, "   and");
    for (int i = 0; i < n; ++i) coefficient_line(13 + n + i, "          c(", i, s.c[i]);
    last_row = 2 * n + 14;
  } else {
    for (int i = 0; i < n; ++i) coefficient_line(12 + i, "          d(", i, s.d[i]);
    display::continue_after_notes(13 + n, notes, 28);
    display::clear_inside();
    gz_header();
    display::print_line_at(12, 5, "   and");
    for (int i = 0; i < n; ++i) coefficient_line(13 + i, "          c(", i, s.c[i]);
    last_row = n + 14;
  }
  display::print_notes(last_row - 1, notes);
  last_row = display::row_after_notes(last_row - 1, notes, last_row);
  display::print_line_at(last_row, 5, "   The plant is now specified until you change it");
  use_plant_alone(s);
  s.plant_ready = true;
  display::menu_continue(static_cast<float>(last_row + 2));
}

}  // namespace tf
