#!/usr/bin/env bash
# make_guide_pictures.sh - the main screens that the README shows, from one headless session:
# the General main menu and the menus of the three working programs. Writes
# docs/general_menu.png, docs/tf_menu.png, docs/sv_menu.png and docs/utility_menu.png.
#   bash tools/make_guide_pictures.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Title: Continue; 1: the transfer-function program, Continue past its loop diagram; 8: the
# General main menu, 2: the state-variable program; 6: the General main menu, 3: utilities;
# 8 and 4: Quit.
cat > "$work/guide.script" <<'SCRIPT'
type 1
snap general_menu
type 1
type 1
snap tf_menu
type 8
type 2
snap sv_menu
type 6
type 3
snap utility_menu
type 8
type 4
SCRIPT
(cd "$work" && VLM_DISPLAY=headless VLM_SCRIPT="$work/guide.script" VLM_SNAP_DIR="$work" \
  "$build/bin/vlm30")
for name in general_menu tf_menu sv_menu utility_menu; do
  cp "$work/$name.png" "$here/docs/$name.png"
done
echo "wrote docs/general_menu.png, tf_menu.png, sv_menu.png, utility_menu.png"
