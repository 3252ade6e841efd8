#!/usr/bin/env bash
# capture_sessions.sh - what every session of the tests leaves behind, hashed, so that two builds
# can be compared screen by screen and file by file.
#   bash tools/capture_sessions.sh capture OUT [BUILD_DIR]   (default build)
#   bash tools/capture_sessions.sh compare BEFORE AFTER
# capture runs each test of every test binary that runs sessions (those built with the session
# runner) on its own, keeping its session folders in OUT/raw/BINARY/TEST (VLM_KEEP_SESSIONS,
# VLM_SESSION_DIR), and writes OUT/manifest.txt: one line for each test's exit status and one
# for each file a session left (snapshots NAME.png and NAME.txt, end.txt, data files, standard
# error), "BINARY/TEST SCRIPT FILE SHA256", where SCRIPT is the hash of the session's event
# script (a session is known by what it was given, not by its folder's random name). Lines are
# sorted, so two captures of the same code are identical.
# compare prints the lines that differ between two captures, grouped by test, with the text
# difference of a differing .txt dump; exit status 0 when the manifests are identical.
# Jobs: VLM_JOBS (default 6).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${VLM_JOBS:-6}

usage() {
  sed -n '3,4p' "${BASH_SOURCE[0]}" | sed 's/^# *//' >&2
  exit 2
}

# One test: its own folder for the sessions, its exit status beside them.
run_one() {   # run_one BINARY TEST RAW
  local binary=$1 test=$2 raw=$3
  local dir="$raw/$(basename "$binary")/${test//\//%}"
  mkdir -p "$dir"
  local rc=0
  VLM_KEEP_SESSIONS=1 VLM_SESSION_DIR="$dir" "$binary" --gtest_filter="$test" \
    >"$dir.log" 2>&1 || rc=$?
  echo "$rc" >"$dir.status"
}
export -f run_one

# The tests of a binary as Suite.Name, parameterised ones included ("  name  # GetParam() = ...").
list_tests() {
  "$1" --gtest_list_tests | awk '
    /^[^ ]/ { suite = $1; next }
    /^  /   { print suite $1 }'
}

capture() {   # capture OUT BUILD
  local out=$1 build=${2:-build}
  [ -d "$build/bin" ] || { echo "capture_sessions: no $build/bin" >&2; exit 2; }
  build=$(cd "$build" && pwd)
  rm -rf "$out"
  mkdir -p "$out/raw"
  out=$(cd "$out" && pwd)
  local binaries=()
  for b in "$build"/bin/*; do
    [ -f "$b" ] && [ -x "$b" ] || continue
    # The session runner's folder template is in every binary that runs sessions.
    grep -qa 'vlm-session-XXXXXX' "$b" && binaries+=("$b")
  done
  [ ${#binaries[@]} -gt 0 ] || { echo "capture_sessions: no session tests in $build/bin" >&2; exit 2; }
  for b in "${binaries[@]}"; do
    list_tests "$b" | sed "s|^|$b\t|"
  done | parallel --colsep '\t' -j"$jobs" run_one {1} {2} "$out/raw"

  local manifest=$out/manifest.txt
  (
    cd "$out/raw"
    for status in */*.status; do
      local test=${status%.status}
      echo "$test status $(cat "$status")"
      for session in "$test"/vlm-session-*; do
        [ -d "$session" ] || continue
        local script=none
        [ -f "$session/session.script" ] && script=$(sha256sum <"$session/session.script" | cut -c1-16)
        (cd "$session" && find . -type f ! -name session.script -printf '%P\n') | sort |
          while IFS= read -r f; do
            echo "$test $script $f $(sha256sum <"$session/$f" | cut -c1-64)"
          done
      done
    done
  ) | LC_ALL=C sort >"$manifest"
  local tests sessions files failed
  tests=$(grep -c ' status ' "$manifest" || true)
  failed=$(grep ' status ' "$manifest" | grep -vc ' status 0$' || true)
  sessions=$(find "$out/raw" -mindepth 3 -maxdepth 3 -type d -name 'vlm-session-*' | wc -l)
  files=$(grep -vc ' status ' "$manifest" || true)
  echo "captured $tests tests ($failed failed), $sessions sessions, $files files: $manifest"
}

compare() {   # compare BEFORE AFTER
  local a=$1/manifest.txt b=$2/manifest.txt
  [ -f "$a" ] && [ -f "$b" ] || usage
  if cmp -s "$a" "$b"; then
    echo "identical: $(grep -vc ' status ' "$a") files in $(grep -c ' status ' "$a") tests"
    return 0
  fi
  echo "differences (< $1, > $2):"
  diff "$a" "$b" | grep '^[<>]' | sort -k2,2 -s || true
  # The text dumps that differ, side by side as a unified difference.
  join -j1 <(awk '$3 ~ /\.txt$/ { print $1"|"$2"|"$3, $4 }' "$a" | sort) \
    <(awk '$3 ~ /\.txt$/ { print $1"|"$2"|"$3, $4 }' "$b" | sort) |
    while read -r key ha hb; do
      [ "$ha" = "$hb" ] && continue
      IFS='|' read -r test script file <<<"$key"
      local fa fb
      fa=$(find_session "$1" "$test" "$script")/$file
      fb=$(find_session "$2" "$test" "$script")/$file
      echo "--- $test $file"
      diff -u "$fa" "$fb" | sed -n '3,$p' || true
    done
  return 1
}

# The folder of the session of TEST whose script has the given hash.
find_session() {   # find_session CAPTURE TEST SCRIPT
  local s
  for s in "$1/raw/$2"/vlm-session-*; do
    if [ -f "$s/session.script" ] && [ "$(sha256sum <"$s/session.script" | cut -c1-16)" = "$3" ]; then
      echo "$s"
      return
    fi
  done
}

case ${1:-} in
  capture) [ $# -ge 2 ] || usage; capture "$2" "${3:-$here/build}" ;;
  compare) [ $# -eq 3 ] || usage; compare "$2" "$3" ;;
  *) usage ;;
esac
