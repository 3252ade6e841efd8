// accuracy_values.cpp - check_roots and check_eigenvalues: displayed 32-bit roots or
// eigenvalues judged by their backward error, against accurate values computed in double
// (eigenvalues of the balanced companion matrix or of the balanced matrix by Eigen's
// Hessenberg QR; Newton polishing on the typed coefficients for roots); where they fail, the
// accurate values rounded to 32-bit and laid out in the displayed places and forms.
//
// [SECTION] Backward errors
// [SECTION] Accurate values
// [SECTION] Matching, paths and layout
// [SECTION] The two checks
#include <Eigen/Eigenvalues>
#include <Eigen/LU>
#include <Eigen/SVD>
#include <algorithm>
#include <array>

#include "numeric/accuracy_detail.h"

namespace numeric {

namespace {

using detail::balance;
using detail::cplx;
using detail::eps32;
using detail::eps64;
using detail::inf;
using detail::MatC;
using detail::MatD;
using detail::VecD;

constexpr int slots = max_order + 1;

// Values that double precision cannot tell apart are those joined by a path of backward
// error at most this: far above what the QR iteration leaves (a few eps64 times the order),
// far below anything 32-bit rounding does (eps32 = 1.2E-7).
constexpr double double_level = 1E-13;

// The problem whose values are checked: a polynomial (coefficients in double, ascending), or
// a balanced matrix together with its characteristic polynomial formed in double from its
// accurate eigenvalues (once they are known).
struct Problem {
  bool is_matrix = false;
  bool has_poly = false;
  int n = 0;
  double a[slots] = {};  // the polynomial, or the matrix's characteristic polynomial
  MatD B;                // balanced matrix
  double norm = 0.0;     // Frobenius norm of B
  int exponent = 0;      // a holds the polynomial of z / 2^exponent (a scaled matrix's)
};

// [SECTION] Backward errors

// |p(z)| / sum |a_i| |z|^i: the componentwise backward error of a root (the smallest e such
// that z is a root of a polynomial whose coefficients differ from a_i by at most e |a_i|).
// Evaluated in reversed form for |z| > 1, so that no power overflows.
double poly_backward_error(const double* a, int n, cplx z) {
  if (!std::isfinite(z.real()) || !std::isfinite(z.imag())) {
    return inf;
  }
  const double r = std::abs(z);
  cplx value = 0.0;
  double size = 0.0;
  if (r <= 1.0) {
    for (int i = n; i >= 0; --i) {
      value = value * z + a[i];
      size = size * r + std::fabs(a[i]);
    }
  } else {
    const cplx w = 1.0 / z;
    const double rw = 1.0 / r;
    for (int i = 0; i <= n; ++i) {
      value = value * w + a[i];
      size = size * rw + std::fabs(a[i]);
    }
  }
  if (size == 0.0) {
    return 0.0;  // z = 0 and a_0 = 0: an exact root
  }
  return std::abs(value) / size;
}

// Smallest singular value of B - zI: the norm of the smallest perturbation E with z an exact
// eigenvalue of B + E (it is of rank one, so 2-norm and Frobenius norm agree).
double sigma_min(const MatD& B, cplx z) {
  if (z.imag() == 0.0) {
    MatD M = B;
    M.diagonal().array() -= z.real();
    const Eigen::JacobiSVD<MatD, Eigen::NoQRPreconditioner> svd(M);
    return svd.singularValues()(B.rows() - 1);
  }
  MatC M = B.cast<cplx>();
  M.diagonal().array() -= z;
  const Eigen::JacobiSVD<MatC, Eigen::NoQRPreconditioner> svd(M);
  return svd.singularValues()(B.rows() - 1);
}

// The backward error of z as a root of the problem's polynomial (it is the same for the
// polynomial of z / 2^e, whose coefficients are those of a matrix scaled by 2^-e).
double poly_error(const Problem& P, cplx z) {
  return poly_backward_error(P.a, P.n, P.exponent == 0 ? z : z * std::ldexp(1.0, -P.exponent));
}

double matrix_backward_error(const Problem& P, cplx z) {
  if (!std::isfinite(z.real()) || !std::isfinite(z.imag())) {
    return inf;
  }
  if (P.norm == 0.0) {
    return z == 0.0 ? 0.0 : inf;
  }
  return sigma_min(P.B, z) / P.norm;
}

// Largest backward error at the points t = 1/(k+1) .. k/(k+1) of the segment from u to v,
// where v has the matrix backward error ev (negative: not known). For a matrix,
// sigma_min(B - wI) changes by at most |dw|, so along the segment it stays below
// sigma(v) + |v - u|; when that is within limit (a backward error), the singular values are
// not sampled, else at every other point.
double path_backward_error(const Problem& P, cplx u, cplx v, int k, double limit,
                           double ev = -1.0) {
  bool sample_matrix = P.is_matrix;
  if (sample_matrix && P.norm > 0.0) {
    if (ev < 0.0) {
      ev = matrix_backward_error(P, v);
    }
    sample_matrix = ev + std::abs(v - u) / P.norm > limit;
  }
  double worst = 0.0;
  for (int i = 1; i <= k; ++i) {
    const cplx w = u + (static_cast<double>(i) / (k + 1)) * (v - u);
    if (P.has_poly) {
      worst = std::max(worst, poly_error(P, w));
    }
    if (sample_matrix && i % 2 == 0) {
      worst = std::max(worst, matrix_backward_error(P, w));
    }
  }
  return worst;
}

// [SECTION] Accurate values

// The accurate values with their conjugate partners (-1 for a real value), 0-based.
struct Accurate {
  int n = 0;
  cplx v[slots];
  int partner[slots];
  double spread[slots];  // how far 32-bit rounding of the data may move each value
};

void pair_up(Accurate& acc) {
  for (int j = 0; j < acc.n; ++j) {
    acc.partner[j] = -1;
  }
  for (int j = 0; j < acc.n; ++j) {
    if (acc.v[j].imag() <= 0.0 || acc.partner[j] >= 0) {
      continue;
    }
    int best = -1;
    for (int k = 0; k < acc.n; ++k) {
      if (k != j && acc.partner[k] < 0 && acc.v[k].imag() < 0.0 &&
          (best < 0 || std::abs(acc.v[k] - std::conj(acc.v[j])) <
                           std::abs(acc.v[best] - std::conj(acc.v[j])))) {
        best = k;
      }
    }
    if (best >= 0) {
      acc.partner[j] = best;
      acc.partner[best] = j;
      acc.v[best] = std::conj(acc.v[j]);
    } else {
      acc.v[j] = acc.v[j].real();
    }
  }
  for (int j = 0; j < acc.n; ++j) {
    if (acc.partner[j] < 0) {
      acc.v[j] = acc.v[j].real();
    }
  }
}

// Taylor coefficients t[0..n] of the polynomial at z: p(z + h) = sum t_m h^m.
void taylor(const double* a, int n, cplx z, cplx* t) {
  for (int i = 0; i <= n; ++i) {
    t[i] = a[i];
  }
  for (int m = 0; m <= n; ++m) {
    for (int i = n - 1; i >= m; --i) {
      t[i] = t[i] + z * t[i + 1];
    }
  }
}

// The smallest (weight / |t_m|)^(1/m) over the Taylor coefficients t_m (m >= 1) of the
// polynomial at z, weight the bound on the change of p(z) of root_radius or
// root_radius_within; infinite when weight is not finite.
double radius_from(const double* a, int n, cplx z, double weight) {
  cplx t[slots];
  taylor(a, n, z, t);
  double radius = inf;
  for (int m = 1; m <= n; ++m) {
    const double tm = std::abs(t[m]);
    if (tm > 0.0 && std::isfinite(tm)) {
      radius = std::min(radius, std::pow(weight / tm, 1.0 / m));
    }
  }
  return std::isfinite(weight) ? radius : inf;
}

// How far the roots near z move when each coefficient changes by at most level times
// itself: the smallest (level S / |t_m|)^(1/m), S = sum |a_i| |z|^i; for a simple root the
// first-order bound level S / |p'(z)|, for an m-fold one its m-th root form.
double root_radius(const double* a, int n, cplx z, double level) {
  double S = 0.0;
  const double r = std::abs(z);
  for (int i = n; i >= 0; --i) {
    S = S * r + std::fabs(a[i]);
  }
  return radius_from(a, n, z, level * S);
}

// How far the roots near z move when each coefficient a_i changes by at most delta[i]: the
// smallest (D / |t_m|)^(1/m), D = sum delta[i] |z|^i, as for root_radius.
double root_radius_within(const double* a, int n, cplx z, const double* delta) {
  double D = 0.0;
  const double r = std::abs(z);
  for (int i = n; i >= 0; --i) {
    D = D * r + delta[i];
  }
  return radius_from(a, n, z, D);
}

// Newton steps in double on the typed coefficients. A step is taken only when it lowers
// |p| and stays within half the distance to the nearest other value, so that it cannot
// jump to a neighbour.
cplx polish_root(const double* a, int n, cplx z, double nearest) {
  auto eval = [&](cplx w, cplx& d) {
    cplx p = a[n];
    d = 0.0;
    for (int i = n - 1; i >= 0; --i) {
      d = d * w + p;
      p = p * w + a[i];
    }
    return p;
  };
  cplx d;
  cplx p = eval(z, d);
  for (int it = 0; it < 10; ++it) {
    if (d == 0.0 || !std::isfinite(std::abs(p)) || !std::isfinite(std::abs(d))) {
      break;
    }
    const cplx step = p / d;
    if (!(std::abs(step) < 0.5 * nearest)) {
      break;
    }
    cplx dn;
    const cplx zn = z - step;
    const cplx pn = eval(zn, dn);
    if (!(std::abs(pn) < std::abs(p))) {
      break;
    }
    z = zn;
    p = pn;
    d = dn;
    if (std::abs(step) <= 2.0 * eps64 * std::abs(z)) {
      break;
    }
  }
  return z;
}

// Values that double precision cannot separate (joined by a path of backward error below
// double_level) are replaced by their mean, real when the group holds conjugates: the mean
// of a cluster is well determined where its members are not. prefilter[j] is a cheap radius
// within which a partner is worth the path test.
void merge_clusters(const Problem& P, Accurate& acc, const double* prefilter) {
  int group[slots];
  for (int j = 0; j < acc.n; ++j) {
    group[j] = j;
  }
  auto root_of = [&](int j) {
    while (group[j] != j) {
      j = group[j];
    }
    return j;
  };
  bool merged = false;
  for (int i = 0; i < acc.n; ++i) {
    for (int j = i + 1; j < acc.n; ++j) {
      if (root_of(i) == root_of(j) ||
          !(std::abs(acc.v[i] - acc.v[j]) <= prefilter[i] + prefilter[j])) {
        continue;
      }
      if (path_backward_error(P, acc.v[i], acc.v[j], 7, double_level) <= double_level) {
        group[root_of(j)] = root_of(i);
        merged = true;
      }
    }
  }
  if (!merged) {
    return;
  }
  for (int g = 0; g < acc.n; ++g) {
    if (root_of(g) != g) {
      continue;
    }
    cplx sum = 0.0;
    int count = 0;
    bool self_conjugate = true;
    bool has_real = false;
    for (int j = 0; j < acc.n; ++j) {
      if (root_of(j) == g) {
        sum += acc.v[j];
        ++count;
        has_real = has_real || acc.partner[j] < 0;
        if (acc.partner[j] >= 0 && root_of(acc.partner[j]) != g) {
          self_conjugate = false;
        }
      }
    }
    const cplx mean = sum / static_cast<double>(count);
    if (count < 2 || (!self_conjugate && (has_real || mean.imag() < 0.0))) {
      continue;  // a single value, the mirror of a group above the real axis, or no group
    }
    for (int j = 0; j < acc.n; ++j) {
      if (root_of(j) != g) {
        continue;
      }
      if (self_conjugate) {
        acc.v[j] = mean.real();
        acc.partner[j] = -1;
      } else {
        // Its partner lies in the mirror group and takes the conjugate mean.
        acc.v[j] = mean;
        acc.v[acc.partner[j]] = std::conj(mean);
      }
    }
  }
}

// Roots of the typed polynomial: exact zeros for trailing zero coefficients, the others as
// eigenvalues of the balanced companion matrix, merged where double cannot separate them,
// then polished one by one. False when the QR iteration did not converge.
bool accurate_roots(const Problem& P, Accurate& acc) {
  const double* a = P.a;
  const int n = P.n;
  acc.n = n;
  int k = 0;
  while (a[k] == 0.0) {
    acc.v[k] = 0.0;
    ++k;
  }
  const int m = n - k;
  if (m == 1) {
    acc.v[k] = -a[k] / a[k + 1];
  } else if (m >= 2) {
    MatD C = MatD::Zero(m, m);
    for (int j = 0; j < m; ++j) {
      C(0, j) = -a[n - 1 - j] / a[n];
    }
    for (int i = 1; i < m; ++i) {
      C(i, i - 1) = 1.0;
    }
    balance(C);
    Eigen::EigenSolver<MatD> es(C, false);
    if (es.info() != Eigen::Success) {
      return false;
    }
    for (int j = 0; j < m; ++j) {
      acc.v[k + j] = es.eigenvalues()(j);
    }
  }
  pair_up(acc);

  double prefilter[slots] = {};
  for (int j = 0; j < n; ++j) {
    prefilter[j] = root_radius(a, n, acc.v[j], 4.0 * double_level);
  }
  merge_clusters(P, acc, prefilter);

  for (int j = 0; j < n; ++j) {
    if (acc.v[j] == 0.0 && j < k) {
      continue;
    }
    if (acc.partner[j] >= 0 && acc.v[j].imag() < 0.0) {
      continue;  // the conjugate of a polished value
    }
    double nearest = inf;
    bool alone = true;
    for (int i = 0; i < n; ++i) {
      if (i != j && i != acc.partner[j]) {
        nearest = std::min(nearest, std::abs(acc.v[i] - acc.v[j]));
        alone = alone && acc.v[i] != acc.v[j];
      }
    }
    if (acc.partner[j] >= 0) {
      nearest = std::min(nearest, 2.0 * acc.v[j].imag());
    }
    if (alone) {
      acc.v[j] = polish_root(a, n, acc.v[j], nearest);
      if (acc.partner[j] >= 0) {
        acc.v[acc.partner[j]] = std::conj(acc.v[j]);
      }
    }
  }
  for (int j = 0; j < n; ++j) {
    acc.spread[j] = root_radius(a, n, acc.v[j], eps32);
  }
  return true;
}

// Eigenvalues of the balanced matrix by Hessenberg QR, with first-order condition numbers
// from the right eigenvectors and the rows of their inverse (the left eigenvectors).
bool accurate_eigenvalues(const Problem& P, Accurate& acc) {
  const int n = P.n;
  acc.n = n;
  Eigen::EigenSolver<MatD> es(P.B, true);
  if (es.info() != Eigen::Success) {
    return false;
  }
  const MatC V = es.eigenvectors();
  const Eigen::PartialPivLU<MatC> lu(V);
  const MatC W = lu.inverse();
  double condition[slots] = {};
  for (int j = 0; j < n; ++j) {
    acc.v[j] = es.eigenvalues()(j);
    condition[j] = V.col(j).norm() * W.row(j).norm();
    if (!std::isfinite(condition[j])) {
      condition[j] = inf;
    }
  }
  pair_up(acc);
  double prefilter[slots] = {};
  for (int j = 0; j < n; ++j) {
    prefilter[j] = 4.0 * double_level * P.norm * condition[j];
  }
  // A value that double cannot tell from 0 (a singular matrix) is 0: the rounding noise of
  // the QR iteration is no eigenvalue to show.
  for (int j = 0; j < n; ++j) {
    if (std::abs(acc.v[j]) <= prefilter[j] && matrix_backward_error(P, 0.0) <= double_level &&
        path_backward_error(P, acc.v[j], 0.0, 7, double_level) <= double_level) {
      if (acc.partner[j] >= 0) {
        acc.v[acc.partner[j]] = 0.0;
        acc.partner[acc.partner[j]] = -1;
        acc.partner[j] = -1;
      }
      acc.v[j] = 0.0;
    }
  }
  merge_clusters(P, acc, prefilter);
  for (int j = 0; j < n; ++j) {
    acc.spread[j] = eps32 * P.norm * condition[j];
  }
  return true;
}

// [SECTION] Matching, paths and layout

// Displayed value k (1-based) of re/im as a complex number.
cplx shown(const Vector& re, const Vector& im, int k) { return {re[k], im[k]}; }

// One to one, nearest pairs first: slot[j] is the displayed index (1..n) of accurate j.
void match(const Accurate& acc, const Vector& re, const Vector& im, int* slot) {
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
      if (!std::isfinite(d)) {
        d = inf;
      }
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

// Score of each displayed value: its backward error in units of eps32, and that of the
// path from the accurate value it is matched to (a displayed value must be that value moved
// by a small change of the data, not a neighbour's twin). The largest is returned.
double score_shown(const Problem& P, const Accurate& acc, const int* slot, const Vector& re,
                   const Vector& im, double threshold) {
  double worst = 0.0;
  for (int j = 0; j < acc.n; ++j) {
    const cplx z = shown(re, im, slot[j]);
    // For a matrix the larger of two views, that of the characteristic polynomial's
    // coefficients and that of the matrix itself: each sees failures the other cannot.
    const double ez = P.is_matrix ? matrix_backward_error(P, z) : 0.0;
    const double ep = P.has_poly ? poly_error(P, z) : 0.0;
    double s = std::max(ez, ep) / eps32;
    if (s <= threshold && acc.v[j] != z) {
      const double limit = threshold * eps32;
      s = std::max(s, path_backward_error(P, acc.v[j], z, 7, limit, ez) / eps32);
    }
    worst = std::max(worst, s);
  }
  return worst;
}

// The accurate values rounded to 32-bit into re/im (1-based): each value goes where the
// displayed value it matched stood, complex pairs in adjacent places with the displayed
// orientation (else +y at the higher index), im exactly 0 for a real value. Places whose
// matches do not form such a layout are filled in the order of their displayed indices.
// Returns false, writing nothing, when a value does not fit in a 32-bit real.
bool lay_out(const Accurate& acc, const int* slot, Vector& re, Vector& im, int& changed) {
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
    const cplx v = acc.v[units[u].first];
    float x = 0.0f;
    float y = 0.0f;
    if (!detail::to_float(v.real(), x) || !detail::to_float(std::fabs(v.imag()), y)) {
      return false;
    }
    x = x + 0.0f;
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

// [SECTION] The two checks

// det(zI - A) = prod (z - lambda_j) from the accurate eigenvalues: the polynomial that the
// 32-bit method forms, here with coefficients as accurate as the values.
void characteristic_from_values(const Accurate& acc, Problem& P) {
  cplx c[slots];
  double sizes[slots];
  detail::poly_of_roots(acc.v, acc.n, c, sizes);
  for (int i = 0; i <= acc.n; ++i) {
    P.a[i] = c[i].real();
  }
  P.has_poly = true;
}

// Which values are the accurate eigenvalues: those of the QR iteration in double, the roots
// of the exactly formed characteristic polynomial, or none (they cannot be determined).
enum class Reference { double_values, characteristic, undetermined };

// The QR iteration's values stand when the polynomial with those roots matches the exactly
// formed det(zI - B) (detail::exact_characteristic, B scaled to a largest element near 1)
// within consistency_level of the sizes of their terms (see numeric.h). Otherwise the roots of
// det(zI - B) are the accurate values, when each is determined to within eps32/2 times the
// larger of its magnitude and the largest; else none is. On characteristic, acc and
// the problem's polynomial are those of det(zI - B); on undetermined, spread is the largest
// uncertainty of a root.
Reference cross_check(Problem& P, Accurate& acc, double& spread) {
  const int n = P.n;
  const double top = P.B.cwiseAbs().maxCoeff();
  if (!(top > 0.0)) {
    return Reference::double_values;  // the zero matrix: its values are exact
  }
  const int e = std::ilogb(top);
  const double down = std::ldexp(1.0, -e);
  const MatD S = P.B * down;
  double c[slots] = {};
  double bound[slots] = {};
  double size[slots] = {};
  if (!detail::exact_characteristic(S, n, c, bound, size)) {
    return Reference::double_values;
  }
  cplx scaled[slots];
  for (int j = 0; j < n; ++j) scaled[j] = acc.v[j] * down;
  cplx d[slots];
  double g[slots];
  detail::poly_of_roots(scaled, n, d, g);
  double worst = 0.0;
  for (int i = 0; i < n; ++i) {
    worst = std::max(worst, std::fabs(d[i].real() - c[i]) / (size[i] + g[i]));
  }
  if (!(worst > consistency_level)) {
    return Reference::double_values;
  }
  Problem Q;
  Q.n = n;
  Q.has_poly = true;
  for (int i = 0; i <= n; ++i) {
    Q.a[i] = c[i];
  }
  // Trailing coefficients that are 0 within their bound are 0: exact zero eigenvalues.
  for (int i = 0; i < n && std::fabs(Q.a[i]) <= bound[i]; ++i) {
    Q.a[i] = 0.0;
  }
  Accurate roots;
  spread = inf;
  if (!accurate_roots(Q, roots)) {
    return Reference::undetermined;
  }
  double largest = 0.0;
  for (int j = 0; j < n; ++j) {
    largest = std::max(largest, std::abs(roots.v[j]));
  }
  const double up = std::ldexp(1.0, e);
  bool determined = true;
  spread = 0.0;
  for (int j = 0; j < n; ++j) {
    const double radius = root_radius_within(Q.a, n, roots.v[j], bound);
    spread = std::max(spread, radius * up);
    determined = determined && radius <= eps32 / 2.0 * std::max(std::abs(roots.v[j]), largest);
  }
  if (!determined) {
    return Reference::undetermined;
  }
  for (int j = 0; j < n; ++j) {
    acc.v[j] = roots.v[j] * up;
    acc.partner[j] = roots.partner[j];
  }
  for (int i = 0; i <= n; ++i) {
    P.a[i] = Q.a[i];
  }
  P.exponent = e;
  return Reference::characteristic;
}

CheckResult check_values(Problem& P, Vector& re, Vector& im, double threshold) {
  CheckResult result{};
  Accurate acc;
  const bool ok = P.is_matrix ? accurate_eigenvalues(P, acc) : accurate_roots(P, acc);
  if (ok && P.is_matrix) {
    characteristic_from_values(acc, P);
    double uncertainty = 0.0;
    if (cross_check(P, acc, uncertainty) == Reference::undetermined) {
      result.verdict = check_uncertain;
      result.score = std::numeric_limits<double>::quiet_NaN();
      result.spread = uncertainty;
      return result;
    }
  }
  if (!ok) {
    // The double method did not converge (not seen in practice): nothing can be judged.
    result.verdict = check_fine;
    result.score = std::numeric_limits<double>::quiet_NaN();
    return result;
  }
  result.spread = 0.0;
  for (int j = 0; j < acc.n; ++j) {
    result.spread = std::max(result.spread, acc.spread[j]);
  }
  int slot[slots];
  match(acc, re, im, slot);
  result.score = score_shown(P, acc, slot, re, im, threshold);
  if (result.score <= threshold) {
    result.verdict = check_fine;
    return result;
  }
  result.verdict = lay_out(acc, slot, re, im, result.changed) ? check_recomputed : check_overflow;
  return result;
}

}  // namespace

namespace detail {

// Diagonal similarity by powers of 2 (Parlett and Reinsch) that makes the off-diagonal row
// and column norms of M alike; it changes no eigenvalue and makes the QR iteration's
// backward error small against the elements that matter.
void balance(MatD& M) {
  const int n = static_cast<int>(M.rows());
  for (int sweep = 0; sweep < 64; ++sweep) {
    bool done = true;
    for (int i = 0; i < n; ++i) {
      double c = 0.0;
      double r = 0.0;
      for (int j = 0; j < n; ++j) {
        if (j != i) {
          c += std::fabs(M(j, i));
          r += std::fabs(M(i, j));
        }
      }
      if (c == 0.0 || r == 0.0) {
        continue;
      }
      const double s = c + r;
      double f = 1.0;
      double g = r / 2.0;
      while (c < g) {
        f *= 2.0;
        c *= 4.0;
      }
      g = r * 2.0;
      while (c >= g) {
        f /= 2.0;
        c /= 4.0;
      }
      if ((c + r) / f < 0.95 * s) {
        done = false;
        M.row(i) /= f;
        M.col(i) *= f;
      }
    }
    if (done) {
      break;
    }
  }
}

}  // namespace detail

CheckResult check_roots(const Poly& a, int n, Vector& re, Vector& im) {
  return check_roots_within(a, n, re, im, check_threshold);
}

CheckResult check_roots_within(const Poly& a, int n, Vector& re, Vector& im, double threshold) {
  CheckResult result{};
  if (n < 1 || n > max_order || !detail::finite_poly(a, n) || a[n] == 0.0f) {
    result.verdict = check_bad_input;
    return result;
  }
  Problem P;
  P.n = n;
  P.has_poly = true;
  for (int i = 0; i <= n; ++i) {
    P.a[i] = a[i];
  }
  return check_values(P, re, im, threshold);
}

CheckResult check_eigenvalues(const Matrix& A, int n, Vector& re, Vector& im) {
  CheckResult result{};
  if (n < 1 || n > max_order) {
    result.verdict = check_bad_input;
    return result;
  }
  Problem P;
  P.is_matrix = true;
  P.n = n;
  P.B = detail::to_double(A, n);
  if (!P.B.allFinite()) {
    result.verdict = check_bad_input;
    return result;
  }
  balance(P.B);
  P.norm = P.B.norm();
  return check_values(P, re, im, check_threshold);
}

}  // namespace numeric
