#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two builds of the same sources against each other, such as a plain Release build and
# one with the distribution's hardening flags: each timed view of render_timings.sh by the
# shipped pass of BEFORE and of AFTER in turn, the best of RUNS runs each: the pass's own
# time on all cores, and the CPU time of the whole process on one thread (which other work
# on the machine disturbs less); the pictures compared byte for byte; and the wall time of
# a one-pixel picture, nothing but the process's start and exit (which BIND_NOW may
# lengthen). Then each build's
# mandel-kernel-timing in turn, RUNS times, the best per kernel and point (ns per round;
# the pair per orbit and round).
# Usage: bench/compare_builds.sh BEFORE_DIR AFTER_DIR [RUNS]   (RUNS default 5)
# Each folder holds mandel-render and mandel-kernel-timing. Timings mean something only on
# an otherwise idle machine: the load is printed before and after.
set -euo pipefail
before=$1
after=$2
runs=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/timed_runs.sh"

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
echo "before: $before   after: $after   best of $runs"
printf '%-18s %24s %7s   %24s %7s\n' "" "pass ms, all cores" "" "CPU ms, 1 thread" ""
printf '%-18s %11s %12s %7s   %11s %12s %7s   %s\n' view before after ratio before after ratio \
  pictures
for entry in "${views[@]}"; do
  name=${entry%%|*}
  read -r -a args <<<"${entry#*|}"
  old_wall=0 old_pass=0 old_cpu=0 new_wall=0 new_pass=0 new_cpu=0
  old1_wall=0 old1_pass=0 old1_cpu=0 new1_wall=0 new1_pass=0 new1_cpu=0
  for ((i = 0; i < runs; i++)); do
    run "$before/mandel-render" "${args[@]}"
    keep_best old
    run "$after/mandel-render" "${args[@]}"
    keep_best new
    run "$before/mandel-render" "${args[@]}" --threads 1
    keep_best old1
    run "$after/mandel-render" "${args[@]}" --threads 1
    keep_best new1
  done
  "$before/mandel-render" "${args[@]}" --output "$work/before.ppm" >/dev/null
  "$after/mandel-render" "${args[@]}" --output "$work/after.ppm" >/dev/null
  same=identical
  cmp -s "$work/before.ppm" "$work/after.ppm" || same=DIFFERENT
  awk -v n="$name" -v o="$old_pass" -v a="$new_pass" -v o1="$old1_cpu" -v a1="$new1_cpu" \
    -v p="$same" 'BEGIN { printf "%-18s %11.2f %12.2f %6.3fx   %11d %12d %6.3fx   %s\n", n,
                          o / 1000, a / 1000, a / o, o1, a1, a1 / o1, p }'
done
tiny=(--center-x 0 --center-y 0 --pixel-size 1 --width 0 --height 0)
old_wall=0 old_pass=0 old_cpu=0 new_wall=0 new_pass=0 new_cpu=0
for ((i = 0; i < runs * 4; i++)); do
  run "$before/mandel-render" "${tiny[@]}"
  keep_best old
  run "$after/mandel-render" "${tiny[@]}"
  keep_best new
done
awk -v o="$old_wall" -v a="$new_wall" -v r=$((runs * 4)) 'BEGIN {
  printf "start and exit, wall ms, best of %d: %.2f before, %.2f after, %.3fx\n", r, o / 1000,
         a / 1000, a / o }'

# The kernels: each build's timing in turn, the least per point and kernel over the runs.
echo
for ((i = 0; i < runs; i++)); do
  "$before/mandel-kernel-timing" 100 | awk 'NR > 2 { print "before", $0 }' >>"$work/kernels"
  "$after/mandel-kernel-timing" 100 | awk 'NR > 2 { print "after", $0 }' >>"$work/kernels"
done
awk '
  { key = $2; rounds[key] = $3
    for (k = 5; k <= 8; k++) {
      slot = $1 SUBSEP key SUBSEP k
      if (!(slot in best) || $k < best[slot]) best[slot] = $k
    } }
  END {
    printf "ns per round    %-28s %-28s\n", "before", "after"
    printf "%-6s %7s %6s %6s %6s %6s  %6s %6s %6s %6s   %s\n", "point", "rounds", "x87", "ref",
           "single", "pair", "x87", "ref", "single", "pair", "single, pair after/before"
    for (key = 0; (key "") in rounds; key++) {
      printf "%-6s %7s", key, rounds[key]
      for (b = 0; b < 2; b++) {
        side = b ? "after" : "before"
        for (k = 5; k <= 8; k++) printf " %6.3f", best[side, key, k]
        printf " "
      }
      printf "  %6.3fx %6.3fx\n", best["after", key, 7] / best["before", key, 7],
             best["after", key, 8] / best["before", key, 8]
    }
  }' "$work/kernels"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
