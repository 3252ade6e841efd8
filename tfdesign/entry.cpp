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

using namespace display::layout;

// [SECTION] The plant form and its sampling interval

// The polynomial forms under their header on rows 3..8: the order on order_row, the reason of a
// refused order below it, the coefficients from coefficients_row at coefficient_col.
constexpr int order_row = 10;
constexpr int coefficients_row = 12;
constexpr int coefficient_col = 12;

// Makes D(z) = 1, so the open loop is G(z) alone and its order is the plant's. Both plant entries
// end here, and so does the simple-gain answer of enter_controller. The order n and the
// coefficients c and d must be in the store before the call, because the open loop is built from
// them.
void use_plant_alone(TfState& s) {
  s.m = 0;
  s.p[0] = 1;
  s.q[0] = 1;
  s.open_order = s.n;
  // The dialogue asks only for d(0) to d(n-1), since the form has z^(n) without a coefficient; the
  // leading 1 is stored here before d goes to plant_open_loop.
  s.d[s.n] = 1;
  plant_open_loop(s.c, s.d, s.n, s.open_num, s.open_den);
}

// Shared by G(z), typed into d and c, and by G(s), typed into b and a. The form keeps pointers to
// den[0] and num[0], so the typed values land directly in the caller's polynomials, which must
// outlive the form. The 8 in the refusal text is fixed and has to change together with max_order.
display::EntryCheckForm plant_form(Poly& den, const char* den_prefix, Poly& num,
                                   const char* num_prefix, void (*header)()) {
  return display::EntryCheckForm{
      .order = {.row = order_row,
                .prompt = "   Input the plant order n",
                .max_order = max_order,
                .reason_row = order_row + 1,
                .reason = "   The plant order can be at most 8."},
      .heading_row = coefficients_row,
      .col = coefficient_col,
      .close = ") = ",
      .group = {{.heading = "   Input the denominator coefficients",
                 .check_heading = "   Check the denominator coefficients",
                 .prefix = den_prefix,
                 .values = &den[0]},
                {.heading = "   Input the numerator coefficients",
                 .check_heading = "   Check the numerator coefficients",
                 .prefix = num_prefix,
                 .values = &num[0]}},
      .default_answer = display::Answer::no,
      .blank_last_row = foot_key_row,
      .header = header};
}

// Asks for T two rows under the last dialogue question, with the closing line two rows below that.
// Without a refuse function any positive T is accepted. plant_from_gs passes its own, which
// computes G(z) for the candidate T; that function must use the T it is handed, because s.T still
// has the old value until an answer is accepted.
void ask_sampling_interval(TfState& s, int question_row, int blank_count, void (*header)(),
                           display::Refusal refuse, void* context) {
  // The closing line two rows under the T question must stay clear of the Continue at row 28.
  int base = 8;
  // With question_row 20 and enough room, T is asked on row 22 and the closing line is on row 24.
  if (question_row + 4 <= display::row_above_key_box(foot_key_row)) {
    display::blank_rows(question_row + 1, question_row + blank_count);
    base = question_row;
  } else {
    // Too low on the screen: the inside is cleared, the header drawn again, and base 8 puts T on
    // row 10 and the closing line on row 12.
    display::clear_inside();
    header();
  }
  s.T = refuse == nullptr
            ? display::ask_number(base + 2, text_col, "   Input the sampling interval T in sec.",
                                  display::refuse_not_positive)
            : display::ask_number(base + 2, text_col, "   Input the sampling interval T in sec.",
                                  refuse, context, base + 3, " ");
  display::print_line_at(base + 4, text_col, "   The plant is now specified until you change it.");
  display::menu_continue(foot_key_row);
}

// [SECTION] Plant G(z)

namespace {

// Passed on as a function as well as called, because the form has to be drawn again whenever the
// inside is cleared during the dialogue.
void plant_header() {
  display::print_lines({{top_row, text_col, "   The plant pulse transfer function is of the form"},
                        {5, text_col, "               c(n-1)*z^(n-1) +...+ c(1)*z + c(0)"},
                        {6, text_col, "      G(z) = __________________________________________"},
                        {8, text_col, "              z^(n) + d(n-1)*z^(n-1) +...+ d(1)*z + d(0)"}});
}

// K belongs to the form but is not asked here; the root locus and the frequency response ask for
// it on each run.
void controller_header() {
  display::print_lines({{top_row, text_col, "   The controller transfer function is of the form"},
                        {5, text_col, "             K*[p(m)*z^(m) +...+ p(1)*z + p(0)]"},
                        {6, text_col, "      D(z) = __________________________________________"},
                        {8, text_col, "              z^(m) + q(m-1)*z^(m-1) +...+ q(1)*z + q(0)"}});
}

}  // namespace

// Coefficients above the order are left at 0, so no earlier plant shows through.
void clear_above(Poly& v, int first) {
  // A first index above max_order clears nothing, as with d for a plant of order 8, where first is
  // 9.
  for (int i = first; i <= max_order; ++i) v[i] = 0;
}

// The continuous flag goes along with both plant forms, a and b for G(s), c and d for G(z), so
// each plant entry has to set it: enter_plant to false, plant_from_gs to true.
numeric::LoopModel loop_model(const TfState& s) {
  return tf::loop_model(s.continuous, s.a, s.b, s.c, s.d, s.n, s.T, s.p, s.q, s.m);
}

void enter_plant(TfState& s) {
  display::clear_inside();
  plant_header();
  const display::EntryCheckForm form =
      plant_form(s.d, "          d(", s.c, "          c(", plant_header);
  int question_row = 0;
  // The coefficients are already in s.d and s.c when this returns; question_row receives the row
  // from which the T question is placed.
  s.n = display::entry_and_check(form, &question_row);
  s.continuous = false;
  // For n = 2, d keeps d(0) to d(2) and is cleared from index 3, while c has only c(0) and c(1)
  // and is cleared from index 2.
  clear_above(s.d, s.n + 1);
  clear_above(s.c, s.n);
  s.d[s.n] = 1;

  // A new plant drops any controller entered before it, since the stored open loop was the product
  // with the old plant.
  use_plant_alone(s);
  s.plant_ready = true;
  ask_sampling_interval(s, question_row, 3, plant_header);
}

// [SECTION] Controller D(z)

void enter_controller(TfState& s) {
  display::clear_inside();
  if (display::ask_yes_no(4, 4 + answer_gap, "   Is the controller a simple gain?",
                          display::Answer::yes)) {
    use_plant_alone(s);
    return;
  }
  display::clear_inside();
  controller_header();
  const int n = s.n;
  // The controller may use only the orders the plant leaves free: a plant of order 3 gives room 5,
  // so n + m never passes max_order.
  int room = max_order - n;
  if (room < 1) {
    // The store holds open loops up to order 8: a plant of order 8 leaves no room.
    display::print_line_at(order_row, text_col,
                           "   The plant has order 8, the largest the program holds, so no");
    display::print_line_at(order_row + 1, text_col,
                           "   controller can be added: the loop stays K*G(z).");
    // Nothing in the store changes on this path. Entering the plant of order 8 already set D(z) =
    // 1, so the message holds.
    display::menu_continue(14);
    return;
  }
  std::string reason = n == 0 ? std::string("   The controller order can be at most 8.")
                              : "   With a plant of order " +
                                    display::data_format(static_cast<float>(n)) +
                                    " the controller order can be at most " +
                                    display::data_format(static_cast<float>(room)) + ".";
  // The form holds a pointer into the local string reason, which therefore has to stay alive and
  // unchanged until the dialogue ends. The numerator has one extra coefficient because p(m) is
  // typed too, whereas q(m) is fixed at 1.
  const display::EntryCheckForm form{
      .order = {.row = order_row,
                .prompt = "   Input the controller order m",
                .max_order = room,
                .reason_row = order_row + 1,
                .reason = reason.c_str()},
      .heading_row = coefficients_row,
      .col = coefficient_col,
      .close = ") = ",
      .group = {{.heading = "   Input the denominator coefficients",
                 .check_heading = "   Check the denominator coefficients",
                 .prefix = "          q(",
                 .values = &s.q[0]},
                {.heading = "   Input the numerator coefficients",
                 .check_heading = "   Check the numerator coefficients",
                 .prefix = "          p(",
                 .values = &s.p[0],
                 .extra = 1}},
      .default_answer = display::Answer::no,
      .blank_last_row = foot_key_row,
      .header = controller_header};
  s.m = display::entry_and_check(form);
  clear_above(s.q, s.m + 1);
  clear_above(s.p, s.m + 1);
  s.open_order = n + s.m;
  // Both leading ones must be in place before the product is formed. With d = z - 0.5 and q = z -
  // 0.2 the open-loop denominator is z^2 - 0.7*z + 0.1, of order n + m = 2.
  s.d[n] = 1;
  s.q[s.m] = 1;
  open_loop(s.c, s.d, n, s.p, s.q, s.m, s.open_num, s.open_den);
}

}  // namespace tf
