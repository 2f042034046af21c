#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Render timings: each view by the straight single-thread pass with the plain kernel
# (mandel-render --pass reference), by the shipped pass on every core, and by the shipped
# pass on one thread (what the kernel and the pass gain without the other cores), in turn
# in the same run, the best of RUNS runs each (wall time of the whole process, no output
# file; and the pass's own time, the "pass ratios" of shipped and 1 thread to the
# reference, which leave out the process's start and exit, a fixed cost of about 13 ms on
# a VM that is larger than the shipped pass of the default view); then checks that both passes write byte-identical pictures. Then the kernels'
# cost per round against the bare loops, the compiler's and the hand-scheduled one (the
# least a round of one orbit takes on this machine), from mandel-kernel-timing: the
# single-orbit kernel, and the render pass's row kernel per orbit and round. Last, the
# window against the headless pass, from mandel-window-timing. The best of several runs is
# taken because other work on the machine only ever slows a run down.
#
# Usage: bench/render_timings.sh [BUILD_DIR] [RUNS]   (defaults: build, 5)
# Timings mean something only on an otherwise idle machine: the load is printed before
# and after.
set -euo pipefail
build=${1:-build}
runs=${2:-5}
render=$build/mandel-render
kernel=$build/mandel-kernel-timing
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

area=(--width 611 --height 611)
default=(--center-x 0 --center-y 0 --pixel-size 0x1.0c268bf0eaa1cp-7 "${area[@]}")
boundary=(--center-x -0.7436438870371587 --center-y 0.1318259042053988 --pixel-size 1e-7
          "${area[@]}")
deep_boundary=(--center-x -0.7436438870371587 --center-y 0.1318259042053988
               --pixel-size 1e-10 "${area[@]}")
cardioid_edge=(--center-x -0.7436438870371587 --center-y 0.1318259042053988
               --pixel-size 4.7e-4 "${area[@]}")
views=(
  "a  default 1024|${default[*]} --depth 1024"
  "b  default 65535|${default[*]} --depth 65535"
  "c  boundary 4096|${boundary[*]} --depth 4096"
  "d  single|${default[*]} --depth 1024 --precision single"
  "d  real48|${default[*]} --depth 1024 --precision real48"
  "d  double|${default[*]} --depth 1024 --precision double"
  "d  extended|${default[*]} --depth 1024 --precision extended"
  "e  deep boundary|${deep_boundary[*]} --depth 65535"
  "f  cardioid edge|${cardioid_edge[*]} --depth 4096"
)

# One run: its wall time in microseconds by bash's own clock (reading it with `date` would
# add the start of another process, several milliseconds on a busy VM, to every run) in
# `wall`, and the pass's own time as mandel-render --timing reports it in `pass`.
run() {
  local start end
  start=${EPOCHREALTIME//[!0-9]/}
  "$@" --timing >/dev/null 2>"$work/timing"
  end=${EPOCHREALTIME//[!0-9]/}
  wall=$((end - start))
  read -r _ pass _ <"$work/timing"
}

# keep_best NAME: NAME_wall and NAME_pass become the least seen so far.
keep_best() {
  local -n best_wall=$1_wall best_pass=$1_pass
  ((best_wall == 0 || wall < best_wall)) && best_wall=$wall
  ((best_pass == 0 || pass < best_pass)) && best_pass=$pass
  return 0
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf '%-18s %12s %12s %8s %12s %8s   %-15s %s\n' view "reference ms" "shipped ms" ratio \
  "1 thread ms" ratio "pass ratios" pictures
for entry in "${views[@]}"; do
  name=${entry%%|*}
  read -r -a args <<<"${entry#*|}"
  ref_wall=0 ref_pass=0 ship_wall=0 ship_pass=0 one_wall=0 one_pass=0
  for ((i = 0; i < runs; i++)); do
    run "$render" "${args[@]}" --pass reference
    keep_best ref
    run "$render" "${args[@]}"
    keep_best ship
    run "$render" "${args[@]}" --threads 1
    keep_best one
  done
  "$render" "${args[@]}" --pass reference --output "$work/reference.ppm" >/dev/null
  "$render" "${args[@]}" --output "$work/shipped.ppm" >/dev/null
  same=identical
  cmp -s "$work/reference.ppm" "$work/shipped.ppm" || same=DIFFERENT
  awk -v n="$name" -v r="$ref_wall" -v s="$ship_wall" -v o="$one_wall" -v rp="$ref_pass" \
    -v sp="$ship_pass" -v op="$one_pass" -v p="$same" \
    'BEGIN { printf "%-18s %12.1f %12.1f %7.2fx %12.1f %7.2fx   %6.2fx %6.2fx  %s\n", n, r / 1000,
             s / 1000, r / s, o / 1000, r / o, rp / sp, rp / op, p }'
done
echo
"$kernel" 300

# The window from pressing "Redraw" to "finished" against the headless pass of the same
# view, views (a) and (b), when the window is built (on Qt's offscreen platform unless
# QT_QPA_PLATFORM says otherwise).
if [[ -x $build/mandel-window-timing ]]; then
  for depth in 1024 65535; do
    echo
    QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/mandel-window-timing" "$depth" \
      $((runs * 4)) 2>/dev/null
  done
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
