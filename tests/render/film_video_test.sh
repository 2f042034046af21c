#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The video of a film where the folder is not as the film left it: a folder that still
# holds the frames of a longer film; names of folders and videos that ffmpeg would read as
# a pattern or a protocol.
# Usage: film_video_test.sh MANDEL_RENDER WORK_DIR
set -uo pipefail
render=$1
dir=$2/film_video
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir" || exit 1
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

small=(--center-x -1 --center-y 0 --pixel-size 0.01 --width 20 --height 14)
# counted VIDEO: the frames that ffprobe counts in VIDEO.
counted() {
  ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
    -of csv=p=0 "file:$1"
}

# A film of 3 frames into a folder that holds the 6 frames of another film: its first 3
# are rendered again, the last 3 stay, and the video has this film's 3 frames only.
"$render" film "${small[@]}" --depth 50 --frames 6 -o longer || fail "the longer film: exit $?"
"$render" film "${small[@]}" --frames 3 -o longer --video longer.mp4 || fail "video: exit $?"
[ "$(counted longer.mp4)" = 3 ] || fail "the video over a longer film's frames has $(counted longer.mp4) frames, not 3"

# Folders and videos named as ffmpeg's patterns ("%") and protocols ("x:") would be, given
# relative to the working folder as users type them: the video is made, and so it is by
# the command that the film gives for later where ffmpeg is missing.
for folder in 'f%dx' 'f%%x' 'proto:x'; do
  video="$folder.mp4"
  "$render" film "${small[@]}" --frames 3 -o "$folder" --video "$video" || fail "$video: exit $?"
  [ "$(counted "$video")" = 3 ] || fail "$video has $(counted "$video") frames, not 3"
  rm -f "$video"
  PATH=/nonexistent "$render" film "${small[@]}" --frames 3 -o "$folder" --video "$video" 2>stderr
  # The command on a line of its own, after two blanks (and the program's name).
  later=$(sed -n 's/^\(mandel-render: \)\{0,1\}  \(ffmpeg .*\)/\2/p' stderr)
  (eval "$later") || fail "$folder, the command for later: $later"
  [ "$(counted "$video")" = 3 ] || fail "$video by the command for later: $(counted "$video") frames"
done

# SIGTERM while ffmpeg encodes ends ffmpeg too, and leaves no video. The ffmpeg here is a
# stand-in that says when it has started and whether it was told to end (by a signal) or
# ran its 30 seconds to the end untold.
mkdir stand-in
cat >stand-in/ffmpeg <<'END'
#!/usr/bin/env bash
sleep 30 &
trap 'kill $!; echo told >ffmpeg-ended; exit 1' TERM INT HUP
echo started >ffmpeg-started
wait
echo "not told" >ffmpeg-ended
END
chmod +x stand-in/ffmpeg
PATH="$PWD/stand-in:$PATH" "$render" film "${small[@]}" --frames 3 -o signal --video signal.mp4 &
pid=$!
for _ in $(seq 1 600); do
  [ -e ffmpeg-started ] && break
  sleep 0.05
done
[ -e ffmpeg-started ] || fail "the stand-in ffmpeg never started"
kill -TERM $pid
wait $pid
status=$?
[ "$status" -eq 143 ] || fail "SIGTERM during the video: exit $status"
for _ in $(seq 1 700); do
  [ -s ffmpeg-ended ] && break
  sleep 0.05
done
[ "$(cat ffmpeg-ended 2>/dev/null)" = told ] ||
  fail "ffmpeg outlived the program: $(cat ffmpeg-ended 2>/dev/null)"
! ls -A | grep -q signal.mp4 || fail "a video left behind: $(ls -A | grep signal.mp4)"

[ "$failures" -eq 0 ] && echo "all passed"
exit $((failures > 0))
