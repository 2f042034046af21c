#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How far a light view gains from the cores: view (a), the default view's 612 x 612 pass
# at depth 1024 (rows of some tens of microseconds), on one thread and on every core, in
# turn, the best and the median of RUNS runs each of the pass's own time (mandel-render
# --timing), and all cores against one thread; the goal: at most 0.25 on 15 cores. The
# workers are started before the pass, as a poster's run starts them while it sets up
# its file: the pass waits for those not yet ready, and ends them, but does not start
# their threads. The whole process's wall time is printed too, which has all of that and
# the process's own start and exit (some milliseconds), and that of the same run writing
# the poster's PNG, where the workers start while its file is set up (the two posters are
# compared byte for byte). The best is taken because other work on the machine only ever
# slows a run down; the median because a new process on a VM now and then loses a
# millisecond to its first page faults.
# Usage: bench/thread_scaling.sh [BUILD_DIR] [RUNS]   (defaults: build, 20)
set -euo pipefail
build=${1:-build}
runs=${2:-20}
render=$build/mandel-render
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The views, and run.
source "$(dirname "$0")/timed_runs.sh"

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $cores cores"
for ((i = 0; i < runs; i++)); do
  run "$render" "${default[@]}" --depth 1024 --threads 1
  echo "$pass" >>"$work/one"
  echo "$wall" >>"$work/one-wall"
  run "$render" "${default[@]}" --depth 1024 --threads "$cores"
  echo "$pass" >>"$work/all"
  echo "$wall" >>"$work/all-wall"
  run "$render" "${default[@]}" --depth 1024 --threads 1 -o "$work/one.png"
  echo "$wall" >>"$work/one-png"
  run "$render" "${default[@]}" --depth 1024 --threads "$cores" -o "$work/all.png"
  echo "$wall" >>"$work/all-png"
  cmp -s "$work/one.png" "$work/all.png" || { echo "the posters differ" >&2; exit 1; }
done
best() { sort -n "$1" | head -n1; }
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# line WHAT ONE ALL: the best (median) of both and their ratios.
line() {
  awk -v w="$1" -v c="$cores" -v o="$(best "$2")" -v a="$(best "$3")" \
    -v om="$(median "$2")" -v am="$(median "$3")" 'BEGIN {
      printf "  %-8s 1 thread %7.2f (%.2f)   %d threads %7.2f (%.2f)   ratio %.3f (%.3f)\n",
             w, o / 1000, om / 1000, c, a / 1000, am / 1000, a / o, am / om }'
}
echo "view (a) 612 x 612, depth 1024, ms, best (median) of $runs:"
line pass "$work/one" "$work/all"
line process "$work/one-wall" "$work/all-wall"
line "with PNG" "$work/one-png" "$work/all-png"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
