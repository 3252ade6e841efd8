// design_support.h - what the design kinds of the trust sweep share (gz, loop_freq,
// time_response, discretisation, placement, lq, simulation): a small dense matrix over any
// real type, instantiated with 50-digit binary floats (Boost.Multiprecision cpp_bin_float_50),
// and the references built on it by methods of their own: e^(M T) by scaling and squaring with
// thirty Taylor terms, G(z) by the trace recursion, closed-loop responses by the difference
// equation, the characteristic polynomial by the trace recursion, the Riccati difference
// equation. At 50 digits none of them needs to be a stable method. The tolerance rule of
// numeric.h (result_agrees) judges every value.
#pragma once

#include <boost/multiprecision/cpp_bin_float.hpp>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "numeric/numeric.h"

namespace trust::design {

using mp = boost::multiprecision::cpp_bin_float_50;
// G(z) of a plant sampled fast cancels from the size of the binomial coefficients down to T^n
// in the trace recursion (1E-50 and below at order 8): its reference takes 100 digits.
using mp100 = boost::multiprecision::cpp_bin_float_100;

// A dense row-major matrix of order r x c, indices from 0.
template <class S>
struct Mat {
  int r = 0, c = 0;
  std::vector<S> v;
  Mat() = default;
  Mat(int rows, int cols) : r(rows), c(cols), v(static_cast<size_t>(rows * cols), S(0)) {}
  S& operator()(int i, int j) { return v[static_cast<size_t>(i * c + j)]; }
  const S& operator()(int i, int j) const { return v[static_cast<size_t>(i * c + j)]; }
  static Mat identity(int n) {
    Mat m(n, n);
    for (int i = 0; i < n; ++i) m(i, i) = 1;
    return m;
  }
};

template <class S>
Mat<S> operator*(const Mat<S>& a, const Mat<S>& b) {
  Mat<S> p(a.r, b.c);
  for (int i = 0; i < a.r; ++i) {
    for (int k = 0; k < a.c; ++k) {
      if (a(i, k) == 0) continue;
      for (int j = 0; j < b.c; ++j) p(i, j) += a(i, k) * b(k, j);
    }
  }
  return p;
}

// e^(M) of a square matrix: scaled until its infinity norm is at most 1/8, thirty terms of
// the series there (truncation below 1E-55), squared back.
template <class S>
Mat<S> expm(Mat<S> M) {
  const int n = M.r;
  S norm = 0;
  for (int i = 0; i < n; ++i) {
    S row = 0;
    for (int j = 0; j < n; ++j) row += abs(M(i, j));
    if (row > norm) norm = row;
  }
  int s = 0;
  while (norm > S(0.125) && s < 4000) {
    norm /= 2;
    ++s;
  }
  const S factor = ldexp(S(1), -s);
  for (auto& x : M.v) x *= factor;
  Mat<S> X = Mat<S>::identity(n), term = X;
  for (int k = 1; k <= 30; ++k) {
    term = term * M;
    for (auto& x : term.v) x /= k;
    for (size_t i = 0; i < X.v.size(); ++i) X.v[i] += term.v[i];
  }
  for (int k = 0; k < s; ++k) X = X * X;
  return X;
}

// The zero-order hold of dx/dt = F x + g u over T: Phi = e^(F T), Gamma = int_0^T e^(F t) dt g,
// from e^(M T) of the augmented M = [F g; 0 0].
template <class S>
void zoh(const numeric::Matrix& F, const numeric::Vector& g, float T, int n, Mat<S>& Phi,
         std::vector<S>& Gamma) {
  Mat<S> M(n + 1, n + 1);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) M(i, j) = S(F[i + 1][j + 1]) * S(T);
    M(i, n) = S(g[i + 1]) * S(T);
  }
  const Mat<S> X = expm(M);
  Phi = Mat<S>(n, n);
  Gamma.assign(static_cast<size_t>(n), S(0));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) Phi(i, j) = X(i, j);
    Gamma[static_cast<size_t>(i)] = X(i, n);
  }
}

// The controllable companion form of G(s) = a(s)/b(s) (b monic of order n): F, g = e_n, row a.
inline void companion(const numeric::Poly& a, const numeric::Poly& b, int n, numeric::Matrix& F,
                      numeric::Vector& g, numeric::Vector& row) {
  F = numeric::Matrix{};
  g = numeric::Vector{};
  row = numeric::Vector{};
  for (int i = 1; i < n; ++i) F[i][i + 1] = 1;
  for (int j = 1; j <= n; ++j) F[n][j] = -b[j - 1];
  g[n] = 1;
  for (int i = 1; i <= n; ++i) row[i] = a[i - 1];
}

// c(z)/d(z) = row (zI - Phi)^-1 Gamma by the trace recursion (d monic, d[0..n]; c[0..n-1]).
template <class S>
void transfer(const Mat<S>& Phi, const std::vector<S>& Gamma, const std::vector<S>& row,
              std::vector<S>& c, std::vector<S>& d) {
  const int n = Phi.r;
  c.assign(static_cast<size_t>(n), S(0));
  d.assign(static_cast<size_t>(n + 1), S(0));
  d[static_cast<size_t>(n)] = 1;
  Mat<S> Mk = Mat<S>::identity(n);
  auto project = [&](const Mat<S>& M) {
    S s = 0;
    for (int i = 0; i < n; ++i) {
      S t = 0;
      for (int l = 0; l < n; ++l) t += row[static_cast<size_t>(l)] * M(l, i);
      s += Gamma[static_cast<size_t>(i)] * t;
    }
    return s;
  };
  c[static_cast<size_t>(n - 1)] = project(Mk);
  for (int k = 1; k <= n; ++k) {
    Mat<S> P = Phi * Mk;
    S tr = 0;
    for (int i = 0; i < n; ++i) tr += P(i, i);
    const S dk = -tr / k;
    d[static_cast<size_t>(n - k)] = dk;
    for (int i = 0; i < n; ++i) P(i, i) += dk;
    Mk = P;
    if (k < n) c[static_cast<size_t>(n - k - 1)] = project(Mk);
  }
}

// G(z) = c/d of G(s) = a/b behind a zero-order hold of interval T, in S.
template <class S>
void reference_gz(const numeric::Poly& a, const numeric::Poly& b, int n, float T, std::vector<S>& c,
                  std::vector<S>& d) {
  numeric::Matrix F{};
  numeric::Vector g{}, row{};
  companion(a, b, n, F, g, row);
  Mat<S> Phi;
  std::vector<S> Gamma, r(static_cast<size_t>(n));
  zoh(F, g, T, n, Phi, Gamma);
  for (int i = 0; i < n; ++i) r[static_cast<size_t>(i)] = S(row[i + 1]);
  transfer(Phi, Gamma, r, c, d);
}

// p * q of two coefficient lists in ascending powers.
template <class S>
std::vector<S> product(const std::vector<S>& p, const std::vector<S>& q) {
  std::vector<S> r(p.size() + q.size() - 1, S(0));
  for (size_t i = 0; i < p.size(); ++i) {
    for (size_t j = 0; j < q.size(); ++j) r[i + j] += p[i] * q[j];
  }
  return r;
}

template <class S>
std::vector<S> lift(const numeric::Poly& p, int degree) {
  std::vector<S> r(static_cast<size_t>(degree + 1));
  for (int i = 0; i <= degree; ++i) r[static_cast<size_t>(i)] = S(p[i]);
  return r;
}

// The largest magnitude of a list of reals (0 for none), as a double.
template <class S>
double largest(const std::vector<S>& v) {
  double m = 0;
  for (const S& x : v) m = std::fmax(m, std::fabs(static_cast<double>(x)));
  return m;
}

// Uniform in [lo, hi], and log-uniform in [lo, hi] (lo > 0).
inline double uniform(std::mt19937_64& rng, double lo, double hi) {
  return std::uniform_real_distribution<double>(lo, hi)(rng);
}
inline double log_uniform(std::mt19937_64& rng, double lo, double hi) {
  return std::exp(uniform(rng, std::log(lo), std::log(hi)));
}
inline int pick(std::mt19937_64& rng, int lo, int hi) {
  return std::uniform_int_distribution<int>(lo, hi)(rng);
}

// The monic polynomial (in ascending coefficients, as 32-bit reals) with the given roots;
// roots come as real values and complex pairs (re, im > 0).
struct Roots {
  std::vector<double> real;
  std::vector<std::pair<double, double>> pairs;
  int order() const { return static_cast<int>(real.size() + 2 * pairs.size()); }
};
inline numeric::Poly monic_of(const Roots& r) {
  std::vector<double> p{1.0};
  auto times = [&p](const std::vector<double>& f) {
    std::vector<double> q(p.size() + f.size() - 1, 0.0);
    for (size_t i = 0; i < p.size(); ++i) {
      for (size_t j = 0; j < f.size(); ++j) q[i + j] += p[i] * f[j];
    }
    p = q;
  };
  for (double x : r.real) times({-x, 1.0});
  for (auto [re, im] : r.pairs) times({re * re + im * im, -2 * re, 1.0});
  numeric::Poly out{};
  for (size_t i = 0; i < p.size() && i < out.size(); ++i) out[i] = static_cast<float>(p[i]);
  return out;
}

// Every shown value agrees with its reference by numeric::result_agrees at the scale given.
template <class S>
bool all_agree(const float* shown, const std::vector<S>& ref, size_t count, double scale) {
  for (size_t i = 0; i < count; ++i) {
    if (!numeric::result_agrees(shown[i], static_cast<double>(ref[i]), scale)) return false;
  }
  return true;
}

inline std::string fmt(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.6g", v);
  return b;
}

// A continuous plant G(s) = a(s)/b(s) of order n with a sampling interval T, drawn from one
// of the classes of G(z) from G(s) (plant_classes).
struct Plant {
  numeric::Poly a{}, b{};
  int n = 0;
  float T = 0;
};

inline const char* const plant_classes[] = {"random order 1-8",
                                            "repeated poles sampled fast",
                                            "clustered poles sampled fast",
                                            "stiff order 6-8",
                                            "long T",
                                            "short T",
                                            "integrators and unstable",
                                            "extreme scales"};
constexpr int plant_class_count = 8;

inline Plant draw_plant(int cls, std::mt19937_64& rng) {
  Plant p;
  Roots r;
  double T = 1;
  auto add_random = [&](int count, double lo, double hi) {
    while (count > 0) {
      const double w = log_uniform(rng, lo, hi);
      if (count >= 2 && uniform(rng, 0, 1) < 0.5) {
        const double zeta = uniform(rng, 0.05, 0.95);
        r.pairs.push_back({-zeta * w, w * std::sqrt(1 - zeta * zeta)});
        count -= 2;
      } else {
        r.real.push_back(-w);
        --count;
      }
    }
  };
  switch (cls) {
    case 0: add_random(pick(rng, 1, 8), 0.01, 100); break;
    case 1: {
      const int m = pick(rng, 2, 8);
      const double w = 1;
      for (int i = 0; i < m; ++i) r.real.push_back(-w);
      T = log_uniform(rng, 1E-4, 1E-1);
      break;
    }
    case 2: {
      const int m = pick(rng, 2, 8);
      const double spread = log_uniform(rng, 1E-3, 1E-1);
      for (int i = 0; i < m; ++i) r.real.push_back(-(1 + spread * i));
      T = log_uniform(rng, 1E-4, 1E-1);
      break;
    }
    case 3:
      add_random(pick(rng, 6, 8), 1E-3, 1E4);
      T = log_uniform(rng, 1E-3, 1);
      break;
    case 4:
      add_random(pick(rng, 1, 6), 0.5, 5);
      T = log_uniform(rng, 10, 200);
      break;
    case 5:
      add_random(pick(rng, 1, 8), 0.1, 10);
      T = log_uniform(rng, 1E-6, 1E-3);
      break;
    case 6: {
      const int k = pick(rng, 1, 3);
      for (int i = 0; i < k; ++i) r.real.push_back(0);
      add_random(pick(rng, 0, 8 - k), 0.1, 10);
      if (r.order() < 8 && uniform(rng, 0, 1) < 0.5) r.real.push_back(log_uniform(rng, 0.01, 1));
      T = log_uniform(rng, 0.01, 2);
      break;
    }
    default: {
      const double s = std::pow(10.0, uniform(rng, -6, 6));
      add_random(pick(rng, 1, 4), 0.1 * s, 10 * s);
      T = uniform(rng, 0.05, 2) / s;
      break;
    }
  }
  p.n = r.order();
  p.b = monic_of(r);
  p.T = static_cast<float>(T);
  // A numerator of degree below n: a gain and a few zeros, or a constant.
  const int zeros = pick(rng, 0, p.n - 1);
  Roots z;
  for (int i = 0; i < zeros; ++i) z.real.push_back(-log_uniform(rng, 0.1, 10) / T * 0.1);
  numeric::Poly a = monic_of(z);
  const double gain = std::fabs(static_cast<double>(p.b[0])) > 0
                          ? std::fabs(static_cast<double>(p.b[0])) /
                                std::fmax(std::fabs(static_cast<double>(a[0])), 1E-30)
                          : 1.0;
  for (int i = 0; i <= zeros; ++i) a[i] = static_cast<float>(a[i] * gain * uniform(rng, 0.5, 2));
  p.a = a;
  return p;
}

// A unity-feedback loop as the transfer-function program holds it: the plant (G(s) behind a
// zero-order hold, or a typed G(z)), an optional controller D(z) = p/q and a gain K.
struct Loop {
  bool continuous = false;
  Plant gs;                // continuous: G(s) and T
  numeric::Poly c{}, d{};  // the plant G(z) as stored (typed, or item 1's result)
  int n = 0;
  numeric::Poly p{}, q{};  // D(z), q monic of order m; m = 0: D(z) = 1
  int m = 0;
  float T = 1, K = 1;
  int N = 0;                   // open-loop order n + m
  numeric::Poly num{}, den{};  // the open loop as the program forms it (tf::open_loop)
};

inline const char* const loop_classes[] = {
    "G(s) random, gain",      "G(s) repeated poles fast", "G(s) stiff order 6-8",
    "G(s) with controller",   "G(z) random, gain",        "G(z) clustered near 1",
    "loops near instability", "unstable loops",           "extreme scales"};
constexpr int loop_class_count = 9;

// The reference open loop in S: num = p c, den = q d, with c, d of G(z) from G(s) in S for a
// continuous plant, else the stored coefficients.
template <class S>
void reference_open_loop(const Loop& L, std::vector<S>& num, std::vector<S>& den) {
  std::vector<S> c, d;
  if (L.continuous) {
    std::vector<mp100> c100, d100;
    reference_gz<mp100>(L.gs.a, L.gs.b, L.n, L.gs.T, c100, d100);
    for (const auto& x : c100) c.push_back(S(x));
    for (const auto& x : d100) d.push_back(S(x));
  } else {
    c = lift<S>(L.c, L.n - 1);
    d = lift<S>(L.d, L.n);
  }
  num = product(lift<S>(L.p, L.m), c);
  den = product(lift<S>(L.q, L.m), d);
  num.resize(static_cast<size_t>(L.N + 1), S(0));
}

}  // namespace trust::design
