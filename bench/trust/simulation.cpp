// simulation.cpp - the trust sweep's kind "simulation": the runs of the state-variable program
// (item 5, vlmcalc simulate), open loop, state feedback and estimated state feedback, value by
// value against the same run in 50-digit arithmetic from the stored A, b, gains, reference and
// initial state (the closed loop A - b f and the observer formed exactly). y and yhat are each
// judged at the scale of their largest sample that fits in 32-bit reals.
#include <cfloat>

#include "design_support.h"
#include "sv_arith.h"
#include "trust_sweep.h"

namespace {

using namespace trust::design;

const char* const classes[] = {
    "open loop",        "placed state feedback", "LQ feedback", "prediction observer",
    "current observer", "deadbeat, large gains", "unstable",    "extreme scales"};

void run(trust::Sweep& sweep) {
  std::mt19937_64& rng = sweep.rng();
  std::normal_distribution<double> normal;
  for (int k = 0; k < sweep.cases(); ++k) {
    const int cls = k % 8;
    const int n = pick(rng, 1, 8);
    numeric::Matrix A{};
    numeric::Vector b{}, c{}, f{}, kk{}, x0{};
    // The scale goes into x0 and the reference only. The run is linear in these two, so its
    // samples grow or shrink with it while the loop stays the same.
    const double scale = cls == 7 ? std::pow(10.0, uniform(rng, -15, 15)) : 1.0;
    // With the division by the root of n, grow is roughly the magnitude of the largest pole of A:
    // 1.5 to 3 in the unstable class, up to 1.2 in the others.
    const double grow = cls == 6 ? uniform(rng, 1.5, 3) : uniform(rng, 0.3, 1.2);
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) A[i][j] = static_cast<float>(normal(rng) * grow / std::sqrt(n));
      b[i] = static_cast<float>(normal(rng));
      c[i] = static_cast<float>(normal(rng));
      x0[i] = static_cast<float>(normal(rng) * scale);
    }
    // Builds a monic polynomial of order n with real roots in [-rad, rad]; rad = 0 puts them all
    // at zero, which asks for deadbeat behaviour.
    auto want = [&](double rad) {
      Roots r;
      while (r.order() < n) r.real.push_back(uniform(rng, -rad, rad));
      return monic_of(r);
    };
    const bool estimated = cls == 3 || cls == 4 || (cls == 5 && pick(rng, 0, 1) == 1);
    // Class 0 keeps f = 0 and so runs A itself, and class 2 gets its gains from the quadratic
    // design. The unstable class is placed too: its plant is unstable, not its wanted loop.
    if (cls == 1 || cls >= 3) {
      const numeric::Poly d = want(cls == 5 ? 0.0 : 0.9);
      // The status is not needed: the exact run uses the same stored f, so gains that miss their
      // poles are still a valid case.
      sv::place_poles(A, b, c, n, sv::Design::state_feedback, d, f);
    }
    if (cls == 2) {
      sv::Penalties p;
      p.N = 20;
      p.R = static_cast<float>(log_uniform(rng, 1E-3, 10));
      for (int i = 1; i <= n; ++i) p.Q[i][i] = 1;
      sv::GainBlocks blocks;
      sv::lq_design(A, b, p, n, f, blocks);
    }
    const sv::ObserverKind kind =
        cls == 4 ? sv::ObserverKind::current : sv::ObserverKind::prediction;
    if (estimated) {
      const numeric::Poly e = want(cls == 5 ? 0.0 : 0.5);
      sv::place_poles(A, b, c, n,
                      kind == sv::ObserverKind::current ? sv::Design::current_observer
                                                        : sv::Design::prediction_observer,
                      e, kk);
    }
    sv::Reference ref;
    ref.on = pick(rng, 0, 1) == 1;
    ref.r = static_cast<float>(normal(rng) * scale);
    if (ref.r == 0) ref.r = 1;
    sv::Output out;
    if (pick(rng, 0, 1) == 0) {
      out.mode = sv::OutputMode::one_state;
      out.state = pick(rng, 1, n);
    } else {
      out.mode = sv::OutputMode::combination;
      out.c = c;
    }
    const int L = 30 * pick(rng, 1, 3);
    // The run in 50 digits.
    const int m = estimated ? 2 * n : n;
    Mat<mp> X(m, m);
    std::vector<mp> v(static_cast<size_t>(n), mp(0));
    // v is the row that multiplies the estimation error: c for the prediction observer, c A for
    // the current one, which corrects with the new measurement.
    for (int i = 0; i < n; ++i) {
      if (kind == sv::ObserverKind::prediction) {
        v[static_cast<size_t>(i)] = c[i + 1];
      } else {
        for (int j = 0; j < n; ++j) v[static_cast<size_t>(i)] += mp(c[j + 1]) * mp(A[j + 1][i + 1]);
      }
    }
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        const mp a = A[i + 1][j + 1], bf = mp(b[i + 1]) * mp(f[j + 1]);
        if (estimated) {
          const mp kv = mp(kk[i + 1]) * v[static_cast<size_t>(j)];
          // The four blocks are x' = A x - b f xh and xh' = K v x + (A - b f - K v) xh, where xh
          // is the estimate and K the observer gain kk. The plant is driven by the estimate, not
          // by its own state.
          X(i, j) = a;
          X(i, j + n) = -bf;
          X(i + n, j) = kv;
          X(i + n, j + n) = a - bf - kv;
        } else {
          X(i, j) = a - bf;
        }
      }
    }
    std::vector<mp> x(static_cast<size_t>(m), mp(0));
    // Only the plant gets x0. The estimate starts at zero, so the first estimation error is x0
    // itself.
    for (int i = 0; i < n; ++i) x[static_cast<size_t>(i)] = x0[i + 1];
    // offset 0 reads the plant state and offset n the estimate. out.state counts from 1, hence the
    // - 1.
    auto output = [&](int offset) {
      if (out.mode == sv::OutputMode::one_state)
        return x[static_cast<size_t>(offset + out.state - 1)];
      mp s = 0;
      for (int i = 0; i < n; ++i) s += mp(out.c[i + 1]) * x[static_cast<size_t>(offset + i)];
      return s;
    };
    std::vector<mp> y{output(0)},
        yh{estimated && out.mode == sv::OutputMode::one_state ? output(n) : mp(0)};
    for (int step = 1; step <= L; ++step) {
      // The new state is collected apart from x, because each row needs the old values of all
      // entries.
      std::vector<mp> nx(static_cast<size_t>(m), mp(0));
      for (int i = 0; i < m; ++i) {
        for (int j = 0; j < m; ++j)
          nx[static_cast<size_t>(i)] += X(i, j) * x[static_cast<size_t>(j)];
      }
      x = nx;
      if (ref.on) {
        for (int i = 0; i < n; ++i) {
          x[static_cast<size_t>(i)] += mp(b[i + 1]) * mp(ref.r);
          // The reference enters plant and estimate alike, so it cancels in the estimation error.
          if (estimated) x[static_cast<size_t>(i + n)] += mp(b[i + 1]) * mp(ref.r);
        }
      }
      y.push_back(output(0));
      yh.push_back(estimated ? output(n) : mp(0));
    }
    // Compares a run with its exact samples and reports through fits whether all of these lie
    // below FLT_MAX. Larger ones are left out of the scale: for 2, 5E38 and 3 the scale is 3 and
    // fits is false.
    auto judge = [&](const numeric::Sequence& s, const std::vector<mp>& r, bool& fits) {
      double sc = 0;
      fits = true;
      for (const mp& x1 : r) {
        const double a = std::fabs(static_cast<double>(x1));
        if (a < FLT_MAX) {
          sc = std::fmax(sc, a);
        } else {
          fits = false;
        }
      }
      for (int j = 0; j <= L; ++j) {
        const double ref1 = static_cast<double>(r[static_cast<size_t>(j)]);
        if (!(std::fabs(ref1) < FLT_MAX)) {
          // Where the exact sample is too large, the run must show an overflow there as well; an
          // ordinary finite number is wrong.
          if (std::isfinite(s[j]) && std::fabs(s[j]) < FLT_MAX) return false;
          continue;
        }
        if (!numeric::result_agrees(s[j], ref1, sc)) return false;
      }
      return true;
    };
    numeric::Sequence ys{}, yhs{};
    sv::RunStatus status = sv::RunStatus::standard;
    numeric::Sequence raw_y{}, raw_h{};
    if (estimated) {
      numeric::Vector vf{};
      sv::measurement_row(A, c, n, kind, vf);
      sv::EstimatorLoop el;
      sv::estimator_loop(A, b, f, kk, vf, n, el);
      sv::simulate_estimator_run(el, b, ref, x0, n, out, L, ys, yhs);
      // The raw runs are copied before the check, which gets the same arrays; what they hold after
      // it is the run that is shown.
      raw_y = ys;
      raw_h = yhs;
      status = sv::check_estimator_run(A, b, f, kk, c, kind, ref, x0, n, out, L, ys, yhs);
    } else {
      numeric::Matrix Acl{};
      sv::closed_loop_matrix(A, b, f, n, Acl);
      sv::simulate_plant_run(Acl, b, ref, x0, n, out, L, ys);
      raw_y = ys;
      status = sv::check_plant_run(A, b, f, ref, x0, n, out, L, ys);
    }
    bool fits_y = true, fits_h = true;
    trust::Verdict vd;
    // judge sets fits_y and fits_h, so it has to run before answer_exists reads them. shown_ok can
    // hold even for a run that overflows, whereas raw_ok also requires that the exact run fits.
    vd.shown_ok = judge(ys, y, fits_y) && (!estimated || judge(yhs, yh, fits_h));
    vd.answer_exists = fits_y && fits_h;
    vd.raw_ok =
        vd.answer_exists && judge(raw_y, y, fits_y) && (!estimated || judge(raw_h, yh, fits_h));
    const int over = sv::first_overflow(ys, estimated ? &yhs : nullptr, L);
    // The order sets the priority: a doubtful or recomputed run is reported as such even if it
    // also overflows, and the overflow note counts only for a run with neither status.
    vd.shown = status == sv::RunStatus::uncertain    ? trust::Shown::not_trustworthy
               : status == sv::RunStatus::recomputed ? trust::Shown::recomputed
               : over >= 0                           ? trust::Shown::other_note
                                                     : trust::Shown::plain;
    sweep.report(classes[cls], vd,
                 "n=" + std::to_string(n) + " L=" + std::to_string(L) + " y(L) " + fmt(ys[L]) +
                     "/" + fmt(static_cast<double>(y.back())));
  }
}

// Runs as the program starts and enters the kind in the sweep's list.
const bool registered = trust::add_kind({"simulation", run});

}  // namespace
