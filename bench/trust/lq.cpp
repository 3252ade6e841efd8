// lq.cpp - the trust sweep's kind "lq": the gain blocks (s = 1 and s = 0) of the state-variable
// program's linear-quadratic design (item 4, vlmcalc lq) against the Riccati difference
// equation swept in 50-digit arithmetic (100 digits for the plants with an uncontrollable
// unstable mode, whose P grows as the square of that mode to the power N) from the stored A, b,
// Q, R, H (f(s) = b'P A / (R + b'P b), P = Q + A'P A - A'P b f(s), symmetrized at every step),
// each block at the scale of its largest element.
#include <cfloat>

#include "design_support.h"
#include "sv_arith.h"
#include "trust_sweep.h"

namespace {

using namespace trust::design;

const char* const classes[] = {"random order 1-8, N 1-30",
                               "small R",
                               "long horizons",
                               "unstable plants",
                               "pole at zero",
                               "extreme scales",
                               "uncontrollable unstable mode"};
constexpr int class_count = 7;

// The gains of s = 1 (when N >= 2) and s = 0 in S; the sweep stops early once P no longer
// changes. fits: the gains are finite (P may grow along an uncontrollable mode: only the gains
// count).
template <class S>
std::vector<std::vector<S>> reference_blocks(const numeric::Matrix& A, const numeric::Vector& b,
                                             const sv::Penalties& pen, int n, int N, double stop,
                                             bool& fits) {
  Mat<S> P(n, n), Am(n, n), Q(n, n);
  std::vector<S> bm(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    bm[static_cast<size_t>(i)] = b[i + 1];
    for (int j = 0; j < n; ++j) {
      P(i, j) = pen.H[i + 1][j + 1];
      Am(i, j) = A[i + 1][j + 1];
      Q(i, j) = pen.Q[i + 1][j + 1];
    }
  }
  std::vector<std::vector<S>> blocks;
  fits = true;
  for (int s = N - 1; s >= 0; --s) {
    std::vector<S> Pb(static_cast<size_t>(n), S(0));
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j)
        Pb[static_cast<size_t>(i)] += P(i, j) * bm[static_cast<size_t>(j)];
    }
    S sigma = pen.R;
    for (int i = 0; i < n; ++i) sigma += bm[static_cast<size_t>(i)] * Pb[static_cast<size_t>(i)];
    std::vector<S> f(static_cast<size_t>(n), S(0));
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i)
        f[static_cast<size_t>(j)] += Pb[static_cast<size_t>(i)] * Am(i, j);
      f[static_cast<size_t>(j)] /= sigma;
    }
    // P = Q + A'P A - (A'P b) f.
    Mat<S> PA = P * Am, next(n, n);
    for (int i = 0; i < n; ++i) {
      S apb = 0;
      for (int l = 0; l < n; ++l) apb += Am(l, i) * Pb[static_cast<size_t>(l)];
      for (int j = 0; j < n; ++j) {
        S s2 = 0;
        for (int l = 0; l < n; ++l) s2 += Am(l, i) * PA(l, j);
        next(i, j) = Q(i, j) + s2 - apb * f[static_cast<size_t>(j)];
      }
    }
    // Symmetrized: the form above takes P b on one side and b'P' on the other, and the
    // antisymmetric part of a rounding error would grow with the open loop A (an unstable
    // plant loses all of 50 digits in 150 steps); symmetric errors decay with A - b f.
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < i; ++j) next(i, j) = next(j, i) = (next(i, j) + next(j, i)) / 2;
    }
    S change = 0, size = 0;
    for (size_t i = 0; i < P.v.size(); ++i) {
      change += abs(next.v[i] - P.v[i]);
      size += abs(next.v[i]);
    }
    P = next;
    if (s <= 1) blocks.push_back(f);
    if (s > 1 && change <= size * S(stop)) {
      // Converged: the blocks of s = 1 and s = 0 are this gain.
      blocks.assign(N >= 2 ? 2 : 1, f);
      break;
    }
  }
  for (const auto& f : blocks) fits = fits && largest(f) < FLT_MAX;
  return blocks;
}

// A plant with 1 to 3 uncontrollable states of which at least one mode is unstable, exactly so
// in 32-bit reals: the block triangular A = [A1 A12; 0 A2] with b = [b1; 0] under a signed
// permutation of the states, or a double mode l (1.05 to 2) with equal rows but for l I and
// equal elements of b, so that e_(n-1) - e_n is a left eigenvector with (e_(n-1) - e_n)'b = 0
// (dyadic values: every sum exact).
void uncontrollable_plant(std::mt19937_64& rng, int n, numeric::Matrix& A, numeric::Vector& b) {
  std::normal_distribution<double> normal;
  auto dyadic = [&](double x) { return static_cast<float>(std::round(x * 64) / 64); };
  if (uniform(rng, 0, 1) < 0.5) {
    const int u = pick(rng, 1, std::min(3, n - 1));
    const double grow = uniform(rng, 1.05, 2);
    numeric::Matrix T{};
    numeric::Vector t{};
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        const bool lower = i > n - u && j <= n - u;
        T[i][j] = lower ? 0.0f : static_cast<float>(normal(rng) / std::sqrt(n));
      }
      t[i] = i > n - u ? 0.0f : static_cast<float>(normal(rng));
    }
    // One unstable uncontrollable mode at least: the last state's diagonal.
    T[n][n] = static_cast<float>(grow * (uniform(rng, 0, 1) < 0.5 ? 1 : -1));
    for (int i = n - u + 1; i < n; ++i) T[i][n] = 0;
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i + 1;
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<float> sign(static_cast<size_t>(n + 1));
    for (int i = 1; i <= n; ++i) sign[static_cast<size_t>(i)] = uniform(rng, 0, 1) < 0.5 ? -1 : 1;
    for (int i = 1; i <= n; ++i) {
      const int pi = order[static_cast<size_t>(i - 1)];
      b[i] = sign[static_cast<size_t>(i)] * t[pi];
      for (int j = 1; j <= n; ++j) {
        const int pj = order[static_cast<size_t>(j - 1)];
        A[i][j] = sign[static_cast<size_t>(i)] * sign[static_cast<size_t>(j)] * T[pi][pj];
      }
    }
    return;
  }
  const double l = std::round(uniform(rng, 1.05, 2) * 64) / 64;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) A[i][j] = dyadic(normal(rng) / std::sqrt(n));
    b[i] = dyadic(normal(rng));
  }
  for (int j = 1; j <= n; ++j) A[n][j] = A[n - 1][j];
  A[n - 1][n - 1] = static_cast<float>(A[n - 1][n - 1] + l);
  A[n][n] = static_cast<float>(A[n][n] + l);
  b[n] = b[n - 1];
}

void run(trust::Sweep& sweep) {
  std::mt19937_64& rng = sweep.rng();
  std::normal_distribution<double> normal;
  for (int k = 0; k < sweep.cases(); ++k) {
    const int cls = k % class_count;
    const int n = cls == 6 ? pick(rng, 2, 8) : pick(rng, 1, 8);
    sv::Penalties pen;
    numeric::Matrix A{};
    numeric::Vector b{};
    const double grow = cls == 3 ? uniform(rng, 1.2, 2) : uniform(rng, 0.3, 1.1);
    const double scale = cls == 5 ? std::pow(10.0, uniform(rng, -8, 8)) : 1.0;
    if (cls == 6) {
      uncontrollable_plant(rng, n, A, b);
    } else {
      for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j)
          A[i][j] = static_cast<float>(normal(rng) * grow / std::sqrt(n));
        b[i] = static_cast<float>(normal(rng) * scale);
      }
    }
    if (cls == 4) {
      for (int j = 1; j <= n; ++j) A[1][j] = 0;
    }
    for (int i = 1; i <= n; ++i) {
      for (int j = i; j <= n; ++j) {
        const float q = i == j ? static_cast<float>(log_uniform(rng, 0.01, 10))
                               : static_cast<float>(0.1 * normal(rng));
        pen.Q[i][j] = pen.Q[j][i] = q;
      }
    }
    pen.R =
        static_cast<float>(cls == 1 ? log_uniform(rng, 1E-7, 1E-2) : log_uniform(rng, 0.01, 10));
    if (cls == 5) pen.R = static_cast<float>(pen.R * scale * scale);
    if (uniform(rng, 0, 1) < 0.3) {
      for (int i = 1; i <= n; ++i) pen.H[i][i] = static_cast<float>(log_uniform(rng, 0.1, 10));
    }
    const int N = cls == 2 ? pick(rng, 100, 400) : cls == 6 ? pick(rng, 20, 100) : pick(rng, 1, 30);
    pen.N = static_cast<float>(N);
    bool fits = true;
    std::vector<std::vector<double>> blocks;
    if (cls == 6) {
      for (const auto& f : reference_blocks<mp100>(A, b, pen, n, N, 1E-95, fits))
        blocks.emplace_back(f.begin(), f.end());
    } else {
      for (const auto& f : reference_blocks<mp>(A, b, pen, n, N, 1E-45, fits))
        blocks.emplace_back(f.begin(), f.end());
    }
    trust::Verdict v;
    v.answer_exists = fits;
    auto agrees = [&](const sv::GainBlocks& g) {
      if (!fits || g.count != static_cast<int>(blocks.size())) return false;
      for (int i = 0; i < g.count; ++i) {
        const auto& f = blocks[static_cast<size_t>(i)];
        if (!all_agree(&g.f[i][1], f, static_cast<size_t>(n), largest(f))) return false;
      }
      return true;
    };
    numeric::Vector f32{}, f{};
    sv::GainBlocks raw, shown;
    sv::riccati_sweep(A, b, n, pen, f32, raw);
    v.raw_ok = agrees(raw);
    const sv::LqDesign r = sv::lq_design(A, b, pen, n, f, shown);
    v.shown = r.status == sv::LqStatus::fine         ? trust::Shown::plain
              : r.status == sv::LqStatus::recomputed ? trust::Shown::recomputed
                                                     : trust::Shown::refused;
    v.shown_ok = v.shown == trust::Shown::refused || agrees(shown);
    sweep.report(classes[cls], v,
                 "n=" + std::to_string(n) + " N=" + std::to_string(N) + " R=" + fmt(pen.R) +
                     " f1 " + fmt(shown.f[shown.count > 0 ? shown.count - 1 : 0][1]) + "/" +
                     fmt(blocks.empty() ? 0.0 : blocks.back()[0]));
  }
}

const bool registered = trust::add_kind({"lq", run});

}  // namespace
