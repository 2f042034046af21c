#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Supersampled posters, whole runs.
#  1. View (c) (centre -0.7436438870371587, 0.1318259042053988, pixel size 1e-7, depth
#     4096, 611 x 611) with --supersample 4 into a PNG, against a run of its sample view
#     (pixel size 2.5e-8, 2447 x 2447) without an output file: the cost of the same samples
#     with nothing averaged or written. The whole process's wall time, the pass's own time
#     (--timing) and the peak memory (GNU time's maximum resident set size) of each, the
#     two taking turns, the best of RUNS runs each (the largest peak); 8 and 16 bits a
#     channel, on every core and on 2 (taskset -c 0,1 and --threads 2). The goal: the
#     supersampled run at most 1.10x its sample view's.
#  2. The same view by XaoS, another fractal program, when it is installed (Debian's
#     `xaos`; otherwise the script says how to install it and skips this): its anti-aliased
#     render of one 612 x 612 frame to a PNG (-render of an animation that sets the view,
#     -antialiasing, headless on Qt's offscreen platform), its plain render at 612 and at
#     1224 pixels a side, and this program's posters of the view at N = 4 and N = 2, on
#     every core and on 2, taking turns, the best of RUNS runs each (the least CPU time,
#     the largest peak). Only XaoS's command line is used.
#  3. A 16383 x 16383 poster at N = 4 (a 65536 x 65536 sample picture) of the whole set at
#     depth 256, cheap per sample, into a PNG in a scratch folder (SCRATCH, the build
#     folder unless given; deleted after): its whole run, pass and peak memory, against its
#     sample view without a file, in turn, the best of BIG_RUNS runs (a run each takes
#     tens of seconds on 15 cores). The goal: a peak of at most 512 MiB, as the poster is
#     written while it is computed.
#
# Usage: [SCRATCH=DIR] bench/supersample_timings.sh [BUILD_DIR] [RUNS] [BIG_RUNS]
#        (defaults: build, 5, 1; BIG_RUNS 0 leaves out the 16384 x 16384 poster)
# Needs GNU time (/usr/bin/time, Debian's `time`). Timings mean something only on an
# otherwise idle machine: the load is printed before and after.
set -euo pipefail
build=${1:-build}
runs=${2:-5}
big_runs=${3:-1}
render=$build/mandel-render
[[ -x /usr/bin/time ]] || { echo "supersample_timings.sh: needs /usr/bin/time (apt-get install time)" >&2; exit 1; }
[[ -x $render ]] || { echo "supersample_timings.sh: no $render (build it first)" >&2; exit 1; }
work=$(mktemp -d)
scratch_root=${SCRATCH:-$build}
scratch=
trap 'rm -rf "$work" ${scratch:+"$scratch"}' EXIT

centre=(--center-x -0.7436438870371587 --center-y 0.1318259042053988 --depth 4096)
poster=("${centre[@]}" --pixel-size 1e-7 --width 611 --height 611)
sample=("${centre[@]}" --pixel-size 2.5e-8 --width 2447 --height 2447)
two=(taskset -c 0,1)

# One run of "$@": wall microseconds by bash's own clock (GNU time's is to a hundredth) in
# `wall`, the pass's microseconds in `pass` (empty for a program that does not report it),
# peak KiB in `peak`, CPU milliseconds (user and system) in `cpu`.
run() {
  local start end user system
  start=${EPOCHREALTIME//[!0-9]/}
  /usr/bin/time -f '%M %U %S' -o "$work/time" "$@" >/dev/null 2>"$work/err" || {
    cat "$work/err" >&2
    return 1
  }
  end=${EPOCHREALTIME//[!0-9]/}
  wall=$((end - start))
  read -r peak user system < <(tail -n1 "$work/time")
  cpu=$((10#${user//./}0 + 10#${system//./}0))
  pass=$(sed -n 's/^mandel-render: pass \([0-9]*\) us$/\1/p' "$work/err")
}

# keep NAME: NAME_wall, NAME_pass and NAME_cpu become the least seen so far, NAME_peak the
# largest.
keep() {
  local -n best_wall=$1_wall best_pass=$1_pass best_peak=$1_peak best_cpu=$1_cpu
  ((best_wall == 0 || wall < best_wall)) && best_wall=$wall
  ((${pass:-0} > 0 && (best_pass == 0 || pass < best_pass))) && best_pass=$pass
  ((best_cpu == 0 || cpu < best_cpu)) && best_cpu=$cpu
  ((peak > best_peak)) && best_peak=$peak
  return 0
}

# The width and height of a PNG, from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%d x %d", $1*2^24 + $2*2^16 + $3*2^8 + $4, $5*2^24 + $6*2^16 + $7*2^8 + $8 }'; }

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
echo
echo "1. view (c), 612 x 612 at N = 4, into a PNG (ss), against its sample view, 2448 x 2448,"
echo "   without a file (sv); best of $runs, seconds and MiB; the ratios are ss / sv"
printf '%-5s %4s  %8s %8s %7s  %8s %8s %7s  %7s %7s  %s\n' cores bits "ss whole" "ss pass" \
  "ss peak" "sv whole" "sv pass" "sv peak" whole pass "goal 1.10x"
for cores in all 2; do
  prefix=() threads=()
  [[ $cores == 2 ]] && prefix=("${two[@]}") threads=(--threads 2)
  for bits in 8 16; do
    ss_wall=0 ss_pass=0 ss_peak=0 ss_cpu=0 sv_wall=0 sv_pass=0 sv_peak=0 sv_cpu=0
    for ((i = 0; i < runs; i++)); do
      run "${prefix[@]}" "$render" "${poster[@]}" --supersample 4 --bit-depth "$bits" \
        "${threads[@]}" -o "$work/ss.png" --timing
      keep ss
      size=$(png_size "$work/ss.png")
      rm -f "$work/ss.png"
      run "${prefix[@]}" "$render" "${sample[@]}" --bit-depth "$bits" "${threads[@]}" --timing
      keep sv
    done
    [[ $size == "612 x 612" ]] || { echo "supersample_timings.sh: the poster is $size, not 612 x 612" >&2; exit 1; }
    awk -v c="$cores" -v b="$bits" -v sw="$ss_wall" -v sp="$ss_pass" -v sm="$ss_peak" \
      -v vw="$sv_wall" -v vp="$sv_pass" -v vm="$sv_peak" 'BEGIN {
        r = sw / vw
        printf "%-5s %4s  %8.3f %8.3f %7.1f  %8.3f %8.3f %7.1f  %6.3fx %6.3fx  %s\n", c, b,
          sw / 1e6, sp / 1e6, sm / 1024, vw / 1e6, vp / 1e6, vm / 1024, r, sp / vp,
          r <= 1.10 ? "met" : "MISSED" }'
  done
done

echo
echo "2. view (c) at 612 x 612 against XaoS; best of $runs, seconds and MiB, taking turns"
if ! command -v xaos >/dev/null; then
  echo "   xaos is not installed: apt-get install -y xaos (Debian's package) to compare; skipped"
else
  echo "   $(dpkg-query -W -f '${Package} ${Version}' xaos 2>/dev/null || echo xaos)," \
    "headless on Qt's ${QT_QPA_PLATFORM:-offscreen} platform"
  # One frame: the view's centre, and its width and height in the plane, 612 pixels of 1e-7
  # (XaoS's imaginary axis also grows downward: the same part of the plane, the same way up).
  cat >"$work/c.xaf" <<'XAF'
(initstate)
(formula 'mandel)
(maxiter 4096)
(view -0.7436438870371587 0.1318259042053988 6.12E-05 6.12E-05)
XAF
  # xaos_run SIDE OPTION...: one XaoS run of the frame, SIDE pixels square, into a PNG,
  # checked to be there and of that size.
  xaos_run() {
    local side=$1
    shift
    rm -f "$work"/xaos*.png
    QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} XDG_RUNTIME_DIR=$work run "${prefix[@]}" \
      xaos "${xthreads[@]}" "$@" -render "$work/c.xaf" -basename "$work/xaos" \
      -size "${side}x$side" -renderimage TrueColor
    [[ -s $work/xaos000000.png ]] || { echo "supersample_timings.sh: XaoS wrote no picture" >&2; exit 1; }
    size=$(png_size "$work/xaos000000.png")
    [[ $size == "$side x $side" ]] || { echo "supersample_timings.sh: XaoS's picture is $size" >&2; exit 1; }
  }
  printf '%-5s %-26s %8s %8s %8s %10s\n' cores program whole "CPU s" peak "/ N = 4"
  for cores in all 2; do
    prefix=() threads=() xthreads=(-threads "$(nproc)")
    [[ $cores == 2 ]] && prefix=("${two[@]}") threads=(--threads 2) xthreads=(-threads 2)
    for name in xa xp xd n4 n2; do
      declare "${name}_wall=0" "${name}_pass=0" "${name}_peak=0" "${name}_cpu=0"
    done
    for ((i = 0; i < runs; i++)); do
      xaos_run 612 -antialiasing
      keep xa
      xaos_run 612
      keep xp
      # Twice the side, not anti-aliased: its time and memory against the anti-aliased
      # frame's say how many samples a pixel XaoS takes, which its help does not tell.
      xaos_run 1224
      keep xd
      run "${prefix[@]}" "$render" "${poster[@]}" --supersample 4 "${threads[@]}" -o "$work/ss.png"
      keep n4
      run "${prefix[@]}" "$render" "${poster[@]}" --supersample 2 "${threads[@]}" -o "$work/ss.png"
      keep n2
    done
    for row in "xa|xaos -antialiasing" "xp|xaos, not anti-aliased" "xd|xaos 1224 x 1224, not a-a" \
               "n4|mandel-render N = 4" "n2|mandel-render N = 2"; do
      name=${row%%|*}
      w=${name}_wall m=${name}_peak u=${name}_cpu
      awk -v c="$cores" -v l="${row#*|}" -v w="${!w}" -v m="${!m}" -v u="${!u}" -v o="$n4_wall" 'BEGIN {
        printf "%-5s %-26s %8.3f %8.3f %8.1f %9.2fx\n", c, l, w / 1e6, u / 1e3, m / 1024, w / o }'
    done
  done
  echo "   whole runs, each program's start included; XaoS on -threads $(nproc) and 2"
fi

echo
echo "3. the whole set at 16384 x 16384, N = 4 (65536 x 65536 samples), depth 256, into a PNG,"
echo "   against its sample view without a file; best of $big_runs"
# Pixels of 2^-12 (2^-14 for the samples), exact in every precision: 4 x 4 around the set.
big=(--center-x -0.75 --center-y 0 --pixel-size 0x1p-12 --depth 256 --width 16383 --height 16383
     --supersample 4)
big_sample=(--center-x -0.75 --center-y 0 --pixel-size 0x1p-14 --depth 256 --width 65535
            --height 65535)
free_mib=$(df -Pm "$scratch_root" | awk 'NR == 2 { print $4 }')
if ((big_runs == 0)); then
  echo "   BIG_RUNS is 0: skipped"
elif ((free_mib < 2048)); then
  echo "   only $free_mib MiB free in $scratch_root (SCRATCH): needs 2048; skipped"
else
  scratch=$(mktemp -d "$scratch_root/supersample-big.XXXXXX")
  big_wall=0 big_pass=0 big_peak=0 big_cpu=0 bsv_wall=0 bsv_pass=0 bsv_peak=0 bsv_cpu=0
  for ((i = 0; i < big_runs; i++)); do
    run "$render" "${big[@]}" -o "$scratch/big.png" --timing
    keep big
    bytes=$(stat -c %s "$scratch/big.png")
    size=$(png_size "$scratch/big.png")
    rm -f "$scratch/big.png"
    run "$render" "${big_sample[@]}" --timing
    keep bsv
  done
  [[ $size == "16384 x 16384" ]] || { echo "supersample_timings.sh: the poster is $size" >&2; exit 1; }
  printf '   %-22s %8s %8s %8s %8s\n' "" "whole s" "pass s" "CPU s" "peak MiB"
  for row in "big|N = 4 into a PNG" "bsv|sample view, no file"; do
    name=${row%%|*}
    w=${name}_wall p=${name}_pass u=${name}_cpu m=${name}_peak
    awk -v l="${row#*|}" -v w="${!w}" -v p="${!p}" -v u="${!u}" -v m="${!m}" 'BEGIN {
      printf "   %-22s %8.1f %8.1f %8.1f %8.1f\n", l, w / 1e6, p / 1e6, u / 1e3, m / 1024 }'
  done
  awk -v w="$big_wall" -v v="$bsv_wall" -v m="$big_peak" -v b="$bytes" 'BEGIN {
    printf "   whole runs %.3fx; peak %.1f MiB, goal at most 512: %s; PNG %.1f MiB\n", w / v,
      m / 1024, m <= 512 * 1024 ? "met" : "MISSED", b / 1048576 }'
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
