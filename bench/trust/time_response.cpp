// time_response.cpp - the trust sweep's kind "time_response": the closed-loop step and ramp
// responses of the transfer-function program (item 6, vlmcalc step and ramp), value by value
// against the response of the same loop in 50-digit arithmetic: for a G(s) entered, G(z) of the
// exact discretised plant; for a typed G(z), the stored coefficients; the difference equation
// from rest with r(k) = h or k h T. The scale is the largest sample that fits in 32-bit reals.
#include <cfloat>

#include "loop_support.h"
#include "trust_sweep.h"

namespace {

using namespace trust::design;

void run(trust::Sweep& sweep) {
  for (int k = 0; k < sweep.cases(); ++k) {
    const int cls = k % loop_class_count;
    std::mt19937_64& rng = sweep.rng();
    const Loop L = draw_loop(cls, rng);
    const tf::InputType input = pick(rng, 0, 1) == 0 ? tf::InputType::step : tf::InputType::ramp;
    float h = static_cast<float>(uniform(rng, -2, 2));
    if (cls == 8) h = static_cast<float>(std::pow(10.0, uniform(rng, -30, 30)));
    if (h == 0) h = 1;
    const int points = 30 * pick(rng, 1, 3);
    std::vector<mp> num, den;
    reference_open_loop<mp>(L, num, den);
    std::vector<mp> y(static_cast<size_t>(points + 1), mp(0)), r(y.size());
    for (int j = 0; j <= points; ++j) {
      r[static_cast<size_t>(j)] = input == tf::InputType::step ? mp(h) : mp(j) * mp(h) * mp(L.T);
    }
    const mp K(L.K);
    double scale = 0;
    bool fits = true;
    for (int j = 1; j <= points; ++j) {
      mp s = 0;
      for (int i = 0; i < L.N; ++i) {
        const int at = j - L.N + i;
        if (at < 0) continue;
        const auto ai = static_cast<size_t>(at), ii = static_cast<size_t>(i);
        s += K * num[ii] * r[ai] - (den[ii] + K * num[ii]) * y[ai];
      }
      y[static_cast<size_t>(j)] = s;
      const double m = std::fabs(static_cast<double>(s));
      if (m >= FLT_MAX) fits = false;
      if (fits) scale = std::fmax(scale, m);
    }
    auto agrees = [&](const numeric::Sequence& shown) {
      for (int j = 0; j <= points; ++j) {
        const double ref = static_cast<double>(y[static_cast<size_t>(j)]);
        if (std::fabs(ref) >= FLT_MAX) {
          if (std::isfinite(shown[j]) && std::fabs(shown[j]) < FLT_MAX) return false;
          continue;
        }
        if (!numeric::result_agrees(shown[j], ref, scale)) return false;
      }
      return true;
    };
    trust::Verdict v;
    // An answer 32-bit reals can show: the samples fit, and their rounding agrees (not so
    // below the normal range, where rounding loses digits).
    v.answer_exists = fits;
    for (int j = 0; j <= points && v.answer_exists; ++j) {
      const double ref = static_cast<double>(y[static_cast<size_t>(j)]);
      if (std::fabs(ref) < FLT_MAX)
        v.answer_exists = numeric::result_agrees(static_cast<float>(ref), ref, scale);
    }
    tf::TimeResponse out;
    tf::closed_loop_response(L.num, L.den, L.N, L.K, input, h, L.T, points, out);
    v.raw_ok = fits && agrees(out.y);
    const numeric::LoopModel model =
        tf::loop_model(L.continuous, L.gs.a, L.gs.b, L.c, L.d, L.n, L.T, L.p, L.q, L.m);
    const tf::ResponseStatus status =
        tf::closed_loop_response_checked(model, L.num, L.den, L.N, L.K, input, h, L.T, points, out);
    v.shown = status == tf::ResponseStatus::uncertain    ? trust::Shown::not_trustworthy
              : status == tf::ResponseStatus::recomputed ? trust::Shown::recomputed
              : out.overflow_at >= 0                     ? trust::Shown::other_note
                                                         : trust::Shown::plain;
    v.shown_ok = agrees(out.y);
    double worst = 0;
    for (int j = 0; j <= points; ++j) {
      const double e = std::fabs(out.y[j] - static_cast<double>(y[static_cast<size_t>(j)]));
      if (std::isfinite(e)) worst = std::fmax(worst, e);
    }
    sweep.report(loop_classes[cls], v,
                 describe(L) + " L=" + std::to_string(points) +
                     " err/scale=" + fmt(scale > 0 ? worst / scale : worst));
  }
}

const bool registered = trust::add_kind({"time_response", run});

}  // namespace
