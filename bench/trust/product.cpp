// product.cpp - the trust sweep's kind "product": the product of two polynomials that the
// utility's multiplication screen (item 1) and vlmcalc polymul show, against the exact product
// of the stored coefficients (sums of exact products in 320-bit reals), coefficient by
// coefficient at the scale of the largest. A product beyond the largest real has no answer in
// 32-bit reals: only a refusal (the overflow note) is right there.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "trust_sweep.h"
#include "util_arith.h"
#include "util_reference.h"

namespace {

using namespace trust::util_ref;
using numeric::Poly;

const char* const classes[] = {
    "random", "wide scales", "near the largest real", "near the smallest real", "cancelling",
};
constexpr int class_count = sizeof classes / sizeof classes[0];

void draw(int cls, std::mt19937_64& rng, Poly& c, int& n, Poly& d, int& m) {
  std::uniform_real_distribution<double> U(0.0, 1.0);
  std::normal_distribution<double> G;
  n = 1 + static_cast<int>(rng() % 9);
  m = 1 + static_cast<int>(rng() % (10 - n));
  c = Poly{};
  d = Poly{};
  for (int pass = 0; pass < 2; ++pass) {
    Poly& p = pass == 0 ? c : d;
    const int deg = pass == 0 ? n : m;
    const double e = cls == 2 ? 17.0 + 3.0 * U(rng) : (cls == 3 ? -17.0 - 6.0 * U(rng) : 0.0);
    for (int i = 0; i <= deg; ++i) {
      double v = G(rng) * std::pow(10.0, e);
      if (cls == 1) v *= std::pow(10.0, 30.0 * (U(rng) - 0.5));
      if (cls == 4) {
        // (z + 1)^deg and (z - 1)^deg with a small disturbance: the middle of the product
        // cancels.
        double binom = 1;
        for (int k = 0; k < i; ++k) binom = binom * (deg - k) / (k + 1);
        v = binom * (pass == 1 && (deg - i) % 2 == 1 ? -1.0 : 1.0) * (1.0 + 1E-3 * G(rng));
      }
      p[i] = static_cast<float>(v);
    }
  }
}

void run(trust::Sweep& sweep) {
  std::mt19937_64& rng = sweep.rng();
  for (int k = 0; k < sweep.cases(); ++k) {
    const int cls = k % class_count;
    Poly c{}, d{}, a{};
    int n = 0, m = 0;
    draw(cls, rng, c, n, d, m);
    Poly a32{};
    numeric::poly_product(c, n, d, m, a32);
    const util::Checked checked = util::checked_product(c, n, d, m, a);
    std::vector<double> ref(n + m + 1), raw(n + m + 1), shown(n + m + 1);
    for (int i = 0; i <= n + m; ++i) {
      Big s = 0;
      for (int j = 0; j <= i; ++j) s += Big(c[j]) * Big(d[i - j]);
      ref[i] = to_d(s);
      raw[i] = a32[i];
      shown[i] = a[i];
    }
    trust::Verdict v;
    v.shown = shown_as(checked.shown);
    v.answer_exists = true;
    for (double e : ref) v.answer_exists = v.answer_exists && fits_float(e);
    const double scale = largest_magnitude(ref);
    v.raw_ok = v.answer_exists && all_agree(raw, ref, scale);
    v.shown_ok = v.answer_exists && all_agree(shown, ref, scale);
    char detail[160];
    std::snprintf(detail, sizeof detail, "n=%d m=%d c0=%g d0=%g", n, m, c[0], d[0]);
    sweep.report(classes[cls], v, detail);
  }
}

const bool registered = trust::add_kind({"product", run});

}  // namespace
