#!/bin/sh
# time_filter_session.sh [RUNS] - median whole-process time of the headless filter session
# (filter_4th_order.script, from vlm30 to the final Quit) and of the same job in GNU Octave
# (filter_4th_order.m with octave-cli), in one sitting on this machine. Needs build/bin and,
# for the second figure, octave-cli with the signal package's freqz (core Octave has freqz).
#   tests/sessions/utility/time_filter_session.sh 30
runs=${1:-20}
here=$(cd "$(dirname "$0")" && pwd)
bin=${VLM_BIN:-$here/../../../build/bin}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
median() { sort -n | awk '{v[NR]=$1} END {if (NR % 2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }
time_runs() {   # command... ; prints the run times in microseconds, one a line
  i=0
  while [ $i -lt $runs ]; do
    t0=$(date +%s%N); "$@" >/dev/null 2>&1; status=$?; t1=$(date +%s%N)
    [ $status -eq 0 ] || { echo "run failed with status $status: $*" >&2; exit 1; }
    echo $(( (t1 - t0) / 1000 ))
    i=$((i + 1))
  done
}
cd "$work" || exit 1
vlm=$(VLM_DISPLAY=headless VLM_SCRIPT="$here/filter_4th_order.script" time_runs "$bin/vlm30" | median)
[ -s lowpass.txt ] || { echo "no data file written" >&2; exit 1; }
echo "vlm30 -> vlm33 filter session, median of $runs: $vlm us ($(wc -l < lowpass.txt) records)"
if command -v octave-cli >/dev/null; then
  cp "$here/filter_4th_order.m" .
  oct=$(time_runs octave-cli --no-gui --no-init-file filter_4th_order.m | median)
  echo "octave-cli freqz + csvwrite, median of $runs: $oct us ($(wc -l < lowpass_octave.txt) records)"
  awk -v a="$vlm" -v b="$oct" 'BEGIN {printf "ratio octave / session: %.1f\n", b / a}'
fi
