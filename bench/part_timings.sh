#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Posters in parts: how evenly a split shares the work, and what the merge costs.
#  - The CPU time (user and system) of each of 4 parts of view (e)'s centre at 2000 x 2000,
#    depth 65535, against their mean: the costliest part should take at most 1.3x.
#  - The merge of 4 parts of the whole set at 42520 x 28346: its wall time and peak memory
#    against `cat` copying the parts' bytes into one file.
#
#   bash bench/part_timings.sh BUILD [THREADS]
#
# THREADS (default 2) is each part's --threads. Needs GNU time (/usr/bin/time).
set -euo pipefail
build=${1:?usage: part_timings.sh BUILD [THREADS]}
threads=${2:-2}
render=$build/mandel-render
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "4 parts of view (e)'s centre, 2000 x 2000, depth 65535, $threads threads each"
view_e=(--center-x -0.7436438870371587 --center-y 0.1318259042053988 --pixel-size 1e-10
        --width 1999 --height 1999 --depth 65535 --threads "$threads")
for k in 0 1 2 3; do
  /usr/bin/time -f '%U %S' -o "$work/cpu-$k" "$render" "${view_e[@]}" -o "$work/e.png" --part $k/4 >/dev/null
done
awk 'FNR == 1 { cpu[n++] = $1 + $2 } END {
  for (i = 0; i < n; i++) { sum += cpu[i]; if (cpu[i] > most) most = cpu[i] }
  for (i = 0; i < n; i++) printf "part %d of 4: %8.2f s CPU\n", i, cpu[i]
  printf "mean %.2f s, costliest %.2f s: %.2fx the mean\n", sum / n, most, most / (sum / n) }' \
  "$work"/cpu-0 "$work"/cpu-1 "$work"/cpu-2 "$work"/cpu-3

echo
echo "merge of 4 parts of the whole set, 42520 x 28346, depth 256"
whole=(--center-x -0.75 --center-y 0 --side-length 3.6 --width 42519 --height 28345 --depth 256)
for k in 0 1 2 3; do "$render" "${whole[@]}" -o "$work/w.png" --part $k/4 >/dev/null; done
sync
/usr/bin/time -f '%e s, peak %M KiB' -o "$work/merge" "$render" merge "$work/w.png" >/dev/null
/usr/bin/time -f '%e s, peak %M KiB' -o "$work/cat" sh -c "cat '$work/w.png.parts'/part-* >'$work/cat.out'"
printf 'parts: %s bytes, poster: %s bytes\n' "$(cat "$work/w.png.parts"/part-* | wc -c)" "$(stat -c %s "$work/w.png")"
printf 'merge: %s\ncat:   %s\n' "$(cat "$work/merge")" "$(cat "$work/cat")"
