#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What deep views cost in --precision proven, on an otherwise idle machine:
#   1. each view of bench/views (or the views given) rendered by mandel-render on all cores
#      and on 2 (taskset -c 0,1), the best of RUNS: the whole run, the reference orbit, the
#      rounds of the fast path and of balls; by default without the views whose name says
#      1024 (1024 x 1024 posters, minutes a run on 2 cores: name them to time them);
#   2. FractalNow (Debian's fractalnow, where it is installed), multiple precision at 160
#      bits with every pixel computed, on its own benchmark view, on 1 thread, 2 and all,
#      against mandel-render on the same cores;
#   3. reference orbits at depth 10^6 at 1e-300 and at 1e-5000: one pixel, the orbit's time
#      and the run's peak memory (GNU time).
# The fast path's nanoseconds a round with and without its bound and its share of the pixels
# are mandel-proven-rounds' (built with the benchmarks): mandel-proven-rounds bench/views/*.view
# Usage: bench/deep_timings.sh BUILD_DIR [RUNS] [VIEW...]
set -euo pipefail
build=$(realpath "${1:?usage: deep_timings.sh BUILD_DIR [RUNS] [VIEW...]}")
runs=${2:-3}
shift $(( $# >= 2 ? 2 : 1 ))
here=$(cd "$(dirname "$0")" && pwd)
render=$build/mandel-render
views=("$@")
if [ ${#views[@]} -eq 0 ]; then
  for view in "$here"/views/*.view; do
    case $(basename "$view") in *1024*) ;; *) views+=("$view") ;; esac
  done
fi
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The options of a view file, one "--option value" a line after the comments.
options() { grep -v '^#' "$1" | tr ' ' '\n'; }

# The best of `runs` runs of mandel-render with the given options, on the given CPUs:
# "seconds reference-seconds fast-rounds ball-rounds status".
best() {
  local cpus=$1
  shift
  local best_time="" line
  for ((i = 0; i < runs; i++)); do
    local start end
    start=$(date +%s.%N)
    taskset -c "$cpus" "$render" "$@" --timing 2>"$work/err" >"$work/out" || true
    end=$(date +%s.%N)
    local t
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best_time" ] || (( $(echo "$t < $best_time" | bc -l) )); then
      best_time=$t
      local reference fast balls
      reference=$(sed -n 's/.*reference \([0-9]*\) us/\1/p' "$work/err")
      fast=$(sed -n 's/.*rounds \([0-9]*\) fast.*/\1/p' "$work/err")
      balls=$(sed -n 's/.*fast, \([0-9]*\) in balls/\1/p' "$work/err")
      line=$(printf '%8.3f %8.3f %12s %10s  %s' "$t" "$(echo "${reference:-0} / 1000000" | bc -l)" \
        "${fast:-0}" "${balls:-0}" "$(head -1 "$work/out")")
    fi
  done
  echo "$line"
}

echo "1. Views (best of $runs): seconds, reference orbit seconds, rounds fast, rounds in balls, status"
for view in "${views[@]}"; do
  mapfile -t args < <(options "$view")
  name=$(basename "$view" .view)
  printf '%-18s all %2d cores %s\n' "$name" "$cores" "$(best "0-$((cores - 1))" "${args[@]}")"
  printf '%-18s 2 cores     %s\n' "$name" "$(best 0,1 "${args[@]}")"
done

echo
echo "2. FractalNow 0.8.2 (-l mp -L 160 -i 1) against mandel-render --precision proven, view fractalnow-4e-30"
if command -v fractalnow >/dev/null; then
  cat > "$work/view.config" <<'CONFIG'
c075
mandelbrot
-0.743643887037158704752191506114774 0.131825904205311970493132056385139 4e-28 4e-28
2 20000
1
0x0
iterationcount
smooth
identity
0.025 0
0 0xff 0.25 0xffffff 0.5 0xffff00 0.75 0xff0000 1 0xff
CONFIG
  mapfile -t args < <(options "$here/views/fractalnow-4e-30.view")
  for threads in 1 2 "$cores"; do
    cpus=$([ "$threads" = 1 ] && echo 0 || echo "0-$((threads - 1))")
    start=$(date +%s.%N)
    taskset -c "$cpus" fractalnow -l mp -L 160 -i 1 -j "$threads" -c "$work/view.config" -x 100 -y 100 \
      -o "$work/fractalnow.ppm" >/dev/null 2>&1
    end=$(date +%s.%N)
    theirs=$(echo "$end - $start" | bc -l)
    ours=$(best "$cpus" "${args[@]}" --threads "$threads" | awk '{print $1}')
    printf '%2d threads: FractalNow %8.2f s, mandel-render %7.3f s: %5.1fx\n' "$threads" "$theirs" "$ours" \
      "$(echo "$theirs / $ours" | bc -l)"
  done
else
  echo "fractalnow is not installed (Debian: apt-get install fractalnow): skipped"
fi

echo
echo "3. Reference orbits at depth 1000000: one pixel, all cores"
for view in antenna-p251 antenna-p4161; do
  # The view's pixel size kept (a side length over its width, as a fraction), one pixel.
  width=$(sed -n 's/^--width //p' "$here/views/$view.view")
  mapfile -t args < <(options "$here/views/$view.view" | sed '/^--width$/,+1d;/^--height$/,+1d;/^--depth$/,+1d' |
                      sed "/^--side-length$/{n;s|\$|/$width|}" | sed 's/^--side-length$/--pixel-size/')
  /usr/bin/time -f '%M' -o "$work/memory" "$render" "${args[@]}" --width 0 --height 0 --depth 1000000 \
    --timing 2>"$work/err" >/dev/null || true
  reference=$(sed -n 's/.*reference \([0-9]*\) us/\1/p' "$work/err")
  printf '%-14s orbit %8.2f s, peak memory %6d MiB\n' "$view" "$(echo "${reference:-0} / 1000000" | bc -l)" \
    "$(( $(tail -1 "$work/memory") / 1024 ))"
done
