// tf_arith.h - the arithmetic of the transfer-function program, apart from its screens: the
// pulse transfer function of a plant behind a zero-order hold, the open loop D(z)G(z), the
// closed-loop poles for a gain, the loop's frequency response and the closed-loop difference
// equation. Numeric headers only: inputs in, results and a status out, nothing printed, so the
// routines can be tested directly and called without a screen.
// Polynomials are numeric::Poly in ascending powers; the program uses orders up to 8.
#pragma once

#include <cmath>

#include "numeric/numeric.h"

namespace tf {

using numeric::Poly;

// Largest order of plant, controller and open loop that the program holds.
constexpr int max_order = 8;
// Longest time response: samples 0..90.
constexpr int max_periods = numeric::max_samples;
// Terms of the matrix-exponential series behind the pulse transfer function.
constexpr float zoh_terms = 11;

// pulse_transfer_function - G(z) = c(z)/d(z) of G(s) = a(s)/b(s) behind a zero-order hold:
// the controllable companion form of b with the output row a, zoh_discretize with zoh_terms
// terms, then numeric::transfer_function.
//   a  [in]  numerator a[0..n-1].
//   b  [in]  denominator s^n + b[n-1] s^(n-1) + ... + b[0]: b[0..n-1].
//   n  [in]  order, 1..max_order.
//   T  [in]  sampling interval, seconds.
//   c  [out] numerator c[0..n-1]; d [out] denominator d[0..n] with d[n] = 1. Indices above
//            are not written.
void pulse_transfer_function(const Poly& a, const Poly& b, int n, float T, Poly& c, Poly& d);

// plant_open_loop - the open loop of the plant alone (D(z) = 1): num = c(0..n-1) with num[n] =
// 0, den = d(0..n-1) with den[n] = 1, every other index 0.
void plant_open_loop(const Poly& c, const Poly& d, int n, Poly& num, Poly& den);

// open_loop - D(z)G(z) without the gain K: num = p(z) c(z) (degree N - 1, num[N] = 0) and
// den = q(z) d(z) (degree N), N = n + m, by numeric::poly_product; every other index 0.
//   c, d  [in] the plant, c[0..n-1] and d[0..n] (d[n] = 1).
//   p, q  [in] the controller, p[0..m] and q[0..m] (q[m] = 1).
// n + m above max_order: num and den are all 0 (the dialogues never allow it).
void open_loop(const Poly& c, const Poly& d, int n, const Poly& p, const Poly& q, int m, Poly& num,
               Poly& den);

// closed_loop_poles - the roots of den(z) + K num(z), the characteristic polynomial of the
// unity-feedback loop, by find_roots, each with its damping ratio: 1 for a real root,
// numeric::pole_zeta for a complex one.
//   num, den [in] the open loop, degree N (den[N] != 0).
//   re, im, zeta [out] indices 1..N.
//   Returns the RootStatus of find_roots: roots_bad_input when K times the numerator left
//   the range of 32-bit reals (nothing to solve; re, im are 0 and zeta is not written).
numeric::RootStatus closed_loop_poles(const Poly& num, const Poly& den, int N, float K,
                                      numeric::Vector& re, numeric::Vector& im,
                                      numeric::Vector& zeta);

// loop_frequency_response - K num/den on the 57 points of the two decades from w0: the open
// loop K D(z)G(z), or with closed the closed loop K num / (den + K num), by
// numeric::frequency_response_marked (the usual digits; true values at the extremes).
//   num, den [in] the open loop, degree N. T [in] sampling interval.
//   curves   [out] w, ph, dB, mag of points 1..57; grid[1..57] the multipliers and
//            grid[0] = w0 (for the plot's labels); status the FreqStatus bits (0: as usual).
//   kind     [out] the FreqPoint of each point 1..57 (what the data file writes there).
// Returns true when the response is trustworthy: false when at some point 32-bit rounding of
// the coefficients alone may change the magnitude by more than response_tolerance, i.e.
// eps32 (sum |den_k| / |den(z)| + sum |num_k| / |num(z)|) exceeds it (a point next to a pole
// or zero of 32-bit coefficients whose place they do not fix).
// When den + K num overflows (a closed loop of huge gain) the closed loop is evaluated as
// (K 2^-e) num / (2^-e den + (K 2^-e) num), the same function with coefficients that fit.
bool loop_frequency_response(const Poly& num, const Poly& den, int N, bool closed, float K,
                             float w0, float T, numeric::FreqCurves& curves,
                             numeric::FreqPoints& kind);
void loop_frequency_response(const Poly& num, const Poly& den, int N, bool closed, float K,
                             float w0, float T, numeric::FreqCurves& curves);

// Fields of a record of the frequency response's data file.
constexpr int freq_record_fields = 4;

// freq_record - record i (1..57) of the data file of a frequency response: w, mag, dB, ph as
// curves holds them, except where the true value is infinite or undefined, which the file
// writes as inf or nan rather than the stand-ins of the screens (0, 1E30, -600 dB, +600 dB):
// freq_point_zero gives dB -inf and phase nan; freq_point_pole mag inf, dB inf and phase nan;
// freq_point_undefined nan for mag, dB and phase.
//   curves, kind [in] as loop_frequency_response leaves them.
//   fields       [out] fields[0..3].
void freq_record(const numeric::FreqCurves& curves, const numeric::FreqPoints& kind, int i,
                 float* fields);

// The relative change of a magnitude beyond which loop_frequency_response calls it not
// trustworthy: 1 percent, a change in the third of the five digits of the listing.
constexpr double response_tolerance = 0.01;

// [SECTION] Checked results
//
// The screens show the specified 32-bit results wherever the library's double-precision
// checks accept them, and otherwise the accurate ones with a note. What each check decides:

// How G(z) of G(s) was found.
enum class GzStatus {
  standard,    // the 11-term series and the trace recursion: accepted by check_zoh_transfer
  subdivided,  // the accurate G(z): e^(FT) by scaling and squaring (the interval T divided
               // by a power of 2, the series summed there and the result squared back)
  not_finite,  // no G(z) exists in 32-bit reals for this T: a coefficient overflows
};

// pulse_transfer_checked - pulse_transfer_function, judged by numeric::check_zoh_transfer on
// the same companion form; c and d as pulse_transfer_function leaves them for standard, the
// accurate coefficients rounded to 32-bit for subdivided, and unspecified for not_finite (the
// dialogue asks for another T).
//   trustworthy [out, optional] false when even double does not fix the numerator to the
//               seven digits shown (the check's spread above gz_tolerance: a plant whose
//               poles e^(lambda T) span so many decades that the adjoint's terms cancel
//               beyond double precision).
GzStatus pulse_transfer_checked(const Poly& a, const Poly& b, int n, float T, Poly& c, Poly& d,
                                bool* trustworthy = nullptr);

// The relative uncertainty of an accurate G(z) coefficient beyond which its seven digits are
// not shown without a note.
constexpr double gz_tolerance = 1E-6;

// What closed_loop_poles_checked found.
struct PoleReport {
  numeric::RootStatus status = numeric::roots_converged;  // of find_roots
  numeric::CheckVerdict verdict = numeric::check_fine;    // of check_loop_poles
  bool scaled = false;      // den + K num overflowed: solved as 2^-e den + (K 2^-e) num
  bool trustworthy = true;  // false: 32-bit rounding of the coefficients alone may move a
                            // pole across the unit circle (twice the spread at least margin)
  double spread = 0.0;      // check's spread: how far that rounding may move a pole; for
                            // check_uncertain how far the values of a cluster shown as its
                            // mean may lie from it
  double margin = 0.0;      // smallest distance of a shown pole to the unit circle
};

// closed_loop_poles_checked - closed_loop_poles, then numeric::check_loop_poles: the poles
// judged against the roots of den + K num formed exactly from the stored open loop and K
// (re, im replaced by the accurate roots on check_recomputed, a cluster by its mean on
// check_uncertain), zeta formed from the roots shown. Where den + K num overflows in 32-bit it
// is solved as 2^-e den + (K 2^-e) num (the roots are the same). verdict check_overflow: a root
// is beyond the largest real (re, im as find_roots left them); check_bad_input: nothing could
// be solved (re, im are 0).
PoleReport closed_loop_poles_checked(const Poly& num, const Poly& den, int N, float K,
                                     numeric::Vector& re, numeric::Vector& im,
                                     numeric::Vector& zeta);

// loop_poles_trustworthy - false when 32-bit rounding of the coefficients of den + K num may
// move a closed-loop pole across the unit circle (as closed_loop_poles_checked judges it):
// the time response of such a loop may grow or decay against the true loop's.
bool loop_poles_trustworthy(const Poly& num, const Poly& den, int N, float K);

// The reference input of a time response.
enum class InputType { step = 1, ramp = 2 };

// A closed-loop time response as closed_loop_response leaves it.
struct TimeResponse {
  Poly kn{};              // K * num(i), i = 0..N-1
  Poly cl{};              // den(i) + kn(i), i = 0..N-1
  numeric::Sequence r{};  // reference r(0..L)
  numeric::Sequence y{};  // output y(0..L)
  int overflow_at = -1;   // first sample that left the range of 32-bit reals, -1 if none
};

// closed_loop_response - the closed-loop difference equation from rest,
//   y(k) = sum over i of (-cl(i) y(k-N+i) + kn(i) r(k-N+i)), i = 0..N-1 ascending,
// for the step r(k) = h or the ramp r(k) = (k h) T, k = 0..L.
//   num, den [in] the open loop, degree N, 1..max_order.  L [in] last sample, 1..max_periods.
//   out      [out] kn, cl, r(0..L), y(0..L) (y(0) = 0) and overflow_at. Once a sample has
//            left the range of 32-bit reals every later one is infinite or not a number too.
void closed_loop_response(const Poly& num, const Poly& den, int N, float K, InputType input,
                          float h, float T, int L, TimeResponse& out);

// Fields of a record of the time response's data file.
constexpr int time_record_fields = 2;

// time_record - record k (0..L) of the data file of a time response: the time k*T, formed as
// k*T in 32-bit reals, and the output y(k).
//   t [in] as closed_loop_response leaves it.  T [in] sampling interval.
//   fields [out] fields[0..1].
void time_record(const TimeResponse& t, float T, int k, float* fields);

// [SECTION] Stability margins
//
// The margins of the open loop L(z) = K num(z)/den(z), as a frequency-response designer reads
// them off the loop, evaluated on the unit circle z = e^(j w T) for 0 < w T <= pi (up to the
// Nyquist frequency, which is included): computed in double from the 32-bit coefficients, not
// from the 57-point grid of the listing.

// The margins of a loop; a margin that does not exist (no crossing) is NaN, as is its
// frequency.
struct Margins {
  double gain_margin = NAN;      // 1/|L| at the phase crossover: a ratio, not decibels
  double phase_margin = NAN;     // 180 + arg L (degrees, arg in -180..180) at the gain crossover
  double phase_crossover = NAN;  // w (rad/s) where L is real and negative
  double gain_crossover = NAN;   // w (rad/s) where |L| = 1
};

// loop_margins - the gain and phase margins of K num/den, chosen among the crossings as the
// usual margin routine of control toolboxes chooses them:
//   - phase crossovers: the w where L(e^(j w T)) is real and negative. Of those with L in
//     -1..0 the one of the smallest gain margin 1/|L|; when there is none, of those with L
//     below -1 the one of the largest (the nearest to 1). None: gain_margin NaN.
//   - gain crossovers: the w where |L| = 1; of those the one of the smallest phase margin
//     180 + arg L. None (|L| below or above 1 everywhere): phase_margin NaN.
// How: with x = cos(w T), K^2 |num|^2 - |den|^2 is a polynomial of degree N in x (a cosine
// series turned into powers by the Chebyshev recursion) and Im(num conj(den)) is sin(w T)
// times one of degree N - 1 (the sine series by the Chebyshev polynomials of the second
// kind); their real roots in -1..1 are the crossings. Each root is bracketed between the
// critical points of its polynomial (the roots of the derivative, found the same way), then
// refined by bisection in w T on K num(z)/den(z) itself, evaluated in complex double. z = -1
// (w T = pi), where L is always real, is a phase crossover when L(-1) < 0. Points where den
// vanishes (a pole on the circle) are no crossings; w T = 0 is never one.
//   num, den [in] the open loop, degree N (den[N] != 0), 1..max_order.  K [in] the gain.
//   T        [in] sampling interval (> 0): the frequencies are w T / T.
// Coefficients that are not finite give no margins.
Margins loop_margins(const Poly& num, const Poly& den, int N, float K, float T);

}  // namespace tf
