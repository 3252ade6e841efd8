// accuracy_wide.h - the extended-precision reals of the checks where double is not enough
// (accuracy_linear.cpp, accuracy_series.cpp, accuracy_filter.cpp): binary floating point of 128
// and of 384 bits from Boost.Multiprecision (header-only; fixed size, so nothing is allocated
// and every value lives on the stack), a complex number over them, and the few operations the
// checks need. Every 32-bit real and every product of two or three of them is exact in both.
// Private to shared/numeric, like accuracy_detail.h.
#pragma once

#include <boost/multiprecision/cpp_bin_float.hpp>
#include <cmath>
#include <limits>

namespace numeric::detail {

// 128 bits (about 38 digits): residues, long division, the frequency response where the
// double evaluation cancels.
using Wide = boost::multiprecision::number<
    boost::multiprecision::cpp_bin_float<128, boost::multiprecision::digit_base_2>,
    boost::multiprecision::et_off>;
// 384 bits (about 115 digits): linear systems beyond the reach of double, and the deepest
// points of a frequency response.
using Wider = boost::multiprecision::number<
    boost::multiprecision::cpp_bin_float<384, boost::multiprecision::digit_base_2>,
    boost::multiprecision::et_off>;

template <class Real>
struct WideComplex {
  Real re = 0, im = 0;
};

template <class Real>
WideComplex<Real> operator+(const WideComplex<Real>& a, const WideComplex<Real>& b) {
  return {a.re + b.re, a.im + b.im};
}
template <class Real>
WideComplex<Real> operator-(const WideComplex<Real>& a, const WideComplex<Real>& b) {
  return {a.re - b.re, a.im - b.im};
}
template <class Real>
WideComplex<Real> operator*(const WideComplex<Real>& a, const WideComplex<Real>& b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
template <class Real>
WideComplex<Real> operator/(const WideComplex<Real>& a, const WideComplex<Real>& b) {
  const Real q = b.re * b.re + b.im * b.im;
  return {(a.re * b.re + a.im * b.im) / q, (a.im * b.re - a.re * b.im) / q};
}

// The double v (finite) exactly in Real, built from its integer digits and its exponent:
// Boost's own conversion from a floating-point type is exact too, but brings in some 130 KB of
// string and stream code with it (the browser build counts every one).
template <class Real>
Real wide(double v) {
  if (v == 0.0) return Real(0);
  int e = 0;
  const double m = std::frexp(v, &e);  // v = m 2^e, 1/2 <= |m| < 1
  return ldexp(Real(static_cast<long long>(std::ldexp(m, 53))), e - 53);
}

// pi/2 as a sum of doubles, each the next 53 bits or so of the one before: exact to about
// 2^-590. (Boost's own cos and sin make pi once per precision on first use, allocating.)
inline constexpr double half_pi_pieces[] = {
    0x1.921fb54442d18p+0,    0x1.1a62633145c07p-54,  -0x1.f1976b7ed8fbcp-110,
    0x1.4cf98e804177dp-164,  0x1.31d89cd9128a5p-218, 0x1.0f31c6809bbdfp-276,
    0x1.519b3cd3a431bp-331,  0x1.8158536f92f8ap-386, 0x1.ba7f09ab6b6a9p-442,
    -0x1.edd0dbd2544cfp-498, 0x1.79fb1bd1310bap-553,
};

// cos x and sin x in Real, to a few units of its last place: x less the nearest multiple k of
// pi/2 (the pieces above, each product k times a piece exact), then the Taylor series of both
// on the remainder (at most pi/4), turned by the quarter k mod 4. False for |x| beyond 2^50
// (k would not be exact); c and s are then not written.
template <class Real>
bool cos_sin(const Real& x, Real& c, Real& s) {
  const double k = std::nearbyint(x.template convert_to<double>() / half_pi_pieces[0]);
  if (!(std::fabs(k) <= 0x1p50)) return false;
  Real r = x;
  const Real multiple = wide<Real>(k);
  for (double piece : half_pi_pieces) r -= multiple * wide<Real>(piece);
  const Real r2 = r * r;
  const Real unit = std::numeric_limits<Real>::epsilon();
  Real cs = 1, sn = r, term_c = 1, term_s = r;
  for (int n = 2; abs(term_c) > unit || abs(term_s) > unit; n += 2) {
    term_c = -term_c * r2 / (n * (n - 1));
    term_s = -term_s * r2 / (n * (n + 1));
    cs += term_c;
    sn += term_s;
  }
  const long quarter = static_cast<long>(std::fmod(k, 4.0) + 4.0) % 4;
  switch (quarter) {
    case 0:
      c = cs;
      s = sn;
      break;
    case 1:
      c = -sn;
      s = cs;
      break;
    case 2:
      c = -cs;
      s = -sn;
      break;
    default:
      c = sn;
      s = -cs;
      break;
  }
  return true;
}

// The nearest double (infinite beyond its range).
template <class Real>
double wide_to_double(const Real& v) {
  return v.template convert_to<double>();
}

}  // namespace numeric::detail
