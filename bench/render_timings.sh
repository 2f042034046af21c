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
# window against the headless pass, from mandel-window-timing. Then the 6001 x 6001 poster
# of the default view as a PNG, its whole run against its pass (poster_timings.sh), and the
# sizes of the PNGs of the default and boundary views (also against the mandel-render of
# another build, BEFORE, to compare writers). The best of several runs is taken because
# other work on the machine only ever slows a run down.
#
# Last, a zoom film against the same frames rendered as posters, one process each.
#
# Usage: [BEFORE=OTHER_BUILD_DIR] bench/render_timings.sh [BUILD_DIR] [RUNS] [FILM_RUNS]
#        (defaults: build, 5, 1)
# Timings mean something only on an otherwise idle machine: the load is printed before
# and after.
set -euo pipefail
build=${1:-build}
runs=${2:-5}
film_runs=${3:-1}
render=$build/mandel-render
kernel=$build/mandel-kernel-timing
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The views, and run and keep_best.
source "$(dirname "$0")/timed_runs.sh"

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf '%-18s %12s %12s %8s %12s %8s   %-15s %s\n' view "reference ms" "shipped ms" ratio \
  "1 thread ms" ratio "pass ratios" pictures
for entry in "${views[@]}"; do
  name=${entry%%|*}
  read -r -a args <<<"${entry#*|}"
  ref_wall=0 ref_pass=0 ref_cpu=0 ship_wall=0 ship_pass=0 ship_cpu=0 one_wall=0 one_pass=0 one_cpu=0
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
# The poster: written as it is computed, so its whole run against a run without a file (the
# pass alone) and its peak memory, by poster_timings.sh (BEFORE's build in turn).
echo
poster=(--center-x 0 --center-y 0 --side-length 5 --width 5999 --height 5999 --depth 1024)
builds=("$render")
[[ -n ${BEFORE:-} ]] && builds+=("$BEFORE/mandel-render")
bash "$(dirname "$0")/poster_timings.sh" "$build" "$runs" default6001
echo
echo "PNG sizes in bytes"
sizes=(
  "a  default 611|${default[*]} --depth 1024"
  "c  boundary 611|${boundary[*]} --depth 4096"
  "default 6000|${poster[*]}"
  "boundary 6000|--center-x -0.7436438870371587 --center-y 0.1318259042053988 --pixel-size 1e-7 --width 5999 --height 5999 --depth 4096"
)
printf '%-18s %14s' view "$build"
[[ -n ${BEFORE:-} ]] && printf ' %14s' "BEFORE"
echo
for entry in "${sizes[@]}"; do
  read -r -a args <<<"${entry#*|}"
  printf '%-18s' "${entry%%|*}"
  for program in "${builds[@]}"; do
    "$program" "${args[@]}" --output "$work/size.png" >/dev/null
    printf ' %14d' "$(stat -c %s "$work/size.png")"
  done
  echo
done

# The film: 611 x 611, 120 frames from the window's start view into view (c)'s centre at
# its pixel size and depth, made by one process (mandel-render film), against the same
# frames rendered as posters by the command lines --list prints, a process each, into PNG
# files as the film's are; the two take turns, the best of FILM_RUNS runs each. The goal:
# the film costs no more than its frames, at most 1.0x.
film=(film --center-x -0.7436438870371587 --center-y 0.1318259042053988 --pixel-size 1e-7
      --depth 4096 "${area[@]}" --frames 120)
"$render" "${film[@]}" -o "$work/posters" --list >"$work/frames"
film_best=0 posters_best=0
for ((i = 0; i < film_runs; i++)); do
  rm -rf "$work/film" "$work/posters"
  mkdir "$work/posters"
  start=${EPOCHREALTIME//[!0-9]/}
  "$render" "${film[@]}" -o "$work/film" 2>/dev/null
  end=${EPOCHREALTIME//[!0-9]/}
  ((film_best == 0 || end - start < film_best)) && film_best=$((end - start))
  start=${EPOCHREALTIME//[!0-9]/}
  while read -r _ line; do
    read -r -a args <<<"$line"
    "$render" "${args[@]}" >/dev/null
  done <"$work/frames"
  end=${EPOCHREALTIME//[!0-9]/}
  ((posters_best == 0 || end - start < posters_best)) && posters_best=$((end - start))
done
# The pictures: a film's frame differs from its poster only in its view chunk, which also
# names the film; from the first picture data chunk on the files are the same.
pictures() { tail -c +"$(grep -obUa IDAT "$1" | head -n1 | cut -d: -f1)" "$1"; }
same=identical
for f in "$work"/posters/frame-*.png; do
  cmp -s <(pictures "$f") <(pictures "$work/film/${f##*/}") || same=DIFFERENT
done
awk -v f="$film_best" -v p="$posters_best" -v s="$same" \
  'BEGIN { printf "\nfilm of 120 frames: %.1f s, %.2f frames per second; the same frames as posters: %.1f s; film / posters %.2fx, pictures %s\n",
           f / 1e6, 120e6 / f, p / 1e6, f / p, s }'
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
