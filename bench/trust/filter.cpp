// filter.cpp - the trust sweep's kind "filter": the frequency response of H(z) = b(z)/a(z) that
// the utility's filter screen (item 6) and vlmcalc filter show, magnitude, dB and phase at the
// 57 points, against b and a of the stored coefficients evaluated in 320-bit reals at
// z = e^(j w T), w = g(i) w0 with the stored grid, w0 and T (the values the listing names). The
// forms are those of the tables: dB = 8.6859 ln(mag), the phase from the angles of N and D as
// the routine forms them, in degrees (57.296), moved into (-360, 90]; every value floored to a
// multiple of 1/16384. Scales: the largest magnitude; the largest |dB|; a half turn (180
// degrees) for the phase, whose differences count modulo 360.
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "trust_sweep.h"
#include "util_arith.h"
#include "util_reference.h"

namespace {

using namespace trust::util_ref;
using numeric::Poly;
using cd = std::complex<double>;

const char* const classes[] = {
    "random",   "Butterworth-like", "Chebyshev-like", "notch (zeros on |z|=1)",
    "resonant", "deep stopband",    "zero numerator",
};
constexpr int class_count = sizeof classes / sizeof classes[0];

// Ascending coefficients of gain * prod (z - r) (conjugates included by the caller).
std::vector<double> expand(const std::vector<cd>& roots, double gain) {
  std::vector<cd> c{gain};
  for (cd z : roots) {
    std::vector<cd> d(c.size() + 1, 0.0);
    for (size_t i = 0; i < c.size(); ++i) {
      d[i + 1] += c[i];
      d[i] -= z * c[i];
    }
    c = d;
  }
  std::vector<double> r;
  for (cd v : c) r.push_back(v.real());
  return r;
}

// The analog prototype's poles (left half-plane, unit cutoff) of order n: Butterworth, or
// Chebyshev with ripple eps; mapped by the bilinear transform with pre-warped cutoff wc
// (radians per sample) into z.
std::vector<cd> digital_poles(int n, bool chebyshev, double ripple, double wc) {
  std::vector<cd> z;
  const double K = std::tan(wc / 2.0);
  const double a = chebyshev ? std::asinh(1.0 / ripple) / n : 0.0;
  for (int k = 0; k < n; ++k) {
    const double th = M_PI * (2.0 * k + 1.0) / (2.0 * n) + M_PI / 2.0;
    cd s = chebyshev ? cd(std::sinh(a) * std::cos(th), std::cosh(a) * std::sin(th))
                     : cd(std::cos(th), std::sin(th));
    s *= K;
    z.push_back((1.0 + s) / (1.0 - s));
  }
  return z;
}

struct Filter {
  int n = 0;
  Poly b{}, a{};
  float T = 1, w0 = 1;
};

void draw(int cls, std::mt19937_64& rng, Filter& f) {
  std::uniform_real_distribution<double> U(0.0, 1.0);
  std::normal_distribution<double> G;
  f = Filter{};
  std::vector<cd> poles, zeros;
  double gain = 1.0;
  int n = 1 + static_cast<int>(rng() % 10);
  const double wc = std::pow(10.0, -2.0 + 1.5 * U(rng));  // cutoff, radians per sample
  const bool high = rng() % 4 == 0;
  switch (cls) {
    case 0:
    case 6:
      for (int i = 0; i < n; ++i) {
        if (i + 1 < n && rng() % 2 == 0) {
          const cd p = std::polar(0.2 + 0.75 * U(rng), M_PI * U(rng));
          poles.push_back(p);
          poles.push_back(std::conj(p));
          ++i;
        } else {
          poles.push_back(1.9 * U(rng) - 0.95);
        }
      }
      break;
    case 1:
    case 2:
    case 5: {
      n = std::max(n, 2);
      poles = digital_poles(n, cls == 2, 0.1 + 0.9 * U(rng), wc);
      for (int i = 0; i < n; ++i) zeros.push_back(high ? 1.0 : -1.0);
      if (cls == 5 && n >= 4) {
        // Two pairs of zeros on the circle in the stopband, in place of four at -1.
        for (int i = 0; i < 4; ++i) zeros.pop_back();
        const double t1 = std::fmin(M_PI * 0.95, wc * (1.5 + 3.0 * U(rng)));
        const double t2 = std::fmin(M_PI * 0.98, t1 * (1.2 + U(rng)));
        zeros.push_back(std::polar(1.0, t1));
        zeros.push_back(std::polar(1.0, -t1));
        zeros.push_back(std::polar(1.0, t2));
        zeros.push_back(std::polar(1.0, -t2));
      }
      break;
    }
    case 3:
    case 4: {
      n = 2 * (1 + static_cast<int>(rng() % 5));
      for (int i = 0; i < n / 2; ++i) {
        const double t = wc * (1.0 + 4.0 * U(rng));
        const double r = cls == 3 ? 0.9 + 0.09 * U(rng) : 1.0 - std::pow(10.0, -2.0 - 3.0 * U(rng));
        poles.push_back(std::polar(r, t));
        poles.push_back(std::polar(r, -t));
        if (cls == 3) {
          zeros.push_back(std::polar(1.0, t));
          zeros.push_back(std::polar(1.0, -t));
        } else {
          zeros.push_back(0.5 * G(rng));
          zeros.push_back(0.5 * G(rng));
        }
      }
      break;
    }
    default: break;
  }
  const std::vector<double> a = expand(poles, 1.0);
  std::vector<double> b = zeros.empty() ? std::vector<double>{} : expand(zeros, gain);
  if (cls == 0) {
    const int m = static_cast<int>(rng() % (n + 1));
    b.assign(m + 1, 0.0);
    for (double& v : b) v = G(rng);
  }
  f.n = n;
  for (int i = 0; i <= n; ++i) {
    f.a[i] = static_cast<float>(a[i]);
    f.b[i] = i < static_cast<int>(b.size()) ? static_cast<float>(b[i]) : 0.0f;
  }
  // T and w0 so that the two decades reach from below the cutoff to near the Nyquist rate.
  f.T = static_cast<float>(std::pow(10.0, 3.0 * (U(rng) - 0.5)));
  const double top = M_PI * (0.3 + 0.7 * U(rng));
  f.w0 = static_cast<float>(top / 100.0 / f.T);
}

// The tables' forms: phase_angle's constants and the floor to 1/16384.
Big phase_angle(const Big& x, const Big& y) {
  const Big pi("3.14159"), half("1.57079");
  if (x == 0) return y < 0 ? Big(-half) : half;
  if (y == 0 && x < 0) return -pi;
  Big t = atan(y / x);
  if (x < 0 && y > 0) t += pi;
  if (x < 0 && y < 0) t -= pi;
  return t;
}

constexpr double step = 1.0 / 16384.0;

// The reference in the tables' form: rounded to 32-bit, then floored to a multiple of 1/16384
// in 32-bit arithmetic (values from 2^9 up are multiples already).
double floored(double v) {
  const float f = static_cast<float>(v);
  const float scaled = 16384.0f * f;
  return std::isinf(scaled) ? f : std::floor(scaled) / 16384.0f;
}

// A floored table value against its reference: within the tolerance of the scale plus one step
// of the floor (values within the tolerance floor to multiples up to one step farther apart);
// angles modulo 360.
bool agrees(double shown, double ref, double scale, bool angle) {
  double d = shown - floored(ref);
  if (angle) d = std::remainder(d, 360.0);
  if (!std::isfinite(d)) return shown == ref;
  return std::fabs(d) <= numeric::result_tolerance * scale + step;
}

struct Response {
  std::vector<double> mag, dB, ph;
  bool zero = false;  // b = 0: no dB, no phase
};

Response reference(const Filter& f) {
  Response r;
  numeric::FreqTable g{};
  numeric::frequency_grid(g);
  bool zero = true;
  for (int k = 0; k <= f.n; ++k) zero = zero && f.b[k] == 0.0f;
  r.zero = zero;
  for (int i = 1; i <= numeric::freq_points; ++i) {
    const Big phi = Big(g[i]) * Big(f.w0) * Big(f.T);
    const BigC z{cos(phi), sin(phi)};
    BigC N{}, D{};
    for (int k = f.n; k >= 0; --k) {
      N = N * z + BigC{Big(f.b[k]), Big(0)};
      D = D * z + BigC{Big(f.a[k]), Big(0)};
    }
    const Big absN = sqrt(norm2(N)), absD = sqrt(norm2(D));
    if (zero) {
      r.mag.push_back(0.0);
      r.dB.push_back(-600.0);
      r.ph.push_back(0.0);
      continue;
    }
    const Big mag = absN / absD;
    r.mag.push_back(to_d(mag));
    r.dB.push_back(to_d(Big("8.6859") * log(mag)));
    Big ph = (phase_angle(N.re, N.im) - phase_angle(D.re, D.im)) * Big("57.296");
    double p = to_d(ph);
    if (p > 90.0 && p < 360.0) p -= 360.0;
    r.ph.push_back(p);
  }
  return r;
}

void run(trust::Sweep& sweep) {
  std::mt19937_64& rng = sweep.rng();
  for (int c = 0; c < sweep.cases(); ++c) {
    const int cls = c % class_count;
    Filter f;
    draw(cls, rng, f);
    if (cls == 6) f.b = Poly{};
    numeric::FreqCurves raw{}, shown{};
    util::filter_frequency_response(f.b, f.a, f.n, f.T, f.w0, raw);
    const util::Checked checked = util::checked_filter_response(f.b, f.a, f.n, f.T, f.w0, shown);
    const Response ref = reference(f);
    auto all = [&](const numeric::FreqCurves& t) {
      double smag = 0, sdb = 0;
      for (int i = 0; i < numeric::freq_points; ++i) {
        smag = std::fmax(smag, ref.mag[i]);
        sdb = std::fmax(sdb, std::fabs(ref.dB[i]));
      }
      for (int i = 1; i <= numeric::freq_points; ++i) {
        if (!agrees(t.mag[i], ref.mag[i - 1], smag, false) ||
            !agrees(t.dB[i], ref.dB[i - 1], sdb, false) ||
            (!ref.zero && !agrees(t.ph[i], ref.ph[i - 1], 180.0, true))) {
          return false;
        }
      }
      return true;
    };
    // The lines that explain the stand-ins of a zero magnitude or a pole on the circle belong
    // to the tables' form: no note on accuracy.
    trust::Verdict v;
    v.shown = shown_as(checked.shown);
    v.raw_ok = all(raw);
    v.shown_ok = all(shown);
    char detail[200];
    std::snprintf(detail, sizeof detail, "n=%d T=%.9g w0=%.9g a(0)=%.9g b(0)=%.9g", f.n, f.T, f.w0,
                  f.a[0], f.b[0]);
    sweep.report(classes[cls], v, detail);
  }
}

const bool registered = trust::add_kind({"filter", run});

}  // namespace
