// accuracy_charpoly.cpp - the characteristic polynomial det(zI - A) of a stored matrix, formed
// without division (Berkowitz's recursion over the leading principal submatrices) in exact
// arithmetic on sums of doubles, then rounded to double: the reference that tells when the
// eigenvalues of the double QR iteration are not accurate (a matrix so far from normal that
// a change of eps64 of its norm moves them far), and whose roots are the accurate values then.
#include <algorithm>
#include <cmath>

#include "numeric/accuracy_detail.h"

namespace numeric::detail {

namespace {

// An exact sum of doubles (Shewchuk's expansions): components in order of increasing
// magnitude, no two overlapping, zeros left out. Sums and products of such sums by a double
// are formed without rounding (two-sum, and fma for a product's rounding error), as long as
// no product underflows; the components are compressed after each step, so that they stay
// few (about the bits of the value over 53).
constexpr int cap = 48;
struct Exact {
  double e[cap];
  int len = 0;
  bool lost = false;  // more components than cap: the value is not held exactly
};

void two_sum(double a, double b, double& x, double& y) {
  x = a + b;
  const double bv = x - a;
  y = (a - (x - bv)) + (b - bv);
}

void fast_two_sum(double a, double b, double& x, double& y) {
  x = a + b;
  y = b - (x - a);
}

void push(Exact& r, double v) {
  if (v == 0.0) return;
  if (r.len == cap) {
    r.lost = true;
    return;
  }
  r.e[r.len++] = v;
}

void compress(Exact& x) {
  if (x.len < 2) return;
  double g[cap];
  int bottom = x.len - 1;
  double Q = x.e[x.len - 1];
  for (int i = x.len - 2; i >= 0; --i) {
    double s = 0.0;
    double q = 0.0;
    fast_two_sum(Q, x.e[i], s, q);
    if (q != 0.0) {
      g[bottom--] = s;
      Q = q;
    } else {
      Q = s;
    }
  }
  g[bottom] = Q;
  Exact out;
  out.lost = x.lost;
  for (int i = bottom + 1; i < x.len; ++i) {
    double s = 0.0;
    double q = 0.0;
    fast_two_sum(g[i], Q, s, q);
    push(out, q);
    Q = s;
  }
  push(out, Q);
  x = out;
}

// x = x + b (Shewchuk's grow-expansion).
void grow(Exact& x, double b) {
  Exact out;
  out.lost = x.lost;
  double Q = b;
  for (int i = 0; i < x.len; ++i) {
    double s = 0.0;
    double h = 0.0;
    two_sum(Q, x.e[i], s, h);
    push(out, h);
    Q = s;
  }
  push(out, Q);
  x = out;
}

void add(Exact& x, const Exact& y) {
  for (int i = 0; i < y.len; ++i) {
    grow(x, y.e[i]);
  }
  x.lost = x.lost || y.lost;
  compress(x);
}

// x b (Shewchuk's scale-expansion).
Exact scale(const Exact& x, double b) {
  Exact out;
  out.lost = x.lost;
  if (x.len == 0 || b == 0.0) return out;
  double Q = x.e[0] * b;
  push(out, std::fma(x.e[0], b, -Q));
  for (int i = 1; i < x.len; ++i) {
    const double T = x.e[i] * b;
    const double t = std::fma(x.e[i], b, -T);
    double s = 0.0;
    double h = 0.0;
    two_sum(Q, t, s, h);
    push(out, h);
    fast_two_sum(T, s, Q, h);
    push(out, h);
  }
  push(out, Q);
  compress(out);
  return out;
}

Exact mul(const Exact& x, const Exact& y) {
  Exact out;
  out.lost = x.lost || y.lost;
  for (int i = 0; i < y.len; ++i) {
    add(out, scale(x, y.e[i]));
  }
  return out;
}

Exact negated(Exact x) {
  for (int i = 0; i < x.len; ++i) x.e[i] = -x.e[i];
  return x;
}

Exact of(double v) {
  Exact x;
  push(x, v);
  return x;
}

// Near the nearest double: the components summed from the largest down.
double value(const Exact& x) {
  double v = 0.0;
  for (int i = x.len - 1; i >= 0; --i) v += x.e[i];
  return v;
}

}  // namespace

bool exact_characteristic(const MatD& A, int n, double* c, double* bound, double* size) {
  // No term may underflow: the smallest element to the power n, with its 24 bits, stays
  // above the smallest normal double.
  int smallest = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const double v = std::fabs(A(i, j));
      if (!std::isfinite(v) || v >= 2.0) return false;
      if (v != 0.0) smallest = std::min(smallest, std::ilogb(v));
    }
  }
  if ((-smallest + 30) * n > 1000) return false;
  // p: coefficients of det(zI - A_r) for the leading r x r submatrix A_r; s the same
  // recursion on |A| with every sign positive (the sizes of the terms that were added).
  Exact p[max_order + 1];
  double s[max_order + 1] = {};
  p[0] = of(1.0);
  s[0] = 1.0;
  for (int r = 1; r <= n; ++r) {
    const int m = r - 1;  // order of A_(r-1)
    // q[k] = R A_(r-1)^k S for k = 0..m-1: R the row r of A left of the diagonal, S the
    // column r above it.
    Exact q[max_order];
    double qa[max_order] = {};
    Exact w[max_order];
    double wa[max_order];
    for (int i = 0; i < m; ++i) {
      w[i] = of(A(i, m));
      wa[i] = std::fabs(A(i, m));
    }
    for (int k = 0; k < m; ++k) {
      // Rows 0..m of A times w (first m columns): A_(r-1) w is the next w, row m gives q[k].
      Exact next[max_order + 1];
      double nexta[max_order + 1] = {};
      const int last = k + 1 < m ? 0 : m;  // the last k needs row m only
      for (int i = last; i <= m; ++i) {
        for (int j = 0; j < m; ++j) {
          add(next[i], scale(w[j], A(i, j)));
          nexta[i] += std::fabs(A(i, j)) * wa[j];
        }
      }
      q[k] = next[m];
      qa[k] = nexta[m];
      for (int i = 0; i < m; ++i) {
        w[i] = next[i];
        wa[i] = nexta[i];
      }
    }
    // det(zI - A_r) = det(zI - A_(r-1)) (z - a_rr - sum_k q[k] z^-(k+1)), whose negative
    // powers cancel exactly.
    Exact out[max_order + 1];
    double outa[max_order + 1] = {};
    for (int i = 0; i <= r; ++i) {
      if (i >= 1) {
        out[i] = p[i - 1];
        outa[i] = s[i - 1];
      }
      if (i <= m) {
        add(out[i], negated(scale(p[i], A(m, m))));
        outa[i] += std::fabs(A(m, m)) * s[i];
      }
      for (int k = 0; k < m; ++k) {
        const int j = i + k + 1;
        if (j <= m) {
          add(out[i], negated(mul(q[k], p[j])));
          outa[i] += qa[k] * s[j];
        }
      }
    }
    for (int i = 0; i <= r; ++i) {
      p[i] = out[i];
      s[i] = outa[i];
    }
  }
  for (int i = 0; i <= n; ++i) {
    if (p[i].lost) return false;
    c[i] = value(p[i]);
    // The rounding of the exact sum to c[i], itself formed exactly (twice its value covers
    // the rounding of that value; 0 when c[i] is exact).
    Exact rest = p[i];
    grow(rest, -c[i]);
    compress(rest);
    bound[i] = 2.0 * std::fabs(value(rest));
    size[i] = s[i];
    if (!std::isfinite(c[i]) || !std::isfinite(size[i])) return false;
  }
  return true;
}

}  // namespace numeric::detail
