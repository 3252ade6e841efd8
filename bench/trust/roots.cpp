// roots.cpp - the trust sweep's kind "roots": the roots and factors of the utility's roots
// screen (util::checked_roots, util::real_factors) against the roots of the stored 32-bit
// coefficients in 100-digit arithmetic.
#include "trust_sweep.h"
#include "util_arith.h"
#include "values_reference.h"

namespace {

using namespace trust::values;
using numeric::Poly;
using numeric::Vector;

// The polynomial lead * prod (z - v), rounded to the 32-bit store; false when it does not fit.
bool poly_of(const std::vector<cplx>& v, double lead, Poly& a) {
  // expand gives the coefficients of the monic polynomial, lowest power first, so c[n] is 1 and
  // the stored leading coefficient is lead itself.
  const std::vector<double> c = expand(v);
  for (size_t i = 0; i < c.size(); ++i) {
    a[i] = static_cast<float>(lead * c[i]);
    if (!std::isfinite(a[i])) return false;
  }
  // A leading coefficient that rounds to zero would lower the degree below the n the caller goes
  // on to use. Lower coefficients may round to zero.
  return a[v.size()] != 0.0f;
}

// Rebuilds which roots belong to each factor, counting from 1: a quadratic takes two in a row, a
// linear factor one, with 0 as its second index. A quadratic followed by a linear factor gives (1,
// 2) and (3, 0). This relies on real_factors taking the roots in their stored order.
std::vector<ShownFactor> factors_of(const Vector& re, const Vector& im, int n) {
  util::Factor f[util::max_degree];
  const int count = util::real_factors(re, im, n, f);
  std::vector<ShownFactor> out;
  int k = 1;
  for (int i = 0; i < count; ++i) {
    out.push_back({k, f[i].quadratic ? k + 1 : 0, f[i].b, f[i].c});
    k += f[i].quadratic ? 2 : 1;
  }
  return out;
}

bool roots_and_factors_agree(const std::vector<cplx>& ref, const Vector& re, const Vector& im,
                             int n) {
  // The factors are looked at only once the roots agree, because && stops at the first failure.
  return agrees(ref, re, im, n, true) &&
         factors_agree(ref, nearest_match(ref, re, im, n), factors_of(re, im, n));
}

void run(trust::Sweep& sweep) {
  auto& g = sweep.rng();
  const char* classes[] = {
      "random coefficients",     "random roots",   "repeated roots",      "clustered roots",
      "wide-range coefficients", "extreme scales", "near the unit circle"};
  const int count = static_cast<int>(std::size(classes));
  for (int c = 0; c < sweep.cases(); ++c) {
    const int cls = c % count;
    int n = whole(g, 1, 10);
    Poly a{};
    std::vector<cplx> v;
    std::normal_distribution<double> N01;
    bool ok = true;
    switch (cls) {
      case 0:
        for (int i = 0; i <= n; ++i) a[i] = static_cast<float>(N01(g));
        if (a[n] == 0.0f) a[n] = 1.0f;
        break;
      case 1:
        v = random_values(g, n, log_uniform(g, -1, 1));
        ok = poly_of(v, uniform(g, 0.5, 2.0), a);
        break;
      case 2: {
        // n is drawn again from 2 upwards, so that there is room for at least two equal roots; the
        // remaining n - m are random.
        n = whole(g, 2, 10);
        const int m = whole(g, 2, std::min(n, 5));
        const double r = uniform(g, -1.2, 1.2);
        v.assign(m, cplx(r, 0.0));
        std::vector<cplx> rest = random_values(g, n - m, 1.0);
        v.insert(v.end(), rest.begin(), rest.end());
        ok = poly_of(v, 1.0, a);
        break;
      }
      case 3: {
        n = whole(g, 2, 10);
        const int m = whole(g, 2, std::min(n, 6));
        const double r = uniform(g, -1.0, 1.0), d = log_uniform(g, -6, -2);
        // The offsets are cosines of equally spaced angles, so some roots nearly coincide: m = 4
        // gives r + d, r, r - d and r again, with d between 1E-6 and 1E-2.
        for (int k = 0; k < m; ++k) v.emplace_back(r + d * std::cos(6.2831853 * k / m), 0.0);
        std::vector<cplx> rest = random_values(g, n - m, 1.0);
        v.insert(v.end(), rest.begin(), rest.end());
        ok = poly_of(v, 1.0, a);
        break;
      }
      case 4:
        for (int i = 0; i <= n; ++i) {
          a[i] = static_cast<float>((N01(g) < 0 ? -1 : 1) * log_uniform(g, -15, 15));
        }
        break;
      case 5: {
        const double s = log_uniform(g, -15, 15);
        v = random_values(g, n, 1.0);
        // Scaling the roots by s scales the constant term by s^n. With s = 1E5 and n = 10 that is
        // a factor of 1E50, too large for 32 bits, so poly_of fails and the case is drawn again
        // with a new n and s.
        for (cplx& z : v) z *= s;
        ok = poly_of(v, log_uniform(g, -5, 5), a);
        break;
      }
      default: {
        v = random_values(g, n, 1.0);
        for (cplx& z : v) {
          // Dividing by the magnitude puts the root on the unit circle and the factor moves it off
          // by 1E-7 to 1E-3, inwards or outwards. A root at zero has no direction and is left
          // alone.
          if (std::abs(z) > 0)
            z *= (1.0 + (N01(g) < 0 ? -1 : 1) * log_uniform(g, -7, -3)) / std::abs(z);
        }
        ok = poly_of(v, 1.0, a);
        break;
      }
    }
    if (!ok) {
      --c;
      continue;
    }
    const std::vector<cplx> ref = roots_reference(a, n);
    // find_roots works on a copy, so a remains the stored polynomial for the checked call and the
    // report.
    Poly work = a;
    Vector re{}, im{};
    numeric::find_roots(work, re, im, n);
    Vector sre{}, sim{};
    const util::Checked checked = util::checked_roots(a, n, sre, sim);
    // Passed to judge so that an answer counts as right only if its factors agree as well as its
    // roots.
    const auto agree = [&](const Vector& x, const Vector& y) {
      return roots_and_factors_agree(ref, x, y, n);
    };
    sweep.report(
        classes[cls],
        judge(ref, true, re, im, shown_of(checked.shown), sre, sim, n, checked.spread, agree),
        sweep.verbose() ? case_text("n=" + std::to_string(n) + " a" + numbers_text(a.data(), 0, n),
                                    ref, re, im, sre, sim, n)
                        : "");
  }
}

const bool registered = trust::add_kind({"roots", run});

}  // namespace
