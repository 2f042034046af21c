#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The video of a film where the folder is not as the film left it: a folder that still
# holds the frames of a longer film.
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
    -of csv=p=0 "$1"
}

# A film of 3 frames into a folder that holds the 6 frames of another film: its first 3
# are rendered again, the last 3 stay, and the video has this film's 3 frames only.
"$render" film "${small[@]}" --depth 50 --frames 6 -o longer || fail "the longer film: exit $?"
"$render" film "${small[@]}" --frames 3 -o longer --video longer.mp4 || fail "video: exit $?"
[ "$(counted longer.mp4)" = 3 ] || fail "the video over a longer film's frames has $(counted longer.mp4) frames, not 3"

[ "$failures" -eq 0 ] && echo "all passed"
exit $((failures > 0))
