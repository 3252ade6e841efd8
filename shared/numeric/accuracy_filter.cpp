// accuracy_filter.cpp - check_filter_response: the 57 points of a frequency response b(z)/a(z)
// (gain 1) as frequency_response tabulates them, against b and a of the stored coefficients
// evaluated accurately at z = e^(j w T), w = g(i) w0: in double where its error bound is small
// against |b(z)| and |a(z)|, else in 128-bit and then 384-bit reals (a deep stopband or a pole
// next to the circle, where the terms of the sums cancel).
#include <algorithm>
#include <complex>

#include "numeric/accuracy_detail.h"
#include "numeric/accuracy_wide.h"

namespace numeric {

namespace {

using detail::cplx;
using detail::eps64;
using detail::Wide;
using detail::WideComplex;
using detail::Wider;

// The relative error of b(z) and a(z) accepted at a point: 1E-10 moves the magnitude by 2E-10
// of itself, dB by 2E-09 and the phase by 1E-10 radian, far inside the tolerance.
constexpr double point_accuracy = 1E-10;

// phase_angle's rule in double: the constants 3.14159 and 1.57079 are part of the tables' form.
double angle_of(double x, double y) {
  if (x == 0.0) return y < 0.0 ? -1.57079 : 1.57079;
  if (y == 0.0 && x < 0.0) return -3.14159;
  double t = std::atan(y / x);
  if (x < 0.0 && y > 0.0) t += 3.14159;
  if (x < 0.0 && y < 0.0) t -= 3.14159;
  return t;
}

// frequency_response's floor to a multiple of 1/16384, in 32-bit as it forms it.
float floor_16384(float v) {
  const float scaled = 16384.0f * v;
  return std::isinf(scaled) && std::isfinite(v) ? v : std::floor(scaled) / 16384.0f;
}

// b(z) and a(z) at z = e^(j phi) by Horner's rule in Real, phi = g w0 T formed exactly; true
// when both are within point_accuracy of themselves (the rounding of z and of each step of the
// sums against the sizes of the terms, sum |b_k| and sum |a_k|).
template <class Real>
bool evaluate(float g, float w0, float T, int n, const Poly& b, const Poly& a, double sum_b,
              double sum_a, double unit, cplx& N, cplx& D) {
  const Real phi = detail::wide<Real>(g) * detail::wide<Real>(w0) * detail::wide<Real>(T);
  WideComplex<Real> z;
  if (!detail::cos_sin(phi, z.re, z.im)) return false;
  WideComplex<Real> Nw{}, Dw{};
  for (int k = n; k >= 0; --k) {
    Nw = Nw * z + WideComplex<Real>{detail::wide<Real>(b[k]), Real(0)};
    Dw = Dw * z + WideComplex<Real>{detail::wide<Real>(a[k]), Real(0)};
  }
  N = cplx(detail::wide_to_double(Nw.re), detail::wide_to_double(Nw.im));
  D = cplx(detail::wide_to_double(Dw.re), detail::wide_to_double(Dw.im));
  const double bound = 8.0 * (n + 2) * unit;
  return bound * sum_b <= point_accuracy * std::abs(N) &&
         bound * sum_a <= point_accuracy * std::abs(D);
}

// The same in double; phi = g w0 T rounded once, whose error moves the sums by up to
// n |phi| eps64 times their sizes.
bool evaluate_double(float g, float w0, float T, int n, const Poly& b, const Poly& a, double sum_b,
                     double sum_a, cplx& N, cplx& D) {
  const double phi = static_cast<double>(g) * static_cast<double>(w0) * static_cast<double>(T);
  const cplx z(std::cos(phi), std::sin(phi));
  N = 0.0;
  D = 0.0;
  for (int k = n; k >= 0; --k) {
    N = N * z + static_cast<double>(b[k]);
    D = D * z + static_cast<double>(a[k]);
  }
  const double bound = eps64 * (8.0 * (n + 2) + n * std::fabs(phi));
  return std::isfinite(phi) && bound * sum_b <= point_accuracy * std::abs(N) &&
         bound * sum_a <= point_accuracy * std::abs(D);
}

// A table value against the accurate one in the same form, as a multiple of what may stand:
// the tolerance of the scale and one step of the floor (two values within the tolerance floor
// to multiples of 1/16384 that may be one step farther apart); angles modulo 360 degrees. At
// most 1 stands; infinite for a value that is not finite.
double table_error(float shown, float accurate, double scale, bool angle) {
  if (shown == accurate) return 0.0;
  double d = static_cast<double>(shown) - static_cast<double>(accurate);
  if (angle) d = std::remainder(d, 360.0);
  const double e = std::fabs(d) / (result_tolerance * scale + freq_table_step);
  return std::isfinite(e) ? e : detail::inf;
}

}  // namespace

CheckResult check_filter_response(float w0, float T, int n, const Poly& b, const Poly& a,
                                  FreqCurves& c) {
  CheckResult result{};
  result.verdict = check_bad_input;
  if (n < 0 || n > max_order || !std::isfinite(w0) || !std::isfinite(T) ||
      !detail::finite_poly(b, n) || !detail::finite_poly(a, n)) {
    return result;
  }
  double sum_b = 0.0, sum_a = 0.0;
  for (int k = 0; k <= n; ++k) {
    sum_b += std::fabs(static_cast<double>(b[k]));
    sum_a += std::fabs(static_cast<double>(a[k]));
  }
  result.verdict = check_fine;
  if (sum_b == 0.0 || sum_a == 0.0) {
    // b = 0 or a = 0: the tables' stand-ins (a zero magnitude, a pole at every point) are the
    // whole answer.
    return result;
  }
  FreqTable g{};
  frequency_grid(g);
  FreqTable mag{}, dB{}, ph{};
  double mag_scale = 0.0, dB_scale = 0.0;
  bool determined = true;
  int beyond = 0;
  int kept = 0;
  for (int i = 1; i <= freq_points; ++i) {
    if (!std::isfinite(g[i] * w0)) {
      // The listed frequency itself is beyond the largest real: the point keeps the routine's
      // stand-ins.
      ++kept;
      mag[i] = c.mag[i];
      dB[i] = c.dB[i];
      ph[i] = c.ph[i];
      continue;
    }
    cplx N, D;
    if (!evaluate_double(g[i], w0, T, n, b, a, sum_b, sum_a, N, D) &&
        !evaluate<Wide>(g[i], w0, T, n, b, a, sum_b, sum_a, std::ldexp(1.0, -127), N, D) &&
        !evaluate<Wider>(g[i], w0, T, n, b, a, sum_b, sum_a, std::ldexp(1.0, -383), N, D)) {
      determined = false;
    }
    const double m = std::abs(N) / std::abs(D);
    const double decibels = 8.6859 * (std::log(std::abs(N)) - std::log(std::abs(D)));
    double phase = (angle_of(N.real(), N.imag()) - angle_of(D.real(), D.imag())) * 57.296;
    if (phase > 90.0 && phase < 360.0) phase -= 360.0;
    mag_scale = std::max(mag_scale, std::min(m, static_cast<double>(freq_mag_limit)));
    dB_scale = std::max(dB_scale, std::fabs(decibels));
    if (m > freq_mag_limit) {
      mag[i] = freq_mag_limit;
      ++beyond;
    } else {
      mag[i] = floor_16384(static_cast<float>(m));
    }
    dB[i] = floor_16384(static_cast<float>(decibels));
    ph[i] = floor_16384(static_cast<float>(phase));
  }
  for (int i = 1; i <= freq_points; ++i) {
    result.score = std::max({result.score, table_error(c.mag[i], mag[i], mag_scale, false),
                             table_error(c.dB[i], dB[i], dB_scale, false),
                             table_error(c.ph[i], ph[i], 180.0, true)});
  }
  if (result.score <= 1.0 && determined) return result;
  result.verdict = determined ? check_recomputed : check_uncertain;
  for (int i = 1; i <= freq_points; ++i) {
    c.mag[i] = mag[i];
    c.dB[i] = dB[i];
    c.ph[i] = ph[i];
  }
  c.status &= freq_bad_order | (kept > 0 ? freq_not_finite : 0);
  if (beyond > 0) c.status |= freq_magnitude_beyond_range;
  return result;
}

}  // namespace numeric
