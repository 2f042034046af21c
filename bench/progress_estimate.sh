#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The progress line's estimate against the truth: renders one poster on a pseudo-terminal
# (script(1)), so that mandel-render shows its progress line, and prints what the line said
# was left at about 10, 50 and 90 % of the render's whole time, against what was in fact
# left then. The line shows whole seconds, so a render should take a minute or more.
# Usage: bench/progress_estimate.sh BUILD_DIR MANDEL_RENDER_OPTIONS...
# Meaningful only on an otherwise idle machine: the load is printed before and after.
set -euo pipefail
build=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf -v command '%q ' "$build/mandel-render" "$@" --output "$work/poster.png"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
start=${EPOCHREALTIME//[!0-9]/}
script -q -e -c "$command" /dev/null >"$work/terminal"
end=${EPOCHREALTIME//[!0-9]/}
total=$(((end - start) / 1000000))

seconds() { awk -F: '{ s = 0; for (i = 1; i <= NF; ++i) s = s * 60 + $i; print s }' <<<"$1"; }
# One line a shown state: "ELAPSED LEFT", in seconds.
tr '\r' '\n' <"$work/terminal" |
  sed -n 's/.* \([0-9:]*\) elapsed, about \([0-9:]*\) left.*/\1 \2/p' |
  while read -r elapsed left; do echo "$(seconds "$elapsed") $(seconds "$left")"; done \
    >"$work/states"
echo "$* : $total s in all"
printf '%8s %10s %14s %12s\n' "of time" "elapsed s" "estimate s" "truth s"
for percent in 10 50 90; do
  awk -v t="$total" -v p="$percent" '$1 >= t * p / 100 {
    printf "%7d%% %10d %14d %12d\n", p, $1, $2, t - $1; exit }' "$work/states"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
