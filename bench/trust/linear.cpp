// linear.cpp - the trust sweep's kind "linear": the solution of A x = y that the utility's
// linear-equation screen and vlmcalc solve show (util::checked_solution), against the solution
// of the stored system in 320-bit reals (util_reference.h), for the matrix classes of
// util_matrices.h. A singular screen is a refusal; it is right only for a matrix singular in
// those reals (or a solution beyond the largest real).
#include <string>
#include <vector>

#include "trust_sweep.h"
#include "util_arith.h"
#include "util_matrices.h"
#include "util_reference.h"

namespace {

using namespace trust::util_ref;
using numeric::Matrix;
using numeric::Vector;

void run(trust::Sweep& sweep) {
  std::mt19937_64& rng = sweep.rng();
  for (int c = 0; c < sweep.cases(); ++c) {
    const int cls = c % trust::util_matrices::class_count;
    const int n = 1 + static_cast<int>(rng() % 8);
    Matrix A{};
    Vector y{};
    trust::util_matrices::draw(cls, n, rng, A);
    trust::util_matrices::draw_rhs(cls, n, A, rng, y);

    // The 32-bit method as the screen runs it, then what the screen shows.
    Matrix work = A;
    Vector rhs = y, x32{};
    float flag = 0;
    numeric::solve_linear_system(work, rhs, x32, n, flag);
    Vector x{};
    const util::Checked checked = util::checked_solution(A, y, n, x);

    std::vector<std::vector<Big>> Ab(n, std::vector<Big>(n)), Yb(n, std::vector<Big>(1));
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) Ab[i][j] = Big(A[i + 1][j + 1]);
      Yb[i][0] = Big(y[i + 1]);
    }
    BigSolution ref;
    const bool regular = big_solve(Ab, Yb, ref);
    std::vector<double> raw(n), shown(n);
    for (int i = 0; i < n; ++i) {
      raw[i] = x32[i + 1];
      shown[i] = x[i + 1];
    }
    const trust::Verdict v = judge_list(checked.shown, regular, ref.x, flag == 0.0f, raw, shown);
    trust::util_matrices::report(sweep, cls, v, n, ref.condition, flag, checked.shown);
  }
}

const bool registered = trust::add_kind({"linear", run});

}  // namespace
