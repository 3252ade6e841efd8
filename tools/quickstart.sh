#!/usr/bin/env bash
# quickstart.sh - set up a fresh Debian 12 machine, build, then start the package or test it.
#   bash tools/quickstart.sh run    installs what running needs, builds the programs alone (no
#                                   tests, no benchmarks), starts vlm30 in a window
#   bash tools/quickstart.sh test   installs what the tests need too, builds everything, runs
#                                   the whole test suite, tools/quality.sh and the browser's tests
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mode=${1:-run}
build=${VLM_BUILD_DIR:-$here/build}

# What the programs need to build and run.
packages=(g++ cmake make pkg-config libpng-dev libsdl2-dev libeigen3-dev libboost-dev)
tests=OFF
if [ "$mode" = test ]; then
  tests=ON
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev)
  packages+=(clang libclang-rt-14-dev clang-format xvfb xauth xdotool)
  packages+=(desktop-file-utils dpkg-dev man-db lintian python3)
  # vlmcalc batch split by GNU parallel, and the manual's example that reads it with pandas.
  packages+=(parallel python3-pandas)
  # The browser edition (tools/web.sh installs these itself too).
  packages+=(emscripten nodejs chromium newlib-source xz-utils)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

# VLM_JOBS: the builds' and the tests' jobs at once (default: every core).
jobs=${VLM_JOBS:-$(nproc)}
export VLM_JOBS=$jobs
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVLM_TESTS=$tests \
  -DVLM_BENCHMARKS=$tests >/dev/null
cmake --build "$build" -j"$jobs"

case "$mode" in
  run)
    exec "$build/bin/vlm30"
    ;;
  test)
    ctest --test-dir "$build" --output-on-failure -j"$jobs"
    if [ -x "$here/tools/quality.sh" ]; then
      bash "$here/tools/quality.sh"
    fi
    # The browser edition: its sessions against this build, the page in headless Chromium.
    VLM_NATIVE_BIN="$build/bin" bash "$here/tools/web.sh" test
    ;;
  *)
    echo "usage: bash tools/quickstart.sh [run|test]" >&2
    exit 2
    ;;
esac
