// tf_arith.cpp - the loop arithmetic of the transfer-function program: G(z) from G(s), the
// open loop D(z)G(z), the closed-loop poles, the loop's frequency response and the
// closed-loop difference equation. Numeric headers only; 32-bit reals summed in the order the
// screens' results depend on.
#include "tf_arith.h"

#include <cmath>

namespace tf {

void pulse_transfer_function(const Poly& a, const Poly& b, int n, float T, Poly& c, Poly& d) {
  numeric::Matrix F{}, Phi{};
  numeric::Vector g{}, Gamma{}, row{};
  // Controllable companion form; the output row is the numerator a.
  for (int i = 1; i < n; ++i) F[i][i + 1] = 1;
  for (int j = 1; j <= n; ++j) F[n][j] = -b[j - 1];
  g[n] = 1;
  for (int i = 1; i <= n; ++i) row[i] = a[i - 1];
  numeric::zoh_discretize(F, g, T, n, zoh_terms, Phi, Gamma);
  numeric::transfer_function(Phi, Gamma, row, n, c, d);
}

void plant_open_loop(const Poly& c, const Poly& d, int n, Poly& num, Poly& den) {
  num = Poly{};
  den = Poly{};
  for (int i = 0; i < n; ++i) {
    num[i] = c[i];
    den[i] = d[i];
  }
  den[n] = 1;
  num[n] = 0;
}

void open_loop(const Poly& c, const Poly& d, int n, const Poly& p, const Poly& q, int m, Poly& num,
               Poly& den) {
  num = Poly{};
  den = Poly{};
  if (n + m > max_order) return;
  // Each sum from 0 with the controller's index ascending.
  numeric::poly_product(q, m, d, n, den);
  numeric::poly_product(p, m, c, n - 1, num);
  num[n + m] = 0;
}

numeric::RootStatus closed_loop_poles(const Poly& num, const Poly& den, int N, float K,
                                      numeric::Vector& re, numeric::Vector& im,
                                      numeric::Vector& zeta) {
  // find_roots destroys its coefficients, so the polynomial is formed anew for every gain.
  Poly ce{};
  for (int i = 0; i <= N; ++i) ce[i] = den[i] + num[i] * K;
  numeric::RootStatus status = numeric::find_roots(ce, re, im, N);
  if (status == numeric::roots_bad_input) return status;
  for (int i = 1; i <= N; ++i) {
    // A real root counts as fully damped; a complex one on the imaginary axis takes the
    // limit angle pi/2 (pole_zeta).
    zeta[i] = im[i] == 0 ? 1.0f : numeric::pole_zeta(re[i], im[i]);
  }
  return status;
}

void loop_frequency_response(const Poly& num, const Poly& den, int N, bool closed, float K,
                             float w0, float T, numeric::FreqCurves& curves) {
  Poly b{}, a{};
  for (int i = 0; i <= N; ++i) {
    b[i] = num[i];
    a[i] = closed ? den[i] + num[i] * K : den[i];
  }
  curves.grid[0] = w0;
  curves.status = numeric::frequency_response(closed ? "cl" : "ol", K, w0, T, N, b, a, curves.w,
                                              curves.grid, curves.ph, curves.dB, curves.mag);
}

void closed_loop_response(const Poly& num, const Poly& den, int N, float K, InputType input,
                          float h, float T, int L, TimeResponse& out) {
  for (int i = 0; i < N; ++i) {
    out.kn[i] = num[i] * K;
    out.cl[i] = den[i] + out.kn[i];
  }
  for (int k = 0; k <= L; ++k) {
    out.r[k] = input == InputType::step ? h : (static_cast<float>(k) * h) * T;
  }
  // The two delay lines: past_out(i+1) holds y(k-N+i), past_in(i+1) holds r(k-N+i).
  float past_out[max_order + 1] = {};
  float past_in[max_order + 1] = {};
  out.y[0] = 0;
  out.overflow_at = -1;
  for (int k = 1; k <= L; ++k) {
    past_in[N] = out.r[k - 1];
    float y = 0;
    for (int i = 0; i < N; ++i) {
      y = (y - out.cl[i] * past_out[i + 1]) + out.kn[i] * past_in[i + 1];
    }
    out.y[k] = y;
    if (out.overflow_at < 0 && !std::isfinite(y)) out.overflow_at = k;
    for (int i = 1; i < N; ++i) {
      past_out[i] = past_out[i + 1];
      past_in[i] = past_in[i + 1];
    }
    past_out[N] = y;
  }
}

}  // namespace tf
