#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Posters split into parts as users run them: for views of every shape, parts run one
# after another or at once by GNU parallel into one folder, merged, give the one-piece
# poster's file byte for byte, its status line and exit code; a killed part leaves no part
# behind and its run again completes it; a complete part is kept.
# Usage: parts_test.sh MANDEL_RENDER WORK_DIR
set -uo pipefail
render=$1
dir=$2/parts
rm -rf "$dir"
mkdir -p "$dir"
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# One table of views: the axis inside (rows walking up and down), outside, a turned
# picture, one pixel high and one wide, a colour fault mid-row and a coordinate that
# overflows single precision, palette and RGB rows, a picture wider than 16384; samples
# averaged (also where a fault divides a poster row's samples), 16 bits and counts.
views=(
  "axis, upward|--center-x -0.75 --center-y -0.05 --pixel-size 0x1p-8 --width 900 --height 700 --depth 300"
  "axis, downward, RGB|--center-x -0.75 --center-y 0.1 --pixel-size 0x1p-8 --width 700 --height 900 --depth 400 --colours 7,1,0,13,1,0,29,1,0"
  "axis outside|--center-x -0.75 --center-y 3 --pixel-size 0x1p-8 --width 600 --height 500 --depth 300"
  "turned|--center-x -0.75 --center-y 0.1 --pixel-size -0x1p-8 --width 801 --height 603 --depth 300 --colours 7,1,0,13,1,0,29,1,0"
  "one pixel high|--center-x -0.75 --center-y 0 --pixel-size 0x1p-9 --width 1500 --height 0 --depth 300"
  "one pixel wide|--center-x -0.75 --center-y 0 --pixel-size 0x1p-9 --width 0 --height 1500 --depth 300"
  "colour fault|--center-x -0.2 --center-y 0 --pixel-size 0x1p-8 --width 300 --height 700 --colours -4,0,255,-4,1,255,4,1,0"
  "overflow|--center-x 0 --center-y 3.4e38 --pixel-size 1e36 --width 40 --height 60 --precision single"
  "wider than 16384|--center-x -0.75 --center-y 0 --pixel-size 0x1p-13 --width 17000 --height 40 --depth 300 --colours 7,1,0,13,1,0,29,1,0"
  "3 samples a side, the axis inside|--center-x -0.75 --center-y 0.05 --pixel-size 0x1p-7 --width 400 --height 301 --depth 300 --supersample 3"
  "samples and a fault beside the axis, 16 bits|--center-x -0.65 --center-y 0.0001 --pixel-size 0x1.6p-14 --width 19999 --height 29 --depth 1000 --colours 33554432,-1,0,1,1,0,1,1,0 --supersample 2 --bit-depth 16"
  "counts with a colour fault|--center-x -0.2 --center-y 0 --pixel-size 0x1p-8 --width 300 --height 700 --colours -4,0,255,-4,1,255,4,1,0 --counts"
)

for entry in "${views[@]}"; do
  what=${entry%%|*}
  read -r -a view <<<"${entry#*|}"
  rm -f "$dir"/*.png
  "$render" "${view[@]}" -o "$dir/one.png" >"$dir/one.out" 2>"$dir/one.err"
  want=$?
  for n in 1 2 3 7; do
    rm -rf "$dir/p.png" "$dir/p.png.parts"
    if ((n == 3)); then
      # At once, as a batch system would run them.
      parallel -j3 "$render" "${view[*]}" -o "$dir/p.png" --part {}/3 ::: 0 1 2 >/dev/null 2>&1
    else
      for ((k = 0; k < n; k++)); do "$render" "${view[@]}" -o "$dir/p.png" --part $k/$n >/dev/null 2>&1; done
    fi
    "$render" merge "$dir/p.png" >"$dir/merge.out" 2>"$dir/merge.err"
    status=$?
    [ "$status" -eq "$want" ] || fail "$what, $n parts: merge exit $status, not $want: $(head -c 300 "$dir/merge.err")"
    cmp -s "$dir/one.png" "$dir/p.png" || fail "$what, $n parts: the merged poster differs from the one-piece one"
    cmp -s "$dir/one.out" "$dir/merge.out" || fail "$what, $n parts: status '$(cat "$dir/merge.out")', not '$(cat "$dir/one.out")'"
    cmp -s "$dir/one.err" "$dir/merge.err" || fail "$what, $n parts: said '$(cat "$dir/merge.err")', not '$(cat "$dir/one.err")'"
  done
done

# A killed part leaves no part (only a temporary file, which merge passes over); run
# again, it completes; a complete part run again is kept; merged, the one-piece poster.
heavy=(--center-x -0.7436438870371587 --center-y 0.1318259042053988 --pixel-size 1e-9
       --depth 20000 --width 400 --height 300)
rm -rf "$dir/k.png" "$dir/k.png.parts"
"$render" "${heavy[@]}" -o "$dir/k-one.png" >/dev/null || fail "heavy one-piece poster: exit $?"
"$render" "${heavy[@]}" -o "$dir/k.png" --part 0/2 >/dev/null 2>&1 &
pid=$!
for _ in $(seq 200); do
  ls -A "$dir/k.png.parts" 2>/dev/null | grep -q tmp && break
  sleep 0.02
done
kill -KILL $pid 2>/dev/null
wait $pid 2>/dev/null
[ ! -e "$dir/k.png.parts/part-00000-of-00002" ] || fail "a killed part left a part"
"$render" "${heavy[@]}" -o "$dir/k.png" --part 1/2 >/dev/null || fail "part 1/2: exit $?"
"$render" merge "$dir/k.png" >/dev/null 2>"$dir/merge.err" && fail "merged without part 0"
grep -q "part 0 of 2 is missing" "$dir/merge.err" || fail "missing part: said '$(cat "$dir/merge.err")'"
"$render" "${heavy[@]}" -o "$dir/k.png" --part 0/2 >/dev/null || fail "part 0/2 again: exit $?"
before=$(stat -c %i "$dir/k.png.parts/part-00001-of-00002")
"$render" "${heavy[@]}" -o "$dir/k.png" --part 1/2 >/dev/null 2>"$dir/kept.err" || fail "kept part: exit $?"
grep -q "^mandel-render: part 1 of 2 kept$" "$dir/kept.err" || fail "kept part: said '$(cat "$dir/kept.err")'"
[ "$(stat -c %i "$dir/k.png.parts/part-00001-of-00002")" = "$before" ] || fail "the kept part was written again"
"$render" merge "$dir/k.png" >/dev/null || fail "merge after the resumed part: exit $?"
cmp -s "$dir/k-one.png" "$dir/k.png" || fail "the resumed parts merge to another poster"
# What is not a file in the folder is passed over, a pipe too (reading it would block).
mkfifo "$dir/k.png.parts/pipe"
rm "$dir/k.png"
timeout 60 "$render" merge "$dir/k.png" >/dev/null || fail "merge beside a pipe: exit $?"
cmp -s "$dir/k-one.png" "$dir/k.png" || fail "merged beside a pipe: another poster"

# Mistakes refused on the command line, nothing rendered.
small=(--center-x 0 --center-y 0 --pixel-size 0x1p-5 --width 20 --height 20)
while IFS='|' read -r args message; do
  read -ra words <<<"$args"
  "$render" "${small[@]}" "${words[@]}" >/dev/null 2>"$dir/mistake.err" && fail "$args: accepted"
  grep -qF -e "$message" "$dir/mistake.err" || fail "$args: said '$(head -n 1 "$dir/mistake.err")', not '$message'"
done <<'CASES'
--part 2/2 -o m.png|--part: '2/2': K is to be from 0 to N-1
--part 0/10001 -o m.png|--part: '10001' is not a whole number from 1 to 10000
--part 1 -o m.png|--part: '1' is not K/N
--part 0/2|--part: parts are of a PNG poster
--part 0/2 -o m.ppm|--part: parts are of a PNG poster
CASES

if ((failures > 0)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "parts: all passed"
