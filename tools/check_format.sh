#!/usr/bin/env bash
# check_format.sh - the project's C++ files against .clang-format (clang-format --dry-run).
#   VLM_FORMAT_CHECK=enforce   (the default) a file that differs fails the check (exit 1)
#   VLM_FORMAT_CHECK=report    lists the files that differ and exits 0, except that the
#                              folders in always_enforced below fail in either mode.
# Generated data is not checked: the files in $generated below, and any file whose first three
# lines say "do not edit" (the reference fixtures made by the scripts in tools/). Never rewrites
# a file: to format one, run clang-format -i FILE yourself.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

mode=${VLM_FORMAT_CHECK:-enforce}
generated='^(platform/font_cp437\.cpp|tests/numeric/reference_data\.h|tests/sessions/utility/inverse_z_reference\.h)$'
always_enforced='^(fuzz|tests/fuzz_regressions)/'

if ! command -v clang-format >/dev/null; then
  echo "check_format: clang-format is not installed" >&2
  exit 1
fi

differs=()
enforced_differs=()
while IFS= read -r f; do
  [ -f "$f" ] || continue
  head -n 3 "$f" | grep -qi "do not edit" && continue
  if ! clang-format --dry-run -Werror "$f" >/dev/null 2>&1; then
    differs+=("$f")
    if [ "$mode" = enforce ] || [[ "$f" =~ $always_enforced ]]; then enforced_differs+=("$f"); fi
  fi
done < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.cc' '*.hpp' |
         grep -Ev "$generated" | sort -u)

if [ ${#differs[@]} -eq 0 ]; then
  echo "check_format: every file follows .clang-format"
  exit 0
fi
echo "check_format ($mode): ${#differs[@]} file(s) differ from .clang-format:"
printf '  %s\n' "${differs[@]}"
if [ ${#enforced_differs[@]} -gt 0 ]; then
  echo "check_format: FAILED; see clang-format --dry-run FILE, fix with clang-format -i FILE" >&2
  exit 1
fi
echo "check_format: report only (VLM_FORMAT_CHECK=enforce makes this a failure)"
