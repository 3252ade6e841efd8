// placement.cpp - menu key 3: pole placement by the formula of Ackermann for state feedback
// (M = A, v = b), the prediction observer (M = A', v = c) and the current observer
// (M = A', v = c*A): W = [M^(n-1)*v, ..., M*v, v], alpha = alpha(M), gain = first row of
// W^(-1) times alpha.
#include "display/display.h"
#include "display/patterns.h"
#include "sv.h"

namespace sv {

namespace {

// The output row c of an observer design, with its check screen.
void enter_output_row(SvState& s, int n, int type) {
  display::ElementList list{"          c(", ") = ", &s.c[0], 1, n, 0, 0};
  do {
    display::clear_inside();
    display::print_line_at(3, 5, "   Input  the output row vector c");
    s.observer_kind = static_cast<float>(type);
    display::enter_elements(list, {5, 5, 0, 0, 0, nullptr, 0});
    display::print_line_at(n + 6, 5, "   Check c vector data");
    display::check_elements(list, {5, n + 8, 0, 0, 0, nullptr, 0});
  } while (display::ask_yes_no(2 * n + 9, 2 * n + 11, "  Want to correct these elements?",
                               display::Answer::no));
}

// The coefficients d(0..n-1) of the desired characteristic equation, d(n) = 1.
void enter_characteristic_equation(SvState& s, int n, int type) {
  const char* name = type == 1 ? "state feedback" : "observer error";
  const char* letter = type == 1 ? "c" : "e";
  const char* check = "   Check the characteristic equation coefficients";
  display::ElementList list{"          d(", ") = ", &s.d[0], 0, n - 1, 0, 0};
  float nf = static_cast<float>(n);
  for (;;) {
    display::clear_inside();
    display::print_line_at(
        3, 5,
        std::string("   The closed-loop ") + name + " characteristic equation is of the form");
    // Code 224 of the display's character set is a small alpha.
    display::print_line_at(5, 5,
                           std::string("     \xE0") + letter + "(z) =  z^" +
                               display::free_format(nf) + " + d(" + display::free_format(nf - 1) +
                               ")*z^(" + display::free_format(nf - 1) +
                               ") +...+ d(1)*z + d(0) = 0");
    s.d[n] = 1;
    display::print_line_at(7, 5, "   Input characteristic equation coefficients");
    display::enter_elements(list, {5, 9, 0, 0, 0, nullptr, 0});
    int question = 2 * n + 15;
    if (question + 2 <= 29) {
      display::print_line_at(n + 11, 5, check);
      display::check_elements(list, {5, n + 13, 0, 0, 0, nullptr, 0});
    } else {
      // From order 7 on the question would fall below the last row: the check listing goes on
      // a cleared screen of its own with the same spacing.
      display::clear_inside();
      display::print_line_at(3, 5, check);
      display::check_elements(list, {5, 5, 0, 0, 0, nullptr, 0});
      question = n + 7;
    }
    bool again = display::ask_yes_no(question, question + 2, "   Want to correct them?",
                                     display::Answer::no);
    // A key box at row 29 reaches into the frame's band.
    if (question + 2 >= 29) display::draw_frame();
    if (!again) return;
  }
}

// One design of the given type. Returns true when the user wants a different design; false
// for the menu, also after a singular W (reported, gains and flags unchanged).
bool design(SvState& s, int n, int type) {
  Mat M{};
  Vec v{};
  if (type == 1) {
    M = s.A;
    v = s.b;
  } else {
    enter_output_row(s, n, type);
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) M[i][j] = s.A[j][i];
    }
    v = s.c;
    if (type == 3) {
      for (int i = 1; i <= n; ++i) {
        float sum = 0;
        for (int j = 1; j <= n; ++j) sum = sum + s.c[j] * s.A[j][i];
        v[i] = sum;
      }
    }
  }
  enter_characteristic_equation(s, n, type);

  Mat W{};
  Vec u = v;
  for (int i = 1; i <= n; ++i) W[i][n] = v[i];
  for (int j = 1; j <= n - 1; ++j) {
    numeric::matrix_vector_product(M, u, u, n, n);
    for (int i = 1; i <= n; ++i) W[i][n - j] = u[i];
  }

  Mat alpha{};
  for (int i = 1; i <= n; ++i) alpha[i][i] = s.d[0];
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) alpha[i][j] = alpha[i][j] + M[i][j] * s.d[1];
  }
  Mat Mp = M;
  for (int m = 3; m <= n + 1; ++m) {
    numeric::matrix_product(Mp, M, Mp, n, n, n);
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) alpha[i][j] = alpha[i][j] + Mp[i][j] * s.d[m - 1];
    }
  }

  Mat Winv{};
  float singular = 0;
  numeric::invert_matrix(W, Winv, n, singular);
  if (singular == 1) {
    display::clear_inside();
    display::print_line_at(
        3, 5, std::string("   The system is ") + (type == 1 ? "UNCONTROLLABLE" : "UNOBSERVABLE"));
    display::menu_continue(5);
    return false;
  }
  Vec gain{};
  for (int i = 1; i <= n; ++i) {
    float sum = 0;
    for (int j = 1; j <= n; ++j) sum = sum + Winv[1][j] * alpha[j][i];
    gain[i] = sum;
  }

  display::clear_inside();
  if (type == 1) {
    display::print_line_at(3, 5, "   The feedback gain vector is");
    s.feedback_ready = 1;
    for (int i = 1; i <= n; ++i) {
      s.f[i] = gain[i];
      display::print_line_at(
          4 + i, 5, element_label("          f(", i, ") = ") + display::free_format(s.f[i]));
    }
  } else {
    display::print_line_at(3, 5, "   The observer gain vector is");
    s.observer_ready = 1;
    for (int i = 1; i <= n; ++i) {
      s.k[i] = gain[i];
      display::print_line_at(
          4 + i, 5, element_label("          k(", i, ") = ") + display::free_format(s.k[i]));
    }
  }
  return display::ask_yes_no(n + 6, n + 8, "   Want a different design?", display::Answer::no);
}

}  // namespace

void pole_placement(SvState& s) {
  display::clear_inside();
  if (s.model_ready != 1) {
    display::print_line_at(3, 5, "   The state model has not been calculated or input.");
    display::menu_continue(5);
    return;
  }
  int n = order(s);
  for (;;) {
    display::clear_inside();
    display::print_line_at(3, 5, "   Which of the following do you want to design?");
    int type = display::choose(s.menu, {{5, 12, "State feedback or estimated state feedback gains"},
                                        {8, 12, "Prediction observer gains"},
                                        {11, 12, "Current observer gains"},
                                        {14, 12, "Quit"}});
    if (type == 4) return;
    if (!design(s, n, type)) return;
  }
}

}  // namespace sv
