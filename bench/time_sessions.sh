#!/bin/sh
# time_sessions.sh - median whole-process times of the headless sessions in bench/sessions/
# (each NAME.script from vlm30 to the final Quit) and, with octave-cli, of the same job done
# by GNU Octave (NAME.m; the control package for tfdesign and svdesign), in one sitting on
# this machine. Never run by CI.
#   sh bench/time_sessions.sh [BUILD_DIR] [RUNS]     (defaults: build, 21)
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-$here/../build}" && pwd)/bin
runs=${2:-21}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
median() { sort -n | awk '{v[NR]=$1} END {if (NR % 2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }
time_runs() {   # command... ; prints the run times in microseconds, one a line
  i=0
  while [ $i -lt "$runs" ]; do
    t0=$(date +%s%N); "$@" >/dev/null 2>&1; status=$?; t1=$(date +%s%N)
    [ $status -eq 0 ] || { echo "run failed with status $status: $*" >&2; exit 1; }
    echo $(( (t1 - t0) / 1000 ))
    i=$((i + 1))
  done
}
for script in "$here"/sessions/*.script; do
  name=$(basename "$script" .script)
  mkdir -p "$work/$name" && cd "$work/$name" || exit 1
  vlm=$(VLM_DISPLAY=headless VLM_SCRIPT="$script" time_runs "$bin/vlm30" | median)
  echo "$name: vlm30 session, median of $runs: $vlm us"
  if command -v octave-cli >/dev/null && [ -f "$here/sessions/$name.m" ]; then
    oct=$(time_runs octave-cli --no-gui --no-init-file "$here/sessions/$name.m" | median)
    echo "$name: octave-cli job, median of $runs: $oct us"
    awk -v a="$vlm" -v b="$oct" 'BEGIN {printf "  ratio octave / session: %.1f\n", b / a}'
  fi
done
