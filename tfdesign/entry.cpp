// entry.cpp - Design menu items 2 and 3: the plant G(z) and the cascade controller D(z) typed
// coefficient by coefficient through the library's entry-and-check dialogue.
//
// [SECTION] The plant form and its sampling interval
// [SECTION] Plant G(z)
// [SECTION] Controller D(z)
#include <string>

#include "display/display.h"
#include "display/menu.h"
#include "display/patterns.h"
#include "tf.h"

namespace tf {

// [SECTION] The plant form and its sampling interval

display::EntryCheckForm plant_form(float* den, const char* den_prefix, float* num,
                                   const char* num_prefix, void (*header)()) {
  return display::EntryCheckForm{
      {10, "   Input the plant order n", 1, max_order, 11, "   The plant order can be at most 8."},
      12,
      12,
      ") = ",
      {{"   Input the denominator coefficients", "   Check the denominator coefficients",
        den_prefix, den, 0},
       {"   Input the numerator coefficients", "   Check the numerator coefficients", num_prefix,
        num, 0}},
      2,
      "n",
      28,
      header};
}

void ask_sampling_interval(TfState& s, int question_row, int blank_count, void (*header)()) {
  // The closing line two rows under the T question must stay above the Continue at row 28,
  // whose key box reaches into row 27.
  int base = 8;
  if (question_row + 4 <= 26) {
    display::blank_rows(question_row + 1, question_row + blank_count);
    base = question_row;
  } else {
    display::clear_inside();
    header();
  }
  s.T = display::ask_number(base + 2, 5, "   Input the sampling interval T in sec.",
                            display::refuse_not_positive);
  display::print_line_at(base + 4, 5, "   The plant is now specified until you change it.");
  display::menu_continue(28);
}

// [SECTION] Plant G(z)

namespace {

void plant_header() {
  using display::print_line_at;
  print_line_at(3, 5, "   The plant pulse transfer function is of the form");
  print_line_at(5, 5, "               c(n-1)*z^(n-1) +...+ c(1)*z + c(0)");
  print_line_at(6, 5, "      G(z) = __________________________________________");
  print_line_at(8, 5, "              z^(n) + d(n-1)*z^(n-1) +...+ d(1)*z + d(0)");
}

void controller_header() {
  using display::print_line_at;
  print_line_at(3, 5, "   The controller transfer function is of the form");
  print_line_at(5, 5, "             K*[p(m)*z^(m) +...+ p(1)*z + p(0)]");
  print_line_at(6, 5, "      D(z) = __________________________________________");
  print_line_at(8, 5, "              z^(m) + q(m-1)*z^(m-1) +...+ q(1)*z + q(0)");
}

}  // namespace

// Coefficients above the order are left at 0, so no earlier plant shows through.
void clear_above(Poly& v, int first) {
  for (int i = first; i <= max_order; ++i) v[i] = 0;
}

void enter_plant(TfState& s) {
  display::clear_inside();
  plant_header();
  const display::EntryCheckForm form =
      plant_form(s.d, "          d(", s.c, "          c(", plant_header);
  int question_row = 0;
  int n = display::entry_and_check(form, &question_row);
  s.n = static_cast<float>(n);
  clear_above(s.d, n + 1);
  clear_above(s.c, n);
  s.d[n] = 1;

  form_open_loop_plant(s);
  s.plant_ready = 1;
  ask_sampling_interval(s, question_row, 3, plant_header);
}

// [SECTION] Controller D(z)

void enter_controller(TfState& s) {
  display::clear_inside();
  display::print_line_at(4, 5, "   Is the controller a simple gain?");
  std::string answer;
  display::menu_yes_no(6, "Y", answer);
  if (answer == "1") {
    form_open_loop_plant(s);
    return;
  }
  display::clear_inside();
  controller_header();
  int n = display::round_index(s.n);
  int room = max_order - n;
  if (room < 1) {
    // The store holds open loops up to order 8: a plant of order 8 leaves no room.
    display::print_line_at(10, 5, "   The plant has order 8, the largest the program holds, so no");
    display::print_line_at(11, 5, "   controller can be added: the loop stays K*G(z).");
    display::menu_continue(14);
    return;
  }
  std::string reason = n == 0 ? std::string("   The controller order can be at most 8.")
                              : "   With a plant of order " + display::data_format(s.n) +
                                    " the controller order can be at most " +
                                    display::data_format(static_cast<float>(room)) + ".";
  const display::EntryCheckForm form{
      {10, "   Input the controller order m", 1, room, 11, reason.c_str()},
      12,
      12,
      ") = ",
      {{"   Input the denominator coefficients", "   Check the denominator coefficients",
        "          q(", s.q, 0},
       {"   Input the numerator coefficients", "   Check the numerator coefficients",
        "          p(", s.p, 1}},
      2,
      "N",
      28,
      controller_header};
  int question_row = 0;
  int m = display::entry_and_check(form, &question_row);
  s.m = static_cast<float>(m);
  clear_above(s.q, m + 1);
  clear_above(s.p, m + 1);
  form_open_loop_controller(s);
}

}  // namespace tf
