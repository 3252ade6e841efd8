// loop.cpp - the loop arithmetic of the transfer-function program: G(z) from G(s), the open
// loop D(z)G(z) and the closed-loop difference equation. No screen; 32-bit reals summed in
// the order the screens' results depend on.
#include <cmath>

#include "display/display.h"
#include "tf.h"

namespace tf {

void pulse_transfer_function(TfState& s) {
  int n = display::round_index(s.n);
  numeric::Matrix F{}, Phi{}, M{}, P{};
  numeric::Vector g{}, Gamma{};
  // Controllable companion form; the output row is the numerator a.
  for (int i = 1; i < n; ++i) F[i][i + 1] = 1;
  for (int j = 1; j <= n; ++j) F[n][j] = -s.b[j - 1];
  g[n] = 1;
  numeric::zoh_discretize(F, g, s.T, n, 11, Phi, Gamma);

  s.c[n - 1] = 0;
  for (int i = 1; i <= n; ++i) M[i][i] = 1;
  for (int i = 1; i <= n; ++i) s.c[n - 1] = s.c[n - 1] + s.a[i - 1] * Gamma[i];

  // Trace recursion: d are the coefficients of det(zI - Phi), c(n-1-k) = a M_k Gamma.
  for (int k = 1; k <= n; ++k) {
    float& dk = s.d[n - k];
    dk = 0;
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        float sum = 0;
        for (int l = 1; l <= n; ++l) sum = sum + Phi[i][l] * M[l][j];
        P[i][j] = sum;
        if (i == j) dk = dk - P[i][j];
      }
    }
    dk = dk / static_cast<float>(k);
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) M[i][j] = i == j ? P[i][j] + dk : P[i][j];
    }
    float sum = 0;
    for (int i = 1; i <= n; ++i) {
      float t = 0;
      for (int l = 1; l <= n; ++l) t = t + s.a[l - 1] * M[l][i];
      sum = Gamma[i] * t + sum;
    }
    if (k < n) s.c[n - k - 1] = sum;
  }
  s.d[n] = 1;
}

void form_open_loop_plant(TfState& s) {
  int n = display::round_index(s.n);
  s.m = 0;
  s.p[0] = 1;
  s.q[0] = 1;
  s.open_order = s.n;
  for (int i = 0; i <= max_order; ++i) {
    s.open_num[i] = 0;
    s.open_den[i] = 0;
  }
  for (int i = 0; i < n; ++i) {
    s.open_num[i] = s.c[i];
    s.open_den[i] = s.d[i];
  }
  s.open_den[n] = 1;
  s.open_num[n] = 0;
  s.d[n] = 1;
}

void form_open_loop_controller(TfState& s) {
  int n = display::round_index(s.n);
  int m = display::round_index(s.m);
  int N = n + m;
  s.open_order = static_cast<float>(N);
  s.d[n] = 1;
  s.q[m] = 1;
  for (int i = 0; i <= max_order; ++i) {
    s.open_num[i] = 0;
    s.open_den[i] = 0;
  }
  // Products of the two polynomials, each sum from 0 with j ascending (k = i - j follows).
  for (int i = 0; i <= N; ++i) {
    float den = 0;
    float num = 0;
    for (int j = 0; j <= m; ++j) {
      int k = i - j;
      if (k < 0 || k > n) continue;
      den = den + s.q[j] * s.d[k];
      if (k <= n - 1 && i <= N - 1) num = num + s.p[j] * s.c[k];
    }
    s.open_den[i] = den;
    if (i <= N - 1) s.open_num[i] = num;
  }
  s.open_num[N] = 0;
}

void closed_loop_response(TfState& s) {
  TimeResult& t = s.time;
  int N = display::round_index(s.open_order);
  int L = display::round_index(t.L);
  for (int i = 0; i < N; ++i) {
    t.kn[i] = s.open_num[i] * t.K;
    t.cl[i] = s.open_den[i] + t.kn[i];
  }
  for (int k = 0; k <= L; ++k) {
    t.r[k] = t.input_type == 1 ? t.h : (static_cast<float>(k) * t.h) * s.T;
  }
  // The two delay lines: past_out(i+1) holds y(k-N+i), past_in(i+1) holds r(k-N+i).
  float past_out[max_order + 1] = {};
  float past_in[max_order + 1] = {};
  t.y[0] = 0;
  t.overflow_at = -1;
  for (int k = 1; k <= L; ++k) {
    past_in[N] = t.r[k - 1];
    float y = 0;
    for (int i = 0; i < N; ++i) y = (y - t.cl[i] * past_out[i + 1]) + t.kn[i] * past_in[i + 1];
    t.y[k] = y;
    if (t.overflow_at < 0 && !std::isfinite(y)) t.overflow_at = k;
    for (int i = 1; i < N; ++i) {
      past_out[i] = past_out[i + 1];
      past_in[i] = past_in[i + 1];
    }
    past_out[N] = y;
  }
}

}  // namespace tf
