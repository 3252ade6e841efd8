#!/usr/bin/env bash
# web.sh - the browser edition: the four programs compiled to WebAssembly on one static page.
#   bash tools/web.sh build   installs what is missing, builds the site into build-web/site/
#                             and the Node commands build-web/bin/vlm30, vlm37, vlm36, vlm33
#   bash tools/web.sh serve [--port N]
#                             builds, then serves the site on http://localhost:N/ (8000); a
#                             port that is taken is said before anything is built
#   bash tools/web.sh test    builds, then runs the web tests: the site's size, sessions under
#                             Node against the native build (build/bin, or VLM_NATIVE_BIN), the
#                             page in headless Chromium, the server's port
# The folder is build-web/ beside this script's tree, or VLM_WEB_BUILD_DIR.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mode=${1:-build}
[ $# -gt 0 ] && shift
port=8000
if [ "$mode" = serve ]; then
  while [ $# -gt 0 ]; do
    case "$1" in
      --port)
        [ $# -ge 2 ] || { echo "web.sh serve: --port needs a number" >&2; exit 2; }
        port=$2
        shift 2
        ;;
      *)
        echo "usage: bash tools/web.sh serve [--port N]" >&2
        exit 2
        ;;
    esac
  done
  if ! [[ "$port" =~ ^[0-9]{1,5}$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
    echo "web.sh serve: the port is a number from 1 to 65535, not \"$port\"" >&2
    exit 2
  fi
elif [ $# -gt 0 ]; then
  echo "usage: bash tools/web.sh [build|serve [--port N]|test]" >&2
  exit 2
fi
out=${VLM_WEB_BUILD_DIR:-$here/build-web}
jobs=${VLM_JOBS:-$(nproc)}

# [SECTION] What the web build needs, from Debian's packages and the npm registry
install_missing() {
  local packages=(emscripten nodejs npm cmake make dpkg-dev newlib-source xz-utils libeigen3-dev libboost-dev)
  [ "$mode" = test ] && packages+=(chromium)
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # nodejs from another source than Debian's may provide npm itself.
  if [[ " ${missing[*]} " == *" npm "* ]] && command -v npm >/dev/null; then
    missing=("${missing[@]/npm/}")
  fi
  local wanted=()
  for p in "${missing[@]}"; do [ -n "$p" ] && wanted+=("$p"); done
  if [ ${#wanted[@]} -gt 0 ]; then
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    echo "Installing: ${wanted[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${wanted[@]}"
  fi
  # The page's guide is made with marked, the site served with http-server, the page tested
  # with puppeteer-core: the versions of tests/web/package-lock.json.
  local web="$here/tests/web"
  if ! cmp -s "$web/package-lock.json" "$web/node_modules/.installed-lock.json" 2>/dev/null; then
    (cd "$web" && npm ci --no-audit --no-fund --loglevel=error)
    cp "$web/package-lock.json" "$web/node_modules/.installed-lock.json"
  fi
}

# Debian's emcc runs its JavaScript tools with the system's Node modules (acorn).
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# [SECTION] zlib and libpng for WebAssembly
# The snapshots must be byte for byte those of the native build, so the PNG writer is the same
# libpng over the same zlib, compiled from the sources of the Debian packages the native build
# links. apt-get fetches them into the build folder through a private source list made from
# the machine's own package sources; nothing of the system's apt set-up is changed.
apt_private=()
prepare_source_list() {
  local apt="$out/deps/apt" f
  mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/cache/archives/partial"
  : >"$apt/parts/sources.list"
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb[[:space:]]/deb-src /p' /etc/apt/sources.list >>"$apt/parts/sources.list"
  fi
  for f in /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && sed -n 's/^deb[[:space:]]/deb-src /p' "$f" >>"$apt/parts/sources.list"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt/parts/$(basename "$f")"
  done
  apt_private=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt/parts"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o APT::Sandbox::User=root)
  apt-get "${apt_private[@]}" -qq update
}

# Fetches the upstream tarball of a source package: the version the native build has
# installed first, then the others the package sources list, newest first.
fetch_source() {
  local package=$1 binary=$2 dir=$3 version
  mkdir -p "$dir"
  local versions=()
  versions+=("$(dpkg-query -W -f='${Version}' "$binary" 2>/dev/null || true)")
  mapfile -t -O ${#versions[@]} versions < <(apt-cache "${apt_private[@]}" showsrc "$package" |
    sed -n 's/^Version: //p' | sort -r -V -u)
  for version in "${versions[@]}"; do
    [ -n "$version" ] || continue
    if (cd "$dir" && apt-get "${apt_private[@]}" -qq source --tar-only "$package=$version" >/dev/null 2>&1); then
      return 0
    fi
  done
  echo "web.sh: cannot fetch the source of $package" >&2
  return 1
}

build_deps() {
  local deps="$out/deps" prefix="$out/deps/prefix"
  [ -f "$prefix/lib/libpng16.a" ] && [ -f "$prefix/lib/libz.a" ] && [ -f "$prefix/lib/libvlm_mathf.a" ] &&
    return 0
  echo "Building zlib, libpng and the float routines for WebAssembly"
  prepare_source_list
  rm -rf "$deps/src" "$deps/obj"
  mkdir -p "$deps/src" "$deps/obj/zlib" "$deps/obj/png" "$prefix/include" "$prefix/lib"
  fetch_source zlib zlib1g-dev "$deps/download"
  fetch_source libpng1.6 libpng-dev "$deps/download"
  tar -xf "$deps"/download/zlib_*.orig.tar.* -C "$deps/src"
  tar -xf "$deps"/download/libpng1.6_*.orig.tar.* -C "$deps/src"
  local zsrc psrc
  zsrc=$(echo "$deps"/src/zlib-*)
  psrc=$(echo "$deps"/src/libpng-*)
  # zlib without its gz* file functions, which libpng does not use.
  local zfiles=(adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil)
  local pfiles=(png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset
    pngtrans pngwio pngwrite pngwtran pngwutil)
  cp "$psrc/scripts/pnglibconf.h.prebuilt" "$psrc/pnglibconf.h"
  printf '%s\n' "${zfiles[@]}" | xargs -P "$jobs" -I{} emcc -O2 -w -c "$zsrc/{}.c" -o "$deps/obj/zlib/{}.o"
  printf '%s\n' "${pfiles[@]}" | xargs -P "$jobs" -I{} emcc -O2 -w -I"$zsrc" -c "$psrc/{}.c" -o "$deps/obj/png/{}.o"
  emar rcs "$prefix/lib/libz.a" "$deps"/obj/zlib/*.o
  emar rcs "$prefix/lib/libpng16.a" "$deps"/obj/png/*.o
  cp "$zsrc/zlib.h" "$zsrc/zconf.h" "$psrc/png.h" "$psrc/pngconf.h" "$psrc/pnglibconf.h" "$prefix/include/"
  build_float_routines
  write_licences "$zsrc" "$psrc"
}

# The float sine, cosine and arctangents of the native C library (glibc) are those of newlib
# (Arm's sinf, cosf and sincosf; the fdlibm atanf and atan2f), bit for bit; the WebAssembly C
# library's (musl) differ in the last bit for about one argument in a hundred, which shows in
# phases and plots. So the web build takes these five from Debian's newlib-source, with
# web/mathf/ standing in for newlib's internal header.
newlib_files=(common/sinf.c common/cosf.c common/sincosf.c common/sincosf.h common/sincosf_data.c
  common/math_errf.c common/math_config.h math/sf_atan.c math/ef_atan2.c)
build_float_routines() {
  local deps="$out/deps" src="$out/deps/src/mathf" tarball f
  tarball=$(ls /usr/src/newlib/newlib-*.tar.* | head -1)
  mkdir -p "$src" "$deps/obj/mathf"
  local members=()
  for f in "${newlib_files[@]}"; do members+=("--wildcards" "*/newlib/libm/$f"); done
  tar -xf "$tarball" -C "$src" --strip-components=4 "${members[@]}"
  cp "$here/web/mathf/fdlibm.h" "$here/web/mathf/atan2f.c" "$src/"
  local objects=()
  for f in sinf cosf sincosf sincosf_data math_errf sf_atan ef_atan2 atan2f; do
    emcc -O2 -ffp-contract=off -w -c "$src/$f.c" -o "$deps/obj/mathf/$f.o"
    objects+=("$deps/obj/mathf/$f.o")
  done
  emar rcs "$deps/prefix/lib/libvlm_mathf.a" "${objects[@]}"
}

# The notices of the code compiled into the site's modules besides the package's own.
write_licences() {
  local zsrc=$1 psrc=$2 l="$out/deps/prefix/licences.txt"
  {
    echo "The programs of this site are compiled with code from these libraries:"
    echo
    echo "== zlib"
    sed -n '/Copyright (C)/,/madler@alumni/p' "$zsrc/zlib.h"
    echo
    echo "== libpng"
    cat "$psrc/LICENSE"
    echo
    echo "== newlib: sinf, cosf, sincosf (Arm)"
    sed -n '1,/SUCH DAMAGE/p' "$out/deps/src/mathf/sinf.c"
    echo
    echo "== newlib: atanf, atan2f (fdlibm)"
    sed -n '/Copyright (C) 1993/,/is preserved/p' "$out/deps/src/mathf/sf_atan.c"
    echo
    echo "== The screen font"
    cat "$here/platform/FONT-LICENSE"
  } >"$l"
}

# [SECTION] The site and the Node commands
build_site() {
  build_deps
  local prefix="$out/deps/prefix" extra=()
  # Emscripten's toolchain searches packages in its own sysroot only; header-only libraries of
  # the machine (Eigen, Boost) are named to it.
  [ -f /usr/share/eigen3/cmake/Eigen3Config.cmake ] && extra+=(-DEigen3_DIR=/usr/share/eigen3/cmake)
  [ -d /usr/include/boost/multiprecision ] && extra+=(-DVLM_BOOST_HEADERS=/usr/include/boost)
  emcmake cmake -S "$here" -B "$out" -DCMAKE_BUILD_TYPE=Release -DVLM_TESTS=OFF "${extra[@]}" \
    -DVLM_BENCHMARKS=OFF -DVLM_WINDOW=OFF \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DPNG_PNG_INCLUDE_DIR="$prefix/include" -DPNG_LIBRARY="$prefix/lib/libpng16.a" \
    -DVLM_WEB_LIBM="$prefix/lib/libvlm_mathf.a" -DVLM_WEB_LICENCES="$prefix/licences.txt" \
    -DVLM_WEB_TOOLS="$here/tests/web/node_modules" >/dev/null
  cmake --build "$out" -j"$jobs"
  echo "The site: $out/site/ (serve it with: bash tools/web.sh serve)"
}

# Ends with a message when another program listens on the port of localhost.
port_free() {
  command -v node >/dev/null || return 0
  local status=0
  node -e '
    const server = require("net").createServer();
    server.once("error", (e) => process.exit(e.code === "EADDRINUSE" ? 3 : e.code === "EACCES" ? 4 : 5));
    server.listen(Number(process.argv[1]), "localhost", () => server.close(() => process.exit(0)));
  ' "$1" || status=$?
  case $status in
    0) ;;
    3) echo "web.sh serve: port $1 of localhost is taken by another server; choose another: bash tools/web.sh serve --port N" >&2; exit 1 ;;
    4) echo "web.sh serve: port $1 needs privileges this user lacks; choose one above 1023: bash tools/web.sh serve --port N" >&2; exit 1 ;;
    *) echo "web.sh serve: cannot listen on port $1 of localhost" >&2; exit 1 ;;
  esac
}

case "$mode" in
  build)
    install_missing
    build_site
    ;;
  serve)
    port_free "$port"
    install_missing
    build_site
    port_free "$port"
    echo "Serving $out/site on http://localhost:$port/ (Ctrl+C ends)"
    exec "$here/tests/web/node_modules/.bin/http-server" "$out/site" -p "$port" -a localhost -c-1 -s
    ;;
  test)
    install_missing
    build_site
    export VLM_NATIVE_BIN=${VLM_NATIVE_BIN:-$here/build/bin}
    export VLM_WEB_BIN=$out/bin VLM_WEB_SITE=$out/site
    if [ ! -x "$VLM_NATIVE_BIN/vlm30" ]; then
      echo "web.sh test: no native build in $VLM_NATIVE_BIN (cmake -S . -B build && cmake --build build)" >&2
      exit 1
    fi
    node --test "$here/tests/web/site.test.mjs" "$here/tests/web/sessions.test.mjs" \
      "$here/tests/web/browser.test.mjs" "$here/tests/web/serve.test.mjs"
    ;;
  *)
    echo "usage: bash tools/web.sh [build|serve [--port N]|test]" >&2
    exit 2
    ;;
esac
