#!/usr/bin/env bash
# refresh_fuzz_corpus.sh - better seeds for the fuzz targets from the session tests: runs the
# session test binaries of a build, collects the event scripts they ran (the session runner
# leaves each in /tmp/vlm-session-*/session.script) and the numbers they typed, and merges them
# into fuzz/corpus/ with libFuzzer's -merge=1, which keeps only inputs that add coverage or
# screens. Run by hand after new dialogues land, then commit fuzz/corpus/.
#   bash tools/refresh_fuzz_corpus.sh [BUILD_DIR]   (default build-quality; built if missing)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
build=${1:-build-quality}
jobs=$(nproc)

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVLM_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVLM_SANITIZE=ON -DVLM_FUZZ=ON -DVLM_TESTS=OFF -DVLM_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" >/dev/null

harvest=$(mktemp -d)
stamp=$harvest/stamp
touch "$stamp"
for t in "$build"/bin/*_sessions; do
  [ -x "$t" ] && VLM_KEEP_SESSIONS=1 "$t" >/dev/null 2>&1 || true
done
mkdir -p "$harvest/scripts" "$harvest/numbers"
find /tmp -maxdepth 2 -path '/tmp/vlm-session-*/session.script' -newer "$stamp" |
  while read -r f; do cp "$f" "$harvest/scripts/$(sha1sum <"$f" | cut -c1-16)"; done
find "$harvest/scripts" -type f -exec cat {} + | sed -n 's/^type //p' | sort -u | while IFS= read -r line; do
  printf '%s' "$line" >"$harvest/numbers/$(printf '%s' "$line" | sha1sum | cut -c1-16)"
done
echo "harvested $(ls "$harvest/scripts" | wc -l) scripts, $(ls "$harvest/numbers" | wc -l) typed lines"

merge() {   # merge TARGET SOURCE...
  local target=$1
  shift
  mkdir -p "fuzz/corpus/$target"
  TMPDIR=$harvest "build-fuzz/fuzz/$target" -merge=1 -timeout=300 "fuzz/corpus/$target" "$@" \
    >"$harvest/$target.merge.log" 2>&1 || { echo "merge of $target failed, see $harvest"; return 1; }
  echo "$target: $(ls "fuzz/corpus/$target" | wc -l) inputs"
}
merge fuzz_parse_number "$harvest/numbers"
merge fuzz_event_script "$harvest/scripts"
for p in vlm30 vlm37 vlm36 vlm33; do merge "fuzz_session_$p" "$harvest/scripts"; done
rm -rf "$harvest"
