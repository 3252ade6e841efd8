// values_reference.h - what the kinds of roots, eigenvalues and poles share in the trust sweep:
// the reference and the judge of a list of values (values_mp.h, shared with the tests), the
// verdict on a case in the sweep's terms, the text of a case for -v, and the random matrices
// and polynomials of the adversarial classes.
#pragma once

#include <Eigen/Dense>
#include <cmath>
#include <complex>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "numeric/numeric.h"
#include "support/values_mp.h"
#include "trust_sweep.h"
#include "util_arith.h"

namespace trust::values {

using namespace values_mp;

// The numbers v[first..last] for -v, each as " %.9g" (all their digits).
inline std::string numbers_text(const float* v, int first, int last) {
  std::string s;
  for (int i = first; i <= last; ++i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, " %.9g", v[i]);
    s += buf;
  }
  return s;
}

// A stored matrix as vlmcalc's -A takes it ("a b; c d"), all digits.
inline std::string matrix_text(const numeric::Matrix& A, int n) {
  std::string s = "-A \"";
  for (int i = 1; i <= n; ++i) {
    s += numbers_text(&A[i][0], 1, n).substr(1);
    s += i < n ? "; " : "\"";
  }
  return s;
}

// One case for -v: the data it was drawn from, the reference, the 32-bit method's values (raw)
// and the shown ones.
inline std::string case_text(const std::string& data, const std::vector<cplx>& ref,
                             const numeric::Vector& re, const numeric::Vector& im,
                             const numeric::Vector& sre, const numeric::Vector& sim, int n) {
  return data + "\n      ref" + values_text(ref) + "\n      raw" + values_text(re, im, n) +
         "\n      shown" + values_text(sre, sim, n);
}

// The verdict on a list of values: the 32-bit method's (re, im; not judged when raw is false)
// and the shown ones (sre, sim) against the reference, with what the screen put beside them.
// agree(re, im) judges a list (by default agrees(), with the unit circle).
// spread: of a cluster note (other_note), how far its values lie from the mean shown.
template <class Agree>
trust::Verdict judge(const std::vector<cplx>& ref, bool raw, const numeric::Vector& re,
                     const numeric::Vector& im, trust::Shown shown, const numeric::Vector& sre,
                     const numeric::Vector& sim, int n, double spread, Agree agree) {
  trust::Verdict v;
  v.raw_ok = raw && agree(re, im);
  v.answer_exists = fits_32bit(ref);
  v.shown = shown;
  v.shown_ok = shown == trust::Shown::refused || agree(sre, sim);
  v.note_holds = shown != trust::Shown::other_note || cluster_note_holds(ref, sre, sim, n, spread);
  return v;
}
inline trust::Verdict judge(const std::vector<cplx>& ref, bool raw, const numeric::Vector& re,
                            const numeric::Vector& im, trust::Shown shown,
                            const numeric::Vector& sre, const numeric::Vector& sim, int n,
                            double spread) {
  return judge(ref, raw, re, im, shown, sre, sim, n, spread,
               [&](const numeric::Vector& x, const numeric::Vector& y) {
                 return agrees(ref, x, y, n, true);
               });
}

// What a screen's verdict on values says, in the sweep's terms: the utility's and the
// checks' own.
inline trust::Shown shown_of(util::Shown s) {
  switch (s) {
    case util::Shown::computed: return trust::Shown::plain;
    case util::Shown::recomputed: return trust::Shown::recomputed;
    case util::Shown::overflow: return trust::Shown::refused;
    default: return trust::Shown::other_note;  // a cluster shown as its mean
  }
}
inline trust::Shown shown_of(numeric::CheckVerdict v) {
  switch (v) {
    case numeric::check_fine: return trust::Shown::plain;
    case numeric::check_recomputed: return trust::Shown::recomputed;
    case numeric::check_overflow:
    case numeric::check_bad_input: return trust::Shown::refused;
    default: return trust::Shown::other_note;  // a cluster shown as its mean
  }
}

// ---- Random draws.

inline double uniform(std::mt19937_64& g, double lo, double hi) {
  return std::uniform_real_distribution<double>(lo, hi)(g);
}
inline int whole(std::mt19937_64& g, int lo, int hi) {
  return std::uniform_int_distribution<int>(lo, hi)(g);
}
inline double log_uniform(std::mt19937_64& g, double lo_exp, double hi_exp) {
  return std::pow(10.0, uniform(g, lo_exp, hi_exp));
}

// A random orthogonal matrix of order n (QR of a Gaussian matrix).
inline MatD orthogonal(std::mt19937_64& g, int n) {
  std::normal_distribution<double> N01;
  MatD G(n, n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) G(i, j) = N01(g);
  }
  Eigen::HouseholderQR<MatD> qr(G);
  return qr.householderQ();
}

// A random well-conditioned matrix (Gaussian, shifted towards the identity).
inline MatD well_conditioned(std::mt19937_64& g, int n) {
  std::normal_distribution<double> N01;
  MatD V(n, n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) V(i, j) = 0.3 * N01(g) + (i == j ? 1.0 : 0.0);
  }
  return V;
}

// Values inside the disc of radius r: real or conjugate pairs, n in all.
inline std::vector<cplx> random_values(std::mt19937_64& g, int n, double r) {
  std::vector<cplx> v;
  while (static_cast<int>(v.size()) < n) {
    if (static_cast<int>(v.size()) + 2 <= n && uniform(g, 0, 1) < 0.5) {
      const double m = r * std::sqrt(uniform(g, 0, 1));
      const double t = uniform(g, 0.05, 3.1);
      v.emplace_back(m * std::cos(t), m * std::sin(t));
      v.emplace_back(m * std::cos(t), -m * std::sin(t));
    } else {
      v.emplace_back(uniform(g, -r, r), 0.0);
    }
  }
  return v;
}

// A double matrix rounded to the 32-bit store.
inline numeric::Matrix to_store(const MatD& M) {
  numeric::Matrix A{};
  for (int i = 0; i < M.rows(); ++i) {
    for (int j = 0; j < M.cols(); ++j) A[i + 1][j + 1] = static_cast<float>(M(i, j));
  }
  return A;
}

// e^(F T) in double: scaling and squaring with 30 Taylor terms.
inline MatD expm(const MatD& F, double T) {
  const int n = static_cast<int>(F.rows());
  MatD M = F * T;
  int s = 0;
  double norm = M.cwiseAbs().rowwise().sum().maxCoeff();
  while (norm > 0.25) {
    M /= 2.0;
    norm /= 2.0;
    ++s;
  }
  MatD E = MatD::Identity(n, n);
  MatD term = MatD::Identity(n, n);
  for (int k = 1; k <= 30; ++k) {
    term = term * M / static_cast<double>(k);
    E += term;
  }
  for (int i = 0; i < s; ++i) E = E * E;
  return E;
}

}  // namespace trust::values
