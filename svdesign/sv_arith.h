// sv_arith.h - the arithmetic of the state-variable program, apart from its screens: pole
// placement for state feedback and the two observers, the finite-horizon linear-quadratic
// gains, the closed loops and their simulations. Numeric headers only: inputs in, results and
// a status out, nothing printed, so the routines can be tested directly and called without a
// screen. (The discretisation is numeric::zoh_discretize, the open-loop poles
// numeric::eigenvalues.)
// Vectors and matrices are numeric::Vector and numeric::Matrix with indices 1..n, polynomials
// numeric::Poly with 0..n; the program uses orders up to 8. All reals are float.
//
// [SECTION] Limits and kinds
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

// [SECTION] Poles and their damping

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

// [SECTION] Linear-quadratic gains

// The weights of the cost sum over k of x'Q x + R u^2, with x(N)'H x(N) at the horizon N.
// N is a real as typed: the sweep's step counter s = N - 1, N - 2, ... while s >= 0.
struct Penalties {
  float N = 0;
  Matrix Q{};
  float R = 0;
  Matrix H{};
};

// transposed_inverse - the inverse of A' into Ainv_t (invert_matrix); false when A is singular
// (the plant has a pole at z = 0), Ainv_t not valid then.
bool transposed_inverse(const Matrix& A, int n, Matrix& Ainv_t);

// The gains of the steps s = 1 and s = 0 of the sweep (or of the one step with s in [0, 1]
// for a fractional N), in the order the sweep reached them.
struct GainBlocks {
  int count = 0;  // 0, 1 or 2
  float s[2]{};   // the step of each block
  Vector f[2]{};  // its gain, f[1..n]
};

// riccati_sweep - the time-varying optimal state feedback by the Riccati difference equation
// swept backwards from P = H: for s = N - 1, N - 2, ... while s >= 0,
//   v = P'b, sigma = v'b + R, E = I - (b b') P / sigma, G = P E, P = Q + A' G A,
//   f(i) = sum over j of w(j) (P - Q)(i,j), w = (A')^-1 b / R,
// every sum from 0 ascending.
//   A, b    [in] the discrete model.   Ainv_t [in] transposed_inverse of A.
//   p       [in] the penalties; R > 0.
//   f       [in,out] the gain of the last step (s = 0 for a whole N); unchanged when the
//           sweep has no step (N < 1).
//   blocks  [out] the gains of the steps s <= 1.
// Returns the number of steps swept.
int riccati_sweep(const Matrix& A, const Vector& b, const Matrix& Ainv_t, int n, const Penalties& p,
                  Vector& f, GainBlocks& blocks);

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

}  // namespace sv
