// loop_freq.cpp - the trust sweep's kind "loop_freq": the open- and closed-loop frequency
// responses of the transfer-function program (items 5 and 7, vlmcalc freq), magnitude, dB and
// phase point by point against K num/den of the same loop (the exact discretised plant for a
// G(s) entered, the stored G(z) otherwise) at z = e^(j w T) in 50-digit arithmetic. Each table
// is judged at its own scale (its largest magnitude) in the form shown: floored to a multiple
// of 1/16384, a phase modulo 360 degrees.
#include <cfloat>
#include <complex>

#include "loop_support.h"
#include "trust_sweep.h"

namespace {

using namespace trust::design;

// The shown value lies where the floored value of a number within the tolerance can lie.
bool floored_agrees(double shown, double ref, double scale) {
  const double t = numeric::result_tolerance * scale;
  const double lo = std::floor(16384 * (ref - t)) / 16384,
               hi = std::floor(16384 * (ref + t)) / 16384;
  return shown >= lo - 1E-12 * std::fabs(lo) && shown <= hi + 1E-12 * std::fabs(hi);
}

struct Point {
  double mag, dB, ph;
};

void run(trust::Sweep& sweep) {
  for (int k = 0; k < sweep.cases(); ++k) {
    const int cls = k % loop_class_count;
    std::mt19937_64& rng = sweep.rng();
    const Loop L = draw_loop(cls, rng);
    const bool closed = pick(rng, 0, 1) == 1;
    const double nyquist = 3.14159 / L.T;
    const float w0 = static_cast<float>(nyquist * log_uniform(rng, 1E-5, 0.5));
    std::vector<mp> num, den;
    reference_open_loop<mp>(L, num, den);
    if (closed) {
      for (size_t i = 0; i < num.size(); ++i) den[i] += mp(L.K) * num[i];
    }
    numeric::FreqCurves c;
    numeric::FreqPoints kind{};
    const numeric::LoopModel model =
        tf::loop_model(L.continuous, L.gs.a, L.gs.b, L.c, L.d, L.n, L.T, L.p, L.q, L.m);
    const tf::ResponseStatus status =
        tf::loop_frequency_checked(model, L.num, L.den, L.N, closed, L.K, w0, L.T, c, kind);
    Point ref[58];
    double s_mag = 0, s_dB = 0, s_ph = 0;
    bool fits = true;
    const mp pi = boost::math::constants::pi<mp>();
    for (int i = 1; i <= numeric::freq_points; ++i) {
      const mp phi = mp(c.w[i]) * mp(L.T);
      const mp cr = cos(phi), ci = sin(phi);
      mp nr = 0, ni = 0, dr = 0, di = 0, zr = 1, zi = 0;
      for (int j = 0; j <= L.N; ++j) {
        nr += num[static_cast<size_t>(j)] * zr;
        ni += num[static_cast<size_t>(j)] * zi;
        dr += den[static_cast<size_t>(j)] * zr;
        di += den[static_cast<size_t>(j)] * zi;
        const mp t = zr * cr - zi * ci;
        zi = zr * ci + zi * cr;
        zr = t;
      }
      const mp mag = abs(mp(L.K)) * sqrt(nr * nr + ni * ni) / sqrt(dr * dr + di * di);
      mp ph = (atan2(ni, nr) - atan2(di, dr)) * 180 / pi;
      if (L.K < 0) ph += 180;
      Point& p = ref[i];
      p.mag = static_cast<double>(mag);
      p.dB = static_cast<double>(20 * log10(mag));
      // On the branch (-270, 90], as the check takes the scale of the phase table.
      p.ph = static_cast<double>(ph);
      p.ph -= 360 * std::ceil((p.ph - 90) / 360);
      if (!(p.mag < FLT_MAX) || !std::isfinite(p.dB)) fits = false;
      s_mag = std::fmax(s_mag, p.mag);
      s_dB = std::fmax(s_dB, std::fabs(p.dB));
      s_ph = std::fmax(s_ph, std::fabs(p.ph));
    }
    std::string first;
    auto agrees = [&](const numeric::FreqCurves& s) {
      for (int i = 1; i <= numeric::freq_points; ++i) {
        const Point& p = ref[i];
        double dph = s.ph[i] - p.ph;
        dph -= 360 * std::round(dph / 360);
        if (!floored_agrees(s.mag[i], p.mag, s_mag) || !floored_agrees(s.dB[i], p.dB, s_dB) ||
            !floored_agrees(s.ph[i], s.ph[i] - dph, s_ph)) {
          if (first.empty()) {
            first = " i=" + std::to_string(i) + " mag " + fmt(s.mag[i]) + "/" + fmt(p.mag) +
                    " dB " + fmt(s.dB[i]) + "/" + fmt(p.dB) + " ph " + fmt(s.ph[i]) + "/" +
                    fmt(p.ph) + " scales " + fmt(s_mag) + " " + fmt(s_dB) + " " + fmt(s_ph);
          }
          return false;
        }
      }
      return true;
    };
    trust::Verdict v;
    v.answer_exists = fits;
    numeric::FreqCurves raw;
    {
      numeric::Poly b{}, a{};
      for (int i = 0; i <= L.N; ++i) {
        b[i] = L.num[i];
        a[i] = closed ? L.den[i] + L.num[i] * L.K : L.den[i];
      }
      raw.grid[0] = w0;
      numeric::frequency_response("ol", L.K, w0, L.T, L.N, b, a, raw.w, raw.grid, raw.ph, raw.dB,
                                  raw.mag);
    }
    v.raw_ok = fits && agrees(raw);
    v.shown = status == tf::ResponseStatus::uncertain    ? trust::Shown::not_trustworthy
              : status == tf::ResponseStatus::recomputed ? trust::Shown::recomputed
                                                         : trust::Shown::plain;
    first.clear();  // the detail names the first shown point that fails
    v.shown_ok = fits && agrees(c);
    sweep.report(loop_classes[cls], v,
                 describe(L) + (closed ? " closed" : " open") + " w0=" + fmt(w0) + first);
  }
}

const bool registered = trust::add_kind({"loop_freq", run});

}  // namespace
