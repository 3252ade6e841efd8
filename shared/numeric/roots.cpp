// roots.cpp - find_roots: Newton iteration on a complex estimate with quadratic deflation,
// the last quadratic or linear factor in closed form. Standard library only.
#include <cmath>

#include "numeric/numeric.h"

namespace numeric {

namespace {

// Start points on the circle of radius R, as (cos, sin) of 135, 45, 105, 165, 75, 15, 120
// and 60 degrees. The first is the usual one, x = -0.707 R, y = -x; none lies on the real
// axis, where the iteration of a real polynomial could never leave it.
constexpr float start_cos[root_start_count] = {-0.707f, 0.707f,  -0.2588f, -0.9659f,
                                               0.2588f, 0.9659f, -0.5f,    0.5f};
constexpr float start_sin[root_start_count] = {0.707f,  0.707f,  0.9659f, 0.2588f,
                                               0.9659f, 0.2588f, 0.866f,  0.866f};

bool usable_scale(float R) { return std::isfinite(R) && R > 0.0f; }

// R = |a(0)/a(m)|^(1/m), the geometric mean of the root magnitudes.
float root_scale(const Poly& a, int m) {
  const float e = 1.0f / static_cast<float>(m);
  float R = std::pow(std::fabs(a[0] / a[m]), e);
  if (!usable_scale(R)) {
    // The quotient over- or underflowed; the same mean taken in two halves.
    R = std::pow(std::fabs(a[0]), e) / std::pow(std::fabs(a[m]), e);
  }
  if (!usable_scale(R)) {
    R = 1.0f;
  }
  return R;
}

// The iteration for one root of a(0..m), m > 2. On return x, y is the accepted estimate
// and p, q the quadratic formed at the start of the last step. Returns false when every
// start point failed; x, y is then the estimate with the smallest |a(z)| seen, and p, q
// are formed from it.
bool iterate_root(const Poly& a, int m, float R, float& x, float& y, float& p, float& q) {
  Poly b{};
  Poly c{};
  bool have_best = false;
  float best_value = 0.0f;
  float best_x = start_cos[0] * R;
  float best_y = -best_x;
  const float stop_step = 1E-4f * R;

  for (int start = 0; start < root_start_count; ++start) {
    x = start_cos[start] * R;
    y = start_sin[start] * R;
    if (start == 0) {
      x = -0.707f * R;
      y = -x;
    }
    for (int step = 0; step < root_iteration_limit; ++step) {
      p = -2.0f * x;
      q = x * x + y * y;

      b[m] = a[m];
      b[m - 1] = a[m - 1] - p * b[m];
      for (int i = m - 2; i >= 0; --i) {
        b[i] = a[i] - p * b[i + 1] - q * b[i + 2];
      }
      const float Pr = x * b[1] + b[0] + p * b[1];
      const float Pi = y * b[1];

      c[m - 1] = static_cast<float>(m) * a[m];
      c[m - 2] = static_cast<float>(m - 1) * a[m - 1] - p * c[m - 1];
      for (int i = m - 3; i >= 0; --i) {
        c[i] = static_cast<float>(i + 1) * a[i + 1] - p * c[i + 1] - q * c[i + 2];
      }
      const float Dr = x * c[1] + c[0] + p * c[1];
      const float Di = y * c[1];

      const float value = Pr * Pr + Pi * Pi;
      if (std::isfinite(value) && (!have_best || value < best_value)) {
        have_best = true;
        best_value = value;
        best_x = x;
        best_y = y;
      }

      const float D2 = Dr * Dr + Di * Di;
      if (D2 == 0.0f || !std::isfinite(D2)) {
        break;
      }
      const float xn = x - (Pr * Dr + Pi * Di) / D2;
      const float yn = y - (Pi * Dr - Pr * Di) / D2;
      if (!std::isfinite(xn) || !std::isfinite(yn)) {
        break;
      }
      const float s = std::sqrt((yn - y) * (yn - y) + (xn - x) * (xn - x));
      x = xn;
      y = yn;
      if (s < stop_step) {
        return true;
      }
    }
  }

  x = best_x;
  y = best_y;
  p = -2.0f * x;
  q = x * x + y * y;
  return false;
}

// The closed-form quadratic a[2] z^2 + a[1] z + a[0] when its discriminant overflows (a huge
// gain on a second-order loop): the roots h +- sqrt(h^2 - v), h = -a[1]/(2 a[2]),
// v = a[0]/a[2], with h^2 - v formed over the larger of |h| and sqrt|v| so that no square
// leaves the range of reals. The same places and signs as the usual formula.
void scaled_quadratic(const Poly& a, Vector& re, Vector& im) {
  const float h = -(a[1] / a[2]) * 0.5f;
  const float v = a[0] / a[2];
  const float s = std::fmax(std::fabs(h), std::sqrt(std::fabs(v)));
  const float q = s > 0.0f ? (h / s) * (h / s) - (v / s) / s : 0.0f;
  const float r = s * std::sqrt(std::fabs(q));
  // sqrt(disc) / (2 a[2]) carries the sign of a[2].
  const float w = a[2] < 0.0f ? -r : r;
  if (q >= 0.0f) {
    re[2] = h + w;
    re[1] = h - w;
  } else {
    re[2] = h;
    re[1] = h;
    im[2] = w;
    im[1] = -w;
  }
}

}  // namespace

RootStatus find_roots(Poly& a, Vector& re, Vector& im, int n) {
  const int top = n < 0 ? 0 : (n > max_order ? max_order : n);
  for (int k = 1; k <= top; ++k) {
    re[k] = 0.0f;
    im[k] = 0.0f;
  }
  if (n < 1 || n > max_order) {
    return roots_bad_input;
  }
  for (int i = 0; i <= n; ++i) {
    if (!std::isfinite(a[i])) {
      return roots_bad_input;
    }
  }
  if (a[n] == 0.0f) {
    return roots_bad_input;
  }

  // Roots at zero take the top indices; a(n) != 0 bounds the loop.
  int k = 0;
  while (a[k] == 0.0f) {
    re[n - k] = 0.0f;
    im[n - k] = 0.0f;
    ++k;
  }
  int m = n - k;
  if (m == 0) {
    return roots_converged;
  }
  if (k > 0) {
    for (int i = 0; i <= m; ++i) {
      a[i] = a[i + k];
    }
  }

  RootStatus status = roots_converged;
  Poly d{};
  while (m > 2) {
    const float R = root_scale(a, m);
    float x = 0.0f;
    float y = 0.0f;
    float p = 0.0f;
    float q = 0.0f;
    if (!iterate_root(a, m, R, x, y, p, q)) {
      status = roots_not_converged;
    }
    if (std::fabs(y) >= 1E-5f * R) {
      re[m] = x;
      im[m] = y;
      re[m - 1] = x;
      im[m - 1] = -y;
      d[m - 2] = a[m];
      d[m - 3] = a[m - 1] - a[m] * p;
      for (int j = 4; j <= m; ++j) {
        d[m - j] = a[m - j + 2] - d[m - j + 2] * q - d[m - j + 1] * p;
      }
      for (int i = 0; i <= m - 2; ++i) {
        a[i] = d[i];
      }
      m = m - 2;
    } else {
      re[m] = x;
      im[m] = 0.0f;
      d[m - 1] = a[m];
      for (int j = 2; j <= m; ++j) {
        d[m - j] = d[m - j + 1] * x + a[m - j + 1];
      }
      for (int i = 0; i <= m - 1; ++i) {
        a[i] = d[i];
      }
      m = m - 1;
    }
  }

  if (m == 2) {
    const float disc = a[1] * a[1] - a[2] * a[0] * 4.0f;
    if (!std::isfinite(disc) && std::isfinite(a[0]) && std::isfinite(a[1])) {
      scaled_quadratic(a, re, im);
    } else if (disc >= 0.0f) {
      re[2] = (-a[1] + std::sqrt(disc)) / (a[2] * 2.0f);
      re[1] = (-a[1] - std::sqrt(disc)) / (a[2] * 2.0f);
    } else {
      re[2] = -a[1] / (a[2] * 2.0f);
      re[1] = re[2];
      im[2] = std::sqrt(-disc) / (a[2] * 2.0f);
      im[1] = -im[2];
    }
  } else if (m == 1) {
    re[1] = -a[0] / a[1];
    im[1] = 0.0f;
  }

  for (int j = 1; j <= n; ++j) {
    // -b/2a of b = 0 is -0; a listing shows a plain 0.
    re[j] = re[j] + 0.0f;
    im[j] = im[j] + 0.0f;
    if (!std::isfinite(re[j]) || !std::isfinite(im[j])) {
      status = roots_not_converged;
    }
  }
  return status;
}

}  // namespace numeric
