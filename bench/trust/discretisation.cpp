// discretisation.cpp - the trust sweep's kind "discretisation": the discrete model A, b of the
// state-variable program (item 1, vlmcalc discretise) against the exact zero-order hold of the
// stored F, g and T in 50-digit arithmetic (e^(MT) of the augmented matrix). The user chooses
// the number of terms P: a series too short for F T is shown as it is under the note that the
// model is inaccurate with this many terms; any other value must agree with the exact model
// (A at the scale of its largest element, b likewise).
#include <cfloat>

#include "design_support.h"
#include "sv_arith.h"
#include "trust_sweep.h"

namespace {

using namespace trust::design;

const char* const classes[] = {"random order 1-8, P 1-20",
                               "converged series (P 20-60)",
                               "cancelling series (|FT| 5-40)",
                               "repeated poles",
                               "stiff order 5-8",
                               "fractional P",
                               "extreme scales"};

void run(trust::Sweep& sweep) {
  std::mt19937_64& rng = sweep.rng();
  std::normal_distribution<double> normal;
  for (int k = 0; k < sweep.cases(); ++k) {
    const int cls = k % 7;
    const int n = cls == 4 ? pick(rng, 5, 8) : pick(rng, 1, 8);
    numeric::Matrix F{};
    numeric::Vector g{};
    double size = 1;
    if (cls == 3) {
      Roots r;
      for (int i = 0; i < n; ++i) r.real.push_back(-1);
      const numeric::Poly b = monic_of(r);
      for (int i = 1; i < n; ++i) F[i][i + 1] = 1;
      for (int j = 1; j <= n; ++j) F[n][j] = -b[j - 1];
    } else {
      for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) F[i][j] = static_cast<float>(normal(rng));
        if (cls == 4) F[i][i] = static_cast<float>(-log_uniform(rng, 1E-2, 1E3));
      }
    }
    for (int i = 1; i <= n; ++i) g[i] = static_cast<float>(normal(rng));
    double T = log_uniform(rng, 1E-3, 1);
    float P = static_cast<float>(pick(rng, 1, 20));
    if (cls == 1) P = static_cast<float>(pick(rng, 20, 60));
    if (cls == 2) {
      T = log_uniform(rng, 5, 40) / std::sqrt(n);
      P = static_cast<float>(pick(rng, 40, 200));
    }
    if (cls == 5) P = static_cast<float>(uniform(rng, 1, 15));
    if (cls == 6) {
      size = std::pow(10.0, uniform(rng, -15, 15));
      for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) F[i][j] = static_cast<float>(F[i][j] * size);
      }
      T = log_uniform(rng, 1E-2, 1) / size;
      P = static_cast<float>(pick(rng, 10, 30));
    }
    const float Tf = static_cast<float>(T);
    Mat<mp> Phi;
    std::vector<mp> Gamma;
    zoh(F, g, Tf, n, Phi, Gamma);
    const double sA = largest(Phi.v), sb = largest(Gamma);
    trust::Verdict v;
    v.answer_exists = sA < FLT_MAX && sb < FLT_MAX;
    auto agrees = [&](const numeric::Matrix& A, const numeric::Vector& b) {
      for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
          if (!numeric::result_agrees(A[i + 1][j + 1], static_cast<double>(Phi(i, j)), sA)) {
            return false;
          }
        }
      }
      return all_agree(&b[1], Gamma, static_cast<size_t>(n), sb);
    };
    numeric::Matrix A32{}, A{};
    numeric::Vector b32{}, b{};
    numeric::zoh_discretize(F, g, Tf, n, P, A32, b32);
    v.raw_ok = v.answer_exists && agrees(A32, b32);
    const sv::SeriesStatus status = sv::discretise_model(F, g, Tf, n, P, A, b);
    v.shown = status == sv::SeriesStatus::converged    ? trust::Shown::plain
              : status == sv::SeriesStatus::recomputed ? trust::Shown::recomputed
                                                       : trust::Shown::other_note;
    v.shown_ok = v.answer_exists && agrees(A, b);
    sweep.report(classes[cls], v,
                 "n=" + std::to_string(n) + " T=" + fmt(Tf) + " P=" + fmt(P) +
                     " A11=" + fmt(A[1][1]) + "/" + fmt(static_cast<double>(Phi(0, 0))));
  }
}

const bool registered = trust::add_kind({"discretisation", run});

}  // namespace
