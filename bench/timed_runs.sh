# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by render_timings.sh and compare_builds.sh: the timed views, all 611 x 611, as
# mandel-render options, and how one run is timed. The caller sets `work`, a scratch
# folder.

area=(--width 611 --height 611)
default=(--center-x 0 --center-y 0 --pixel-size 0x1.0c268bf0eaa1cp-7 "${area[@]}")
boundary=(--center-x -0.7436438870371587 --center-y 0.1318259042053988 --pixel-size 1e-7
          "${area[@]}")
deep_boundary=(--center-x -0.7436438870371587 --center-y 0.1318259042053988
               --pixel-size 1e-10 "${area[@]}")
cardioid_edge=(--center-x -0.7436438870371587 --center-y 0.1318259042053988
               --pixel-size 4.7e-4 "${area[@]}")
views=(
  "a  default 1024|${default[*]} --depth 1024"
  "b  default 65535|${default[*]} --depth 65535"
  "c  boundary 4096|${boundary[*]} --depth 4096"
  "d  single|${default[*]} --depth 1024 --precision single"
  "d  real48|${default[*]} --depth 1024 --precision real48"
  "d  double|${default[*]} --depth 1024 --precision double"
  "d  extended|${default[*]} --depth 1024 --precision extended"
  "e  deep boundary|${deep_boundary[*]} --depth 65535"
  "f  cardioid edge|${cardioid_edge[*]} --depth 4096"
)

# One run: its wall time in microseconds by bash's own clock (reading it with `date` would
# add the start of another process, several milliseconds on a busy VM, to every run) in
# `wall`, the pass's own time as mandel-render --timing reports it in `pass` (and the
# picture file's write in `write`, empty where the build does not report it), and the
# process's CPU time (user and system, in milliseconds) in `cpu`, which other work on the
# machine disturbs less than the wall time.
run() {
  local start end user system TIMEFORMAT='%3U %3S'
  start=${EPOCHREALTIME//[!0-9]/}
  { time "$@" --timing >/dev/null 2>"$work/timing"; } 2>"$work/cpu"
  end=${EPOCHREALTIME//[!0-9]/}
  wall=$((end - start))
  # "mandel-render: pass N us"; builds from before every line was led by the name: "pass N us".
  pass=$(sed -n 's/^\(mandel-render: \)\{0,1\}pass \([0-9]*\) us$/\2/p' "$work/timing")
  write=$(sed -n 's/^mandel-render: write \([0-9]*\) us$/\1/p' "$work/timing")
  read -r user system <"$work/cpu"
  cpu=$((10#${user//./} + 10#${system//./}))
}

# keep_best NAME: NAME_wall, NAME_pass and NAME_cpu become the least seen so far.
keep_best() {
  local -n best_wall=$1_wall best_pass=$1_pass best_cpu=$1_cpu
  ((best_wall == 0 || wall < best_wall)) && best_wall=$wall
  ((best_pass == 0 || pass < best_pass)) && best_pass=$pass
  ((best_cpu == 0 || cpu < best_cpu)) && best_cpu=$cpu
  return 0
}
