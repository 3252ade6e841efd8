// sv_arith.h - the arithmetic of the state-variable program, apart from its screens: pole
// placement for state feedback and the two observers, the finite-horizon linear-quadratic
// gains, the closed loops and their simulations. Numeric headers only: inputs in, results and
// a status out, nothing printed, so the routines can be tested directly and called without a
// screen. Every result whose 32-bit method can fail is judged by the library's accuracy checks
// (numeric.h) and comes back with a status that says what a screen must add: the specified
// digits stand wherever they are right.
// Vectors and matrices are numeric::Vector and numeric::Matrix with indices 1..n, polynomials
// numeric::Poly with 0..n; the program uses orders up to 8. All reals are float.
//
// [SECTION] Limits and kinds
// [SECTION] Discretisation
// [SECTION] Poles and their damping
// [SECTION] Pole placement
// [SECTION] Linear-quadratic gains
// [SECTION] Simulation
#pragma once

#include "numeric/numeric.h"

namespace sv {

using numeric::Matrix;
using numeric::Poly;
using numeric::Sequence;
using numeric::Vector;

// [SECTION] Limits and kinds

// Largest order the program holds (the numerical routines serve 10).
constexpr int max_order = 8;
// Longest simulation: samples 0..90.
constexpr int max_points = numeric::max_samples;
// Largest planning horizon of the linear-quadratic gains: beyond it the real step counter
// no longer steps by one in 32-bit arithmetic long before the sweep would end.
constexpr float max_horizon = 100000;

// The designs of the pole-placement segment, numbered as its menu.
enum class Design { state_feedback = 1, prediction_observer = 2, current_observer = 3 };
// The observer an observer gain belongs to.
enum class ObserverKind { prediction, current };

// [SECTION] Discretisation

// How far the truncated series of a discretisation can be trusted.
enum class SeriesStatus {
  converged,      // A and b agree with the exact e^(FT) and its integral to a relative 1E-3
  not_converged,  // they do not: too few terms for F T, or a series that cancels in 32-bit
};

// discretise_model - numeric::zoh_discretize with P terms, judged against the exact
// exponential (numeric::zoh_series_error). A and b are the series' values in either case: P
// is the user's choice.
//   F, g, T, n, P [in] as for zoh_discretize.   A, b [out] the discrete model.
SeriesStatus discretise_model(const Matrix& F, const Vector& g, float T, int n, float P, Matrix& A,
                              Vector& b);

// [SECTION] Poles and their damping

// checked_poles - the poles of M by numeric::eigenvalues, judged by numeric::check_eigenvalues
// (which replaces them by the accurate ones when they are wrong).
//   M [in] Matrix, M[1..n][1..n].   re, im [out] Vector, [1..n], the poles to show.
//   Returns the check: verdict check_fine (the 32-bit poles stand), check_recomputed (re, im
//   hold the accurate poles), check_uncertain (as recomputed, a cluster shown as its mean;
//   spread its size), check_overflow (no poles in 32-bit reals), check_bad_input (M holds
//   values that are not finite).
numeric::CheckResult checked_poles(const Matrix& M, int n, Vector& re, Vector& im);

// checked_closed_loop_poles - the poles of A - b g: numeric::eigenvalues of the 32-bit
// closed_loop_matrix, judged by numeric::check_closed_loop_poles against the exact A - b g of
// the stored A, b and g. Results as for checked_poles.
numeric::CheckResult checked_closed_loop_poles(const Matrix& A, const Vector& b, const Vector& g,
                                               int n, Vector& re, Vector& im);

// pole_damping - the damping ratio of the z-plane pole re + j im (numeric::pole_zeta) into
// zeta; false, zeta not written, for the poles exactly at 0 and at 1, where it has a logarithm
// of 0 or the quotient 0/0.
bool pole_damping(float re, float im, float& zeta);

// closed_loop_matrix - Acl = A - b g (the row g a feedback gain): Acl(i,j) = A(i,j) - b(i) g(j).
void closed_loop_matrix(const Matrix& A, const Vector& b, const Vector& g, int n, Matrix& Acl);

// [SECTION] Pole placement

// measurement_row - the row v an observer compares with its estimate: v = c for the prediction
// observer, v(i) = sum over j of c(j) A(j,i) (the row c A, from 0 ascending) for the current
// observer.
void measurement_row(const Matrix& A, const Vector& c, int n, ObserverKind kind, Vector& v);

// placement_pair - the matrix M and vector v of a design: state feedback M = A, v = b; the
// observers M = A' with v = c (prediction) or the row c A (current). M and v indices 1..n.
void placement_pair(const Matrix& A, const Vector& b, const Vector& c, int n, Design design,
                    Matrix& M, Vector& v);

// ackermann_gain - the gain that places the roots of d(z) = z^n + d(n-1) z^(n-1) + ... + d(0)
// by the formula of Ackermann: W = [M^(n-1) v, ..., M v, v] (built by matrix_vector_product),
// alpha = d(0) I + d(1) M + ... + d(n) M^n (powers by matrix_product), and gain = the first
// row of W^-1 (invert_matrix) times alpha, each sum from 0 ascending.
//   M, v  [in] the pair of placement_pair.   d [in] d[0..n], d[n] = 1.   n [in] 1..10.
//   gain  [out] gain[1..n]; not written when W is singular.
//   Returns false when W is singular (the system is uncontrollable, or unobservable for the
//   observers): an exactly zero pivot of invert_matrix.
bool ackermann_gain(const Matrix& M, const Vector& v, const Poly& d, int n, Vector& gain);

// What a pole-placement design gives.
enum class PlacementStatus {
  placed,          // the gain of ackermann_gain places the poles: its digits are shown
  recomputed,      // it does not; the accurate gain (rounded to 32-bit) does and replaces it
  missed,          // no 32-bit gain places them: the accurate one is shown, its closed loop
                   // misses the requested polynomial (32-bit rounding of the gains moves it)
  overflow,        // the accurate gain is beyond 32-bit reals: no gain
  uncontrollable,  // uncontrollable (unobservable for the observers) to 32-bit accuracy
  pole_at_zero,    // current observer: A is singular to 32-bit accuracy, so the observer error
                   // keeps a pole at z = 0, and d(0) is not 0
};

struct Placement {
  PlacementStatus status = PlacementStatus::placed;
  bool zero_pivot = false;  // ackermann_gain found W exactly singular
  double condition = 0;     // numeric::controllability_condition of the design's pair
  double score = 0;         // numeric::placement_score of the gain written; on overflow that
                            // of the 32-bit gain; 0 for a refused design (not formed)
};

// place_poles - one design of the pole-placement segment, checked. The pair is judged by
// numeric::controllability_condition: above numeric::nearly_singular_condition the design is
// refused as uncontrollable (unobservable), also when W has no exactly zero pivot. Otherwise
// the gain of ackermann_gain stands when numeric::placement_score of its closed loop (A - b f,
// or the observer error A - k v) is at most numeric::check_threshold; else the accurate gain
// of numeric::accurate_placement_gain is taken (recomputed; missed when it does not place d
// either, and then the gain whose closed loop comes nearer is kept).
// The current observer measures v = c A, and its error A - k c A = (I - k c) A keeps a pole at
// z = 0 when A is singular. When (A, c A) is unobservable to 32-bit accuracy while (A, c) is
// observable, a request with d(0) = 0 is designed without an inverse of A from the prediction
// pair (A', c) as k = q(A) O^-1 e_n (O the observability matrix of (A, c), q(z) = d(z)/z);
// with d(0) != 0 it is refused: pole_at_zero when A is singular to 32-bit accuracy (the
// library's check_inverse calls it singular or nearly so), else unobservable.
//   A, b, c [in] the model and the output row (c for the observers only).
//   n [in] order, 1..8.   design [in] the design.   d [in] Poly, d[0..n], d[n] = 1.
//   gain [out] gain[1..n]; written for placed, recomputed and missed only.
Placement place_poles(const Matrix& A, const Vector& b, const Vector& c, int n, Design design,
                      const Poly& d, Vector& gain);

// [SECTION] Linear-quadratic gains

// The weights of the cost sum over k of x'Q x + R u^2, with x(N)'H x(N) at the horizon N.
// N is a real as typed: the sweep's step counter s = N - 1, N - 2, ... while s >= 0 (the
// segment takes whole numbers only, see horizon_is_whole).
struct Penalties {
  float N = 0;
  Matrix Q{};
  float R = 0;
  Matrix H{};
};

// True for a whole number of steps: a fractional horizon has no meaning for the cost.
bool horizon_is_whole(float N);

// state_number_ok - a typed state number v is taken when it lies in (0, n] and names a state
// once rounded to the nearest whole number (0.5 rounds to the even neighbour 0, which is no
// state); the state shown is then that whole number.
bool state_number_ok(float v, int n);

// The gains of the steps s = 1 and s = 0 of the sweep (or of the one step with s in [0, 1]
// for a fractional N), in the order the sweep reached them.
struct GainBlocks {
  int count = 0;  // 0, 1 or 2
  float s[2]{};   // the step of each block
  Vector f[2]{};  // its gain, f[1..n]
};

// riccati_sweep - the time-varying optimal state feedback by the Riccati difference equation
// swept backwards from P = H: for s = N - 1, N - 2, ... while s >= 0,
//   v = P'b, sigma = v'b + R, f(i) = (sum over l of v(l) A(l,i)) / sigma,
//   E = I - (b b') P / sigma, G = P E, P = Q + A' G A,
// every sum from 0 ascending. The gain f(s) = (R + b'P b)^-1 b'P A is formed from P(s+1)
// before the step, as the recursion defines it: it needs no inverse of A (a plant pole at
// z = 0 is no exception) and no difference P(s) - Q, which cancels for small R.
//   A, b    [in] the discrete model.
//   p       [in] the penalties; R > 0.
//   f       [in,out] the gain of the last step (s = 0 for a whole N); unchanged when the
//           sweep has no step (N < 1).
//   blocks  [out] the gains of the steps s <= 1.
// Returns the number of steps swept.
int riccati_sweep(const Matrix& A, const Vector& b, int n, const Penalties& p, Vector& f,
                  GainBlocks& blocks);

// What a linear-quadratic design gives.
enum class LqStatus {
  fine,        // the 32-bit gains agree with double precision to a relative 1E-3: shown
  recomputed,  // they do not: the double gains (rounded to 32-bit) replace them
  overflow,    // the gains are beyond 32-bit reals: no gain, f unchanged
};

struct LqDesign {
  LqStatus status = LqStatus::fine;
  bool Q_symmetric = true;  // false: the sweep used (Q + Q')/2, all the index depends on
  bool H_symmetric = true;
  double score = 0;  // largest error of a block against double, over its largest magnitude,
                     // in units of eps32 (of the 32-bit gains)
};

// lq_design - riccati_sweep for a whole horizon N >= 1, on the symmetric parts of Q and H
// (x'Q x depends on nothing else; a symmetric matrix is used as it is), each block judged
// against numeric::accurate_lq_gains.
//   A, b [in] the model.   p [in] the penalties, N whole and >= 1, R > 0.   n [in] 1..8.
//   f      [in,out] the gain of step 0; unchanged on overflow.
//   blocks [out] the blocks to show (none on overflow).
LqDesign lq_design(const Matrix& A, const Vector& b, const Penalties& p, int n, Vector& f,
                   GainBlocks& blocks);

// [SECTION] Simulation

// What a run shows: one state, or the combination c'x of the states.
enum class OutputMode { one_state = 1, combination = 2 };

// The output of a run: the state number 1..n, or the row c of the combination.
struct Output {
  OutputMode mode = OutputMode::one_state;
  int state = 0;
  Vector c{};
};

// The constant reference of a run, added as b r after each step when on.
struct Reference {
  bool on = false;
  float r = 0;
};

// simulate_plant_run - x(k+1) = Acl x(k) (+ b r), k = 0..L-1, from x(0) = x0; y(k) the shown
// state or c'x(k) (sums from 0 ascending). Acl = closed_loop_matrix of the run's gain (A for an
// open-loop run).
//   y [out] y[0..L].
void simulate_plant_run(const Matrix& Acl, const Vector& b, const Reference& ref, const Vector& x0,
                        int n, const Output& out, int L, Sequence& y);

// The closed loop of estimated state feedback, u = -f xhat (+ r), as four blocks of one
// system of order 2n that holds the plant state x and the estimate xhat:
//   x(k+1)    = A x(k) - b f xhat(k)
//   xhat(k+1) = k v x(k) + (A - b f - k v) xhat(k)
struct EstimatorLoop {
  Matrix A11{}, A12{}, A21{}, A22{};
};
// estimator_loop - the blocks for gain f, observer gain k and measurement row v:
// A11 = A, A12(i,j) = -b(i) f(j), A21(i,j) = k(i) v(j), A22(i,j) = A(i,j) - b(i) f(j) - k(i) v(j).
void estimator_loop(const Matrix& A, const Vector& b, const Vector& f, const Vector& k,
                    const Vector& v, int n, EstimatorLoop& loop);

// simulate_estimator_run - the 2n-state system from x(0) = x0 and xhat(0) = 0: each new
// element a sum over the 2n states (x first, then xhat) from 0 ascending, then b r added to
// both x and xhat when the reference is on. y(k) and yhat(k) the shown state and its estimate,
// or c'x(k) and c'xhat(k) for a combination.
//   y, yhat [out] [0..L].
void simulate_estimator_run(const EstimatorLoop& loop, const Vector& b, const Reference& ref,
                            const Vector& x0, int n, const Output& out, int L, Sequence& y,
                            Sequence& yhat);

// first_overflow - the first k in 0..L where y(k) (or, with yhat, yhat(k)) is not a finite
// 32-bit real; -1 when there is none.
int first_overflow(const Sequence& y, const Sequence* yhat, int L);

// Fields of a record of a simulation's data file: k and y(k), and yhat(k) after an estimated
// state feedback run.
constexpr int sim_record_fields(bool estimated) { return estimated ? 3 : 2; }

// sim_record - record k (0..L) of the data file of a simulation: k, y(k) and, with yhat,
// yhat(k).
//   y, yhat [in] as the run left them; yhat null after a plant-only run.
//   fields  [out] fields[0 .. sim_record_fields(yhat != nullptr) - 1].
void sim_record(const Sequence& y, const Sequence* yhat, int k, float* fields);

}  // namespace sv
