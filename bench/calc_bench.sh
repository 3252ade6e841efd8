#!/bin/sh
# calc_bench.sh - 1,000 designs side by side in one run: for gains K = .002, .004, ..., 2, G(z)
# of 2/(s^2 + 3s + 2) behind a zero-order hold with T = .5, the unity-feedback loop K G(z) and
# its closed-loop step response over 30 periods (c2d + feedback + step), made by
#   - the batch calculator, one process a design, one after another and xargs -P JOBS at a
#     time, each writing its records to a file of its own;
#   - vlmcalc batch: the 1,000 designs as JSON Lines into one process, one line out each;
#   - GNU Octave's control package, the 1,000 designs looped in one process (octave-cli);
#   - Python with scipy (cont2discrete, the feedback loop's polynomials, dstep), the same loop;
# the last two writing one line a design into one file, as batch does, and each timed whole
# (start and loading included; the start alone is timed beside it). Wall times on this
# machine. Octave or Python with scipy that is not installed is said so and left out. Never
# run by CI.
#   sh bench/calc_bench.sh [BUILD_DIR] [COUNT] [JOBS]     (defaults: build, 1000, 6)
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-$here/../build}" && pwd)/bin
count=${2:-1000}
jobs=${3:-6}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
now() { date +%s%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.6f", (b - a) / 1e9}'; }
report() {   # label seconds
  awk -v l="$1" -v s="$2" -v n="$count" \
    'BEGIN {printf "%-52s %8.3f s  (%7.4f ms a design)\n", l, s, s * 1e3 / n}'
}
ratio() {   # label seconds_slow seconds_fast
  awk -v l="$1" -v a="$2" -v b="$3" 'BEGIN {printf "  %-50s %8.1f x\n", l, a / b}'
}

awk -v n="$count" 'BEGIN {for (i = 1; i <= n; i++) printf "%.6g\n", 2 * i / n}' > "$work/gains.txt"
awk '{printf "{\"command\": \"step\", \"continuous\": true, \"num\": \"2\", \"den\": \"1 3 2\", " \
      "\"T\": 0.5, \"K\": %s, \"points\": 30}\n", $1}' "$work/gains.txt" > "$work/designs.jsonl"

# One process of the calculator for each design, its records into a file of its own.
calls() {   # jobs
  rm -rf "$work/calc" && mkdir -p "$work/calc"
  xargs -P "$1" -I{} "$bin/vlmcalc" step --continuous --num 2 --den "1 3 2" -T .5 -K {} \
    --points 30 -o "$work/calc/step_{}.txt" < "$work/gains.txt" || exit 1
  [ "$(ls "$work/calc" | wc -l)" -eq "$count" ] || { echo "files missing" >&2; exit 1; }
}
t0=$(now); calls 1; t1=$(now); one_by_one=$(seconds "$t0" "$t1")
report "vlmcalc, $count processes one after another" "$one_by_one"
t0=$(now); calls "$jobs"; t1=$(now)
report "vlmcalc, $count processes, xargs -P $jobs" "$(seconds "$t0" "$t1")"

# The batch: the median of five runs (a run is short).
for r in 1 2 3 4 5; do
  t0=$(now)
  "$bin/vlmcalc" batch "$work/designs.jsonl" > "$work/batch.jsonl" || exit 1
  t1=$(now)
  seconds "$t0" "$t1"; echo
done | sort -n | sed -n 3p > "$work/batch_time"
batch=$(cat "$work/batch_time")
[ "$(grep -c '"status": 0}$' "$work/batch.jsonl")" -eq "$count" ] || { echo "batch lines missing" >&2; exit 1; }
report "vlmcalc batch, the $count designs in one process" "$batch"
ratio "one process a design / batch" "$one_by_one" "$batch"

# y(k) of the last design (K = 2) as batch wrote it, one sample a line.
sed -n "${count}p" "$work/batch.jsonl" | sed 's/.*"y": \[//; s/\].*//' | tr ',' '\n' |
  tr -d ' ' > "$work/batch_y.txt"
# A tool's time beside batch's, and how far its y(k) of K = 2 (the last line of its file:
# K, then y(0..30)) lies from batch's.
beside() {   # name seconds file
  ratio "$1 / vlmcalc batch" "$2" "$batch"
  tail -n 1 "$3" | tr ' ' '\n' | sed 1d > "$work/y.txt"
  awk -v name="$1" 'NR == FNR {a[FNR] = $1; next}
       {d = a[FNR] - $1; if (d < 0) d = -d; if (d > m) m = d}
       END {printf "  largest |y(batch) - y(%s)| of K = 2: %.3g\n", name, m}' \
    "$work/batch_y.txt" "$work/y.txt"
}
# The wall time of a command's start alone (loading its packages), as a line.
start_alone() {   # label command...
  label=$1; shift
  t0=$(now); "$@" >/dev/null 2>&1; t1=$(now)
  printf "  of which %-42s %6.3f s\n" "$label" "$(seconds "$t0" "$t1")"
}

if command -v octave-cli >/dev/null; then
  cat > "$work/designs.m" <<EOF
pkg load control
K = dlmread('$work/gains.txt');
out = fopen('$work/octave.txt', 'w');
for i = 1:numel(K)
  Gz = c2d(tf(2, [1 3 2]), 0.5, 'zoh');
  y = step(feedback(K(i) * Gz, 1), 30 * 0.5);
  fprintf(out, '%.9g', K(i)); fprintf(out, ' %.9g', y(1:31)); fprintf(out, '\n');
end
fclose(out);
EOF
  t0=$(now)
  octave-cli --no-gui --no-init-file "$work/designs.m" >/dev/null 2>&1 || {
    echo "octave-cli failed (is the control package installed?)" >&2
    exit 1
  }
  t1=$(now); octave=$(seconds "$t0" "$t1")
  report "octave-cli, the $count designs looped in one process" "$octave"
  start_alone "octave-cli start and pkg load" octave-cli --no-gui --no-init-file --eval "pkg load control"
  beside octave "$octave" "$work/octave.txt"
else
  echo "octave-cli is not installed: no comparison with GNU Octave"
fi

python=""
for p in python3 /usr/bin/python3; do
  if command -v "$p" >/dev/null && "$p" -c "import scipy.signal" 2>/dev/null; then
    python=$p
    break
  fi
done
if [ -n "$python" ]; then
  cat > "$work/designs.py" <<EOF
import numpy as np
from scipy import signal
K = np.loadtxt('$work/gains.txt', ndmin=1)
with open('$work/python.txt', 'w') as out:
    for k in K:
        num, den, _ = signal.cont2discrete(([2.0], [1.0, 3.0, 2.0]), 0.5, method='zoh')
        kn = k * num[0]
        # The unity-feedback loop K G / (1 + K G): numerator K num, denominator den + K num.
        t, (y,) = signal.dstep((np.trim_zeros(kn, 'f'), den + kn, 0.5), n=31)
        out.write(' '.join(['%.9g' % k] + ['%.9g' % v for v in y[:, 0]]) + '\n')
EOF
  t0=$(now)
  "$python" "$work/designs.py" || { echo "python with scipy failed" >&2; exit 1; }
  t1=$(now); py=$(seconds "$t0" "$t1")
  report "$python with scipy, the $count designs looped" "$py"
  start_alone "the start and the imports" "$python" -c "import numpy; from scipy import signal"
  beside python "$py" "$work/python.txt"
else
  echo "no python3 with scipy is installed: no comparison with Python"
fi
