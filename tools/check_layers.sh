#!/usr/bin/env bash
# check_layers.sh - the include rules that the layers' include folders cannot hold
# (ARCHITECTURE.md, "What each part may include"). The build already refuses an include of a
# header that a layer does not publish to the one below; what it cannot refuse is an include
# that the compiler finds anyway: a header of the same folder (an arithmetic file including its
# program's dialogue header), a path that climbs out of its folder ("../"), a header that every
# compiler finds in the system's folders (<png.h>, <boost/...>, <SDL2/SDL.h>), or a header that
# one file of a layer may include and the others may not (platform.h in a program's main.cpp
# only). One rule a line below:
#   files      an extended regular expression on the path (tracked files and new ones)
#   allowed    an extended regular expression the included name (<...> or "...") must match
# Exit status 1 with the offending lines when a rule is broken.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# Tracked files and new ones not yet added, without the build folders; outside a git work tree
# (a copy of the tree), every such file but those of build folders.
sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.cc' '*.hpp' | sort -u
  else
    find . \( -name 'build*' -prune \) -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.cc' \
      -o -name '*.hpp' \) -print | sed 's|^\./||' | sort -u
  fi
}
all_sources=$(sources)

failed=0
# check SENSE MESSAGE FILES PATTERN [EXCEPT]: the includes of the files that match FILES (and
# not EXCEPT) whose name does not match PATTERN (SENSE allow) or does (SENSE forbid).
check() {
  local sense=$1 message=$2 files=$3 pattern=$4 except=${5:-'^$'}
  local offending
  offending=$(echo "$all_sources" | grep -E "$files" | grep -vE "$except" |
    xargs -r grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' |
    awk -v pattern="$pattern" -v sense="$sense" '{
      line = $0; sub(/^[^:]*:[0-9]+:/, "", line)
      match(line, /[<"][^>"]*[>"]/)
      name = substr(line, RSTART, RLENGTH)
      if ((sense == "allow") != (name ~ pattern)) print
    }')
  if [ -n "$offending" ]; then
    echo "check_layers: $message" >&2
    echo "$offending" | sed 's/^/  /' >&2
    failed=1
  fi
}
allow() { check allow "$@"; }
forbid() { check forbid "$@"; }

# The headers of the C++ and C standard libraries and of POSIX: lower-case names, maybe in a
# folder (<sys/stat.h>). The third-party libraries are kept to their places by the rules first.
standard='(^<[a-z_0-9]+(\.h)?>$|^<(sys|arpa|netinet)/[a-z_0-9]+\.h>$)'
not_tests='^(tests|bench|fuzz)/'

# [SECTION] Third-party headers, where ARCHITECTURE.md allows them
forbid "SDL (or Xlib) headers outside the window back end (platform/window_sdl*):" \
  '.' '^<(SDL|SDL2/|X11/)' '^(platform/window_sdl|tests/window/)'
forbid "libpng outside the PNG module (platform/png_module.cpp):" \
  '.' '^<(png|pngconf|libpng)' '^(platform/png_module\.cpp|tests/)'
forbid "Eigen or Boost outside the accuracy checks of shared/numeric (accuracy_*):" \
  '.' '^<(Eigen/|eigen3/|unsupported/Eigen|boost/)' \
  '^(shared/numeric/accuracy_[a-z_]*\.(cpp|h)|tests/|bench/)'

# [SECTION] No include climbs out of its folder: the include folders decide what is seen
forbid "an include with \"..\" in its path (the layers' include folders decide what is seen):" \
  '.' '\.\.' "$not_tests"

# [SECTION] Each layer
allow "platform/ includes more than the system and its own headers:" \
  '^platform/' "$standard|^<(SDL|X11/)|^\"(backend|module|platform|platform_files|printable|record)\\.h\"$"
allow "the writer and the quoting (platform/files.cpp, printable.cpp) include more than the system and their headers:" \
  '^platform/(files\.cpp|platform_files\.h|printable\.(cpp|h))$' \
  "$standard|^\"(platform_files|printable)\\.h\"$"
allow "shared/numeric includes more than the standard library, its own headers, Eigen and Boost:" \
  '^shared/numeric/' "$standard|^<(Eigen/|boost/)|^\"numeric/[a-z_]+\\.h\"$"
allow "shared/text includes more than the standard library and its own headers:" \
  '^shared/text/' "$standard|^\"text/[a-z_]+\\.h\"$"
allow "shared/display includes more than the standard library, its own, numeric, text and platform headers:" \
  '^shared/display/' "$standard|^\"(display/[a-z_]+|numeric/numeric|text/[a-z_]+|platform|platform_files)\\.h\"$"

# [SECTION] The programs
arith='^(tfdesign|svdesign|utility)/[a-z]+_arith\.(cpp|h)$'
texts='^(tfdesign|svdesign|utility)/[a-z]+_texts\.h$'
allow "an arithmetic file includes more than standard, numeric and arithmetic headers:" \
  "$arith" "$standard|^\"(numeric/numeric|[a-z]+_arith)\\.h\"$"
allow "a texts file includes more than standard, numeric, text and arithmetic headers:" \
  "$texts" "$standard|^\"(numeric/numeric|text/[a-z_]+|[a-z]+_arith)\\.h\"$"
for program in tfdesign:tf svdesign:sv utility:util launcher:; do
  folder=${program%%:*} prefix=${program#*:}
  own='^$'
  [ -n "$prefix" ] && own="^\"${prefix}(_arith|_texts)?\\.h\"$"
  allow "a file of $folder/ includes more than standard, display, numeric, text and its own headers (platform.h in main.cpp only):" \
    "^$folder/" "$standard|^\"(display|numeric|text)/[a-z_]+\\.h\"$|^\"platform\\.h\"$|$own" \
    "$arith|$texts"
  forbid "a file of $folder/ other than main.cpp includes platform.h:" \
    "^$folder/" '^"platform\.h"$' "^$folder/main\\.cpp$"
done

# [SECTION] The batch calculator
calc_own="(calc|checks)|numeric/numeric|text/[a-z_]+|[a-z]+_(arith|texts)|printable"
allow "a file of calc/ includes more than standard, its own, numeric, text, arithmetic, texts and printable.h headers:" \
  '^calc/' "$standard|^\"($calc_own)\\.h\"$" '^calc/(plot|output|batch)\.cpp$'
allow "calc/output.cpp or batch.cpp includes more than the calculator's headers and the writer:" \
  '^calc/(output|batch)\.cpp$' "$standard|^\"($calc_own|platform_files)\\.h\"$"
allow "calc/plot.cpp includes more than the calculator's, display and platform headers:" \
  '^calc/plot\.cpp$' "$standard|^\"(calc|display/(display|notes|plots)|platform)\\.h\"$"

if [ "$failed" -ne 0 ]; then
  echo "check_layers: FAILED (see the layer rules in ARCHITECTURE.md)" >&2
  exit 1
fi
echo "check_layers: the include rules hold"
