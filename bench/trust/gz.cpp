// gz.cpp - the trust sweep's kind "gz": G(z) of a continuous plant G(s) behind a zero-order hold
// (the transfer-function program's item 1, vlmcalc c2d), coefficient by coefficient against
// G(z) formed in 50-digit arithmetic from the stored G(s) and T (e^(MT) by scaling and squaring,
// the trace recursion). The scale of the numerator is its largest accurate coefficient, that of
// the monic denominator its largest (at least 1).
#include <cfloat>

#include "design_support.h"
#include "tf_arith.h"
#include "trust_sweep.h"

namespace {

using namespace trust::design;

void run(trust::Sweep& sweep) {
  for (int k = 0; k < sweep.cases(); ++k) {
    const int cls = k % plant_class_count;
    const Plant p = draw_plant(cls, sweep.rng());
    std::vector<mp100> rc, rd;
    reference_gz<mp100>(p.a, p.b, p.n, p.T, rc, rd);
    const double scale_num = largest(rc), scale_den = std::fmax(1.0, largest(rd));
    trust::Verdict v;
    // An answer 32-bit reals can show: the accurate coefficients fit, and their rounding agrees
    // (not so below the normal range, where rounding loses digits).
    v.answer_exists = std::fmax(scale_num, scale_den) < FLT_MAX;
    for (int i = 0; i < p.n && v.answer_exists; ++i) {
      const auto ii = static_cast<size_t>(i);
      v.answer_exists = numeric::result_agrees(static_cast<float>(rc[ii]),
                                               static_cast<double>(rc[ii]), scale_num) &&
                        numeric::result_agrees(static_cast<float>(rd[ii]),
                                               static_cast<double>(rd[ii]), scale_den);
    }
    numeric::Poly c32{}, d32{}, c{}, d{};
    tf::pulse_transfer_function(p.a, p.b, p.n, p.T, c32, d32);
    auto agrees = [&](const numeric::Poly& c_, const numeric::Poly& d_) {
      return all_agree(c_.data(), rc, static_cast<size_t>(p.n), scale_num) &&
             all_agree(d_.data(), rd, static_cast<size_t>(p.n), scale_den);
    };
    v.raw_ok = v.answer_exists && agrees(c32, d32);
    bool trustworthy = true;
    const tf::GzStatus status = tf::pulse_transfer_checked(p.a, p.b, p.n, p.T, c, d, &trustworthy);
    if (status == tf::GzStatus::not_finite) {
      v.shown = trust::Shown::refused;
    } else {
      v.shown = !trustworthy                       ? trust::Shown::not_trustworthy
                : status != tf::GzStatus::standard ? trust::Shown::recomputed
                                                   : trust::Shown::plain;
      v.shown_ok = v.answer_exists && agrees(c, d);
    }
    double en = 0, ed = 0;
    for (int i = 0; i < p.n; ++i) {
      en = std::fmax(en,
                     std::fabs(c[i] - static_cast<double>(rc[static_cast<size_t>(i)])) / scale_num);
      ed = std::fmax(ed,
                     std::fabs(d[i] - static_cast<double>(rd[static_cast<size_t>(i)])) / scale_den);
    }
    sweep.report(
        plant_classes[cls], v,
        [&] {
          std::string t;
          for (int i = 0; i < p.n; ++i)
            t += fmt(c[i]) + "/" + fmt(static_cast<double>(rc[static_cast<size_t>(i)])) + " ";
          return t;
        }() +
            "status " + std::to_string(static_cast<int>(status)) + " err num " + fmt(en) + " den " +
            fmt(ed) + " n=" + std::to_string(p.n) + " T=" + fmt(p.T) + " b0=" + fmt(p.b[0]) +
            " d0=" + fmt(d[0]) + " ref " + fmt(static_cast<double>(rd[0])));
  }
}

const bool registered = trust::add_kind({"gz", run});

}  // namespace
