// eigenvalues.cpp - the trust sweep's kind "eigenvalues": the utility's eigenvalue screen
// (util::checked_eigenvalues) against the eigenvalues of the stored 32-bit matrix by the QR
// iteration in 100-digit arithmetic.
#include "trust_sweep.h"
#include "util_arith.h"
#include "values_reference.h"

namespace trust::values {

// A matrix of one of the adversarial classes of eigenvalue problems, order n (drawn here).
numeric::Matrix adversarial_matrix(std::mt19937_64& g, int cls, int& n) {
  std::normal_distribution<double> N01;
  MatD M;
  switch (cls) {
    case 0: {  // random
      n = whole(g, 1, 8);
      const double s = log_uniform(g, -2, 2);
      M = MatD(n, n);
      for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) M(i, j) = s * N01(g);
      }
      break;
    }
    case 1: {  // normal, close values: Q D Q' with a close pair or triple
      n = whole(g, 2, 8);
      std::vector<cplx> v = random_values(g, n, 1.0);
      const double gap = log_uniform(g, -7, -3);
      int k = whole(g, 0, n - 2);
      if (v[k].imag() != 0.0 || v[k + 1].imag() != 0.0) k = 0, v[0] = v[1] = cplx(v[0].real(), 0);
      v[k] = cplx(v[k + 1].real() + gap, 0.0);
      v[k + 1] = cplx(v[k + 1].real(), 0.0);
      const MatD Q = orthogonal(g, n);
      M = Q * real_form(v) * Q.transpose();
      break;
    }
    case 2: {  // diagonal with close values
      n = whole(g, 2, 8);
      M = MatD::Zero(n, n);
      const double base = uniform(g, -1, 1), gap = log_uniform(g, -7, -3);
      for (int i = 0; i < n; ++i) {
        M(i, i) = uniform(g, 0, 1) < 0.5 ? base + gap * whole(g, 0, 3) : uniform(g, -1, 1);
      }
      break;
    }
    case 3:    // Jordan blocks inside and near the unit circle
    case 4: {  // and perturbed ones
      n = whole(g, 2, 8);
      const double lambda = (N01(g) < 0 ? -1 : 1) * uniform(g, cls == 3 ? 0.3 : 0.8, 0.999);
      M = MatD::Zero(n, n);
      for (int i = 0; i < n; ++i) {
        M(i, i) = lambda;
        if (i + 1 < n) M(i, i + 1) = cls == 3 ? 1.0 : uniform(g, 0.1, 2.0);
      }
      if (cls == 4) {
        const double e = log_uniform(g, -12, -3);
        if (uniform(g, 0, 1) < 0.5) {
          M(n - 1, 0) = e;
        } else {
          for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) M(i, j) += e * N01(g);
          }
        }
      }
      break;
    }
    case 5: {  // Jordan-like blocks under a similarity
      n = whole(g, 2, 8);
      const double lambda = uniform(g, -0.99, 0.99);
      MatD J = MatD::Zero(n, n);
      for (int i = 0; i < n; ++i) {
        J(i, i) = lambda;
        if (i + 1 < n) J(i, i + 1) = uniform(g, 0.1, 1.0);
      }
      const MatD V = well_conditioned(g, n);
      M = V * J * V.inverse();
      break;
    }
    case 6: {  // clustered values, not normal
      n = whole(g, 3, 8);
      std::vector<cplx> v = random_values(g, n, 1.0);
      const int m = whole(g, 2, n);
      const double c = uniform(g, -0.95, 0.95), d = log_uniform(g, -6, -2);
      for (int k = 0; k < m; ++k) v[k] = cplx(c + d * k, 0.0);
      if (m < n && v[m].imag() < 0.0) v[m] = cplx(v[m].real(), 0.0);
      for (int k = m; k < n; ++k) {
        if (v[k].imag() > 0.0 && (k + 1 >= n || v[k + 1] != std::conj(v[k]))) v[k] = v[k].real();
        if (v[k].imag() > 0.0)
          ++k;
        else
          v[k] = v[k].real();
      }
      const MatD V = well_conditioned(g, n);
      M = V * real_form(v) * V.inverse();
      break;
    }
    case 7: {  // companion matrices of random polynomials
      n = whole(g, 2, 8);
      const std::vector<double> c = expand(random_values(g, n, 1.0));
      M = MatD::Zero(n, n);
      for (int j = 0; j < n; ++j) M(0, j) = -c[n - 1 - j];
      for (int i = 1; i < n; ++i) M(i, i - 1) = 1.0;
      break;
    }
    case 9: {  // wide-range elements (down to the least subnormal): a nearly defective cluster
               // beside tiny values
      n = whole(g, 3, 8);
      const int m = whole(g, 2, std::min(n, 5));
      const double lambda = uniform(g, -0.999, 0.999);
      M = MatD::Zero(n, n);
      for (int i = 0; i < m; ++i) {
        M(i, i) = lambda;
        if (i + 1 < m) M(i, i + 1) = log_uniform(g, -1, 0.5);
      }
      M(m - 1, 0) = uniform(g, 0, 1) < 0.5 ? 0.0 : log_uniform(g, -45, -10);
      for (int i = m; i < n; ++i) {
        M(i, i) = (N01(g) < 0 ? -1 : 1) * log_uniform(g, -45, 0);
        for (int j = 0; j < n; ++j) {
          if (j != i && uniform(g, 0, 1) < 0.4) {
            M(i, j) = (N01(g) < 0 ? -1 : 1) * log_uniform(g, -45, j < i ? -20 : 0);
          }
        }
      }
      // A random order of the rows and columns, and powers of ten spread over them.
      std::vector<int> order(n);
      for (int i = 0; i < n; ++i) order[i] = i;
      std::shuffle(order.begin(), order.end(), g);
      MatD P = MatD::Zero(n, n);
      for (int i = 0; i < n; ++i) P(i, order[i]) = 1.0;
      M = P * M * P.transpose();
      for (int i = 0; i < n; ++i) {
        const double d = log_uniform(g, -6, 6);
        M.row(i) *= d;
        M.col(i) /= d;
      }
      break;
    }
    case 10: {  // values within 1E-13 to 1E-6 of the unit circle
      n = whole(g, 1, 8);
      std::vector<cplx> v;
      while (static_cast<int>(v.size()) < n) {
        const double r = 1.0 + (N01(g) < 0 ? -1 : 1) * log_uniform(g, -13, -6);
        if (static_cast<int>(v.size()) + 2 <= n && uniform(g, 0, 1) < 0.6) {
          const double t = uniform(g, 0.0, 3.14159);
          v.emplace_back(r * std::cos(t), r * std::sin(t));
          v.emplace_back(r * std::cos(t), -r * std::sin(t));
        } else {
          v.emplace_back(N01(g) < 0 ? -r : r, 0.0);
        }
      }
      M = real_form(v);
      if (uniform(g, 0, 1) < 0.5) {
        const MatD Q = orthogonal(g, n);
        M = Q * M * Q.transpose();
      }
      break;
    }
    default: {  // 8, extreme scales: D A D^-1 and a wide overall size
      n = whole(g, 1, 8);
      M = MatD(n, n);
      for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) M(i, j) = N01(g);
      }
      const double s = log_uniform(g, -30, 30);
      for (int i = 0; i < n; ++i) {
        const double d = log_uniform(g, -8, 8);
        M.row(i) *= d;
        M.col(i) /= d;
      }
      M *= s;
      break;
    }
  }
  return to_store(M);
}

const char* const matrix_classes[] = {
    "random",           "normal, close values",    "diagonal, close values", "Jordan blocks",
    "perturbed Jordan", "Jordan under similarity", "clustered values",       "companion matrices",
    "extreme scales",   "wide-range elements",     "near the unit circle"};
const int matrix_class_count = static_cast<int>(std::size(matrix_classes));

}  // namespace trust::values

namespace {

using namespace trust::values;

void run(trust::Sweep& sweep) {
  auto& g = sweep.rng();
  for (int c = 0; c < sweep.cases(); ++c) {
    const int cls = c % matrix_class_count;
    int n = 0;
    const numeric::Matrix A = adversarial_matrix(g, cls, n);
    if (!finite_store(A, n)) {
      --c;
      continue;
    }
    const std::vector<cplx> ref = matrix_reference(A, n);
    numeric::Vector re{}, im{};
    numeric::eigenvalues(A, n, re, im);
    numeric::Vector sre{}, sim{};
    const util::Checked checked = util::checked_eigenvalues(A, n, sre, sim);
    sweep.report(matrix_classes[cls],
                 judge(ref, true, re, im, shown_of(checked.shown), sre, sim, n, checked.spread),
                 sweep.verbose() ? case_text(matrix_text(A, n), ref, re, im, sre, sim, n) : "");
  }
}

const bool registered = trust::add_kind({"eigenvalues", run});

}  // namespace
