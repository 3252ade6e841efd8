#!/bin/sh
# calc_bench.sh - 1,000 designs by the batch calculator, one process each, beside GNU Octave's
# control package doing the same 1,000 designs in one process: for gains K = .002, .004, ...,
# 2, G(z) of 2/(s^2 + 3s + 2) behind a zero-order hold with T = .5 and the closed-loop step
# response over 30 periods, each written to a file of k*T, y(k) records. Whole-process wall
# times on this machine, in one sitting; vlmcalc one call after another and xargs -P JOBS at a
# time. Never run by CI (octave-cli and its control package are installed by hand).
#   sh bench/calc_bench.sh [BUILD_DIR] [COUNT] [JOBS]     (defaults: build, 1000, 6)
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-$here/../build}" && pwd)/bin
count=${2:-1000}
jobs=${3:-6}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
now() { date +%s%N; }
report() {   # label t0 t1
  awk -v l="$1" -v a="$2" -v b="$3" -v n="$count" \
    'BEGIN {printf "%-44s %8.3f s  (%6.3f ms a design)\n", l, (b - a) / 1e9, (b - a) / 1e6 / n}'
}

gains() { awk -v n="$count" 'BEGIN {for (i = 1; i <= n; i++) printf "%.6g\n", 2 * i / n}'; }
gains > "$work/gains.txt"

# One process of the calculator for each design, its records into a file of its own.
calls() {   # jobs
  rm -rf "$work/calc" && mkdir -p "$work/calc"
  xargs -P "$1" -I{} "$bin/vlmcalc" step --continuous --num 2 --den "1 3 2" -T .5 -K {} \
    --points 30 -o "$work/calc/step_{}.txt" < "$work/gains.txt" || exit 1
  [ "$(ls "$work/calc" | wc -l)" -eq "$count" ] || { echo "files missing" >&2; exit 1; }
}
t0=$(now); calls 1; t1=$(now)
report "vlmcalc, $count calls one after another" "$t0" "$t1"
t0=$(now); calls "$jobs"; t1=$(now)
report "vlmcalc, $count calls, xargs -P $jobs" "$t0" "$t1"

if command -v octave-cli >/dev/null; then
  mkdir -p "$work/octave"
  cat > "$work/designs.m" <<EOF
pkg load control
K = dlmread('$work/gains.txt');
for i = 1:numel(K)
  Gz = c2d(tf(2, [1 3 2]), 0.5, 'zoh');
  y = step(feedback(K(i) * Gz, 1), 30 * 0.5);
  dlmwrite(sprintf('$work/octave/step_%d.txt', i), [(0:30)' * 0.5, y(1:31)]);
end
EOF
  t0=$(now)
  octave-cli --no-gui --no-init-file "$work/designs.m" >/dev/null 2>&1 || {
    echo "octave-cli failed (is the control package installed?)" >&2
    exit 1
  }
  t1=$(now)
  report "octave-cli, the $count designs in one process" "$t0" "$t1"
  t0=$(now)
  octave-cli --no-gui --no-init-file --eval "pkg load control" >/dev/null 2>&1
  t1=$(now)
  awk -v a="$t0" -v b="$t1" 'BEGIN {printf "  of which octave-cli start and pkg load %13.3f s\n", (b - a) / 1e9}'

  # The same numbers? The last design of both, the largest difference of y over its 31 samples.
  awk -F, 'NR == FNR {a[FNR] = $2; next} {d = a[FNR] - $2; if (d < 0) d = -d; if (d > m) m = d}
           END {printf "largest |y(vlmcalc) - y(octave)| of K = 2: %.3g\n", m}' \
    "$work/calc/step_2.txt" "$work/octave/step_$count.txt"
fi
