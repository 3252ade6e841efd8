// partial_fractions.cpp - the trust sweep's kinds "partial_fractions" and "pf_sequence": the
// inverse z-transform of the utility (item 3) and vlmcalc invz. The coefficients of the
// standard terms that the equation screen writes (util::checked_expansion), and the sequence
// f(k), k = 0..P, that the plot and vlmcalc's records show, each against its own reference in
// 320-bit reals: the long division of F(z) = h(z)/D(z) (D formed from its factors, all of the
// stored 32-bit numbers), and the coefficients that reproduce its first N terms (a square
// system of the standard terms solved in those reals; no residue formula).
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "trust_sweep.h"
#include "util_arith.h"
#include "util_reference.h"

namespace {

using namespace trust::util_ref;
using numeric::Matrix;
using numeric::Vector;

const char* const classes[] = {
    "random",           "close real roots",     "repeated-ish roots", "roots near 1",
    "pairs near |z|=1", "pairs near real axis", "growing terms",      "zero numerator",
};
constexpr int class_count = sizeof classes / sizeof classes[0];

// A transform of class cls with N coefficients; false when the draw breaks a rule of the
// screens (equal roots, a root at a sample point, no complex pair in 32-bit), to draw again.
bool draw(int cls, int N, std::mt19937_64& rng, util::PartialFractions& p) {
  std::uniform_real_distribution<double> U(-1.0, 1.0);
  std::normal_distribution<double> G;
  p = util::PartialFractions{};
  const bool delta = N > 1 && N < 8 && rng() % 2 == 0 && cls != 7;
  int M = delta ? N - 1 : N;
  const bool want_pairs = cls == 4 || cls == 5;
  p.n0 = cls == 3 ? 1 + static_cast<int>(rng() % std::min(M, 3))
                  : (rng() % 3 == 0 ? static_cast<int>(rng() % (std::min(M, 4) + 1)) : 0);
  if (want_pairs && M - p.n0 < 2) p.n0 = 0;
  M -= p.n0;
  p.n2 = M >= 2 ? (want_pairs ? 1 + static_cast<int>(rng() % (M / 2))
                              : static_cast<int>(rng() % (M / 2 + 1)))
                : 0;
  if (cls == 1 || cls == 2) p.n2 = 0;
  p.n1 = M - 2 * p.n2;
  const double centre = 0.9 * U(rng);
  const double gap = std::pow(10.0, -2.0 - 4.0 * std::fabs(U(rng)));
  for (int i = 1; i <= p.n1; ++i) {
    double b = 0.95 * U(rng);
    if ((cls == 1 && i <= 2) || cls == 2) b = centre * (1.0 + gap * i);
    if (cls == 1 && i <= 2) b = centre + gap * (i - 1) * (std::fabs(centre) + 0.1);
    if (cls == 3 && i == 1) b = 1.0 + (rng() % 2 == 0 ? 1 : -1) * gap;
    if (cls == 6 || cls == 7) b = i == 1 ? 2.6 + 0.6 * std::fabs(U(rng)) : 1.5 * U(rng);
    p.b[i] = static_cast<float>(b);
    for (int j = 1; j < i; ++j)
      if (p.b[j] == p.b[i]) return false;
  }
  for (int i = 1; i <= p.n2; ++i) {
    double r = 0.3 + 0.68 * std::fabs(U(rng)), th = 0.1 + 2.9 * std::fabs(U(rng));
    if (cls == 4) r = 1.0 - gap;
    if (cls == 5) th = gap * (0.5 + std::fabs(U(rng)));
    if (cls == 6) r = 1.2 + 0.5 * std::fabs(U(rng));
    p.c[i] = static_cast<float>(2 * r * std::cos(th));
    p.d[i] = static_cast<float>(r * r);
    if (!util::complex_pair(p.c[i], p.d[i])) return false;
    util::pair_decay_and_angle(p.c[i], p.d[i], p.sigma[i], p.theta[i]);
  }
  const int degree = util::coefficient_count(p);
  for (int i = 0; i <= degree; ++i) p.h[i] = cls == 7 ? 0.0f : static_cast<float>(G(rng));
  if (!delta) p.h[0] = 0.0f;
  util::sample_points(p.z);
  const int last = std::min(degree + 1, util::max_pf_coefficients);
  for (int i = 1; i <= p.n1; ++i)
    if (util::sample_point_at_root(p.z, last, p.b[i]) != 0) return false;
  for (int i = 1; i <= p.n2; ++i)
    if (util::sample_point_at_quadratic(p.z, last, p.c[i], p.d[i]) != 0) return false;
  if (util::numerator_h0_rule(degree, p.h[0]) != util::H0Rule::ok) return false;
  return util::unknown_count(p) == N;
}

// The denominator D(z), ascending, in 320-bit reals from its stored factors.
std::vector<Big> denominator(const util::PartialFractions& p) {
  std::vector<Big> D{Big(1)};
  auto times = [&](std::vector<Big> f) {
    std::vector<Big> r(D.size() + f.size() - 1, Big(0));
    for (size_t i = 0; i < D.size(); ++i)
      for (size_t j = 0; j < f.size(); ++j) r[i + j] += D[i] * f[j];
    D = r;
  };
  for (int i = 0; i < p.n0; ++i) times({Big(-1), Big(1)});
  for (int i = 1; i <= p.n1; ++i) times({-Big(p.b[i]), Big(1)});
  for (int i = 1; i <= p.n2; ++i) times({Big(p.d[i]), -Big(p.c[i]), Big(1)});
  return D;
}

// f(0..count-1) of h(z)/D(z) by long division.
std::vector<Big> long_division(const util::PartialFractions& p, int count) {
  const std::vector<Big> D = denominator(p);
  const int M = static_cast<int>(D.size()) - 1;
  std::vector<Big> f(count);
  for (int m = 0; m < count; ++m) {
    Big v = M - m >= 0 ? Big(p.h[M - m]) : Big(0);
    for (int j = 1; j <= std::min(m, M); ++j) v -= D[M - j] * f[m - j];
    f[m] = v / D[M];
  }
  return f;
}

// The standard term j (1..N) at k, with the stored parameters.
Big term(const util::PartialFractions& p, int j, int k) {
  if (j <= p.n0) return j == 1 ? Big(1) : pow(Big(k), j - 1);
  j -= p.n0;
  if (j <= p.n1) return k == 0 ? Big(1) : pow(Big(p.b[j]), k);
  j -= p.n1;
  if (j <= 2 * p.n2) {
    const int i = j <= p.n2 ? j : j - p.n2;
    const Big c = p.c[i], d = p.d[i];
    BigC q{c / 2, sqrt(d - c * c / 4)}, w{Big(1), Big(0)};
    for (int e = 0; e < k; ++e) w = w * q;
    return j <= p.n2 ? w.re : w.im;
  }
  return k == 0 ? Big(1) : Big(0);  // the delta term
}

struct Reference {
  bool exists = false;  // the terms reproduce the sequence (distinct roots)
  std::vector<double> x;
  std::vector<double> f;  // f(0..90), double (inf beyond its range)
};

Reference reference(const util::PartialFractions& p) {
  Reference r;
  const int N = util::unknown_count(p);
  const std::vector<Big> f = long_division(p, util::max_sequence + 1);
  for (const Big& v : f) r.f.push_back(to_d(v));
  std::vector<std::vector<Big>> T(N, std::vector<Big>(N)), F(N, std::vector<Big>(1));
  for (int k = 0; k < N; ++k) {
    for (int j = 1; j <= N; ++j) T[k][j - 1] = term(p, j, k);
    F[k][0] = f[k];
  }
  BigSolution s;
  r.exists = big_solve(T, F, s);
  r.x = s.x;
  return r;
}

void run_coefficients(trust::Sweep& sweep) {
  std::mt19937_64& rng = sweep.rng();
  for (int c = 0; c < sweep.cases(); ++c) {
    const int cls = c % class_count;
    const int N = 1 + static_cast<int>((c / class_count) % 8);
    util::PartialFractions p;
    while (!draw(cls, N, rng, p)) {
    }
    Matrix A{};
    Vector y{}, x32{}, x{};
    const bool solved = util::expansion_coefficients(p, A, y, x32);
    const util::Checked checked = util::checked_expansion(p, A, y, x);
    const Reference ref = reference(p);
    std::vector<double> raw(N), shown(N);
    for (int j = 0; j < N; ++j) {
      raw[j] = x32[j + 1];
      shown[j] = x[j + 1];
    }
    const trust::Verdict v = judge_list(checked.shown, ref.exists, ref.x, solved, raw, shown);
    char detail[200];
    std::snprintf(detail, sizeof detail, "N=%d n0=%d n1=%d n2=%d b1=%.9g b2=%.9g shown %d", N, p.n0,
                  p.n1, p.n2, p.b[1], p.b[2], static_cast<int>(checked.shown));
    sweep.report(classes[cls], v, detail);
  }
}

void run_sequence(trust::Sweep& sweep) {
  std::mt19937_64& rng = sweep.rng();
  for (int c = 0; c < sweep.cases(); ++c) {
    const int cls = c % class_count;
    const int N = 1 + static_cast<int>((c / class_count) % 8);
    const int P = 30 * (1 + static_cast<int>(rng() % 3));
    util::PartialFractions p;
    while (!draw(cls, N, rng, p)) {
    }
    Matrix A{};
    Vector y{}, x{};
    const util::Checked checked = util::checked_expansion(p, A, y, x);
    // The sequence the plot and the records show: the 32-bit sum of the shown coefficients'
    // terms (raw), then as its check leaves it.
    numeric::Sequence raw{}, shown{};
    trust::Verdict v;
    v.shown = shown_as(checked.shown);
    // Coefficients beyond the largest real have no equation, but the plot is still offered.
    if (checked.shown != util::Shown::singular) {
      util::inverse_sequence(p, x, P, raw);
      const util::Checked sequence = util::checked_sequence(p, x, P, shown);
      v.shown = sequence.overflow_at >= 0 ? trust::Shown::other_note : shown_as(sequence.shown);
    }
    const Reference ref = reference(p);
    // The samples up to the first beyond the largest real; those from there on can only be
    // shown as an overflow with its note.
    int last = P;
    for (int k = 0; k <= P; ++k) {
      if (!fits_float(ref.f[k])) {
        last = k - 1;
        break;
      }
    }
    const std::vector<double> f(ref.f.begin(), ref.f.begin() + last + 1);
    const double scale = largest_magnitude(f);
    std::vector<double> raw_d(raw.begin(), raw.begin() + last + 1);
    std::vector<double> shown_d(shown.begin(), shown.begin() + last + 1);
    v.answer_exists = true;
    v.raw_ok = last == P && all_agree(raw_d, f, scale);
    const bool overflow_noted = v.shown == trust::Shown::other_note;
    v.shown_ok = (last == P || overflow_noted) && all_agree(shown_d, f, scale);
    if (v.shown == trust::Shown::refused) v.answer_exists = ref.exists;
    char detail[200];
    std::snprintf(detail, sizeof detail, "N=%d P=%d n0=%d n1=%d n2=%d b1=%.9g b2=%.9g shown %d", N,
                  P, p.n0, p.n1, p.n2, p.b[1], p.b[2], static_cast<int>(checked.shown));
    sweep.report(classes[cls], v, detail);
  }
}

const bool registered = trust::add_kind({"partial_fractions", run_coefficients}) &&
                        trust::add_kind({"pf_sequence", run_sequence});

}  // namespace
