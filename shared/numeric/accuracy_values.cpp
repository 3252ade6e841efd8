// accuracy_values.cpp - the checks of shown roots, eigenvalues and poles: each shown value
// judged by its distance to the accurate value for the stored numbers (within
// result_tolerance of the list's scale, and never across the unit circle in its 32-bit value
// or its printed digits), and where the 32-bit values fail, the accurate ones rounded to
// 32-bit and laid out in the shown places and forms. The accurate values come with a radius
// within which they are certain: those of the QR iteration in double where its condition
// numbers fix them, else the roots of the exact polynomial (the typed one, den + K num, or
// the exactly formed det(zI - A)) by the companion matrix or Aberth's iteration from the
// Newton polygon, their radii checked by Pellet's test where values crowd, and a cluster of
// them refined in the exact Taylor coefficients at its centre, in which its members are as
// well determined as simple roots.
//
// [SECTION] Polynomials in double
// [SECTION] Accurate values with their radii
// [SECTION] Judging and layout
// [SECTION] The checks
#include <Eigen/Eigenvalues>
#include <Eigen/LU>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "numeric/accuracy_detail.h"

namespace numeric {

namespace {

using detail::cplx;
using detail::eps32;
using detail::eps64;
using detail::Exact;
using detail::inf;
using detail::MatC;
using detail::MatD;

constexpr int slots = max_order + 1;

// [SECTION] Polynomials in double

// A polynomial a[0..n] in double, each coefficient within delta[i] of the exact one.
struct PolyD {
  int n = 0;
  bool real = true;
  cplx a[slots];
  double delta[slots] = {};
};

// Value and derivative at z by Horner's rule.
cplx evaluate(const PolyD& p, cplx z, cplx& d) {
  cplx v = p.a[p.n];
  d = 0.0;
  for (int i = p.n - 1; i >= 0; --i) {
    d = d * z + v;
    v = v * z + p.a[i];
  }
  return v;
}

// The Newton correction p(z)/p'(z) and |p(z)| relative to the sizes of its terms, evaluated
// in reversed form for |z| > 1 (p(z) = z^n q(1/z)), so that no power overflows.
cplx newton_ratio(const PolyD& p, cplx z, double& relative) {
  const int n = p.n;
  if (std::abs(z) <= 1.0) {
    cplx d;
    const cplx v = evaluate(p, z, d);
    double size = 0.0;
    const double r = std::abs(z);
    for (int i = n; i >= 0; --i) size = size * r + std::abs(p.a[i]);
    relative = size > 0.0 ? std::abs(v) / size : 0.0;
    return d == 0.0 ? cplx(0.0) : v / d;
  }
  const cplx w = 1.0 / z;
  cplx q = p.a[0], dq = 0.0;
  double size = std::abs(p.a[0]);
  const double rw = std::abs(w);
  for (int i = 1; i <= n; ++i) {
    dq = dq * w + q;
    q = q * w + p.a[i];
    size = size * rw + std::abs(p.a[i]);
  }
  relative = size > 0.0 ? std::abs(q) / size : 0.0;
  // p'(z) / p(z) = n / z - w^2 q'(w) / q(w).
  const cplx denom = static_cast<double>(n) - w * dq / q;
  if (q == 0.0) return 0.0;
  return denom == 0.0 ? cplx(0.0) : z / denom;
}

// Aberth's simultaneous iteration from the starting values v[k..n-1]: each correction
// N / (1 - N sum 1/(v_i - v_j)) with N = p/p' keeps the values apart, so clustered or wrong
// starts still reach distinct roots; it stops when no correction changes a value beyond
// rounding, after 60 sweeps at most.
void aberth(const PolyD& p, cplx* v, int k, int n) {
  // Off the real axis a little relative to each value (a start at 0 relative to the roots'
  // geometric mean), so that a real polynomial's iteration from real starts can reach complex
  // roots, and tiny roots of a wide-range polynomial keep their good starts.
  const double mean = std::pow(std::abs(p.a[k]) / std::abs(p.a[n]), 1.0 / (n - k));
  auto size = [&](cplx z) { return std::abs(z) > 0.0 ? std::abs(z) : mean; };
  for (int i = k; i < n; ++i) {
    v[i] += cplx(0.0, ((i - k) % 2 == 0 ? 1E-7 : -1.3E-7) * size(v[i]));
  }
  for (int i = k; i < n; ++i) {
    for (int j = k; j < i; ++j) {
      if (v[i] == v[j]) v[i] += cplx(0.0, 1E-9 * size(v[i]) * (i - j));
    }
  }
  for (int sweep = 0; sweep < 60; ++sweep) {
    bool moved = false;
    for (int i = k; i < n; ++i) {
      double relative = 0.0;
      const cplx N = newton_ratio(p, v[i], relative);
      if (N == 0.0 || !std::isfinite(std::abs(N))) continue;
      cplx sum = 0.0;
      for (int j = 0; j < n; ++j) {
        if (j != i && v[j] != v[i]) sum += 1.0 / (v[i] - v[j]);
      }
      const cplx step = N / (1.0 - N * sum);
      if (!std::isfinite(std::abs(step))) continue;
      if (std::abs(step) > 4.0 * eps64 * std::abs(v[i])) moved = true;
      v[i] -= step;
    }
    if (!moved) break;
  }
}

// Starting values on the circles of the Newton polygon of p[k..n] (the upper convex hull of
// the points (i, log |a_i|)): an edge from i to j puts j - i values on the circle of radius
// (|a_i| / |a_j|)^(1 / (j - i)), where that many roots lie when the coefficients span a wide
// range, spread in angle and turned a little from edge to edge.
void polygon_starts(const PolyD& p, int k, cplx* v) {
  const int n = p.n;
  double lg[slots];
  for (int i = k; i <= n; ++i) {
    lg[i] = std::abs(p.a[i]) > 0.0 ? std::log(std::abs(p.a[i])) : -inf;
  }
  int hull[slots];
  int h = 0;
  for (int i = k; i <= n; ++i) {
    if (!(lg[i] > -inf)) continue;
    // Drop the last corner while it lies on or below the chord to i.
    while (h >= 2) {
      const int a = hull[h - 2], b = hull[h - 1];
      if ((lg[b] - lg[a]) * (i - a) <= (lg[i] - lg[a]) * (b - a)) {
        --h;
      } else {
        break;
      }
    }
    hull[h++] = i;
  }
  int at = k;
  for (int e = 0; e + 1 < h; ++e) {
    const int i = hull[e], j = hull[e + 1];
    const double radius = std::exp((lg[i] - lg[j]) / (j - i));
    for (int m = 0; m < j - i; ++m) {
      const double angle = 6.283185307179586 * m / (j - i) + 6.283185307179586 * i / n + 0.4;
      v[at++] = std::polar(radius, angle);
    }
  }
}

// Taylor coefficients t[0..n] at z: p(z + h) = sum t_m h^m.
void taylor(const PolyD& p, cplx z, cplx* t) {
  for (int i = 0; i <= p.n; ++i) t[i] = p.a[i];
  for (int m = 0; m <= p.n; ++m) {
    for (int i = p.n - 1; i >= m; --i) t[i] = t[i] + z * t[i + 1];
  }
}

// How far the roots near z move when p(z) changes by at most weight: the smallest
// (weight / |t_m|)^(1/m) over the Taylor coefficients at z (first order for a simple root, the
// m-th root form for an m-fold cluster).
// first: the least m, the number of roots the disc must hold.
double radius_at(const PolyD& p, cplx z, double weight, int first = 1) {
  if (!std::isfinite(weight)) return inf;
  if (weight == 0.0) return 0.0;
  cplx t[slots];
  taylor(p, z, t);
  double radius = inf;
  for (int m = first; m <= p.n; ++m) {
    const double tm = std::abs(t[m]);
    if (tm > 0.0 && std::isfinite(tm)) radius = std::min(radius, std::pow(weight / tm, 1.0 / m));
  }
  return radius;
}

// sum of (delta_i + level |a_i|) |z|^i.
double weight_at(const PolyD& p, cplx z, double level) {
  const double r = std::abs(z);
  double w = 0.0;
  for (int i = p.n; i >= 0; --i) w = w * r + p.delta[i] + level * std::abs(p.a[i]);
  return w;
}

// The radius of certainty of a root z found in double: twice the move that the coefficients'
// own uncertainty and the rounding of an evaluation (4 (n + 1) eps64 of the terms) allow, for
// a disc that holds at least first roots. Beyond the unit circle it is found for the reversed
// polynomial at 1/z (no power overflows) and mapped back.
double certainty(const PolyD& p, cplx z, int first = 1) {
  if (std::abs(z) > 1.0) {
    PolyD q = p;
    for (int i = 0; i <= p.n; ++i) {
      q.a[i] = p.a[p.n - i];
      q.delta[i] = p.delta[p.n - i];
    }
    const double m = std::abs(z);
    const double rw = certainty(q, 1.0 / z, first);
    return rw * m < 0.5 ? rw * m * m / (1.0 - rw * m) : inf;
  }
  cplx d;
  const double residual = std::abs(evaluate(p, z, d));
  return 2.0 * radius_at(p, z, residual + weight_at(p, z, 4.0 * (p.n + 1) * eps64), first);
}

// Newton steps in double, taken only while they lower |p| and stay within half the distance
// to the nearest other root, so that a step cannot jump to a neighbour.
cplx polish(const PolyD& p, cplx z, double nearest) {
  cplx d;
  cplx v = evaluate(p, z, d);
  for (int it = 0; it < 12; ++it) {
    if (d == 0.0 || !std::isfinite(std::abs(v)) || !std::isfinite(std::abs(d))) break;
    const cplx step = v / d;
    if (!(std::abs(step) < 0.5 * nearest)) break;
    cplx dn;
    const cplx zn = z - step;
    const cplx vn = evaluate(p, zn, dn);
    if (!(std::abs(vn) < std::abs(v))) break;
    z = zn;
    v = vn;
    d = dn;
    if (std::abs(step) <= 2.0 * eps64 * std::abs(z)) break;
  }
  return z;
}

// Whether the values v[0..n-1] are the roots of p as a whole: the coefficients of
// prod (z - v) agree with those of p over its leading one to 1E-8 of the sizes of their terms
// (rounding leaves about 1E-15; a value that went to another's root leaves far more).
bool consistent(const PolyD& p, const cplx* v) {
  const int n = p.n;
  cplx c[slots];
  double g[slots];
  detail::poly_of_roots(v, n, c, g);
  for (int i = 0; i < n; ++i) {
    const cplx want = p.a[i] / p.a[n];
    if (!(std::abs(c[i] - want) <= 1E-8 * (g[i] + std::abs(want)))) return false;
  }
  return true;
}

// Diagonal similarity by powers of 2 (Parlett and Reinsch) of a real or complex matrix that
// makes the off-diagonal row and column norms alike: it changes no eigenvalue and makes the QR
// iteration's backward error small against the elements that matter.
template <class Mat>
void balance_matrix(Mat& M) {
  const int n = static_cast<int>(M.rows());
  for (int sweep = 0; sweep < 64; ++sweep) {
    bool done = true;
    for (int i = 0; i < n; ++i) {
      double c = 0.0, r = 0.0;
      for (int j = 0; j < n; ++j) {
        if (j != i) {
          c += std::abs(M(j, i));
          r += std::abs(M(i, j));
        }
      }
      if (c == 0.0 || r == 0.0) continue;
      const double s = c + r;
      double f = 1.0;
      while (c < r / 2.0) {
        f *= 2.0;
        c *= 4.0;
      }
      while (c >= r * 2.0) {
        f /= 2.0;
        c /= 4.0;
      }
      if ((c + r) / f < 0.95 * s) {
        done = false;
        M.row(i) /= f;
        M.col(i) *= f;
      }
    }
    if (done) break;
  }
}

// The accurate values: each with its radius of certainty and its conjugate partner (-1 for a
// real value or for values of a problem that is not real), 0-based.
struct Values {
  int n = 0;
  cplx v[slots];
  double r[slots] = {};
  int partner[slots];
};

// Conjugate partners of a real problem's values: each value above the axis with the nearest
// unused one below it (which becomes its exact conjugate), when that lies nearer its mirror
// image than the axis does; the rest are real.
void pair_up(Values& acc) {
  for (int j = 0; j < acc.n; ++j) acc.partner[j] = -1;
  for (int j = 0; j < acc.n; ++j) {
    if (acc.v[j].imag() <= 0.0 || acc.partner[j] >= 0) continue;
    int best = -1;
    for (int k = 0; k < acc.n; ++k) {
      if (k != j && acc.partner[k] < 0 && acc.v[k].imag() < 0.0 &&
          (best < 0 || std::abs(acc.v[k] - std::conj(acc.v[j])) <
                           std::abs(acc.v[best] - std::conj(acc.v[j])))) {
        best = k;
      }
    }
    // A value whose mirror image is farther than the real axis is real.
    if (best >= 0 && std::abs(acc.v[best] - std::conj(acc.v[j])) <= acc.v[j].imag()) {
      acc.partner[j] = best;
      acc.partner[best] = j;
      acc.v[best] = std::conj(acc.v[j]);
    }
  }
  for (int j = 0; j < acc.n; ++j) {
    if (acc.partner[j] < 0) acc.v[j] = acc.v[j].real();
  }
}

// The number of roots of p in the disc |z - c| < rho by Pellet's test (k when the k-th term of
// the Taylor expansion at c outweighs all the others on the circle), -1 when no term does.
int roots_in_disc(const PolyD& p, cplx c, double rho) {
  cplx t[slots];
  taylor(p, c, t);
  double size[slots];
  double total = 0.0;
  for (int i = 0; i <= p.n; ++i) {
    size[i] = std::abs(t[i]) * std::pow(rho, i);
    total += size[i];
  }
  for (int k = 0; k <= p.n; ++k) {
    if (size[k] > total - size[k]) return k;
  }
  return -1;
}

// Whether no two values sit on one root: values closer than the sum of their radii (or
// equal) must have as many roots in a disc around them.
bool apart(const PolyD& p, const Values& acc) {
  for (int i = 0; i < acc.n; ++i) {
    for (int j = i + 1; j < acc.n; ++j) {
      const double d = std::abs(acc.v[i] - acc.v[j]);
      if (!(d <= acc.r[i] + acc.r[j]) || (acc.r[i] == 0.0 && acc.r[j] == 0.0)) continue;
      const cplx c = 0.5 * (acc.v[i] + acc.v[j]);
      const double rho = 2.0 * (0.5 * d + std::max(acc.r[i], acc.r[j]));
      int inside = 0;
      for (int k = 0; k < acc.n; ++k) inside += std::abs(acc.v[k] - c) < rho;
      const int count = roots_in_disc(p, c, rho);
      if (count >= 0 && count < inside) return false;
    }
  }
  return true;
}

// Radii that hold where values crowd (values that are not the roots as a whole): a disc that
// holds c values must hold c roots by Pellet's test, else its radius is the one for c roots
// (the c-th and higher Taylor terms), grown so three times at most, else the disc that holds
// every root: |v| + Fujiwara's bound 2 max |a_i / a_n|^(1 / (n - i)).
void enclose(const PolyD& p, Values& out, int k) {
  double bound = 0.0;
  for (int i = 0; i < p.n; ++i) {
    bound = std::max(bound, std::pow(std::abs(p.a[i] / p.a[p.n]), 1.0 / (p.n - i)));
  }
  for (int j = k; j < out.n; ++j) {
    for (int attempt = 0;; ++attempt) {
      int inside = 0;
      for (int i = 0; i < out.n; ++i) inside += std::abs(out.v[i] - out.v[j]) <= out.r[j];
      if (inside <= 1) break;
      if (roots_in_disc(p, out.v[j], out.r[j]) >= inside) break;
      if (attempt == 3) {
        out.r[j] = std::abs(out.v[j]) + 2.0 * bound;
        break;
      }
      out.r[j] = std::max(2.0 * out.r[j], certainty(p, out.v[j], inside));
    }
  }
}

// The groups of the values v[k..n-1] whose discs overlap: group[j] is the least index of j's
// group (j itself for a value at 0 below k).
void overlapping(const Values& out, int k, int* group) {
  for (int j = 0; j < out.n; ++j) group[j] = j;
  auto root = [&](int j) {
    while (group[j] != j) j = group[j];
    return j;
  };
  for (int i = k; i < out.n; ++i) {
    for (int j = k; j < i; ++j) {
      if (std::abs(out.v[i] - out.v[j]) <= out.r[i] + out.r[j]) {
        const int a = root(i), b = root(j);
        group[std::max(a, b)] = std::min(a, b);
      }
    }
  }
  for (int j = 0; j < out.n; ++j) group[j] = root(j);
}

// Whether the values v[k..n-1] with their radii account for every root of p but the k at 0:
// each group of values whose discs overlap holds as many roots as values (Pellet's test on
// the disc around the group), so none is missed.
bool accounted(const PolyD& p, const Values& out, int k) {
  int group[slots];
  overlapping(out, k, group);
  auto root = [&](int j) { return group[j]; };
  for (int g = k; g < out.n; ++g) {
    if (root(g) != g) continue;
    cplx centre = 0.0;
    int size = 0;
    for (int j = k; j < out.n; ++j) {
      if (root(j) == g) {
        centre += out.v[j];
        ++size;
      }
    }
    centre /= static_cast<double>(size);
    double rho = 0.0;
    for (int j = k; j < out.n; ++j) {
      if (root(j) == g) rho = std::max(rho, std::abs(out.v[j] - centre) + out.r[j]);
    }
    // Roots at 0 lie in a disc around 0 that holds the group's too.
    int zeros = 0;
    for (int j = 0; j < k; ++j) zeros += std::abs(centre) <= rho;
    if (!(rho > 0.0) || roots_in_disc(p, centre, rho) != size + zeros) return false;
  }
  return true;
}

// Values of Aberth's iteration that are the roots as a whole but for clusters, which it
// leaves as a cloud in the rounding: each group of m values whose discs overlap moved to the
// cluster's centroid, the root of p^(m-1) near its mean (Newton's iteration on the Taylor
// coefficient t_(m-1), whose derivative is m t_m), with the radius of an m-fold root there.
// True when Pellet's test then accounts for every root (accounted); the clusters are refined
// later at their centroids, where an exactly repeated root has coefficients that vanish.
bool settle_clusters(const PolyD& p, Values& out, int k) {
  const int n = out.n;
  if (p.real) {
    pair_up(out);
  } else {
    for (int j = 0; j < n; ++j) out.partner[j] = -1;
  }
  for (int j = k; j < n; ++j) out.r[j] = certainty(p, out.v[j]);
  enclose(p, out, k);
  int group[slots];
  overlapping(out, k, group);
  auto root = [&](int j) { return group[j]; };
  for (int g = k; g < n; ++g) {
    if (root(g) != g) continue;
    int m = 0;
    cplx z = 0.0;
    bool real = true;
    for (int j = k; j < n; ++j) {
      if (root(j) != g) continue;
      z += out.v[j];
      ++m;
      real = real && (out.partner[j] < 0 || root(out.partner[j]) == g);
    }
    if (m < 2) continue;
    z /= static_cast<double>(m);
    if (p.real && real) z = z.real();
    cplx t[slots];
    for (int it = 0; it < 20; ++it) {
      taylor(p, z, t);
      const cplx step = t[m - 1] / (static_cast<double>(m) * t[m]);
      if (!std::isfinite(std::abs(step))) return false;
      z -= step;
      if (std::abs(step) <= 4.0 * eps64 * std::abs(z)) break;
    }
    const double radius = certainty(p, z, m);
    for (int j = k; j < n; ++j) {
      if (root(j) != g) continue;
      out.v[j] = z;
      out.r[j] = radius;
    }
  }
  if (p.real) {
    // The groups below the real axis took the conjugates of their mirrors above it.
    for (int j = k; j < n; ++j) out.partner[j] = -1;
    pair_up(out);
  }
  return accounted(p, out, k);
}

// The roots of p in double with their radii: exact zeros for trailing coefficients that are
// exactly 0, the others as eigenvalues of the balanced companion matrix (where its QR
// iteration does not converge, the Newton polygon's starting values), polished.
void double_roots(const PolyD& p, Values& out) {
  const int n = p.n;
  out.n = n;
  // Trailing coefficients that may be 0 (exactly 0, or within their bound of it: a bound far
  // below the smallest normal double, of terms left out of an exact sum) give roots at 0,
  // within twice the largest ((|a_i| + delta_i) / |a_k|)^(1 / (k - i)).
  int k = 0;
  while (k < n && std::abs(p.a[k]) <= p.delta[k]) {
    out.v[k] = 0.0;
    ++k;
  }
  double zero_radius = 0.0;
  for (int i = 0; i < k; ++i) {
    const double size = std::abs(p.a[i]) + p.delta[i];
    if (size > 0.0) {
      zero_radius = std::max(zero_radius, 2.0 * std::pow(size / std::abs(p.a[k]), 1.0 / (k - i)));
    }
  }
  const int m = n - k;
  if (m == 1) {
    out.v[k] = -p.a[k] / p.a[k + 1];
  } else if (m >= 2) {
    if (p.real) {
      MatD C = MatD::Zero(m, m);
      for (int j = 0; j < m; ++j) C(0, j) = -(p.a[n - 1 - j] / p.a[n]).real();
      for (int i = 1; i < m; ++i) C(i, i - 1) = 1.0;
      balance_matrix(C);
      const Eigen::EigenSolver<MatD> es(C, false);
      for (int j = 0; j < m; ++j) out.v[k + j] = es.eigenvalues()(j);
      if (es.info() != Eigen::Success) polygon_starts(p, k, out.v);
    } else {
      MatC C = MatC::Zero(m, m);
      for (int j = 0; j < m; ++j) C(0, j) = -p.a[n - 1 - j] / p.a[n];
      for (int i = 1; i < m; ++i) C(i, i - 1) = 1.0;
      balance_matrix(C);
      const Eigen::ComplexEigenSolver<MatC> es(C, false);
      for (int j = 0; j < m; ++j) out.v[k + j] = es.eigenvalues()(j);
      if (es.info() != Eigen::Success) polygon_starts(p, k, out.v);
    }
  }
  // Aberth's iteration from the QR values, else from the Newton polygon's starts; where
  // neither keeps them the roots of p as a whole (two values on one root), the QR values
  // polished one by one.
  cplx start[slots];
  for (int j = 0; j < n; ++j) start[j] = out.v[j];
  auto holds = [&]() {
    if (!consistent(p, out.v)) return false;
    for (int j = 0; j < n; ++j) out.r[j] = j < k ? zero_radius : certainty(p, out.v[j]);
    return apart(p, out);
  };
  aberth(p, out.v, k, n);
  bool kept = holds();
  if (!kept) {
    // Coefficients that span a wide range can leave the QR values of the small roots in the
    // rounding of the large ones: Aberth's iteration from the Newton polygon's circles.
    polygon_starts(p, k, out.v);
    aberth(p, out.v, k, n);
    kept = holds();
    if (!kept) {
      Values settled = out;
      for (int j = 0; j < n; ++j) settled.r[j] = j < k ? zero_radius : 0.0;
      if (settle_clusters(p, settled, k)) {
        out = settled;
        return;
      }
    }
  }
  if (!kept) {
    for (int j = 0; j < n; ++j) out.v[j] = start[j];
  }
  if (p.real) {
    pair_up(out);
  } else {
    for (int j = 0; j < n; ++j) out.partner[j] = -1;
  }
  if (!kept) {
    for (int j = k; j < n; ++j) {
      if (out.partner[j] >= 0 && out.v[j].imag() < 0.0) continue;  // the conjugate of another
      double nearest = inf;
      for (int i = 0; i < n; ++i) {
        if (i != j) nearest = std::min(nearest, std::abs(out.v[i] - out.v[j]));
      }
      out.v[j] = polish(p, out.v[j], nearest);
      if (p.real && out.partner[j] < 0) out.v[j] = out.v[j].real();
      if (out.partner[j] >= 0) out.v[out.partner[j]] = std::conj(out.v[j]);
    }
  }
  for (int j = 0; j < n; ++j) out.r[j] = j < k ? zero_radius : certainty(p, out.v[j]);
  if (!kept) enclose(p, out, k);
}

// [SECTION] Accurate values with their radii

// The exact polynomial behind a list of values: real coefficients a[0..n] as exact sums.
struct ExactPoly {
  int n = 0;
  Exact a[slots];
};

PolyD rounded(const ExactPoly& E) {
  PolyD p;
  p.n = E.n;
  for (int i = 0; i <= E.n; ++i) {
    double v = 0.0;
    detail::exact_round(E.a[i], v, p.delta[i]);
    p.a[i] = v;
  }
  return p;
}

// x rounded to 26 bits: a centre whose powers keep the exact sums short.
double short_double(double x) {
  if (x == 0.0 || !std::isfinite(x)) return 0.0;
  const int e = std::ilogb(x);
  return std::ldexp(std::round(std::ldexp(x, 25 - e)), e - 25);
}

// Groups of values (union-find roots in group[]): values whose discs of certainty overlap,
// among those flagged; a group that holds a real value or both of a pair is closed under
// conjugation (joined with its members' partners).
void group_values(const Values& acc, const bool* flagged, int* group) {
  auto root = [&](int j) {
    while (group[j] != j) j = group[j];
    return j;
  };
  auto join = [&](int i, int j) { group[root(i)] = root(j); };
  for (int j = 0; j < acc.n; ++j) group[j] = j;
  for (int i = 0; i < acc.n; ++i) {
    for (int j = 0; j < acc.n; ++j) {
      if (i != j && (flagged[i] || flagged[j]) && flagged[i] == flagged[j] &&
          std::abs(acc.v[i] - acc.v[j]) <= acc.r[i] + acc.r[j]) {
        join(i, j);
      }
    }
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (int j = 0; j < acc.n; ++j) {
      if (!flagged[j]) continue;
      bool closed = acc.partner[j] < 0;
      for (int i = 0; i < acc.n && !closed; ++i) {
        closed = root(i) == root(j) && (acc.partner[i] < 0 || root(acc.partner[i]) == root(j));
      }
      if (closed) {
        for (int i = 0; i < acc.n; ++i) {
          if (root(i) == root(j) && acc.partner[i] >= 0) join(acc.partner[i], j);
        }
      }
    }
  }
  for (int j = 0; j < acc.n; ++j) group[j] = root(j);
}

// Whether the group g holds a real value or both of a pair (else its mirror is another group).
bool self_conjugate(const Values& acc, const int* group, int g) {
  for (int j = 0; j < acc.n; ++j) {
    if (group[j] == g && (acc.partner[j] < 0 || group[acc.partner[j]] == g)) return true;
  }
  return false;
}

// Replaces the members of group g by the roots of E nearest its centre, found in the exact
// Taylor coefficients there. False (nothing changed) when they could not be formed or do not
// lie where the group does.
bool refine_group(const ExactPoly& E, Values& acc, const int* group, int g) {
  int members[slots];
  int m = 0;
  cplx sum = 0.0;
  double reach = 0.0;
  for (int j = 0; j < acc.n; ++j) {
    if (group[j] == g) {
      members[m++] = j;
      sum += acc.v[j];
    }
  }
  const bool real = self_conjugate(acc, group, g);
  cplx centre = sum / static_cast<double>(m);
  for (int i = 0; i < m; ++i) {
    reach = std::max(reach, std::abs(acc.v[members[i]] - centre) + acc.r[members[i]]);
  }
  if (!std::isfinite(reach)) return false;  // its disc would take in every value
  // Every other value in the group's disc is a member too: the roots nearest the centre are
  // as many as the values there.
  if (!real) {
    for (int j = 0; j < acc.n; ++j) {
      if (group[j] != g && acc.v[j].imag() > 0.0 && std::abs(acc.v[j] - centre) <= reach)
        return false;
    }
  } else {
    for (int j = 0; j < acc.n; ++j) {
      if (group[j] != g && std::abs(acc.v[j] - centre) <= reach && m < acc.n) {
        if (acc.partner[j] >= 0) {
          bool partner_in = false;
          for (int i = 0; i < m; ++i) partner_in = partner_in || members[i] == acc.partner[j];
          if (!partner_in) members[m++] = acc.partner[j];
        }
        bool in = false;
        for (int i = 0; i < m; ++i) in = in || members[i] == j;
        if (!in) members[m++] = j;
      }
    }
  }
  centre = {short_double(centre.real()), real ? 0.0 : short_double(centre.imag())};
  Exact tr[slots], ti[slots];
  if (!detail::exact_shift(E.a, E.n, centre.real(), centre.imag(), tr, ti)) return false;
  PolyD p;
  p.n = E.n;
  p.real = real;
  for (int i = 0; i <= E.n; ++i) {
    double x = 0.0, y = 0.0, bx = 0.0, by = 0.0;
    detail::exact_round(tr[i], x, bx);
    detail::exact_round(ti[i], y, by);
    p.a[i] = {x, y};
    p.delta[i] = bx + by;
  }
  Values h;
  double_roots(p, h);
  // The m roots nearest the centre, as a real problem's come: a pair never split.
  int order[slots];
  for (int j = 0; j < h.n; ++j) {
    // Insertion by |h|, ties by index.
    int at = j;
    while (at > 0 && std::abs(h.v[order[at - 1]]) > std::abs(h.v[j])) {
      order[at] = order[at - 1];
      --at;
    }
    order[at] = j;
  }
  int taken[slots];
  bool used[slots] = {};
  int count = 0;
  for (int q = 0; q < h.n && count < m; ++q) {
    const int j = order[q];
    if (used[j]) continue;  // taken with its partner
    const int mate = h.partner[j];
    if (mate >= 0 && count + 2 > m) return false;  // the group would split a pair
    taken[count++] = j;
    used[j] = true;
    if (mate >= 0) {
      taken[count++] = mate;
      used[mate] = true;
    }
  }
  if (count != m) return false;
  for (int i = 0; i < m; ++i) {
    if (!(std::abs(h.v[taken[i]]) <= 2.0 * reach + std::abs(acc.v[members[i]] - centre))) {
      return false;
    }
  }
  // The new values into the members' places; a real group keeps the pairs adjacent in the
  // partner table, a complex one gives its mirror group the conjugates.
  int old_partner[slots];
  for (int i = 0; i < m; ++i) old_partner[i] = acc.partner[members[i]];
  for (int i = 0; i < m; ++i) {
    const int j = members[i];
    acc.v[j] = centre + h.v[taken[i]];
    acc.r[j] = h.r[taken[i]];
  }
  if (real) {
    for (int i = 0; i < m; ++i) acc.partner[members[i]] = -1;
    for (int i = 0; i < m; ++i) {
      const int hp = h.partner[taken[i]];
      if (hp < 0) {
        acc.v[members[i]] = acc.v[members[i]].real();
        continue;
      }
      for (int k = 0; k < m; ++k) {
        if (taken[k] == hp) {
          acc.partner[members[i]] = members[k];
          acc.v[members[k]] = std::conj(acc.v[members[i]]);
        }
      }
    }
  } else {
    for (int i = 0; i < m; ++i) {
      if (old_partner[i] >= 0) {
        acc.v[old_partner[i]] = std::conj(acc.v[members[i]]);
        acc.r[old_partner[i]] = acc.r[members[i]];
      }
    }
  }
  return true;
}

// The largest magnitude of the values, at least floor: the scale of the list.
double scale_of(const Values& acc, double floor) {
  double s = floor;
  for (int j = 0; j < acc.n; ++j) s = std::max(s, std::abs(acc.v[j]));
  return s;
}

// The radius below which a value is refined further (a quarter of a unit of eps32 of the
// scale, so that the value rounded to 32-bit is off by at most one unit), and the radius up
// to which it is determined to the tolerance.
double refine_goal(double scale) { return eps32 / 4.0 * scale; }
double determined_goal(double scale) { return result_tolerance / 16.0 * scale; }

// The radius a value needs: strict, to be shown (refine_goal), else to judge shown values
// (determined_goal).
double goal_of(double scale, bool strict) {
  return strict ? refine_goal(scale) : determined_goal(scale);
}

// The radius value v needs: the goal, and small enough to tell its side of the unit circle
// (unit: the circle's radius in the problem's units) unless it lies within circle_margin of
// it.
double need(cplx v, double goal, double unit) {
  const double off = std::fabs(std::abs(v) - unit);
  return std::min(goal, std::max(off, circle_margin * unit) / 2.0);
}

// Every group of values whose radii exceed what they need refined in the exact Taylor
// coefficients of E at its centre, three passes at most.
void refine_values(const ExactPoly& E, double floor, bool strict, Values& acc) {
  for (int pass = 0; pass < 3; ++pass) {
    const double goal = goal_of(scale_of(acc, floor), strict);
    bool flagged[slots];
    bool any = false;
    for (int j = 0; j < acc.n; ++j) {
      flagged[j] = !(acc.r[j] <= need(acc.v[j], goal, floor));
      any = any || flagged[j];
    }
    if (!any) break;
    int group[slots];
    group_values(acc, flagged, group);
    bool done[slots] = {};
    for (int j = 0; j < acc.n; ++j) {
      const int g = group[j];
      if (!flagged[j] || done[g]) continue;
      done[g] = true;
      // A group below the real axis is the mirror of one above it, refined with it.
      if (!self_conjugate(acc, group, g) && acc.v[j].imag() < 0.0) continue;
      refine_group(E, acc, group, g);
    }
  }
}

// The roots of E with their radii: in double, then every group of roots whose radii exceed
// the goal refined in the exact Taylor coefficients at its centre (twice more at most, for a
// cluster within a cluster). floor: the least scale of the list.
void exact_poly_values(const ExactPoly& E, double floor, bool strict, Values& acc) {
  double_roots(rounded(E), acc);
  refine_values(E, floor, strict, acc);
}

// The problem of a list of shown values.
struct Problem {
  bool matrix = false;
  int n = 0;
  ExactPoly poly;  // the polynomial's exact coefficients (not a matrix)
  MatD B;          // the matrix, balanced
  MatD low;        // the rounding of its elements to double (zero for a stored matrix)
  bool has_low = false;
};

// Eigenvalues of the balanced matrix by the QR iteration, with radii from their condition
// numbers (the right eigenvectors and the rows of their inverse): 32 n eps64 ||B|| times the
// condition, which covers the iteration's backward error and the rounding of the elements.
// A radius that reaches a quarter of the distance to another value, where the first-order
// bound no longer holds, is infinite.
bool qr_values(const Problem& P, Values& acc) {
  const int n = P.n;
  acc.n = n;
  const Eigen::EigenSolver<MatD> es(P.B, true);
  if (es.info() != Eigen::Success) return false;
  const MatC V = es.eigenvectors();
  const Eigen::PartialPivLU<MatC> lu(V);
  const MatC W = lu.inverse();
  const double norm = P.B.norm();
  const double level = 32.0 * n * eps64 * norm;
  // Bauer and Fike: every value of the perturbed matrix within the condition of the
  // eigenvectors times the perturbation of a computed one (a bound also for a multiple value
  // of a normal matrix).
  double bauer_fike = V.norm() * W.norm() * level;
  if (!std::isfinite(bauer_fike)) bauer_fike = inf;
  for (int j = 0; j < n; ++j) {
    acc.v[j] = es.eigenvalues()(j);
    const double condition = V.col(j).norm() * W.row(j).norm();
    acc.r[j] = level * condition;
    if (!std::isfinite(acc.r[j])) acc.r[j] = inf;
  }
  pair_up(acc);
  // Where the first-order bound fails (the disc reaches a quarter of the way to another
  // value), the Bauer-Fike disc, or the radius of an n-fold defective value at the same
  // perturbation, (32 n eps64)^(1/n) ||B||, whichever is smaller.
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      if (i != j && !(4.0 * acc.r[j] < std::abs(acc.v[i] - acc.v[j]))) {
        acc.r[j] = std::min(bauer_fike, std::pow(32.0 * n * eps64, 1.0 / n) * norm);
      }
    }
  }
  return true;
}

// The accurate eigenvalues: those of the QR iteration where their radii fix them, else the
// roots of the exactly formed det(zI - B) (B scaled by a power of 2 to a largest element in
// [1, 2)); the QR values with their radii when it cannot be formed.
bool matrix_values(const Problem& P, bool strict, Values& acc) {
  const int n = P.n;
  const double top = P.B.cwiseAbs().maxCoeff();
  if (!(top > 0.0)) {  // the zero matrix: every value is exactly 0
    acc.n = n;
    for (int j = 0; j < n; ++j) {
      acc.v[j] = 0.0;
      acc.r[j] = 0.0;
      acc.partner[j] = -1;
    }
    return true;
  }
  // Where the QR iteration does not converge, the exact polynomial alone.
  const bool qr = qr_values(P, acc);
  if (qr) {
    const double goal = goal_of(scale_of(acc, 1.0), strict);
    bool fixed = true;
    for (int j = 0; j < n; ++j) fixed = fixed && acc.r[j] <= need(acc.v[j], goal, 1.0);
    if (fixed) return true;
  }
  const int e = std::ilogb(top);
  const double down = std::ldexp(1.0, -e);
  const MatD S = P.B * down;
  const MatD L = P.low * down;
  ExactPoly E;
  E.n = n;
  if (!detail::exact_characteristic(S, P.has_low ? &L : nullptr, n, E.a)) return qr;
  Values roots;
  exact_poly_values(E, down, strict, roots);
  const double up = std::ldexp(1.0, e);
  for (int j = 0; j < n; ++j) {
    roots.v[j] *= up;
    roots.r[j] *= up;
  }
  acc = roots;
  return true;
}

// [SECTION] Judging and layout

// -1 inside the unit circle, +1 outside, 0 on it: too near it to tell (within r) or within
// circle_margin of it.
int side_of(cplx z, double r) {
  const double m = std::abs(z);
  const double off = std::max(r, circle_margin);
  if (m + off < 1.0) return -1;
  if (m - off > 1.0) return 1;
  return 0;
}

// The side of the 32-bit value x + j y, exactly: the squares of 32-bit reals are doubles, and
// their sum rounds to 1 only when the error of the rounding decides.
int side_of_float(float x, float y) {
  double s = 0.0, e = 0.0;
  detail::two_sum(static_cast<double>(x) * x, static_cast<double>(y) * y, s, e);
  if (s != 1.0) return s < 1.0 ? -1 : 1;
  return e < 0.0 ? -1 : e > 0.0 ? 1 : 0;
}

// A 32-bit value as the screens and vlmcalc print it: rounded to seven significant digits.
long double printed(float v) {
  if (v == 0.0f) return 0.0L;
  char text[32];
  std::snprintf(text, sizeof text, "%.6e", static_cast<double>(v));
  return std::strtold(text, nullptr);
}

// Whether x + j y reads as lying on side want (-1 inside, +1 outside, 0: either) of the unit
// circle, in its 32-bit value and in its printed digits; on the circle counts too when the
// value lies within circle_band of it (near: the digits cannot say more). Beyond 2E-6 of the
// circle the digits (within 5E-7 of each part) lie on the value's side; nearer, digits on the
// circle within the rounding of long double count as on it.
bool reads_on_side(float x, float y, int want, bool near) {
  if (want == 0) return true;
  auto fits = [&](int side) { return side == want || (near && side == 0); };
  if (!fits(side_of_float(x, y))) return false;
  const double m = std::hypot(static_cast<double>(x), static_cast<double>(y));
  if (std::fabs(m - 1.0) > 2E-6) return true;
  const long double px = printed(x), py = printed(y);
  const long double d = px * px + py * py - 1.0L;
  return fits(d < -1E-17L ? -1 : d > 1E-17L ? 1 : 0);
}
bool near_circle(cplx z) { return std::fabs(std::abs(z) - 1.0) < circle_band; }

cplx shown(const Vector& re, const Vector& im, int k) { return {re[k], im[k]}; }

// Whether shown value k may stand for accurate value j: within the tolerance of the scale
// (allowing for the accurate value's own radius) and not across the unit circle.
bool admissible(const Values& acc, int j, const Vector& re, const Vector& im, int k, double limit) {
  if (!std::isfinite(re[k]) || !std::isfinite(im[k])) return false;
  if (!(std::abs(shown(re, im, k) - acc.v[j]) + acc.r[j] <= limit)) return false;
  return reads_on_side(re[k], im[k], side_of(acc.v[j], acc.r[j]), near_circle(acc.v[j]));
}

// A one-to-one matching of the shown values to the accurate ones by admissible pairs
// (augmenting paths); slot[j] is the shown index of accurate j. False when there is none.
bool admissible_matching(const Values& acc, const Vector& re, const Vector& im, double limit,
                         int* slot) {
  const int n = acc.n;
  bool ok[slots][slots] = {};
  for (int j = 0; j < n; ++j) {
    for (int k = 1; k <= n; ++k) ok[j][k] = admissible(acc, j, re, im, k, limit);
  }
  int owner[slots];  // owner[k]: accurate value matched to shown k, -1 none
  for (int k = 0; k <= n; ++k) owner[k] = -1;
  for (int j = 0; j < n; ++j) {
    // Depth-first search for an augmenting path from j, without recursion.
    bool seen[slots] = {};
    int from[slots];  // the shown place through which an accurate value was reached
    int stack[slots];
    int top = 0;
    stack[top++] = j;
    int found = -1;
    int reached_by[slots];
    for (int i = 0; i < slots; ++i) reached_by[i] = -1;
    while (top > 0 && found < 0) {
      const int u = stack[--top];
      for (int k = 1; k <= n && found < 0; ++k) {
        if (!ok[u][k] || seen[k]) continue;
        seen[k] = true;
        reached_by[k] = u;
        if (owner[k] < 0) {
          found = k;
        } else {
          from[owner[k]] = k;
          stack[top++] = owner[k];
        }
      }
    }
    if (found < 0) return false;
    // Flip the path back to j.
    int k = found;
    for (;;) {
      const int u = reached_by[k];
      const int previous = u == j ? -1 : from[u];
      owner[k] = u;
      if (previous < 0) break;
      k = previous;
    }
  }
  for (int k = 1; k <= n; ++k) slot[owner[k]] = k;
  return true;
}

// The real factors the roots screen forms from shown roots (real_root_factor), judged
// against the same factors of the accurate values matched to them: each coefficient within
// the tolerance of the largest of the list (at least 1), allowing for the radii.
bool factors_agree(const Values& acc, const int* slot, const Vector& re, const Vector& im) {
  const int n = acc.n;
  int of_slot[slots];
  for (int j = 0; j < n; ++j) of_slot[slot[j]] = j;
  struct Row {
    double b, c, want_b, want_c, slack;
  };
  std::array<Row, slots> rows;
  int count = 0;
  double scale = 1.0;
  for (int k = 1; k <= n;) {
    float b = 0.0f, c = 0.0f;
    const bool pair = real_root_factor(re[k], im[k], b, c);
    const int j = of_slot[k];
    if (!pair || k + 1 > n) {
      rows[count++] = {b, 0.0, acc.v[j].real(), 0.0, acc.r[j]};
      k += 1;
    } else {
      const int i = of_slot[k + 1];
      const cplx u = acc.v[j], v = acc.v[i];
      rows[count++] = {b, c, (u + v).real(), (u * v).real(),
                       acc.r[j] + acc.r[i] + std::abs(u) * acc.r[i] + std::abs(v) * acc.r[j]};
      k += 2;
    }
    const Row& r = rows[count - 1];
    scale = std::max({scale, std::fabs(r.want_b), std::fabs(r.want_c)});
  }
  const double limit = result_tolerance * scale;
  float fits = 0.0f;
  for (int i = 0; i < count; ++i) {
    const Row& r = rows[i];
    // A coefficient beyond the largest real is right as infinite, and only so.
    const bool b_beyond = !detail::to_float(r.want_b, fits);
    const bool c_beyond = !detail::to_float(r.want_c, fits);
    if (b_beyond ? std::isfinite(r.b) : !(std::fabs(r.b - r.want_b) + r.slack <= limit)) {
      return false;
    }
    if (c_beyond ? std::isfinite(r.c) : !(std::fabs(r.c - r.want_c) + r.slack <= limit)) {
      return false;
    }
  }
  return true;
}

// One to one, nearest pairs first: slot[j] is the displayed index (1..n) of accurate j (for
// the places of accurate values that replace shown ones).
void nearest_matching(const Values& acc, const Vector& re, const Vector& im, int* slot) {
  const int n = acc.n;
  struct Pair {
    double distance;
    int j, k;
  };
  std::array<Pair, slots * slots> pairs;
  int count = 0;
  for (int j = 0; j < n; ++j) {
    for (int k = 1; k <= n; ++k) {
      double d = std::abs(acc.v[j] - shown(re, im, k));
      if (!std::isfinite(d)) d = inf;
      pairs[count++] = {d, j, k};
    }
  }
  // A total order (std::sort allocates nothing, unlike std::stable_sort).
  std::sort(pairs.begin(), pairs.begin() + count, [](const Pair& x, const Pair& y) {
    if (x.distance != y.distance) return x.distance < y.distance;
    return x.j != y.j ? x.j < y.j : x.k < y.k;
  });
  bool used_j[slots] = {};
  bool used_k[slots] = {};
  for (int i = 0; i < count; ++i) {
    const Pair& p = pairs[i];
    if (!used_j[p.j] && !used_k[p.k]) {
      used_j[p.j] = used_k[p.k] = true;
      slot[p.j] = p.k;
    }
  }
}

// z rounded to 32-bit on the side of the unit circle it lies on (side -1 or +1; 0 leaves the
// rounding as it is), in its 32-bit value and in its printed digits (reads_on_side): last
// units moved towards 0 or away from it while either crosses (24 units at most, 3E-6 of a
// value near the circle).
bool round_on_side(cplx z, int side, float& x, float& y) {
  if (!detail::to_float(z.real(), x) || !detail::to_float(z.imag(), y)) return false;
  const bool near = near_circle(z);
  for (int step = 0; step < 24 && !reads_on_side(x, y, side, near); ++step) {
    const float to_x = side < 0 ? 0.0f : std::copysign(INFINITY, x);
    const float to_y = side < 0 ? 0.0f : std::copysign(INFINITY, y);
    if (x != 0.0f || side > 0) x = std::nextafter(x, to_x);
    if (y != 0.0f) y = std::nextafter(y, to_y);
  }
  return std::isfinite(x) && std::isfinite(y);
}

// The accurate values rounded to 32-bit into re/im (1-based): each value goes where the
// displayed value it matched stood, complex pairs in adjacent places with the displayed
// orientation (else +y at the higher index), im exactly 0 for a real value. Places whose
// matches do not form such a layout are filled in the order of their displayed indices.
// Returns false, writing nothing, when a value does not fit in a 32-bit real.
bool lay_out(const Values& acc, const int* slot, Vector& re, Vector& im, int& changed) {
  const int n = acc.n;
  struct Unit {
    double key;
    int low, first, second;  // second < 0 for a real value
  };
  std::array<Unit, slots> units;
  int count = 0;
  for (int j = 0; j < n; ++j) {
    const int p = acc.partner[j];
    if (p < 0) {
      units[count++] = {static_cast<double>(slot[j]), slot[j], j, -1};
    } else if (acc.v[j].imag() > 0.0) {
      units[count++] = {(slot[j] + slot[p]) / 2.0, std::min(slot[j], slot[p]), j, p};
    }
  }
  std::sort(units.begin(), units.begin() + count, [](const Unit& x, const Unit& y) {
    return x.key != y.key ? x.key < y.key : x.low < y.low;
  });
  Vector out_re{};
  Vector out_im{};
  int place = 1;
  for (int u = 0; u < count; ++u) {
    const int j = units[u].first;
    const cplx v = units[u].second < 0 ? cplx(acc.v[j].real(), 0.0) : acc.v[j];
    float x = 0.0f;
    float y = 0.0f;
    // A pair whose imaginary part lies within its radius may be two real values: shown so.
    const double y_shown = std::fabs(v.imag()) <= acc.r[j] ? 0.0 : std::fabs(v.imag());
    if (!round_on_side({v.real(), y_shown}, side_of(v, acc.r[j]), x, y)) return false;
    x = x + 0.0f;
    y = y + 0.0f;
    if (units[u].second < 0) {
      out_re[place] = x;
      out_im[place] = 0.0f;
      place += 1;
    } else {
      // Keep the orientation of a shown pair that stood in these two places.
      const bool flip =
          re[place] == re[place + 1] && im[place] > 0.0f && im[place + 1] == -im[place];
      out_re[place] = x;
      out_re[place + 1] = x;
      out_im[place + 1] = flip ? -y : y;
      out_im[place] = flip ? y : -y;
      out_im[place] = out_im[place] + 0.0f;
      out_im[place + 1] = out_im[place + 1] + 0.0f;
      place += 2;
    }
  }
  changed = 0;
  for (int k = 1; k <= n; ++k) {
    if (out_re[k] != re[k] || out_im[k] != im[k] ||
        std::signbit(out_re[k]) != std::signbit(re[k])) {
      changed |= 1 << k;
    }
    re[k] = out_re[k];
    im[k] = out_im[k];
  }
  return true;
}

// Values that the reference does not determine to the tolerance are replaced by the mean of
// their group (real for a group closed under conjugation), with the group's spread (the
// largest distance of a member's disc of certainty from the mean) as their radius. Returns
// the largest spread, 0 when every value is determined.
double merge_undetermined(Values& acc, double scale) {
  const double goal = determined_goal(scale);
  bool flagged[slots];
  bool any = false;
  for (int j = 0; j < acc.n; ++j) {
    flagged[j] = !(acc.r[j] <= goal);
    any = any || flagged[j];
  }
  if (!any) return 0.0;
  int group[slots];
  group_values(acc, flagged, group);
  double largest = 0.0;
  for (int g = 0; g < acc.n; ++g) {
    cplx sum = 0.0;
    int m = 0;
    for (int j = 0; j < acc.n; ++j) {
      if (group[j] == g && flagged[j]) {
        sum += acc.v[j];
        ++m;
      }
    }
    if (m == 0) continue;
    const bool real = self_conjugate(acc, group, g);
    cplx mean = sum / static_cast<double>(m);
    if (real) mean = mean.real();
    double spread = 0.0;
    for (int j = 0; j < acc.n; ++j) {
      if (group[j] == g) spread = std::max(spread, std::abs(acc.v[j] - mean) + acc.r[j]);
    }
    if (!std::isfinite(spread)) spread = inf;
    largest = std::max(largest, spread);
    for (int j = 0; j < acc.n; ++j) {
      if (group[j] != g) continue;
      acc.v[j] = mean;
      acc.r[j] = spread;
      if (real) acc.partner[j] = -1;
    }
  }
  // The members of a group closed under conjugation are now real (its mean); the mirror of a
  // complex group took the conjugate mean, partners as they were.
  return largest;
}

// How far a relative change of eps32 in the data may move the least well determined value:
// for a polynomial the Taylor estimate at each accurate root, for a matrix eps32 ||B|| times
// the condition (from the radius of the QR iteration).
double data_spread(const Problem& P, const Values& acc) {
  double spread = 0.0;
  if (!P.matrix) {
    const PolyD p = rounded(P.poly);
    PolyD q = p;
    for (int i = 0; i <= q.n; ++i) q.delta[i] = 0.0;
    for (int j = 0; j < acc.n; ++j) {
      spread = std::max(spread, radius_at(q, acc.v[j], weight_at(q, acc.v[j], eps32)));
    }
  } else {
    for (int j = 0; j < acc.n; ++j) {
      spread = std::max(spread, acc.r[j] * eps32 / (32.0 * acc.n * eps64));
    }
  }
  return spread;
}

// The accurate values of the problem to the goal (strict: to be shown).
// False only when neither the QR iteration nor the exact polynomial gives values (a matrix
// whose exact sums need more than exact_parts parts, not seen in practice).
bool values_of(const Problem& P, bool strict, Values& acc) {
  if (P.matrix) return matrix_values(P, strict, acc);
  exact_poly_values(P.poly, 1.0, strict, acc);
  return true;
}

CheckResult check_values(const Problem& P, Vector& re, Vector& im, bool factors) {
  CheckResult result{};
  Values acc;
  if (!values_of(P, false, acc)) {
    // Nothing can be judged.
    result.verdict = check_fine;
    result.score = std::numeric_limits<double>::quiet_NaN();
    return result;
  }
  double scale = scale_of(acc, 1.0);
  result.spread = data_spread(P, acc);
  // The largest distance of a shown value from the accurate one nearest it, over the scale.
  int slot[slots];
  nearest_matching(acc, re, im, slot);
  double worst = 0.0;
  for (int j = 0; j < acc.n; ++j) {
    const double d = std::abs(shown(re, im, slot[j]) - acc.v[j]);
    worst = std::max(worst, std::isfinite(d) ? d / scale : inf);
  }
  result.score = worst;
  int fit[slots];
  // The factors are compared by the nearest pairing: within the tolerance of a large scale
  // many pairings of the values agree.
  if (admissible_matching(acc, re, im, result_tolerance * scale, fit) &&
      (!factors || factors_agree(acc, slot, re, im))) {
    result.verdict = check_fine;
    return result;
  }
  // The values to show: to a quarter of a unit in their last place where the reference can.
  bool coarse = false;
  for (int j = 0; j < acc.n; ++j) coarse = coarse || !(acc.r[j] <= refine_goal(scale));
  if (coarse) {
    Values strict;
    if (values_of(P, true, strict)) {
      acc = strict;
      scale = scale_of(acc, 1.0);
      nearest_matching(acc, re, im, slot);
    }
  }
  const double spread = merge_undetermined(acc, scale);
  if (!lay_out(acc, slot, re, im, result.changed)) {
    result.verdict = check_overflow;
    return result;
  }
  if (spread > 0.0) {
    result.verdict = check_uncertain;
    result.spread = spread;
  } else {
    result.verdict = check_recomputed;
  }
  return result;
}

// The stored matrix A (plus low, the rounding of elements that are not doubles) balanced.
CheckResult check_matrix(const MatD& A, const MatD& low, bool has_low, int n, Vector& re,
                         Vector& im) {
  Problem P;
  P.matrix = true;
  P.n = n;
  P.B = A;
  P.low = low;
  P.has_low = has_low;
  // The balancing's powers of 2, applied to low as well, change no eigenvalue.
  const MatD before = P.B;
  balance_matrix(P.B);
  if (has_low) {
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        if (before(i, j) != 0.0) P.low(i, j) *= P.B(i, j) / before(i, j);
      }
    }
  }
  return check_values(P, re, im, false);
}

}  // namespace

bool real_root_factor(float re, float im, float& b, float& c) {
  if (im == 0.0f) {
    b = re;
    c = 0.0f;
    return false;
  }
  const float r = std::sqrt(im * im + re * re);
  b = re * 2.0f;
  c = r * r;
  // Where the 32-bit formula overflows on the way, the value in double (infinite only when the
  // factor itself lies beyond the largest real).
  if (!std::isfinite(c)) {
    c = static_cast<float>(static_cast<double>(re) * re + static_cast<double>(im) * im);
  }
  return true;
}

CheckResult check_roots(const Poly& a, int n, Vector& re, Vector& im) {
  CheckResult result{};
  if (n < 1 || n > max_order || !detail::finite_poly(a, n) || a[n] == 0.0f) {
    result.verdict = check_bad_input;
    return result;
  }
  Problem P;
  P.n = n;
  P.poly.n = n;
  for (int i = 0; i <= n; ++i) P.poly.a[i] = detail::exact_of(a[i]);
  return check_values(P, re, im, true);
}

CheckResult check_loop_poles(const Poly& num, const Poly& den, int N, float K, Vector& re,
                             Vector& im) {
  CheckResult result{};
  if (N < 1 || N > max_order || !detail::finite_poly(num, N) || !detail::finite_poly(den, N) ||
      !std::isfinite(K)) {
    result.verdict = check_bad_input;
    return result;
  }
  Problem P;
  P.n = N;
  P.poly.n = N;
  for (int i = 0; i <= N; ++i) {
    // den + K num exactly: the product of two 32-bit reals is a double.
    P.poly.a[i] = detail::exact_of(den[i]);
    detail::exact_add(P.poly.a[i], detail::exact_of(static_cast<double>(num[i]) * K));
  }
  double lead = 0.0, bound = 0.0;
  detail::exact_round(P.poly.a[N], lead, bound);
  if (lead == 0.0) {
    result.verdict = check_bad_input;
    return result;
  }
  return check_values(P, re, im, false);
}

CheckResult check_eigenvalues(const Matrix& A, int n, Vector& re, Vector& im) {
  CheckResult result{};
  if (n < 1 || n > max_order || !detail::finite_matrix(A, n)) {
    result.verdict = check_bad_input;
    return result;
  }
  return check_matrix(detail::to_double(A, n), MatD::Zero(n, n), false, n, re, im);
}

CheckResult check_closed_loop_poles(const Matrix& A, const Vector& b, const Vector& g, int n,
                                    Vector& re, Vector& im) {
  CheckResult result{};
  if (n < 1 || n > max_order || !detail::finite_matrix(A, n) || !detail::finite_vector(b, n) ||
      !detail::finite_vector(g, n)) {
    result.verdict = check_bad_input;
    return result;
  }
  // A(i,j) - b(i) g(j) as the double hi and the rest low: the product is a double, and the
  // difference's rounding error is exact (two-sum).
  MatD hi(n, n), low(n, n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      detail::two_sum(A[i + 1][j + 1], -static_cast<double>(b[i + 1]) * g[j + 1], hi(i, j),
                      low(i, j));
    }
  }
  if (!hi.allFinite()) {
    result.verdict = check_bad_input;
    return result;
  }
  return check_matrix(hi, low, true, n, re, im);
}

}  // namespace numeric
