// lq.cpp - menu key 4: the time-varying optimal state feedback of the finite-horizon
// quadratic cost by the Riccati difference equation swept backwards from P(N) = H; the
// gains of the last two steps of the sweep, f = the gain of step 0, and the closed-loop
// poles of A - b*f with their damping ratios.
#include "display/display.h"
#include "display/patterns.h"
#include "sv.h"

namespace sv {

namespace {

struct Penalties {
  float N = 0;
  Mat Q{};
  float R = 0;
  Mat H{};
};

const char* refuse_horizon(float v) {
  if (v <= 0) return "";
  if (v > max_horizon) return "   At most 100000 steps are possible here.";
  return nullptr;
}

// The check pages hold 24 lines at rows 5..28; their Continue stands at row 29, below the
// last line, where row 27 would cover the 23rd line of a full page. A key box at row 29
// reaches into the frame's band, which is drawn again once the pages are done.
constexpr int check_continue_row = 29;
constexpr int check_page_lines = 24;

// N and Q (asked again together on "Yes" to the correction of Q).
void enter_horizon_and_Q(Penalties& p, int n) {
  const char* check = "   Check the elements of the Q matrix";
  display::ElementList q{"          Q(", ") = ", &p.Q[0][0], 1, n, n, 11};
  int last;
  do {
    display::clear_inside();
    display::print_line_at(3, 5, "   This segment finds state feedback gains by quadratic");
    display::print_line_at(4, 5, "   optimal control for single input systems");
    p.N = display::ask_number(6, 5, "   Input the no. of steps in the planning horizon",
                              refuse_horizon, 7);
    display::print_line_at(8, 5, "   Input the elements of the state penalty matrix Q");
    // Pages of 17 lines at rows 10..26, Continue at 27; later pages have no heading.
    last = display::enter_elements(q, {5, 10, 26, 10, 27, nullptr, 0});
    display::menu_continue(last + 2);
    display::clear_inside();
    display::print_line_at(3, 5, check);
    last = display::check_elements(q, {5, 5, 28, 5, check_continue_row, check, 3});
    if (n * n > check_page_lines) display::draw_frame();
  } while (
      display::ask_yes_no(last + 2, last + 5, "   Want to correct them?", display::Answer::no));
}

void enter_R(Penalties& p) {
  for (;;) {
    display::clear_inside();
    display::print_line_at(3, 5, "   Input the control effort penalty R");
    display::print_at(5, 5, "          R =");
    p.R = display::input_number(" ");
    if (!(p.R > 0)) continue;
    display::print_line_at(7, 5, "   Check the control penalty");
    display::print_line_at(9, 5, "          R = " + display::free_format(p.R));
    if (!display::ask_yes_no(11, 13, "   Want to correct the penalty R?", display::Answer::no))
      return;
  }
}

void enter_H(Penalties& p, int n) {
  display::clear_inside();
  if (display::ask_yes_no(3, 5, "   Is the terminal state penalty H matrix zero?",
                          display::Answer::yes)) {
    p.H = Mat{};
    return;
  }
  const char* check = "   Check the elements of the H matrix";
  display::ElementList h{"          H(", ") = ", &p.H[0][0], 1, n, n, 11};
  int last;
  do {
    display::clear_inside();
    display::print_line_at(3, 5, "   Input the terminal state penalty matrix H");
    // Pages of 21 lines at rows 5..25, no Continue and no heading between them.
    display::enter_elements(h, {5, 5, 25, 5, 0, nullptr, 0});
    display::clear_inside();
    display::print_line_at(3, 5, check);
    last = display::check_elements(h, {5, 5, 28, 5, check_continue_row, check, 3});
    if (n * n > check_page_lines) display::draw_frame();
  } while (
      display::ask_yes_no(last + 2, last + 4, "   Want to correct them?", display::Answer::no));
}

// The backward sweep for s = N - 1 down to 0; the blocks of s not above 1 are shown.
void riccati_sweep(SvState& st, const Penalties& p, const Mat& Ainv_t, int n) {
  const Mat& A = st.A;
  const Vec& b = st.b;
  Vec w{};
  for (int i = 1; i <= n; ++i) {
    float sum = 0;
    for (int j = 1; j <= n; ++j) sum = sum + b[j] * Ainv_t[j][i];
    w[i] = sum / p.R;
  }
  Mat B2{};
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) B2[i][j] = b[i] * b[j];
  }
  Mat P = p.H;
  Mat E{}, G{}, K2{}, D{};
  Vec v{};

  display::clear_inside();
  display::print_line_at(3, 5, "   The feedback gain vector is");
  for (float s = p.N - 1; s >= 0; s = s - 1) {
    for (int i = 1; i <= n; ++i) {
      float sum = 0;
      for (int j = 1; j <= n; ++j) sum = sum + b[j] * P[j][i];
      v[i] = sum;
    }
    float sigma = 0;
    for (int i = 1; i <= n; ++i) sigma = sigma + v[i] * b[i];
    sigma = sigma + p.R;
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        float sum = 0;
        for (int l = 1; l <= n; ++l) sum = sum + B2[i][l] * P[l][j];
        E[i][j] = -sum / sigma;
      }
      E[i][i] = E[i][i] + 1;
    }
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        float sum = 0;
        for (int l = 1; l <= n; ++l) sum = sum + P[i][l] * E[l][j];
        G[i][j] = sum;
      }
    }
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        float sum = 0;
        for (int l = 1; l <= n; ++l) sum = sum + A[l][i] * G[l][j];
        K2[i][j] = sum;
      }
    }
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        float sum = 0;
        for (int l = 1; l <= n; ++l) sum = sum + K2[i][l] * A[l][j];
        P[i][j] = p.Q[i][j] + sum;
        D[i][j] = P[i][j] - p.Q[i][j];
      }
    }
    for (int i = 1; i <= n; ++i) {
      float sum = 0;
      for (int j = 1; j <= n; ++j) sum = sum + w[j] * D[i][j];
      st.f[i] = sum;
    }
    if (s <= 1) {
      int base = display::round_index((1 - s) * static_cast<float>(n + 3));
      display::print_line_at(base + 5, 5, "               k=" + display::free_format(s));
      st.feedback_ready = 1;
      for (int i = 1; i <= n; ++i) {
        display::print_line_at(
            base + 6 + i, 5,
            element_label("          f(", i, ")=") + display::free_format(st.f[i]));
      }
    }
  }
}

void closed_loop_poles(SvState& s, int n) {
  Mat Acl{};
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) Acl[i][j] = s.A[i][j] - s.b[i] * s.f[j];
  }
  display::menu_continue(2 * n + 11);
  display::clear_inside();
  Vec re{}, im{};
  numeric::RootStatus status = numeric::eigenvalues(Acl, n, re, im);
  display::print_line_at(3, 5, "   The closed-loop poles are at:");
  if (!pole_status_note(4, status)) {
    for (int i = 1; i <= n; ++i) print_closed_loop_pole(4 + i, i, re[i], im[i]);
  }
}

}  // namespace

void lq_gains(SvState& s) {
  int n = order(s);
  // The gain of each step is formed through the inverse of A': a plant with a pole at z = 0
  // has no such inverse, so nothing is asked and f stays as it was.
  Mat At{}, Ainv_t{};
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) At[i][j] = s.A[j][i];
  }
  float singular = 0;
  numeric::invert_matrix(At, Ainv_t, n, singular);
  if (singular == 1) {
    display::clear_inside();
    display::print_line_at(3, 5, "   The gains cannot be computed for this plant:");
    display::print_line_at(4, 5, "   A is singular (the plant has a pole at z = 0).");
    display::menu_continue(6);
    return;
  }

  static Penalties p;
  do {
    enter_horizon_and_Q(p, n);
    enter_R(p);
    enter_H(p, n);
    riccati_sweep(s, p, Ainv_t, n);
    closed_loop_poles(s, n);
  } while (display::ask_yes_no(n + 6, n + 8, "   Want to change the performance index?",
                               display::Answer::no));
}

}  // namespace sv
