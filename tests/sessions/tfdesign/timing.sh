#!/bin/sh
# timing.sh - median whole-process time of the session in timing_session.txt (launcher to
# quit, headless) and of timing_octave.m doing the same job, in the same sitting.
# Usage: tests/sessions/tfdesign/timing.sh BUILD_BIN_DIR [RUNS]   (needs octave-cli for the second)
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:?folder of vlm30 and vlm37}
runs=${2:-21}
work=$(mktemp -d)
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
clock() { date +%s.%N; }
for i in $(seq "$runs"); do
  t0=$(clock)
  (cd "$work" && VLM_DISPLAY=headless VLM_SCRIPT="$here/timing_session.txt" "$bin/vlm30" >/dev/null 2>&1) ||
    echo "vlm30 session did not end with status 0" >&2
  t1=$(clock)
  echo "$t1 - $t0" | bc
done | median > "$work/vlm"
echo "vlm30 session (median of $runs): $(cat "$work/vlm") s; step.txt has $(wc -l < "$work/step.txt") records"
if command -v octave-cli >/dev/null; then
  for i in $(seq "$runs"); do
    t0=$(clock)
    (cd "$work" && octave-cli --no-gui --quiet "$here/timing_octave.m" >/dev/null 2>&1)
    t1=$(clock)
    echo "$t1 - $t0" | bc
  done | median > "$work/octave"
  echo "octave-cli job (median of $runs): $(cat "$work/octave") s; step.txt has $(wc -l < "$work/step.txt") records"
  echo "ratio octave / vlm: $(echo "scale=1; $(cat "$work/octave") / $(cat "$work/vlm")" | bc)"
fi
rm -rf "$work"
