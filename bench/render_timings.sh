#!/usr/bin/env bash
# Render timings: each view by the straight single-thread pass with the plain kernel
# (mandel-render --pass reference) and by the shipped pass on every core, alternately in
# the same run, the best of RUNS runs each (wall time of the whole process, no output
# file); then checks that both passes write byte-identical pictures. Then the kernel's cost
# per round against the bare loops (mandel_bench, median of 5 repetitions, CPU time): the
# compiler's and the hand-scheduled one, the least a round takes on this machine.
#
# Usage: bench/render_timings.sh [BUILD_DIR] [RUNS]   (defaults: build, 3)
# Timings mean something only on an otherwise idle machine: the load is printed before
# and after.
set -euo pipefail
build=${1:-build}
runs=${2:-3}
render=$build/mandel-render
bench=$build/mandel_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

area=(--width 611 --height 611)
default=(--center-x 0 --center-y 0 --pixel-size 0x1.0c268bf0eaa1cp-7 "${area[@]}")
boundary=(--center-x -0.7436438870371587 --center-y 0.1318259042053988 --pixel-size 1e-7
          "${area[@]}")
views=(
  "a  default 1024|${default[*]} --depth 1024"
  "b  default 65535|${default[*]} --depth 65535"
  "c  boundary 4096|${boundary[*]} --depth 4096"
  "d  single|${default[*]} --depth 1024 --precision single"
  "d  real48|${default[*]} --depth 1024 --precision real48"
  "d  double|${default[*]} --depth 1024 --precision double"
  "d  extended|${default[*]} --depth 1024 --precision extended"
)

# Wall time of one run in microseconds.
micros() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf '%-18s %14s %14s %8s  %s\n' view "reference ms" "shipped ms" ratio pictures
for entry in "${views[@]}"; do
  name=${entry%%|*}
  read -r -a args <<<"${entry#*|}"
  best_ref=0
  best_ship=0
  for ((i = 0; i < runs; i++)); do
    t=$(micros "$render" "${args[@]}" --pass reference)
    ((best_ref == 0 || t < best_ref)) && best_ref=$t
    t=$(micros "$render" "${args[@]}")
    ((best_ship == 0 || t < best_ship)) && best_ship=$t
  done
  "$render" "${args[@]}" --pass reference --output "$work/reference.ppm" >/dev/null
  "$render" "${args[@]}" --output "$work/shipped.ppm" >/dev/null
  same=identical
  cmp -s "$work/reference.ppm" "$work/shipped.ppm" || same=DIFFERENT
  awk -v n="$name" -v r="$best_ref" -v s="$best_ship" -v p="$same" \
    'BEGIN { printf "%-18s %14.1f %14.1f %7.2fx  %s\n", n, r / 1000, s / 1000, r / s, p }'
done

echo
echo "kernel, ns per round (median of 5; points escaping after 3142, 31416, 37755 rounds):"
"$bench" --benchmark_filter='BM_Round' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
  awk -F, '
    NR == 1 { for (i = 1; i <= NF; i++) if ($i == "\"ns_per_round\"") col = i; next }
    $1 ~ /_median"$/ {
      split($1, part, "/"); kind = part[2]; point = part[3]; sub(/_median"/, "", point)
      ns[kind, point] = $col; points[point] = 1
    }
    END {
      printf "%-6s %8s %9s %10s %8s %14s %10s\n", "point", "bare", "bare_x87", "reference",
             "shipped", "shipped/bare_x87", "shipped/bare"
      for (p = 0; p in points; p++)
        printf "%-6s %8.3f %9.3f %10.3f %8.3f %15.3fx %11.3fx\n", p, ns["bare", p],
               ns["bare_x87", p], ns["reference", p], ns["shipped", p],
               ns["shipped", p] / ns["bare_x87", p], ns["shipped", p] / ns["bare", p]
    }'
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
