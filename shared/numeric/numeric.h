// numeric.h - the shared numerical routines: polynomial roots and products, characteristic
// polynomial, eigenvalues and the transfer function of a state model, linear equations and
// inversion, matrix products, the zero-order-hold series, frequency response on the unit circle
// and the damping ratio of a z-plane pole.
// Standard library only; never includes a display or platform header. All reals are float.
// Every routine works on caller-owned fixed-size arrays, allocates nothing and keeps no state
// between calls (work arrays live on the stack), so it may be called from anywhere.
//
// Index conventions (the arrays have room for order 10):
//   Poly    a[0..10], a[i] multiplies z^i (or s^i).
//   Vector  v[1..10], v[0] is not used (root lists re/im, right-hand sides, solutions).
//   Matrix  A[i][j], row i and column j 1..10, row 0 and column 0 not used.
//   FreqTable t[1..57] for the 57 frequency points, t[0] not written (the grid's t[0] holds
//           w0, set by the caller).
//   Sequence s[0..90], the samples of a time response or of a sequence f(k).
// The programs keep their polynomials, vectors and matrices in these types too (they use
// orders up to 8), so a store is passed to a routine as it is.
//
// Index:
//   [SECTION] Types and limits
//   [SECTION] Polynomial roots
//   [SECTION] Polynomial products
//   [SECTION] Characteristic polynomial, eigenvalues and transfer function
//   [SECTION] Linear equations, inversion and products
//   [SECTION] Zero-order-hold discretisation
//   [SECTION] Frequency response
//   [SECTION] Damping ratio of a z-plane pole
//   [SECTION] Accuracy checks (double precision)
#pragma once

#include <array>
#include <cmath>

namespace numeric {

// [SECTION] Types and limits

using Poly = std::array<float, 11>;
using Vector = std::array<float, 11>;
using Matrix = std::array<std::array<float, 11>, 11>;
using FreqTable = std::array<float, 58>;

constexpr int max_order = 10;    // largest degree or order any routine accepts
constexpr int freq_points = 57;  // points of the two-decade frequency grid
constexpr int max_samples = 90;  // last index of a Sequence

using Sequence = std::array<float, max_samples + 1>;

// find_roots: Newton steps allowed for one start point, and start points tried per root.
constexpr int root_iteration_limit = 500;
constexpr int root_start_count = 8;

// zoh_discretize: a number of terms above this is taken as this (the series has long
// converged in 32-bit arithmetic; it keeps a typed P such as 1E9 from running for hours).
constexpr float zoh_max_terms = 1000.0f;

// frequency_response: magnitudes are limited to [0, freq_mag_limit] and decibels to
// [-freq_db_limit, +freq_db_limit] (8.6859 * ln(1E30) is 600.0 dB).
constexpr float freq_mag_limit = 1E30f;
constexpr float freq_db_limit = 600.0f;

// [SECTION] Polynomial roots

// Result of find_roots (and of eigenvalues, which passes it on).
enum RootStatus : int {
  roots_converged = 0,      // every iterated root met the step-length test
  roots_not_converged = 1,  // at least one root is a best estimate only (see find_roots)
  roots_bad_input = 2,      // degree outside 1..10, a[n] = 0, or a coefficient not finite
};

// find_roots - all real and complex roots of a[n] z^n + ... + a[1] z + a[0].
//   a   [in,out] Poly, a[0..n]. Destroyed: on exit it holds a shifted and deflated
//                remainder. A caller that still needs the coefficients keeps a copy.
//   re  [out]    Vector, re[1..n]: real parts. re[0] and indices above n are not written.
//   im  [out]    Vector, im[1..n]: imaginary parts; exactly 0 for a real root.
//   n   [in]     degree, 1..10. Precondition a[n] != 0.
//   Returns a RootStatus.
// Order of the results:
//   - roots at zero (trailing zero coefficients) first, at indices n, n-1, ...;
//   - then each root found by Newton iteration on the complex estimate x + jy at the highest
//     free index; a complex pair takes the two highest free indices with equal real parts,
//     im = y at the higher index and -y at the lower one (y is the estimate the iteration
//     converged to, so it may be negative);
//   - the last quadratic or linear factor in closed form at indices 2 and 1 (or 1); for the
//     quadratic the root with +sqrt(disc) is at index 2, and with a negative discriminant
//     im[2] = sqrt(-disc)/(2 a[2]), so with a[2] < 0 the positive imaginary part is at 1.
// No result is -0: a zero real or imaginary part is stored as +0.
// Iteration: from x + jy = R(-0.707 + 0.707j), R = |a[0]/a[m]|^(1/m) of the current
// polynomial of degree m; stops when a Newton step is shorter than 1E-4 R; a root is complex
// when |y| >= 1E-5 R, and is then deflated as a quadratic factor, else as a linear one.
// Failure handling (no hang, no silent NaN):
//   - each start point gets at most root_iteration_limit steps; reaching the limit, a zero
//     derivative (D2 = 0) or a value that is not finite abandons that start, and the next
//     of root_start_count points on the same circle of radius R is tried (angles 135, 45,
//     105, 165, 75, 15, 120, 60 degrees; none on the real axis, so complex roots stay
//     reachable);
//   - when every start fails, the estimate with the smallest |a(z)| seen over all of them is
//     taken as the root (deflated with its own quadratic or linear factor), the search goes
//     on for the remaining roots, and the result is roots_not_converged;
//   - a result that is not finite (arithmetic overflow) also gives roots_not_converged;
//   - if R is 0 or not finite (a[0]/a[m] under- or overflows) it is formed as
//     |a[0]|^(1/m) / |a[m]|^(1/m) instead; if that fails too, R = 1;
//   - n outside 1..10, a[n] = 0 or a coefficient a[0..n] that is not finite: nothing is
//     computed, re[1..n] = im[1..n] = 0 (indices limited to 1..10), a is left unchanged, and
//     the result is roots_bad_input.
RootStatus find_roots(Poly& a, Vector& re, Vector& im, int n);

// [SECTION] Polynomial products

// poly_product - c(z) = a(z) b(z): c[i] = sum of a[j] * b[i-j] over the j (ascending) for
// which both indices lie within the degrees, each sum accumulated from 0.
//   a  [in]  Poly, a[0..na]; not changed.   na [in] degree, 0..10.
//   b  [in]  Poly, b[0..nb]; not changed.   nb [in] degree, 0..10.
//   c  [out] Poly, c[0..na+nb]; indices above na + nb are not written. c may be neither a
//            nor b.
// na or nb negative, or na + nb above 10: nothing is written.
void poly_product(const Poly& a, int na, const Poly& b, int nb, Poly& c);

// [SECTION] Characteristic polynomial, eigenvalues and transfer function

// characteristic_polynomial - det(zI - A) = z^n + a[n-1] z^(n-1) + ... + a[0] by the trace
// recursion (Faddeev-Leverrier), exactly in n matrix products of order n.
//   A  [in]  Matrix, A[1..n][1..n]; not changed.
//   n  [in]  order, 1..10.
//   a  [out] Poly, a[0..n] with a[n] = 1. Indices above n are not written.
// n outside 1..10: nothing is written.
void characteristic_polynomial(const Matrix& A, int n, Poly& a);

// eigenvalues - all eigenvalues of A: characteristic_polynomial, then find_roots.
//   A   [in]  Matrix, A[1..n][1..n]; not changed.
//   n   [in]  order, 1..10.
//   re  [out] Vector, re[1..n]; im [out] Vector, im[1..n]; in the order of find_roots
//             (complex pairs adjacent, +y at the higher index, im exactly 0 when real).
//   Returns the RootStatus of find_roots (roots_bad_input for n outside 1..10, with
//   re[1..n] = im[1..n] = 0 as far as the arrays reach).
RootStatus eigenvalues(const Matrix& A, int n, Vector& re, Vector& im);

// transfer_function - c' (zI - A)^-1 b = num(z) / den(z) of a single-input, single-output
// state model, by the same trace recursion: den is characteristic_polynomial(A), and with the
// matrices of the recursion M_0 = I, M_k = A M_(k-1) + den[n-k] I (the adjoint of zI - A is
// M_0 z^(n-1) + ... + M_(n-1)), num[n-1-k] = c' M_k b for k = 0..n-1.
//   A    [in]  Matrix, A[1..n][1..n]; not changed.
//   b    [in]  Vector, b[1..n], the input column; not changed.
//   c    [in]  Vector, c[1..n], the output row; not changed.
//   n    [in]  order, 1..10.
//   num  [out] Poly, num[0..n-1]. num[n-1] = sum of c[i] b[i]; the others are formed as the
//              sum over i of b[i] (sum over l of c[l] M_k[l][i]), each sum from 0 ascending.
//   den  [out] Poly, den[0..n] with den[n] = 1. Indices above are not written.
// n outside 1..10: nothing is written.
void transfer_function(const Matrix& A, const Vector& b, const Vector& c, int n, Poly& num,
                       Poly& den);

// [SECTION] Linear equations, inversion and products

// solve_linear_system - A*x = y by Gaussian elimination with row pivoting (the first row of
// the largest magnitude in the column; ties keep the upper row) and back substitution.
//   A     [in,out] Matrix, A[1..n][1..n]. Destroyed: on exit its upper-triangular factor
//                  (rows exchanged; zeros below the diagonal of the columns finished).
//   y     [in,out] Vector, y[1..n]. Destroyed: the transformed right-hand side.
//   x     [out]    Vector, x[1..n]. Valid only when flag = 0. May be the same array as y.
//   n     [in]     order, 1..10.
//   flag  [out]    0 solved; 1 singular (a pivot exactly 0; no tolerance, a nearly singular
//                  matrix is solved with whatever accuracy 32-bit arithmetic gives).
// n outside 1..10: flag = 1 and nothing else is touched.
void solve_linear_system(Matrix& A, Vector& y, Vector& x, int n, float& flag);

// invert_matrix - the inverse of A by Gauss-Jordan elimination with row pivoting.
//   A     [in,out] Matrix, A[1..n][1..n]. Destroyed: reduced towards the identity.
//   B     [out]    Matrix, B[1..n][1..n]: the inverse. Valid only when flag = 0.
//                  May not be the same array as A.
//   n     [in]     order, 1..10.
//   flag  [out]    0 inverted; 1 singular (the largest magnitude in a pivot column is
//                  exactly 0, e.g. a zero first column is reported at the first column).
// n outside 1..10: flag = 1 and nothing else is touched.
void invert_matrix(Matrix& A, Matrix& B, int n, float& flag);

// matrix_product - Z = X*Y: Z[i][j] = sum over l = 1..s of X[i][l]*Y[l][j] for i = 1..p,
// j = 1..q, each sum accumulated from 0 in increasing l.
//   X, Y  [in]  not changed.
//   Z     [out] Z[1..p][1..q]; other elements not written. Z may be the same array as X or
//               Y (Mp = Mp*M): the product is formed in a work array and then copied.
//   p, q, s [in] 1..10 each; a size outside 1..10 writes nothing.
void matrix_product(const Matrix& X, const Matrix& Y, Matrix& Z, int p, int q, int s);

// matrix_vector_product - w = X*v: w[i] = sum over l = 1..q of X[i][l]*v[l], i = 1..p,
// accumulated from 0 in increasing l.
//   X, v  [in]  not changed.
//   w     [out] w[1..p]; other elements not written. w may be the same array as v (u = M*u).
//   p, q  [in]  1..10 each; a size outside 1..10 writes nothing.
void matrix_vector_product(const Matrix& X, const Vector& v, Vector& w, int p, int q);

// [SECTION] Zero-order-hold discretisation

// zoh_discretize - x(k+1) = A x(k) + b u(k) for dx/dt = F x + g u behind a zero-order hold,
// by the first P terms of the series of e^(FT) in nested form:
//   W = I; for m = P-1, P-2, ... while m >= 2: W = I + (T/m) F W; W = T W;
//   A = I + F W;  b = W g.
// So A = I + FT + ... + (FT)^(P-1)/(P-1)! and b = (T I + F T^2/2! + ...) g.
//   F  [in]  Matrix, F[1..n][1..n]; not changed.
//   g  [in]  Vector, g[1..n]; not changed.
//   T  [in]  sampling interval, seconds.
//   n  [in]  order, 1..10.
//   P  [in]  number of series terms, a real: a fractional P runs the loop with m = P-1,
//            P-2, ... while m is not below 2; P = 1, P = 2 and any P below 3 (also 0,
//            negative or not a number) give A = I + FT and b = Tg. P above zoh_max_terms
//            is taken as zoh_max_terms.
//   A  [out] Matrix, A[1..n][1..n].  b [out] Vector, b[1..n].
//            A may be the same array as F and b the same as g (results are formed in work
//            arrays and then copied).
// No failure result: a large FT with few terms simply gives a poor A and b.
// n outside 1..10: A and b are not touched.
void zoh_discretize(const Matrix& F, const Vector& g, float T, int n, float P, Matrix& A,
                    Vector& b);

// [SECTION] Frequency response

// frequency_grid - the fixed multipliers of the two-decade grid into g[1..57]:
// 1.0, 1.1, ..., 2.0 (1..11); 2.25, 2.5, 2.75, 3.0 (12..15); 3.5, 4.0, ..., 10.0 (16..29);
// ten times points 2..29 (30..57: 11, 12, ..., 100). g[0] is not written.
void frequency_grid(FreqTable& g);

// phase_angle - the angle of x + jy in radians, in [-3.14159, 3.14159]:
// x = 0 gives -1.57079 for y < 0, else +1.57079 (also for y = 0); y = 0 with x < 0 gives
// -3.14159; otherwise arctan(y/x), moved by +-3.14159 into the left half-plane quadrants.
float phase_angle(float x, float y);

// Bits of the result of frequency_response; 0 when every point was computed as usual.
enum FreqStatus : int {
  freq_ok = 0,
  freq_zero_magnitude = 1,  // some point had mag = 0 (N = 0 or K = 0): dB = -600 there
  freq_pole_on_circle = 2,  // some point had |D| = 0 or a magnitude above 1E30:
                            // mag = 1E30, dB = +600 there
  freq_negative_gain = 4,   // K < 0: magnitudes use |K| and the phase includes the sign
  freq_not_finite = 8,      // a value could not be formed (coefficients or inputs not
                            // finite, overflow): that point has mag = 0, dB = -600, ph = 0
  freq_bad_order = 16,      // n outside 0..10: it was limited to that range
};

// The tables of one frequency response as frequency_response fills them (grid[0] = w0 is the
// caller's, for the plot's labels), with the FreqStatus bits of the call.
struct FreqCurves {
  FreqTable w{}, grid{}, ph{}, dB{}, mag{};
  int status = freq_ok;
};

// frequency_response - K b(z)/a(z) at z = e^(j w T) on the 57 points w = g[i] w0.
//   mode  [in]  text not read by the routine (callers pass "ol" or "cl").
//   K     [in]  gain applied to the magnitude.
//   w0    [in]  start of the first decade, rad/s (> 0).
//   T     [in]  sampling interval, seconds (> 0).
//   n     [in]  order, 1..10 (0..10 is accepted).
//   b     [in]  Poly, numerator b[0..n]; not changed.
//   a     [in]  Poly, denominator a[0..n]; not changed.
//   w     [out] FreqTable, w[1..57] = g[i] * w0, rad/s.
//   g     [out] FreqTable, g[1..57] filled by frequency_grid; g[0] (w0, set by the caller
//               for the plot labels) is not touched.
//   ph    [out] FreqTable, phase in degrees: (angle N - angle D) * 57.296, moved by -360
//               when strictly between 90 and 360, so within (-360, 90].
//   dB    [out] FreqTable, 8.6859 * ln(mag) from the unfloored magnitude.
//   mag   [out] FreqTable, |N| K / |D|, a ratio.
//   ph, dB and mag are floored to multiples of 1/16384.
//   Returns the FreqStatus bits of all points (0 = all as usual). Never NaN or infinite:
//   - mag = 0 (N = 0 at a point, or K = 0): dB = -600 (freq_zero_magnitude); where N = 0 the
//     phase is undefined and ph = 0;
//   - |D| = 0 (a pole on the unit circle at a grid point) or mag above 1E30: mag = 1E30,
//     dB = +600 (freq_pole_on_circle); where |D| = 0 the phase is undefined and ph = 0, above
//     1E30 it is formed as usual;
//   - K < 0: mag = |N| |K| / |D| and the phase is that of -N/D, i.e. of K b(z)/a(z)
//     (freq_negative_gain);
//   - dB is limited to [-600, 600] (magnitudes below 1E-30 show -600);
//   - |N| and |D| are formed so that re^2 + im^2 cannot overflow for finite sums.
int frequency_response(const char* mode, float K, float w0, float T, int n, const Poly& b,
                       const Poly& a, FreqTable& w, FreqTable& g, FreqTable& ph, FreqTable& dB,
                       FreqTable& mag);

// [SECTION] Damping ratio of a z-plane pole

// pole_zeta - damping ratio of the z-plane pole re + j im:
//   r = sqrt(re^2 + im^2); L = ln r; theta = arctan |im/re| (folded into the first
//   quadrant); zeta = -L / sqrt(L^2 + theta^2).
// A real pole inside the unit circle gives 1, outside it -1, on it (other than at +-1) 0.
// The result is never -0.
// Cases the formula leaves undefined, defined here without NaN:
//   - re = 0, im != 0: theta = 1.57079 (the limit pi/2);
//   - re = -1, im = 0 (and re = 1, im = 0, which callers exclude): L = theta = 0, zeta = 0
//     (the value of its neighbours on the unit circle);
//   - re = 0, im = 0 (callers exclude it): zeta = 1 (the limit as L goes to -infinity);
//   - |re| or |im| so large that re^2 + im^2 overflows: r is formed by scaling.
// An argument that is not a number gives a result that is not a number.
float pole_zeta(float re, float im);

// [SECTION] Accuracy checks (double precision)

// The yardstick of every shown result. The reference is the exact answer for the numbers the
// user gave, as stored (the 32-bit values), computed independently in double precision by
// backward-stable methods, and in extended precision where double is not enough; never a
// score on an intermediate that the 32-bit method forms (its characteristic polynomial, the
// coefficients of G(z), the partial-fraction coefficients). A shown value stands without a
// note only if it lies within result_tolerance times the result's scale of the reference:
// the largest magnitude of the result (of the list of values it belongs to: all roots, all
// samples of a response, all elements of a gain), and for poles, roots and eigenvalues at
// least 1. Independently of the tolerance, a pole or eigenvalue inside the unit circle is
// never shown outside it (nor the reverse) without a note.
// 1E-5 is about 84 units of eps32: the accurate values rounded to 32-bit are always within
// it, and so are the specified methods wherever they work as designed.
constexpr double result_tolerance = 1E-5;

// result_agrees - the rule above for one value: |shown - reference| <= result_tolerance *
// scale. False when either is not finite (unless both are the same infinity) or scale is not.
inline bool result_agrees(double shown, double reference, double scale) {
  if (shown == reference) return true;
  return std::isfinite(scale) && std::fabs(shown - reference) <= result_tolerance * scale;
}

// The 32-bit routines above are kept, with their digits, wherever their result is right.
// These checks judge a 32-bit result independently, in double precision by numerically
// stable methods (Eigen's LU with partial pivoting and Hessenberg QR) and in exact or extended
// arithmetic where double is not enough, and give the values to show: the 32-bit ones
// unchanged when they are right, else the accurate ones rounded to 32-bit in the same places
// and forms. They take the data exactly as stored (the typed 32-bit numbers), so "accurate"
// means accurate for those numbers. Like the routines above they allocate nothing (Eigen
// objects of fixed largest size, on the stack), keep no state and throw nothing.
//
// Roots and factors, eigenvalues, open-loop, closed-loop and root-locus poles
// (accuracy_values.cpp) are judged by the rule above, with result_tolerance itself (1E-5 of
// the list's scale, its largest magnitude and at least 1): each shown value is matched one to
// one with an accurate value (a lost or doubled root fails) within the tolerance, allowing for
// the accurate value's own radius of certainty, and on its side of the unit circle (below).
// The real factors of the roots screen are judged by the same tolerance, of the largest
// factor coefficient of the list (at least 1). No tighter tolerance is set for them: 1E-5
// (84 units of eps32) already asks more than the specified root finder's own stopping rule (a
// Newton step below 1E-4 of its scale R), whose results stand only where they are better than
// that rule promises; the accurate values rounded to 32-bit lie within a unit of eps32 of the
// reference. The accurate values:
//   - eigenvalues: the QR iteration in double on the balanced matrix, each value certain to
//     32 n eps64 ||B|| times its condition number, where that is a sixteenth of the tolerance
//     and the first-order bound holds (below a quarter of the distance to the next value);
//   - otherwise, and for every polynomial, the roots of the exact polynomial: the typed
//     coefficients, den + K num formed exactly, or det(zI - A) formed exactly from the
//     elements (Berkowitz's division-free recursion in exact sums of doubles; terms below
//     2^-960 of the largest element are bounded, not kept, so any stored matrix has one),
//     found in double (the companion matrix's QR values, else Aberth's iteration from the
//     Newton polygon's circles, which keeps the small roots of coefficients that span a wide
//     range) and polished there, each certain to twice the move that the rounding of the
//     exact coefficients to double and of an evaluation allow (a Taylor estimate: first
//     order for a simple root, the m-th root form in an m-fold cluster, checked by Pellet's
//     test where values crowd);
//   - a group of roots whose radii still exceed a sixteenth of the tolerance (or, for values
//     to be shown, a quarter of a unit of eps32 of the scale) is refined in the exact Taylor
//     coefficients of the polynomial at the group's centre: there the members of a cluster,
//     even of an exactly defective eigenvalue, are as well determined as simple roots (an
//     exactly repeated root has coefficients that vanish there).
// A value that not even that determines to a sixteenth of the tolerance is shown as the mean
// of its cluster, which is well determined where its members are not, with the cluster's
// spread in a note (display::cluster_note); the mean of a cluster inside the unit circle lies
// inside it, so a stable cluster is never shown as unstable. That needs a failure of the
// refinement: no case of the trust sweep reaches it (bench/trust, 600,000 cases of every
// kind, among them matrices whose elements span the whole range of 32-bit reals around nearly
// defective clusters).
//
// The side of the unit circle, as the user reads it: a value that lies farther than
// circle_margin from the circle is shown on its side both as a 32-bit value and in the seven
// significant digits that the screens and vlmcalc print (the accurate value rounded to 32-bit
// and, where its digits would cross, moved by units in the last place towards or away from 0:
// at most about 3E-6 near the circle, well inside the tolerance). A value within circle_band
// of the circle may also be shown on it (|z| = 1 in its 32-bit value or its digits: seven
// digits step by 1E-7 below 1 and by 1E-6 above it), never on the other side. A value nearer
// the circle than circle_margin (a millionth of that step) counts as on it: it may be shown on
// either side or on it (as the nearest 32-bit value where it is recomputed).
constexpr double circle_margin = 1E-12;
constexpr double circle_band = 1E-6;

// The checks judge every result by result_tolerance. The accuracy sweep of roots and
// eigenvalues (bench/accuracy_sweep.cpp) measures errors of its own, in units of eps32 times
// the problem's condition, and counts those above check_threshold, 8192 (2^13, a relative
// error of about 1E-3 times the condition).
constexpr double check_threshold = 8192.0;

// Linear systems: above this condition number (Skeel's || |A^-1| |A| ||, below) the stored
// matrix is nearly singular: 32-bit rounding of its elements alone may change the solution by
// more than 10 percent (condition times eps32 above 0.1). Where the 32-bit solution of such a
// matrix fails, the screens show the accurate solution of the stored system with a note that
// names the condition: the values are right for the numbers as stored, and a relative change
// of the elements by e (6E-08 for the rounding of typed decimals) may move them by up to the
// condition times e of the largest.
constexpr double nearly_singular_condition = 1E6;

// Above this condition number the matrix is singular as far as the 384-bit solution of the
// linear checks can tell (it determines the solution to about 1E-115 times the condition).
// The 32-bit elements of a regular matrix of order 8 whose elements are not farther apart
// than 2^24 give at most about 1E+63.
constexpr double singular_condition = 1E80;

enum CheckVerdict : int {
  check_fine = 0,             // the 32-bit result stands: show it unchanged, no note
  check_recomputed = 1,       // it is wrong: the accurate values replaced it (note line)
  check_nearly_singular = 2,  // linear: wrong, and the condition is above 1E6: the accurate
                              // solution replaced it (note line with the condition)
  check_singular = 3,         // linear: singular in exact arithmetic as far as 384-bit reals
                              // tell (partial fractions: coinciding roots): no solution
  check_overflow = 4,         // the accurate answer does not fit in 32-bit reals
  check_bad_input = 5,        // order outside 1..10, a value not finite, or a[n] = 0
  check_uncertain = 6,        // roots, eigenvalues, poles: the reference does not
                              // determine some values: each such cluster is shown as its
                              // mean (the others as for check_recomputed), spread its size
};

struct CheckResult {
  CheckVerdict verdict = check_fine;
  double score = 0.0;      // the 32-bit result's score (above); infinite when it is not
                           // finite or the solver called a regular matrix singular. Roots,
                           // eigenvalues and poles: the largest distance of a shown value
                           // from the accurate value nearest it, over the scale
  double condition = 0.0;  // linear checks: || |A^-1| |A| || (infinite when singular);
                           // 0 for roots and eigenvalues
  double spread = 0.0;     // roots and poles: how far a relative change of eps32 in the
                           // coefficients (their 32-bit rounding) may move the least well
                           // determined root, an absolute distance (a local Taylor estimate,
                           // first order for a simple root, m-th root form for an m-fold
                           // cluster); a caller compares it with, e.g., the distance of the
                           // poles to the unit circle. Eigenvalues: the same estimate from
                           // the certainty of the accurate values. On check_uncertain: the
                           // largest distance of a value of a cluster from its mean shown.
  int changed = 0;         // bit k set when the value at index k (a row, for an inverse)
                           // was replaced
};

// The checks of roots, eigenvalues and poles. Each takes the values as shown, judges them by
// the rule above and returns:
//   check_fine        every shown value stands (re, im unchanged);
//   check_recomputed  re, im replaced by the accurate values rounded to 32-bit, each where
//                     the shown value nearest it stood (places whose matches do not form such
//                     a list are filled in the order of their shown indices), complex pairs
//                     in adjacent places with equal real parts (the shown orientation of a
//                     pair, else +y at the higher index), im exactly 0 for a real value, and
//                     each on the side of the unit circle it lies on;
//   check_uncertain   as check_recomputed, with each cluster that the reference does not
//                     determine shown as its mean (spread: the largest size of such a
//                     cluster; a screen says so);
//   check_overflow    an accurate value lies beyond the largest real (re, im unchanged);
//   check_bad_input   an order outside 1..10, a value not finite, a leading coefficient 0.
// re, im: Vector [1..n], complex values in adjacent conjugate pairs, in any order (the output
// of find_roots or eigenvalues).

// real_root_factor - the real factor of the roots screen for the root re + j im: z^2 - b z + c
// with b = 2 re, c = r^2, r = sqrt(im^2 + re^2) in 32-bit for a complex root (true), z - b with
// b = re for a real one (false, c = 0). Where the 32-bit formula for c overflows on the way, c
// is formed in double and rounded (infinite only when the factor is beyond the largest real).
bool real_root_factor(float re, float im, float& b, float& c);

// check_roots - are the shown roots those of the typed a[n] z^n + ... + a[0] (find_roots
// destroys its copy), and are the real factors the roots screen forms from them
// (real_root_factor, a pair from the root at its lower index) those of the accurate roots,
// each coefficient within the tolerance of the largest of the list (at least 1)?
CheckResult check_roots(const Poly& a, int n, Vector& re, Vector& im);

// check_loop_poles - are the shown values the roots of den + K num (degree N, 1..10), formed
// exactly from the stored coefficients and gain (not the 32-bit sum the root finder is given)?
// den + K num must have a nonzero coefficient at N.
CheckResult check_loop_poles(const Poly& num, const Poly& den, int N, float K, Vector& re,
                             Vector& im);

// check_eigenvalues - are the shown values the eigenvalues of the stored A[1..n][1..n]?
CheckResult check_eigenvalues(const Matrix& A, int n, Vector& re, Vector& im);

// check_closed_loop_poles - are the shown values the eigenvalues of A - b g, formed exactly
// from the stored A, b and the gain row g (not the 32-bit difference a design forms)?
CheckResult check_closed_loop_poles(const Matrix& A, const Vector& b, const Vector& g, int n,
                                    Vector& re, Vector& im);

// ---- The utility program's results: linear systems and inverses, products, partial
// ---- fractions and their sequence, the filter's frequency response.
//
// These checks use the yardstick above: each shown value against the accurate answer for the
// stored numbers, at the scale of the largest magnitude of the result it belongs to (the
// elements of a solution or of an inverse, the coefficients of a product or of an expansion,
// the samples of a sequence), also standing where it equals the accurate value rounded to
// 32-bit (a value below the smallest normal real keeps fewer digits). Where one value fails,
// every value of the result is replaced by the accurate one rounded to 32-bit. score: the
// largest error over result_tolerance times the scale (at most 1 stands; infinite when a value
// is not finite). The accurate answers come from double where it is enough and from
// extended precision where it is not (accuracy_wide.h: binary reals of 128 and 384 bits).

// check_linear_system - is x the solution of A x = y?
//   A, y  [in]     the stored system (solve_linear_system destroys its copies).
//   n     [in]     order, 1..10.
//   flag  [in]     the solver's singular flag (x is not read when it is 1).
//   x     [in,out] Vector, x[1..n]: the 32-bit solution. On check_recomputed and
//                  check_nearly_singular: the accurate solution rounded to 32-bit. Otherwise
//                  unchanged.
// Accurate solution: LU with partial pivoting of the stored matrix in double, refined with
// residuals formed in twice double precision (fma), so it is the exact solution of the stored
// system to double accuracy; where the condition is above 1E+12 or a pivot is exactly 0 in
// double, the same steps in 384-bit reals. condition: Skeel's || |A^-1| |A| || (infinity
// norm), the condition for a change of each element relative to itself, as rounding the typed
// elements makes; it does not call a well-posed system with rows of very different sizes
// nearly singular (diag(1E-30, 1) has condition 1, its 1-norm condition number is 1E+30).
// Verdicts:
//   check_fine             every element agrees (whatever the condition: a nearly singular
//                          matrix whose 32-bit solution is right shows it without a note);
//   check_recomputed       an element fails (or the 32-bit solver found a zero pivot in a
//                          regular matrix) and the condition is at most 1E6;
//   check_nearly_singular  the same with a condition above 1E6;
//   check_singular         an exact zero pivot in 384-bit reals, or condition above
//                          singular_condition: no solution exists;
//   check_overflow         the solution exists but an element exceeds the largest real;
//   check_bad_input        n outside 1..10 or a value not finite.
CheckResult check_linear_system(const Matrix& A, const Vector& y, int n, float flag, Vector& x);

// check_inverse - is B the inverse of A? The same as check_linear_system for the n columns
// of the identity, at the scale of the largest element of the inverse.
//   A     [in]     the stored matrix (invert_matrix destroys its copy).
//   n     [in]     order, 1..10.
//   flag  [in]     invert_matrix's singular flag (B is not read when it is 1).
//   B     [in,out] Matrix, B[1..n][1..n]: the 32-bit inverse; replaced by the accurate inverse
//                  rounded to 32-bit on check_recomputed and check_nearly_singular.
// Verdicts and condition as for check_linear_system; bit i of changed for row i.
CheckResult check_inverse(const Matrix& A, int n, float flag, Matrix& B);

// check_poly_product - is c[0..na+nb] the product of a[0..na] and b[0..nb] (poly_product)?
// Accurate product: each coefficient's products exact in double, summed with their rounding
// errors carried (twice double precision) and rounded once.
//   c  [in,out] the shown coefficients; replaced by the accurate ones rounded to 32-bit on
//               check_recomputed (bit i of changed for c[i]).
// Verdicts: check_fine, check_recomputed, check_overflow (an accurate coefficient beyond the
// largest real: no answer in 32-bit reals; c unchanged), check_bad_input (a degree out of
// range or a coefficient not finite).
CheckResult check_poly_product(const Poly& a, int na, const Poly& b, int nb, Poly& c);

// The step of the frequency tables: frequency_response floors mag, dB and ph to multiples of
// it. Two values within the tolerance of each other floor to multiples that may be one step
// farther apart, so a table value agrees with the accurate one in the same form when they are
// within the tolerance plus one step.
constexpr double freq_table_step = 1.0 / 16384.0;

// check_filter_response - are the tables c (frequency_response with K = 1) the response of
// b(z)/a(z) of order n at z = e^(j w T), w = g[i] w0 for the grid g of frequency_grid?
//   w0, T, n, b, a [in] as frequency_response takes them.
//   c    [in,out] c.mag, c.dB, c.ph of points 1..57 as frequency_response left them (c.w is
//                 not read). Replaced on check_recomputed (and check_uncertain) by the
//                 accurate values in the tables' forms, and c.status by the bits of those
//                 (freq_magnitude_beyond_range where the accurate magnitude is above
//                 freq_mag_limit, shown as 1E30 beside its true dB and phase; freq_bad_order
//                 kept; freq_not_finite kept for a point whose frequency g[i] w0 is beyond the
//                 largest real, which keeps the routine's stand-ins).
// Accurate values: b(z) and a(z) by Horner's rule at the exact w T, in double where a bound of
// its error (the rounding of z and of each step against sum |b_k| and sum |a_k|) is within
// 1E-10 of |b(z)| and of |a(z)|, else in 128-bit reals, else in 384-bit reals (the deep
// stopband of a sharp filter, a pole next to the circle). The forms of the tables: the
// magnitude |N|/|D|; dB = 8.6859 (ln|N| - ln|D|), not limited to +-600 (the true value of a
// deep stopband); the phase from the angles of N and D by phase_angle's rule (its constants
// 3.14159 and 1.57079), times 57.296 and moved by -360 when strictly between 90 and 360; each
// rounded to 32-bit and floored to a multiple of freq_table_step.
// Scales, decided for these tables: the magnitude, its largest value over the 57 points; dB,
// the largest |dB| (a logarithm: its error is a relative error of the magnitude); the phase,
// a half turn, 180 degrees, whatever the values (an angle near 0 is no more precise than one
// near 180), its differences taken modulo 360. A value agrees when it is within
// result_tolerance of its scale plus one freq_table_step of the accurate one in the same form.
// Verdicts: check_fine (all agree; c unchanged; also b = 0 or a = 0, whose stand-ins are the
// whole answer), check_recomputed, check_uncertain (some point is not fixed even in 384-bit
// reals: its nearest values are shown), check_bad_input (n outside 0..10, a value not finite).
// changed is 0.
CheckResult check_filter_response(float w0, float T, int n, const Poly& b, const Poly& a,
                                  FreqCurves& c);

// ---- The transfer-function program's results: G(z), frequency responses at the extremes.

// check_zoh_transfer - is num/den the pulse transfer function c' (zI - Phi)^-1 Gamma of
// dx/dt = F x + g u, y = c' x behind a zero-order hold of interval T?
//   F, g, c  [in]     Matrix F[1..n][1..n], Vector g[1..n], Vector c[1..n] (the output row),
//                     as stored; not changed.
//   T        [in]     sampling interval, seconds.
//   n        [in]     order, 1..10.
//   num, den [in,out] Poly: the shown num[0..n-1] and den[0..n-1] (den[n] = 1), e.g. of
//                     zoh_discretize and transfer_function. Replaced on check_recomputed and
//                     check_uncertain by the accurate coefficients rounded to 32-bit; otherwise
//                     unchanged.
// Accurate values, in double, of F balanced by powers of 2 (g and c with it):
//   - e^(M T) of the augmented matrix M = [F g; 0 0] by scaling and squaring (accuracy_detail's
//     hold_exponential: its input column scaled to the size of F T, halved until
//     ||M T / 2^s|| is at most 1/2, 24 Taylor terms, E = e^(F T) - I squared back as
//     E <- E E + 2 E, so no digit of a small E is lost against the identity);
//   - den = prod (z - e^(lambda T)) over the eigenvalues lambda of F (Hessenberg QR): each
//     factor accurate relative to itself, so den is accurate relative to the coefficients of
//     prod (z + |e^(lambda T)|) even where the values span many decades;
//   - num through w = z - 1: num_w[n-1-k] = c' N_k Gamma with N_0 = I, N_k = E N_(k-1) +
//     den_w[n-k] I (den_w = prod (w - (e^(lambda T) - 1)), the adjoint of wI - E), then
//     num(z) = num_w(z - 1): a plant sampled fast has a numerator of the size of T^n, whose
//     terms formed in z would cancel from the size of the binomial coefficients.
// The yardstick (result_agrees): the numerator and the denominator are two results, each at
// its own scale: the largest accurate coefficient of num, and of den with den[n] = 1 (so at
// least 1). A coefficient far below its scale (den[0] = -e^(-100) of a lag sampled at a very
// long T, shown as 0) agrees.
// spread: how well the reference fixes num, in units of its scale: num is formed again in long
// double (e^(M T) and the adjoint there; den_w from double), and its difference to two runs in
// double (the second with one halving more: one run's error may be far below its like by
// chance), scaled down by the ratio of the epsilons, is the error of the long double one, which
// is then the reference.
// Verdicts: check_fine (every shown coefficient agrees); check_recomputed (some does not: the
// accurate coefficients replace them); check_uncertain (some does not, and the spread is above
// a tenth of result_tolerance: the accurate coefficients replace them, but not even double
// fixes every digit: poles e^(lambda T) so far apart that the adjoint's terms cancel, a
// numerator whose coefficients cancel from 1E+15 to 1 over a long T; or a coefficient below the
// normal range of 32-bit reals, whose rounding loses digits);
// check_overflow (an accurate coefficient beyond the largest real, or e^(M T) beyond double:
// no G(z) exists in 32-bit reals; num, den unchanged); check_bad_input (n outside 1..10, T or
// a value not finite). score: the largest error over its scale, in units of result_tolerance.
// changed has bit i set for den[i] and bit 11 + i for num[i].
CheckResult check_zoh_transfer(const Matrix& F, const Vector& g, const Vector& c, float T, int n,
                               Poly& num, Poly& den);

// Kinds of the points of frequency_response_marked.
enum FreqPoint : unsigned char {
  freq_point_value = 0,         // mag, dB and ph are the true values (rounded to 32-bit)
  freq_point_zero = 1,          // N = 0 there: the magnitude is 0, dB is -infinite and the
                                // phase undefined; the tables show 0, -600 dB and phase 0
  freq_point_pole = 2,          // D = 0 there (a pole on the unit circle): magnitude and dB
                                // are infinite, the phase undefined; shown as 1E30, +600 dB
                                // and phase 0
  freq_point_undefined = 3,     // N = D = 0, or z = e^(j w T) not finite: shown as 0, -600 dB
                                // and phase 0
  freq_point_mag_overflow = 4,  // the magnitude is beyond the largest real: mag is infinite,
                                // dB and ph are the true values
};
using FreqPoints = std::array<unsigned char, 58>;

// A FreqStatus bit of frequency_response_marked: some point is freq_point_mag_overflow.
constexpr int freq_magnitude_beyond_range = 32;

// frequency_response_marked - frequency_response with the true values at the extremes, for
// screens whose data file must tell a true number from a stand-in.
//   K, w0, T, n, b, a [in] as for frequency_response.
//   c     [out] c.w, c.ph, c.dB, c.mag of points 1..57; c.grid[1..57] (c.grid[0] is the
//               caller's, not touched); c.status, the FreqStatus bits (freq_not_finite,
//               freq_pole_on_circle and freq_zero_magnitude for the points of those kinds
//               only), and freq_magnitude_beyond_range.
//   kind  [out] kind[1..57]: a FreqPoint for each point.
// Wherever frequency_response gives a magnitude in (0, 1E30] and a dB in [-600, 600] the
// values are the same, digit for digit. Beyond that nothing is limited: the magnitude is
// |N| K / |D| as long as it fits, and dB is 8.6859 (ln|N| + ln K - ln|D|) whenever the
// magnitude over- or underflows, so K = 1E35 on a loop of unit gain gives 707.5 dB. Where the
// 32-bit sums are 0 or not finite the point is evaluated in double at the same z = e^(j phi)
// (phi = T w as the 32-bit routine forms it): a true 0 of N or D gives the kinds above, any
// other value its magnitude, dB and phase rounded to 32-bit. ph, dB and mag are floored to
// multiples of 1/16384 as usual.
void frequency_response_marked(float K, float w0, float T, int n, const Poly& b, const Poly& a,
                               FreqCurves& c, FreqPoints& kind);

// Partial fractions of a z-transform and its power series (accuracy_series.cpp).
//
// power_series - the expansion num(z)/den(z) = f[0] + f[1] z^-1 + f[2] z^-2 + ... by long
// division in double: f[m] = (num[nd-m] - sum over j = 1..min(m, nd) of den[nd-j] f[m-j]) /
// den[nd], with num[i] = 0 outside 0..nn. It uses no roots and no partial fractions, so it is
// an independent reference of a sequence given as a sum of terms (a time response of a
// transfer function times the transform of its input; check_inverse_sequence divides in
// 128-bit reals, from the factors of the denominator).
//   num    [in]  double[0..nn], ascending powers.   nn [in] 0..nd.
//   den    [in]  double[0..nd], ascending powers, den[nd] != 0.   nd [in] >= 0.
//   f      [out] double[0..count-1].   count [in] >= 0.
//   Returns the number of leading terms written, all finite: count, or the index of the
//   first term that overflowed (f from there on is not valid); 0 for bad arguments.
int power_series(const double* num, int nn, const double* den, int nd, double* f, int count);

// check_partial_fractions - are x the coefficients of the expansion of
//   F(z) = h(z) / ((z - 1)^n0 (z - b[1])...(z - b[n1]) Q_1(z)...Q_n2(z)),
//   Q_i(z) = z^2 - c[i] z + d[i],
// in the standard terms of an inverse z-transform, f(k) = sum of x[j] times term j?
//   Terms in the order of x, with M = n0 + n1 + 2 n2 and N = M + 1 when h[0] != 0, else M:
//     x[1..n0]              k^0, k^1, k^2, k^3      z/(z-1), z/(z-1)^2, z(z+1)/(z-1)^3,
//                                                   z(z^2+4z+1)/(z-1)^4
//     x[n0+1..n0+n1]        b[i]^k                  z/(z - b[i])
//     x[n0+n1+1..n0+n1+n2]  r^k cos(theta k)        (z^2 - c z/2)/Q, Q = z^2 - c z + d,
//     x[n0+n1+n2+1..M]      r^k sin(theta k)        z r sin(theta)/Q, r = sqrt(d),
//                                                   cos(theta) = c/(2r), theta in (0, pi)
//     x[N]                  delta(k), when h[0] != 0    1
//   h       [in]     Poly, the numerator h[0..M] as typed.
//   n0      [in]     roots at z = 1, 0..4.
//   b       [in]     Vector, the other real roots b[1..n1].   n1 [in] >= 0.
//   c, d    [in]     Vector, the quadratics c[1..n2], d[1..n2], d > 0, c^2 < 4d.   n2 [in] >= 0.
//   flag    [in]     the 32-bit solver's singular flag (x is not read when it is 1).
//   x       [in,out] Vector, x[1..N]: the 32-bit coefficients. Replaced by the accurate
//                    ones rounded to 32-bit when the verdict is check_recomputed; otherwise
//                    unchanged.
// Accurate coefficients: the residues of F(z)/z in 128-bit reals (at 0 for the delta term, at
// each b[i], at the root of each quadratic above the real axis for its cosine and sine terms,
// and the Laurent coefficients at z = 1 turned into the powers of k), each a product over the
// other roots, whose differences are exact: accurate far beyond 32-bit digits even for roots
// one unit of the last place apart. Judged at the scale of the largest coefficient.
// Verdicts: check_fine, check_recomputed (also when the 32-bit solver called the sampled
// system singular), check_singular (two roots coincide exactly, or a quadratic is no complex
// pair in exact arithmetic: no expansion in these terms exists), check_overflow (a coefficient
// beyond the largest real; x unchanged), check_bad_input (counts out of range, N outside
// 1..10, a value not finite, a d <= 0). condition and spread are 0.
CheckResult check_partial_fractions(const Poly& h, int n0, const Vector& b, int n1, const Vector& c,
                                    const Vector& d, int n2, float flag, Vector& x);

// check_inverse_sequence - are f[0..P] the samples of the sequence of F(z) (the same F as for
// check_partial_fractions)? The sequence a screen plots and vlmcalc lists is the sum of the
// standard terms with the shown coefficients, formed in 32-bit; even with accurate
// coefficients it can be far off where the terms cancel (two close real roots: coefficients
// of 1E+04 whose terms leave a sequence of order 1).
//   h, n0, b, n1, c, d, n2 [in] as for check_partial_fractions.
//   P       [in]     the last sample, 0..90.
//   f       [in,out] Sequence, f[0..P]: the 32-bit samples. On check_recomputed every sample
//                    is replaced by the accurate one rounded to 32-bit; a sample beyond the
//                    largest real is always set to the infinity of its sign.
//   overflow_at [out] the first k whose accurate sample is beyond the largest real, -1 when
//                    none (a true overflow: the screens say so with its note).
// Accurate samples: the long division of h(z) / D(z) in 128-bit reals, D formed from its
// factors (no roots, no partial fractions: independent of the expansion). Judged at the scale
// of the largest sample within the range of 32-bit reals.
// Verdicts: check_fine, check_recomputed, check_bad_input (as for check_partial_fractions, or
// P outside 0..90). changed is 0.
CheckResult check_inverse_sequence(const Poly& h, int n0, const Vector& b, int n1, const Vector& c,
                                   const Vector& d, int n2, int P, Sequence& f, int& overflow_at);

// ---- The design results: the series of a discretisation, pole placement, linear-quadratic
// ---- gains (accuracy_design.cpp), and the responses of a loop and of a simulation
// ---- (accuracy_response.cpp). Each is judged by result_agrees against the accurate answer
// ---- for the stored numbers; a program shows the 32-bit result where it agrees, else what
// ---- the check gives, with the note its verdict calls for.

// check_series_model - is A, b (the P-term series of zoh_discretize, the user's choice of P)
// the zero-order hold of dx/dt = F x + g u over T? The reference is the exact model, Phi =
// e^(F T) and Gamma in double by the scaling and squaring of check_zoh_transfer (F balanced,
// the input column scaled, e^(F T) itself squared back where I + (e^(F T) - I) would cancel: a
// stable plant over a long T): A at the scale of its largest element, b at its own.
//   F, g, T, n, P [in] as for zoh_discretize.   A, b [in,out] its result.
// Whether P terms are enough: for a whole P the truncation of the series is bounded by the
// remainder of the scalar series of r = ||F T|| (infinity norm), r^P/P! (1 - r/(P+1))^-1 for
// A and T ||g|| r^(P-1)/P! (...)^-1 for b; where that bound is not below a tenth of the
// tolerance (and for a fractional P always) the series of P terms itself is formed in long
// double, with a bound of its rounding from the same series on |F| T, and compared.
// Verdicts:
//   check_fine        A and b agree with the exact model;
//   check_recomputed  they do not, but the series of P terms does in exact arithmetic (the
//                     32-bit sums cancelled): A, b replaced by the exact model rounded;
//   check_uncertain   P terms are too few for F T (the series itself misses the exact model):
//                     A, b unchanged, the user's choice ("the model is inaccurate with this
//                     many terms");
//   check_overflow    the exact model is beyond 32-bit reals (A, b unchanged);
//   check_bad_input   n outside 1..10, or a value not finite.
// score: the error of the 32-bit A, b over their scales, in units of result_tolerance.
CheckResult check_series_model(const Matrix& F, const Vector& g, float T, int n, float P, Matrix& A,
                               Vector& b);

// The pair of a pole placement: state feedback M = A, v = b; the prediction observer M = A',
// v = c'; the current observer M = A', v = (c A)' (the product formed in double, not rounded).
enum PlacementPair : int { pair_feedback = 0, pair_prediction = 1, pair_current = 2 };

// controllability_condition - how near the pair (M, v) is to one that is not controllable (for
// an observer pass the transposed matrix and the measurement row): Skeel's condition number
// || |K^-1| |K| || (infinity norm) of the Krylov matrix K = [v, S v, ..., S^(n-1) v] of the
// shifted matrix S = M - (trace M / n) I, its columns scaled to a largest magnitude of 1. K
// spans the same space as the controllability matrix [v, M v, ...]; the shift takes away the
// identity that dominates a sampled plant's A = I + FT, and the condition for a change of
// each element relative to itself is the same for any scaling of the states. It tells why a
// design that no 32-bit gain places is so (nearly uncontrollable above
// nearly_singular_condition); it refuses nothing by itself.
//   M  [in] Matrix, M[1..n][1..n].   v [in] Vector, v[1..n].   n [in] order, 1..10.
//   Returns the condition, at least 1; infinite when K is singular in double (v = 0, an
//   exactly uncontrollable pair), a value is not finite, or n is outside 1..10.
double controllability_condition(const Matrix& M, const Vector& v, int n);

// accurate_placement_gain - in double, the gain row g = e_n' K0^-1 phi(M) of the formula of
// Ackermann (K0 = [v, M v, ..., M^(n-1) v]) for the pair of A and w (b or c), formed through
// the shifted Krylov matrix of controllability_condition: the gain for which det(zI - (M - v g))
// is a(z) + phi(z) - phi[n] a(z), a the characteristic polynomial of M; for a monic phi = d
// that is d itself.
//   A, w  [in] the model and b (feedback) or c (observers), indices 1..n.   pair [in].
//   phi   [in] Poly, phi[0..n].   n [in] order, 1..10.
//   g     [out] Vector, g[1..n]: the gain rounded to 32-bit. Not written on false.
//   Returns false when K is singular in double or an element of g is beyond 32-bit reals.
bool accurate_placement_gain(const Matrix& A, const Vector& w, PlacementPair pair, const Poly& phi,
                             int n, Vector& g);

// fixed_modes_gain - the gain of an exactly uncontrollable pair (accurate_placement_gain finds
// its Krylov matrix singular in double): in an orthonormal basis U of the states whose first r
// columns span the controllable subspace (Arnoldi's process, to within 2^20 eps64 ||M||), the
// pair is M = [M1 M12; 0 M2], v = [v1; 0] (those zeros made exact), and the closed loop
// M - v g has the characteristic polynomial of M1 - v1 g1 times a2, that of M2, whatever the
// gain does on the other states. So phi = a2 q + remainder: g places q on (M1, v1) by the
// formula of Ackermann in double and is 0 on the rest, g = [g1 0] U'. Its closed loop misses
// phi by the remainder: placement_error tells whether that is within the tolerance, as where
// the requested equation has the uncontrollable modes among its roots.
//   A, w, pair, phi, n [in] as for accurate_placement_gain.   g [out] rounded to 32-bit.
//   Returns false when the pair is controllable, a value is not finite, or an element of g is
//   beyond 32-bit reals (g not written).
bool fixed_modes_gain(const Matrix& A, const Vector& w, PlacementPair pair, const Poly& phi, int n,
                      Vector& g);

// placement_error - how far the gain g places the roots of d: the closed loop M - v g of the
// pair (formed in double from the stored numbers: the one the gain gives), its characteristic
// polynomial p in double (orthogonal reduction to Hessenberg form and La Budde's recursion),
// and max |p_j - d_j| over j = 0..n-1 over the scale of d (its largest coefficient, d[n] = 1
// included), in units of result_tolerance: at most 1 means that g places d.
//   A, w, pair [in] as for accurate_placement_gain.   d [in] Poly, d[0..n], d[n] = 1.
//   n [in] order, 1..10.   g [in] Vector, g[1..n].
//   Returns the error; infinite when a value is not finite or n is outside 1..10.
double placement_error(const Matrix& A, const Vector& w, PlacementPair pair, const Poly& d, int n,
                       const Vector& g);

// nearest_placing_gain - g, the accurate gain rounded to 32-bit, moved by units in the last
// place of its elements where that lowers placement_error (the closed loop is affine in g, so
// each move is judged exactly; a few passes over the elements). For gains whose rounding alone
// misses d by a little, a neighbouring 32-bit gain may place it.
//   A, w, pair, d, n [in] as for placement_error.   g [in,out] the gain.
//   Returns placement_error of the final g.
double nearest_placing_gain(const Matrix& A, const Vector& w, PlacementPair pair, const Poly& d,
                            int n, Vector& g);

// accurate_lq_gains - the finite-horizon linear-quadratic gains in double: the Riccati
// difference equation swept back from P = H over s = N-1, ..., 0 with f(s) = (R + b'P b)^-1 b'P A
// and P = Q + A'P A - A'P b f(s), symmetrized at every step (a rounding error then decays with
// the closed loop A - b f). The sweep runs in an orthonormal basis of the states whose first r
// columns span the controllable subspace (fixed_modes_gain's), where A = [M A12; 0 A22] and
// b = [beta; 0] with those zeros exact, and keeps only the first r columns of P: the gains see
// P nowhere else, while along a mode that b does not reach and that grows P grows without
// bound (as the square of that mode to the power N: beyond double for |mode| = 1.5 over 2000
// steps, and lost to rounding in a sweep of all of P long before). A controllable pair is swept
// in its own coordinates. A pair uncontrollable only to within the basis' tolerance (2.3E-10
// of ||A||, far below the rounding of its 32-bit elements) is swept as uncontrollable. Once a
// step leaves those columns unchanged in double the sweep has reached its fixed point, and the
// remaining steps are not run: every later gain is the same.
//   A, b [in] the model.   Q, H [in] the symmetric penalties.   R [in] > 0.
//   n    [in] order, 1..10.   N [in] horizon, at least 1.
//   gains [out] the gains of s = 1 (when N >= 2) and s = 0, in this order, rounded to 32-bit.
//   values [out] optional: the same gains in double, [block][1..n] (to judge 32-bit gains by:
//                the rounding of the accurate gain would take up to half a unit of the last
//                place off the tolerance).
//   Returns the number of gains written (1 or 2); -1 when a value is not finite or a gain is
//   beyond 32-bit reals, or an argument is out of range.
using GainValues = std::array<double, max_order + 1>;
int accurate_lq_gains(const Matrix& A, const Vector& b, const Matrix& Q, float R, const Matrix& H,
                      int n, int N, Vector gains[2], GainValues* values = nullptr);

// The responses below are judged value by value against the same run in long double (64
// significant bits natively, 113 in the browser's build, whose exp and log of a long double are
// double's: the runs use neither, and a magnitude's dB goes through log1p), with its accuracy
// told by runs in double: their difference, scaled down by the ratio of the epsilons,
// estimates the error of the long double run. A loop's time response takes two double runs
// (for a G(s) the second with one halving more in e^(F T)), a simulation one; sixteen times
// the larger estimate must stay within a tenth of result_tolerance times the scale (the
// estimate came out up to 15 times low in a stiff plant of order 6); for a point of a
// frequency response (one evaluation) the estimate itself. Where that fails, or where the
// accurate value rounded to 32-bit leaves the tolerance (below the normal range), not even the
// long double run fixes the values (check_uncertain): shown values that agree with it stay,
// the others are replaced by it (a sequence as a whole where one of its samples does not
// agree, a point of a frequency response by itself), and the verdict is check_uncertain also
// where every shown value agrees. The scale of a sequence is its largest accurate sample that
// fits in 32-bit reals; samples beyond the largest real are a true overflow.

// A unity-feedback loop K D(z) G(z) as the user gave it: the plant G(s) = a(s)/b(s) behind a
// zero-order hold of interval T (continuous), or G(z) = c(z)/d(z) as typed; the controller
// D(z) = p(z)/q(z).
struct LoopModel {
  bool continuous = false;
  int n = 0;          // plant order, 1..10
  Poly num{}, den{};  // a[0..n-1] and b[0..n-1] of G(s) (b[n] = 1 implied), or c[0..n-1] and
                      // d[0..n] of G(z) with d[n] = 1
  float T = 0;        // sampling interval (continuous plants)
  int m = 0;          // controller order (q[m] = 1); 0 and p[0] = q[0] = 1: D(z) = 1
  Poly p{}, q{};
};

// check_loop_response - is y the closed-loop response from rest of the loop with gain K to the
// step r(k) = h (ramp false) or the ramp r(k) = k h T (ramp true), k = 0..L?
// The reference run: the plant as a state model (the zero-order hold of G(s)'s companion form
// by scaling and squaring, or the companion form of G(z)), the controller as its own, from
// rest, e(k) = r(k) - y(k), u(k) = K D e: no polynomial of the loop is formed, so a plant with
// clustered poles sampled fast is run as accurately as any other.
//   loop [in] the model.   K, h, T [in].   ramp [in].   L [in] last sample, 1..90.
//   y    [in,out] Sequence, y[0..L]: the 32-bit response; on check_recomputed and
//        check_uncertain the accurate one rounded to 32-bit (infinite beyond the largest real).
// Verdicts: check_fine, check_recomputed, check_uncertain, check_bad_input (orders out of
// range, a value not finite). check_overflow is not given: a true overflow is shown as the
// values that fit and infinities from its first sample on (the caller's overflow note).
// score: the largest error over the scale, in units of result_tolerance.
CheckResult check_loop_response(const LoopModel& loop, float K, bool ramp, float h, float T, int L,
                                Sequence& y);

// check_loop_frequency - are the tables of frequency_response_marked (K num/den, or with closed
// K num/(den + K num)) those of the loop's K D(z) G(z) (closed: K D G / (1 + K D G)) at
// z = e^(j w T), w the shown w[i]? Each table (mag, dB, ph) is judged at its own scale, in the
// form shown: a value stands if it is the floor to a multiple of 1/16384 of a number within the
// tolerance of the accurate one, and a phase modulo 360 degrees (the scale of the phase table:
// its largest accurate magnitude on the branch (-270, 90]). The accurate values: G of a
// continuous plant as c' (zI - Phi)^-1 Gamma (a solve in complex long double), a typed G(z) and
// D(z) by Horner's rule in complex long double.
//   loop [in]   the model.   closed, K, w0, T [in].
//   c    [in,out] as frequency_response_marked left it; the points that do not stand are
//        replaced by the accurate values (mag, dB, ph rounded and floored as usual, the phase
//        on the shown branch where that is one of (-360, 90]), and c.status's bits of the
//        point kinds follow the kinds that remain.
//   kind [in,out] the points' kinds. A stand-in (freq_point_zero, _pole, _undefined) is
//        judged too where the accurate value is finite and not 0 (the numerator of a G(z) from
//        G(s) sampled fast whose coefficients all underflowed to 0), and becomes a value.
// Verdicts: check_fine, check_recomputed, check_uncertain (a point whose accurate value the
// long double evaluation does not fix; for the closed loop also where it does not fix the open
// loop L to 1E-3, which H = 1/(1 + 1/L) would hide at a gain of 1E+28), check_bad_input.
CheckResult check_loop_frequency(const LoopModel& loop, bool closed, float K, float T,
                                 FreqCurves& c, FreqPoints& kind);

// A run of the state-variable program: x(k+1) = A x(k) - b f xhat(k) (+ b r), with xhat = x for
// state feedback (estimator false; f = 0 for an open loop) or the observer
// xhat(k+1) = k v x(k) + (A - b f - k v) xhat(k) (+ b r) from xhat(0) = 0, v = c (prediction)
// or c A (current). The output y(k) = row x(k), yhat(k) = row xhat(k) (yhat(0) = 0).
struct SimulationModel {
  const Matrix* A = nullptr;
  const Vector* b = nullptr;
  const Vector* f = nullptr;  // the feedback gain (zeros for an open loop)
  int n = 0;                  // 1..10
  bool estimator = false;
  const Vector* k = nullptr;  // the observer gain (estimator runs)
  const Vector* c = nullptr;  // the observer's output row (estimator runs)
  bool current = false;       // the current observer (v = c A)
  bool reference_on = false;
  float r = 0;
  const Vector* x0 = nullptr;
  const Vector* row = nullptr;  // the output row: a unit vector for one state
};

// check_simulation - are y (and yhat) the run of the model, k = 0..L, in the closed loop formed
// exactly from the stored A, b, f, k, c?
//   model [in].   L [in] last sample, 1..90.
//   y, yhat [in,out] the 32-bit sequences (yhat only for estimator runs, else null); both
//        replaced by the accurate runs rounded to 32-bit on check_recomputed and
//        check_uncertain. Each sequence is judged at its own scale.
// Verdicts as for check_loop_response.
CheckResult check_simulation(const SimulationModel& model, int L, Sequence& y, Sequence* yhat);

}  // namespace numeric
