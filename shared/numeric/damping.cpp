// damping.cpp - pole_zeta: the damping ratio of a z-plane pole. Standard library only.
#include <cmath>

#include "numeric/numeric.h"

namespace numeric {

float pole_zeta(float re, float im) {
  float r = std::sqrt(re * re + im * im);
  if ((std::isinf(r) || r == 0.0f) && std::isfinite(re) && std::isfinite(im) &&
      (re != 0.0f || im != 0.0f)) {
    // The squares over- or underflowed: the same modulus taken on a scaled pole.
    const float s = std::fmax(std::fabs(re), std::fabs(im));
    const float u = re / s;
    const float v = im / s;
    r = s * std::sqrt(u * u + v * v);
  }
  if (r == 0.0f) {
    // The pole at 0: L goes to -infinity and zeta to 1.
    return 1.0f;
  }
  const float L = std::log(r);
  // On the imaginary axis the quotient im/re has the limit theta = pi/2.
  const float theta = (re == 0.0f) ? 1.57079f : std::atan(std::fabs(im / re));
  const float den = std::sqrt(L * L + theta * theta);
  if (den == 0.0f) {
    // The poles at -1 and +1: 0/0, given the value of their neighbours on the circle.
    return 0.0f;
  }
  // A pole on the unit circle has L = 0 and -L = -0; the result is a plain 0.
  return -L / den + 0.0f;
}

}  // namespace numeric
