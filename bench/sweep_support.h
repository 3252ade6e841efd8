// sweep_support.h - what the accuracy sweeps in bench/ share: long double references (types,
// the polynomial of a list of roots) and the quantiles of a distribution of errors.
#pragma once

#include <Eigen/Dense>
#include <algorithm>
#include <complex>
#include <vector>

namespace sweep {

using ld = long double;
using cld = std::complex<ld>;
using MatL = Eigen::Matrix<ld, Eigen::Dynamic, Eigen::Dynamic>;
using VecL = Eigen::Matrix<ld, Eigen::Dynamic, 1>;

constexpr double eps32 = 1.1920928955078125e-07;

// The quantile q (0..1) of the values, 0 for none.
inline double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())));
  return v[i];
}

// Ascending coefficients of lead * prod (z - r) over the roots.
inline std::vector<ld> expand(const std::vector<cld>& roots, ld lead) {
  std::vector<cld> c{lead};
  for (cld z : roots) {
    std::vector<cld> d(c.size() + 1, 0.0L);
    for (size_t i = 0; i < c.size(); ++i) {
      d[i + 1] += c[i];
      d[i] -= z * c[i];
    }
    c = d;
  }
  std::vector<ld> r(c.size());
  for (size_t i = 0; i < c.size(); ++i) r[i] = c[i].real();
  return r;
}

}  // namespace sweep
