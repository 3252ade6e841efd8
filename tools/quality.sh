#!/usr/bin/env bash
# quality.sh - the quality gates that CI runs after the normal build and test suite:
#   asan     the whole tree again with clang, AddressSanitizer and UndefinedBehaviorSanitizer
#            (build-asan/), and the whole test suite there, area by area; any sanitizer report
#            fails, also one from a program that a session test ran as a child (reports are
#            logged to build-asan/sanitizer-logs/, and any file there fails the gate). Leak
#            checking is on everywhere but in the window back end's tests (SDL2's libraries).
#   fuzz     the libFuzzer targets (build-fuzz/), each for VLM_FUZZ_SECONDS (default 60) from
#            its seed corpus in fuzz/corpus/; any crash, hang, leak or report fails
#   layers   tools/check_layers.sh: the include rules that include folders cannot hold; then
#            tools/check_layers_test.sh: each forbidden include, put into a scratch copy of the
#            tree, is refused by the checker or the compiler
#   format   tools/check_format.sh: every C++ file follows .clang-format
# Usage: bash tools/quality.sh [all|asan|fuzz|layers|format]...   (default: all)
# VLM_JOBS: the builds' and the tests' jobs at once (default: every core).
# Every part runs even when an earlier one failed; the exit status is 1 if any failed.
# Findings of the fuzzers are kept in build-fuzz/artifacts/ (reproduce: TARGET FILE).
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"

jobs=${VLM_JOBS:-$(nproc)}
fuzz_seconds=${VLM_FUZZ_SECONDS:-60}
# The tree follows .clang-format: a file that differs fails (VLM_FORMAT_CHECK=report only lists).
format_mode=${VLM_FORMAT_CHECK:-enforce}

parts=("$@")
[ ${#parts[@]} -eq 0 ] && parts=(all)
wants() {
  local p
  for p in "${parts[@]}"; do [ "$p" = all ] || [ "$p" = "$1" ] && return 0; done
  return 1
}

failed=()
summary=()
started=$(date +%s)
part_start=0
begin() { part_start=$(date +%s); echo "=== quality: $1"; }
finish() {   # finish NAME STATUS
  local t=$(( $(date +%s) - part_start ))
  if [ "$2" -eq 0 ]; then summary+=("$1: passed in ${t}s"); else summary+=("$1: FAILED after ${t}s"); failed+=("$1"); fi
}

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

if wants asan; then
  begin "sanitizer build and test suite (build-asan)"
  status=0
  logs=$here/build-asan/sanitizer-logs
  CC=clang CXX=clang++ cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVLM_SANITIZE=ON -DVLM_BENCHMARKS=OFF >/dev/null || status=1
  [ $status -eq 0 ] && { cmake --build build-asan -j"$jobs" || status=1; }
  if [ $status -eq 0 ]; then
    rm -rf "$logs" && mkdir -p "$logs"
    # One test area at a time. The window back end's tests run the programs on SDL2, whose
    # system libraries (D-Bus, the X and GL drivers it loads and unloads) leave allocations
    # that are not the program's: leak checking is off for that area only; memory errors and
    # undefined behaviour still stop it.
    for area in build-asan/tests/*/; do
      [ -f "$area/CTestTestfile.cmake" ] || continue
      leaks=1
      [ "$(basename "$area")" = window ] && leaks=0
      ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=$leaks:log_path=$logs/asan" \
        UBSAN_OPTIONS="$UBSAN_OPTIONS:log_path=$logs/ubsan" \
        ctest --test-dir "$area" --output-on-failure -j"$jobs" || status=1
    done
    if [ -n "$(ls -A "$logs")" ]; then
      echo "quality: sanitizer reports during the test suite:" >&2
      for f in "$logs"/*; do echo "--- $f" >&2; head -n 60 "$f" >&2; done
      status=1
    fi
  fi
  finish "asan+ubsan build and tests" $status
fi

if wants fuzz; then
  begin "fuzz targets (build-fuzz), ${fuzz_seconds}s each"
  status=0
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVLM_SANITIZE=ON -DVLM_FUZZ=ON -DVLM_TESTS=OFF -DVLM_BENCHMARKS=OFF >/dev/null || status=1
  [ $status -eq 0 ] && { cmake --build build-fuzz -j"$jobs" || status=1; }
  if [ $status -eq 0 ] && [ "$fuzz_seconds" -gt 0 ]; then
    work=$here/build-fuzz/run
    rm -rf "$work" && mkdir -p "$work/artifacts" "$work/tmp"
    cat fuzz/event_script.dict fuzz/session.dict >"$work/session.dict"
    # target  dictionary  longest input  timeout for one input (s): far above any real run,
    # so that a machine that stalls a moment is not taken for a hang
    targets=(
      "fuzz_parse_number $here/fuzz/number.dict 512 30"
      "fuzz_event_script $here/fuzz/event_script.dict 4096 30"
      "fuzz_session_vlm30 $work/session.dict 8192 300"
      "fuzz_session_vlm37 $work/session.dict 8192 300"
      "fuzz_session_vlm36 $work/session.dict 8192 300"
      "fuzz_session_vlm33 $work/session.dict 8192 300"
    )
    run_target() {   # run_target NAME DICT MAX_LEN TIMEOUT
      local name=$1 corpus=$work/corpus/$1
      mkdir -p "$corpus" && cp "$here/fuzz/corpus/$name/"* "$corpus/" 2>/dev/null
      TMPDIR=$work/tmp "$here/build-fuzz/fuzz/$name" -max_total_time="$fuzz_seconds" \
        -timeout="$4" -rss_limit_mb=2048 -max_len="$3" -dict="$2" -print_final_stats=1 \
        -artifact_prefix="$work/artifacts/$name-" "$corpus" >"$work/$name.log" 2>&1
      local rc=$?
      local runs
      runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name.log" | grep -o '[0-9]*$')
      if [ $rc -eq 0 ]; then
        echo "  $name: ${runs:-?} runs, no finding"
      else
        echo "  $name: FINDING (exit $rc), log $work/$name.log:"
        grep -E '^(==[0-9]+==ERROR|SUMMARY|session |event script|parse_number)' "$work/$name.log" | head -n 20
        tail -n 5 "$work/$name.log"
      fi
      return $rc
    }
    export -f run_target
    export work here fuzz_seconds
    # As many targets at once as there are cores (each uses one, the session ones and their
    # child about one between them).
    printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -L 1 bash -c 'run_target "$@"' _ || status=1
    ls "$work/artifacts/"* >/dev/null 2>&1 && { echo "quality: fuzz findings in $work/artifacts/" >&2; status=1; }
  fi
  finish "fuzz targets" $status
fi

if wants layers; then
  begin "layer boundary"
  status=0
  bash tools/check_layers.sh || status=1
  bash tools/check_layers_test.sh || status=1
  finish "layer boundary" $status
fi

if wants format; then
  begin "format ($format_mode)"
  VLM_FORMAT_CHECK=$format_mode bash tools/check_format.sh
  finish "format ($format_mode)" $?
fi

echo "=== quality: summary ($(( $(date +%s) - started ))s in all)"
printf '  %s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "quality: FAILED: ${failed[*]}" >&2
  exit 1
fi
echo "quality: all gates passed"
