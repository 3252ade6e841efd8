#!/usr/bin/env bash
# web_accuracy_bench.sh - the accuracy checks' benchmark (accuracy_bench.cpp) in the browser
# edition's arithmetic: compiled with Emscripten against the web build's numeric library
# (long double is quadruple precision there, in software), run under Node, beside the native
# benchmark of build/bin in the same run. Needs build-web (bash tools/web.sh build) and build/
# with VLM_BENCHMARKS=ON.
#   bash bench/web_accuracy_bench.sh [FILTER]   FILTER: a regular expression of benchmark names
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
web=${VLM_WEB_BUILD_DIR:-$here/build-web}
filter=${1:-.}
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
em++ -std=c++17 -O3 -ffp-contract=off -I"$here/bench/web_shim" -I"$here/shared" \
  -I"$web/include" "$here/bench/accuracy_bench.cpp" \
  "$web/shared/numeric/libvlm_numeric.a" "$web/deps/prefix/lib/libvlm_mathf.a" \
  -sENVIRONMENT=node -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=1MB -o "$out/accuracy_bench.js"
echo "== native ($here/build/bin/accuracy_bench)"
"$here/build/bin/accuracy_bench" --benchmark_filter="$filter" 2>/dev/null |
  grep -E '^(Benchmark|BM_)'
echo "== WebAssembly under Node ($(node --version))"
node "$out/accuracy_bench.js" | grep -E "^Benchmark|$filter"
