// sim_results.cpp - the result screens of a simulation: the results menu of both kinds (a
// plant-only run, an estimated state feedback run), the plots, the paged listing and the data
// file, all instances of the library's result patterns.
#include "display/display.h"
#include "display/patterns.h"
#include "display/plots.h"
#include "sv.h"
#include "sv_texts.h"
#include "text/notes.h"

namespace sv {

using namespace display::layout;

namespace {

const display::ResultsMenu menu_form{.question_row = top_row,
                                     .question = "   What would you like to see?",
                                     .items = {{5, 9, "See Plot"},
                                               {5, 23, "Numerical Data"},
                                               {5, 43, "Write Data File"},
                                               {5, 64, "New State"},
                                               {7, 64, "Quit"}},
                                     .item_count = 5};

// The notes of the run, on its menu, its listing and its plot.
display::Notes run_notes(const SimState& m) {
  display::Notes notes;
  // The plots leave out the samples beyond the range; the listing and the file show them.
  if (m.overflow_at >= 0) notes.add(display::response_overflow_note(m.overflow_at));
  // The accurate run replaced the 32-bit one (the plots, the listing and the file show it).
  if (m.status == RunStatus::recomputed) notes.add(display::note_recomputed);
  if (m.status == RunStatus::uncertain) notes.add(display::note_values_undetermined);
  return notes;
}

void plot(const SvState& s) {
  const SimState& m = s.sim;
  const float N = static_cast<float>(m.point_count);
  if (m.results_kind == ResultsKind::plant) {
    display::plot_time_response(m.y.data(), 0, m.output_label, s.T, m.shown_state, 0, N,
                                run_notes(m));
  } else {
    display::plot_state_estimate(m.y.data(), m.yhat.data(), m.shown_state, s.T, N, run_notes(m));
  }
  display::restore_screen();
}

void listing(const SvState& s) {
  const SimState& m = s.sim;
  const bool kind1 = m.results_kind == ResultsKind::plant;
  std::string heading;
  if (kind1) {
    heading = " k          k*T             " + m.output_label;
  } else if (m.output.mode == OutputMode::one_state) {
    std::string number = number_text(m.shown_state);
    heading = " k          k*T           x" + number + "(k*T)      xhat" + number + "(k*T)";
  } else {
    heading = " k          k*T           y(k*T)      yhat(k*T)";
  }
  const display::Listing l{.first = 0,
                           .last = m.point_count,
                           .page_lines = 21,
                           .first_row = 6,
                           .continue_row = foot_key_row,
                           .continue_after_last = true};
  display::numeric_listing(
      l,
      [&](int) {
        display::print_line_at(
            top_row, text_col,
            kind1 ? "      RESPONSE DATA " : "          RESPONSE DATA AND ITS ESTIMATE");
        display::print_line_at(5, 10, heading);
      },
      [&](int k, int row) {
        float kf = static_cast<float>(k);
        display::print_line_at(row, 10, display::picture("##  ", kf));
        display::print_line_at(row, 14, display::picture("      ##.###  ", kf * s.T));
        if (kind1) {
          display::print_line_at(row, 28, display::picture("        ####.####", m.y[k]));
        } else {
          display::print_line_at(row, 28, display::picture("     ####.####", m.y[k]));
          display::print_line_at(row, 42, display::picture("     ####.####", m.yhat[k]));
        }
      },
      run_notes(m));
}

void data_file(const SvState& s) {
  const SimState& m = s.sim;
  const Sequence* yhat = m.results_kind == ResultsKind::plant ? nullptr : &m.yhat;
  display::data_file_dialogue({.name_blanks = 13,
                               .first_record = 0,
                               .last_record = m.point_count,
                               .field_count = sim_record_fields(yhat != nullptr)},
                              [&](int k, float* f) { sim_record(m.y, yhat, k, f); });
}

}  // namespace

ResultsExit results_menu(SvState& s) {
  const SimState& m = s.sim;
  for (;;) {
    display::clear_inside();
    int item = display::results_menu(s.menu, menu_form, run_notes(m));
    if (item == 4) return ResultsExit::new_state;
    if (item == 5) return ResultsExit::quit;
    if (item == 2) {
      listing(s);
    } else if (item == 3) {
      data_file(s);
    } else {
      plot(s);
    }
  }
}

}  // namespace sv
