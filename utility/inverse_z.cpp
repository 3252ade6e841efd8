// inverse_z.cpp - Utility item 3: the inverse z-transform of h(z)/D(z), D(z) factored into
// (z - 1)^n0, real roots and complex-pair quadratics. The expansion coefficients come from
// F(z) sampled at z = 1.1, 1.2, ... (util_arith.h), checked by the library's accuracy check;
// the sequence is written as a sum of standard terms and plotted, each sample checked too.
#include <algorithm>
#include <cmath>
#include <string>

#include "display/display.h"
#include "display/menu.h"
#include "display/patterns.h"
#include "display/plots.h"
#include "numeric/numeric.h"
#include "util.h"
#include "util_texts.h"

namespace util {

using namespace display::layout;

using display::free_format;
using display::print_at;

namespace {

std::string ff(int i) { return free_format(static_cast<float>(i)); }
// A number inside a sentence: the data-file form, without the blanks of free format.
std::string plain(float v) { return display::data_format(v); }

// The counts n0, n1 and n2; their sum of coefficients M = n0 + n1 + 2 n2 must leave the
// system within the 8 x 8 store.
void read_counts(PartialFractions& p) {
  const int count_reason_row = 26;
  p.n0 = read_count(20, text_col, "", 0, max_roots_at_one, count_reason_row,
                    "   At most 4 roots at z = 1 can be expanded (terms 1, k, k^2, k^3).",
                    "   No. of roots at z=1, n0 = ");
  int n1_max = max_pf_coefficients - p.n0;
  p.n1 = read_count(22, text_col, "", 0, n1_max, count_reason_row,
                    "   At most 8 coefficients: n1 can be at most" + ff(n1_max) + "here.",
                    "   No. of other real roots n1 = ");
  int n2_max = (max_pf_coefficients - p.n0 - p.n1) / 2;
  p.n2 = read_count(24, text_col, "", 0, n2_max, count_reason_row,
                    "   At most 8 coefficients: n2 can be at most" + ff(n2_max) + "here.",
                    "   No. of quadratic factors n2 = ");
}

// The real roots and the quadratic factors, refused where F(z) could not be sampled. The
// system uses the sample points 1..M, one more when h(0) is not 0: all of them are checked.
void read_factors(PartialFractions& p, int M) {
  int last_point = std::min(M + 1, max_pf_coefficients);
  std::string points = "z = 1.1";
  if (last_point == 2) points += " or 1.2";
  if (last_point > 2) points += ", 1.2, ..., " + plain(p.z[last_point]);
  display::clear_inside();
  if (p.n1 != 0) {
    print_at(top_row, text_col, "   For real roots factors are of the form (z - b(i))");
    const int reason_row = 5 + p.n1;
    bool reason_shown = false;
    for (int i = 1; i <= p.n1; ++i) {
      for (;;) {
        p.b[i] = display::read_number_at(4 + i, text_col, "          b(" + ff(i) + ")=");
        if (sample_point_at_root(p.z, last_point, p.b[i]) == 0) break;
        display::show_refusal(reason_row,
                              "   b(" + ff(i) + ") cannot be a sample point of F(z): " + points);
        reason_shown = true;
      }
      if (reason_shown) {
        display::blank_rows(reason_row, reason_row);
        reason_shown = false;
      }
    }
  }
  if (p.n2 != 0) {
    print_at(6 + p.n1, text_col, "   For complex conjugate roots factors are of the form");
    print_at(7 + p.n1, text_col, "   (z^2 - c(i)*z + d(i))     d(i)>0");
    const int reason_row = 9 + p.n1 + 2 * p.n2;
    bool reason_shown = false;
    for (int i = 1; i <= p.n2; ++i) {
      int c_row = 6 + p.n1 + 2 * i;
      for (;;) {
        float c = display::read_number_at(c_row, text_col, "          c(" + ff(i) + ")=");
        float d = display::ask_number(c_row + 1, text_col,
                                      "          d(" + ff(i) + ")=", display::refuse_not_positive);
        p.c[i] = c;
        p.d[i] = d;
        if (!complex_pair(c, d)) {
          display::show_refusal(reason_row, "   c(" + ff(i) + ")^2 must be below 4*d(" + ff(i) +
                                                ") for a complex pair: enter both again.");
        } else if (int k = sample_point_at_quadratic(p.z, last_point, c, d); k != 0) {
          display::show_refusal(reason_row, "   The factor is zero at the sample point z = " +
                                                plain(p.z[k]) + ": enter both again.");
        } else {
          break;
        }
        reason_shown = true;
        display::blank_rows(c_row + 1, c_row + 1);
      }
      if (reason_shown) {
        display::blank_rows(reason_row, reason_row);
        reason_shown = false;
      }
      pair_decay_and_angle(p.c[i], p.d[i], p.sigma[i], p.theta[i]);
    }
  }
}

// The numerator h(0..M). F(z) = 0 (no roots and h(0) = 0) has nothing to expand, and with
// M = 8 a delta term would make a ninth coefficient: both are refused at h(0).
void read_numerator(PartialFractions& p, int M) {
  display::clear_inside();
  print_at(top_row, text_col, "   The numerator is of the form");
  print_at(5, text_col, "     h(" + ff(M) + ")*z^" + ff(M) + " + . . . + h(1)*z + h(0)");
  print_at(7, text_col, "   Input the numerator coefficients");
  const int reason_row = 11 + M;
  bool reason_shown = false;
  for (;;) {
    p.h[0] = display::read_number_at(9, text_col, "          h( 0 )=");
    const H0Rule rule = numerator_h0_rule(M, p.h[0]);
    if (rule == H0Rule::zero_without_roots) {
      display::show_refusal(reason_row, "   F(z) = h(0) with no roots: h(0) cannot be zero.");
    } else if (rule == H0Rule::delta_beyond_max) {
      display::show_refusal(reason_row,
                            "   With M = 8, h(0) must be 0: a delta term would be a ninth term.");
    } else {
      break;
    }
    reason_shown = true;
  }
  if (reason_shown) display::blank_rows(reason_row, reason_row);
  display::enter_elements(
      {.prefix = "          h(", .close = ")=", .values = &p.h[0], .first = 1, .last = M},
      {.first_row = 10});
}

// The terms one a line, two rows apart from row 5 on; returns the number of lines.
int show_equation(const UtilState& s, int N) {
  display::clear_inside();
  print_at(top_row, text_col, "   The inverse transform sequence is");
  print_at(5, text_col, "      f(k*T) = ");
  int L = 0;
  for (const std::string& term : inverse_sequence_terms(s.pf, s.x, N))
    print_at(2 * L++ + 5, 20, term);
  return L;
}

}  // namespace

void inverse_z_transform(UtilState& s) {
  display::clear_inside();
  print_at(top_row, text_col, "   This segment inverts z-transforms by partial fraction");
  print_at(4, text_col, "   expansion.");
  print_at(6, text_col, "   The denominator must be in factored form with:");
  print_at(8, text_col, "    (A)-Real roots at z = 1 giving a factor of the form");
  print_at(10, text_col, "       (z - 1)^n0");
  print_at(12, text_col, "    (B)-Real distinct roots with factors of the form");
  print_at(14, text_col, "       (z - b(i))    i = 1...n1");
  print_at(16, text_col, "    (C)-Complex conjugate roots left in the quadratic form");
  print_at(18, text_col, "       (z^2 - c(i)*z + d(i))    i=1...n2");
  PartialFractions& p = s.pf;
  read_counts(p);
  const int M = coefficient_count(p);
  sample_points(p.z);

  read_factors(p, M);
  read_numerator(p, M);
  const int N = unknown_count(p);

  // The sampled system solved in 32-bit reals, its coefficients judged by the library's check
  // against the residues of F(z) (the accurate ones shown where they are wrong).
  const Checked result = checked_expansion(p, s.A, s.y, s.x);
  s.singular = result.shown == Shown::singular;
  display::clear_inside();
  if (s.singular) {
    print_at(top_row, text_col, expansion_singular_line);
    display::menu_continue(message_key_row);
    return;
  }

  int L = 0;
  int first_note_row = 3;
  display::Notes notes;
  if (result.shown == Shown::overflow) {
    // No coefficient to write, but the sequence itself may lie within the range of reals: the
    // note, then the plot question.
    notes.add(display::note_overflow);
  } else {
    if (display::ask_yes_no(top_row, top_row + answer_gap,
                            "   Do you want the equation of the inverse sequence?",
                            display::Answer::yes)) {
      L = show_equation(s, N);
    } else {
      // The question about the equation and its Yes/No would stand under the next question.
      display::clear_inside();
    }
    notes = check_notes(result);
    first_note_row = 2 * L + 5;
  }
  // Under the terms and above the plot question (at most rows 21..23 for eight terms, the question
  // on row 25).
  display::print_notes(first_note_row, notes);
  const int question_row = display::row_after_notes(first_note_row, notes, 2 * L + 5);
  if (!display::ask_yes_no(question_row, question_row + answer_gap,
                           "   Do you want a plot of the inverse sequence?",
                           display::Answer::yes)) {
    return;
  }

  display::clear_inside();
  print_at(top_row, text_col, "   How many points in time do you want?");
  int choice = display::choose(
      s.menu, {{5, menu_col, "30 Points"}, {5, 27, "60 Points"}, {5, 42, "90 Points"}});
  const int P = 30 * choice;
  s.T = display::read_number_at(7, text_col,
                                "   Input the sampling interval T (use 1 if it doesn't matter)");
  print_at(9, text_col, "   Don't be impatient I'm calculating!!");
  // The sum of the terms in 32-bit, judged sample by sample against the long division of F(z):
  // the plot carries the sequence's own notes.
  const Checked sequence = checked_sequence(p, s.x, P, s.f);
  display::Notes sequence_notes = check_notes(sequence);
  if (sequence.overflow_at >= 0) {
    sequence_notes.add(sequence_overflow_note(sequence.overflow_at));
  }
  display::plot_time_response(s.f.data(), 0.0f, sequence_caption, s.T, 0.0f, 1.0f,
                              static_cast<float>(P), sequence_notes);
  display::restore_screen();
  display::clear_inside();
}

}  // namespace util
