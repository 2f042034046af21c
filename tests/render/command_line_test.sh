#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The renderer's contract: status text, exit codes, the window's number texts, the PPM and
# PNG it writes (also after a fault, with the pixel where the pass stopped), the poster's
# view (--from, --info) and the posters it refuses, the views and texts it refuses before
# the pass, safe writes under signals, its messages (every line on stderr led by its name)
# and its progress on a terminal only.
# Usage: command_line_test.sh MANDEL_RENDER WORK_DIR
set -uo pipefail
render=$1
dir=$2
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect CODE STDOUT -- ARGS...: runs the renderer and checks its exit code and stdout,
# and that every line it writes on stderr (kept in $dir/stderr) begins with its name.
expect() {
  local code=$1 out=$2
  shift 3
  local got
  got=$("$render" "$@" 2>"$dir/stderr")
  local rc=$?
  [ "$rc" -eq "$code" ] || fail "exit $rc, not $code: $(head -c 300 <<<"$*")"
  [ "$got" = "$out" ] || fail "stdout '$got', not '$out': $(head -c 300 <<<"$*")"
  ! grep -qv "^mandel-render: " "$dir/stderr" ||
    fail "a line on stderr without the program's name: $(grep -v "^mandel-render: " "$dir/stderr" | head -n 2)"
}

# without OPTION ARGS...: ARGS, option-value pairs, less OPTION and its value.
without() {
  local drop=$1
  shift
  while [ $# -gt 0 ]; do
    [ "$1" = "$drop" ] || printf '%s %s ' "$1" "$2"
    shift 2
  done
}

# said TEXT: the first line on stderr of the last run is "mandel-render: TEXT".
said() {
  [ "$(head -n 1 "$dir/stderr")" = "mandel-render: $1" ] ||
    fail "said '$(head -n 1 "$dir/stderr")', not '$1'"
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

# The window's texts: its side length over the area's width gives the pixel size the window
# uses (the double nearest 5/611 for "5,0" over 611), and centres written with a decimal
# comma, in either of the window's forms, read as the same numbers as with a point.
expect 0 "finished  1024" -- --center-x "0,0" --center-y "0,0" --side-length "5,0" \
  --width 611 --height 611 --output "$dir/side.ppm"
cmp -s "$dir/default.ppm" "$dir/side.ppm" || fail "picture of --side-length 5,0"
expect 0 "finished   100" -- --center-x "-0,7436438870371587" --center-y "0,1318259042053988" \
  --side-length " 1,00000000000E-0005" --width 40 --height 30 --depth 100 --output "$dir/comma.ppm"
expect 0 "finished   100" -- --center-x -0.7436438870371587 --center-y 0.1318259042053988 \
  --side-length 1e-5 --width 40 --height 30 --depth 100 --output "$dir/point.ppm"
cmp -s "$dir/comma.ppm" "$dir/point.ppm" || fail "comma and point texts differ"

# PNG by the file's extension (in any case): its signature and its size in the header.
expect 0 "finished  1024" -- "${default[@]}" -o "$dir/default.PNG"
[ "$(od -An -tx1 -N8 "$dir/default.PNG" | tr -d ' ')" = "89504e470d0a1a0a" ] || fail "PNG signature"
[ "$(od -An -tu1 -j16 -N8 "$dir/default.PNG" | tr -s ' ')" = " 0 0 2 100 0 0 2 100" ] || fail "PNG size"

# The PNG carries its view in plain text, the same file for the same view on any number
# of threads.
grep -qx "center-x=0x0p+0" <(strings "$dir/default.PNG") || fail "no view chunk in the PNG"
grep -qx "window-side-length=5,0" <(strings "$dir/default.PNG") || fail "no window side length"
for t in 1 3; do
  expect 0 "finished  1024" -- "${default[@]}" --threads $t -o "$dir/threads.png"
  cmp -s "$dir/default.PNG" "$dir/threads.png" || fail "PNG with --threads $t"
done

# --info: the window's texts and the command line, which renders the same file again.
info=$("$render" --info "$dir/default.PNG") || fail "--info of a poster"
for line in "X +0,0" "Y +0,0" "Seitenlänge +5,0" "Iterationstiefe +1024" \
    "Inkrement +red -4, green -4, blue 4" "precision +Extended Real"; do
  grep -Eq "^  $line$" <<<"$info" || fail "--info has no line '$line': $info"
done
command=$(tail -n 1 <<<"$info")
[[ $command == "  mandel-render --center-x 0x0p+0 --center-y 0x0p+0 --pixel-size 0x1.0c268bf0eaa1cp-7 "* ]] ||
  fail "--info's command line: $command"
# Run as printed, into another file, it writes the same bytes.
command=${command/--output $dir\/default.PNG/--output $dir/info.png}
eval "\"\$render\" ${command#*mandel-render }" >/dev/null
cmp -s "$dir/default.PNG" "$dir/info.png" || fail "--info's command line renders another file"

# --from: the poster's view, with any option given beside it overriding the poster's value.
expect 0 "finished    40" -- --from "$dir/default.PNG" --depth 40 --precision double -o "$dir/from.png"
for line in depth=40 precision=double width=611 "pixel-size=0x1.0c268bf0eaa1cp-7"; do
  grep -qx "$line" <(strings "$dir/from.png") || fail "--from with overrides: no $line"
done
expect 1 "" -- --from "$dir/default.PNG" --info "$dir/default.PNG"
expect 1 "" -- --info "$dir/default.PNG" --depth 4
grep -q -- "--info excludes --depth" "$dir/stderr" || fail "--info beside --depth: $(cat "$dir/stderr")"
expect 1 "" -- --center-y 0 --pixel-size 1 --width 4 --height 4
grep -q -- "--center-x is required" "$dir/stderr" || fail "no --center-x: $(cat "$dir/stderr")"

# Files that are not posters: a message that names the file and what is wrong, exit 1,
# nothing written, for --from and for --info alike.
head -c 100 "$dir/default.PNG" >"$dir/cut.png"
: >"$dir/empty.png"
cp "$dir/default.ppm" "$dir/ppm.png"
cp "$dir/default.PNG" "$dir/flipped.png"
offset=$(grep -abo "depth=1024" "$dir/default.PNG" | cut -d: -f1)
printf '2' | dd of="$dir/flipped.png" bs=1 seek=$((offset + 6)) conv=notrunc status=none
for bad in "missing.png:cannot read: No such file or directory" "empty.png:not a PNG file" \
    "ppm.png:not a PNG file" "cut.png:damaged PNG: the file is cut short" \
    "flipped.png:damaged PNG: tEXt: CRC error"; do
  file=$dir/${bad%%:*}
  rm -f "$dir/out.png"
  expect 1 "" -- --from "$file" -o "$dir/out.png"
  [ "$(cat "$dir/stderr")" = "mandel-render: $file: ${bad#*:}" ] ||
    fail "--from ${bad%%:*}: $(cat "$dir/stderr")"
  [ ! -e "$dir/out.png" ] || fail "--from ${bad%%:*} wrote a file"
  expect 1 "" -- --info "$file"
  [ "$(cat "$dir/stderr")" = "mandel-render: $file: ${bad#*:}" ] ||
    fail "--info ${bad%%:*}: $(cat "$dir/stderr")"
done

# A signal during the render ends the process as usual (130, 143) and leaves an earlier
# file of the output's name as it was, with no temporary file beside it. Job control on,
# so that the background job does not ignore SIGINT as scripts' background jobs do.
set -m
for signal in INT:130 TERM:143; do
  mkdir -p "$dir/signal"
  rm -f "$dir/signal/"*
  echo "the earlier file" >"$dir/signal/poster.png"
  "$render" --center-x -0,5 --center-y 0,1 --side-length 3 --width 300 --height 300 \
    --depth 65535 --pass reference -o "$dir/signal/poster.png" >/dev/null 2>&1 &
  sleep 0.3
  kill -"${signal%:*}" $!
  wait $! 2>/dev/null
  code=$?
  [ "$code" -eq "${signal#*:}" ] || fail "SIG${signal%:*}: exit $code"
  [ "$(cat "$dir/signal/poster.png")" = "the earlier file" ] || fail "SIG${signal%:*}: the earlier file is gone"
  [ "$(ls -A "$dir/signal")" = "poster.png" ] || fail "SIG${signal%:*}: left $(ls -A "$dir/signal")"
done
set +m

expect 0 "mandel-render 1.0.0" -- --version
# --help on stdout, nothing on stderr: CLI11's usage line, every option, what a negative
# size means, the defaults of the window's start view, and where films are described.
help=$("$render" --help 2>"$dir/stderr") || fail "--help: exit $?"
[ ! -s "$dir/stderr" ] || fail "--help wrote on stderr"
for line in "Usage: mandel-render \[OPTIONS\]" "--center-x X" "--center-y Y" "--pixel-size P" \
    "--side-length L" "--width W" "--height H" "--depth N" "--precision MODE" "--colours LIST" \
    "--from POSTER" "--info POSTER" "-o,--output FILE" "--threads T" "--pass PASS" "--timing" \
    "a negative one turns the picture by half a turn" "1024 unless given" \
    "default -4,1,255,-4,1,255,4,1,0" "(default extended)" "Zoom films: mandel-render film --help"; do
  grep -q -- "$line" <<<"$help" || fail "--help has no '$line'"
done

# A mistake names its option: mistake OPTION VALUE gives that option the value in an
# otherwise good command line (--side-length in place of --pixel-size).
mistake() {
  local -A args=([--center-x]=0 [--center-y]=0 [--pixel-size]=0.01 [--width]=4 [--height]=4)
  [ "$1" = --side-length ] && unset 'args[--pixel-size]'
  args[$1]=$2
  local line=()
  for option in "${!args[@]}"; do line+=("$option" "${args[$option]}"); done
  expect 1 "" -- "${line[@]}"
  grep -q -- "^mandel-render: $1: " "$dir/stderr" ||
    fail "the message does not name $1: $(head -n1 "$dir/stderr")"
  usage
}

# usage: after a mistake, CLI11's usage line and where to read more.
usage() {
  [ "$(tail -n 2 "$dir/stderr")" = "mandel-render: Usage: mandel-render [OPTIONS]
mandel-render: Run mandel-render --help for more information." ] ||
    fail "no usage after the mistake: $(tail -n 2 "$dir/stderr")"
}
mistake --center-x "1,5x"
mistake --center-y "x2"
mistake --center-x "1:30"
mistake --center-x "--2"
mistake --center-x "."
mistake --center-x "1e6000"
mistake --center-x "1e4933"
mistake --pixel-size "1e400"
mistake --side-length "5,0,0"
mistake --width 1x
mistake --output "$dir/poster.jpg"
expect 1 "" -- --center-x 0 --center-y 0 --width 4 --height 4
said "--pixel-size or --side-length is required"

# Views refused before the pass: no view has a pixel size or side length of 0, whether the
# text says 0, underflows to 0 in its reading or gives 0 over the width; exit 1, the
# option and what its text was read as, nothing written.
refused() {
  local option=$1 value=$2 message=$3 width=${4:-4}
  rm -f "$dir/refused.png"
  expect 1 "" -- $(without "$option" --center-x 0 --center-y 0 --width "$width" --height 4 \
    $([ "$option" = --side-length ] || echo --pixel-size 0.01)) "$option" "$value" -o "$dir/refused.png"
  said "$option: $message"
  usage
  [ ! -e "$dir/refused.png" ] || fail "$option $value: a picture written"
}
zero=": no view has a pixel size or side length of 0"
while IFS='|' read -r option value message width; do
  refused "$option" "$value" "$message" $width
done <<CASES
--pixel-size|0|'0' is read as 0$zero
--pixel-size|-0,0|'-0,0' is read as 0$zero
--pixel-size|1e-400|'1e-400' is read as 0, below the smallest double (4.9E-324)$zero
--pixel-size|0x1p-1075|'0x1p-1075' is read as 0, below the smallest double (4.9E-324)$zero
--pixel-size|1e400|'1e400' is beyond the range of doubles
--side-length|0|'0' is read as 0$zero
--side-length|0x0p+0|'0x0p+0' is read as 0$zero
--side-length|1e-5000|'1e-5000' is read as 0, below the smallest extended real (3.6E-4951)$zero
--side-length|1e-325|'1e-325' over a width of 4 gives a pixel size of 0, below the smallest double (4.9E-324)
--side-length|1e4000|'1e4000' over a width of 4 gives no pixel size (Floating point overflow)
--side-length|5,0|'5,0' over a width of 0 gives no pixel size (Floating point division by zero)|0
CASES

# A text whose value the reading's power-of-ten limit would decide, not its digits, is
# refused for every real option: 5120 digits after the point, or a power of 10^5120 on.
# 5119 digits are read as they stand. Refused texts are quoted cut to a readable length.
digits() { printf '0%.0s' $(seq "$1"); }
long="-0,7$(digits 5119)"
beyond="its exponent less its digits after the point), beyond the reading's limit of"
for option in --center-x --center-y --pixel-size --side-length; do
  refused "$option" "$long" \
    "'${long:0:40}...' (5123 characters) has a power of ten of 10^-5120 ($beyond 10^-5119: it would read as 0 whatever its digits"
done
refused --center-x "1e5120" "'1e5120' has a power of ten of 10^5120 ($beyond 10^5119: it would read as infinite whatever its digits"
expect 0 "finished  1024" -- --center-x "-0,7$(digits 5118)" --center-y 0 --side-length 5 \
  --width 40 --height 30 -o "$dir/5119.ppm"
expect 0 "finished  1024" -- --center-x "-0,7" --center-y 0 --side-length 5 --width 40 \
  --height 30 -o "$dir/short.ppm"
cmp -s "$dir/5119.ppm" "$dir/short.ppm" || fail "5119 digits after the point read as another centre"
refused --center-y "$(printf '7%.0s' $(seq 10000))" "'$(printf '7%.0s' $(seq 40))...' (10000 characters) is beyond the range of reals"
[ "$(wc -c <"$dir/stderr")" -lt 400 ] || fail "a long text echoed whole: $(wc -c <"$dir/stderr") bytes"

# A negative pixel size or side length turns the picture by half a turn, as in the window:
# pixel (x, y) is pixel (W - x, H - y) of the picture with the positive size.
turned=(--center-x -0,5 --center-y 0,3 --width 6 --height 4 --depth 50)
expect 0 "finished    50" -- "${turned[@]}" --pixel-size 0,5 -o "$dir/upright.ppm"
expect 0 "finished    50" -- "${turned[@]}" --pixel-size -0,5 -o "$dir/turned.ppm"
expect 0 "finished    50" -- "${turned[@]}" --side-length -3 -o "$dir/turned-side.ppm"
for y in 0 1 2 3 4; do
  for x in 0 1 2 3 4 5 6; do
    [ "$(pixel "$dir/turned.ppm" $x $y)" = "$(pixel "$dir/upright.ppm" $((6 - x)) $((4 - y)))" ] ||
      fail "negative pixel size: pixel $x $y is not turned"
  done
done
cmp -s "$dir/turned.ppm" "$dir/turned-side.ppm" || fail "negative side length: another picture"
[ "$(pixel "$dir/upright.ppm" 0 0)" != "$(pixel "$dir/upright.ppm" 6 4)" ] ||
  fail "the view for half a turn is symmetric: it shows nothing"

# Malformed command lines: what is wrong in plain words, then the usage, exit 1. Each
# case's first option is given once, in place of the small view's value.
small=(--center-x 0 --center-y 0 --pixel-size 1 --width 4 --height 4)
while IFS='|' read -r args message; do
  read -ra words <<<"$args"
  expect 1 "" -- $(without "${words[0]}" "${small[@]}") "${words[@]}"
  said "$message"
  usage
done <<'CASES'
--depth 65536|--depth: '65536' is above 65535, the greatest depth of single, real48, double and extended: deeper is for --precision proven only
--precision quad|--precision: 'quad' is none of single, real48, double, extended, proven
--colours 1,2,3|--colours: '1,2,3' is not nine whole numbers
--colours 1,2,3,4,5,6,7,8,9,10|--colours: '1,2,3,4,5,6,7,8,9,10' is not nine whole numbers
--width -1|--width: '-1' is not a whole number from 0 to 999999
--width 16384 -o big.ppm|--output: a PPM picture has at most 16384 pixels a side (a drawing area of 16383); a PNG takes up to 1000000
--threads 257|--threads: '257' is not a whole number from 0 to 256
--threads -1|--threads: '-1' is not a whole number from 0 to 256
--pass fast|--pass: 'fast' is neither shipped nor reference
--depth 40 --depth 50|--depth is given 2 times; it is taken once
--depth|--depth has no value: --depth N
--bogus 1|stray arguments '--bogus', '1': each is neither an option nor the value of one
poster.png|stray argument 'poster.png': it is neither an option nor the value of one
a b c d e|stray arguments 'a', 'b', 'c' and 2 more: each is neither an option nor the value of one
--side-length 5|--pixel-size excludes --side-length
CASES

# Faults: the description and the pixel where the pass stopped on stderr, no status, exit
# 2, and the partial picture written. A centre 10^20 pixels off the real axis: its row
# cannot be found, and the pass stops before the first pixel.
expect 2 "" -- --center-x 0 --center-y 1e20 --pixel-size 1 --width 4 --height 4 \
  --output "$dir/fault.ppm"
said "Invalid floating point operation before the first pixel: the pass stopped there"
[ "$(pixel "$dir/fault.ppm" 0 0)" = "ffffff" ] || fail "unpainted pixel is not white"
# A PNG records the fault in its view, and its view renders the same partial picture again.
expect 2 "" -- --center-x 0 --center-y 1e20 --pixel-size 1 --width 4 --height 4 -o "$dir/fault.png"
grep -qx "fault=Invalid floating point operation" <(strings "$dir/fault.png") || fail "no fault in the view"
! grep -q "fault-pixel" <(strings "$dir/fault.png") || fail "a pixel for a fault before the first"
expect 2 "" -- --from "$dir/fault.png" -o "$dir/fault-again.png"
cmp -s "$dir/fault.png" "$dir/fault-again.png" || fail "a faulted poster's view renders another file"
# Single precision: FLT_MAX plus six units overflows at column 6 of the axis row 5.
overflow=(--center-x 0x1.fffffep127 --center-y 0 --pixel-size 0x1p104 --width 10 --height 10
          --precision single)
expect 2 "" -- "${overflow[@]}" --output "$dir/fault.ppm"
said "Floating point overflow at column 6, row 5 of the picture: the pass stopped there"
[ "$(pixel "$dir/fault.ppm" 5 5)" = "fbfb04" ] || fail "pixel before the fault lost"
[ "$(pixel "$dir/fault.ppm" 6 5)" = "ffffff" ] || fail "pixel of the fault painted"
[ "$(pixel "$dir/fault.ppm" 0 6)" = "ffffff" ] || fail "row after the fault painted"
expect 2 "" -- "${overflow[@]}" --output "$dir/fault.png"
grep -qx "fault-pixel=6,5" <(strings "$dir/fault.png") || fail "no fault pixel in the view"
"$render" --info "$dir/fault.png" | grep -q "Floating point overflow at column 6, row 5 of the picture" ||
  fail "--info without the fault's pixel"
for pass in shipped reference; do
  expect 2 "" -- "${default[@]}" --colours -4,0,255,-4,1,255,4,1,0 --pass $pass
  said "Division by zero at column 0, row 305 of the picture: the pass stopped there"
done
# A fault after many rows (single precision: from row 81 the row coordinate passes FLT_MAX)
# leaves the same partial picture on any number of threads, and stops at the same pixel.
late=(--center-x 0 --center-y 0x1.ffffc2p127 --pixel-size 0x1p104 --width 60 --height 100
      --depth 16 --precision single)
expect 2 "" -- "${late[@]}" --pass reference --output "$dir/late-reference.ppm"
said "Floating point overflow at column 0, row 81 of the picture: the pass stopped there"
[ "$(pixel "$dir/late-reference.ppm" 60 80)" = "fbfb04" ] || fail "row 80 not painted"
[ "$(pixel "$dir/late-reference.ppm" 0 81)" = "ffffff" ] || fail "row 81 painted"
for t in 1 2 5; do
  expect 2 "" -- "${late[@]}" --threads $t --output "$dir/late.ppm"
  said "Floating point overflow at column 0, row 81 of the picture: the pass stopped there"
  cmp -s "$dir/late-reference.ppm" "$dir/late.ppm" || fail "partial picture with --threads $t"
done

# A file that cannot be written: the system's reason, exit 1, no status, no file and no
# temporary file left.
mkdir -p "$dir/unwritable" "$dir/unwritable/folder.png"
expect 1 "" -- "${default[@]}" -o "$dir/unwritable/missing/poster.png"
said "$dir/unwritable/missing/poster.png: cannot write: No such file or directory"
expect 1 "" -- "${default[@]}" -o "$dir/unwritable/folder.png"
said "$dir/unwritable/folder.png: cannot write: Is a directory"
# A file size limit of 1 KiB, with the signal it raises ignored, as a full disk would.
got=$(ulimit -f 1; trap '' XFSZ; "$render" "${default[@]}" -o "$dir/unwritable/big.ppm" 2>"$dir/stderr")
[ $? -eq 1 ] && [ -z "$got" ] || fail "a file beyond the size limit: exit not 1 or a status"
said "$dir/unwritable/big.ppm: cannot write: File too large"
if [ "$(id -u)" -ne 0 ]; then  # root writes anywhere
  mkdir -p "$dir/unwritable/locked"
  chmod 555 "$dir/unwritable/locked"
  expect 1 "" -- "${default[@]}" -o "$dir/unwritable/locked/poster.png"
  said "$dir/unwritable/locked/poster.png: cannot write: Permission denied"
  chmod 755 "$dir/unwritable/locked"
fi
[ "$(ls -A "$dir/unwritable")" = "folder.png" ] || fail "left behind: $(ls -A "$dir/unwritable")"

# Supersampled, 16-bit and counts posters: --info prints their options in its command
# line, which renders the same bytes again, and so does --from; --from with a factor given
# is the same view, smoother; the counts refuse what they cannot hold.
small=(--center-x -0.75 --center-y 0.05 --side-length 3 --width 60 --height 40)
expect 0 "finished  1024" -- "${small[@]}" --supersample 3 --bit-depth 16 -o "$dir/smooth.png"
command=$("$render" --info "$dir/smooth.png" | tail -n 1)
[[ $command == *" --supersample 3 --bit-depth 16 --output "* ]] || fail "--info of samples: $command"
command=${command/--output $dir\/smooth.png/--output $dir/smooth-info.png}
eval "\"\$render\" ${command#*mandel-render }" >/dev/null
cmp -s "$dir/smooth.png" "$dir/smooth-info.png" || fail "--info's command line renders other samples"
expect 0 "finished  1024" -- --from "$dir/smooth.png" -o "$dir/smooth-from.png"
cmp -s "$dir/smooth.png" "$dir/smooth-from.png" || fail "--from renders other samples"
expect 0 "finished  1024" -- --from "$dir/smooth.png" --supersample 4 --bit-depth 8 -o "$dir/smoother.png"
expect 0 "finished  1024" -- "${small[@]}" --supersample 4 -o "$dir/smoother-direct.png"
cmp -s "$dir/smoother.png" "$dir/smoother-direct.png" || fail "--from with --supersample 4 is another view"
grep -qx "format=2" <(strings "$dir/smooth.png") || fail "samples in a view of format 1"
grep -qx "format=1" <(strings "$dir/default.PNG") || fail "a plain poster in format 2"
expect 0 "finished  1024" -- "${small[@]}" --counts -o "$dir/counts.png"
[[ $("$render" --info "$dir/counts.png" | tail -n 1) == *" --counts --output "* ]] || fail "--info of counts"
expect 1 "" -- --from "$dir/smooth.png" --counts -o "$dir/refused.png"
said "--counts: the counts are of one sample a pixel, and the poster of --from has 3 a side: add --supersample 1"
expect 0 "finished  1024" -- --from "$dir/smooth.png" --counts --supersample 1 -o "$dir/counts-from.png"
cmp -s "$dir/counts.png" "$dir/counts-from.png" || fail "counts from a poster of samples"
expect 1 "" -- "${small[@]}" --counts --bit-depth 16 -o "$dir/refused.png"
expect 1 "" -- "${small[@]}" --counts --supersample 2 -o "$dir/refused.png"
expect 1 "" -- "${small[@]}" --counts -o "$dir/refused.ppm"
[ ! -e "$dir/refused.png" ] && [ ! -e "$dir/refused.ppm" ] || fail "a refused poster was written"
mistake --supersample 17
mistake --supersample 0
mistake --bit-depth 12
# A 16-bit PPM: maxval 65535, each value as a PNG holds it.
expect 0 "finished  1024" -- "${small[@]}" --bit-depth 16 -o "$dir/wide.ppm"
head -c 15 "$dir/wide.ppm" | cmp -s - <(printf 'P6\n61 41\n65535\n') || fail "16-bit PPM head: $(head -c 15 "$dir/wide.ppm" | od -c)"
[ "$(stat -c %s "$dir/wide.ppm")" -eq $((15 + 61 * 41 * 6)) ] || fail "16-bit PPM size"

# --timing: the pass's time and the writing's, each on a line of its own.
expect 0 "finished  1024" -- "${default[@]}" --timing -o "$dir/timed.png"
grep -Eqx "mandel-render: pass [0-9]+ us" "$dir/stderr" || fail "no pass time: $(cat "$dir/stderr")"
grep -Eqx "mandel-render: write [0-9]+ us" "$dir/stderr" || fail "no write time: $(cat "$dir/stderr")"

# Progress: a line on a terminal while the pass runs, nothing when stderr is redirected
# (the same render both times). The straight pass at the largest depth takes near a
# second even in an optimised build, long enough for a few updates.
slow=(--center-x -0,5 --center-y 0,1 --side-length 3 --width 150 --height 150 --depth 65535
      --pass reference)
expect 0 "finished 65535" -- "${slow[@]}"
[ ! -s "$dir/stderr" ] || fail "progress on a redirected stderr: $(head -c 200 "$dir/stderr")"
terminal=$(script -qec "$(printf '%q ' "$render" "${slow[@]}")" /dev/null </dev/null)
grep -Eq "mandel-render: [0-9]+ of 81 rows, [0-9:]+ elapsed, about [0-9:]+ left" <<<"$terminal" ||
  fail "no progress line on a terminal: $(head -c 200 <<<"$terminal")"
grep -q "finished 65535" <<<"$terminal" || fail "no status on a terminal"

[ "$failures" -eq 0 ] && echo "all passed"
exit $((failures > 0))
