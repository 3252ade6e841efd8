// loop_support.h - the loops of the transfer-function program's kinds (time_response,
// loop_freq): drawn from loop_classes, formed as the program forms them (tf_arith).
#pragma once

#include <Eigen/Eigenvalues>

#include "design_support.h"
#include "tf_arith.h"

namespace trust::design {

// Largest |pole| of den + K num, in double.
inline double loop_radius(const numeric::Poly& num, const numeric::Poly& den, int N, double K) {
  // Companion matrix of the polynomial divided by den[N]; its eigenvalues are the closed-loop
  // poles. K num[N] is not added, so num must have degree below N, and N must be at least 1.
  Eigen::MatrixXd C = Eigen::MatrixXd::Zero(N, N);
  for (int i = 0; i + 1 < N; ++i) C(i + 1, i) = 1;
  for (int i = 0; i < N; ++i) C(i, N - 1) = -(den[i] + K * num[i]) / den[N];
  const Eigen::VectorXcd ev = Eigen::EigenSolver<Eigen::MatrixXd>(C, false).eigenvalues();
  return ev.cwiseAbs().maxCoeff();
}

inline Loop draw_loop(int cls, std::mt19937_64& rng) {
  Loop L;
  if (cls <= 3 || cls == 8) {
    // Classes 0 and 3 draw from all plant classes but the last, which is kept for class 8.
    const int plant_cls = cls == 0 || cls == 3 ? pick(rng, 0, plant_class_count - 2)
                          : cls == 1           ? 1
                          : cls == 2           ? 3
                                               : plant_class_count - 1;
    L.continuous = true;
    L.gs = draw_plant(plant_cls, rng);
    // An order 8 plant leaves no room for a controller, since N = n + m may not pass 8. If the
    // second draw also has order 8, the loop goes without one.
    if (L.gs.n == 8 && cls == 3) L.gs = draw_plant(1, rng);
    L.n = L.gs.n;
    L.T = L.gs.T;
    tf::pulse_transfer_checked(L.gs.a, L.gs.b, L.n, L.T, L.c, L.d);
  } else {
    Roots r;
    const int n = pick(rng, 1, 8);
    if (cls == 5) {
      const double at = uniform(rng, 0.95, 0.9999), spread = log_uniform(rng, 1E-4, 1E-2);
      for (int i = 0; i < n; ++i) r.real.push_back(at - spread * i);
    } else {
      while (r.order() < n) {
        const double rad = uniform(rng, 0.1, 1.05);
        // A pair counts as two towards the order, so it is drawn only while two places are left
        // and the loop ends at exactly n.
        if (r.order() + 2 <= n && uniform(rng, 0, 1) < 0.5) {
          const double th = uniform(rng, 0.05, 3.0);
          r.pairs.push_back({rad * std::cos(th), rad * std::sin(th)});
        } else {
          r.real.push_back(uniform(rng, -1, 1) * rad);
        }
      }
    }
    L.n = n;
    L.d = monic_of(r);
    Roots z;
    // At most n - 1 zeros, which keeps the numerator degree below N as loop_radius needs.
    const int zeros = pick(rng, 0, n - 1);
    for (int i = 0; i < zeros; ++i) z.real.push_back(uniform(rng, -1, 1));
    L.c = monic_of(z);
    const double g = uniform(rng, 0.01, 1);
    for (int i = 0; i <= zeros; ++i) L.c[i] = static_cast<float>(L.c[i] * g);
    L.T = static_cast<float>(log_uniform(rng, 1E-3, 10));
  }
  if (cls == 3 && L.n < 8) {
    // A lag, lead or PI controller of order 1, or a second-order one.
    L.m = pick(rng, 1, std::min(2, 8 - L.n));
    Roots zq, zp;
    for (int i = 0; i < L.m; ++i) {
      zq.real.push_back(uniform(rng, 0, 1) < 0.3 ? 1.0 : uniform(rng, -0.5, 0.99));
      zp.real.push_back(uniform(rng, -0.5, 0.99));
    }
    L.q = monic_of(zq);
    L.p = monic_of(zp);
  } else {
    L.m = 0;
    L.p = numeric::Poly{};
    L.q = numeric::Poly{};
    L.p[0] = 1;
    L.q[0] = 1;
  }
  L.N = L.n + L.m;
  tf::open_loop(L.c, L.d, L.n, L.p, L.q, L.m, L.num, L.den);
  // The gain: a fraction of the one that puts the loop at the edge of stability (found by
  // bisection on the largest pole), or a random one.
  double dc = 0, dd = 0;
  // The sums are num and den at z = 1, so dc = 0.5 and dd = 0.1 give K = 0.2, where the open loop
  // has magnitude 1 there. A pole at 1 can make dd zero, hence the fallback to 1.
  for (int i = 0; i <= L.N; ++i) {
    dc += L.num[i];
    dd += L.den[i];
  }
  double K = std::fabs(dc) > 0 ? std::fabs(dd / dc) : 1;
  if (!(K > 0) || !std::isfinite(K)) K = 1;
  K *= log_uniform(rng, 0.01, 3);
  if (cls == 6 || cls == 7) {
    double lo = 0, hi = K;
    const double target = cls == 6 ? 1 - log_uniform(rng, 1E-4, 1E-2) : 1.3;
    // Doubles hi until the radius reaches the target, so that the bisection has a bracket; the cap
    // ends the search when no gain gets there.
    for (int it = 0; it < 60 && loop_radius(L.num, L.den, L.N, hi) < target; ++it) hi *= 2;
    for (int it = 0; it < 60; ++it) {
      const double mid = 0.5 * (lo + hi);
      (loop_radius(L.num, L.den, L.N, mid) < target ? lo : hi) = mid;
    }
    K = 0.5 * (lo + hi);
  }
  // The sign changes after the bisection, so the target radius was met for the positive gain only.
  if (uniform(rng, 0, 1) < 0.2) K = -K;
  L.K = static_cast<float>(K);
  // The narrowing to float can underflow to 0 or overflow to infinity.
  if (L.K == 0 || !std::isfinite(L.K)) L.K = 1;
  return L;
}

inline std::string describe(const Loop& L) {
  return std::string(L.continuous ? "G(s)" : "G(z)") + " n=" + std::to_string(L.n) +
         " m=" + std::to_string(L.m) + " T=" + fmt(L.T) + " K=" + fmt(L.K) + " d0=" + fmt(L.d[0]);
}

}  // namespace trust::design
