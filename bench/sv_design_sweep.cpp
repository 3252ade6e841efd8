// sv_design_sweep.cpp - random plants of orders 1 to 6 through the state-variable program's
// designs, before and after their checks: pole placement for state feedback and both
// observers (the 32-bit formula of Ackermann alone, then place_poles) and the finite-horizon
// linear-quadratic gains (the former gain formula f = R^-1 b'A^-T (P - Q), then lq_design).
// Everything is judged against references computed here in long double by other means
// (eigenvalues of the closed loop as the program forms it; the Riccati recursion in Joseph's
// form). Prints the worst errors, the distributions and how many designs were refused or
// noted. Built with the benchmarks, never run by CI:
//   build/bin/sv_design_sweep [plants, default 300] [-v]
#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "sv_arith.h"
#include "sweep_support.h"

namespace {

using numeric::Matrix;
using numeric::Poly;
using numeric::Vector;
using sweep::cld;
using sweep::eps32;
using sweep::ld;
using sweep::MatL;
using sweep::VecL;

// Set by -v in main. It adds a line for each placement with a status other than placed, and for
// each linear-quadratic design that is not fine or is off by more than 100 eps32. The tallies stay
// the same.
bool verbose = false;

// [SECTION] Plants

struct Plant {
  const char* kind;
  int n;
  // Elements are counted from 1 as in the numeric library, so make_plant fills 1..n and leaves
  // row, column and element 0 at zero.
  Matrix A{};
  Vector b{}, c{};
};

// The position is the kind number that make_plant tests and that main uses for its counts by kind,
// so a new kind also needs the 5s in this program raised.
const char* const kinds[] = {"random", "lightly damped", "close modes", "weak input",
                             "sampled, small T or pole at 0"};

// A = V diag(modes) V^-1 with the modes in real 2 x 2 blocks for pairs, b = V beta, c = gamma'
// V^-1, each rounded to 32-bit as typed.
Plant make_plant(int index, std::mt19937& gen) {
  std::uniform_real_distribution<double> U(-1.0, 1.0);
  auto U01 = [&] { return 0.5 * (U(gen) + 1.0); };
  Plant p;
  // The order cycles fastest and the kind moves on after six plants: index 8 gives order 3 and
  // kind 1. Thirty plants cover the 30 combinations once, and the default 300 cover them ten
  // times.
  p.n = 1 + index % 6;
  const int kind = (index / 6) % 5;
  p.kind = kinds[kind];
  const int n = p.n;
  MatL L = MatL::Zero(n, n);
  int i = 0;
  // Between 1e-2 and 1e-8. It is drawn for every kind, although just close modes and weak input
  // use it.
  const ld weak = std::pow(10.0L, -2.0L - 6.0L * U01());
  // Close modes: the last two are real, a relative weak apart.
  const int free_modes = kind == 2 && n >= 2 ? n - 2 : n;
  while (i < free_modes) {
    // A pair needs two free slots. On the last slot the test stops before gen() is called, so that
    // slot takes no draw here.
    const bool pair = i + 1 < free_modes && gen() % 2 == 0;
    cld z;
    if (kind == 1) {
      // The continuous pole -zeta w + j w sqrt(1 - zeta^2) sampled at T. Its modulus is exp(-zeta
      // w T), at least exp(-0.055 * 6 * 0.25) = 0.92 and just below 1 at most. For a single mode
      // the real part alone is kept below.
      const ld T = 0.05L + 0.2L * U01(), w = 1.0L + 5.0L * U01(), zeta = 0.005L + 0.05L * U01();
      z = std::exp(cld(-zeta * w * T, w * T * std::sqrt(1 - zeta * zeta)));
    } else if (kind == 4) {
      // T runs from 0.1 down to 0.001, which crowds the modes towards z = 1: a rate of 0.2 at T =
      // 0.001 gives 0.9998.
      const ld T = std::pow(10.0L, -1.0L - 2.0L * U01());
      z = std::exp(cld(-(0.2L + 3.0L * U01()) * T, pair ? (0.5L + 2.0L * U01()) * T : 0.0L));
      // Half of these plants get a first mode at exactly zero, so that A is singular but for
      // rounding. If a pair had been drawn, the zero imaginary part sends it to the single-mode
      // branch and it takes one slot.
      if (i == 0 && gen() % 2 == 0) z = 0.0L;
    } else {
      // The radius goes up to 1.15, so some open loops are unstable. The angle 3.14159 leaves a
      // tiny imaginary part, which does no harm because a single mode stores just z.real().
      z = std::polar<ld>(1.15L * U01(), pair ? 3.14159L * U01() : (gen() % 2 ? 0.0L : 3.14159L));
    }
    // The block [re im; -im re] has the eigenvalues re +- j im, which keeps L real.
    if (pair && z.imag() != 0.0L) {
      L(i, i) = z.real();
      L(i + 1, i + 1) = z.real();
      L(i, i + 1) = z.imag();
      L(i + 1, i) = -z.imag();
      i += 2;
    } else {
      L(i, i) = z.real();
      i += 1;
    }
  }
  VecL beta(n), gamma(n);
  // Between 0.3 and 1.3, so that no mode is weakly driven or weakly seen unless the weak-input
  // kind makes it so below.
  for (int k = 0; k < n; ++k) {
    beta(k) = 0.3L + U01();
    gamma(k) = 0.3L + U01();
  }
  // Fills the two slots the loop left free, with r between 0.2 and 0.9 and its neighbour r (1 +
  // weak). An order-1 plant of this kind has no such slots and got an ordinary mode instead.
  if (free_modes < n) {
    const ld r = 0.2L + 0.7L * U01();
    L(n - 2, n - 2) = r;
    L(n - 1, n - 1) = r * (1.0L + weak);
  }
  // Scales the last modal coordinate at both input and output. When the last two slots hold a
  // pair, the pair is still driven through its first coordinate.
  if (kind == 3) {
    beta(n - 1) *= weak;
    gamma(n - 1) *= weak;
  }
  MatL V(n, n);
  for (int r = 0; r < n; ++r)
    for (int s = 0; s < n; ++s) V(r, s) = (r == s ? 1.5L : 0.0L) + 0.6L * U(gen);
  const MatL Vinv = V.inverse();
  const MatL A = V * L * Vinv;
  const VecL b = V * beta;
  const VecL c = (gamma.transpose() * Vinv).transpose();
  // Rounding moves the modes slightly away from L, and a gap near 1e-8 can vanish in it. The
  // references therefore start from the rounded plant, not from L.
  for (int r = 0; r < n; ++r) {
    p.b[r + 1] = static_cast<float>(b(r));
    p.c[r + 1] = static_cast<float>(c(r));
    for (int s = 0; s < n; ++s) p.A[r + 1][s + 1] = static_cast<float>(A(r, s));
  }
  return p;
}

// [SECTION] Long double references

std::vector<cld> eig(const MatL& M) {
  // false asks Eigen for the eigenvalues without the eigenvectors.
  Eigen::EigenSolver<MatL> es(M, false);
  std::vector<cld> v;
  for (int i = 0; i < M.rows(); ++i) v.push_back(es.eigenvalues()(i));
  return v;
}

// Ascending coefficients of prod (z - r).
std::vector<ld> poly_of(const std::vector<cld>& roots) { return sweep::expand(roots, 1.0L); }

std::vector<cld> roots_of(const Poly& d, int n) {
  MatL C = MatL::Zero(n, n);
  for (int j = 0; j < n; ++j) C(0, j) = -static_cast<ld>(d[n - 1 - j]);
  for (int i = 1; i < n; ++i) C(i, i - 1) = 1;
  return eig(C);
}

// Widens to long double and shifts from indices counted from 1 to Eigen's, counted from 0.
MatL to_ld(const Matrix& M, int n) {
  MatL X(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) X(i, j) = M[i + 1][j + 1];
  return X;
}

// [SECTION] Placement errors

struct LoopError {
  double pole = 0;         // largest distance of a closed-loop pole from its requested pole
  double coefficient = 0;  // largest coefficient error over eps32 max(|a|, |d|)
  bool unstable = false;   // a pole on or outside the unit circle where none was requested
};

// The closed loop M - v g as the program forms it (32-bit, element by element), its poles in
// long double against the roots of d.
LoopError loop_error(const Matrix& M, const Vector& v, const Poly& d, int n, const Vector& g) {
  MatL Lc(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) Lc(i - 1, j - 1) = M[i][j] - v[i] * g[j];
  LoopError e;
  // An overflowed gain leaves infinities or NaN, which have no usable eigenvalues. 1e30 stands for
  // the worst error, so the design still shows in the maximum.
  if (!Lc.allFinite()) {
    e.pole = e.coefficient = 1e30;
    e.unstable = true;
    return e;
  }
  const std::vector<cld> got = eig(Lc), want = roots_of(d, n);
  const std::vector<ld> p = poly_of(got), a = poly_of(eig(to_ld(M, n)));
  ld size = 0, error = 0;
  // The sum runs to j = n, where both polynomials are monic, so size is at least 1 and the
  // division below cannot be by zero.
  for (int j = 0; j <= n; ++j) size = std::max({size, std::fabs(a[j]), std::fabs((ld)d[j])});
  // Stops before j = n because both leading coefficients are 1.
  for (int j = 0; j < n; ++j) error = std::max(error, std::fabs(p[j] - d[j]));
  e.coefficient = static_cast<double>(error / (eps32 * size));
  // Each requested pole takes the nearest computed pole still unused, in the order of want.
  // Without the marks, a repeated request such as z^n could be matched n times to the one good
  // pole while the strays went unnoticed.
  std::vector<bool> used(n, false);
  ld radius_want = 0, radius_got = 0;
  for (int j = 0; j < n; ++j) {
    int best = -1;
    for (int k = 0; k < n; ++k)
      if (!used[k] && (best < 0 || std::abs(got[k] - want[j]) < std::abs(got[best] - want[j])))
        best = k;
    used[best] = true;
    e.pole = std::max(e.pole, static_cast<double>(std::abs(got[best] - want[j])));
    radius_want = std::max(radius_want, std::abs(want[j]));
    radius_got = std::max(radius_got, std::abs(got[j]));
  }
  // A loop asked to be unstable is not counted. A pole exactly on the circle counts as unstable.
  e.unstable = radius_want < 1 && radius_got >= 1;
  return e;
}

// A monic request with ascending coefficients: about one in five is z^n, the others mix real roots
// in (-0.9, 0.9) with conjugate pairs of modulus 0.1 to 0.9, so stable loops are what is asked
// for.
Poly random_request(int n, std::mt19937& gen) {
  std::uniform_real_distribution<double> U(0.0, 1.0);
  std::vector<cld> r;
  const bool deadbeat = gen() % 5 == 0;
  while (static_cast<int>(r.size()) < n) {
    if (deadbeat) {
      r.push_back(0.0L);
    } else if (static_cast<int>(r.size()) + 2 <= n && gen() % 2) {
      const cld z = std::polar<ld>(0.1L + 0.8L * U(gen), 3.14159L * U(gen));
      r.push_back(z);
      r.push_back(std::conj(z));
    } else {
      r.push_back(0.9L * (2 * U(gen) - 1));
    }
  }
  const std::vector<ld> c = poly_of(r);
  Poly d{};
  for (int i = 0; i < n; ++i) d[i] = static_cast<float>(c[i]);
  // Set exactly, since roots_of and loop_error count on a leading 1.
  d[n] = 1;
  return d;
}

// [SECTION] Linear-quadratic references

// The Riccati recursion in long double, Joseph's form: the gains of s = 1 and s = 0.
int lq_reference(const Matrix& A, const Vector& b, const sv::Penalties& p, int n, VecL out[2]) {
  const MatL Ad = to_ld(A, n), Q = to_ld(p.Q, n);
  MatL P = to_ld(p.H, n);
  VecL bd(n);
  for (int i = 0; i < n; ++i) bd(i) = b[i + 1];
  int count = 0;
  // Backwards in time from N - 1 to 0, with P starting at the final penalty H.
  for (int s = static_cast<int>(p.N) - 1; s >= 0; --s) {
    const VecL Pb = P * bd;
    // A scalar, as the plant has one input, so no matrix has to be inverted.
    const ld sigma = p.R + bd.dot(Pb);
    const VecL f = (Ad.transpose() * Pb) / sigma;
    const MatL C = Ad - bd * f.transpose();
    // The gain f must come from the old P, before this line replaces it. The form adds up
    // symmetric terms rather than subtracting from P, which keeps rounding from spoiling its
    // definiteness.
    P = Q + f * (ld)p.R * f.transpose() + C.transpose() * P * C;
    P = (P + P.transpose()) / 2;
    // For N >= 2, out[0] is the gain of s = 1 and out[1] that of s = 0; for N = 1 there is just s
    // = 0 in out[0]. Either way out[count - 1] belongs to s = 0, and main relies on that.
    if (s <= 1) out[count++] = f;
  }
  return count;
}

// The former 32-bit gain formula: f = sum over j of w(j) (P - Q)(i,j), w = (A')^-1 b / R,
// after the same update of P; refused for a singular A (a plant pole at z = 0).
bool former_sweep(const Matrix& A, const Vector& b, const sv::Penalties& p, int n,
                  sv::GainBlocks& blocks) {
  Matrix At{}, Ainv_t{};
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) At[i][j] = A[j][i];
  float singular = 0;
  numeric::invert_matrix(At, Ainv_t, n, singular);
  if (singular == 1) return false;
  blocks = sv::GainBlocks{};
  Vector w{}, v{}, f{};
  // b multiplies the inverse of A' from the left, so as a column w is A^-1 b / R.
  for (int i = 1; i <= n; ++i) {
    float sum = 0;
    for (int j = 1; j <= n; ++j) sum = sum + b[j] * Ainv_t[j][i];
    w[i] = sum / p.R;
  }
  Matrix P = p.H, E{}, G{}, K2{};
  for (float s = p.N - 1; s >= 0; s = s - 1) {
    for (int i = 1; i <= n; ++i) {
      float sum = 0;
      for (int j = 1; j <= n; ++j) sum = sum + b[j] * P[j][i];
      v[i] = sum;
    }
    float sigma = 0;
    for (int i = 1; i <= n; ++i) sigma = sigma + v[i] * b[i];
    sigma = sigma + p.R;
    // E = I - b b'P / sigma. The loops after it form G = P E, K2 = A'G and the new P = Q + K2 A.
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        float sum = 0;
        for (int l = 1; l <= n; ++l) sum = sum + b[i] * b[l] * P[l][j];
        E[i][j] = -sum / sigma;
      }
      E[i][i] = E[i][i] + 1;
    }
    numeric::matrix_product(P, E, G, n, n, n);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) {
        float sum = 0;
        for (int l = 1; l <= n; ++l) sum = sum + A[l][i] * G[l][j];
        K2[i][j] = sum;
      }
    Matrix D{};
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) {
        float sum = 0;
        for (int l = 1; l <= n; ++l) sum = sum + K2[i][l] * A[l][j];
        P[i][j] = p.Q[i][j] + sum;
        // Taken back from the rounded P on purpose: with Q = 1 and sum = 1e-9, P rounds to 1 and D
        // is 0. Using sum directly would give other gains than the formula being measured.
        D[i][j] = P[i][j] - p.Q[i][j];
      }
    for (int i = 1; i <= n; ++i) {
      float sum = 0;
      for (int j = 1; j <= n; ++j) sum = sum + w[j] * D[i][j];
      f[i] = sum;
    }
    // Stores the blocks in the order of lq_reference, s = 1 before s = 0, so that main can compare
    // them index by index.
    if (s <= 1 && blocks.count < 2) {
      blocks.s[blocks.count] = s;
      blocks.f[blocks.count++] = f;
    }
  }
  return true;
}

// Largest element error in units of eps32 times the largest reference element, so a small element
// is not judged on its own scale.
double gain_error(const Vector& f, const VecL& ref, int n) {
  ld error = 0, size = 0;
  for (int i = 0; i < n; ++i) {
    const ld e = std::fabs(f[i + 1] - ref(i));
    // std::max would pass over a NaN, so anything not finite is turned into infinity, which then
    // survives the remaining elements.
    error = std::isfinite((double)e) ? std::max(error, e) : (ld)INFINITY;
    size = std::max(size, std::fabs(ref(i)));
  }
  // A zero reference does occur: with H = 0 the step s = N - 1 starts from P = 0 and its gain is
  // zero. An exact zero then scores 0 and anything else 1e30.
  if (size == 0) return error == 0 ? 0 : 1e30;
  const double r = static_cast<double>(error / (size * eps32));
  return std::isfinite(r) ? r : 1e30;
}

// Unlike loop_error, the loop is formed in long double, so this judges the gain itself and not the
// rounding of A - b f.
bool unstable(const Matrix& A, const Vector& b, const VecL& f, int n) {
  MatL L = to_ld(A, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) L(i, j) -= b[i + 1] * f(j);
  if (!L.allFinite()) return true;
  ld r = 0;
  for (cld z : eig(L)) r = std::max(r, std::abs(z));
  return r >= 1;
}

// [SECTION] Tallies

struct Dist {
  std::vector<double> v;
  // NaN has no place in an ordering, so values that are not finite are entered as 1e30 and end up
  // at the top.
  void add(double x) { v.push_back(std::isfinite(x) ? x : 1e30); }
  double q(double f) const { return sweep::quantile(v, f); }
  void print(const char* what) const {
    std::printf("      %-34s median %9.3g  90%% %9.3g  99%% %9.3g  max %9.3g  (%zu)\n", what,
                q(0.5), q(0.9), q(0.99), q(1.0), v.size());
  }
};

struct PlacementTally {
  const char* name = "";
  int designs = 0, refused_before = 0, unstable_before = 0, unstable_after = 0;
  // Indexed by the number of sv::PlacementStatus, as is status_names; the rows of status_by_kind
  // follow kinds.
  int status[6] = {};
  int status_by_kind[5][6] = {};
  Dist pole_before, coef_before;  // the 32-bit formula, every design it gives a gain for
  Dist pole_sound, coef_sound;    // after, the gains shown as placing the poles (no note or
                                  // the note that they were recomputed)
  Dist pole_missed, coef_missed;  // after, the gains shown with the note that they miss
};

// Picked by casting the status to int, so the order here must follow the enumeration.
const char* const status_names[] = {"placed",
                                    "recomputed (note)",
                                    "missed (note)",
                                    "overflow (note)",
                                    "refused: uncontrollable/unobservable",
                                    "refused: current observer, pole at z = 0"};

}  // namespace

int main(int argc, char** argv) {
  int plants = 300;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-v") == 0)
      verbose = true;
    else
      plants = std::atoi(argv[i]);
  }
  // With a fixed seed and draws that do not depend on any result, a run of 30 plants sees the
  // first 30 of a longer run. An added draw changes all the plants after it.
  std::mt19937 gen(20240614);
  PlacementTally tallies[3];
  tallies[0].name = "state feedback";
  tallies[1].name = "prediction observer";
  tallies[2].name = "current observer";
  int lq_cases = 0, lq_refused_before = 0, lq_recomputed = 0, lq_overflow = 0,
      lq_unstable_before = 0, lq_unstable_after = 0, lq_not_symmetric = 0;
  Dist lq_before, lq_after;
  int kind_count[5] = {};

  for (int index = 0; index < plants; ++index) {
    const Plant p = make_plant(index, gen);
    const int n = p.n;
    ++kind_count[(index / 6) % 5];
    for (int t = 0; t < 3; ++t) {
      // The sv::Design values 1 to 3 must match the order of the names given to tallies above.
      const sv::Design design = static_cast<sv::Design>(t + 1);
      PlacementTally& tally = tallies[t];
      const Poly d = random_request(n, gen);
      Matrix M{};
      Vector v{}, g32{};
      // M and v are the pair whose loop M - v g this design places; the gains before and after are
      // both judged on it.
      sv::placement_pair(p.A, p.b, p.c, n, design, M, v);
      ++tally.designs;
      const bool had = sv::ackermann_gain(M, v, d, n, g32);
      LoopError before{};
      if (had) {
        before = loop_error(M, v, d, n, g32);
        tally.pole_before.add(before.pole);
        tally.coef_before.add(before.coefficient);
        tally.unstable_before += before.unstable;
      } else {
        ++tally.refused_before;
      }
      Vector gain{};
      const sv::Placement r = sv::place_poles(p.A, p.b, p.c, n, design, d, gain);
      ++tally.status[static_cast<int>(r.status)];
      ++tally.status_by_kind[(index / 6) % 5][static_cast<int>(r.status)];
      // A loop left unstable counts against place_poles just here, where the user would be told
      // nothing of a miss. Missed gains go to distributions of their own, and overflows and
      // refusals enter none.
      if (r.status == sv::PlacementStatus::placed || r.status == sv::PlacementStatus::recomputed) {
        const LoopError after = loop_error(M, v, d, n, gain);
        tally.pole_sound.add(after.pole);
        tally.coef_sound.add(after.coefficient);
        tally.unstable_after += after.unstable;
      } else if (r.status == sv::PlacementStatus::missed) {
        const LoopError after = loop_error(M, v, d, n, gain);
        tally.pole_missed.add(after.pole);
        tally.coef_missed.add(after.coefficient);
      }
      if (verbose && r.status != sv::PlacementStatus::placed) {
        // Shown because a plant pole near z = 0 is what the current observer can be refused for.
        // In the same line a score before of -1 means the formula gave no gain.
        ld smallest = INFINITY;
        for (cld z : eig(to_ld(p.A, n))) smallest = std::min(smallest, std::abs(z));
        std::printf(
            "  %-20s n=%d %-30s %-40s condition %9.3g score %9.3g before %9.3g"
            " min|eig A| %9.3Lg\n",
            tally.name, n, p.kind, status_names[static_cast<int>(r.status)], r.condition, r.score,
            had ? before.coefficient : -1.0, smallest);
      }
    }

    // Linear-quadratic gains.
    std::uniform_real_distribution<double> U(-1.0, 1.0);
    sv::Penalties pen;
    pen.N = static_cast<float>(1 + gen() % 40);
    // The exponent runs from -7 to 1, which spreads R evenly over the decades from 1e-7 to 10.
    pen.R = static_cast<float>(std::pow(10.0, -7.0 + 8.0 * 0.5 * (U(gen) + 1)));
    const bool with_H = gen() % 2;
    const bool skew = gen() % 10 == 0;
    // Fills the lower triangle and mirrors it. q and h add up the same products, so a nonzero H
    // has the off-diagonal elements of Q and a diagonal smaller by 0.1.
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= i; ++j) {
        double q = 0, h = 0;
        for (int k = 0; k < n; ++k) {
          const double gi = U(gen), gj = U(gen);
          q += gi * gj;
          h += gi * gj;
        }
        pen.Q[i][j] = pen.Q[j][i] = static_cast<float>(i == j ? std::fabs(q) + 0.1 : 0.3 * q);
        pen.H[i][j] = pen.H[j][i] =
            with_H ? static_cast<float>(i == j ? std::fabs(h) : 0.3 * h) : 0;
      }
    }
    // Changes one of two mirrored elements; order 1 has none and stays symmetric.
    if (skew && n >= 2) pen.Q[1][2] += 0.5f;
    ++lq_cases;
    // x'Qx depends on the symmetric part of Q alone, so the reference uses that, while both
    // designs under test receive pen as drawn.
    sv::Penalties sym = pen;
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) sym.Q[i][j] = 0.5f * pen.Q[i][j] + 0.5f * pen.Q[j][i];
    VecL ref[2];
    const int count = lq_reference(p.A, p.b, sym, n, ref);
    // The optimum over a short horizon need not stabilize: with N = 1 and H = 0 the gain is zero
    // and an unstable plant stays so. Such cases are not held against either design.
    const bool ref_unstable = unstable(p.A, p.b, ref[count - 1], n);
    sv::GainBlocks old_blocks;
    if (former_sweep(p.A, p.b, pen, n, old_blocks)) {
      double e = 0;
      for (int i = 0; i < count; ++i) e = std::max(e, gain_error(old_blocks.f[i], ref[i], n));
      lq_before.add(e);
      VecL f(n);
      for (int i = 0; i < n; ++i) f(i) = old_blocks.f[count - 1][i + 1];
      lq_unstable_before += !ref_unstable && unstable(p.A, p.b, f, n);
    } else {
      ++lq_refused_before;
    }
    Vector f{};
    sv::GainBlocks blocks;
    const sv::LqDesign r = sv::lq_design(p.A, p.b, pen, n, f, blocks);
    lq_not_symmetric += !r.Q_symmetric;
    // An overflow is counted but adds no error, so the distribution after can hold fewer designs
    // than lq_cases.
    if (r.status == sv::LqStatus::overflow) {
      ++lq_overflow;
    } else {
      lq_recomputed += r.status == sv::LqStatus::recomputed;
      double e = 0;
      for (int i = 0; i < count; ++i) e = std::max(e, gain_error(blocks.f[i], ref[i], n));
      lq_after.add(e);
      VecL fl(n);
      for (int i = 0; i < n; ++i) fl(i) = f[i + 1];
      lq_unstable_after += !ref_unstable && unstable(p.A, p.b, fl, n);
      if (verbose && (r.status != sv::LqStatus::fine || e > 100))
        std::printf("  LQ n=%d %-30s R %9.3g N %4g score %9.3g after %9.3g\n", n, p.kind, pen.R,
                    pen.N, r.score, e);
    }
  }

  std::printf("%d plants of orders 1 to 6:", plants);
  for (int k = 0; k < 5; ++k) std::printf(" %d %s%s", kind_count[k], kinds[k], k < 4 ? "," : "\n");
  std::printf(
      "\nPole placement: the closed loop formed as the program forms it (32-bit), its poles in\n"
      "long double against the requested ones. pole: largest distance of a pole from its\n"
      "request; coefficient: largest error of its characteristic polynomial in units of eps32\n"
      "times the larger coefficient of the open-loop and the requested polynomial.\n");
  for (const PlacementTally& t : tallies) {
    std::printf("\n  %s, %d designs\n", t.name, t.designs);
    std::printf(
        "    before (Ackermann in 32-bit, no check): refused %d (an exactly zero pivot);\n"
        "    unstable where a stable loop was asked, without a word: %d\n",
        t.refused_before, t.unstable_before);
    t.pole_before.print("pole error");
    t.coef_before.print("coefficient score");
    std::printf("    after (place_poles):\n");
    // One row per status, its five columns in the order of kinds.
    for (int s = 0; s < 6; ++s) {
      std::printf("      %-42s %4d   by kind:", status_names[s], t.status[s]);
      for (int k = 0; k < 5; ++k) std::printf(" %3d", t.status_by_kind[k][s]);
      std::printf("\n");
    }
    std::printf("    unstable where a stable loop was asked, without a note: %d\n",
                t.unstable_after);
    t.pole_sound.print("pole error, placed or recomputed");
    t.coef_sound.print("coefficient score, placed or recomputed");
    t.pole_missed.print("pole error, missed (noted)");
    t.coef_missed.print("coefficient score, missed (noted)");
  }
  std::printf(
      "\nLinear-quadratic gains (R from 1E-7 to 10, N from 1 to 40, H zero or not, one Q in ten\n"
      "not symmetric): largest error of the shown blocks over the largest reference gain, in\n"
      "units of eps32, against the recursion in long double on the symmetric part of Q.\n");
  std::printf(
      "  %d designs; before: refused %d (A singular); after: recomputed (note) %d,"
      " overflow %d, Q not symmetric (note) %d\n",
      lq_cases, lq_refused_before, lq_recomputed, lq_overflow, lq_not_symmetric);
  lq_before.print("before (f = R^-1 b'A^-T (P - Q))");
  lq_after.print("after (lq_design)");
  std::printf("  closed loop unstable where the optimum is stable: before %d, after %d\n",
              lq_unstable_before, lq_unstable_after);
  return 0;
}
