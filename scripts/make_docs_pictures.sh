#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the pictures of the README in docs/:
#   boundary-1x1.png, boundary-4x4.png      a part of the boundary in the seahorse
#                                           valley, one sample a pixel and 4 x 4 averaged
#   feigenbaum-1x1.png, feigenbaum-4x4.png  the Feigenbaum point, the same two ways
#   window.png                              the window as it starts, its picture drawn
#   deep-antenna.png                        a minibrot at 1e-300 in --precision proven
#   classic-proven.png, classic-strays.png  a view at 1e-12 in proven counts, and where the
#                                           window's extended precision counts otherwise
# Builds mandel-render and mandel-screenshot in BUILD_DIR (default build; configured for
# Release when it is not yet), then renders; the window is shot on Qt's offscreen platform.
# The renders are the same file on every run; the screenshot depends on the installed Qt
# and fonts (fonts-liberation).
# Usage: scripts/make_docs_pictures.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build}")
docs=$root/docs

if [ ! -e "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" --target mandel-render mandel-screenshot mandel-count-differences -j"$(nproc)"
mkdir -p "$docs"

# 300 x 200 pixels of each view, plain and supersampled: the pair shows grain against
# the smooth picture that the same pixels give.
render() {
  local name=$1
  shift
  for n in 1 4; do
    "$build/mandel-render" "$@" --width 299 --height 199 --supersample "$n" \
      -o "$docs/$name-${n}x$n.png" >/dev/null
  done
}

# Filaments and spirals finer than a pixel of 1e-7.
render boundary --center-x -0.7436438870371587 --center-y 0.1318259042053988 \
  --pixel-size 1e-7 --depth 4096
# Left of the point the counts change from pixel to pixel (grain at one sample); the
# cascade of bulbs runs to the right of it.
render feigenbaum --center-x -1.401155189 --center-y 0 --side-length 8e-5 --depth 4096 \
  --colours 7,1,0,13,1,0,29,1,0

QT_QPA_PLATFORM=offscreen "$build/mandel-screenshot" "$docs/window.png"

# A minibrot of period 251 on the antenna near -2, about 3e-300 across (found by
# mandel-render find; bench/views/antenna-p251.view), 2 x 2 samples a pixel.
antenna=$(sed -n 's/^--center-x //p' "$root/bench/views/antenna-p251.view")
"$build/mandel-render" --precision proven --center-x "$antenna" --center-y 0 \
  --side-length 1.24e-299 --width 299 --height 200 --depth 100000 \
  --colours 3,40,40,5,40,80,7,40,120 --supersample 2 -o "$docs/deep-antenna.png" >/dev/null

# View (c) of the benchmarks at a pixel size of 1e-12, far above the 80-bit format's limit:
# the window's extended precision (its sample coordinates still apart) and the exact
# counts of the same doubles differ where rounding has strayed from the exact orbit.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/mandel-render" --center-x -0.7436438870371587 --center-y 0.1318259042053988 \
  --pixel-size 1e-12 --depth 4096 --width 299 --height 199 -o "$work/extended.png" >/dev/null
"$build/mandel-render" --from "$work/extended.png" --counts -o "$work/extended-counts.png" >/dev/null
"$build/mandel-render" --from "$work/extended.png" --precision proven -o "$docs/classic-proven.png" >/dev/null
"$build/mandel-render" --from "$work/extended.png" --precision proven --counts \
  -o "$work/proven-counts.png" >/dev/null
"$build/mandel-count-differences" "$work/extended-counts.png" "$work/proven-counts.png" \
  "$docs/classic-proven.png" "$docs/classic-strays.png"

ls -l "$docs"/boundary-*.png "$docs"/feigenbaum-*.png "$docs"/window.png "$docs"/deep-antenna.png \
  "$docs"/classic-*.png
