#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window started where there is no display: one line on standard error that says so,
# nothing on standard output, and exit status 1 (not Qt's abort and core dump); where the
# platform itself cannot be loaded, Qt's reason instead.
# Usage: no_display_test.sh MANDEL
set -uo pipefail
mandel=$1
failures=0
err=$(mktemp)
trap 'rm -f "$err"' EXIT
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# An X display number that nothing serves: no lock file and no socket.
n=90
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done

# expect LINE VARIABLE=VALUE...: starts the window with only these of the display variables
# set (a session type would change which platform Qt tries first).
expect() {
  local want=$1
  shift
  local out rc
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE "$@" \
    "$mandel" 2>"$err")
  rc=$?
  [ "$rc" -eq 1 ] || fail "exit $rc, not 1: $*"
  [ "$(cat "$err")" = "$want" ] || fail "stderr, with $*:"$'\n'"$(cat "$err")"$'\n'"not:"$'\n'"$want"
  [ -z "$out" ] || fail "stdout '$out': $*"
}

expect "mandel: cannot open a display (DISPLAY not set, WAYLAND_DISPLAY not set)"
expect "mandel: cannot open a display (DISPLAY=:$n, WAYLAND_DISPLAY not set)" DISPLAY=":$n"
expect "mandel: cannot open a display (DISPLAY not set, WAYLAND_DISPLAY=/nonexistent/wayland-0)" \
  WAYLAND_DISPLAY=/nonexistent/wayland-0
expect "mandel: cannot open a display (DISPLAY=:$n, WAYLAND_DISPLAY not set, QT_QPA_PLATFORM=xcb)" \
  DISPLAY=":$n" QT_QPA_PLATFORM=xcb

# A platform that cannot be loaded is no missing display: Qt's own account (its reason,
# naming the platform) and its fatal message led by "mandel: ", exit status 1.
env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE DISPLAY=":$n" QT_QPA_PLATFORM=nonesuch \
  "$mandel" >/dev/null 2>"$err"
rc=$?
[ "$rc" -eq 1 ] || fail "exit $rc, not 1: QT_QPA_PLATFORM=nonesuch"
grep -q 'platform plugin "nonesuch"' "$err" && grep -q "^mandel: " "$err" &&
  ! grep -q "cannot open a display" "$err" || fail "stderr, with QT_QPA_PLATFORM=nonesuch:"$'\n'"$(cat "$err")"

[ "$failures" -eq 0 ] || exit 1
echo "passed"
