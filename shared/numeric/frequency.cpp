// frequency.cpp - the two-decade frequency grid, phase_angle and frequency_response of a
// rational function of z on the unit circle. Standard library only.
#include <cmath>
#include <complex>

#include "numeric/numeric.h"

namespace numeric {

namespace {

// sqrt(re^2 + im^2), rescaled when the squares overflow or underflow.
float modulus(float re, float im) {
  const float r = std::sqrt(re * re + im * im);
  if ((std::isinf(r) || r == 0.0f) && std::isfinite(re) && std::isfinite(im) &&
      (re != 0.0f || im != 0.0f)) {
    const float s = std::fmax(std::fabs(re), std::fabs(im));
    const float u = re / s;
    const float v = im / s;
    return s * std::sqrt(u * u + v * v);
  }
  return r;
}

// A value from 2^9 up is already such a multiple; beyond 2E34 the product would overflow.
float floor_16384(float v) {
  const float scaled = 16384.0f * v;
  return std::isinf(scaled) && std::isfinite(v) ? v : std::floor(scaled) / 16384.0f;
}

// n limited to 0..10, and a negative gain taken as |K| on the magnitude and a sign on the
// numerator's phase.
void prepare(float K, int& n, int& status, float& gain, bool& negative) {
  if (n < 0 || n > max_order) {
    n = n < 0 ? 0 : max_order;
    status |= freq_bad_order;
  }
  gain = K;
  negative = false;
  if (K < 0.0f) {
    gain = -K;
    negative = true;
    status |= freq_negative_gain;
  }
}

// A phase in degrees strictly between 90 and 360 moved by -360.
float fold_phase(float phase) { return phase > 90.0f && phase < 360.0f ? phase - 360.0f : phase; }

// |N| K / |D|, or |N| / |D| K when |N| K overflowed before the division.
float magnitude(float absN, float absD, float gain) {
  const float m = absN * gain / absD;
  return std::isinf(m) ? absN / absD * gain : m;
}

// N = b(z) and D = a(z) at z = e^(j phi), the four real sums from 0 in increasing k, with
// the phase in degrees (moved by -360 when strictly between 90 and 360) and the moduli.
struct Point {
  float Nr = 0.0f, Ni = 0.0f, Dr = 0.0f, Di = 0.0f;
  float phase = 0.0f, absN = 0.0f, absD = 0.0f;
};

Point point_at(float phi, int n, const Poly& b, const Poly& a, bool negative) {
  Point p;
  for (int k = 0; k <= n; ++k) {
    const float kphi = static_cast<float>(k) * phi;
    const float ck = std::cos(kphi);
    const float sk = std::sin(kphi);
    p.Dr = p.Dr + a[k] * ck;
    p.Di = p.Di + a[k] * sk;
    p.Nr = p.Nr + b[k] * ck;
    p.Ni = p.Ni + b[k] * sk;
  }
  const float angle_N = negative ? phase_angle(-p.Nr, -p.Ni) : phase_angle(p.Nr, p.Ni);
  p.phase = fold_phase((angle_N - phase_angle(p.Dr, p.Di)) * 57.296f);
  p.absN = modulus(p.Nr, p.Ni);
  p.absD = modulus(p.Dr, p.Di);
  return p;
}

// The same point in double, z = e^(j phi) taken exactly for the 32-bit phi (k phi is exact in
// double): the true value where the 32-bit sums meet 0 or overflow.
struct TruePoint {
  std::complex<double> N, D;
};

TruePoint true_point_at(float phi, int n, const Poly& b, const Poly& a) {
  TruePoint p;
  for (int k = 0; k <= n; ++k) {
    const double kphi = static_cast<double>(k) * static_cast<double>(phi);
    const std::complex<double> zk(std::cos(kphi), std::sin(kphi));
    p.N += static_cast<double>(b[k]) * zk;
    p.D += static_cast<double>(a[k]) * zk;
  }
  return p;
}

// The angle of a double complex number by phase_angle, from its direction rounded to 32-bit.
float direction_angle(std::complex<double> v) {
  const double r = std::abs(v);
  return phase_angle(static_cast<float>(v.real() / r), static_cast<float>(v.imag() / r));
}

}  // namespace

void frequency_grid(FreqTable& g) {
  for (int i = 1; i <= 11; ++i) {
    g[i] = 0.9f + 0.1f * static_cast<float>(i);
  }
  for (int i = 12; i <= 15; ++i) {
    g[i] = -0.75f + 0.25f * static_cast<float>(i);
  }
  for (int i = 16; i <= 29; ++i) {
    g[i] = -4.5f + 0.5f * static_cast<float>(i);
  }
  for (int i = 30; i <= freq_points; ++i) {
    g[i] = 10.0f * g[i - 28];
  }
}

float phase_angle(float x, float y) {
  if (x == 0.0f) {
    return y < 0.0f ? -1.57079f : 1.57079f;
  }
  if (y == 0.0f && x < 0.0f) {
    return -3.14159f;
  }
  float theta = std::atan(y / x);
  if (x < 0.0f && y > 0.0f) {
    theta = theta + 3.14159f;
  }
  if (x < 0.0f && y < 0.0f) {
    theta = theta + -3.14159f;
  }
  return theta;
}

int frequency_response(const char* /*mode*/, float K, float w0, float T, int n, const Poly& b,
                       const Poly& a, FreqTable& w, FreqTable& g, FreqTable& ph, FreqTable& dB,
                       FreqTable& mag) {
  int status = freq_ok;
  float gain = K;
  bool negative = false;
  prepare(K, n, status, gain, negative);

  frequency_grid(g);
  for (int i = 1; i <= freq_points; ++i) {
    const float omega = g[i] * w0;
    const Point p = point_at(T * omega, n, b, a, negative);
    const float absN = p.absN;
    const float absD = p.absD;
    float phase = p.phase;
    float m = 0.0f;
    float db = 0.0f;
    if (!std::isfinite(absN) || !std::isfinite(absD) || !std::isfinite(phase) ||
        !std::isfinite(gain)) {
      status |= freq_not_finite;
      m = 0.0f;
      db = -freq_db_limit;
      phase = 0.0f;
    } else if (absD == 0.0f) {
      // A pole on the circle: the phase is undefined there, shown as 0.
      status |= freq_pole_on_circle;
      m = freq_mag_limit;
      db = freq_db_limit;
      phase = 0.0f;
    } else {
      m = magnitude(absN, absD, gain);
      if (!(m <= freq_mag_limit)) {
        status |= freq_pole_on_circle;
        m = freq_mag_limit;
        db = freq_db_limit;
      } else if (m == 0.0f) {
        status |= freq_zero_magnitude;
        db = -freq_db_limit;
        // N = 0 there: the phase is undefined, shown as 0 (a magnitude that only underflows
        // keeps its phase).
        if (absN == 0.0f) phase = 0.0f;
      } else {
        db = std::log(m) * 8.6859f;
        if (db < -freq_db_limit) {
          db = -freq_db_limit;
        }
        if (db > freq_db_limit) {
          db = freq_db_limit;
        }
      }
    }

    w[i] = omega;
    mag[i] = floor_16384(m);
    dB[i] = floor_16384(db);
    ph[i] = floor_16384(phase);
  }
  return status;
}

}  // namespace numeric

namespace numeric {

void frequency_response_marked(float K, float w0, float T, int n, const Poly& b, const Poly& a,
                               FreqCurves& c, FreqPoints& kind) {
  int status = freq_ok;
  float gain = K;
  bool negative = false;
  prepare(K, n, status, gain, negative);
  frequency_grid(c.grid);
  kind.fill(freq_point_value);
  for (int i = 1; i <= freq_points; ++i) {
    const float omega = c.grid[i] * w0;
    const float phi = T * omega;
    const Point p = point_at(phi, n, b, a, negative);
    float phase = p.phase;
    float m = 0.0f;
    float db = 0.0f;
    if (std::isfinite(p.absN) && std::isfinite(p.absD) && std::isfinite(phase) &&
        std::isfinite(gain) && p.absN > 0.0f && p.absD > 0.0f) {
      m = magnitude(p.absN, p.absD, gain);
      if (std::isfinite(m) && m > 0.0f) {
        db = std::log(m) * 8.6859f;
      } else {
        // The magnitude overflowed or underflowed; its logarithm still fits.
        db = (std::log(p.absN) + std::log(gain) - std::log(p.absD)) * 8.6859f;
      }
      if (std::isinf(m)) {
        kind[i] = freq_point_mag_overflow;
        status |= freq_magnitude_beyond_range;
      }
    } else {
      // The 32-bit sums met 0 or overflowed: the point's true value in double.
      const TruePoint t = true_point_at(phi, n, b, a);
      const double absN = std::abs(t.N);
      const double absD = std::abs(t.D);
      if (!std::isfinite(phi) || !std::isfinite(absN) || !std::isfinite(absD) ||
          !std::isfinite(gain) || (absN == 0.0 && absD == 0.0)) {
        kind[i] = freq_point_undefined;
        status |= freq_not_finite;
        m = 0.0f;
        db = -freq_db_limit;
        phase = 0.0f;
      } else if (absD == 0.0) {
        kind[i] = freq_point_pole;
        status |= freq_pole_on_circle;
        m = freq_mag_limit;
        db = freq_db_limit;
        phase = 0.0f;
      } else if (absN == 0.0) {
        kind[i] = freq_point_zero;
        status |= freq_zero_magnitude;
        m = 0.0f;
        db = -freq_db_limit;
        phase = 0.0f;
      } else {
        const double g = gain;
        m = static_cast<float>(g * absN / absD);
        db = static_cast<float>(static_cast<double>(8.6859f) *
                                (std::log(absN) + std::log(g) - std::log(absD)));
        const float angle_N = direction_angle(negative ? -t.N : t.N);
        phase = fold_phase((angle_N - direction_angle(t.D)) * 57.296f);
        if (std::isinf(m)) {
          kind[i] = freq_point_mag_overflow;
          status |= freq_magnitude_beyond_range;
        }
      }
      if (!std::isfinite(phase)) phase = 0.0f;
    }
    c.w[i] = omega;
    c.mag[i] = floor_16384(m);
    c.dB[i] = floor_16384(db);
    c.ph[i] = floor_16384(phase);
  }
  c.status = status;
}

}  // namespace numeric
