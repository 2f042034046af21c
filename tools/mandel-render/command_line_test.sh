#!/usr/bin/env bash
# The renderer's contract: status text, exit codes, and the PPM it writes (also after a fault).
# Usage: command_line_test.sh MANDEL_RENDER WORK_DIR
set -uo pipefail
render=$1
dir=$2
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect CODE STDOUT -- ARGS...: runs the renderer and checks its exit code and stdout.
expect() {
  local code=$1 out=$2
  shift 3
  local got
  got=$("$render" "$@" 2>"$dir/stderr")
  local rc=$?
  [ "$rc" -eq "$code" ] || fail "exit $rc, not $code: $*"
  [ "$got" = "$out" ] || fail "stdout '$got', not '$out': $*"
}

# pixel FILE X Y: the hex RGB of one pixel of a P6 image (the header is 3 lines).
pixel() {
  local header width
  header=$(head -n 3 "$1" | wc -c)
  width=$(sed -n 2p "$1" | cut -d' ' -f1)
  od -An -tx1 -j $((header + ($3 * width + $2) * 3)) -N3 "$1" | tr -d ' \n'
}

default=(--center-x 0 --center-y 0 --pixel-size 0x1.0c268bf0eaa1cp-7 --width 611 --height 611)

# The default view.
expect 0 "finished  1024" -- "${default[@]}" --output "$dir/default.ppm"
[ "$(head -n 3 "$dir/default.ppm" | tr '\n' ' ')" = "P6 612 612 255 " ] || fail "PPM header"
[ "$(wc -c < "$dir/default.ppm")" -eq $((15 + 612 * 612 * 3)) ] || fail "PPM size"
[ "$(pixel "$dir/default.ppm" 0 305)" = "fbfb04" ] || fail "left edge colour"
[ "$(pixel "$dir/default.ppm" 305 305)" = "ffffff" ] || fail "interior colour"

# Options: depth, precision, colours; no output file prints the status only.
expect 0 "finished     1" -- "${default[@]}" --depth 1
expect 0 "finished    33" -- "${default[@]}" --depth 33 --precision single
expect 0 "finished    64" -- --center-x -0x1p-1 --center-y 0 --pixel-size 0.25 --width 4 \
  --height 4 --depth 64 --precision real48 --colours 0,0,7,0,0,8,0,0,9
expect 0 "finished    64" -- --center-x -0.5 --center-y 0 --pixel-size 0.25 --width 4 \
  --height 4 --depth 64 --precision double --output "$dir/small.ppm"

# Any thread count and the reference pass paint the same picture.
for t in 1 3; do
  expect 0 "finished  1024" -- "${default[@]}" --threads $t --output "$dir/threads.ppm"
  cmp -s "$dir/default.ppm" "$dir/threads.ppm" || fail "picture with --threads $t"
done
expect 0 "finished  1024" -- "${default[@]}" --pass reference --output "$dir/reference.ppm"
cmp -s "$dir/default.ppm" "$dir/reference.ppm" || fail "picture of the reference pass"

# Malformed command lines: usage on stderr, exit 1.
expect 1 "" -- --center-x 0 --center-y 0 --pixel-size 1 --width 4
expect 1 "" -- "${default[@]}" --depth 65536
expect 1 "" -- "${default[@]}" --precision quad
expect 1 "" -- "${default[@]}" --colours 1,2,3
expect 1 "" -- "${default[@]}" --colours 1,2,3,4,5,6,7,8,9,10
expect 1 "" -- "${default[@]}" --center-x 1x
expect 1 "" -- "${default[@]}" --width -1
expect 1 "" -- "${default[@]}" --bogus 1
expect 1 "" -- "${default[@]}" --depth
expect 1 "" -- "${default[@]}" --threads 257
expect 1 "" -- "${default[@]}" --threads -1
expect 1 "" -- "${default[@]}" --pass fast
grep -q "^usage: mandel-render" "$dir/stderr" || fail "usage text"

# Faults: the description on stderr, no status, exit 2, and the partial picture written.
expect 2 "" -- --center-x 0 --center-y 1 --pixel-size 0 --width 4 --height 4 \
  --output "$dir/fault.ppm"
[ "$(cat "$dir/stderr")" = "Floating point division by zero" ] || fail "fault text: $(cat "$dir/stderr")"
[ "$(pixel "$dir/fault.ppm" 0 0)" = "ffffff" ] || fail "unpainted pixel is not white"
# Single precision: FLT_MAX plus six units overflows at column 6 of the axis row 5.
expect 2 "" -- --center-x 0x1.fffffep127 --center-y 0 --pixel-size 0x1p104 --width 10 \
  --height 10 --precision single --output "$dir/fault.ppm"
[ "$(cat "$dir/stderr")" = "Floating point overflow" ] || fail "fault text: $(cat "$dir/stderr")"
[ "$(pixel "$dir/fault.ppm" 5 5)" = "fbfb04" ] || fail "pixel before the fault lost"
[ "$(pixel "$dir/fault.ppm" 6 5)" = "ffffff" ] || fail "pixel of the fault painted"
[ "$(pixel "$dir/fault.ppm" 0 6)" = "ffffff" ] || fail "row after the fault painted"
expect 2 "" -- "${default[@]}" --colours -4,0,255,-4,1,255,4,1,0
[ "$(cat "$dir/stderr")" = "Division by zero" ] || fail "fault text: $(cat "$dir/stderr")"
# A fault after many rows (single precision: from row 81 the row coordinate passes FLT_MAX)
# leaves the same partial picture on any number of threads.
late=(--center-x 0 --center-y 0x1.ffffc2p127 --pixel-size 0x1p104 --width 60 --height 100
      --depth 16 --precision single)
expect 2 "" -- "${late[@]}" --pass reference --output "$dir/late-reference.ppm"
[ "$(pixel "$dir/late-reference.ppm" 60 80)" = "fbfb04" ] || fail "row 80 not painted"
[ "$(pixel "$dir/late-reference.ppm" 0 81)" = "ffffff" ] || fail "row 81 painted"
for t in 1 2 5; do
  expect 2 "" -- "${late[@]}" --threads $t --output "$dir/late.ppm"
  cmp -s "$dir/late-reference.ppm" "$dir/late.ppm" || fail "partial picture with --threads $t"
done

[ "$failures" -eq 0 ] && echo "all passed"
exit $((failures > 0))
