#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# mandel-render find as a user runs it: the lines of a proved nucleus and the poster
# command that frames it, the views that tell none, and the mistakes it refuses.
# Usage: find_test.sh MANDEL_RENDER WORK_DIR
set -uo pipefail
render=$1
# A folder of its own: the other command-line tests run at once in WORK_DIR.
dir=$2/find
mkdir -p "$dir"
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run CODE ARGS...: runs `mandel-render find ARGS`, its stdout in $out, and checks the exit
# code and that every line on stderr (kept in $dir/stderr) begins with the program's name.
run() {
  local code=$1
  shift
  out=$("$render" find "$@" 2>"$dir/stderr")
  local rc=$?
  [ "$rc" -eq "$code" ] || fail "exit $rc, not $code: find $*"
  ! grep -qv "^mandel-render: " "$dir/stderr" ||
    fail "a line on stderr without the program's name: $(grep -v "^mandel-render: " "$dir/stderr" | head -n 2)"
}

# said TEXT: the first line on stderr of the last run is "mandel-render: TEXT".
said() {
  [ "$(head -n 1 "$dir/stderr")" = "mandel-render: $1" ] ||
    fail "said '$(head -n 1 "$dir/stderr")', not '$1'"
}

# usage: after a mistake, CLI11's usage line of the subcommand and where to read more.
usage() {
  [ "$(tail -n 2 "$dir/stderr")" = "mandel-render: Usage: mandel-render find [OPTIONS]
mandel-render: Run mandel-render find --help for more information." ] ||
    fail "no usage after the mistake: $(tail -n 2 "$dir/stderr")"
}

number='-?[0-9]+(\.[0-9]+)?(e[-+][0-9]+)?'
positive='[0-9]+(\.[0-9]+)?(e[-+][0-9]+)?'

# A view in the seahorse valley, its texts with a decimal comma as the window writes them:
# the period-897 nucleus about 4e-8 from the valley's famous point.
run 0 --center-x "-0,7436439240450458611" --center-y "0,1318259199334817657" \
  --side-length "6,11E-0011" --width 611 --height 611 --depth 100000
[ "$(wc -l <<<"$out")" -eq 2 ] || fail "not two lines: $out"
first=$(sed -n 1p <<<"$out")
second=$(sed -n 2p <<<"$out")
[[ $first =~ ^period\ 897,\ centre\ \(($number),\ ($number)\),\ radius\ \<=\ ($positive)\ \(proved:\ exactly\ one\ nucleus\ of\ period\ 897\ in\ this\ ball\),\ size\ about\ ($positive)\ \(an\ estimate\)$ ]] ||
  fail "the first line: $first"
x=${BASH_REMATCH[1]}
y=${BASH_REMATCH[4]}
radius=${BASH_REMATCH[7]}
size=${BASH_REMATCH[10]}
[[ $x == -0.74364392404504586110885* ]] || fail "centre x $x"
[[ $y == 0.13182591993348176575415* ]] || fail "centre y $y"
[[ $radius =~ ^[0-9](\.[0-9])?e-[0-9]+$ ]] || fail "radius $radius: not two digits"
[[ $size =~ ^[0-9](\.[0-9])?e-11$ ]] || fail "size $size"
# The centre has as many places as the radius needs, and no more than two beyond.
places=${x#*.}
exponent=${radius#*e-}
[ "${#places}" -ge $((exponent - 1)) ] && [ "${#places}" -le $((exponent + 2)) ] ||
  fail "${#places} places for a radius of $radius"
[[ $second =~ ^mandel-render\ --precision\ proven\ --center-x\ (.+)\ --center-y\ (.+)\ --side-length\ ($positive)\ --depth\ 100000\ --width\ 611\ --height\ 611\ -o\ nucleus\.png$ ]] ||
  fail "the command line: $second"
[ "${BASH_REMATCH[1]}" = "$x" ] && [ "${BASH_REMATCH[2]}" = "$y" ] ||
  fail "the command line's centre is not the printed one: $second"
[[ ${BASH_REMATCH[3]} =~ ^[0-9](\.[0-9]{1,2})?e-1[01]$ ]] || fail "side length ${BASH_REMATCH[3]}"
[ ! -s "$dir/stderr" ] || fail "stderr after a nucleus: $(head -c 200 "$dir/stderr")"

# The same nucleus from the pixel size that side length gives, and an output name quoted
# for the shell.
run 0 --center-x -0.7436439240450458611 --center-y 0.1318259199334817657 --pixel-size 1e-13 \
  --width 611 --height 611 --depth 100000 -o "$dir/a poster.png"
[ "$(sed -n 1p <<<"$out")" = "$first" ] || fail "another nucleus from the pixel size: $out"
[[ $(sed -n 2p <<<"$out") == *" -o '$dir/a poster.png'" ]] || fail "the output not quoted: $out"
[ ! -e "$dir/a poster.png" ] || fail "a file written"

# The depth defaults to the window's; the real period-3 nucleus, its centre to the last
# printed digit.
run 0 --center-x -1.7548 --center-y 0.0001 --pixel-size 0.000001 --width 200 --height 200
[[ $out == "period 3, centre (-1.754877666246692760049"*", 0), radius <= "* ]] || fail "period 3: $out"
[[ $(sed -n 2p <<<"$out") == *" --depth 1024 --width 200 --height 200 -o nucleus.png" ]] ||
  fail "period 3's command line: $out"

# Views that tell no nucleus up to the depth: exit 1, why on stderr, nothing on stdout.
while IFS='|' read -r cx cy pixel depth message; do
  run 1 --center-x "$cx" --center-y "$cy" --pixel-size "$pixel" --width 100 --height 100 --depth "$depth"
  [ -z "$out" ] || fail "stdout without a nucleus: $out"
  said "$message"
done <<CASES
1|1|0.001|100|no nucleus up to the depth 100: every point of the view escapes by round 2
-0.1|0.1|0.00001|50|no nucleus up to the depth 50: the view's disc holds 0 at no round from 2 to 50
-0.5|0|0.04|100|no nucleus told: at round 2 the view's disc holds every orbit that stays bounded, so it tells no period (a smaller view does)
CASES

# Mistakes name their option, then the usage.
good=(--center-x -1.7548 --center-y 0 --width 4 --height 4)
while IFS='|' read -r option value message; do
  run 1 "${good[@]}" "$option" "$value"
  grep -q -- "^mandel-render: $option: " "$dir/stderr" || fail "$option $value: $(head -n1 "$dir/stderr")"
  [ -z "$message" ] || said "$option: $message"
  usage
done <<CASES
--pixel-size|0|'0' is 0: no view has a pixel size or side length of 0
--side-length|-0,0|'-0,0' is 0: no view has a pixel size or side length of 0
--pixel-size|1,5x|
--depth|0|'0' is not a whole number from 1 to 100000000
--depth|100000001|'100000001' is not a whole number from 1 to 100000000
CASES
run 1 --center-x 0 --center-y "1:30" --pixel-size 1 --width 4 --height 4
grep -q -- "^mandel-render: --center-y: '1:30' " "$dir/stderr" || fail "--center-y 1:30: $(head -n1 "$dir/stderr")"
run 1 --center-x 0 --center-y 0 --pixel-size 1 --width -1 --height 4
said "--width: '-1' is not a whole number from 0 to 999999"
run 1 "${good[@]}"
said "--pixel-size or --side-length is required"
usage
run 1 --center-x 0 --center-y 0 --side-length 1 --width 0 --height 4
said "--side-length: over a width of 0 gives no pixel size"

# --help: the algorithm, the options and the exit codes; the program's own --help points
# to it.
run 0 --help
for line in "Krawczyk" "--center-x X" "--side-length L" "--depth N" "1024 unless given" \
    "(1..100000000)" "default" "nucleus.png" "Exit codes: 0 a nucleus is proved"; do
  grep -q -- "$line" <<<"$out" || fail "find --help has no '$line'"
done
"$render" --help | grep -q "mandel-render find --help" || fail "--help does not name find"

[ "$failures" -eq 0 ] && echo "all passed"
exit $((failures > 0))
