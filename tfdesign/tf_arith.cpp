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
  if (trustworthy != nullptr) *trustworthy = r.verdict != numeric::check_uncertain;
  if (r.verdict == numeric::check_fine) return GzStatus::standard;
  if (r.verdict != numeric::check_recomputed && r.verdict != numeric::check_uncertain) {
    return GzStatus::not_finite;
  }
  // Were 11 terms too few for F T?
  numeric::Matrix Phi{};
  numeric::Vector Gamma{};
  numeric::zoh_discretize(m.F, m.g, T, n, zoh_terms, Phi, Gamma);
  const numeric::CheckVerdict series =
      numeric::check_series_model(m.F, m.g, T, n, zoh_terms, Phi, Gamma).verdict;
  return series == numeric::check_recomputed || series == numeric::check_fine
             ? GzStatus::recomputed
             : GzStatus::subdivided;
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

void loop_frequency_response(const Poly& num, const Poly& den, int N, bool closed, float K,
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
}

void loop_frequency_response(const Poly& num, const Poly& den, int N, bool closed, float K,
                             float w0, float T, numeric::FreqCurves& curves) {
  numeric::FreqPoints kind{};
  loop_frequency_response(num, den, N, closed, K, w0, T, curves, kind);
}

namespace {

ResponseStatus response_status(numeric::CheckVerdict v) {
  switch (v) {
    case numeric::check_recomputed: return ResponseStatus::recomputed;
    case numeric::check_uncertain: return ResponseStatus::uncertain;
    default: return ResponseStatus::standard;
  }
}

}  // namespace

numeric::LoopModel loop_model(bool continuous, const Poly& a, const Poly& b, const Poly& c,
                              const Poly& d, int n, float T, const Poly& p, const Poly& q, int m) {
  numeric::LoopModel model;
  model.continuous = continuous;
  model.n = n;
  model.T = T;
  model.num = continuous ? a : c;
  model.den = continuous ? b : d;
  for (int i = n; i < static_cast<int>(model.num.size()); ++i) model.num[i] = 0;
  model.den[n] = 1;
  model.m = m;
  model.p = p;
  model.q = q;
  if (m == 0) {
    model.p = Poly{};
    model.q = Poly{};
    model.p[0] = 1;
    model.q[0] = 1;
  }
  return model;
}

ResponseStatus loop_frequency_checked(const numeric::LoopModel& model, const Poly& num,
                                      const Poly& den, int N, bool closed, float K, float w0,
                                      float T, numeric::FreqCurves& curves,
                                      numeric::FreqPoints& kind) {
  loop_frequency_response(num, den, N, closed, K, w0, T, curves, kind);
  return response_status(numeric::check_loop_frequency(model, closed, K, T, curves, kind).verdict);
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

ResponseStatus closed_loop_response_checked(const numeric::LoopModel& model, const Poly& num,
                                            const Poly& den, int N, float K, InputType input,
                                            float h, float T, int L, TimeResponse& out) {
  closed_loop_response(num, den, N, K, input, h, T, L, out);
  const numeric::CheckResult r =
      numeric::check_loop_response(model, K, input == InputType::ramp, h, T, L, out.y);
  if (r.verdict == numeric::check_recomputed || r.verdict == numeric::check_uncertain) {
    out.overflow_at = -1;
    for (int k = 0; k <= L && out.overflow_at < 0; ++k) {
      if (!std::isfinite(out.y[k])) out.overflow_at = k;
    }
  }
  return response_status(r.verdict);
}

void time_record(const TimeResponse& t, float T, int k, float* fields) {
  fields[0] = static_cast<float>(k) * T;
  fields[1] = t.y[k];
}

// [SECTION] Stability margins

namespace {

using cplx = std::complex<double>;

// The largest degree of the polynomials in x = cos(w T) of the margins.
constexpr int max_x_degree = max_order;

// p[0..n] at x.
double value_at(const double* p, int n, double x) {
  double v = 0;
  for (int i = n; i >= 0; --i) v = v * x + p[i];
  return v;
}

// The powers of x of sum over m = 0..n of c[m] P_m(x), P the Chebyshev polynomials of the
// first kind (P_0 = 1, P_1 = x) or, with second_kind, of the second (P_0 = 1, P_1 = 2x); both
// go on by P_m+1 = 2x P_m - P_m-1. p[0..n].
void powers_of_chebyshev(const double* c, int n, bool second_kind, double* p) {
  double previous[max_x_degree + 1] = {}, current[max_x_degree + 1] = {};
  current[0] = 1;
  for (int i = 0; i <= n; ++i) p[i] = c[0] * current[i];
  for (int m = 1; m <= n; ++m) {
    double next[max_x_degree + 1] = {};
    for (int i = 0; i < m; ++i) next[i + 1] = (m == 1 && !second_kind ? 1.0 : 2.0) * current[i];
    for (int i = 0; i <= m; ++i) next[i] -= previous[i];
    for (int i = 0; i <= max_x_degree; ++i) {
      previous[i] = current[i];
      current[i] = next[i];
    }
    for (int i = 0; i <= m; ++i) p[i] += c[m] * current[i];
  }
}

// A root of f between lo and hi by bisection to the last bit; rising: f is negative at lo
// and positive at hi.
template <class F>
double bisect_on(const F& f, double lo, double hi, bool rising) {
  for (;;) {
    const double mid = lo + (hi - lo) / 2;
    if (mid <= lo || mid >= hi) return mid;
    const double v = f(mid);
    if (v == 0) return mid;
    ((v < 0) == rising ? lo : hi) = mid;
  }
}

// A root of p[0..n] between lo and hi, where p changes sign, by bisection to the last bit.
double bisect(const double* p, int n, double lo, double hi) {
  return bisect_on([&](double x) { return value_at(p, n, x); }, lo, hi, value_at(p, n, lo) < 0);
}

// An interval [lo, hi] that holds one real root of a polynomial: it changes sign from lo to
// hi, or lo = hi is an exact zero.
struct Bracket {
  double lo, hi;
};

// The brackets of the real roots of p[0..n] in [a, b], in ascending order: p is monotone
// between its critical points (the roots of its derivative, bracketed and bisected the same
// way), so each stretch between them holds at most one root. A constant holds none (not even
// a zero one: it has no isolated roots). Returns their count, at most n.
int root_brackets(const double* p, int n, double a, double b, Bracket* out) {
  while (n > 0 && p[n] == 0) --n;
  if (n == 0) return 0;
  double derivative[max_x_degree] = {};
  for (int i = 1; i <= n; ++i) derivative[i - 1] = i * p[i];
  Bracket critical[max_x_degree];
  const int k = root_brackets(derivative, n - 1, a, b, critical);
  double ends[max_x_degree + 2];
  int count = 0, e = 0;
  ends[e++] = a;
  for (int i = 0; i < k; ++i) {
    const Bracket& c = critical[i];
    ends[e++] = c.lo == c.hi ? c.lo : bisect(derivative, n - 1, c.lo, c.hi);
  }
  ends[e++] = b;
  for (int i = 0; i + 1 < e; ++i) {
    const double lo = ends[i], hi = ends[i + 1];
    const double at_lo = value_at(p, n, lo), at_hi = value_at(p, n, hi);
    if (at_lo == 0) {
      if (count == 0 || out[count - 1].hi != lo) out[count++] = {lo, lo};
    } else if (at_hi != 0 && (at_lo < 0) != (at_hi < 0)) {
      out[count++] = {lo, hi};
    }
  }
  if (value_at(p, n, b) == 0 && (count == 0 || out[count - 1].hi != b)) out[count++] = {b, b};
  return count;
}

// The open loop in double: its coefficients and its value at z = e^(j theta).
struct DoubleLoop {
  double num[max_order + 1] = {}, den[max_order + 1] = {};
  int N = 0;
  double K = 0;
  cplx at(const double* p, double theta) const {
    const cplx z = std::polar(1.0, theta);
    cplx v = 0;
    for (int i = N; i >= 0; --i) v = v * z + p[i];
    return v;
  }
  cplx L(double theta) const { return K * at(num, theta) / at(den, theta); }
};

// The root in theta of f (one of the two functions of the margins, which has the sign of its
// polynomial p at x = cos(theta)) in the x bracket b of p: bisection in theta = acos(x) on f
// itself, to the last bit, oriented by the signs of p at the ends of the bracket (f may
// vanish there: the sine series does at theta = 0 and pi).
template <class F>
double refine(const F& f, const double* p, int n, const Bracket& b) {
  if (b.lo == b.hi) return std::acos(b.lo);
  return bisect_on(f, std::acos(b.hi), std::acos(b.lo), value_at(p, n, b.hi) < 0);
}

constexpr double degrees_per_radian = 180.0 / 3.14159265358979323846;
constexpr double half_turn = 3.14159265358979323846;

}  // namespace

Margins loop_margins(const Poly& num, const Poly& den, int N, float K, float T) {
  Margins m;
  DoubleLoop loop;
  loop.N = N;
  loop.K = K;
  for (int i = 0; i <= N; ++i) {
    loop.num[i] = num[i];
    loop.den[i] = den[i];
    if (!std::isfinite(num[i]) || !std::isfinite(den[i])) return m;
  }
  if (!std::isfinite(K) || !(T > 0)) return m;
  const double K2 = loop.K * loop.K;

  // K^2 |num|^2 - |den|^2 = g[0] + sum over k of g[k] cos(k theta), from the autocorrelations
  // of the coefficients; Im(num conj(den)) = sum over k of s[k] sin(k theta).
  double g[max_x_degree + 1] = {}, s[max_x_degree] = {};
  for (int k = 0; k <= N; ++k) {
    double rn = 0, rd = 0, cross = 0;
    for (int i = 0; i + k <= N; ++i) {
      rn += loop.num[i] * loop.num[i + k];
      rd += loop.den[i] * loop.den[i + k];
      cross += loop.num[i + k] * loop.den[i] - loop.num[i] * loop.den[i + k];
    }
    g[k] = (k == 0 ? 1.0 : 2.0) * (K2 * rn - rd);
    if (k > 0) s[k - 1] = cross;
  }
  double gain_x[max_x_degree + 1], phase_x[max_x_degree + 1];
  powers_of_chebyshev(g, N, false, gain_x);
  powers_of_chebyshev(s, N - 1, true, phase_x);

  // Phase crossovers: inside (0, pi), and pi itself.
  Bracket b[max_x_degree + 1];
  double phase_thetas[max_x_degree + 1];
  int crossings = 0;
  const auto imaginary = [&](double theta) {
    return (loop.at(loop.num, theta) * std::conj(loop.at(loop.den, theta))).imag();
  };
  for (int i = 0, k = root_brackets(phase_x, N - 1, -1, 1, b); i < k; ++i) {
    // theta = pi comes below; theta = 0 is no crossing.
    if (b[i].lo == b[i].hi && std::fabs(b[i].lo) == 1) continue;
    phase_thetas[crossings++] = refine(imaginary, phase_x, N - 1, b[i]);
  }
  phase_thetas[crossings++] = half_turn;
  double inner_gm = NAN, inner_w = NAN, outer_gm = NAN, outer_w = NAN;
  for (int i = 0; i < crossings; ++i) {
    const double theta = phase_thetas[i];
    const cplx L = theta == half_turn
                       ? cplx(loop.K * value_at(loop.num, N, -1) / value_at(loop.den, N, -1))
                       : loop.L(theta);
    const double re = L.real();
    if (!std::isfinite(re) || !(re < 0)) continue;
    const double gm = 1 / std::abs(L), w = theta / T;
    if (re >= -1) {
      if (!(gm >= inner_gm)) inner_gm = gm, inner_w = w;
    } else if (!(gm <= outer_gm)) {
      outer_gm = gm, outer_w = w;
    }
  }
  m.gain_margin = std::isnan(inner_gm) ? outer_gm : inner_gm;
  m.phase_crossover = std::isnan(inner_gm) ? outer_w : inner_w;

  // Gain crossovers: |K num| = |den|, anywhere in (0, pi].
  const auto gain = [&](double theta) {
    return std::abs(loop.K * loop.at(loop.num, theta)) - std::abs(loop.at(loop.den, theta));
  };
  for (int i = 0, k = root_brackets(gain_x, N, -1, 1, b); i < k; ++i) {
    if (b[i].lo == 1) continue;
    const double theta = b[i].hi == -1 ? half_turn : refine(gain, gain_x, N, b[i]);
    if (!(theta > 0)) continue;
    const cplx L = loop.L(theta);
    if (!std::isfinite(L.real()) || !std::isfinite(L.imag())) continue;
    const double pm = 180 + std::arg(L) * degrees_per_radian;
    if (!(pm >= m.phase_margin)) {
      m.phase_margin = pm;
      m.gain_crossover = theta / T;
    }
  }
  return m;
}

}  // namespace tf
