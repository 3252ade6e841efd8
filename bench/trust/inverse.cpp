// inverse.cpp - the trust sweep's kind "inverse": the inverse that the utility's inversion
// screen and vlmcalc inv show (util::checked_inverse), against the inverse of the stored matrix
// in 320-bit reals (util_reference.h), element by element at the scale of its largest element,
// for the matrix classes of util_matrices.h.
#include <string>
#include <vector>

#include "trust_sweep.h"
#include "util_arith.h"
#include "util_matrices.h"
#include "util_reference.h"

namespace {

using namespace trust::util_ref;
using numeric::Matrix;

void run(trust::Sweep& sweep) {
  std::mt19937_64& rng = sweep.rng();
  for (int c = 0; c < sweep.cases(); ++c) {
    const int cls = c % trust::util_matrices::class_count;
    const int n = 1 + static_cast<int>(rng() % 8);
    Matrix A{};
    trust::util_matrices::draw(cls, n, rng, A);

    Matrix work = A, B32{};
    float flag = 0;
    numeric::invert_matrix(work, B32, n, flag);
    Matrix B{};
    const util::Checked checked = util::checked_inverse(A, n, B);

    std::vector<std::vector<Big>> Ab(n, std::vector<Big>(n)), I(n, std::vector<Big>(n, Big(0)));
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) Ab[i][j] = Big(A[i + 1][j + 1]);
      I[i][i] = 1;
    }
    BigSolution ref;
    const bool regular = big_solve(Ab, I, ref);
    // ref.x holds column j at [j*n ..]: element (i, j) of the inverse.
    std::vector<double> raw(ref.x.size()), shown(ref.x.size());
    for (int j = 0; j < n && regular; ++j) {
      for (int i = 0; i < n; ++i) {
        raw[j * n + i] = B32[i + 1][j + 1];
        shown[j * n + i] = B[i + 1][j + 1];
      }
    }
    const trust::Verdict v = judge_list(checked.shown, regular, ref.x, flag == 0.0f, raw, shown);
    trust::util_matrices::report(sweep, cls, v, n, ref.condition, flag, checked.shown);
  }
}

const bool registered = trust::add_kind({"inverse", run});

}  // namespace
