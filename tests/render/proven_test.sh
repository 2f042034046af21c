#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Proven posters as users run them: the view chunk of format 3 and what --info, --from and
# the command line it prints make of it; the check by balls alone, parts merged, samples,
# a location file, shallow posters read as proven and proven ones as shallow; the views
# refused; unproven pixels (by the test hook: no view is known whose pixels the pass
# cannot prove) in the status, on stderr, in the chunk, in the exit code, in parts and in
# the file written a second time; the axis between two rows of a picture.
# Usage: proven_test.sh MANDEL_RENDER WORK_DIR
set -uo pipefail
render=$1
dir=$2/proven
rm -rf "$dir"
mkdir -p "$dir"
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect CODE STDOUT -- ARGS...: the exit code and stdout of a run, every line on stderr
# (kept in $dir/stderr) led by the program's name.
expect() {
  local code=$1 out=$2
  shift 3
  local got
  got=$("$render" "$@" 2>"$dir/stderr")
  local rc=$?
  [ "$rc" -eq "$code" ] || fail "exit $rc, not $code: $(head -c 300 <<<"$*"): $(head -c 300 "$dir/stderr")"
  [ "$got" = "$out" ] || fail "stdout '$got', not '$out': $(head -c 300 <<<"$*")"
  ! grep -qv "^mandel-render: " "$dir/stderr" || fail "a line on stderr without the program's name: $*"
}

# said TEXT: a line on stderr of the last run is "mandel-render: TEXT".
said() { grep -qxF "mandel-render: $1" "$dir/stderr" || fail "did not say '$1': $(head -c 300 "$dir/stderr")"; }

# pixels FILE: the file from its first chunk after the view's (PLTE or IDAT) on: the same
# pixels where two posters differ in their view chunks alone.
pixels() {
  local at
  at=$(grep -abo -m1 -E "PLTE|IDAT" "$1" | head -n1 | cut -d: -f1)
  tail -c +$((at - 3)) "$1"
}

# merged NAME N ARGS...: renders ARGS in N parts into NAME.png and merges them; the merge's
# stdout, stderr and exit code in $dir/NAME.merge.{out,err,rc}.
merged() {
  local name=$1 n=$2
  shift 2
  rm -rf "$dir/$name.png" "$dir/$name.png.parts"
  for ((k = 0; k < n; k++)); do "$render" "$@" -o "$dir/$name.png" --part $k/$n >/dev/null 2>&1; done
  "$render" merge "$dir/$name.png" >"$dir/$name.merge.out" 2>"$dir/$name.merge.err"
  echo $? >"$dir/$name.merge.rc"
}

centre=(--center-x -0.743643887037158704752191506114774 --center-y 0.131825904205311970493132056385139)
# Near the digits' end of an extended real (whose numbers 2^-64 apart near 0.74 are 4e-20
# apart). At depth 2000 every pixel would be white; at 12000 most counts lie from 8079 to
# 10671. Small, for the runs under the sanitizers.
view=(--precision proven "${centre[@]}" --pixel-size 2e-20 --width 16 --height 16 --depth 12000)

# The poster and its chunk: the exact texts in their canonical form, no window texts.
expect 0 "finished 12000" -- "${view[@]}" -o "$dir/p.png"
chunk=$(strings "$dir/p.png")
for line in format=3 center-x=-0.743643887037158704752191506114774 \
    center-y=0.131825904205311970493132056385139 pixel-size=2e-20 depth=12000 precision=proven \
    supersample=1 bit-depth=8 values=colours; do
  grep -qx "$line" <<<"$chunk" || fail "the chunk has no line $line"
done
! grep -q "^window-\|^unproven=" <<<"$chunk" || fail "window texts or unproven pixels in the chunk"
grep -qx PLTE <<<"$chunk" || fail "a proven poster of depth 12000 without a palette"

# Skipping changes no byte: the same poster with linear steps and interior proofs turned
# off by the test hook; --timing says what they saved, its rounds adding up to the counts'
# sum, and this view skips rounds (it has no interior to cut: the deep views' tests
# have).
expect 0 "finished 12000" -- "${view[@]}" -o "$dir/skipped.png" --timing
line=$(sed -n "s/^mandel-render: fast path: \([0-9]*\) iterated, \([0-9]*\) skipped, \([0-9]*\) cut (counts' sum \([0-9]*\)); [0-9]* in interior proofs$/\1 \2 \3 \4/p" "$dir/stderr")
read -r iterated skipped cut sum <<<"${line:-x x x x}"
[ "$iterated" != x ] || fail "--timing has no fast path line: $(cat "$dir/stderr")"
[ $((iterated + skipped + cut)) = "$sum" ] || fail "--timing's rounds do not add up: $line"
[ "$skipped" -gt 0 ] || fail "nothing skipped: $line"
export MANDEL_TEST_NO_SKIPPING=1
expect 0 "finished 12000" -- "${view[@]}" -o "$dir/iterated.png" --timing
unset MANDEL_TEST_NO_SKIPPING
# (Its sum may be of other pixels: an interior proof decides some that the bound alone
# could not, and balls take those.)
grep -Eqx "mandel-render: fast path: ([0-9]+) iterated, 0 skipped, 0 cut \(counts' sum \1\); 0 in interior proofs" \
  "$dir/stderr" || fail "rounds skipped without skipping: $(cat "$dir/stderr")"
cmp -s "$dir/p.png" "$dir/skipped.png" || fail "the poster is another file with --timing"
cmp -s "$dir/p.png" "$dir/iterated.png" || fail "the poster is another file without skipping"

# --info: the texts and the command line, which renders the same bytes; --from too.
info=$("$render" --info "$dir/p.png") || fail "--info: exit $?"
for line in "center-x +-0.743643887037158704752191506114774" "pixel-size +2e-20" "depth +12000" \
    "precision +proven"; do
  grep -Eq "^  $line$" <<<"$info" || fail "--info has no line '$line': $info"
done
! grep -q "Seitenlänge" <<<"$info" || fail "--info gives window texts of a view that is no double's"
command=$(tail -n 1 <<<"$info")
[[ $command == "  mandel-render --precision proven --center-x -0.743643887037158704752191506114774 "* ]] ||
  fail "--info's command line: $command"
command=${command/--output $dir\/p.png/--output $dir/info.png}
eval "\"\$render\" ${command#*mandel-render }" >/dev/null
cmp -s "$dir/p.png" "$dir/info.png" || fail "--info's command line renders another file"
expect 0 "finished 12000" -- --from "$dir/p.png" -o "$dir/from.png"
cmp -s "$dir/p.png" "$dir/from.png" || fail "--from renders another file"

# A coarse view of doubles, whose sample points the extended precision forms exactly and
# whose orbits it follows closely enough at this depth: the same picture, row for row (the
# imaginary part growing downward), column for column.
coarse=(--center-x -0.75 --center-y 0.1 --pixel-size 0x1p-8 --width 40 --height 30 --depth 300)
expect 0 "finished   300" -- "${coarse[@]}" --precision proven -o "$dir/coarse-proven.ppm"
expect 0 "finished   300" -- "${coarse[@]}" --precision extended -o "$dir/coarse-extended.ppm"
cmp -s "$dir/coarse-proven.ppm" "$dir/coarse-extended.ppm" || fail "a coarse proven view is not the extended one"

# Counts, of 16 bits below a depth of 65536: --from renders the same file.
expect 0 "finished 12000" -- "${view[@]}" --counts -o "$dir/counts.png"
expect 0 "finished 12000" -- --from "$dir/counts.png" -o "$dir/counts-from.png"
cmp -s "$dir/counts.png" "$dir/counts-from.png" || fail "--from of proven counts renders another file"

# By balls alone, every pixel proven: the same file (of a smaller picture, balls cost).
corner=(--precision proven "${centre[@]}" --pixel-size 2e-20 --width 4 --height 4 --depth 12000)
expect 0 "finished 12000" -- "${corner[@]}" -o "$dir/shipped.png"
expect 0 "finished 12000" -- "${corner[@]}" --pass reference -o "$dir/reference.png"
cmp -s "$dir/shipped.png" "$dir/reference.png" || fail "--pass reference paints another picture"

# Parts merged: the same file and status.
merged parts 3 "${view[@]}"
cmp -s "$dir/p.png" "$dir/parts.png" || fail "3 parts merge to another poster"
[ "$(cat "$dir/parts.merge.out")" = "finished 12000" ] || fail "merge said '$(cat "$dir/parts.merge.out")'"

# --timing: the reference orbit's time and the rounds beside the pass's.
expect 0 "finished 12000" -- "${view[@]}" --timing
for line in "pass [0-9]+ us" "reference [0-9]+ us" "rounds [0-9]+ fast, [0-9]+ in balls"; do
  grep -Eqx "mandel-render: $line" "$dir/stderr" || fail "--timing did not say '$line'"
done

# A location file: Re, Im, the pixel size 4 / (Zoom x H) and its Iterations; the same view.
location() {  # location FILE ZOOM ITERATIONS
  printf 'Re: -0.743643887037158704752191506114774\r\nIm: 0.131825904205311970493132056385139\r\nZoom: %s\r\nIterations: %s\r\nIterDiv: 1\r\n' \
    "$2" "$3" >"$1"
}
location "$dir/view.kfr" 1.25E19 12000
expect 0 "finished 12000" -- --location "$dir/view.kfr" --width 16 --height 16 -o "$dir/location.png"
cmp -s "$dir/p.png" "$dir/location.png" || fail "the location renders another poster"

# Into double: a location's texts and a proven poster's read as the command line reads them
# (a view of 1e-18: the row of the axis of 2e-20 is beyond an int64, and the pass faults).
shallow=(--precision proven "${centre[@]}" --pixel-size 1e-18 --width 16 --height 16 --depth 2000)
expect 0 "finished  2000" -- "${shallow[@]}" -o "$dir/mid.png"
expect 0 "finished  2000" -- "${shallow[@]/proven/double}" -o "$dir/double.png"
expect 0 "finished  2000" -- --from "$dir/mid.png" --precision double -o "$dir/from-double.png"
cmp -s "$dir/double.png" "$dir/from-double.png" || fail "a proven poster read into double is another view"
location "$dir/mid.kfr" 2.5E17 2000
expect 0 "finished  2000" -- --location "$dir/mid.kfr" --width 16 --height 16 --precision double -o "$dir/location-double.png"
cmp -s "$dir/double.png" "$dir/location-double.png" || fail "the location in double is another view"
# A pixel size of a third: a fraction, which only proven reads.
expect 0 "finished   300" -- --precision proven --center-x -0.75 --center-y 0 --side-length 1 \
  --width 3 --height 3 --depth 300 -o "$dir/third.png"
grep -qx "pixel-size=1/3" <(strings "$dir/third.png") || fail "a third is not written as 1/3"
expect 0 "finished   300" -- --from "$dir/third.png" -o "$dir/third-from.png"
cmp -s "$dir/third.png" "$dir/third-from.png" || fail "--from of a fraction renders another file"
expect 1 "" -- --from "$dir/third.png" --precision double -o "$dir/refused.png"
said "--from: the poster's pixel-size '1/3' is a fraction, which no shallow precision reads: render it in --precision proven"
[ ! -e "$dir/refused.png" ] || fail "a refused poster was written"

# A shallow poster read as proven: its doubles are the exact values they are; the window's
# texts of a view of doubles, as the shallow poster's --info gives them.
expect 0 "finished   300" -- --center-x -0.75 --center-y 0.1 --pixel-size 0x1p-8 --width 40 --height 30 \
  --depth 300 -o "$dir/shallow.png"
expect 0 "finished   300" -- --from "$dir/shallow.png" --precision proven -o "$dir/shallow-proven.png"
grep -qx "center-y=0.1000000000000000055511151231257827021181583404541015625" <(strings "$dir/shallow-proven.png") ||
  fail "the double nearest 0.1 is not read exactly"
grep -qx "pixel-size=0.00390625" <(strings "$dir/shallow-proven.png") || fail "2^-8 is not read exactly"
window() { "$render" --info "$1" | sed -n '/^  X/,/^  Offset/p'; }
[ -n "$(window "$dir/shallow-proven.png")" ] && cmp -s <(window "$dir/shallow.png") <(window "$dir/shallow-proven.png") ||
  fail "--info of a proven view of doubles gives other window texts: $(window "$dir/shallow-proven.png")"

# Deeper than 16 bits: RGB (no palette), a status of the count's digits.
deep=(--precision proven --center-x -0.1 --center-y 0.1 --pixel-size 1e-30 --width 0 --height 0)
expect 0 "finished 100000" -- "${deep[@]}" --depth 100000 -o "$dir/deep.png"
! grep -qx PLTE <(strings "$dir/deep.png") || fail "a palette for counts beyond 16 bits"
expect 0 "finished 100000" -- --from "$dir/deep.png" -o "$dir/deep-from.png"
cmp -s "$dir/deep.png" "$dir/deep-from.png" || fail "--from of a deep poster renders another file"
expect 1 "" -- --from "$dir/deep.png" --precision double -o "$dir/refused.png"
said "--from: the poster's depth '100000' is above 65535, the greatest depth of single, real48, double and extended: deeper is for --precision proven only"
# Its reference orbit on the progress line of a terminal (once it takes a quarter second:
# at 1e-1000 and a depth of 300000 it takes more than a second on any machine), then the
# status.
long=(--precision proven --center-x -0.1 --center-y 0.1 --pixel-size 1e-1000 --width 0 --height 0)
terminal=$(script -qec "$(printf '%q ' "$render" "${long[@]}" --depth 300000)" /dev/null </dev/null)
grep -Eq "mandel-render: reference orbit, [0-9]+ of [0-9]+ rounds, [0-9:]+ elapsed" <<<"$terminal" ||
  fail "no reference orbit on the terminal: $(head -c 200 <<<"$terminal")"
grep -q "finished 300000" <<<"$terminal" || fail "no status on the terminal"

# Samples: the sample view is p / N exactly over N(W+1)-1.
small=(--precision proven "${centre[@]}" --pixel-size 2e-20 --width 7 --height 7 --depth 12000)
expect 0 "finished 10378" -- "${small[@]}" --supersample 2 -o "$dir/smooth.png"
grep -qx "supersample=2" <(strings "$dir/smooth.png") || fail "no supersample=2 in the chunk"
expect 0 "finished 10378" -- --from "$dir/smooth.png" -o "$dir/smooth-from.png"
cmp -s "$dir/smooth.png" "$dir/smooth-from.png" || fail "--from of samples renders another file"
merged smooth-parts 2 "${small[@]}" --supersample 2
cmp -s "$dir/smooth.png" "$dir/smooth-parts.png" || fail "parts of samples merge to another poster"

# Refused, exit 1, the option named and nothing written.
sevens=$(printf '7%.0s' $(seq 20000))
shown="'0.$(printf '7%.0s' $(seq 38))...' (20002 characters)"
printf 'Im: 0\nZoom: 1\n' >"$dir/no-re.kfr"
printf 'Re: 0\nIm: 0\nZoom: 0\n' >"$dir/zoom-0.kfr"
location "$dir/deep.kfr" 1 70000
tiny=(--center-x 0 --center-y 0 --pixel-size 1e-20 --width 4 --height 4)
while IFS='|' read -r args message; do
  eval "words=($args)"
  rm -f "$dir/refused.png"
  expect 1 "" -- "${words[@]}" -o "$dir/refused.png"
  grep -qF -- "mandel-render: $message" "$dir/stderr" || fail "$args: said '$(head -n 1 "$dir/stderr")', not '$message'"
  [ ! -e "$dir/refused.png" ] || fail "$args: a poster was written"
done <<CASES
--precision proven --center-x 0.$sevens --center-y 0 --pixel-size 1e-20 --width 4 --height 4|--center-x: $shown has more than 20000 characters
--precision proven --center-x 1e20001 --center-y 0 --pixel-size 1e-20 --width 4 --height 4|--center-x: '1e20001' has a magnitude beyond 10^20000, the largest that is read
--precision proven --center-x 0 --center-y 0 --pixel-size 1e-10001 --width 4 --height 4|--pixel-size: '1e-10001' gives a pixel size below 10^-10000, the deepest of a proven view
--precision proven --center-x 0 --center-y 0 --side-length 1e-9999 --width 100 --height 4|--side-length: '1e-9999' over a width of 100 gives a pixel size below 10^-10000
--precision proven --center-x 0 --center-y 0 --pixel-size 1e-10000 --width 4 --height 4 --supersample 2|--supersample: 2 samples a side give a sample pixel size below 10^-10000
--precision proven --center-x 0 --center-y 0 --pixel-size 0 --width 4 --height 4|--pixel-size: '0' is read as 0: no view has a pixel size or side length of 0
--precision proven --center-x 0 --center-y 0 --pixel-size 1/0 --width 4 --height 4|--pixel-size: '1/0' is divided by 0
--precision proven --center-x 0 --center-y 0 --side-length 1 --width 0 --height 4|--side-length: '1' over a width of 0 gives no pixel size
--precision proven --center-x 0,5.5 --center-y 0 --pixel-size 1 --width 4 --height 4|--center-x: '0,5.5' is not a number
--precision double ${tiny[*]} --depth 65536|--depth: '65536' is above 65535, the greatest depth of single, real48, double and extended: deeper is for --precision proven only
--precision proven ${tiny[*]} --depth 100000001|--depth: '100000001' is not a whole number from 0 to 100000000
--precision proven ${tiny[*]} --depth 70000 --counts|--counts: the counts are of 16 bits: not beside a depth above 65535 (the view's is 70000)
--location $dir/view.kfr --center-x 0 --width 4 --height 4|--center-x excludes --location
--location $dir/view.kfr --from $dir/p.png|--from excludes --location
--location $dir/view.kfr --width 4|--height is required
--location $dir/no-re.kfr --width 4 --height 4|$dir/no-re.kfr: has no line 'Re: ...'
--location $dir/zoom-0.kfr --width 4 --height 4|$dir/zoom-0.kfr: line 3: Zoom: '0' is not above 0
--location $dir/deep.kfr --width 4 --height 4 --precision double|--location: its Iterations '70000' is above 65535
--location $dir/view.kfr --width 3 --height 3 --precision double|--location: the pixel size 4 / (Zoom x H) '
--location $dir/missing.kfr --width 4 --height 4|$dir/missing.kfr: cannot read: No such file or directory
CASES

# Unproven pixels, by the test hook: every pixel counted above 10000 is reported unproven
# (4 of them here), its count still painted. The status, one line on stderr naming them,
# the chunk's unproven=4 (the file written again, its pixels those of the plain poster),
# exit 3.
export MANDEL_TEST_UNPROVEN_ABOVE=10000
expect 3 "finished 12000 (4 unproven)" -- "${view[@]}" -o "$dir/unproven.png"
grep -Eqx "mandel-render: 4 unproven pixels, whose counts are not proven: at column,row( [0-9]+,[0-9]+){4}" "$dir/stderr" ||
  fail "unproven pixels on stderr: $(cat "$dir/stderr")"
grep -qx "unproven=4" <(strings "$dir/unproven.png") || fail "no unproven=4 in the chunk"
cmp -s <(pixels "$dir/p.png") <(pixels "$dir/unproven.png") || fail "the file written again has other pixels"
"$render" --info "$dir/unproven.png" | grep -qx "  unproven         4 pixels whose counts the pass could not prove" ||
  fail "--info of unproven pixels: $("$render" --info "$dir/unproven.png")"
# Parts count their own pixels (one of them exits 3), merge sums them: the same file, status,
# stderr and exit code as the poster in one piece.
"$render" "${view[@]}" -o "$dir/unproven.png" 2>"$dir/one.err" >"$dir/one.out"
for n in 2 3; do
  merged unproven-parts $n "${view[@]}"
  cmp -s "$dir/unproven.png" "$dir/unproven-parts.png" || fail "$n parts with unproven pixels merge to another poster"
  cmp -s "$dir/one.out" "$dir/unproven-parts.merge.out" || fail "$n parts: merge said '$(cat "$dir/unproven-parts.merge.out")'"
  cmp -s "$dir/one.err" "$dir/unproven-parts.merge.err" || fail "$n parts: merge said '$(cat "$dir/unproven-parts.merge.err")'"
  [ "$(cat "$dir/unproven-parts.merge.rc")" = 3 ] || fail "$n parts: merge exit $(cat "$dir/unproven-parts.merge.rc")"
done
rm -rf "$dir/u.png.parts"
expect 3 "finished 12000 (4 unproven)" -- "${view[@]}" -o "$dir/u.png" --part 0/2
expect 0 "finished     0" -- "${view[@]}" -o "$dir/u.png" --part 1/2
# More than ten: the first ten named, in the pass's order.
MANDEL_TEST_UNPROVEN_ABOVE=8500 expect 3 "finished 12000 (16 unproven)" -- "${view[@]}"
grep -Eqx "mandel-render: 16 unproven pixels, whose counts are not proven: the first 10 at column,row( [0-9]+,[0-9]+){10}" "$dir/stderr" ||
  fail "more than ten unproven pixels on stderr: $(cat "$dir/stderr")"
# A fault takes precedence: exit 2.
expect 2 "" -- "${view[@]}" --colours -4,0,255,-4,1,255,4,1,0
# Samples are counted: those of the plain poster of the sample view.
export MANDEL_TEST_UNPROVEN_ABOVE=9500
samples=$("$render" --precision proven "${centre[@]}" --pixel-size 1e-20 --width 15 --height 15 --depth 12000 2>/dev/null)
[ "$samples" = "finished 10378 (15 unproven)" ] || fail "the sample view: '$samples'"
expect 3 "$samples" -- "${small[@]}" --supersample 2
grep -q "unproven samples, whose counts are not proven: the first 10 at column,row.* of the sample picture$" "$dir/stderr" ||
  fail "unproven samples on stderr: $(cat "$dir/stderr")"
unset MANDEL_TEST_UNPROVEN_ABOVE

# The real axis between two rows (Y = 0, H odd): an axis band of two rows; parts merged, with
# and without unproven pixels (of rows and their mirror rows), are the one-piece poster,
# every count computed once in all (the parts' rounds add up to the poster's). Also where
# a colour fault (of counts 32 mod 64 in these colours) stops the pass in its first row,
# at column 22: the merge counts the unproven pixels that the pass in one piece reached
# alone, not those of the rows that other parts went on to compute.
axis=(--precision proven --center-x 0.9 --center-y 0 --pixel-size 0x1p-9 --width 700 --height 101 --depth 300)
rounds() { sed -n 's/^mandel-render: rounds \([0-9]*\) fast.*/\1/p' "$1"; }
for pixels in "--bit-depth 16" "--supersample 2" "--bit-depth 16 --colours 67108864,-1,0,1,1,0,1,1,0"; do
  read -ra more <<<"$pixels"
  for hook in 0 100; do
    export MANDEL_TEST_UNPROVEN_ABOVE=$hook
    "$render" "${axis[@]}" "${more[@]}" -o "$dir/axis.png" --timing >"$dir/one.out" 2>"$dir/one.err"
    want=$?
    ((hook == 0)) || grep -q "unproven" "$dir/one.err" || fail "the hook of $hook left the axis view's pixels proven ($pixels)"
    for n in 2 3; do
      rm -rf "$dir/axis-parts.png" "$dir/axis-parts.png.parts"
      total=0
      for ((k = 0; k < n; k++)); do
        "$render" "${axis[@]}" "${more[@]}" -o "$dir/axis-parts.png" --part $k/$n --timing >/dev/null 2>"$dir/part.err"
        part=$(rounds "$dir/part.err")
        total=$((total + ${part:-0}))
      done
      "$render" merge "$dir/axis-parts.png" >"$dir/merge.out" 2>"$dir/merge.err"
      rc=$?
      what="the axis between two rows, $pixels, hook $hook, $n parts"
      [ "$rc" = "$want" ] || fail "$what: merge exit $rc, not $want"
      cmp -s "$dir/axis.png" "$dir/axis-parts.png" || fail "$what: another poster"
      cmp -s "$dir/one.out" "$dir/merge.out" || fail "$what: merge said '$(cat "$dir/merge.out")'"
      # What the poster in one piece said but its times.
      diff <(grep -Ev "^mandel-render: (pass|reference|rounds|write|fast path:) " "$dir/one.err") "$dir/merge.err" >/dev/null ||
        fail "$what: merge said '$(cat "$dir/merge.err")'"
      [ "$pixels" != "--bit-depth 16" ] || [ "$total" = "$(rounds "$dir/one.err")" ] ||
        fail "$what: the parts took $total rounds, the poster $(rounds "$dir/one.err")"
    done
  done
done
unset MANDEL_TEST_UNPROVEN_ABOVE

# --help names the precision and exit code 3.
help=$("$render" --help)
for line in "or proven: every count that of the exact iteration" "3 a proven pass" "--location FILE"; do
  grep -qF -- "$line" <<<"$help" || fail "--help has no '$line'"
done

if ((failures > 0)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "proven: all passed"
