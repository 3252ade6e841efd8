#!/usr/bin/env bash
# check_layers.sh - the include direction between the layers (ARCHITECTURE.md draws them), one
# grep per rule:
#   1. only the window back end's own files (platform/window_sdl*) include SDL headers;
#   2. shared/numeric includes nothing from shared/display or platform/;
#   3. outside platform/ nothing includes a platform header other than platform.h
#      (the platform's own tests, tests/platform/, and the fuzz harnesses of the back end,
#      fuzz/ and tests/fuzz_regressions/, test its inside and may include backend.h);
#   4. the arithmetic files of the programs (tfdesign/, svdesign/, utility/: *_arith.cpp and
#      *_arith.h) include standard headers, numeric headers and arithmetic headers only, never
#      the display, the platform or a dialogue header;
#   5. in the programs' folders only main.cpp includes platform.h (the dialogues draw through
#      shared/display);
#   6. the batch calculator (calc/) includes standard headers, its own, numeric headers, the
#      programs' arithmetic headers, display/display.h (numbers), display/notes.h (the notes
#      of the checks) and display/files.h (the writer of user-named files) only, never a
#      dialogue header; display/plots.h and platform.h only in calc/plot.cpp (the frame and
#      the PNG of --plot).
# Exit status 1 with the offending lines when a rule is broken.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# Tracked files and new ones not yet added, without the build folders.
sources() { git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.cc' '*.hpp' | sort -u; }

failed=0
rule() {   # rule MESSAGE OFFENDING_LINES
  if [ -n "$2" ]; then
    echo "check_layers: $1" >&2
    echo "$2" | sed 's/^/  /' >&2
    failed=1
  fi
}

inc_body='[[:space:]]*#[[:space:]]*include[[:space:]]*'
inc="^$inc_body"

rule "SDL headers are included outside the window back end (platform/window_sdl*):" \
  "$(sources | grep -v '^platform/window_sdl' | xargs -r grep -nE "$inc[<\"]SDL2?[/_.a-zA-Z0-9]*[>\"]")"

platform_headers=$(cd platform && ls -- *.h 2>/dev/null | paste -sd'|')
display_headers=$(cd shared/display && ls -- *.h 2>/dev/null | paste -sd'|')
rule "shared/numeric includes a header of shared/display or platform/:" \
  "$(sources | grep '^shared/numeric/' | xargs -r grep -nE "$inc[<\"]([^>\"]*/)?(display/[^>\"]*|${platform_headers:-platform.h}|${display_headers:-display.h})[>\"]")"

backend_headers=$(cd platform && ls -- *.h 2>/dev/null | grep -vx 'platform.h' | paste -sd'|')
if [ -n "$backend_headers" ]; then
  rule "a back-end header (anything in platform/ but platform.h) is included outside platform/:" \
    "$(sources | grep -vE '^(platform|tests/platform|fuzz|tests/fuzz_regressions)/' |
       xargs -r grep -nE "$inc[<\"]([^>\"]*/)?($backend_headers)[>\"]")"
fi

arith_files=$(sources | grep -E '^(tfdesign|svdesign|utility)/[^/]*_arith\.(cpp|h)$')
if [ -z "$arith_files" ]; then
  rule "no arithmetic files (*_arith.cpp, *_arith.h) found in the programs' folders:" "(none)"
fi
rule "an arithmetic file of a program includes more than standard, numeric and arithmetic headers:" \
  "$(echo "$arith_files" | xargs -r grep -nE "$inc" |
     grep -vE ":$inc_body(<[a-z_]+>|\"(numeric/[^\"]*|[a-z_]+_arith\.h)\")")"

rule "a program file other than main.cpp includes platform.h:" \
  "$(sources | grep -E '^(launcher|tfdesign|svdesign|utility)/' | grep -v '/main\.cpp$' |
     xargs -r grep -nE "$inc[<\"]platform\.h[>\"]")"

calc_files=$(sources | grep '^calc/')
rule "a file of calc/ includes more than standard, its own, numeric, arithmetic, display.h, notes.h and files.h headers:" \
  "$(echo "$calc_files" | grep -v '^calc/plot\.cpp$' | xargs -r grep -HnE "$inc" |
     grep -vE ":$inc_body(<[a-z_/]+(\.h)?>|\"((calc|checks)\.h|numeric/[^\"]*|[a-z_]+_(arith|texts)\.h|display/(display|notes|files)\.h)\")")"
rule "calc/plot.cpp includes more than the calculator's, display.h, notes.h, files.h, plots.h and platform.h headers:" \
  "$(echo "$calc_files" | grep '^calc/plot\.cpp$' | xargs -r grep -HnE "$inc" |
     grep -vE ":$inc_body(<[a-z_/]+(\.h)?>|\"(calc\.h|display/(display|notes|files|plots)\.h|platform\.h)\")")"

if [ "$failed" -ne 0 ]; then
  echo "check_layers: FAILED (see the layer rules in ARCHITECTURE.md)" >&2
  exit 1
fi
echo "check_layers: the include direction holds"
