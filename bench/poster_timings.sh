#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Posters, whole runs: for each poster, the process's wall time with the PNG written, the
# same run without an output file (the cost of its pass alone, since a poster is written
# as it is computed), the pass's own time (--timing), their ratios, the peak memory of the
# run with the file (GNU time's maximum resident set size) and the file's size. The best
# of RUNS runs each, the runs with and without a file taking turns; with BEFORE=DIR the
# mandel-render of another build takes its turn too (a build from before posters were
# streamed, say).
#
#   bash bench/poster_timings.sh BUILD [RUNS] [POSTER...]
#
# POSTER is any of
#   default6001  the default view (centre 0, 0, side length 5) at 6001 x 6001, depth 1024
#   whole42520   the whole set at 42520 x 28346 (a 75 x 50 cm print at 1440 ppi), depth 256
#   feigenbaum   the Feigenbaum point at 42520 x 28346 (centre -1.401155189, 0, side length
#                4e-5, depth 4096, colours 7,1,0,13,1,0,29,1,0): RGB rows that compress
#                to about half, mirrored about the middle row, so that nearly the whole
#                picture waits, compressed, for its first rows (minutes on 15 cores)
# default6001 alone when none is given. Needs GNU time (/usr/bin/time, Debian's `time`).
set -euo pipefail
build=${1:?usage: poster_timings.sh BUILD [RUNS] [POSTER...]}
runs=${2:-5}
shift $(($# < 2 ? $# : 2))
posters=("$@")
((${#posters[@]})) || posters=(default6001)
[[ -x /usr/bin/time ]] || { echo "poster_timings.sh: needs /usr/bin/time (apt-get install time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
programs=("$build/mandel-render")
[[ -n ${BEFORE:-} ]] && programs+=("$BEFORE/mandel-render")

declare -A options=(
  [default6001]="--center-x 0 --center-y 0 --side-length 5 --width 6000 --height 6000 --depth 1024"
  [whole42520]="--center-x -0.75 --center-y 0 --side-length 3.6 --width 42519 --height 28345 --depth 256"
  [feigenbaum]="--center-x -1.401155189 --center-y 0 --side-length 4e-5 --width 42519 --height 28345 --depth 4096 --colours 7,1,0,13,1,0,29,1,0"
)

# One run of "$@": wall seconds in `wall` (by bash's own clock: time's own is to a
# hundredth), the pass's seconds in `pass`, peak KiB in `peak`.
run() {
  local start end
  start=${EPOCHREALTIME//[!0-9]/}
  /usr/bin/time -f '%M' -o "$work/time" "$@" --timing >/dev/null 2>"$work/err" || {
    cat "$work/err" >&2
    return 1
  }
  end=${EPOCHREALTIME//[!0-9]/}
  wall=$(awk -v us=$((end - start)) 'BEGIN { printf "%.3f", us / 1e6 }')
  read -r peak <"$work/time"
  pass=$(sed -n 's/^\(mandel-render: \)\{0,1\}pass \([0-9]*\) us$/\2/p' "$work/err" |
    awk '{ printf "%.3f", $1 / 1e6 }')
}

less() { awk -v a="$1" -v b="$2" 'BEGIN { print ((b == "" || a < b) ? a : b) }'; }

printf 'load average before: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-12s %-32s %9s %9s %9s %8s %8s %9s %9s\n' poster mandel-render "whole s" "no-file s" \
  "pass s" "whole/nf" "whole/p" "peak MiB" "file MiB"
for poster in "${posters[@]}"; do
  [[ -n ${options[$poster]:-} ]] || { echo "poster_timings.sh: no poster '$poster'" >&2; exit 1; }
  read -r -a args <<<"${options[$poster]}"
  declare -A whole=() bare=() passes=() peaks=() sizes=()
  for ((i = 0; i < runs; i++)); do
    for program in "${programs[@]}"; do
      run "$program" "${args[@]}" --output "$work/poster.png"
      whole[$program]=$(less "$wall" "${whole[$program]:-}")
      passes[$program]=$(less "$pass" "${passes[$program]:-}")
      peaks[$program]=$(awk -v a="$peak" -v b="${peaks[$program]:-0}" 'BEGIN { print (a > b ? a : b) }')
      sizes[$program]=$(stat -c %s "$work/poster.png")
      rm -f "$work/poster.png"
      run "$program" "${args[@]}"
      bare[$program]=$(less "$wall" "${bare[$program]:-}")
    done
  done
  for program in "${programs[@]}"; do
    awk -v n="$poster" -v b="$program" -v w="${whole[$program]}" -v f="${bare[$program]}" \
      -v p="${passes[$program]}" -v m="${peaks[$program]}" -v s="${sizes[$program]}" 'BEGIN {
        printf "%-12s %-32s %9.3f %9.3f %9.3f %7.2fx %7.2fx %9.0f %9.1f\n",
          n, b, w, f, p, w / f, w / p, m / 1024, s / 1048576 }'
  done
  unset whole bare passes peaks sizes
done
printf 'load average after: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
