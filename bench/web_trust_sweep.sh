#!/usr/bin/env bash
# web_trust_sweep.sh - the trust sweep (bench/trust) in the browser edition's arithmetic: its
# kinds compiled with Emscripten against the web build's libraries (long double is quadruple
# precision there, and some of its functions are double's) and run under Node. The standard
# library's distributions differ from the native ones, so the cases drawn differ too: compare
# the verdicts, not the counts. Needs build-web (bash tools/web.sh build).
#   bash bench/web_trust_sweep.sh [trust_sweep's options: --cases N, --seed S, --kind NAME, -v]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
web=${VLM_WEB_BUILD_DIR:-$here/build-web}
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
em++ -std=c++17 -O2 -ffp-contract=off -w -I"$here/shared" -I"$here/svdesign" -I"$here/tfdesign" \
  -I"$here/utility" -I"$here/bench/trust" -I/usr/include/eigen3 -I"$web/boost-headers" \
  -I"$web/include" "$here"/bench/trust/*.cpp "$web/svdesign/libsv_arith.a" \
  "$web/tfdesign/libtf_arith.a" "$web/utility/libutil_arith.a" \
  "$web/shared/numeric/libvlm_numeric.a" "$web/shared/text/libvlm_text.a" \
  "$web/deps/prefix/lib/libvlm_mathf.a" -sENVIRONMENT=node -sSINGLE_FILE=1 \
  -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=8MB -o "$out/trust_sweep.js"
node "$out/trust_sweep.js" "$@"
