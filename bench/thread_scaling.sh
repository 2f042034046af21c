#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How far a light view gains from the cores: view (a), the default view's 612 x 612 pass
# at depth 1024 (rows of some tens of microseconds), on one thread and on every core, in
# turn, the best of RUNS runs each of the pass's own time (mandel-render --timing: the
# workers' start and end included, the process's not), and all cores against one thread.
# The goal: at most 0.25 on 15 cores. The best is taken because other work on the machine
# only ever slows a run down; the median is printed too, as a new process on a VM can
# lose a millisecond to its first page faults and thread starts.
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
  run "$render" "${default[@]}" --depth 1024 --threads "$cores"
  echo "$pass" >>"$work/all"
done
best() { sort -n "$1" | head -n1; }
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
awk -v r="$runs" -v c="$cores" -v o="$(best "$work/one")" -v a="$(best "$work/all")" \
  -v om="$(median "$work/one")" -v am="$(median "$work/all")" 'BEGIN {
    printf "view (a) 612 x 612, depth 1024, pass ms, best (median) of %d:\n", r
    printf "  1 thread %7.2f (%.2f)   %d threads %7.2f (%.2f)   ratio %.3f (%.3f)\n",
           o / 1000, om / 1000, c, a / 1000, am / 1000, a / o, am / om }'
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
