// placement.cpp - the trust sweep's kind "placement": the gains of the state-variable program's
// pole placement (item 3, vlmcalc place), all three designs, judged by the closed loop they give:
// the characteristic polynomial of A - b f (A - k c, A - k c A for the observers), formed from
// the stored numbers in 50-digit arithmetic by the trace recursion, against the requested
// d(z), coefficient by coefficient at the scale of d (its largest coefficient, at least 1). An
// answer exists when the accurate gain (Ackermann's formula in 50 digits) rounded to 32-bit
// places d so.
#include <cfloat>

#include "design_support.h"
#include "sv_arith.h"
#include "trust_sweep.h"

namespace {

using namespace trust::design;

const char* const classes[] = {
    "random order 1-8",      "random order 6-8", "nearly uncontrollable, placeable",
    "large gains",           "deadbeat",         "extreme scales",
    "exactly uncontrollable"};
constexpr int class_count = 7;

// det(zI - X) by the trace recursion, c[0..n].
std::vector<mp> charpoly(const Mat<mp>& X) {
  const int n = X.r;
  std::vector<mp> c(static_cast<size_t>(n + 1), mp(0));
  c[static_cast<size_t>(n)] = 1;
  Mat<mp> Mk = Mat<mp>::identity(n);
  for (int k = 1; k <= n; ++k) {
    Mat<mp> P = X * Mk;
    mp tr = 0;
    for (int i = 0; i < n; ++i) tr += P(i, i);
    c[static_cast<size_t>(n - k)] = -tr / k;
    for (int i = 0; i < n; ++i) P(i, i) += c[static_cast<size_t>(n - k)];
    Mk = P;
  }
  return c;
}

// Solves X y = e in 50 digits (Gaussian elimination with partial pivoting); false if singular.
bool solve(Mat<mp> X, std::vector<mp>& y) {
  const int n = X.r;
  for (int col = 0; col < n; ++col) {
    int p = col;
    for (int i = col + 1; i < n; ++i) {
      if (abs(X(i, col)) > abs(X(p, col))) p = i;
    }
    if (X(p, col) == 0) return false;
    for (int j = 0; j < n; ++j) std::swap(X(col, j), X(p, j));
    std::swap(y[static_cast<size_t>(col)], y[static_cast<size_t>(p)]);
    for (int i = col + 1; i < n; ++i) {
      const mp f = X(i, col) / X(col, col);
      for (int j = col; j < n; ++j) X(i, j) -= f * X(col, j);
      y[static_cast<size_t>(i)] -= f * y[static_cast<size_t>(col)];
    }
  }
  for (int i = n - 1; i >= 0; --i) {
    for (int j = i + 1; j < n; ++j)
      y[static_cast<size_t>(i)] -= X(i, j) * y[static_cast<size_t>(j)];
    y[static_cast<size_t>(i)] /= X(i, i);
  }
  return true;
}

void run(trust::Sweep& sweep) {
  std::mt19937_64& rng = sweep.rng();
  std::normal_distribution<double> normal;
  for (int k = 0; k < sweep.cases(); ++k) {
    const int cls = k % class_count;
    const auto design = static_cast<sv::Design>(1 + (k / class_count) % 3);
    const int n = cls == 1 ? pick(rng, 6, 8) : pick(rng, 1, 8);
    numeric::Matrix A{};
    numeric::Vector b{}, c{};
    const double scale = cls == 5 ? std::pow(10.0, uniform(rng, -10, 10)) : 1.0;
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) A[i][j] = static_cast<float>(normal(rng) / std::sqrt(n));
      b[i] = static_cast<float>(normal(rng) * scale);
      c[i] = static_cast<float>(normal(rng) / scale);
    }
    Roots want;
    if (cls == 2) {
      // A weak direction: the last state nearly decoupled from the input (or the output), and
      // its own pole kept among the requested ones, so the gains stay small.
      const double eps = log_uniform(rng, 1E-7, 1E-3);
      const double lambda = uniform(rng, -0.9, 0.9);
      for (int j = 1; j < n; ++j) {
        A[n][j] = 0;
        A[j][n] = static_cast<float>(A[j][n] * eps);
      }
      A[n][n] = static_cast<float>(lambda);
      b[n] = static_cast<float>(b[n] * eps);
      c[n] = static_cast<float>(c[n] * eps);
      want.real.push_back(lambda);
    }
    // Exactly uncontrollable (unobservable): the pair (M, v) of the design, M = [M1 M12; 0 M2]
    // with v = [v1; 0] (the observers' c = [c1; 0]), under a signed permutation of the states
    // (exact); M2 diagonal with dyadic modes. Requested: those modes and n - fixed others (a gain
    // exists), or, every other case, n other poles (none does). fixed: the pair's M1, v1, M2
    // before the permutation.
    const int fixed = cls == 6 ? pick(rng, 1, std::min(2, std::max(1, n - 1))) : 0;
    std::vector<int> perm(static_cast<size_t>(n));
    std::vector<int> sign(static_cast<size_t>(n), 1);
    numeric::Matrix Mpair{};
    numeric::Vector vpair{};
    const bool keeps = cls == 6 && (k / class_count) % 2 == 0;
    if (cls == 6) {
      for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
          const bool lower = i > n - fixed && j <= n - fixed;
          Mpair[i][j] = lower ? 0.0f : static_cast<float>(normal(rng) / std::sqrt(n));
        }
        vpair[i] = i > n - fixed ? 0.0f : static_cast<float>(normal(rng));
      }
      for (int i = n - fixed + 1; i <= n; ++i) {
        for (int j = n - fixed + 1; j <= n; ++j) Mpair[i][j] = 0;
        Mpair[i][i] = static_cast<float>(std::round(uniform(rng, -0.95, 0.95) * 64) / 64);
        if (keeps) want.real.push_back(Mpair[i][i]);
      }
      for (int i = 0; i < n; ++i) perm[static_cast<size_t>(i)] = i + 1;
      std::shuffle(perm.begin(), perm.end(), rng);
      for (int i = 0; i < n; ++i) sign[static_cast<size_t>(i)] = uniform(rng, 0, 1) < 0.5 ? -1 : 1;
      // The permuted pair, and A, b, c from it: feedback A = M, b = v; prediction A = M',
      // c = v; current A = M', c = [c1; 0] with v = M c (c1 drawn, v from it).
      numeric::Matrix Mp{};
      numeric::Vector vp{};
      for (int i = 1; i <= n; ++i) {
        const int pi = perm[static_cast<size_t>(i - 1)];
        for (int j = 1; j <= n; ++j) {
          const int pj = perm[static_cast<size_t>(j - 1)];
          Mp[i][j] = static_cast<float>(sign[static_cast<size_t>(i - 1)] *
                                        sign[static_cast<size_t>(j - 1)]) *
                     Mpair[pi][pj];
        }
        vp[i] = static_cast<float>(sign[static_cast<size_t>(i - 1)]) * vpair[pi];
      }
      for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j)
          A[i][j] = design == sv::Design::state_feedback ? Mp[i][j] : Mp[j][i];
      }
      if (design == sv::Design::state_feedback) b = vp;
      c = vp;  // the prediction observer's c; the current observer's c1 (its v is M c)
    }
    while (want.order() < n) {
      if (cls == 4) {
        want.real.push_back(0);
        continue;
      }
      const double rad = cls == 3 ? uniform(rng, 0, 0.2) : uniform(rng, 0.1, 0.95);
      if (want.order() + 2 <= n && uniform(rng, 0, 1) < 0.5) {
        const double th = uniform(rng, 0.1, 3.0);
        want.pairs.push_back({rad * std::cos(th), rad * std::sin(th)});
      } else {
        want.real.push_back(uniform(rng, -1, 1) * rad);
      }
    }
    if (cls == 3) {
      for (int i = 1; i <= n; ++i) {
        b[i] = static_cast<float>(b[i] * 1E-3);
        c[i] = static_cast<float>(c[i] * 1E-3);
      }
    }
    const numeric::Poly d = monic_of(want);
    // The pair in 50 digits: M = A, v = b; the observers M = A', v = c' or (c A)'.
    Mat<mp> M(n, n);
    std::vector<mp> vv(static_cast<size_t>(n), mp(0));
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        M(i, j) = design == sv::Design::state_feedback ? mp(A[i + 1][j + 1]) : mp(A[j + 1][i + 1]);
      }
      if (design == sv::Design::state_feedback) vv[static_cast<size_t>(i)] = b[i + 1];
      if (design == sv::Design::prediction_observer) vv[static_cast<size_t>(i)] = c[i + 1];
      if (design == sv::Design::current_observer) {
        for (int j = 0; j < n; ++j)
          vv[static_cast<size_t>(i)] += mp(c[j + 1]) * mp(A[j + 1][i + 1]);
      }
    }
    double sd = 1;
    for (int i = 0; i <= n; ++i) sd = std::fmax(sd, std::fabs(d[i]));
    auto places = [&](const numeric::Vector& gain) {
      Mat<mp> X = M;
      for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) X(i, j) -= vv[static_cast<size_t>(i)] * mp(gain[j + 1]);
      }
      const std::vector<mp> p = charpoly(X);
      for (int i = 0; i < n; ++i) {
        if (!numeric::result_agrees(static_cast<double>(p[static_cast<size_t>(i)]), d[i], sd)) {
          return false;
        }
      }
      return true;
    };
    // The accurate gain: e_n' K^-1 d(M), K = [v, M v, ..., M^(n-1) v].
    Mat<mp> K(n, n);
    std::vector<mp> u = vv;
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) K(i, j) = u[static_cast<size_t>(i)];
      std::vector<mp> next(static_cast<size_t>(n), mp(0));
      for (int i = 0; i < n; ++i) {
        for (int l = 0; l < n; ++l)
          next[static_cast<size_t>(i)] += M(i, l) * u[static_cast<size_t>(l)];
      }
      u = next;
    }
    Mat<mp> Kt(n, n);
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) Kt(i, j) = K(j, i);
    }
    std::vector<mp> row(static_cast<size_t>(n), mp(0));
    row[static_cast<size_t>(n - 1)] = 1;
    trust::Verdict v;
    numeric::Vector accurate{};
    bool exists = solve(Kt, row);
    if (exists) {
      Mat<mp> Pd = Mat<mp>::identity(n);
      for (int kk = n - 1; kk >= 0; --kk) {
        Pd = Pd * M;
        for (int i = 0; i < n; ++i) Pd(i, i) += mp(d[kk]);
      }
      for (int j = 0; j < n; ++j) {
        mp s = 0;
        for (int i = 0; i < n; ++i) s += row[static_cast<size_t>(i)] * Pd(i, j);
        const double x = static_cast<double>(s);
        if (!(std::fabs(x) < FLT_MAX)) exists = false;
        accurate[j + 1] = static_cast<float>(x);
      }
    }
    if (cls == 6) {
      exists = keeps;
      if (keeps) {
        // Ackermann's formula on (M1, v1) for q = d / prod (z - M2's modes), in 50 digits; 0 on
        // the fixed states; then permuted.
        const int r = n - fixed;
        std::vector<mp> q(static_cast<size_t>(n + 1));
        for (int i = 0; i <= n; ++i) q[static_cast<size_t>(i)] = d[i];
        for (int i = n - fixed + 1; i <= n; ++i) {
          // q <- q / (z - m): synthetic division from the top, out[j] = q[j + 1] + m out[j + 1].
          const mp m = Mpair[i][i];
          std::vector<mp> out(q.size() - 1, mp(0));
          for (size_t j = out.size(); j-- > 0;) {
            out[j] = q[j + 1] + (j + 1 < out.size() ? m * out[j + 1] : mp(0));
          }
          q = out;
        }
        Mat<mp> M1(r, r);
        std::vector<mp> v1(static_cast<size_t>(r), mp(0));
        for (int i = 0; i < r; ++i) {
          for (int j = 0; j < r; ++j) M1(i, j) = mp(Mpair[i + 1][j + 1]);
        }
        for (int i = 0; i < r; ++i) {
          if (design == sv::Design::current_observer) {
            for (int j = 0; j < r; ++j) v1[static_cast<size_t>(i)] += M1(i, j) * mp(vpair[j + 1]);
          } else {
            v1[static_cast<size_t>(i)] = vpair[i + 1];
          }
        }
        std::vector<mp> g1(static_cast<size_t>(r), mp(0));
        if (r > 0) {
          Mat<mp> K1(r, r);
          std::vector<mp> w = v1;
          for (int j = 0; j < r; ++j) {
            for (int i = 0; i < r; ++i) K1(j, i) = w[static_cast<size_t>(i)];  // K1 transposed
            std::vector<mp> next(static_cast<size_t>(r), mp(0));
            for (int i = 0; i < r; ++i) {
              for (int l = 0; l < r; ++l)
                next[static_cast<size_t>(i)] += M1(i, l) * w[static_cast<size_t>(l)];
            }
            w = next;
          }
          std::vector<mp> last(static_cast<size_t>(r), mp(0));
          last[static_cast<size_t>(r - 1)] = 1;
          exists = solve(K1, last);
          Mat<mp> Q1 = Mat<mp>::identity(r);
          for (int kk = r - 1; kk >= 0; --kk) {
            Q1 = Q1 * M1;
            for (int i = 0; i < r; ++i) Q1(i, i) += q[static_cast<size_t>(kk)];
          }
          for (int j = 0; j < r; ++j) {
            for (int i = 0; i < r; ++i)
              g1[static_cast<size_t>(j)] += last[static_cast<size_t>(i)] * Q1(i, j);
          }
        }
        accurate = numeric::Vector{};
        for (int i = 1; i <= n; ++i) {
          const int pi = perm[static_cast<size_t>(i - 1)];
          const double x = pi <= r ? sign[static_cast<size_t>(i - 1)] *
                                         static_cast<double>(g1[static_cast<size_t>(pi - 1)])
                                   : 0.0;
          if (!(std::fabs(x) < FLT_MAX)) exists = false;
          accurate[i] = static_cast<float>(x);
        }
      }
    }
    v.answer_exists = exists && places(accurate);
    numeric::Matrix Mf{};
    numeric::Vector vf{}, g32{}, gain{};
    sv::placement_pair(A, b, c, n, design, Mf, vf);
    v.raw_ok = sv::ackermann_gain(Mf, vf, d, n, g32) && places(g32);
    const sv::Placement p = sv::place_poles(A, b, c, n, design, d, gain);
    switch (p.status) {
      case sv::PlacementStatus::placed: v.shown = trust::Shown::plain; break;
      case sv::PlacementStatus::recomputed:
      case sv::PlacementStatus::fixed_poles_kept: v.shown = trust::Shown::recomputed; break;
      case sv::PlacementStatus::missed: v.shown = trust::Shown::other_note; break;
      default: v.shown = trust::Shown::refused; break;
    }
    v.shown_ok = v.shown == trust::Shown::refused || places(gain);
    double big = 0;
    for (int i = 1; i <= n; ++i) big = std::fmax(big, std::fabs(accurate[i]));
    sweep.report(classes[cls], v,
                 "design " + std::to_string(static_cast<int>(design)) + " n=" + std::to_string(n) +
                     " status " + std::to_string(static_cast<int>(p.status)) + " |gain| " +
                     fmt(big) + " cond " + fmt(p.condition));
  }
}

const bool registered = trust::add_kind({"placement", run});

}  // namespace
