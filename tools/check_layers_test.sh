#!/usr/bin/env bash
# check_layers_test.sh - that the layers hold: each include below is put into a scratch copy of
# the tree, one at a time, and the file is compiled there (as the build compiles it, from a
# scratch build folder's compile_commands.json) and tools/check_layers.sh is run there. A
# forbidden include must be refused by one of them at least; an allowed one (the controls,
# which show that the refusals are not the scratch copy's) by neither. Prints the table. The
# scratch build's include folders are links into the scratch copy, so an include put into a
# header is seen by every file compiled there.
#   bash tools/check_layers_test.sh [SCRATCH_FOLDER]    (default: a new folder in /tmp)
# Exit status 1 when a forbidden include is taken by both, or an allowed one refused.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
scratch=${1:-$(mktemp -d /tmp/check_layers_test.XXXXXX)}

# file  include  expected (refused / allowed)  [the file compiled, for a header: one that
# includes it]
cases=(
  # The platform knows nothing above it, and SDL only in the window back end.
  'platform/input.cpp|"display/display.h"|refused'
  'platform/input.cpp|"numeric/numeric.h"|refused'
  'platform/input.cpp|"text/numbers.h"|refused'
  'platform/input.cpp|"../shared/display/display.h"|refused'
  'platform/input.cpp|<SDL.h>|refused'
  'platform/input.cpp|<SDL2/SDL.h>|refused'
  'platform/input.cpp|<png.h>|refused'
  'platform/input.cpp|<Eigen/Core>|refused'
  'platform/input.cpp|<boost/multiprecision/cpp_bin_float.hpp>|refused'
  'platform/files.cpp|"backend.h"|refused'
  'platform/window_sdl.cpp|"display/display.h"|refused'
  'platform/input.cpp|"backend.h"|allowed'
  'platform/window_sdl.cpp|<SDL2/SDL.h>|allowed'
  # shared/numeric: the standard library, and Eigen and Boost in its checks only.
  'shared/numeric/roots.cpp|"display/display.h"|refused'
  'shared/numeric/roots.cpp|"../display/display.h"|refused'
  'shared/numeric/roots.cpp|"platform.h"|refused'
  'shared/numeric/roots.cpp|"platform_files.h"|refused'
  'shared/numeric/roots.cpp|"text/numbers.h"|refused'
  'shared/numeric/roots.cpp|"tf_arith.h"|refused'
  'shared/numeric/roots.cpp|<png.h>|refused'
  'shared/numeric/roots.cpp|<SDL2/SDL.h>|refused'
  'shared/numeric/roots.cpp|<Eigen/Core>|refused'
  'shared/numeric/roots.cpp|<boost/multiprecision/cpp_bin_float.hpp>|refused'
  'shared/numeric/numeric.h|"display/menu.h"|refused|shared/numeric/roots.cpp'
  'shared/numeric/accuracy_linear.cpp|<Eigen/Core>|allowed'
  'shared/numeric/accuracy_linear.cpp|<boost/multiprecision/cpp_bin_float.hpp>|allowed'
  # shared/text: the standard library only.
  'shared/text/numbers.cpp|"display/display.h"|refused'
  'shared/text/numbers.cpp|"numeric/numeric.h"|refused'
  'shared/text/numbers.cpp|"platform.h"|refused'
  'shared/text/numbers.cpp|<Eigen/Core>|refused'
  'shared/text/notes.h|"display/display.h"|refused|calc/tf_commands.cpp'
  # shared/display: platform.h (not what is behind it), numeric.h, text; no program, no
  # third-party library.
  'shared/display/menu.cpp|"backend.h"|refused'
  'shared/display/menu.cpp|"module.h"|refused'
  'shared/display/menu.cpp|"numeric/accuracy_detail.h"|refused'
  'shared/display/menu.cpp|"tf_arith.h"|refused'
  'shared/display/menu.cpp|"sv.h"|refused'
  'shared/display/menu.cpp|<Eigen/Core>|refused'
  'shared/display/menu.cpp|<png.h>|refused'
  'shared/display/menu.cpp|<SDL.h>|refused'
  'shared/display/display.h|"platform.h"|refused|tfdesign/entry.cpp'
  'shared/display/patterns.cpp|"platform.h"|allowed'
  # A program's arithmetic and texts: numeric (and text for the texts); no screen.
  'tfdesign/tf_arith.cpp|"display/display.h"|refused'
  'tfdesign/tf_arith.cpp|"platform.h"|refused'
  'tfdesign/tf_arith.cpp|"tf.h"|refused'
  'tfdesign/tf_arith.cpp|"text/numbers.h"|refused'
  'tfdesign/tf_arith.cpp|"sv_arith.h"|refused'
  'tfdesign/tf_arith.h|"display/display.h"|refused|calc/tf_commands.cpp'
  'svdesign/sv_texts.h|"display/display.h"|refused|calc/sv_commands.cpp'
  'utility/util_texts.h|"display/patterns.h"|refused|calc/util_commands.cpp'
  'utility/util_texts.h|"text/notes.h"|allowed|calc/util_commands.cpp'
  # A program's dialogues: the display, its own arithmetic; platform.h in main.cpp only.
  'tfdesign/entry.cpp|"platform.h"|refused'
  'tfdesign/entry.cpp|"platform_files.h"|refused'
  'tfdesign/entry.cpp|"backend.h"|refused'
  'tfdesign/entry.cpp|"sv.h"|refused'
  'tfdesign/entry.cpp|"../svdesign/sv.h"|refused'
  'tfdesign/entry.cpp|<SDL2/SDL.h>|refused'
  'svdesign/lq.cpp|"tf.h"|refused'
  'svdesign/lq.cpp|"util_arith.h"|refused'
  'utility/entry.cpp|"platform.h"|refused'
  'launcher/main.cpp|"tf.h"|refused'
  'launcher/main.cpp|"backend.h"|refused'
  'tfdesign/main.cpp|"platform.h"|allowed'
  'svdesign/placement.cpp|"sv_texts.h"|allowed'
  # The batch calculator: the arithmetic, numeric, text; the writer in output.cpp; the display
  # and the platform's screen in plot.cpp only.
  'calc/output.cpp|"display/display.h"|refused'
  'calc/output.cpp|"platform.h"|refused'
  'calc/output.cpp|"backend.h"|refused'
  'calc/output.cpp|"tf.h"|refused'
  'calc/tf_commands.cpp|"display/plots.h"|refused'
  'calc/tf_commands.cpp|"display/patterns.h"|refused'
  'calc/tf_commands.cpp|"display/notes.h"|refused'
  'calc/tf_commands.cpp|"platform_files.h"|refused'
  'calc/plot.cpp|"tf.h"|refused'
  'calc/plot.cpp|"backend.h"|refused'
  'calc/output.cpp|"platform_files.h"|allowed'
  'calc/plot.cpp|"display/plots.h"|allowed'
  'calc/tf_commands.cpp|"text/notes.h"|allowed'
)

echo "check_layers_test: a scratch copy in $scratch"
mkdir -p "$scratch/src"
(cd "$here" && git ls-files --cached --others --exclude-standard | grep -v '^build' |
  tar -cf - -T -) | tar -xf - -C "$scratch/src"
cmake -S "$scratch/src" -B "$scratch/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVLM_TESTS=OFF \
  -DVLM_BENCHMARKS=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$scratch/configure.log" 2>&1 || {
  echo "check_layers_test: the scratch copy does not configure (see $scratch/configure.log)" >&2
  exit 1
}

# The compile command of a source file, from compile_commands.json, to check its syntax only.
compile_command() {
  python3 - "$scratch/build/compile_commands.json" "$scratch/src/$1" <<'EOF'
import json, shlex, sys
for entry in json.load(open(sys.argv[1])):
    if entry["file"] == sys.argv[2]:
        args = shlex.split(entry["command"])
        out = args.index("-o")
        del args[out:out + 2]
        print(entry["directory"])
        print(shlex.join(args + ["-fsyntax-only"]))
        break
EOF
}

# One case: the include after the file's first include line; the verdicts of the checker and
# the compiler; the file as it was again.
run_case() {
  local file include expected compiled
  IFS='|' read -r file include expected compiled <<<"$1"
  compiled=${compiled:-$file}
  local src=$scratch/src
  cp -p "$src/$file" "$scratch/kept"
  awk -v inc="#include $include" '{ print } !done && /^#include/ { print inc; done = 1 }' \
    "$scratch/kept" >"$src/$file"
  local checker=accepted compiler=accepted
  (cd "$src" && bash tools/check_layers.sh >/dev/null 2>&1) || checker=refused
  local cmd dir
  { read -r dir; read -r cmd; } < <(compile_command "$compiled")
  if [ -z "${cmd:-}" ]; then
    compiler="none"
  else
    (cd "$dir" && eval "$cmd" >/dev/null 2>&1) || compiler=refused
  fi
  cp -p "$scratch/kept" "$src/$file"
  local verdict=ok
  if [ "$expected" = refused ] && [ "$checker" = accepted ] && [ "$compiler" = accepted ]; then
    verdict=FAILED
  fi
  if [ "$expected" = allowed ] && { [ "$checker" != accepted ] || [ "$compiler" != accepted ]; }; then
    verdict=FAILED
  fi
  printf '%-36s %-42s %-8s %-9s %-9s %s\n' "$file" "$include" "$expected" "$checker" \
    "$compiler" "$verdict"
}

printf '%-36s %-42s %-8s %-9s %-9s %s\n' file include expected checker compiler verdict
failures=0
for c in "${cases[@]}"; do
  line=$(run_case "$c")
  echo "$line"
  case $line in *FAILED) failures=$((failures + 1)) ;; esac
done
echo "check_layers_test: ${#cases[@]} includes, $failures not held"
[ -z "${1:-}" ] && rm -rf "$scratch"
[ "$failures" -eq 0 ]
