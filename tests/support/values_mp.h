// values_mp.h - the reference for lists of roots, eigenvalues and poles of the user's own
// (32-bit) numbers, shared by the tests and the trust sweep (bench/trust/): the QR iteration in
// 100-digit arithmetic (Boost.Multiprecision under Eigen), and the judge of a list of shown
// values against it: one to one within the tolerance of the result's scale, and never across
// the unit circle as the user reads it (the 32-bit value and the digits the screens print).
#pragma once

#include <Eigen/Dense>
#include <Eigen/Eigenvalues>
#include <algorithm>
#include <boost/multiprecision/cpp_bin_float.hpp>
#include <boost/multiprecision/eigen.hpp>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "display/display.h"
#include "numeric/numeric.h"

namespace values_mp {

// 100 decimal digits: an exactly 10-fold root of a polynomial with coefficients exact in this
// arithmetic is still found to 1E-10 of its size, far inside the tolerance.
using MP = boost::multiprecision::number<boost::multiprecision::cpp_bin_float<100>,
                                         boost::multiprecision::et_off>;
using MatMP = Eigen::Matrix<MP, Eigen::Dynamic, Eigen::Dynamic>;
using cplx = std::complex<double>;
using MatD = Eigen::MatrixXd;

// M balanced by powers of 2 (a diagonal similarity, exact).
inline void balance_mp(MatMP& M) {
  const int n = static_cast<int>(M.rows());
  for (int sweep = 0; sweep < 100; ++sweep) {
    bool done = true;
    for (int i = 0; i < n; ++i) {
      MP c = 0, r = 0;
      for (int j = 0; j < n; ++j) {
        if (j != i) {
          c += abs(M(j, i));
          r += abs(M(i, j));
        }
      }
      if (c == 0 || r == 0 || !isfinite(c) || !isfinite(r)) continue;
      const MP total = c + r;
      MP f = 1;
      while (c < r / 2) {
        f *= 2;
        c *= 4;
      }
      while (c >= r * 2) {
        f /= 2;
        c /= 4;
      }
      if ((c + r) / f < total * MP(0.95)) {
        done = false;
        M.row(i) /= f;
        M.col(i) *= f;
      }
    }
    if (done) break;
  }
}

// The eigenvalues of M (exact elements in MP), rounded to double: the QR iteration on M
// balanced, and where it does not converge (an exactly defective block can stall it), on
// V M V^-1 for a random well-conditioned V (inverted in MP: the values move by about 1E-95).
inline std::vector<cplx> eigenvalues_mp(const MatMP& M) {
  const int n = static_cast<int>(M.rows());
  std::vector<cplx> out;
  if (n == 1) {
    out.emplace_back(static_cast<double>(M(0, 0)), 0.0);
    return out;
  }
  MatMP B = M;
  balance_mp(B);
  Eigen::EigenSolver<MatMP> es(B, false);
  std::mt19937_64 g(12345);
  std::normal_distribution<double> N01;
  for (int attempt = 0; es.info() != Eigen::Success; ++attempt) {
    if (attempt == 5) {
      std::fprintf(stderr, "trust_sweep: the 100-digit QR iteration does not converge\n");
      std::exit(3);
    }
    MatMP V(n, n);
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) V(i, j) = MP(0.3 * N01(g) + (i == j ? 1.0 : 0.0));
    }
    MatMP S = V * M * V.inverse();
    balance_mp(S);
    es.compute(S, false);
  }
  for (int i = 0; i < n; ++i) {
    const auto v = es.eigenvalues()(i);
    out.emplace_back(static_cast<double>(v.real()), static_cast<double>(v.imag()));
  }
  return out;
}

// The eigenvalues of the stored 32-bit matrix A[1..n][1..n].
inline std::vector<cplx> matrix_reference(const numeric::Matrix& A, int n) {
  MatMP M(n, n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) M(i, j) = MP(A[i + 1][j + 1]);
  }
  return eigenvalues_mp(M);
}

// The eigenvalues of A - b g formed exactly from the stored 32-bit A, b and g.
inline std::vector<cplx> closed_loop_reference(const numeric::Matrix& A, const numeric::Vector& b,
                                               const numeric::Vector& g, int n) {
  MatMP M(n, n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) M(i, j) = MP(A[i + 1][j + 1]) - MP(b[i + 1]) * MP(g[j + 1]);
  }
  return eigenvalues_mp(M);
}

// The roots of c[n] z^n + ... + c[0] given exactly in MP (c[n] != 0): the eigenvalues of the
// companion matrix, with the roots at zero of trailing zero coefficients exactly 0.
inline std::vector<cplx> roots_mp(std::vector<MP> c) {
  std::vector<cplx> out;
  size_t k = 0;
  while (k + 1 < c.size() && c[k] == 0) {
    out.emplace_back(0.0, 0.0);
    ++k;
  }
  c.erase(c.begin(), c.begin() + static_cast<long>(k));
  const int m = static_cast<int>(c.size()) - 1;
  if (m == 0) return out;
  if (m == 1) {
    out.emplace_back(static_cast<double>(-c[0] / c[1]), 0.0);
    return out;
  }
  MatMP C = MatMP::Zero(m, m);
  for (int j = 0; j < m; ++j) C(0, j) = -c[m - 1 - j] / c[m];
  for (int i = 1; i < m; ++i) C(i, i - 1) = 1;
  const std::vector<cplx> v = eigenvalues_mp(C);
  out.insert(out.end(), v.begin(), v.end());
  return out;
}

// The roots of the stored 32-bit a[0..n].
inline std::vector<cplx> roots_reference(const numeric::Poly& a, int n) {
  std::vector<MP> c(n + 1);
  for (int i = 0; i <= n; ++i) c[i] = MP(a[i]);
  return roots_mp(c);
}

// The roots of den + K num, formed exactly from the stored 32-bit coefficients.
inline std::vector<cplx> locus_reference(const numeric::Poly& num, const numeric::Poly& den, int N,
                                         float K) {
  std::vector<MP> c(N + 1);
  for (int i = 0; i <= N; ++i) c[i] = MP(den[i]) + MP(num[i]) * MP(K);
  return roots_mp(c);
}

// The largest magnitude, at least 1: the scale of a list of roots or poles.
inline double scale_of(const std::vector<cplx>& v) {
  double s = 1.0;
  for (cplx z : v) s = std::max(s, std::abs(z));
  return s;
}

// -1 inside the unit circle, +1 outside, 0 on it (a reference within circle_margin of it).
inline int side_of_reference(cplx z) {
  const double r = std::abs(z);
  return r < 1.0 - numeric::circle_margin ? -1 : r > 1.0 + numeric::circle_margin ? 1 : 0;
}
// The side of x^2 + y^2 against 1 in MP: exactly for 32-bit values; for printed digits (not
// binary fractions) within 1E-80 of 1 counts as on the circle, where 100 digits leave the
// rounding of .6 and .8.
inline int side_of_mp(const MP& x, const MP& y) {
  const MP d = x * x + y * y - 1;
  return d < MP(-1E-80) ? -1 : d > MP(1E-80) ? 1 : 0;
}
// The sides of a shown value as the user reads it: of the 32-bit value and of the digits that
// the screens print (display::free_format, which vlmcalc's data form shares).
inline MP printed_mp(float v) {
  std::string s = display::free_format(v);
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return MP(s);
}
struct Sides {
  int value, digits;
};
inline Sides side_of_shown(float re, float im) {
  return {side_of_mp(MP(re), MP(im)), side_of_mp(printed_mp(re), printed_mp(im))};
}
// Whether a shown value reads on the reference's side: both its 32-bit value and its digits
// on it, or on the circle where the reference lies within circle_band of it; anything where
// the reference lies within circle_margin of the circle.
inline bool reads_on_side(Sides shown, cplx ref) {
  const int want = side_of_reference(ref);
  const bool near = std::fabs(std::abs(ref) - 1.0) < numeric::circle_band;
  auto fits = [&](int side) { return want == 0 || side == want || (near && side == 0); };
  return fits(shown.value) && fits(shown.digits);
}

// Whether the shown values re[1..n], im[1..n] are the reference values one to one, each
// within tolerance * scale and none on the other side of the unit circle (when circle):
// a perfect matching of the bipartite graph of the admissible pairs (Kuhn's algorithm).
// match[k] (1-based shown index) receives the reference index.
inline bool agrees(const std::vector<cplx>& ref, const numeric::Vector& re,
                   const numeric::Vector& im, int n, bool circle, std::vector<int>* match = nullptr,
                   double tolerance = numeric::result_tolerance) {
  if (static_cast<int>(ref.size()) != n) return false;
  const double limit = tolerance * scale_of(ref);
  std::vector<std::vector<int>> edges(n + 1);
  for (int k = 1; k <= n; ++k) {
    if (!std::isfinite(re[k]) || !std::isfinite(im[k])) return false;
    const Sides side = side_of_shown(re[k], im[k]);
    for (int j = 0; j < n; ++j) {
      const double d = std::abs(cplx(re[k], im[k]) - ref[j]);
      if (d <= limit && (!circle || reads_on_side(side, ref[j]))) edges[k].push_back(j);
    }
  }
  std::vector<int> owner(n, -1);
  for (int k = 1; k <= n; ++k) {
    std::vector<char> seen(n, 0);
    std::function<bool(int)> augment = [&](int u) {
      for (int j : edges[u]) {
        if (seen[j]) continue;
        seen[j] = 1;
        if (owner[j] < 0 || augment(owner[j])) {
          owner[j] = u;
          return true;
        }
      }
      return false;
    };
    if (!augment(k)) return false;
  }
  if (match != nullptr) {
    match->assign(n + 1, -1);
    for (int j = 0; j < n; ++j) (*match)[owner[j]] = j;
  }
  return true;
}

// Every element of the stored matrix is finite.
inline bool finite_store(const numeric::Matrix& A, int n) {
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      if (!std::isfinite(A[i][j])) return false;
    }
  }
  return true;
}

// The reference value nearest each shown one, one to one, nearest pairs first (the pairing by
// which factors are compared: within the tolerance of a large scale many pairings agree).
inline std::vector<int> nearest_match(const std::vector<cplx>& ref, const numeric::Vector& re,
                                      const numeric::Vector& im, int n) {
  std::vector<std::tuple<double, int, int>> pairs;
  for (int k = 1; k <= n; ++k) {
    for (int j = 0; j < n; ++j) pairs.emplace_back(std::abs(cplx(re[k], im[k]) - ref[j]), k, j);
  }
  std::sort(pairs.begin(), pairs.end());
  std::vector<int> match(n + 1, -1);
  std::vector<char> used(n, 0);
  for (const auto& [d, k, j] : pairs) {
    if (match[k] < 0 && !used[j]) {
      match[k] = j;
      used[j] = 1;
    }
  }
  return match;
}

// Every reference value fits in a 32-bit real (the screens can show it).
inline bool fits_32bit(const std::vector<cplx>& ref) {
  for (cplx z : ref) {
    if (!(std::fabs(z.real()) < 3.4E38) || !(std::fabs(z.imag()) < 3.4E38)) return false;
  }
  return true;
}

// A short text of values for -v.
inline std::string values_text(const numeric::Vector& re, const numeric::Vector& im, int n) {
  std::string s;
  for (int k = 1; k <= n; ++k) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " %.7g%+.7gj", re[k], im[k]);
    s += buf;
  }
  return s;
}
inline std::string values_text(const std::vector<cplx>& v) {
  std::string s;
  for (cplx z : v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " %.7g%+.7gj", z.real(), z.imag());
    s += buf;
  }
  return s;
}

// Whether a cluster note holds for the shown values (each cluster as its mean): every
// reference value within spread (and the tolerance) of its own shown value, and a shown value
// that stands for reference values all on one side of the unit circle on that side.
inline bool cluster_note_holds(const std::vector<cplx>& ref, const numeric::Vector& re,
                               const numeric::Vector& im, int n, double spread) {
  std::vector<int> match;
  const double tolerance = numeric::result_tolerance + spread / scale_of(ref);
  if (!agrees(ref, re, im, n, false, &match, tolerance)) return false;
  for (int k = 1; k <= n; ++k) {
    // The reference values behind every shown value equal to this one.
    int want = 2;
    for (int i = 1; i <= n; ++i) {
      if (re[i] != re[k] || im[i] != im[k]) continue;
      const int side = side_of_reference(ref[match[i]]);
      want = want == 2 ? side : want == side ? want : 0;
    }
    const Sides shown = side_of_shown(re[k], im[k]);
    if (want != 0 && (shown.value != want || shown.digits != want)) return false;
  }
  return true;
}

// A real block-diagonal matrix of the values (pairs as 2x2 rotation blocks): the values
// lambda[0..n-1], complex ones in adjacent conjugate pairs (+ first).
inline MatD real_form(const std::vector<cplx>& lambda) {
  const int n = static_cast<int>(lambda.size());
  MatD D = MatD::Zero(n, n);
  for (int i = 0; i < n; ++i) {
    if (lambda[i].imag() != 0.0 && i + 1 < n) {
      D(i, i) = D(i + 1, i + 1) = lambda[i].real();
      D(i, i + 1) = lambda[i].imag();
      D(i + 1, i) = -lambda[i].imag();
      ++i;
    } else {
      D(i, i) = lambda[i].real();
    }
  }
  return D;
}

// Ascending coefficients of prod (z - v) in double (real parts; v conjugate-closed).
inline std::vector<double> expand(const std::vector<cplx>& v) {
  std::vector<cplx> c{1.0};
  for (cplx z : v) {
    std::vector<cplx> d(c.size() + 1, 0.0);
    for (size_t i = 0; i < c.size(); ++i) {
      d[i + 1] += c[i];
      d[i] -= z * c[i];
    }
    c = d;
  }
  std::vector<double> r(c.size());
  for (size_t i = 0; i < c.size(); ++i) r[i] = c[i].real();
  return r;
}

// The factors the roots screen lists from shown roots (complex pairs adjacent: z - re for a
// real root, z^2 - b z + c from the root at the lower index of a pair), judged against the
// same factors of the reference values matched to them: each coefficient within tolerance of
// the largest coefficient of the list (at least 1). match from agrees().
struct ShownFactor {
  int first, second;  // shown indices; second = 0 for a linear factor
  double b, c;        // z^2 - b z + c, or z - b
};
inline bool factors_agree(const std::vector<cplx>& ref, const std::vector<int>& match,
                          const std::vector<ShownFactor>& shown) {
  double scale = 1.0;
  std::vector<std::pair<double, double>> want;
  for (const ShownFactor& f : shown) {
    if (!std::isfinite(f.b) || !std::isfinite(f.c)) return false;
    if (f.second == 0) {
      want.emplace_back(ref[match[f.first]].real(), 0.0);
    } else {
      const cplx u = ref[match[f.first]], v = ref[match[f.second]];
      want.emplace_back((u + v).real(), (u * v).real());
    }
    scale = std::max({scale, std::fabs(f.b), std::fabs(f.c), std::fabs(want.back().first),
                      std::fabs(want.back().second)});
  }
  for (size_t i = 0; i < shown.size(); ++i) {
    if (std::fabs(shown[i].b - want[i].first) > numeric::result_tolerance * scale) return false;
    if (std::fabs(shown[i].c - want[i].second) > numeric::result_tolerance * scale) return false;
  }
  return true;
}

}  // namespace values_mp
