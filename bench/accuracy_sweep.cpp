// accuracy_sweep.cpp - random cases for the accuracy checks of roots of degree 1 to 10 and the
// eigenvalues of matrices of order 1 to 8. For each case the error of the 32-bit routine and
// of what a screen shows after the check, in units of eps32 times the condition, against a
// reference computed here in long double by other means (Aberth iteration for roots; long
// double QR for matrices). Prints the distribution before and after and the verdicts (every
// verdict but fine puts a note or a line on the screen). The utility's linear systems,
// inverses and partial fractions are judged by the trust sweep (bench/trust). Built with the
// benchmarks, never run by CI:
//   build/bin/accuracy_sweep [cases per kind, default 400] [-v]
#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "numeric/numeric.h"
#include "sweep_support.h"

namespace {

using numeric::CheckResult;
using numeric::Matrix;
using numeric::Poly;
using numeric::Vector;
using sweep::cld;
using sweep::eps32;
using sweep::expand;
using sweep::ld;
using sweep::MatL;
using sweep::quantile;

// Set by -v in main and read by sweep_roots, which then prints the coefficients of each case whose
// verdict is not fine, so that the case can be run again.
bool verbose = false;

// [SECTION] Distributions

struct Tally {
  const char* kind = "";
  double threshold = numeric::check_threshold;
  // before gets one entry per case, after only those whose verdict is fine or recomputed, so the
  // two can differ in length and their quantiles then cover different sets of cases.
  std::vector<double> before, after;
  int cases = 0;
  // Indexed directly by CheckResult's verdict. print_tally labels the entries by position, so its
  // text has to follow the numbering of the verdict constants.
  int verdicts[6] = {};
  int unjudged = 0;  // the double method could not judge (NaN score): the values stood
  int wrong_side_before = 0, wrong_side_after = 0;  // eigenvalues: stability shown wrong
};

void print_tally(const Tally& t) {
  std::printf(
      "%-26s %5d cases  verdicts: fine %d, recomputed %d, nearly singular %d, singular %d,"
      " overflow %d; not judged %d\n",
      t.kind, t.cases, t.verdicts[0], t.verdicts[1], t.verdicts[2], t.verdicts[3], t.verdicts[4],
      t.unjudged);
  auto line = [](const char* what, const std::vector<double>& v) {
    std::printf("    %-7s median %9.3g   90%% %9.3g   99%% %9.3g   max %9.3g   (%zu shown)\n", what,
                quantile(v, 0.5), quantile(v, 0.9), quantile(v, 0.99), quantile(v, 1.0), v.size());
  };
  line("before", t.before);
  line("after", t.after);
  // Strictly above: an error equal to the threshold still counts as within it.
  auto beyond = [&t](const std::vector<double>& v) {
    return std::count_if(v.begin(), v.end(), [&t](double e) { return e > t.threshold; });
  };
  std::printf(
      "    beyond the threshold %.0f (1E+30 stands for infinite: inf shown, or a regular matrix\n"
      "    called singular): before %td, after %td\n",
      t.threshold, beyond(t.before), beyond(t.after));
  // Only sweep_eigenvalues adds to these two counts, so the tally of the roots does not print this
  // line.
  if (t.wrong_side_before || t.wrong_side_after) {
    std::printf(
        "    stability shown wrong (a value on the other side of |z| = 1): before %d, "
        "after %d\n",
        t.wrong_side_before, t.wrong_side_after);
  }
}

// [SECTION] Roots

// All roots of a (ascending, long double) by the Aberth-Ehrlich iteration.
std::vector<cld> aberth(const std::vector<ld>& a) {
  const int n = static_cast<int>(a.size()) - 1;
  int k = 0;
  std::vector<cld> roots;
  // Each zero coefficient at the low end is an exact root at 0 and is split off: {0, 0, 3, 1}
  // gives two zero roots and leaves 3 + z. The loop relies on a nonzero leading coefficient to
  // stop; sweep_roots skips polynomials without one.
  while (a[k] == 0) {
    roots.push_back(0.0L);
    ++k;
  }
  const int m = n - k;
  if (m == 0) return roots;
  std::vector<ld> b(a.begin() + k, a.end());
  // |b0 / bm| is the product of the moduli of the roots, so R is their geometric mean: z^2 - 4
  // starts on the circle of radius 2.
  const ld R = std::pow(std::fabs(b[0] / b[m]), 1.0L / m);
  std::vector<cld> z(m);
  // The quarter step keeps the start points off the real axis and makes no two of them conjugates.
  // From a symmetric start the iteration would keep the symmetry of a real polynomial, and a real
  // start point could not leave the axis.
  for (int i = 0; i < m; ++i) z[i] = std::polar(R, 2.0L * 3.14159265358979L * (i + 0.25L) / m);
  // At a repeated root the iteration converges only linearly, so the number of sweeps is bounded;
  // after the last one the estimates are returned as they stand.
  for (int it = 0; it < 2000; ++it) {
    ld biggest = 0;
    for (int i = 0; i < m; ++i) {
      cld p = b[m], d = 0;
      for (int j = m - 1; j >= 0; --j) {
        // Horner's scheme for the value p and the derivative d together. d has to be updated
        // first, since it needs p from before this coefficient is added.
        d = d * z[i] + p;
        p = p * z[i] + b[j];
      }
      // The estimate is already an exact root. At a repeated root d would be 0 as well, and the
      // ratio 0 / 0 would spread NaN to the other estimates through their sums.
      if (p == 0.0L) continue;
      const cld ratio = p / d;
      cld sum = 0;
      for (int j = 0; j < m; ++j)
        if (j != i) sum += 1.0L / (z[i] - z[j]);
      // Newton's ratio corrected by the pull of the other estimates, which keeps two of them from
      // settling on the same simple root. z[i] changes in place, so the later estimates of this
      // sweep already use it.
      const cld step = ratio / (1.0L - ratio * sum);
      z[i] -= step;
      // The step is measured relative to the estimate, so that small and large roots meet the same
      // tolerance; the floor avoids a division by zero.
      biggest = std::max(biggest, std::abs(step) / std::max(std::abs(z[i]), 1e-300L));
    }
    if (biggest < 1e-18L) break;
  }
  for (auto w : z) roots.push_back(w);
  return roots;
}

// Distance a relative change of eps32 in each coefficient moves the root near z: the
// smallest (eps32 S / |p^(m)(z)/m!|)^(1/m) (first order eps32 times the root's condition).
ld rounding_radius(const std::vector<ld>& a, cld z) {
  const int n = static_cast<int>(a.size()) - 1;
  std::vector<cld> t(a.begin(), a.end());
  // Repeated synthetic division: pass m leaves t[m] = p^(m)(z) / m!. For 1 - 2z + z^2 at z = 1, t
  // goes from {1, -2, 1} to {0, -1, 1} and then {0, 0, 1}.
  for (int m = 0; m <= n; ++m)
    for (int i = n - 1; i >= m; --i) t[i] += z * t[i + 1];
  // S is the sum of |a_i| |z|^i, the largest change of p(z) per unit of relative change in the
  // coefficients. For 1 - 2z + z^2 at z = 1 it is 4, and with only t[2] = 1 nonzero the radius is
  // sqrt(4 eps32).
  ld S = 0;
  for (int i = n; i >= 0; --i) S = S * std::abs(z) + std::fabs(a[i]);
  ld r = INFINITY;
  for (int m = 1; m <= n; ++m)
    if (std::abs(t[m]) > 0) r = std::min(r, std::pow(eps32 * S / std::abs(t[m]), 1.0L / m));
  return r;
}

// Largest error of shown roots over their rounding radius, matched nearest first.
double root_error(const std::vector<ld>& a, const std::vector<cld>& ref, const Vector& re,
                  const Vector& im, int n) {
  // The shown values are numbered from 1 and the reference roots from 0, hence the extra element
  // here and none in used_j.
  std::vector<bool> used(n + 1, false);
  double worst = 0;
  std::vector<std::pair<ld, std::pair<int, int>>> pairs;
  for (int j = 0; j < n; ++j)
    for (int k = 1; k <= n; ++k) pairs.push_back({std::abs(cld(re[k], im[k]) - ref[j]), {j, k}});
  // With all n * n distances in ascending order, the loop below takes the closest free pair each
  // time, so every reference root and every shown root is used once.
  std::sort(pairs.begin(), pairs.end(),
            [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<bool> used_j(n, false);
  for (const auto& p : pairs) {
    const int j = p.second.first, k = p.second.second;
    if (used_j[j] || used[k]) continue;
    used_j[j] = used[k] = true;
    const ld r = rounding_radius(a, ref[j]);
    // The radius is 0 for a root at 0 with a zero constant term: no relative change of the
    // coefficients moves it, so only an exact 0 counts as correct.
    const double e = (r > 0) ? static_cast<double>(p.first / r) : (p.first > 0 ? INFINITY : 0);
    // Infinity and NaN become 1E+30, which keeps them sortable for the quantiles and beyond the
    // threshold.
    worst = std::max(worst, std::isfinite(e) ? e : 1e30);
  }
  return worst;
}

// Each case builds roots of one of six kinds, expands them and rounds the coefficients to 32 bits,
// then runs find_roots and check_roots on them. The errors before and after the check are measured
// against the roots of the rounded polynomial.
void sweep_roots(int count, std::mt19937& gen, Tally& t) {
  std::uniform_real_distribution<double> U(-1.0, 1.0);
  const char* kinds[] = {"real", "complex", "clustered", "repeated", "wide-range", "mixed"};
  for (int c = 0; c < count; ++c) {
    const int kind = c % 6;
    const int n = 1 + static_cast<int>(gen() % 10);
    std::vector<cld> roots;
    auto add_pair = [&](cld z) {
      roots.push_back(z);
      roots.push_back(std::conj(z));
    };
    while (static_cast<int>(roots.size()) < n) {
      // A complex root takes two places, since its conjugate is needed for real coefficients. With
      // one place left, the kinds below fall back to a real root.
      const bool pair_fits = static_cast<int>(roots.size()) + 2 <= n;
      switch (kind) {
        case 0: roots.push_back(U(gen)); break;
        case 1:
          if (pair_fits)
            add_pair(cld(U(gen), std::fabs(U(gen))));
          else
            roots.push_back(U(gen));
          break;
        case 2: {
          const ld centre = 0.9L * U(gen);
          // The gap lies between 1E-3 and 1E-1 and is drawn anew for each root, so the spacing
          // within a cluster is uneven.
          const ld gap = std::pow(10.0L, -1.0L - 2.0L * std::fabs(U(gen)));
          roots.push_back(centre + gap * roots.size());
          break;
        }
        case 3: {
          const cld z = pair_fits && gen() % 2 ? cld(0.8 * U(gen), 0.8 * std::fabs(U(gen)))
                                               : cld(0.9 * U(gen), 0);
          const int times = 2 + static_cast<int>(gen() % 3);
          for (int i = 0; i < times && static_cast<int>(roots.size()) < n; ++i) {
            // A pair fills two places per repetition. If the degree leaves only one, the real part
            // of z takes it: n = 3 can give z, its conjugate and z.real().
            if (z.imag() != 0 && static_cast<int>(roots.size()) + 2 <= n)
              add_pair(z);
            else
              roots.push_back(z.real());
          }
          break;
        }
        case 4: {
          // Magnitudes from 1E-4 to 1E+4.
          const ld mag = std::pow(10.0L, 4.0L * U(gen));
          if (pair_fits && gen() % 2)
            add_pair(std::polar(mag, 3.14159L * std::fabs(U(gen))));
          else
            roots.push_back(mag * (U(gen) < 0 ? -1 : 1));
          break;
        }
        default:
          if (pair_fits && gen() % 3 == 0)
            add_pair(std::polar(1.2L * std::fabs(U(gen)), 3.0L * std::fabs(U(gen))));
          else
            roots.push_back(1.5 * U(gen));
      }
    }
    const ld lead = std::pow(10.0L, 2.0L * U(gen));
    const std::vector<ld> exact = expand(roots, lead);
    Poly a{};
    std::vector<ld> stored(n + 1);
    for (int i = 0; i <= n; ++i) {
      a[i] = static_cast<float>(exact[i]);
      // The reference is computed from the rounded coefficients, the polynomial find_roots really
      // gets; otherwise the rounding of the input would count as an error of the routine.
      stored[i] = a[i];
    }
    if (a[n] == 0) continue;
    const std::vector<cld> ref = aberth(stored);
    Poly work = a;
    Vector re{}, im{};
    numeric::find_roots(work, re, im, n);
    // Has to come before check_roots, which may replace re and im in place.
    const double before = root_error(stored, ref, re, im, n);
    const CheckResult r = numeric::check_roots(a, n, re, im);
    ++t.cases;
    ++t.verdicts[r.verdict];
    t.unjudged += std::isnan(r.score);
    t.before.push_back(before);
    if (r.verdict == numeric::check_fine || r.verdict == numeric::check_recomputed) {
      t.after.push_back(root_error(stored, ref, re, im, n));
    }
    if (verbose && r.verdict != numeric::check_fine) {
      std::printf("  roots %s n=%d verdict %d score %.3g before %.3g after %.3g a:", kinds[kind], n,
                  r.verdict, r.score, before, t.after.empty() ? 0.0 : t.after.back());
      for (int i = 0; i <= n; ++i) std::printf(" %.9g", a[i]);
      std::printf("\n");
    }
  }
}

// [SECTION] Matrices

Matrix to_matrix(const MatL& A) {
  // Matrix counts rows and columns from 1, MatL from 0. Elements outside the order stay 0.
  Matrix M{};
  for (int i = 0; i < A.rows(); ++i)
    for (int j = 0; j < A.cols(); ++j) M[i + 1][j + 1] = static_cast<float>(A(i, j));
  return M;
}

// Widens the 32-bit elements exactly, so the reference eigenvalues belong to the same matrix the
// 32-bit routine sees.
MatL stored_matrix(const Matrix& M, int n) {
  MatL A(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) A(i, j) = M[i + 1][j + 1];
  return A;
}

// Largest |shown - lambda| over eps32 ||A||_F times the eigenvalue's condition
// (||x|| ||y|| / |y^H x| from long double eigenvectors), matched nearest first.
double eigen_error(const MatL& A, const Vector& re, const Vector& im, int n) {
  Eigen::EigenSolver<MatL> es(A, true);
  const auto lambda = es.eigenvalues();
  const auto X = es.eigenvectors();
  // The rows of the inverse are the left eigenvectors, scaled so that y^H x = 1; the condition is
  // then just the product of the two norms. The explicit matrix type has the inverse evaluated
  // once, not at each use.
  const decltype(es.eigenvectors()) Y = X.inverse();
  std::vector<std::pair<ld, std::pair<int, int>>> pairs;
  for (int j = 0; j < n; ++j)
    for (int k = 1; k <= n; ++k) pairs.push_back({std::abs(cld(re[k], im[k]) - lambda(j)), {j, k}});
  std::sort(pairs.begin(), pairs.end(),
            [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<bool> used_j(n, false), used_k(n + 1, false);
  const ld norm = A.norm();
  double worst = 0;
  for (const auto& p : pairs) {
    const int j = p.second.first, k = p.second.second;
    if (used_j[j] || used_k[k]) continue;
    used_j[j] = used_k[k] = true;
    ld kappa = X.col(j).norm() * Y.row(j).norm();
    if (!std::isfinite(static_cast<double>(kappa))) kappa = 1e300L;
    const ld scale = eps32 * std::max(norm * kappa, std::abs(lambda(j)));
    // The scale is 0 only for the zero matrix, whose eigenvalues have to be shown as exactly 0.
    const double e = scale > 0 ? static_cast<double>(p.first / scale) : (p.first > 0 ? 1e30 : 0);
    worst = std::max(worst, std::isfinite(e) ? e : 1e30);
  }
  return worst;
}

bool stable(const MatL& A) {
  Eigen::EigenSolver<MatL> es(A, false);
  for (int j = 0; j < A.rows(); ++j)
    if (std::abs(es.eigenvalues()(j)) >= 1) return false;
  return true;
}

bool shows_unstable(const Vector& re, const Vector& im, int n) {
  // Judged in 32 bits, as the values are shown: a modulus just below 1 that rounds to 1.0f counts
  // as unstable.
  for (int k = 1; k <= n; ++k)
    if (std::hypot(re[k], im[k]) >= 1.0f) return true;
  return false;
}

MatL random_matrix(int n, int kind, std::mt19937& gen) {
  std::normal_distribution<double> N;
  std::uniform_real_distribution<double> U(-0.95, 0.95);
  MatL A(n, n);
  if (kind == 0) {  // dense, normal entries
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) A(i, j) = N(gen);
  } else if (kind == 1 || kind == 2) {  // V D V^-1 with stable D (real and complex pairs)
    MatL V(n, n), D = MatL::Zero(n, n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) V(i, j) = kind == 1 ? N(gen) : U(gen);
    int i = 0;
    while (i < n) {
      if (i + 1 < n && gen() % 2) {
        // The angle is drawn through its cosine. The block has the eigenvalues r (cos th +- j sin
        // th), with r at most 0.95: r = 0.5 and th = 90 degrees give +-0.5j.
        const ld r = std::fabs(U(gen)), th = std::acos(static_cast<ld>(U(gen)));
        D(i, i) = D(i + 1, i + 1) = r * std::cos(th);
        D(i, i + 1) = r * std::sin(th);
        D(i + 1, i) = -r * std::sin(th);
        i += 2;
      } else {
        D(i, i) = U(gen);
        ++i;
      }
    }
    A = V * D * V.inverse();
  } else if (kind == 3) {  // badly scaled: D A D^-1 with D over six decades
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) A(i, j) = N(gen) * std::pow(10.0L, 3.0L * (i - j) / n);
  } else {  // a chain of identical lags, discretised: lower triangular, one repeated pole
    Matrix F{};
    numeric::Vector g{};
    // Every lag has its pole at -1, so Ad has the single eigenvalue e^-T, repeated n times with
    // one eigenvector: about 0.951 at T = 0.05. The input vector b is not used.
    for (int i = 1; i <= n; ++i) {
      F[i][i] = -1.0f;
      if (i > 1) F[i][i - 1] = 1.0f;
    }
    g[1] = 1.0f;
    Matrix Ad{};
    numeric::Vector b{};
    numeric::zoh_discretize(F, g, 0.05f + 0.1f * static_cast<float>(std::fabs(U(gen))), n, 11.0f,
                            Ad, b);
    A = stored_matrix(Ad, n);
  }
  return A;
}

void sweep_eigenvalues(int count, std::mt19937& gen, Tally& t) {
  for (int c = 0; c < count; ++c) {
    const int n = 1 + static_cast<int>(gen() % 8);
    const int kind = c % 5;
    // Stability is judged below from the rounded matrix, not from the poles used to build it,
    // because rounding can move sensitive eigenvalues.
    const Matrix M = to_matrix(random_matrix(n, kind, gen));
    const MatL A = stored_matrix(M, n);
    Vector re{}, im{};
    numeric::eigenvalues(M, n, re, im);
    const double before = eigen_error(A, re, im, n);
    const bool is_stable = stable(A);
    // Counts one direction only: a stable matrix shown with a value on or outside the unit circle.
    // It is taken before the check can replace re and im.
    const bool wrong_before = is_stable && shows_unstable(re, im, n);
    const CheckResult r = numeric::check_eigenvalues(M, n, re, im);
    ++t.cases;
    ++t.verdicts[r.verdict];
    t.unjudged += std::isnan(r.score);
    t.before.push_back(before);
    t.wrong_side_before += wrong_before;
    if (r.verdict == numeric::check_fine || r.verdict == numeric::check_recomputed) {
      t.after.push_back(eigen_error(A, re, im, n));
      t.wrong_side_after += is_stable && shows_unstable(re, im, n);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  int count = 400;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-v") == 0)
      verbose = true;
    else
      count = std::atoi(argv[i]);
  }
  // A fixed seed makes runs repeatable. Both sweeps draw from this one generator, so a change to
  // the cases of the roots also changes the matrices that follow.
  std::mt19937 gen(20261224);
  Tally roots, eigen;
  roots.kind = "roots (find_roots)";
  eigen.kind = "eigenvalues";
  sweep_roots(count, gen, roots);
  sweep_eigenvalues(count, gen, eigen);
  std::printf(
      "Error in units of eps32 times the condition (roots: the distance a relative change of\n"
      "eps32 in the coefficients moves the root; eigenvalues: eps32 ||A||_F times the\n"
      "eigenvalue's condition). 'after' is what a screen shows after the check (the 32-bit\n"
      "result when accepted, else the accurate one); overflow verdicts show a line instead,\n"
      "and are not counted there.\n\n");
  print_tally(roots);
  print_tally(eigen);
  return 0;
}
