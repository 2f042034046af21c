#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `mandel-render film` as users run it: the same frame files whether the film is made in
# one run, in three shares at once by GNU parallel, or resumed after a killed run; --list
# the same for every split; the video; faulted frames; progress; the mistakes it refuses.
# Usage: film_test.sh MANDEL_RENDER WORK_DIR
set -uo pipefail
render=$1
dir=$2/film
rm -rf "$dir"
mkdir -p "$dir"
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# prefixed FILE: every line of FILE begins with the program's name.
prefixed() {
  ! grep -qv "^mandel-render: " "$1" ||
    fail "a line on stderr without the program's name: $(grep -v "^mandel-render: " "$1" | head -n 2)"
}

# A short film into view (c), small frames of odd size; its last frames are deep enough
# that a run takes a moment.
view=(--center-x "-0,7436438870371587" --center-y "0,1318259042053988" --pixel-size 1e-9
      --depth 20000 --width 60 --height 44)
film=("${view[@]}" --frames 16)

# same_frames A B: the folders hold the same frame files, byte for byte, and nothing else.
same_frames() {
  [ "$(ls -A "$1")" = "$(ls -A "$2")" ] || fail "$1 and $2 hold different files: $(ls -A "$2" | tr '\n' ' ')"
  for f in "$1"/frame-*.png; do
    cmp -s "$f" "$2/$(basename "$f")" || fail "$2/$(basename "$f") differs from $f"
  done
}

# One run, silent when redirected.
"$render" film "${film[@]}" -o "$dir/one" 2>"$dir/stderr" || fail "one run: exit $?"
[ ! -s "$dir/stderr" ] || fail "output on a redirected stderr: $(head -c 300 "$dir/stderr")"
[ "$(ls "$dir/one" | wc -l)" -eq 16 ] || fail "one run: $(ls "$dir/one" | wc -l) files, not 16"

# Three shares at once into one folder, as a batch system would run them.
parallel -j3 "$render" film "${film[@]}" -o "$dir/shards" --shard {}/3 ::: 0 1 2 ||
  fail "shares: exit $?"
same_frames "$dir/one" "$dir/shards"

# --list: the same line for a frame whatever the split (a range, shares), none rendered.
"$render" film "${film[@]}" -o "$dir/listed" --list >/dev/null || fail "--list: exit $?"
[ ! -e "$dir/listed" ] || fail "--list made its folder"
"$render" film "${film[@]}" -o "$dir/one" --list >"$dir/list" || fail "--list: exit $?"
[ "$(wc -l <"$dir/list")" -eq 16 ] || fail "--list: $(wc -l <"$dir/list") lines"
for k in 0 1 2; do "$render" film "${film[@]}" -o "$dir/one" --list --shard $k/3; done |
  sort >"$dir/list-shards"
sort "$dir/list" | cmp -s - "$dir/list-shards" || fail "--list of the shares"
"$render" film "${film[@]}" -o "$dir/one" --list --range 5-9 --shard 1/2 >"$dir/list-part"
[ "$(sed -n '6p;8p;10p' "$dir/list")" = "$(cat "$dir/list-part")" ] || fail "--list of 5-9, 1/2"
# Frame 3 rendered as a poster by its line is frame 3's picture: the same command line in
# its view chunk.
line=$(sed -n 4p "$dir/list")
line="${line% --output *} --output \"\$dir/poster-3.png\""
eval "${line/#mandel-render/\"\$render\"}" >/dev/null ||
  fail "frame 3's line: exit $?"
info() { "$render" --info "$1" | sed -n '/^The command line/,$p' | sed 's/ --output .*//'; }
[ "$(info "$dir/poster-3.png")" = "$(info "$dir/one/frame-00003.png")" ] || fail "frame 3's line"
# A film of supersampled 16-bit frames: each frame is the poster its --list line renders,
# byte for byte from its pixel data on (a frame's view also names its film), and a film of
# another factor keeps none of its frames.
from_pixels() { tail -c +$(($(grep -abo IDAT "$1" | head -n1 | cut -d: -f1) - 3)) "$1"; }
"$render" film "${view[@]}" --frames 4 --supersample 2 --bit-depth 16 -o "$dir/smooth" ||
  fail "supersampled film: exit $?"
"$render" film "${view[@]}" --frames 4 --supersample 2 --bit-depth 16 -o "$dir/smooth" --list >"$dir/smooth-list"
grep -q -- " --supersample 2 --bit-depth 16 --output " "$dir/smooth-list" || fail "--list of samples: $(head -n1 "$dir/smooth-list")"
while read -r line; do
  frame=${line##* --output }
  line="${line% --output *} --output \"\$dir/smooth-poster.png\""
  eval "${line/#mandel-render/\"\$render\"}" >/dev/null
  cmp -s <(from_pixels "$frame") <(from_pixels "$dir/smooth-poster.png") ||
    fail "$frame is not the poster of its line"
done <"$dir/smooth-list"
"$render" film "${view[@]}" --frames 4 --supersample 3 --bit-depth 16 -o "$dir/smooth" 2>"$dir/stderr" ||
  fail "a film of another factor: exit $?"
"$render" --info "$dir/smooth/frame-00000.png" | grep -q -- "--supersample 3 " || fail "a frame of factor 2 was kept"

# --seconds S --fps F: S * F frames.
[ "$("$render" film "${view[@]}" --fps 25 --seconds 0.6 -o "$dir/x" --list | wc -l)" -eq 15 ] ||
  fail "--seconds 0.6 --fps 25"

# Resumed after a killed run, with a damaged frame and a frame of another film in the
# folder: the same files as the single run. The run is ended once it has written a frame
# (or when it has ended by itself on a fast machine: then only the resume is tested).
mkdir -p "$dir/resumed"
"$render" film "${film[@]}" -o "$dir/resumed" --threads 1 &
pid=$!
for _ in $(seq 1 600); do
  compgen -G "$dir/resumed/frame-*.png" >/dev/null && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.05
done
kill -TERM $pid 2>/dev/null
wait $pid
status=$?
[ "$status" -eq 143 ] || [ "$status" -eq 0 ] || fail "killed run: exit $status"
ls -A "$dir/resumed" | grep -qv '^frame-[0-9]*\.png$' && fail "a temporary file left: $(ls -A "$dir/resumed")"
# Frame 1 with a byte of its picture data changed (its view chunk intact), frame 5 cut
# short; frame 0 of a film that shares its first view but not its last (another
# fingerprint), frame 2 of that film (another view).
cp "$dir/one/frame-00001.png" "$dir/resumed/frame-00001.png"
size=$(stat -c %s "$dir/resumed/frame-00001.png")
printf '\x55' | dd of="$dir/resumed/frame-00001.png" bs=1 seek=$((size - 30)) conv=notrunc status=none
head -c 300 "$dir/one/frame-00005.png" >"$dir/resumed/frame-00005.png"
"$render" film "${view[@]}" --frames 17 -o "$dir/other" --range 0-2
cp "$dir/other/frame-00000.png" "$dir/other/frame-00002.png" "$dir/resumed/"
cp "$dir/one/frame-00004.png" "$dir/resumed/frame-00004.png"
terminal=$(script -qec "$(printf '%q ' "$render" film "${film[@]}" -o "$dir/resumed")" /dev/null </dev/null)
same_frames "$dir/one" "$dir/resumed"
grep -Eq "kept [0-9]+ of 16 frames" <<<"$terminal" || fail "no 'kept': $(tail -c 300 <<<"$terminal")"
grep -Eq "16 frames: [0-9]+ rendered, [0-9]+ kept, 0 with a fault; [0-9:]+ in all, [0-9.]+ s per rendered frame" \
  <<<"$terminal" || fail "no summary: $(tail -c 300 <<<"$terminal")"
# The progress line, after a quarter of a second: a film whose last frame takes longer on
# one thread (its top rows near the set, at the largest depth, take about half a second
# in an optimised build), the line led by the frame.
slow=(--center-x -0,7436438870371587 --center-y 0,13182585 --pixel-size 1e-10 --depth 65535
      --width 60 --height 44 --frames 2 --threads 1 -o "$dir/slow")
terminal=$(script -qec "$(printf '%q ' "$render" film "${slow[@]}")" /dev/null </dev/null)
grep -Eq "mandel-render: frame 1 \(2 of 2\), [0-9]+ of 45 rows, [0-9:]+ elapsed, about [0-9:]+ left" \
  <<<"$terminal" || fail "no progress line: $(head -c 300 <<<"$terminal")"

# The video: refused beside a split, made from the frames once they are all there (kept,
# not rendered again); of odd frame sizes it drops the last column and row.
"$render" film "${film[@]}" -o "$dir/shards" --shard 0/2 --video "$dir/film.mp4" 2>"$dir/stderr"
[ $? -eq 1 ] && grep -q -- "--shard excludes --video" "$dir/stderr" || fail "--video beside --shard"
"$render" film "${film[@]}" -o "$dir/shards" --video "$dir/film.mp4" || fail "video: exit $?"
same_frames "$dir/one" "$dir/shards"
probe=$(ffprobe -v error -count_frames -select_streams v:0 \
  -show_entries stream=nb_read_frames,width,height,pix_fmt,codec_name -of csv=p=0 "$dir/film.mp4")
[ "$probe" = "h264,60,44,yuv420p,16" ] || fail "video: ffprobe says '$probe'"
# Without ffmpeg: what to install and the command that makes the video, frames kept.
PATH=/nonexistent "$render" film "${film[@]}" -o "$dir/shards" --video "$dir/late.mp4" 2>"$dir/stderr"
[ $? -eq 1 ] || fail "no ffmpeg: not exit 1"
grep -q "apt install ffmpeg" "$dir/stderr" || fail "no ffmpeg: $(cat "$dir/stderr")"
prefixed "$dir/stderr"
# The command on a line of its own, after the program's name and two blanks.
later=$(sed -n 's/^mandel-render:   \(ffmpeg .*\)/\1/p' "$dir/stderr")
[ ! -e "$dir/late.mp4" ] || fail "no ffmpeg, yet a video"
(eval "$later") && [ -s "$dir/late.mp4" ] || fail "the command given for later: $later"
same_frames "$dir/one" "$dir/shards"

# An ffmpeg that fails: its own messages, line by line after the program's name, and why
# there is no video, with the command to run again; no video file, the frames kept.
mkdir -p "$dir/failing-ffmpeg"
printf '#!/bin/sh\necho "Unknown encoder" >&2\nprintf "a last line without its end" >&2\nexit 3\n' \
  >"$dir/failing-ffmpeg/ffmpeg"
chmod +x "$dir/failing-ffmpeg/ffmpeg"
PATH="$dir/failing-ffmpeg:$PATH" "$render" film "${film[@]}" -o "$dir/shards" --video "$dir/failed.mp4" \
  2>"$dir/stderr"
[ $? -eq 1 ] || fail "a failing ffmpeg: not exit 1"
prefixed "$dir/stderr"
[ "$(head -n 3 "$dir/stderr")" = "mandel-render: ffmpeg: Unknown encoder
mandel-render: ffmpeg: a last line without its end
mandel-render: $dir/failed.mp4: no video: ffmpeg failed (exit status 3); the command was:" ] ||
  fail "a failing ffmpeg: $(cat "$dir/stderr")"
[ ! -e "$dir/failed.mp4" ] || fail "a failing ffmpeg left a video"
same_frames "$dir/one" "$dir/shards"

# Faulted frames (a colour interval of 0): written with their partial pictures and the
# fault in their chunks, named, exit 2; a resumed run keeps them and still exits 2.
faulty=(--center-x 0 --center-y 0 --pixel-size 0.05 --width 20 --height 20 --frames 3
        --colours -4,0,255,-4,1,255,4,1,0 -o "$dir/faulty")
"$render" film "${faulty[@]}" 2>"$dir/stderr"
[ $? -eq 2 ] || fail "faulted frames: not exit 2"
# Each names the pixel where its pass stopped (frame 1 in the set up to column 13 of the
# axis row), the same as the poster of its view says.
stopped="Division by zero at column 13, row 10 of the picture: the pass stopped there"
grep -qx "mandel-render: $dir/faulty/frame-00001.png: $stopped; the partial picture is kept" \
  "$dir/stderr" || fail "fault not named: $(cat "$dir/stderr")"
line=$("$render" film "${faulty[@]}" --list | sed -n 2p)
line="${line% --output *} --output \"\$dir/poster-1.png\""
eval "${line/#mandel-render/\"\$render\"}" 2>"$dir/stderr" >/dev/null
[ "$(cat "$dir/stderr")" = "mandel-render: $stopped" ] || fail "frame 1's poster: $(cat "$dir/stderr")"
"$render" --info "$dir/faulty/frame-00001.png" | grep -q "fault *Division by zero at column 13, row 10" ||
  fail "no fault in the chunk"
# Kept, not rendered again: the same files (a frame written again is a new file renamed
# over the old one, with another inode).
before=$(stat -c %i "$dir"/faulty/frame-*.png)
"$render" film "${faulty[@]}" 2>"$dir/stderr"
[ $? -eq 2 ] || fail "kept faulted frames: not exit 2"
grep -qx "mandel-render: $dir/faulty/frame-00001.png: $stopped; the partial picture is kept" \
  "$dir/stderr" || fail "kept fault not named: $(cat "$dir/stderr")"
[ "$(stat -c %i "$dir"/faulty/frame-*.png)" = "$before" ] || fail "faulted frames rendered again"

# The start and end as posters: the film's first and last frames have their views.
"$render" --center-x -0.5 --center-y 0.25 --pixel-size 0.01 --width 60 --height 44 \
  --depth 300 -o "$dir/a.png" >/dev/null
"$render" --center-x -0.75 --center-y 0.1 --pixel-size 0.0001 --width 60 --height 44 \
  --depth 900 --precision double -o "$dir/b.png" >/dev/null
"$render" film --from "$dir/a.png" --to "$dir/b.png" --frames 4 -o "$dir/posters" ||
  fail "--from --to: exit $?"
[ "$(info "$dir/a.png" | sed 's/ --precision extended/ --precision double/')" = \
  "$(info "$dir/posters/frame-00000.png")" ] || fail "--from: frame 0 is not its view"
[ "$(info "$dir/b.png")" = "$(info "$dir/posters/frame-00003.png")" ] || fail "--to: last frame"
# Twice as wide, the start poster covers the same part of the plane: half the pixel size.
"$render" film --from "$dir/a.png" --to "$dir/b.png" --frames 4 --width 120 --height 88 \
  -o "$dir/wide" --list | head -n1 | grep -q -- "--pixel-size 0x1.47ae147ae147bp-8 " ||
  fail "--from over a new width"

# Mistakes: a message, every line of it led by the program's name, exit 1, nothing made.
mistake() {
  "$render" film "$@" 2>"$dir/stderr" >/dev/null
  [ $? -eq 1 ] || fail "exit not 1: $(head -c 300 <<<"$*")"
  [ -s "$dir/stderr" ] || fail "no message: $*"
  prefixed "$dir/stderr"
}
# said TEXT: the first line of the last mistake's message is "mandel-render: TEXT".
said() {
  [ "$(head -n 1 "$dir/stderr")" = "mandel-render: $1" ] ||
    fail "said '$(head -n 1 "$dir/stderr")', not '$1'"
}
small=(--center-x 0 --center-y 0 --pixel-size 0.01 --width 10 --height 10)
mistake "${small[@]}" --frames 3 --counts -o "$dir/bad"
said "--counts: the frames of a film are colours; counts are for posters"
mistake "${small[@]}" --frames 0 -o "$dir/bad"
mistake "${small[@]}" --frames 100001 -o "$dir/bad"
mistake "${small[@]}" --frames 12 --shard 0/0 -o "$dir/bad"
mistake "${small[@]}" --frames 12 --shard 3/2 -o "$dir/bad"
mistake "${small[@]}" --frames 12 --shard 1 -o "$dir/bad"
mistake "${small[@]}" --frames 12 --range 5-12 -o "$dir/bad"
mistake "${small[@]}" --frames 12 --range 7-3 -o "$dir/bad"
mistake "${small[@]}" --frames 12 --range 3 -o "$dir/bad"
mistake "${small[@]}" --frames 12 --video "$dir/film.gif" -o "$dir/bad"
mistake "${small[@]}" --seconds 0 -o "$dir/bad"
mistake "${small[@]}" --frames 3 --seconds 1 -o "$dir/bad"
mistake "${small[@]}" -o "$dir/bad"
mistake "${small[@]}" --frames 3
mistake --center-x 0 --center-y 0 --pixel-size -0.01 --width 10 --height 10 --frames 3 -o "$dir/bad"
mistake --to "$dir/nothing.png" --frames 3 -o "$dir/bad"
# The views and texts a poster refuses, a film refuses too, before any frame: a pixel size
# or side length of 0 also by underflow, one that gives 0 over the width, texts whose value
# the reading's power-of-ten limit would decide (also those of --seconds and --fps), and
# the words of CLI11's own mistakes.
size=(--center-x 0 --center-y 0 --width 10 --height 10 --frames 3 -o "$dir/bad")
mistake "${size[@]}" --pixel-size 1e-400
said "--pixel-size: '1e-400' is read as 0, below the smallest double (4.9E-324): no view has a pixel size or side length of 0"
mistake "${size[@]}" --side-length 0
said "--side-length: '0' is read as 0: no view has a pixel size or side length of 0"
mistake "${size[@]}" --side-length 1e-325
said "--side-length: '1e-325' over a width of 10 gives a pixel size of 0, below the smallest double (4.9E-324)"
long="0,1$(printf '0%.0s' $(seq 5119))"
limited="'${long:0:40}...' (5122 characters) has a power of ten of 10^-5120 (its exponent less its digits after the point), beyond the reading's limit of 10^-5119: it would read as 0 whatever its digits"
mistake "${size[@]}" --pixel-size "$long"
said "--pixel-size: $limited"
mistake "${size[@]}" --pixel-size 0,1 --fps "$long"
said "--fps: $limited"
mistake --center-x 0 --center-y 0 --pixel-size 0,1 --width 10 --height 10 -o "$dir/bad" --seconds "$long"
said "--seconds: $limited"
mistake "${small[@]}" --frames 3 --frames 4 -o "$dir/bad"
said "--frames is given 2 times; it is taken once"
mistake "${small[@]}" --frames 3 -o "$dir/bad" extra
said "stray argument 'extra': it is neither an option nor the value of one"
[ "$(tail -n 2 "$dir/stderr")" = "mandel-render: Usage: mandel-render film [OPTIONS]
mandel-render: Run mandel-render film --help for more information." ] ||
  fail "no usage after the mistake: $(tail -n 2 "$dir/stderr")"
[ ! -e "$dir/bad" ] || fail "a refused film made its folder"
touch "$dir/file"
mistake "${small[@]}" --frames 3 -o "$dir/file"
grep -q "$dir/file: " "$dir/stderr" || fail "folder that is a file: $(cat "$dir/stderr")"

[ "$failures" -eq 0 ] && echo "all passed"
exit $((failures > 0))
