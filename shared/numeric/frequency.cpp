// frequency.cpp - the two-decade frequency grid, phase_angle and frequency_response of a
// rational function of z on the unit circle. Standard library only.
#include <cmath>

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

float floor_16384(float v) { return std::floor(16384.0f * v) / 16384.0f; }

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
  if (n < 0 || n > max_order) {
    n = n < 0 ? 0 : max_order;
    status |= freq_bad_order;
  }
  // A negative gain is |K| on the magnitude and a sign on the numerator's phase.
  float gain = K;
  bool negative = false;
  if (K < 0.0f) {
    gain = -K;
    negative = true;
    status |= freq_negative_gain;
  }

  frequency_grid(g);
  for (int i = 1; i <= freq_points; ++i) {
    const float omega = g[i] * w0;
    const float phi = T * omega;
    float Dr = 0.0f;
    float Di = 0.0f;
    float Nr = 0.0f;
    float Ni = 0.0f;
    for (int k = 0; k <= n; ++k) {
      const float kphi = static_cast<float>(k) * phi;
      const float ck = std::cos(kphi);
      const float sk = std::sin(kphi);
      Dr = Dr + a[k] * ck;
      Di = Di + a[k] * sk;
      Nr = Nr + b[k] * ck;
      Ni = Ni + b[k] * sk;
    }

    const float angle_N = negative ? phase_angle(-Nr, -Ni) : phase_angle(Nr, Ni);
    float phase = (angle_N - phase_angle(Dr, Di)) * 57.296f;
    if (phase > 90.0f && phase < 360.0f) {
      phase = phase - 360.0f;
    }

    const float absN = modulus(Nr, Ni);
    const float absD = modulus(Dr, Di);
    float m = 0.0f;
    float db = 0.0f;
    if (!std::isfinite(absN) || !std::isfinite(absD) || !std::isfinite(phase) ||
        !std::isfinite(gain)) {
      status |= freq_not_finite;
      m = 0.0f;
      db = -freq_db_limit;
      phase = 0.0f;
    } else if (absD == 0.0f) {
      status |= freq_pole_on_circle;
      m = freq_mag_limit;
      db = freq_db_limit;
    } else {
      m = absN * gain / absD;
      if (std::isinf(m)) {
        // |N| K overflowed before the division.
        m = absN / absD * gain;
      }
      if (!(m <= freq_mag_limit)) {
        status |= freq_pole_on_circle;
        m = freq_mag_limit;
        db = freq_db_limit;
      } else if (m == 0.0f) {
        status |= freq_zero_magnitude;
        db = -freq_db_limit;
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
