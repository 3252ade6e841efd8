// accuracy_response.cpp - the responses of a loop and of a simulation judged value by value:
// the closed-loop step and ramp response of K D(z) G(z), its frequency response, and the runs
// of a state model with state feedback or an observer, each formed again from the stored
// numbers in long double (and, for its own accuracy, in double).
//
// [SECTION] State models of a loop
// [SECTION] Sequences
// [SECTION] Loop response
// [SECTION] Loop frequency response
// [SECTION] Simulation
#include <algorithm>
#include <cfloat>
#include <limits>

#include "numeric/accuracy_detail.h"

namespace numeric {

namespace {

using detail::inf;

// Largest state model: a plant and a controller of order 10 each, or the 2n states of an
// estimator run.
constexpr int max_states = 2 * max_order;

template <class S>
using MatS = Eigen::Matrix<S, Eigen::Dynamic, Eigen::Dynamic, 0, max_states, max_states>;
template <class S>
using VecS = Eigen::Matrix<S, Eigen::Dynamic, 1, 0, max_states, 1>;

// How much more accurate long double is than double here (2^-11 natively, far more where long
// double is quadruple).
const double ld_gain = static_cast<double>(std::numeric_limits<long double>::epsilon()) /
                       std::numeric_limits<double>::epsilon();

// The error of the long double run is estimated from its difference to the double runs times
// ld_gain; in the trust sweep that came out up to 15 times below the true error (a stiff plant
// of order 6 whose output row cancels from 1E+59 to 1E+17: the two precisions' errors are not
// in the ratio of their epsilons there). Sixteen times the estimate must stay within a tenth of
// the tolerance for a sample to count as determined. (A point of a frequency response is one
// evaluation, not a run of 90 steps: its estimate has held in the sweep without the margin.)
constexpr double estimate_margin = 16.0;

// [SECTION] State models of a loop

// A state model x(k+1) = A x + B u, y = C x (+ D u).
template <class S>
struct StateModel {
  MatS<S> A;
  VecS<S> B, C;
  S D = 0;
};

// The zero-order hold of G(s)'s companion form (denominator b, monic of order n) in S, by
// detail::hold_exponential: Phi and Gamma.
template <class S>
bool zoh_in(const Poly& b, int n, float T, int extra, MatS<S>& Phi, VecS<S>& Gamma) {
  detail::MatD F = detail::MatD::Zero(n, n);
  for (int i = 0; i + 1 < n; ++i) F(i, i + 1) = 1;
  for (int j = 0; j < n; ++j) F(n - 1, j) = -static_cast<double>(b[j]);
  const detail::VecD g = detail::VecD::Unit(n, n - 1);
  detail::MatAug<S> E, G, P;
  if (!detail::hold_exponential<S>(F, g, T, extra, E, G, &P)) return false;
  Phi = P;
  Gamma = G.col(0);
  return true;
}

// The companion form of num/den, den monic of order n, num of degree at most n (the part of
// degree n goes to D).
template <class S>
StateModel<S> companion_in(const Poly& num, const Poly& den, int n) {
  StateModel<S> m;
  m.A = MatS<S>::Zero(n, n);
  m.B = VecS<S>::Zero(n);
  m.C = VecS<S>::Zero(n);
  for (int i = 0; i + 1 < n; ++i) m.A(i, i + 1) = 1;
  for (int j = 0; j < n; ++j) m.A(n - 1, j) = -S(den[j]);
  if (n > 0) m.B(n - 1) = 1;
  m.D = S(num[n]);
  for (int j = 0; j < n; ++j) m.C(j) = S(num[j]) - m.D * S(den[j]);
  return m;
}

// The plant of a loop as a state model in S: the zero-order hold of G(s)'s companion form
// (output row a), or the companion form of G(z). False when e^(F T) is not finite.
template <class S>
bool plant_in(const LoopModel& loop, StateModel<S>& m, int extra = 0) {
  const int n = loop.n;
  if (!loop.continuous) {
    Poly c = loop.num;
    c[n] = 0;
    m = companion_in<S>(c, loop.den, n);
    return true;
  }
  m.C = VecS<S>(n);
  for (int i = 0; i < n; ++i) m.C(i) = S(loop.num[i]);
  m.D = 0;
  return zoh_in<S>(loop.den, n, loop.T, extra, m.A, m.B);
}

bool loop_valid(const LoopModel& loop) {
  if (loop.n < 1 || loop.n > max_order || loop.m < 0 || loop.m > max_order) return false;
  if (!detail::finite_poly(loop.num, loop.n) || !detail::finite_poly(loop.den, loop.n) ||
      !detail::finite_poly(loop.p, loop.m) || !detail::finite_poly(loop.q, loop.m)) {
    return false;
  }
  return (!loop.continuous || (std::isfinite(loop.T) && loop.T > 0)) && loop.q[loop.m] == 1;
}

// [SECTION] Sequences

// The verdict on a sequence: shown against the accurate values acc (long double) with their
// double run dbl, k = 0..L, at the scale of the largest accurate value that fits in 32-bit
// reals. determined: the double and long double runs agree (the long double one then has
// about ld_gain times their difference as its error), and the accurate values rounded to
// 32-bit agree with them.
struct SequenceJudge {
  bool agree = true;
  bool determined = true;
  double score = 0.0;
};

SequenceJudge judge_sequence(const Sequence& shown, const long double* acc, const double* dbl,
                             int L, const double* dbl2 = nullptr) {
  SequenceJudge j;
  double scale = 0.0;
  for (int k = 0; k <= L; ++k) {
    const double a = std::fabs(static_cast<double>(acc[k]));
    if (a < FLT_MAX) scale = std::max(scale, a);
  }
  for (int k = 0; k <= L; ++k) {
    const double a = static_cast<double>(acc[k]);
    if (!(std::fabs(a) < FLT_MAX)) {
      // A true overflow: the shown sample must not be a finite value either.
      if (std::isfinite(shown[k])) j.agree = false;
      continue;
    }
    const double gap =
        std::fmax(std::fabs(dbl[k] - a), dbl2 != nullptr ? std::fabs(dbl2[k] - a) : 0.0);
    if (!(estimate_margin * gap * ld_gain <= 0.1 * result_tolerance * scale)) {
      j.determined = false;
    }
    // Below the normal range of 32-bit reals (a response of the size of T^8 sampled fast) not
    // even the accurate value rounded keeps the tolerance.
    if (!result_agrees(static_cast<float>(acc[k]), a, scale)) j.determined = false;
    if (!result_agrees(shown[k], a, scale)) j.agree = false;
    j.score = std::max(j.score, detail::tolerance_score(std::fabs(shown[k] - a), scale));
  }
  return j;
}

// The accurate sequence rounded to 32-bit (beyond the largest real: infinite, signed).
void round_sequence(const long double* acc, int L, Sequence& y) {
  for (int k = 0; k <= L; ++k) y[k] = static_cast<float>(acc[k]) + 0.0f;
}

// [SECTION] Loop response

// The run of the loop from rest in S: e = r - y, u = K (Cc xc + Dc e), plant and controller
// stepped; y[0..L].
template <class S>
bool loop_run(const LoopModel& loop, float K, bool ramp, float h, float T, int L, S* y,
              int extra = 0) {
  StateModel<S> plant;
  if (!plant_in<S>(loop, plant, extra)) return false;
  const StateModel<S> ctrl = companion_in<S>(loop.p, loop.q, loop.m);
  VecS<S> xp = VecS<S>::Zero(loop.n), xc = VecS<S>::Zero(loop.m);
  const S gain = K;
  for (int k = 0; k <= L; ++k) {
    y[k] = plant.C.dot(xp);
    if (k == L) break;
    const S r = ramp ? S(k) * S(h) * S(T) : S(h);
    const S e = r - y[k];
    const S u = gain * ((loop.m > 0 ? ctrl.C.dot(xc) : S(0)) + ctrl.D * e);
    xp = plant.A * xp + plant.B * u;
    if (loop.m > 0) xc = ctrl.A * xc + ctrl.B * e;
  }
  return true;
}

}  // namespace

CheckResult check_loop_response(const LoopModel& loop, float K, bool ramp, float h, float T, int L,
                                Sequence& y) {
  CheckResult result{};
  if (!loop_valid(loop) || L < 0 || L > max_samples || !std::isfinite(K) || !std::isfinite(h) ||
      !std::isfinite(T)) {
    result.verdict = check_bad_input;
    return result;
  }
  long double acc[max_samples + 1] = {};
  double dbl[max_samples + 1] = {};
  if (!loop_run<long double>(loop, K, ramp, h, T, L, acc)) {
    result.verdict = check_bad_input;
    return result;
  }
  // Two runs in double, the second with one halving more in e^(F T): the error of one may be
  // far below its like by chance (140 times below long double's, not 2048, in a stiff plant
  // of order 6), and the larger difference counts.
  double dbl2[max_samples + 1] = {};
  if (!loop_run<double>(loop, K, ramp, h, T, L, dbl) ||
      !loop_run<double>(loop, K, ramp, h, T, L, dbl2, loop.continuous ? 1 : 0)) {
    for (int k = 0; k <= L; ++k) dbl[k] = inf;
  }
  const SequenceJudge j = judge_sequence(y, acc, dbl, L, dbl2);
  result.score = j.score;
  if (j.agree && j.determined) return result;
  result.verdict = j.determined ? check_recomputed : check_uncertain;
  // Values that agree with an accurate run which does not fix them either stay as they are.
  if (!j.agree) round_sequence(acc, L, y);
  return result;
}

// [SECTION] Loop frequency response

namespace {

using cld = std::complex<long double>;

// K D(z) G(z) at z in S (open), or its closed loop; false where it is not finite.
template <class S>
bool loop_value(const LoopModel& loop, const StateModel<S>& plant, bool closed, float K,
                const std::complex<S>& z, std::complex<S>& H, std::complex<S>& open) {
  using C = std::complex<S>;
  auto horner = [&z](const Poly& a, int n) {
    C v = 0;
    for (int k = n; k >= 0; --k) v = v * z + C(S(a[k]));
    return v;
  };
  C G;
  if (loop.continuous) {
    // (zI - Phi) x = Gamma by Gaussian elimination with partial pivoting, G = C x.
    const int n = loop.n;
    C Z[max_order][max_order + 1];
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) Z[i][j] = C(-plant.A(i, j));
      Z[i][i] += z;
      Z[i][n] = C(plant.B(i));
    }
    // Pivots by |re| + |im| (no square root: the browser's long double is in software).
    auto size = [](const C& v) { return std::fabs(v.real()) + std::fabs(v.imag()); };
    for (int k = 0; k < n; ++k) {
      int p = k;
      for (int i = k + 1; i < n; ++i) {
        if (size(Z[i][k]) > size(Z[p][k])) p = i;
      }
      if (p != k) std::swap(Z[p], Z[k]);
      if (Z[k][k] == C(0)) return false;
      for (int i = k + 1; i < n; ++i) {
        const C f = Z[i][k] / Z[k][k];
        for (int j = k; j <= n; ++j) Z[i][j] -= f * Z[k][j];
      }
    }
    G = 0;
    C x[max_order];
    for (int i = n - 1; i >= 0; --i) {
      C v = Z[i][n];
      for (int j = i + 1; j < n; ++j) v -= Z[i][j] * x[j];
      x[i] = v / Z[i][i];
      G += S(plant.C(i)) * x[i];
    }
  } else {
    G = horner(loop.num, loop.n - 1) / horner(loop.den, loop.n);
  }
  const C L = C(S(K)) * G * horner(loop.p, loop.m) / horner(loop.q, loop.m);
  open = L;
  H = closed ? L / (C(1) + L) : L;
  return std::isfinite(H.real()) && std::isfinite(H.imag());
}

double floor_table(double v) { return std::floor(16384.0 * v) / 16384.0; }

// A shown value stands when it is the floor of a value within the tolerance of the accurate one.
bool floored_agrees(float shown, double accurate, double scale) {
  if (!std::isfinite(shown)) return false;
  const double t = result_tolerance * scale;
  return shown >= floor_table(accurate - t) && shown <= floor_table(accurate + t);
}

struct FreqValue {
  double mag = 0, dB = 0, ph = 0;
};

// 20 log10(m) of a long double m > 0, accurate relative to itself near m = 1 too: m = 2^e f
// with f in [1/sqrt 2, sqrt 2), log(f) = log1p(f - 1) with f - 1 exact (the browser's log10 of a
// long double is double's: a loop of gain 1 - 5E-17 at -4.3E-16 dB came out as 0 dB there).
double decibels(long double m) {
  int e = 0;
  long double f = std::frexp(m, &e);
  if (f < 0.70710678118654752440L) {
    f *= 2;
    --e;
  }
  const double ln_m =
      static_cast<double>(e) * 0.69314718055994530942 + std::log1p(static_cast<double>(f - 1));
  return ln_m * (20.0 / 2.30258509299404568402);
}

// The accurate magnitude, dB and phase (degrees, on the branch (-270, 90]) of H, each from the
// long double value (a loop of gain 1 - 2E-18 is at -2E-17 dB, which a magnitude rounded to
// double would put at 0).
FreqValue freq_value(const cld& H) {
  FreqValue v;
  const long double mag = std::abs(H);
  v.mag = static_cast<double>(mag);
  v.dB = decibels(mag);
  v.ph = static_cast<double>(std::arg(H) * 180.0L / 3.14159265358979323846264338327950288L);
  if (v.ph > 90.0) v.ph -= 360.0;
  return v;
}

}  // namespace

CheckResult check_loop_frequency(const LoopModel& loop, bool closed, float K, float T,
                                 FreqCurves& c, FreqPoints& kind) {
  CheckResult result{};
  if (!loop_valid(loop) || !std::isfinite(K) || !std::isfinite(T)) {
    result.verdict = check_bad_input;
    return result;
  }
  StateModel<long double> pl;
  StateModel<double> pd;
  if (loop.continuous && (!plant_in<long double>(loop, pl) || !plant_in<double>(loop, pd))) {
    result.verdict = check_bad_input;
    return result;
  }
  FreqValue acc[freq_points + 1];
  // The relative error of the accurate value at each point: below 0 where the point is not
  // judged (the value is not finite, or 0), infinite where it is not bounded (the double
  // evaluation failed, or a closed loop's open loop is not fixed to 1E-3).
  double rel[freq_points + 1] = {};
  double s_mag = 0, s_dB = 0, s_ph = 0;
  for (int i = 1; i <= freq_points; ++i) {
    rel[i] = -1;
    const double phi = static_cast<double>(c.w[i]) * static_cast<double>(T);
    cld H;
    std::complex<double> Hd;
    const cld z(std::cos(static_cast<long double>(phi)), std::sin(static_cast<long double>(phi)));
    cld L;
    std::complex<double> Ld;
    if (!loop_value(loop, pl, closed, K, z, H, L) || H == cld(0)) continue;
    const bool dbl =
        loop_value(loop, pd, closed, K, std::complex<double>(std::cos(phi), std::sin(phi)), Hd, Ld);
    acc[i] = freq_value(H);
    rel[i] =
        dbl ? static_cast<double>(std::abs(cld(Hd.real(), Hd.imag()) - H) / std::abs(H)) * ld_gain
            : inf;
    // The closed loop 1/(1 + 1/L) hides how far L itself is off where |L| is large (a gain of
    // 1E+28): where long double does not fix L to 1E-3, H is not fixed either.
    if (closed &&
        !(static_cast<double>(std::abs(cld(Ld.real(), Ld.imag()) - L) / std::abs(L)) * ld_gain <=
          1E-3)) {
      rel[i] = inf;
    }
    if (acc[i].mag < FLT_MAX) s_mag = std::max(s_mag, acc[i].mag);
    s_dB = std::max(s_dB, std::fabs(acc[i].dB));
    s_ph = std::max(s_ph, std::fabs(acc[i].ph));
  }
  bool uncertain = false;
  for (int i = 1; i <= freq_points; ++i) {
    if (rel[i] < 0) continue;
    const FreqValue& a = acc[i];
    // The phase on the shown branch (within a whole number of turns of the shown value), as
    // long as that is one the routine gives, (-360, 90]; a stand-in's phase names none.
    double ph = a.ph;
    if (std::isfinite(c.ph[i]) &&
        (kind[i] == freq_point_value || kind[i] == freq_point_mag_overflow)) {
      ph += 360.0 * std::round((c.ph[i] - a.ph) / 360.0);
      if (!(ph > -360.0 && ph <= 90.0)) ph = a.ph;
    }
    const bool mag_beyond = !(a.mag < FLT_MAX);
    const bool stands =
        (mag_beyond ? !std::isfinite(c.mag[i]) : floored_agrees(c.mag[i], a.mag, s_mag)) &&
        floored_agrees(c.dB[i], a.dB, s_dB) && floored_agrees(c.ph[i], ph, s_ph);
    const double e = std::max({std::fabs(c.mag[i] - a.mag) / s_mag,
                               std::fabs(c.dB[i] - a.dB) / s_dB, std::fabs(c.ph[i] - ph) / s_ph});
    result.score = std::max(result.score, std::isfinite(e) ? e / result_tolerance : inf);
    // What the accurate value's own error moves in each table, against a tenth of the
    // tolerance: where it is more, not even the accurate value fixes the digits, and a shown
    // value that agrees with it does not stand by that (a numerator of coefficients up to
    // 2E+17 over a long T, whose Gamma long double fixes to 1E-21 only).
    const double t = 0.1 * result_tolerance;
    const bool determined = (mag_beyond || rel[i] * a.mag <= t * s_mag) &&
                            8.69 * rel[i] <= t * s_dB && 57.3 * rel[i] <= t * s_ph;
    if (!determined) uncertain = true;
    if (stands) continue;
    c.mag[i] = mag_beyond ? INFINITY : static_cast<float>(floor_table(a.mag));
    c.dB[i] = static_cast<float>(floor_table(a.dB));
    c.ph[i] = static_cast<float>(floor_table(ph));
    kind[i] = mag_beyond ? freq_point_mag_overflow : freq_point_value;
    result.changed = 1;
  }
  if (result.changed == 0 && !uncertain) return result;
  result.verdict = uncertain ? check_uncertain : check_recomputed;
  // The status bits of the kinds that remain.
  c.status &=
      ~(freq_zero_magnitude | freq_pole_on_circle | freq_not_finite | freq_magnitude_beyond_range);
  for (int i = 1; i <= freq_points; ++i) {
    switch (kind[i]) {
      case freq_point_zero: c.status |= freq_zero_magnitude; break;
      case freq_point_pole: c.status |= freq_pole_on_circle; break;
      case freq_point_undefined: c.status |= freq_not_finite; break;
      case freq_point_mag_overflow: c.status |= freq_magnitude_beyond_range; break;
      default: break;
    }
  }
  return result;
}

// [SECTION] Simulation

namespace {

// The run of a simulation model in S: y[0..L] and, for an estimator, yhat[0..L].
template <class S>
void simulation_run(const SimulationModel& m, int L, S* y, S* yhat) {
  const int n = m.n, states = m.estimator ? 2 * n : n;
  MatS<S> X = MatS<S>::Zero(states, states);
  VecS<S> v = VecS<S>::Zero(n), row(n), b(n);
  for (int i = 0; i < n; ++i) {
    row(i) = (*m.row)[i + 1];
    b(i) = (*m.b)[i + 1];
    if (m.estimator) {
      if (!m.current) {
        v(i) = (*m.c)[i + 1];
      } else {
        for (int j = 0; j < n; ++j) v(i) += S((*m.c)[j + 1]) * S((*m.A)[j + 1][i + 1]);
      }
    }
  }
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const S a = (*m.A)[i + 1][j + 1];
      const S bf = S((*m.b)[i + 1]) * S((*m.f)[j + 1]);
      if (m.estimator) {
        const S kv = S((*m.k)[i + 1]) * v(j);
        X(i, j) = a;
        X(i, j + n) = -bf;
        X(i + n, j) = kv;
        X(i + n, j + n) = a - bf - kv;
      } else {
        X(i, j) = a - bf;
      }
    }
  }
  VecS<S> x = VecS<S>::Zero(states);
  for (int i = 0; i < n; ++i) x(i) = (*m.x0)[i + 1];
  const S r = m.reference_on ? S(m.r) : S(0);
  for (int k = 0; k <= L; ++k) {
    if (k > 0) {
      x = X * x;
      if (m.reference_on) {
        x.head(n) += b * r;
        if (m.estimator) x.tail(n) += b * r;
      }
    }
    y[k] = row.dot(x.head(n));
    if (yhat != nullptr) yhat[k] = k == 0 ? S(0) : row.dot(x.tail(n));
  }
}

bool simulation_valid(const SimulationModel& m, int L) {
  if (m.n < 1 || m.n > max_order || L < 0 || L > max_samples || !m.A || !m.b || !m.f || !m.x0 ||
      !m.row || (m.estimator && (!m.k || !m.c))) {
    return false;
  }
  const int n = m.n;
  return detail::finite_matrix(*m.A, n) && detail::finite_vector(*m.b, n) &&
         detail::finite_vector(*m.f, n) && detail::finite_vector(*m.x0, n) &&
         detail::finite_vector(*m.row, n) && std::isfinite(m.r) &&
         (!m.estimator || (detail::finite_vector(*m.k, n) && detail::finite_vector(*m.c, n)));
}

}  // namespace

CheckResult check_simulation(const SimulationModel& model, int L, Sequence& y, Sequence* yhat) {
  CheckResult result{};
  if (!simulation_valid(model, L)) {
    result.verdict = check_bad_input;
    return result;
  }
  const bool estimate = model.estimator && yhat != nullptr;
  long double acc[max_samples + 1] = {}, acc_hat[max_samples + 1] = {};
  double dbl[max_samples + 1] = {}, dbl_hat[max_samples + 1] = {};
  simulation_run<long double>(model, L, acc, estimate ? acc_hat : nullptr);
  simulation_run<double>(model, L, dbl, estimate ? dbl_hat : nullptr);
  const SequenceJudge j = judge_sequence(y, acc, dbl, L);
  SequenceJudge jh;
  if (estimate) jh = judge_sequence(*yhat, acc_hat, dbl_hat, L);
  result.score = std::max(j.score, jh.score);
  const bool determined = j.determined && jh.determined;
  if (j.agree && jh.agree && determined) return result;
  result.verdict = determined ? check_recomputed : check_uncertain;
  if (!j.agree) round_sequence(acc, L, y);
  if (estimate && !jh.agree) round_sequence(acc_hat, L, *yhat);
  return result;
}

}  // namespace numeric
