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
grep -Eq "frame [0-9]+ \([0-9]+ of [0-9]+\), [0-9]+ of 45 rows, [0-9:]+ elapsed, about [0-9:]+ left" \
  <<<"$terminal" || fail "no progress line: $(head -c 300 <<<"$terminal")"
grep -Eq "16 frames: [0-9]+ rendered, [0-9]+ kept, 0 with a fault; [0-9:]+ in all, [0-9.]+ s per rendered frame" \
  <<<"$terminal" || fail "no summary: $(tail -c 300 <<<"$terminal")"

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
later=$(grep "^  ffmpeg " "$dir/stderr")
[ ! -e "$dir/late.mp4" ] || fail "no ffmpeg, yet a video"
(eval "$later") && [ -s "$dir/late.mp4" ] || fail "the command given for later: $later"
same_frames "$dir/one" "$dir/shards"

# Faulted frames (a colour interval of 0): written with their partial pictures and the
# fault in their chunks, named, exit 2; a resumed run keeps them and still exits 2.
faulty=(--center-x 0 --center-y 0 --pixel-size 0.05 --width 20 --height 20 --frames 3
        --colours -4,0,255,-4,1,255,4,1,0 -o "$dir/faulty")
"$render" film "${faulty[@]}" 2>"$dir/stderr"
[ $? -eq 2 ] || fail "faulted frames: not exit 2"
grep -q "frame-00001.png: Division by zero" "$dir/stderr" || fail "fault not named: $(cat "$dir/stderr")"
"$render" --info "$dir/faulty/frame-00001.png" | grep -q "fault *Division by zero" ||
  fail "no fault in the chunk"
# Kept, not rendered again: the same files (a frame written again is a new file renamed
# over the old one, with another inode).
before=$(stat -c %i "$dir"/faulty/frame-*.png)
"$render" film "${faulty[@]}" 2>"$dir/stderr"
[ $? -eq 2 ] || fail "kept faulted frames: not exit 2"
grep -q "frame-00002.png: Division by zero" "$dir/stderr" || fail "kept fault not named"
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

# Mistakes: a message naming the option, exit 1, nothing made.
mistake() {
  "$render" film "$@" 2>"$dir/stderr" >/dev/null
  [ $? -eq 1 ] || fail "exit not 1: $*"
  grep -q "^mandel-render: " "$dir/stderr" || fail "no message: $*"
}
small=(--center-x 0 --center-y 0 --pixel-size 0.01 --width 10 --height 10)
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
[ ! -e "$dir/bad" ] || fail "a refused film made its folder"
touch "$dir/file"
mistake "${small[@]}" --frames 3 -o "$dir/file"
grep -q "$dir/file: " "$dir/stderr" || fail "folder that is a file: $(cat "$dir/stderr")"

[ "$failures" -eq 0 ] && echo "all passed"
exit $((failures > 0))
