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

void use_plant_alone(TfState& s) {
  s.m = 0;
  s.p[0] = 1;
  s.q[0] = 1;
  s.open_order = s.n;
  s.d[s.n] = 1;
  plant_open_loop(s.c, s.d, s.n, s.open_num, s.open_den);
}

display::EntryCheckForm plant_form(Poly& den, const char* den_prefix, Poly& num,
                                   const char* num_prefix, void (*header)()) {
  return display::EntryCheckForm{
      {10, "   Input the plant order n", 1, max_order, 11, "   The plant order can be at most 8."},
      12,
      12,
      ") = ",
      {{"   Input the denominator coefficients", "   Check the denominator coefficients",
        den_prefix, &den[0], 0},
       {"   Input the numerator coefficients", "   Check the numerator coefficients", num_prefix,
        &num[0], 0}},
      2,
      display::Answer::no,
      28,
      header};
}

void ask_sampling_interval(TfState& s, int question_row, int blank_count, void (*header)(),
                           display::Refusal refuse, void* context) {
  // The closing line two rows under the T question must stay clear of the Continue at row 28.
  int base = 8;
  if (question_row + 4 <= display::row_above_key_box(28)) {
    display::blank_rows(question_row + 1, question_row + blank_count);
    base = question_row;
  } else {
    display::clear_inside();
    header();
  }
  s.T = refuse == nullptr
            ? display::ask_number(base + 2, 5, "   Input the sampling interval T in sec.",
                                  display::refuse_not_positive)
            : display::ask_number(base + 2, 5, "   Input the sampling interval T in sec.", refuse,
                                  context, base + 3, " ");
  display::print_line_at(base + 4, 5, "   The plant is now specified until you change it.");
  display::menu_continue(28);
}

// [SECTION] Plant G(z)

namespace {

void plant_header() {
  display::print_lines({{3, 5, "   The plant pulse transfer function is of the form"},
                        {5, 5, "               c(n-1)*z^(n-1) +...+ c(1)*z + c(0)"},
                        {6, 5, "      G(z) = __________________________________________"},
                        {8, 5, "              z^(n) + d(n-1)*z^(n-1) +...+ d(1)*z + d(0)"}});
}

void controller_header() {
  display::print_lines({{3, 5, "   The controller transfer function is of the form"},
                        {5, 5, "             K*[p(m)*z^(m) +...+ p(1)*z + p(0)]"},
                        {6, 5, "      D(z) = __________________________________________"},
                        {8, 5, "              z^(m) + q(m-1)*z^(m-1) +...+ q(1)*z + q(0)"}});
}

}  // namespace

// Coefficients above the order are left at 0, so no earlier plant shows through.
void clear_above(Poly& v, int first) {
  for (int i = first; i <= max_order; ++i) v[i] = 0;
}

numeric::LoopModel loop_model(const TfState& s) {
  return tf::loop_model(s.continuous, s.a, s.b, s.c, s.d, s.n, s.T, s.p, s.q, s.m);
}

void enter_plant(TfState& s) {
  display::clear_inside();
  plant_header();
  const display::EntryCheckForm form =
      plant_form(s.d, "          d(", s.c, "          c(", plant_header);
  int question_row = 0;
  s.n = display::entry_and_check(form, &question_row);
  s.continuous = false;
  clear_above(s.d, s.n + 1);
  clear_above(s.c, s.n);
  s.d[s.n] = 1;

  use_plant_alone(s);
  s.plant_ready = true;
  ask_sampling_interval(s, question_row, 3, plant_header);
}

// [SECTION] Controller D(z)

void enter_controller(TfState& s) {
  display::clear_inside();
  if (display::ask_yes_no(4, 6, "   Is the controller a simple gain?", display::Answer::yes)) {
    use_plant_alone(s);
    return;
  }
  display::clear_inside();
  controller_header();
  const int n = s.n;
  int room = max_order - n;
  if (room < 1) {
    // The store holds open loops up to order 8: a plant of order 8 leaves no room.
    display::print_line_at(10, 5, "   The plant has order 8, the largest the program holds, so no");
    display::print_line_at(11, 5, "   controller can be added: the loop stays K*G(z).");
    display::menu_continue(14);
    return;
  }
  std::string reason = n == 0 ? std::string("   The controller order can be at most 8.")
                              : "   With a plant of order " +
                                    display::data_format(static_cast<float>(n)) +
                                    " the controller order can be at most " +
                                    display::data_format(static_cast<float>(room)) + ".";
  const display::EntryCheckForm form{
      {10, "   Input the controller order m", 1, room, 11, reason.c_str()},
      12,
      12,
      ") = ",
      {{"   Input the denominator coefficients", "   Check the denominator coefficients",
        "          q(", &s.q[0], 0},
       {"   Input the numerator coefficients", "   Check the numerator coefficients",
        "          p(", &s.p[0], 1}},
      2,
      display::Answer::no,
      28,
      controller_header};
  s.m = display::entry_and_check(form);
  clear_above(s.q, s.m + 1);
  clear_above(s.p, s.m + 1);
  s.open_order = n + s.m;
  s.d[n] = 1;
  s.q[s.m] = 1;
  open_loop(s.c, s.d, n, s.p, s.q, s.m, s.open_num, s.open_den);
}

}  // namespace tf
