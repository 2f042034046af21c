#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Proven films as users run them: from the window's start view into a deep view at 1e-40,
# each frame the proven poster that its --list line renders; kept frames on a second run,
# shares at once by GNU parallel, the ends as proven posters and as a location file,
# samples in 16 bits, the video; unproven pixels (by the test hook) giving exit 3 also
# when kept, a fault's 2 before it; the films refused.
# Usage: proven_film_test.sh MANDEL_RENDER WORK_DIR
set -uo pipefail
render=$1
dir=$2/proven-film
rm -rf "$dir"
mkdir -p "$dir"
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run CODE ARGS...: `mandel-render film ARGS` exits with CODE, every line on stderr (kept
# in $dir/stderr) led by the program's name.
run() {
  local code=$1
  shift
  "$render" film "$@" >"$dir/stdout" 2>"$dir/stderr"
  local rc=$?
  [ "$rc" -eq "$code" ] || fail "exit $rc, not $code: $(head -c 300 <<<"$*"): $(head -c 300 "$dir/stderr")"
  ! grep -qv "^mandel-render: " "$dir/stderr" || fail "a line on stderr without the program's name: $*"
}

# said TEXT: a line on stderr of the last run is "mandel-render: TEXT".
said() { grep -qxF "mandel-render: $1" "$dir/stderr" || fail "did not say '$1': $(head -c 400 "$dir/stderr")"; }

# on_terminal ARGS...: the film run on a pseudo-terminal, its output.
on_terminal() { script -qec "$(printf '%q ' "$render" film "$@")" /dev/null </dev/null; }

# pixels FILE: the file from its first chunk after the view's (PLTE or IDAT) on.
pixels() {
  local at
  at=$(grep -abo -m1 -E "PLTE|IDAT" "$1" | head -n1 | cut -d: -f1)
  tail -c +$((at - 3)) "$1"
}
# chunk FILE: the lines of the view chunk but the film's fingerprint.
chunk() { strings "$1" | sed -n '/^format=/,/^version=/p' | grep -v "^film="; }

# same_frames A B: the folders hold the same frame files, byte for byte.
same_frames() {
  [ "$(ls -A "$1")" = "$(ls -A "$2")" ] || fail "$1 and $2 hold different files: $(ls -A "$2" | tr '\n' ' ')"
  for f in "$1"/frame-*.png; do
    cmp -s "$f" "$2/$(basename "$f")" || fail "$2/$(basename "$f") differs from $f"
  done
}

# as_posters LIST FOLDER: every line of LIST rendered as a poster into FOLDER/poster.png is
# the frame it names, pixel for pixel and in its view but the film's name.
as_posters() {
  local line frame
  while read -r line; do
    frame=${line##* --output }
    line="${line% --output *} --output \"\$2/poster.png\""
    eval "${line/#mandel-render/\"\$render\"}" >/dev/null 2>&1
    cmp -s <(pixels "$frame") <(pixels "$2/poster.png") || fail "$frame is not the poster of its line: $line"
    cmp -s <(chunk "$frame") <(chunk "$2/poster.png") || fail "$frame's view is not its line's"
  done <"$1"
}

# A neck near -0.75 at 1e-40, off the real axis, into which the film zooms from the
# window's start view; pictures of 24 x 24 pixels (a drawing area of 23 x 23).
end=(--center-x -0.74999997785902822123967120887191550965699804736419
     --center-y -0.00030697930866797843751852834498171681515535073728 --pixel-size 1e-40 --depth 3000)
base=(--precision proven "${end[@]}" --width 23 --height 23)
film=("${base[@]}" --frames 5)

# One run, silent when redirected; the reference orbit computed once.
run 0 "${film[@]}" -o "$dir/one"
[ ! -s "$dir/stderr" ] || fail "output on a redirected stderr: $(head -c 300 "$dir/stderr")"
[ "$(ls "$dir/one" | wc -l)" -eq 5 ] || fail "one run: $(ls "$dir/one" | wc -l) files, not 5"
for line in format=3 precision=proven pixel-size=1e-40 depth=3000 \
    center-x=-0.74999997785902822123967120887191550965699804736419; do
  grep -qx "$line" <(strings "$dir/one/frame-00004.png") || fail "the last frame has no $line"
done
grep -qx "pixel-size=0.2173913043478260809227009531241492368280887603759765625" <(strings "$dir/one/frame-00000.png") ||
  fail "frame 0 is not the window's start view over 23 pixels"

# --list: proven poster commands, the last one the end view as given; each frame is the
# poster of its line.
run 0 "${film[@]}" -o "$dir/one" --list
cp "$dir/stdout" "$dir/list"
[ "$(wc -l <"$dir/list")" -eq 5 ] || fail "--list: $(wc -l <"$dir/list") lines"
[ "$(grep -c '^mandel-render --precision proven --center-x ' "$dir/list")" -eq 5 ] || fail "--list: $(head -n 2 "$dir/list")"
tail -n 1 "$dir/list" | grep -q -- "--pixel-size 1e-40 --width 23 --height 23 --depth 3000 " ||
  fail "--list's last line: $(tail -n 1 "$dir/list")"
sed -n 3p "$dir/list" | grep -q -- " --depth 2012 " || fail "--list's frame 2: $(sed -n 3p "$dir/list")"
as_posters "$dir/list" "$dir"

# A second run keeps every frame and computes no orbit; with frames 1 and 3 gone it
# renders them alone, on one orbit, into the same files.
run 0 "${film[@]}" -o "$dir/one" --timing
[ ! -s "$dir/stderr" ] || fail "a run of kept frames said: $(cat "$dir/stderr")"
cp -r "$dir/one" "$dir/resumed"
rm "$dir/resumed/frame-00001.png" "$dir/resumed/frame-00003.png"
terminal=$(on_terminal "${film[@]}" -o "$dir/resumed" --timing)
grep -q "mandel-render: kept 3 of 5 frames" <<<"$terminal" || fail "no 'kept 3 of 5 frames': $(tail -c 300 <<<"$terminal")"
grep -Eq "5 frames: 2 rendered, 3 kept, 0 with a fault, 0 with unproven pixels" <<<"$terminal" ||
  fail "no summary: $(tail -c 300 <<<"$terminal")"
[ "$(grep -Ec "mandel-render: reference [0-9]+ us" <<<"$terminal")" -eq 1 ] || fail "not one orbit: $terminal"
grep -Eq "mandel-render: rounds [0-9]+ fast, [0-9]+ in balls" <<<"$terminal" || fail "no rounds: $terminal"
same_frames "$dir/one" "$dir/resumed"

# Three shares at once, each with its own orbit: the same frames.
parallel -j3 "$render" film "${film[@]}" -o "$dir/shards" --shard {}/3 ::: 0 1 2 || fail "shares: exit $?"
same_frames "$dir/one" "$dir/shards"

# The video of the frames, as of any film.
if command -v ffmpeg >/dev/null; then
  run 0 "${film[@]}" -o "$dir/shards" --video "$dir/film.mp4"
  probe=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames,width,height \
    -of csv=p=0 "$dir/film.mp4")
  [ "$probe" = "24,24,5" ] || fail "video: ffprobe says '$probe'"
fi

# The ends as proven posters (the end's size and colours the film's), and as a location
# file: the first and last frames are their views.
"$render" --precision proven --center-x -0.75 --center-y 0.1 --pixel-size 0.01 --width 23 --height 23 \
  --depth 500 -o "$dir/a.png" >/dev/null || fail "poster a: exit $?"
"$render" --precision proven "${end[@]}" --width 23 --height 23 --colours 7,1,0,13,1,0,29,1,0 -o "$dir/b.png" \
  >/dev/null || fail "poster b: exit $?"
info() { "$render" --info "$1" | sed -n '/^The command line/,$p' | sed 's/ --output .*//'; }
run 0 --from "$dir/a.png" --to "$dir/b.png" --frames 3 -o "$dir/posters"
[ "$(info "$dir/a.png" | sed 's/-4,1,255,-4,1,255,4,1,0/7,1,0,13,1,0,29,1,0/')" = "$(info "$dir/posters/frame-00000.png")" ] ||
  fail "--from: frame 0 is not its view: $(info "$dir/posters/frame-00000.png")"
[ "$(info "$dir/b.png")" = "$(info "$dir/posters/frame-00002.png")" ] || fail "--to: the last frame is not its view"
printf 'Re: -0.74999997785902822123967120887191550965699804736419\r\nIm: -0.00030697930866797843751852834498171681515535073728\r\nZoom: 1.7391304347826086956521739130434782608695652173913e39\r\nIterations: 3000\r\n' \
  >"$dir/end.kfr"
run 0 --location "$dir/end.kfr" --width 23 --height 23 --frames 5 -o "$dir/one" --list
[ "$(tail -n 1 "$dir/stdout" | sed 's/--pixel-size [^ ]* //')" = "$(tail -n 1 "$dir/list" | sed 's/--pixel-size [^ ]* //')" ] ||
  fail "--location's last frame: $(tail -n 1 "$dir/stdout")"

# Samples in 16 bits: each frame the poster of its line.
run 0 "${base[@]}" --frames 3 --supersample 2 --bit-depth 16 -o "$dir/smooth"
run 0 "${base[@]}" --frames 3 --supersample 2 --bit-depth 16 -o "$dir/smooth" --list
cp "$dir/stdout" "$dir/smooth-list"
grep -q -- " --supersample 2 --bit-depth 16 --output " "$dir/smooth-list" || fail "--list of samples: $(head -n1 "$dir/smooth-list")"
as_posters "$dir/smooth-list" "$dir"

# Unproven pixels by the test hook (every count above 2500 reported unproven): each frame
# with them named, how many in all, unproven=N in its chunk, exit 3; kept frames alike.
export MANDEL_TEST_UNPROVEN_ABOVE=2500
run 3 "${film[@]}" -o "$dir/unproven"
grep -Eq "^mandel-render: $dir/unproven/frame-00004.png: [0-9]+ unproven pixels, whose counts are not proven: the first 10 at column,row" \
  "$dir/stderr" || fail "the last frame's unproven pixels not named: $(head -c 400 "$dir/stderr")"
total=$(sed -n 's/^mandel-render: \([0-9]*\) unproven pixels in \([0-9]*\) of the 5 frames of the run, whose counts are not proven$/\1/p' "$dir/stderr")
[ -n "$total" ] || fail "no total of unproven pixels: $(cat "$dir/stderr")"
sum=0
for f in "$dir"/unproven/frame-*.png; do
  n=$(strings "$f" | sed -n 's/^unproven=//p')
  sum=$((sum + ${n:-0}))
done
[ "$sum" = "$total" ] || fail "the chunks' unproven pixels add up to $sum, not $total"
run 3 "${film[@]}" -o "$dir/unproven"
said "$dir/unproven/frame-00004.png: $(strings "$dir/unproven/frame-00004.png" | sed -n 's/^unproven=//p') unproven pixels (kept from an earlier run)"
said "$total unproven pixels in $(grep -c "frame-.*unproven pixel" "$dir/stderr") of the 5 frames of the run, whose counts are not proven"
# A share whose frames are all proven exits 0. A fault takes precedence over exit 3, also
# in kept frames: in these colours every odd count but the depth overflows, which stops
# frame 0 in its first row, and the last two frames are white.
run 0 "${film[@]}" -o "$dir/unproven" --range 0-0
for pass in rendered kept; do
  run 2 "${film[@]}" -o "$dir/faulty" --colours -2147483648,-1,0,1,1,0,1,1,0
  grep -q "^mandel-render: $dir/faulty/frame-00000.png: Integer overflow at column 0, row 12 of the picture" "$dir/stderr" &&
    grep -q "^mandel-render: $dir/faulty/frame-00004.png: 576 unproven pixels" "$dir/stderr" ||
    fail "a fault beside unproven pixels, $pass: $(cat "$dir/stderr")"
done
unset MANDEL_TEST_UNPROVEN_ABOVE

# Refused: a message naming the option, exit 1, nothing made.
"$render" --center-x -0.75 --center-y 0.1 --pixel-size 0.01 --width 23 --height 23 -o "$dir/shallow.png" >/dev/null
"$render" --precision proven --center-x 0 --center-y 0 --side-length 1 --width 3 --height 3 -o "$dir/third.png" >/dev/null
printf 'Re: 0\nIm: 0\nZoom: 1\nIterations: 70000\n' >"$dir/deep.kfr"
small=(--center-x 0 --center-y 0 --width 4 --height 4 --frames 3)
while IFS='|' read -r args message; do
  eval "words=($args)"
  run 1 "${words[@]}" -o "$dir/refused"
  grep -qF -- "mandel-render: $message" "$dir/stderr" || fail "$args: said '$(head -n 1 "$dir/stderr")', not '$message'"
  [ ! -e "$dir/refused" ] || fail "$args: a folder was made"
done <<CASES
--from $dir/b.png --to $dir/shallow.png --frames 3|--from: a poster of a proven view, and the end view is in extended: give --precision proven for a proven film
--from $dir/b.png ${small[*]} --pixel-size 1e-30|--from: a poster of a proven view, and the end view is in extended
--from $dir/a.png --precision proven ${small[*]} --pixel-size -1e-30|film: the start and end pixel sizes differ in sign
--precision proven ${small[*]} --pixel-size 1e-10001|--pixel-size: '1e-10001' gives a pixel size below 10^-10000
--precision proven ${small[*]} --pixel-size 1e-10000 --supersample 2|--supersample: 2 samples a side give a sample pixel size below 10^-10000
--precision proven ${small[*]} --pixel-size 1e-30 --depth 100000001|--depth: '100000001' is not a whole number from 0 to 100000000
${small[*]} --pixel-size 1e-10 --depth 70000|--depth: '70000' is above 65535, the greatest depth of single, real48, double and extended: deeper is for --precision proven only
--to $dir/third.png --precision double --frames 3|--to: the poster's pixel-size '1/3' is a fraction, which no shallow precision reads
--location $dir/deep.kfr --width 4 --height 4 --frames 3 --precision double|--location: its Iterations '70000' is above 65535
--location $dir/end.kfr --center-x 0 --width 4 --height 4 --frames 3|--center-x excludes --location
--location $dir/end.kfr --to $dir/b.png --frames 3|--to excludes --location
--precision proven ${small[*]} --pixel-size 1e-30 --counts|--counts: the frames of a film are colours
CASES

# --help says how.
help=$("$render" film --help)
for line in "Deep films: with --precision proven" "share one reference orbit" "3 (where no pass" "--location FILE" \
    "--timing"; do
  grep -qF -- "$line" <<<"$help" || fail "film --help has no '$line'"
done

if ((failures > 0)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "proven films: all passed"
