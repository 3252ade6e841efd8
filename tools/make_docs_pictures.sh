#!/usr/bin/env bash
# make_docs_pictures.sh - every picture in docs/, from headless sessions of the programs: each
# script in tools/docs/ names its program on its first line ("# vlmNN: ...") and takes a
# snapshot named after each picture it makes; every snapshot but end.png is copied to docs/.
# The pictures come out the same byte for byte as long as the screens do.
#   bash tools/make_docs_pictures.sh [BUILD_DIR]      (default build; the programs must be built)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

made=()
for script in "$here"/tools/docs/*.script; do
  program=$(head -n 1 "$script" | sed -n 's/^# \(vlm[0-9][0-9]\):.*/\1/p')
  if [ -z "$program" ]; then
    echo "make_docs_pictures: $script does not name its program on its first line" >&2
    exit 1
  fi
  dir=$work/$(basename "$script" .script)
  mkdir -p "$dir"
  # Each session ends with its script (status 3) or with Quit (status 0).
  status=0
  (cd "$dir" && VLM_DISPLAY=headless VLM_SCRIPT="$script" VLM_SNAP_DIR="$dir" \
    "$build/bin/$program" 2>/dev/null) || status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
    echo "make_docs_pictures: $program on $(basename "$script") ended with status $status" >&2
    exit 1
  fi
  for png in "$dir"/*.png; do
    name=$(basename "$png")
    [ "$name" = end.png ] && continue
    cp "$png" "$here/docs/$name"
    made+=("$name")
  done
done
echo "wrote ${#made[@]} pictures in docs/: ${made[*]}"
