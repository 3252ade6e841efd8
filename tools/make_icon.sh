#!/usr/bin/env bash
# make_icon.sh - the desktop icon, drawn from the package's own screen: a headless session of the
# transfer-function program plots the step response of G(s) = 2/(s^2 + 3s + 2) behind a
# zero-order hold (T = 0.2, K = 2); the plot area is cut out, its points thickened, scaled down
# and framed in the screen's frame blue. Writes packaging/icons/vlm30-48.png and -128.png.
# Needs ImageMagick's convert; run it again only when the picture should change:
#   bash tools/make_icon.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Title: Continue; General main menu: 1; loop diagram: Continue; Design menu 1: G(s) of order 2
# (numerator 2, denominator 2 + 3s + s^2), no corrections, T = .2, D(z) = 1; item 6: K = 2,
# step input of height 1, 30 points; results: See Plot.
cat > "$work/icon.script" <<'SCRIPT'
type 1
type 1
type 1
type 1
type 2
enter
type 2
enter
type 3
enter
type 2
enter
type 0
enter
type 1
type .2
enter
type 1
type 1
type 6
type 2
enter
type 1
type 1
enter
type 1
type 1
snap plot
SCRIPT
(cd "$work" && VLM_DISPLAY=headless VLM_SCRIPT="$work/icon.script" VLM_SNAP_DIR="$work" \
  "$build/bin/vlm30" 2>/dev/null) || true
test -s "$work/plot.png" || { echo "make_icon.sh: the session did not reach the plot" >&2; exit 1; }

for size in 48 128; do
  border=$((size / 16))
  inner=$((size - 2 * border))
  convert "$work/plot.png" -crop 306x306+38+66 +repage -morphology Erode Square:1 \
    -filter Box -resize "${inner}x${inner}" -bordercolor '#5555FF' -border "$border" \
    -strip "$here/packaging/icons/vlm30-$size.png"
done
echo "wrote packaging/icons/vlm30-48.png and vlm30-128.png"
