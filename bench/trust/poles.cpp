// poles.cpp - the trust sweep's kinds of pole lists: "open_loop_poles" (the state-variable
// program's open-loop poles of a discretised or typed A, sv::checked_poles), "closed_loop_poles"
// (the poles of A - b f of its linear-quadratic and placement designs) and "root_locus_poles"
// (the transfer-function program's root locus, tf::closed_loop_poles_checked), each against the
// exact answer for the stored 32-bit numbers in 100-digit arithmetic.
#include "sv_arith.h"
#include "tf_arith.h"
#include "trust_sweep.h"
#include "values_reference.h"

namespace {

using namespace trust::values;
using numeric::Matrix;
using numeric::Poly;
using numeric::Vector;

// Stable continuous poles: real in [-5, -0.05] or pairs with real parts in [-3, -0.05].
std::vector<cplx> stable_continuous(std::mt19937_64& g, int n, double spread) {
  std::vector<cplx> v;
  // A conjugate pair is tried only while two places are left, so the list ends at exactly n poles;
  // a last single place, as for n = 1, gets a real pole.
  while (static_cast<int>(v.size()) < n) {
    if (static_cast<int>(v.size()) + 2 <= n && uniform(g, 0, 1) < 0.5) {
      // The limits are powers of ten: 10^-1.3 is about 0.05, and spread adds decades at the fast
      // end only, so spread = 3 moves the limit of the real part from 3 to 3000.
      const double s = -log_uniform(g, -1.3, std::log10(3.0) + spread), w = uniform(g, 0.1, 5.0);
      v.emplace_back(s, w);
      v.emplace_back(s, -w);
    } else {
      v.emplace_back(-log_uniform(g, -1.3, std::log10(5.0) + spread), 0.0);
    }
  }
  return v;
}

// A continuous plant F with the given poles under a well-conditioned similarity.
MatD plant_of(std::mt19937_64& g, const std::vector<cplx>& poles) {
  const int n = static_cast<int>(poles.size());
  const MatD V = well_conditioned(g, n);
  // A similarity keeps the eigenvalues while it fills the matrix. The double rounding here does
  // not count as an error later, because the reference is taken from the stored A and not from the
  // drawn poles.
  return V * real_form(poles) * V.inverse();
}

// A discrete model of one of the open-loop classes: A (32-bit) and b.
const char* const open_classes[] = {"sampled stable, order 5-7", "series, order 5-7",
                                    "repeated poles sampled fast", "stiff, order 6-8",
                                    "typed A, order 1-8"};

// cls is an index into open_classes, and the n passed in is replaced. run_closed also draws its
// plants here, with cls 0 and 4, so a change to those two cases alters both kinds.
void open_model(std::mt19937_64& g, int cls, int& n, Matrix& A, Vector& b) {
  std::normal_distribution<double> N01;
  Vector gv{};
  // Vectors are filled from index 1, and all eight entries are drawn before n is known. The typed
  // class copies them all into b, of which only 1 to n belong to the model.
  for (int i = 1; i <= 8; ++i) gv[i] = static_cast<float>(N01(g));
  switch (cls) {
    case 0:
    case 1: {
      n = whole(g, 5, 7);
      const MatD F = plant_of(g, stable_continuous(g, n, 0.0));
      const double T = log_uniform(g, -2, 0);
      if (cls == 0) {
        A = to_store(expm(F, T));
        // T * g is the first-order value of the input integral, not the exact one. Open-loop poles
        // do not depend on b, but run_closed designs its gains with it.
        for (int i = 1; i <= n; ++i) b[i] = static_cast<float>(T * gv[i]);
      } else {
        // Here A and b come from the program's own discretisation, which gets F already rounded to
        // 32 bits, instead of from the exponential in doubles.
        sv::discretise_model(to_store(F), gv, static_cast<float>(T), n, 25, A, b);
      }
      break;
    }
    case 2: {
      n = whole(g, 2, 8);
      const double s = -uniform(g, 0.2, 3.0);
      // A single Jordan block: s repeated n times with one eigenvector, so small changes of A move
      // the poles strongly. Sampling turns s into e^(sT); with s from -3 to -0.2 and T from 0.001
      // to 0.1 the repeated pole lies between about 0.74 and 0.9998.
      MatD J = MatD::Zero(n, n);
      for (int i = 0; i < n; ++i) {
        J(i, i) = s;
        if (i + 1 < n) J(i, i + 1) = 1.0;
      }
      const MatD V = well_conditioned(g, n);
      const double T = log_uniform(g, -3, -1);
      A = to_store(expm(V * J * V.inverse(), T));
      for (int i = 1; i <= n; ++i) b[i] = static_cast<float>(T * gv[i]);
      break;
    }
    case 3: {
      n = whole(g, 6, 8);
      // The three extra decades let real poles reach -5000. With T = 0.01 such a pole becomes
      // e^-50, about 2E-22, beside a slow one at -0.05 that becomes 0.9995.
      const MatD F = plant_of(g, stable_continuous(g, n, 3.0));
      const double T = log_uniform(g, -2, 0);
      A = to_store(expm(F, T));
      for (int i = 1; i <= n; ++i) b[i] = static_cast<float>(T * gv[i]);
      break;
    }
    default: {
      n = whole(g, 1, 8);
      MatD M(n, n);
      for (int i = 0; i < n; ++i) {
        // Dividing by the root of n keeps the largest pole of a random matrix near magnitude one
        // whatever the order.
        for (int j = 0; j < n; ++j) M(i, j) = N01(g) / std::sqrt(static_cast<double>(n));
      }
      A = to_store(M);
      b = gv;
      break;
    }
  }
}

void run_open(trust::Sweep& sweep) {
  auto& g = sweep.rng();
  const int count = static_cast<int>(std::size(open_classes));
  for (int c = 0; c < sweep.cases(); ++c) {
    const int cls = c % count;
    int n = 0;
    Matrix A{};
    Vector b{};
    open_model(g, cls, n, A, b);
    if (!finite_store(A, n)) {
      // A rejected draw is repeated under the same c, so the class stays the same and still gets
      // its share of the cases. The generator has moved on, so the next draw differs.
      --c;
      continue;
    }
    const std::vector<cplx> ref = matrix_reference(A, n);
    Vector re{}, im{};
    // The plain 32-bit routine gives the raw answer; judge sets it beside the checked one, each
    // against the same reference.
    numeric::eigenvalues(A, n, re, im);
    Vector sre{}, sim{};
    const numeric::CheckResult r = sv::checked_poles(A, n, sre, sim);
    sweep.report(open_classes[cls],
                 judge(ref, true, re, im, shown_of(r.verdict), sre, sim, n, r.spread),
                 sweep.verbose() ? case_text(matrix_text(A, n), ref, re, im, sre, sim, n) : "");
  }
}

// The closed loops of the designs: gains of the quadratic index and of pole placement.
const char* const closed_classes[] = {"LQ, random plants", "LQ, sampled plants 5-7",
                                      "placement, random poles", "placement, deadbeat"};

void run_closed(trust::Sweep& sweep) {
  auto& g = sweep.rng();
  const int count = static_cast<int>(std::size(closed_classes));
  for (int c = 0; c < sweep.cases(); ++c) {
    const int cls = c % count;
    int n = whole(g, 1, 8);
    Matrix A{};
    Vector b{}, f{};
    // open_model also sets n: 5 to 7 from its class 0, 1 to 8 from its class 4.
    if (cls == 1) {
      open_model(g, 0, n, A, b);
    } else {
      open_model(g, 4, n, A, b);
    }
    bool ok = true;
    if (cls <= 1) {
      sv::Penalties p;
      p.N = static_cast<float>(whole(g, 1, 40));
      p.R = static_cast<float>(log_uniform(g, -2, 2));
      // Only the diagonal of Q is filled, with weights from 0.1 to 10; together with R > 0 this
      // makes the quadratic index positive definite.
      for (int i = 1; i <= n; ++i) p.Q[i][i] = static_cast<float>(log_uniform(g, -1, 1));
      sv::GainBlocks blocks;
      // Only an overflow rejects the case. Gains with another status are kept, since the poles of
      // the loop they give are judged, not the quality of the design.
      ok = sv::lq_design(A, b, p, n, f, blocks).status != sv::LqStatus::overflow;
    } else {
      // Left at zero, the wanted poles give the deadbeat polynomial z^n; for n = 3 the
      // coefficients, lowest power first, are 0, 0, 0, 1.
      std::vector<cplx> want(n, cplx(0.0, 0.0));
      if (cls == 2) want = random_values(g, n, 0.9);
      const std::vector<double> d = expand(want);
      Poly dp{};
      for (int i = 0; i <= n; ++i) dp[i] = static_cast<float>(d[i]);
      const sv::Placement pl =
          sv::place_poles(A, b, Vector{}, n, sv::Design::state_feedback, dp, f);
      // A missed placement is accepted too: f still defines a loop, and its reference comes from f
      // itself and not from the wanted poles.
      ok = pl.status == sv::PlacementStatus::placed ||
           pl.status == sv::PlacementStatus::recomputed || pl.status == sv::PlacementStatus::missed;
    }
    Matrix Acl{};
    // Acl is A - b f already rounded to 32 bits. The reference and the checked routine get A, b
    // and f instead, so the rounding of this subtraction counts against the raw answer.
    sv::closed_loop_matrix(A, b, f, n, Acl);
    if (!ok || !finite_store(Acl, n)) {
      --c;
      continue;
    }
    const std::vector<cplx> ref = closed_loop_reference(A, b, f, n);
    Vector re{}, im{};
    numeric::eigenvalues(Acl, n, re, im);
    Vector sre{}, sim{};
    const numeric::CheckResult r = sv::checked_closed_loop_poles(A, b, f, n, sre, sim);
    const std::string data = sweep.verbose()
                                 ? matrix_text(A, n) + " b" + numbers_text(b.data(), 1, n) + " f" +
                                       numbers_text(f.data(), 1, n)
                                 : "";
    sweep.report(closed_classes[cls],
                 judge(ref, true, re, im, shown_of(r.verdict), sre, sim, n, r.spread),
                 sweep.verbose() ? case_text(data, ref, re, im, sre, sim, n) : "");
  }
}

// Open loops num/den (den monic of degree N, num of lower degree) and gains of the classes.
const char* const locus_classes[] = {"random loops", "repeated open-loop poles",
                                     "sampled plants, poles near 1", "large gains", "integrators"};

void run_locus(trust::Sweep& sweep) {
  auto& g = sweep.rng();
  std::normal_distribution<double> N01;
  const int count = static_cast<int>(std::size(locus_classes));
  for (int c = 0; c < sweep.cases(); ++c) {
    const int cls = c % count;
    const int N = whole(g, 1, 8);
    std::vector<cplx> poles;
    // The normal draw serves only as a coin toss for the sign. Class 0 keeps this gain; the other
    // four draw their own below.
    float K = static_cast<float>((N01(g) < 0 ? -1 : 1) * log_uniform(g, -2, 1));
    switch (cls) {
      case 1: {
        const int m = whole(g, 1, N);
        poles.assign(m, cplx(uniform(g, -0.99, 0.99), 0.0));
        std::vector<cplx> rest = random_values(g, N - m, 1.0);
        poles.insert(poles.end(), rest.begin(), rest.end());
        // A small gain is the hard case at a repeated pole: m equal poles move apart by roughly
        // the m-th root of the change, so 1E-8 with m = 4 can shift them by about 0.01.
        K = static_cast<float>((N01(g) < 0 ? -1 : 1) * log_uniform(g, -8, -2));
        break;
      }
      case 2: {
        const double T = log_uniform(g, -3, -1);
        // Sampling a stable pole puts it inside the unit circle close to 1: s = -1 with T = 0.01
        // gives 0.990. Conjugate pairs stay conjugate, so the polynomial stays real.
        for (cplx s : stable_continuous(g, N, 0.0)) poles.push_back(std::exp(s * T));
        K = static_cast<float>((N01(g) < 0 ? -1 : 1) * log_uniform(g, -6, 0));
        break;
      }
      case 3:
        poles = random_values(g, N, 1.0);
        // The gain itself still fits in 32 bits, but its product with a coefficient may not: 5 *
        // 1E38 is above the limit of about 3.4E38. The finite test below catches this.
        K = static_cast<float>((N01(g) < 0 ? -1 : 1) * log_uniform(g, 3, 38));
        break;
      case 4: {
        const int m = whole(g, 1, std::min(N, 3));
        poles.assign(m, cplx(1.0, 0.0));
        std::vector<cplx> rest = random_values(g, N - m, 1.0);
        poles.insert(poles.end(), rest.begin(), rest.end());
        K = static_cast<float>(log_uniform(g, -4, 0));
        break;
      }
      default: poles = random_values(g, N, 1.2); break;
    }
    const std::vector<double> d = expand(poles);
    Poly num{}, den{};
    for (int i = 0; i <= N; ++i) den[i] = static_cast<float>(d[i]);
    den[N] = 1;
    // The numerator degree stays below N, so the leading closed-loop coefficient is 1 + 0 * K = 1
    // and the loop has N poles for any finite K.
    const int nn = whole(g, 0, N - 1);
    for (int i = 0; i <= nn; ++i) num[i] = static_cast<float>(N01(g));
    if (num[nn] == 0) num[nn] = 1;
    const std::vector<cplx> ref = locus_reference(num, den, N, K);
    Vector re{}, im{}, zeta{};
    Poly ce{};
    bool finite = true;
    // ce serves only to find out whether den + K num fits in 32 bits. If not, re and im stay zero
    // and judge is told through finite that there is no raw answer, while the checked routine is
    // still called.
    for (int i = 0; i <= N; ++i) {
      ce[i] = den[i] + num[i] * K;
      finite = finite && std::isfinite(ce[i]);
    }
    // Where the 32-bit polynomial overflows there are no 32-bit values at all.
    if (finite) tf::closed_loop_poles(num, den, N, K, re, im, zeta);
    Vector sre{}, sim{};
    const tf::PoleReport r = tf::closed_loop_poles_checked(num, den, N, K, sre, sim, zeta);
    std::string data;
    if (sweep.verbose()) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "N=%d K=%.9g", N, K);
      data = buf + std::string(" num") + numbers_text(num.data(), 0, N) + " den" +
             numbers_text(den.data(), 0, N);
    }
    sweep.report(locus_classes[cls],
                 judge(ref, finite, re, im, shown_of(r.verdict), sre, sim, N, r.spread),
                 sweep.verbose() ? case_text(data, ref, re, im, sre, sim, N) : "");
  }
}

// The initialiser registers the kinds as the program starts. && works from left to right, so a
// kind is added only if the calls before it returned true.
const bool registered = trust::add_kind({"open_loop_poles", run_open}) &&
                        trust::add_kind({"closed_loop_poles", run_closed}) &&
                        trust::add_kind({"root_locus_poles", run_locus});

}  // namespace
