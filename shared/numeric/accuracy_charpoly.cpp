// accuracy_charpoly.cpp - exact arithmetic on sums of doubles (Shewchuk's expansions) and the
// exact polynomials of the checks of roots and eigenvalues: det(zI - A) of a stored matrix,
// formed without division (Berkowitz's recursion over the leading principal submatrices), and
// the Taylor coefficients of a polynomial at a point near a cluster of its roots, in which the
// members of the cluster are as well determined as simple roots.
#include <algorithm>
#include <cmath>
#include <limits>

#include "numeric/accuracy_detail.h"

namespace numeric::detail {

namespace {

constexpr int cap = exact_parts;

void fast_two_sum(double a, double b, double& x, double& y) {
  x = a + b;
  y = b - (x - a);
}

void push(Exact& r, double v) {
  if (v == 0.0) return;
  if (std::fabs(v) < exact_tiny) {
    r.slack += std::fabs(v);
    return;
  }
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
  out.slack = x.slack;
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
  out.slack = x.slack;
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
  x.slack += y.slack;
  compress(x);
}

// x b (Shewchuk's scale-expansion).
// A product below exact_tiny (whose rounding error could underflow) goes to the slack whole,
// with a unit of the least subnormal for its own rounding.
Exact scale(const Exact& x, double b) {
  Exact out;
  out.lost = x.lost;
  out.slack = x.slack * std::fabs(b);
  if (x.len == 0 || b == 0.0) return out;
  double Q = 0.0;
  for (int i = 0; i < x.len; ++i) {
    const double T = x.e[i] * b;
    if (std::fabs(T) < exact_tiny) {
      out.slack += std::fabs(T) + std::numeric_limits<double>::denorm_min();
      continue;
    }
    const double t = std::fma(x.e[i], b, -T);
    if (Q == 0.0) {
      Q = T;
      push(out, t);
      continue;
    }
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

// The sum of the sizes of the components (at least |x| less its slack).
double size(const Exact& x) {
  double s = 0.0;
  for (int i = 0; i < x.len; ++i) s += std::fabs(x.e[i]);
  return s;
}

Exact mul(const Exact& x, const Exact& y) {
  Exact out;
  out.lost = x.lost || y.lost;
  Exact bare = x;
  bare.slack = 0.0;  // counted once below
  for (int i = 0; i < y.len; ++i) add(out, scale(bare, y.e[i]));
  // (x + dx)(y + dy) - x y with |dx| <= x.slack, |dy| <= y.slack.
  out.slack += (x.slack * (size(y) + y.slack) + y.slack * size(x)) * (1.0 + 1E-15);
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

// The slack of sums of bounds, each rounded to nearest: a relative margin of 1E-15 covers it.
double safe(double slack) { return slack * (1.0 + 1E-15); }

// Near the nearest double: the components summed from the largest down.
double value(const Exact& x) {
  double v = 0.0;
  for (int i = x.len - 1; i >= 0; --i) v += x.e[i];
  return v;
}

}  // namespace

void exact_add(Exact& x, const Exact& y) { add(x, y); }
Exact exact_of(double v) { return of(v); }

// Near the nearest double, and twice the size of what is left (a bound on the rounding).
void exact_round(const Exact& x, double& v, double& bound) {
  v = value(x);
  Exact rest = x;
  grow(rest, -v);
  compress(rest);
  bound = 2.0 * (std::fabs(value(rest)) + safe(x.slack));
}

bool exact_characteristic(const MatD& A, const MatD* low, int n, Exact* p) {
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const double v = std::fabs(A(i, j));
      if (!std::isfinite(v) || v >= 2.0) return false;
    }
  }
  // Element (i, j) as an exact sum: A + low.
  auto element = [&](int i, int j) {
    Exact x = of(A(i, j));
    if (low != nullptr) grow(x, (*low)(i, j));
    return x;
  };
  auto times = [&](const Exact& x, int i, int j) {
    Exact y = scale(x, A(i, j));
    if (low != nullptr && (*low)(i, j) != 0.0) add(y, scale(x, (*low)(i, j)));
    return y;
  };
  // p: coefficients of det(zI - A_r) for the leading r x r submatrix A_r.
  for (int i = 0; i <= n; ++i) p[i] = Exact{};
  p[0] = of(1.0);
  for (int r = 1; r <= n; ++r) {
    const int m = r - 1;  // order of A_(r-1)
    // q[k] = R A_(r-1)^k S for k = 0..m-1: R the row r of A left of the diagonal, S the
    // column r above it.
    Exact q[max_order];
    Exact w[max_order];
    for (int i = 0; i < m; ++i) w[i] = element(i, m);
    for (int k = 0; k < m; ++k) {
      // Rows 0..m of A times w (first m columns): A_(r-1) w is the next w, row m gives q[k].
      Exact next[max_order + 1];
      const int last = k + 1 < m ? 0 : m;  // the last k needs row m only
      for (int i = last; i <= m; ++i) {
        for (int j = 0; j < m; ++j) add(next[i], times(w[j], i, j));
      }
      q[k] = next[m];
      for (int i = 0; i < m; ++i) w[i] = next[i];
    }
    // det(zI - A_r) = det(zI - A_(r-1)) (z - a_rr - sum_k q[k] z^-(k+1)), whose negative
    // powers cancel exactly.
    Exact out[max_order + 1];
    for (int i = 0; i <= r; ++i) {
      if (i >= 1) out[i] = p[i - 1];
      if (i <= m) add(out[i], negated(times(p[i], m, m)));
      for (int k = 0; k < m; ++k) {
        const int j = i + k + 1;
        if (j <= m) add(out[i], negated(mul(q[k], p[j])));
      }
    }
    for (int i = 0; i <= r; ++i) p[i] = out[i];
  }
  for (int i = 0; i <= n; ++i) {
    if (p[i].lost || !std::isfinite(value(p[i]))) return false;
  }
  return true;
}

bool exact_shift(const Exact* a, int n, double cr, double ci, Exact* tr, Exact* ti) {
  // Repeated synthetic division by (z - c): after pass k, t[k] is the k-th Taylor
  // coefficient; complex c on (tr, ti) pairs.
  for (int i = 0; i <= n; ++i) {
    tr[i] = a[i];
    ti[i] = Exact{};
  }
  for (int k = 0; k < n; ++k) {
    for (int i = n - 1; i >= k; --i) {
      Exact re = scale(tr[i + 1], cr);
      Exact im = scale(ti[i + 1], cr);
      if (ci != 0.0) {
        add(re, negated(scale(ti[i + 1], ci)));
        add(im, scale(tr[i + 1], ci));
      }
      add(tr[i], re);
      add(ti[i], im);
    }
  }
  for (int i = 0; i <= n; ++i) {
    if (tr[i].lost || ti[i].lost) return false;
  }
  return true;
}

}  // namespace numeric::detail
