// util_arith.h - the arithmetic of the utility program, apart from its screens: the results of
// the roots, eigenvalue, linear-equation and inversion screens as the library's accuracy check
// lets them stand or replaces them, the real factors of a polynomial from its roots, the
// inverse z-transform by partial fractions (sample points, the equation system of the
// expansion coefficients and its check, the sequence and its check), the product of two
// polynomials and a filter's frequency response, each as its check lets it stand or replaces
// it. Numeric headers only: inputs in, results and a status out, nothing printed, so the
// routines can be tested directly and called without a screen.
// Polynomials are numeric::Poly (indices 0..10), vectors and matrices numeric::Vector and
// numeric::Matrix (indices 1..n). All reals are float.
//
// [SECTION] Limits
// [SECTION] Results after the accuracy check
// [SECTION] Factors of a polynomial
// [SECTION] Inverse z-transform by partial fractions
// [SECTION] Filter frequency response
#pragma once

#include "numeric/numeric.h"

namespace util {

using numeric::Matrix;
using numeric::Poly;
using numeric::Sequence;
using numeric::Vector;

// [SECTION] Limits

constexpr int max_matrix_order = 8;     // linear equations, inverse, eigenvalues
constexpr int max_degree = 10;          // polynomials and filters: indices 0..10
constexpr int max_pf_coefficients = 8;  // expansion coefficients of an inverse z-transform
constexpr int max_roots_at_one = 4;     // transforms of 1, k, k^2 and k^3 only
constexpr int max_sequence = numeric::max_samples;  // f(0..90)

// [SECTION] Results after the accuracy check
//
// Each screen's result comes from the standard 32-bit routine and is then judged by the
// library's double-precision check (numeric.h, the accuracy checks), which keeps the 32-bit
// values, with their digits, wherever they are right, and otherwise replaces them by the
// accurate values rounded to 32-bit in the same places and forms. The routines work on copies:
// the caller's matrix, right-hand side and coefficients stay as typed.

// What the result screen shows.
enum class Shown {
  computed,         // the 32-bit values stand
  recomputed,       // the accurate values replaced them: a note line says so
  nearly_singular,  // linear: the double solution of a nearly singular system: a note line
                    // with its condition
  singular,         // no solution (or expansion) exists: the screen of a singular matrix
  overflow,         // the answer lies beyond the largest real: one line instead of values
  uncertain,        // roots, eigenvalues: a cluster that not even the accurate method
                    // determines value by value is shown as its mean: a note line with its
                    // spread (the filter: a point that not even 384-bit reals fix, its nearest
                    // values shown with a note of its own)
};

struct Checked {
  Shown shown = Shown::computed;
  float condition = 0;   // nearly_singular: the condition number of the matrix
  float spread = 0;      // uncertain: how far the values of a cluster may lie from its mean
  int overflow_at = -1;  // the sequence: the first sample beyond the largest real (shown as
                         // an infinity, with a note), -1 for none
};

// checked_roots - find_roots on a copy of a[0..n] (degree 1..10, a[n] != 0), then
// numeric::check_roots on the typed coefficients (the roots and the factors real_factors
// forms from them). A root finder that stopped at best estimates needs no line of its own:
// the check keeps them where they are right and replaces them where they are not.
//   re, im [out] the roots to show, [1..n] (valid unless the result is overflow).
Checked checked_roots(const Poly& a, int n, Vector& re, Vector& im);

// checked_eigenvalues - numeric::eigenvalues of A (order 1..10), then check_eigenvalues. When
// the characteristic polynomial does not fit 32-bit reals, the root finder computes nothing
// (roots_bad_input): every value then counts as unknown, so the check shows the accurate
// eigenvalues (recomputed) or says that they do not fit (overflow; also when the double
// method cannot judge them either). uncertain: a cluster shown as its mean, with a note.
//   re, im [out] the eigenvalues to show, [1..n] (valid unless the result is overflow).
Checked checked_eigenvalues(const Matrix& A, int n, Vector& re, Vector& im);

// checked_solution - solve_linear_system on copies of A and y (order 1..10), then
// check_linear_system. x [out] x[1..n], valid for computed, recomputed and nearly_singular.
Checked checked_solution(const Matrix& A, const Vector& y, int n, Vector& x);

// checked_inverse - invert_matrix on a copy of A, then check_inverse.
//   Ainv [out] Ainv[1..n][1..n], valid for computed, recomputed and nearly_singular.
Checked checked_inverse(const Matrix& A, int n, Matrix& Ainv);

// checked_product - numeric::poly_product of c[0..n] and d[0..m] (n, m >= 0, n + m <= 10),
// then numeric::check_poly_product. overflow: a coefficient of the product is beyond the
// largest real (a[0..n+m] then holds the 32-bit values, which are not to be shown).
//   a [out] a[0..n+m], valid for computed and recomputed.
Checked checked_product(const Poly& c, int n, const Poly& d, int m, Poly& a);

// [SECTION] Factors of a polynomial

// One real factor: z - b (linear), or z^2 - b z + c (quadratic, a complex pair).
struct Factor {
  bool quadratic = false;
  float b = 0;
  float c = 0;
};

// real_factors - the real first- and second-order factors of a polynomial from its roots as
// find_roots lists them (complex pairs adjacent): a real root re gives z - re; a pair at
// indices k, k+1 gives z^2 - (2 re) z + r*r with r = sqrt(im^2 + re^2) of the root at k
// (numeric::real_root_factor: c in double where the 32-bit formula overflows on the way; a
// coefficient is infinite only when it lies beyond the largest real).
//   re, im  [in] roots 1..n.   factors [out] factors[0..count-1].
//   Returns count, at most n.
int real_factors(const Vector& re, const Vector& im, int n, Factor (&factors)[max_degree]);

// [SECTION] Inverse z-transform by partial fractions

// F(z) = h(z) / ((z - 1)^n0 (z - b(1))...(z - b(n1)) (z^2 - c(1) z + d(1))...(z^2 - c(n2) z +
// d(n2))) with M = n0 + n1 + 2 n2 coefficients of the standard terms, and one more (a delta
// term) when h(0) is not 0.
struct PartialFractions {
  int n0 = 0, n1 = 0, n2 = 0;  // roots at z = 1, other real roots, quadratic factors
  Vector b{};                  // real roots b(1..n1)
  Vector c{}, d{};             // quadratics z^2 - c(i) z + d(i), d(i) > 0, c(i)^2 < 4 d(i)
  Poly h{};                    // numerator h(0..M)
  Vector z{};                  // the sample points z(1..8) of F (sample_points)
  Vector sigma{}, theta{};     // decay -ln(d)/2 and angle acos(c / (2 sqrt d)) of each pair
};

// The number of coefficients M = n0 + n1 + 2 n2, and N = M + 1 when h(0) is not 0, else M.
int coefficient_count(const PartialFractions& pf);
int unknown_count(const PartialFractions& pf);

// sample_points - z(k) = k * 0.1 + 1, k = 1..8: the points where F is sampled.
void sample_points(Vector& z);
// The first of the sample points 1..last that is a root of z - b, or 0 when there is none.
int sample_point_at_root(const Vector& z, int last, float b);
// complex_pair - true when z^2 - c z + d is a pair of complex roots: c^2 < 4 d in 32-bit
// reals (false when either is nan). The quadratic factors are asked again until it holds.
bool complex_pair(float c, float d);
// What h(0) may be for M coefficients: F(z) = h(0) with no roots (M = 0) has nothing to
// expand unless h(0) is not 0, and with M = max_pf_coefficients a delta term would be a ninth
// unknown, so h(0) must be 0.
enum class H0Rule { ok, zero_without_roots, delta_beyond_max };
H0Rule numerator_h0_rule(int M, float h0);
// The first of the sample points 1..last where z^2 - c z + d is 0, or 0 when there is none.
int sample_point_at_quadratic(const Vector& z, int last, float c, float d);
// The decay sigma = -ln(d)/2 and angle theta = acos(c / (2 sqrt(d))) of z^2 - c z + d.
void pair_decay_and_angle(float c, float d, float& sigma, float& theta);

// expansion_coefficients - the coefficients x(1..N) of the standard terms, from F sampled at
// z(1..N): row k of the system holds the transforms at z(k) of k^0..k^(n0-1) (z/(z-1), z/(z-1)^2,
// z(z+1)/(z-1)^3, z(z^2+4z+1)/(z-1)^4), of b(i)^k (z/(z-b)), of the decaying cosine and sine
// of each pair ((z^2 - c z/2)/Q and z e^-sigma sin(theta)/Q, Q = z^2 - c z + d) and of the
// delta term (1); y(k) = F(z(k)) = (h(0) + h(1) z + ... + h(M) z^M) / (z-1)^n0 / ... / Q(n2);
// then solve_linear_system.
//   A, y [out] the system as formed (rows and columns 1..N). x [out] x(1..N) when solved.
//   Returns false when the system is singular (x not valid).
bool expansion_coefficients(const PartialFractions& pf, Matrix& A, Vector& y, Vector& x);

// checked_expansion - expansion_coefficients, then numeric::check_partial_fractions of x on
// the typed h, b, c and d (the terms use the same order). A singular 32-bit system whose
// expansion exists in double is recomputed; coinciding roots (no expansion in these terms)
// give singular, coefficients beyond the largest real overflow.
//   A, y [out] the system as formed.   x [out] x(1..N), valid for computed and recomputed.
Checked checked_expansion(const PartialFractions& pf, Matrix& A, Vector& y, Vector& x);

// inverse_sequence - f(k), k = 0..P: x(N) delta(k) when h(0) is not 0, then the sum of
// x(i) k^(i-1) for the roots at 1, x(n0+i) b(i)^k, and for each pair the sine term
// x(n0+n1+n2+i) e^(-sigma k) sin(theta k) before the cosine term x(n0+n1+i) e^(-sigma k)
// cos(theta k), added in that order. A term whose coefficient is 0 adds nothing (not
// 0 * b(i)^k, which is not a number where the power overflows; the finite results are the
// same digit for digit).
//   f [out] f[0..P].
void inverse_sequence(const PartialFractions& pf, const Vector& x, int P, Sequence& f);

// checked_sequence - inverse_sequence of the shown coefficients x, then
// numeric::check_inverse_sequence against the long division of F(z): computed or recomputed
// (f holds the accurate samples rounded to 32-bit), and overflow_at for samples beyond the
// largest real (shown as the infinity of their sign).
//   f [out] f[0..P].
Checked checked_sequence(const PartialFractions& pf, const Vector& x, int P, Sequence& f);

// [SECTION] Filter frequency response

// filter_frequency_response - H(z) = b(z)/a(z) of order n on the two decades from w0 (gain 1, the
// open loop's form of numeric::frequency_response); curves.grid[0] = w0.
void filter_frequency_response(const Poly& b, const Poly& a, int n, float T, float w0,
                               numeric::FreqCurves& curves);

// checked_filter_response - filter_frequency_response, then numeric::check_filter_response:
// computed (the 32-bit tables stand), recomputed (the accurate tables, curves.status their
// bits) or uncertain (a point that not even 384-bit reals fix; the nearest values shown).
Checked checked_filter_response(const Poly& b, const Poly& a, int n, float T, float w0,
                                numeric::FreqCurves& curves);

// Fields of a record of the filter response's data file.
constexpr int filter_record_fields = 4;

// filter_record - record i (1..57) of the data file of a filter response: w, mag, dB, ph as
// curves holds them.
//   fields [out] fields[0..3].
void filter_record(const numeric::FreqCurves& curves, int i, float* fields);

}  // namespace util
