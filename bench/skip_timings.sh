#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What skipping gains a deep view in --precision proven, on an otherwise idle machine: each
# view of bench/views (or the views given) rendered by mandel-render on all cores and on 2
# (taskset -c 0,1), the best of RUNS with skipping (bilinear steps over rounds, interior
# pixels proven early) and the best of RUNS with MANDEL_TEST_NO_SKIPPING=1:
#   the seconds of each, the speed-up, and from the fast path's line of --timing ("fast path:
#   I iterated, S skipped, C cut (counts' sum T); P in interior proofs") the share of the
#   counts' sum that was iterated in percent, the rounds skipped and cut, and P; "-" where a
#   build prints no such line (one from before skipping). A share marked "!" is of a line
#   whose I + S + C is not T. The last column says whether the two posters' bytes are the
#   same, as they must be.
# The interior share of the views at depth 10^6 (of the pixels that reach the depth, those
# whose interior proof stops them before a fifth of it) needs each pixel's rounds, which
# mandel-render does not print: it is left to mandel-proven-rounds (built with the
# benchmarks), which counts pixel by pixel.
# The 1024 x 1024 view at depth 10^6 is the long one: without skipping, about 2 minutes a run
# on 15 cores and about 17 on 2 (an estimate from its 128 x 128 render), so give it RUNS 1 or
# leave it out by naming the other views.
# Usage: bench/skip_timings.sh BUILD_DIR [RUNS] [VIEW...]
set -euo pipefail
build=$(realpath "${1:?usage: skip_timings.sh BUILD_DIR [RUNS] [VIEW...]}")
runs=${2:-3}
shift $(( $# >= 2 ? 2 : 1 ))
here=$(cd "$(dirname "$0")" && pwd)
render=$build/mandel-render
views=("$@")
[ ${#views[@]} -gt 0 ] || views=("$here"/views/*.view)
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The options of a view file, one "--option value" a line after the comments.
options() { grep -v '^#' "$1" | tr ' ' '\n'; }

# The fast path's line of --timing in the file given, as "share skipped cut interior", or
# "- - - -" where there is none.
fast_path() {
  local numbers
  numbers=$(sed -n "s/.*fast path: \([0-9]*\) iterated, \([0-9]*\) skipped, \([0-9]*\) cut (counts' sum \([0-9]*\)); \([0-9]*\) in interior proofs.*/\1 \2 \3 \4 \5/p" "$1" | head -1)
  if [ -z "$numbers" ]; then
    echo "- - - -"
    return
  fi
  local iterated skipped cut sum interior share mark=""
  read -r iterated skipped cut sum interior <<<"$numbers"
  [ "$(echo "$iterated + $skipped + $cut" | bc)" = "$sum" ] || mark="!"
  if [ "$sum" = 0 ]; then share="-"; else share=$(printf '%.2f' "$(echo "100 * $iterated / $sum" | bc -l)"); fi
  echo "$share$mark $skipped $cut $interior"
}

# The best of `runs` runs of mandel-render with the given options on the given CPUs, with
# skipping ("skip") or without ("plain"): its seconds on stdout; its standard error and
# poster kept as $work/<kind>.err and $work/<kind>.png.
best() {
  local kind=$1 cpus=$2
  shift 2
  local best_time="" t start end
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s.%N)
    if [ "$kind" = plain ]; then
      MANDEL_TEST_NO_SKIPPING=1 taskset -c "$cpus" "$render" "$@" --timing -o "$work/run.png" \
        2>"$work/run.err" >"$work/run.out" || true
    else
      taskset -c "$cpus" "$render" "$@" --timing -o "$work/run.png" 2>"$work/run.err" >"$work/run.out" || true
    fi
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best_time" ] || (( $(echo "$t < $best_time" | bc -l) )); then
      best_time=$t
      mv "$work/run.err" "$work/$kind.err"
      mv "$work/run.png" "$work/$kind.png" 2>/dev/null || rm -f "$work/$kind.png"
      head -1 "$work/run.out" >"$work/$kind.status"
    fi
  done
  echo "$best_time"
}

# One view on the given CPUs: the line of the table.
row() {
  local cpus=$1
  shift
  local skip plain same
  skip=$(best skip "$cpus" "$@")
  plain=$(best plain "$cpus" "$@")
  if [ ! -s "$work/skip.png" ] || [ ! -s "$work/plain.png" ]; then
    same="no poster: $(cat "$work/skip.status")"
  elif cmp -s "$work/skip.png" "$work/plain.png"; then
    same="same"
  else
    same="DIFFER"
  fi
  read -r share skipped cut interior <<<"$(fast_path "$work/skip.err")"
  printf '%8.3f %8.3f %7.2fx %9s %16s %16s %10s  %s\n' "$skip" "$plain" "$(echo "$plain / $skip" | bc -l)" \
    "$share" "$skipped" "$cut" "$interior" "$same"
}

echo "Views (best of $runs): seconds skipping, seconds not (MANDEL_TEST_NO_SKIPPING=1), speed-up,"
echo "iterated % of the counts' sum, rounds skipped, rounds cut, interior proofs, the posters' bytes"
for view in "${views[@]}"; do
  mapfile -t args < <(options "$view")
  name=$(basename "$view" .view)
  printf '%-22s all %2d cores %s\n' "$name" "$cores" "$(row "0-$((cores - 1))" "${args[@]}")"
  printf '%-22s 2 cores      %s\n' "$name" "$(row 0,1 "${args[@]}")"
done
