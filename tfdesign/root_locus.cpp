// root_locus.cpp - Design menu item 4: the closed-loop poles of the unity-feedback loop for a
// typed gain K, each with its damping ratio, gain after gain.
#include <string>

#include "display/display.h"
#include "display/menu.h"
#include "display/patterns.h"
#include "numeric/numeric.h"
#include "text/notes.h"
#include "tf.h"

namespace tf {

using namespace display::layout;

void root_locus(TfState& s) {
  using display::free_format;
  for (;;) {
    display::clear_inside();
    display::print_line_at(top_row, text_col,
                           "   This segment evaluates points on the root locus for gain K");
    float K = display::ask_number(5, 9, "   Input the  controller gain parameter K",
                                  display::refuse_zero);
    display::print_line_at(7, text_col, "   Please wait, I'm calculating the roots.");

    const int N = s.open_order;
    numeric::Vector re{}, im{}, zeta{};
    const PoleReport r = closed_loop_poles_checked(s.open_num, s.open_den, N, K, re, im, zeta);

    display::print_line_at(9, text_col, "   The roots for a gain K = " + free_format(K) + " are");
    // The notes of the roots, above the question.
    display::Notes notes;
    if (r.verdict == numeric::check_bad_input) {
      // K times the numerator left the range of 32-bit reals: there is no polynomial to solve.
      display::print_line_at(11, text_col, gain_too_large_line);
    } else if (r.verdict == numeric::check_overflow) {
      display::print_note(11, display::note_overflow);
    } else {
      for (int i = 1; i <= N; ++i) {
        std::string index = free_format(static_cast<float>(i));
        display::print_line_at(10 + i, 6,
                               "  Re(" + index + ") = " + free_format(re[i]) + "  Im(" + index +
                                   ") = " + free_format(im[i]) + "  zeta(" + index +
                                   ")=" + free_format(zeta[i]));
      }
      // The poles shown are those of the stored loop and K to the tolerance: a note only
      // where the accurate ones replaced the root finder's, or a cluster its mean.
      if (r.verdict == numeric::check_recomputed) {
        notes.add(display::note_recomputed);
      } else if (r.verdict == numeric::check_uncertain) {
        notes.add(display::cluster_note(static_cast<float>(r.spread)));
      }
    }
    display::print_line_at(
        12 + N, text_col,
        "   If you attempted to cancel a pole and did not explicitly cancel it in");
    display::print_line_at(13 + N, text_col,
                           "   your input data it will appear in this list of roots.");
    display::print_notes(15 + N, notes);
    const int question_row = display::row_after_notes(15 + N, notes, 15 + N);
    if (!display::ask_yes_no(question_row, question_row + answer_gap,
                             "   Change the gain and do again?", display::Answer::yes)) {
      return;
    }
    // Again from the guard: the plant is there, so only the inside is cleared.
    display::clear_inside();
  }
}

}  // namespace tf
