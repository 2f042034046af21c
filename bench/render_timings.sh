#!/usr/bin/env bash
# Render timings: each view by the straight single-thread pass with the plain kernel
# (mandel-render --pass reference), by the shipped pass on every core, and by the shipped
# pass on one thread (what the kernel and the pass gain without the other cores), in turn
# in the same run, the best of RUNS runs each (wall time of the whole process, no output
# file); then checks that both passes write byte-identical pictures. Then the kernels'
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
views=(
  "a  default 1024|${default[*]} --depth 1024"
  "b  default 65535|${default[*]} --depth 65535"
  "c  boundary 4096|${boundary[*]} --depth 4096"
  "d  single|${default[*]} --depth 1024 --precision single"
  "d  real48|${default[*]} --depth 1024 --precision real48"
  "d  double|${default[*]} --depth 1024 --precision double"
  "d  extended|${default[*]} --depth 1024 --precision extended"
  "e  deep boundary|${deep_boundary[*]} --depth 65535"
)

# Wall time of one run in microseconds, by bash's own clock: reading it with `date` would
# add the start of another process (several milliseconds on a busy VM) to every run.
micros() {
  local start end
  start=${EPOCHREALTIME//[!0-9]/}
  "$@" >/dev/null
  end=${EPOCHREALTIME//[!0-9]/}
  echo $((end - start))
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf '%-18s %13s %13s %8s %13s %8s  %s\n' view "reference ms" "shipped ms" ratio \
  "1 thread ms" ratio pictures
for entry in "${views[@]}"; do
  name=${entry%%|*}
  read -r -a args <<<"${entry#*|}"
  best_ref=0
  best_ship=0
  best_one=0
  for ((i = 0; i < runs; i++)); do
    t=$(micros "$render" "${args[@]}" --pass reference)
    ((best_ref == 0 || t < best_ref)) && best_ref=$t
    t=$(micros "$render" "${args[@]}")
    ((best_ship == 0 || t < best_ship)) && best_ship=$t
    t=$(micros "$render" "${args[@]}" --threads 1)
    ((best_one == 0 || t < best_one)) && best_one=$t
  done
  "$render" "${args[@]}" --pass reference --output "$work/reference.ppm" >/dev/null
  "$render" "${args[@]}" --output "$work/shipped.ppm" >/dev/null
  same=identical
  cmp -s "$work/reference.ppm" "$work/shipped.ppm" || same=DIFFERENT
  awk -v n="$name" -v r="$best_ref" -v s="$best_ship" -v o="$best_one" -v p="$same" \
    'BEGIN { printf "%-18s %13.1f %13.1f %7.2fx %13.1f %7.2fx  %s\n", n, r / 1000, s / 1000,
             r / s, o / 1000, r / o, p }'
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
