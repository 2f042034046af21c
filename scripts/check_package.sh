#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks what a user installs, without touching the machine: the install tree of a
# Release build (desktop entry, icons, metadata, both validators), then the Debian package
# that cpack makes from it (its file list, its dependencies, and its binaries run after
# `dpkg-deb -x` into a temporary folder). Usage: check_package.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
window_pid=""
cleanup() {
  if [ -n "$window_pid" ]; then kill "$window_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "== cmake --install"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
# The application ID is the desktop entry's name; the icons and metadata must carry it too.
entries=("$work"/prefix/share/applications/*.desktop)
[ ${#entries[@]} -eq 1 ] && [ -f "${entries[0]}" ] || { echo "FAIL: not one desktop entry"; exit 1; }
app_id=$(basename "${entries[0]}" .desktop)
files=(
  bin/mandel
  bin/mandel-render
  "share/applications/$app_id.desktop"
  "share/metainfo/$app_id.metainfo.xml"
)
for size in 48 128 256; do files+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png"); done
for f in "${files[@]}"; do
  [ -f "$work/prefix/$f" ] || { echo "FAIL: not installed: $f"; exit 1; }
done
for size in 48 128 256; do
  # The PNG header's width and height, big-endian, at bytes 16 to 23.
  got=$(od -An -tu1 -j16 -N8 "$work/prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png" | tr -s ' ')
  [ "$got" = " 0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256))" ] ||
    { echo "FAIL: the ${size} px icon is not ${size} x ${size}: $got"; exit 1; }
done

echo "== validators"
desktop-file-validate "$work/prefix/share/applications/$app_id.desktop"
appstreamcli validate --no-net "$work/prefix/share/metainfo/$app_id.metainfo.xml"
grep -qx "Icon=$app_id" "$work/prefix/share/applications/$app_id.desktop" ||
  { echo "FAIL: the desktop entry's icon is not $app_id"; exit 1; }
grep -q "<id>$app_id</id>" "$work/prefix/share/metainfo/$app_id.metainfo.xml" ||
  { echo "FAIL: the metadata's id is not $app_id"; exit 1; }

echo "== cpack -G DEB"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null
debs=("$work"/package/*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "FAIL: cpack made ${#debs[@]} packages"; exit 1; }
deb=${debs[0]}
dpkg-deb -c "$deb" | awk '{print $NF}' >"$work/contents"
for f in "${files[@]}"; do
  grep -qx "./usr/$f" "$work/contents" || { echo "FAIL: not in the package: /usr/$f"; exit 1; }
done
for field in Maintainer Section Description Depends; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || { echo "FAIL: the package has no $field"; exit 1; }
done
# The dependencies come from the binaries: the Qt window and libpng at least.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libpng16-16 libc6; do
  grep -q "$lib" <<<"$depends" || { echo "FAIL: $lib is not among the dependencies: $depends"; exit 1; }
done
echo "$(basename "$deb"): $depends"

echo "== the package's binaries"
dpkg-deb -x "$deb" "$work/root"
bin=$work/root/usr/bin
"$bin/mandel-render" --help | grep -q -- "--side-length"
status=$("$bin/mandel-render" --center-x -0,5 --center-y 0,0 --side-length 3,0 --width 63 --height 63 \
  --output "$work/small.png")
[ "$status" = "finished  1024" ] || { echo "FAIL: render status '$status'"; exit 1; }
[ "$(od -An -tx1 -N8 "$work/small.png" | tr -d ' ')" = "89504e470d0a1a0a" ] ||
  { echo "FAIL: small.png is no PNG"; exit 1; }
# The window comes up on the offscreen platform and is still running a few seconds later.
QT_QPA_PLATFORM=offscreen "$bin/mandel" &
window_pid=$!
sleep 3
kill -0 "$window_pid" 2>/dev/null || { echo "FAIL: the window did not stay up"; exit 1; }
kill "$window_pid"
wait "$window_pid" 2>/dev/null || true
window_pid=""
echo "package checks passed"
