// accuracy_product.cpp - check_poly_product: the product of two polynomials of stored 32-bit
// coefficients formed exactly (each product of two 32-bit reals is exact in double, and the
// sum of a coefficient's products is carried with its rounding errors), against what
// poly_product gave in 32-bit.
#include <algorithm>

#include "numeric/accuracy_detail.h"

namespace numeric {

CheckResult check_poly_product(const Poly& a, int na, const Poly& b, int nb, Poly& c) {
  CheckResult result{};
  result.verdict = check_bad_input;
  if (na < 0 || nb < 0 || na + nb > max_order || !detail::finite_poly(a, na) ||
      !detail::finite_poly(b, nb)) {
    return result;
  }
  const int n = na + nb;
  double exact[max_order + 1] = {};
  float rounded[max_order + 1] = {};
  double scale = 0.0;
  for (int i = 0; i <= n; ++i) {
    // Two-sum of the exact products: s + e is the sum to twice double precision, and the
    // coefficient is s + e rounded once.
    double s = 0.0, e = 0.0;
    for (int j = std::max(0, i - nb); j <= std::min(i, na); ++j) {
      const double p = static_cast<double>(a[j]) * static_cast<double>(b[i - j]);
      double error = 0.0;
      detail::two_sum(s, p, s, error);
      e += error;
    }
    exact[i] = s + e;
    if (!detail::to_float(exact[i], rounded[i])) {
      result.verdict = check_overflow;
      result.score = detail::inf;
      return result;
    }
    rounded[i] = rounded[i] + 0.0f;  // no -0
    scale = std::max(scale, std::fabs(exact[i]));
  }
  bool agree = true;
  double error = 0.0;
  for (int i = 0; i <= n; ++i) {
    const double d = std::fabs(c[i] - exact[i]);
    error = std::isfinite(d) ? std::max(error, d) : detail::inf;
    agree = agree && (c[i] == rounded[i] || result_agrees(c[i], exact[i], scale));
  }
  result.score = detail::tolerance_score(error, scale);
  result.verdict = agree ? check_fine : check_recomputed;
  if (!agree) {
    for (int i = 0; i <= n; ++i) {
      if (c[i] != rounded[i] || std::signbit(c[i]) != std::signbit(rounded[i])) {
        result.changed |= 1 << i;
      }
      c[i] = rounded[i];
    }
  }
  return result;
}

}  // namespace numeric
