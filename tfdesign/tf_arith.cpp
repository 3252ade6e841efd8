// tf_arith.cpp - the loop arithmetic of the transfer-function program: G(z) from G(s), the
// open loop D(z)G(z), the closed-loop poles, the loop's frequency response and the
// closed-loop difference equation. Numeric headers only; 32-bit reals summed in the order the
// screens' results depend on.
#include "tf_arith.h"

#include <cmath>
#include <complex>
#include <limits>

namespace tf {

namespace {

// The controllable companion form of b(s); the output row is the numerator a.
struct Companion {
  numeric::Matrix F{};
  numeric::Vector g{}, row{};
};

Companion companion(const Poly& a, const Poly& b, int n) {
  Companion m;
  for (int i = 1; i < n; ++i) m.F[i][i + 1] = 1;
  for (int j = 1; j <= n; ++j) m.F[n][j] = -b[j - 1];
  m.g[n] = 1;
  for (int i = 1; i <= n; ++i) m.row[i] = a[i - 1];
  return m;
}

// ce = den + K num, or, when that overflows, 2^-e den + (K 2^-e) num with the smallest e that
// makes every coefficient fit (formed in double, then rounded). False when even that fails.
bool characteristic(const Poly& num, const Poly& den, int N, float K, Poly& ce, int& e) {
  e = 0;
  bool finite = true;
  for (int i = 0; i <= N; ++i) {
    ce[i] = den[i] + num[i] * K;
    finite = finite && std::isfinite(ce[i]);
  }
  if (finite) return true;
  double exact[max_order + 1] = {};
  double largest = 0;
  for (int i = 0; i <= N; ++i) {
    exact[i] = static_cast<double>(den[i]) + static_cast<double>(num[i]) * K;
    largest = std::fmax(largest, std::fabs(exact[i]));
  }
  if (!std::isfinite(largest)) return false;
  e = std::ilogb(largest) - 125;
  for (int i = 0; i <= N; ++i) {
    ce[i] = static_cast<float>(std::ldexp(exact[i], -e));
    if (!std::isfinite(ce[i])) return false;
  }
  return true;
}

// Rounding of the 32-bit coefficients may move a pole by spread: across the unit circle when
// that reaches the smallest distance of a pole to it.
void judge_margin(const numeric::Vector& re, const numeric::Vector& im, int N, PoleReport& r) {
  r.margin = INFINITY;
  for (int i = 1; i <= N; ++i) {
    r.margin = std::fmin(
        r.margin,
        std::fabs(std::hypot(static_cast<double>(re[i]), static_cast<double>(im[i])) - 1.0));
  }
  // The spread is an estimate (first order, or the m-th root form of a cluster), not a bound:
  // twice it must stay inside the margin.
  r.trustworthy = !(2.0 * r.spread >= r.margin);
}

// G(z) of the companion form behind a zero-order hold: the 11-term series.
void zoh_transfer(const Companion& m, int n, float T, Poly& c, Poly& d) {
  numeric::Matrix Phi{};
  numeric::Vector Gamma{};
  numeric::zoh_discretize(m.F, m.g, T, n, zoh_terms, Phi, Gamma);
  numeric::transfer_function(Phi, Gamma, m.row, n, c, d);
}

}  // namespace

void pulse_transfer_function(const Poly& a, const Poly& b, int n, float T, Poly& c, Poly& d) {
  zoh_transfer(companion(a, b, n), n, T, c, d);
}

GzStatus pulse_transfer_checked(const Poly& a, const Poly& b, int n, float T, Poly& c, Poly& d,
                                bool* trustworthy) {
  const Companion m = companion(a, b, n);
  zoh_transfer(m, n, T, c, d);
  const numeric::CheckResult r = numeric::check_zoh_transfer(m.F, m.g, m.row, T, n, c, d);
  if (trustworthy != nullptr) *trustworthy = !(r.spread > gz_tolerance);
  switch (r.verdict) {
    case numeric::check_fine: return GzStatus::standard;
    case numeric::check_recomputed: return GzStatus::subdivided;
    default: return GzStatus::not_finite;
  }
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

PoleReport closed_loop_poles_checked(const Poly& num, const Poly& den, int N, float K,
                                     numeric::Vector& re, numeric::Vector& im,
                                     numeric::Vector& zeta) {
  PoleReport r;
  Poly ce{};
  re = numeric::Vector{};
  im = numeric::Vector{};
  int e = 0;
  const bool solvable = characteristic(num, den, N, K, ce, e);
  r.scaled = e != 0;
  if (!solvable) {
    r.status = numeric::roots_bad_input;
    r.verdict = numeric::check_bad_input;
    return r;
  }
  Poly work = ce;
  r.status = numeric::find_roots(work, re, im, N);
  if (r.status == numeric::roots_bad_input) {
    r.verdict = numeric::check_bad_input;
    return r;
  }
  // Judged against the roots of den + K num formed exactly, not of the 32-bit ce.
  const numeric::CheckResult check = numeric::check_loop_poles(num, den, N, K, re, im);
  r.verdict = check.verdict;
  r.spread = check.spread;
  judge_margin(re, im, N, r);
  for (int i = 1; i <= N; ++i) {
    zeta[i] = im[i] == 0 ? 1.0f : numeric::pole_zeta(re[i], im[i]);
  }
  return r;
}

bool loop_poles_trustworthy(const Poly& num, const Poly& den, int N, float K) {
  numeric::Vector re{}, im{}, zeta{};
  const PoleReport r = closed_loop_poles_checked(num, den, N, K, re, im, zeta);
  return r.verdict == numeric::check_bad_input || r.trustworthy;
}

bool loop_frequency_response(const Poly& num, const Poly& den, int N, bool closed, float K,
                             float w0, float T, numeric::FreqCurves& curves,
                             numeric::FreqPoints& kind) {
  Poly b{}, a{};
  float gain = K;
  for (int i = 0; i <= N; ++i) {
    b[i] = num[i];
    a[i] = den[i];  // closed: characteristic() writes den + K num
  }
  int e = 0;
  if (closed && characteristic(num, den, N, K, a, e) && e != 0) {
    // The same factor 2^-e on the gain keeps K num / (den + K num).
    gain = static_cast<float>(std::ldexp(static_cast<double>(K), -e));
  }
  curves.grid[0] = w0;
  numeric::frequency_response_marked(gain, w0, T, N, b, a, curves, kind);
  // The rounding of the coefficients against the size of each value, in double.
  double sum_b = 0, sum_a = 0;
  for (int k = 0; k <= N; ++k) {
    sum_b += std::fabs(static_cast<double>(b[k]));
    sum_a += std::fabs(static_cast<double>(a[k]));
  }
  for (int i = 1; i <= numeric::freq_points; ++i) {
    if (kind[i] != numeric::freq_point_value && kind[i] != numeric::freq_point_mag_overflow) {
      continue;
    }
    const double phi = static_cast<double>(T * curves.w[i]);
    const std::complex<double> z(std::cos(phi), std::sin(phi));
    std::complex<double> Nz = 0, Dz = 0;
    for (int k = N; k >= 0; --k) {
      Nz = Nz * z + static_cast<double>(b[k]);
      Dz = Dz * z + static_cast<double>(a[k]);
    }
    constexpr double eps32 = 1.1920928955078125e-07;
    const double change = eps32 * (sum_a / std::abs(Dz) + (sum_b > 0 ? sum_b / std::abs(Nz) : 0.0));
    if (!(change <= response_tolerance)) return false;
  }
  return true;
}

void loop_frequency_response(const Poly& num, const Poly& den, int N, bool closed, float K,
                             float w0, float T, numeric::FreqCurves& curves) {
  numeric::FreqPoints kind{};
  loop_frequency_response(num, den, N, closed, K, w0, T, curves, kind);
}

void freq_record(const numeric::FreqCurves& curves, const numeric::FreqPoints& kind, int i,
                 float* fields) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  fields[0] = curves.w[i];
  fields[1] = curves.mag[i];
  fields[2] = curves.dB[i];
  fields[3] = curves.ph[i];
  switch (kind[i]) {
    case numeric::freq_point_zero:
      fields[2] = -inf;
      fields[3] = nan;
      break;
    case numeric::freq_point_pole:
      fields[1] = inf;
      fields[2] = inf;
      fields[3] = nan;
      break;
    case numeric::freq_point_undefined: fields[1] = fields[2] = fields[3] = nan; break;
    default: break;
  }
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
