#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks what a user installs, without touching the machine: the install tree of a
# Release build (desktop entry, icons, metadata, manual pages, both validators), then the
# Debian package that scripts/build_package.sh made (its file list, fields and
# dependencies, and its binaries: hardened, stripped, and run after `dpkg-deb -x` into a
# temporary folder). Lintian's verdict on the package is a CI step of its own.
# Usage: check_package.sh BUILD_DIR PACKAGE.deb
set -euo pipefail
build=$(realpath "$1")
deb=$(realpath "$2")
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
for f in "${files[@]}" share/man/man1/mandel.1 share/man/man1/mandel-render.1; do
  [ -f "$work/prefix/$f" ] || { echo "FAIL: not installed: $f"; exit 1; }
done
# The manual page made from --help names every option that --help names, and its section
# FILMS every option that `film --help` names.
page=$work/prefix/share/man/man1/mandel-render.1
films=$(sed -n '/^\.SH FILMS$/,/^\.SH /p' "$page")
for option in $("$work/prefix/bin/mandel-render" --help | grep -oE -- '--[a-z][a-z-]+' | sort -u); do
  grep -qF -- "${option//-/\\-}" "$page" ||
    { echo "FAIL: the manual page of mandel-render lacks $option"; exit 1; }
done
for option in $("$work/prefix/bin/mandel-render" film --help | grep -oE -- '--[a-z][a-z-]+' | sort -u); do
  grep -qF -- "${option//-/\\-}" <<<"$films" ||
    { echo "FAIL: the manual page's section FILMS lacks $option"; exit 1; }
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

echo "== the package"
dpkg-deb -c "$deb" | awk '{print $NF}' >"$work/contents"
for f in "${files[@]}" share/man/man1/mandel.1.gz share/man/man1/mandel-render.1.gz \
  share/doc/mandel/copyright share/doc/mandel/changelog.gz; do
  grep -qx "./usr/$f" "$work/contents" || { echo "FAIL: not in the package: /usr/$f"; exit 1; }
done
for field in Maintainer Description Depends; do
  [ -n "$(dpkg-deb -f "$deb" "$field")" ] || { echo "FAIL: the package has no $field"; exit 1; }
done
[ "$(dpkg-deb -f "$deb" Section)" = math ] || { echo "FAIL: the package's section is not math"; exit 1; }
# One version: the package's, the build's and the metadata's latest release.
version=$(dpkg-deb -f "$deb" Version)
project_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ "$version" = "$project_version" ] ||
  { echo "FAIL: package version $version, project version $project_version"; exit 1; }
grep -q "<release version=\"$version\"" "$work/prefix/share/metainfo/$app_id.metainfo.xml" ||
  { echo "FAIL: the metadata has no release $version"; exit 1; }
# The dependencies come from the binaries: the Qt window, libpng, and Arb (the ball
# arithmetic of proven views) at least.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libpng16-16 libflint-arb2 libc6; do
  grep -q "$lib" <<<"$depends" || { echo "FAIL: $lib is not among the dependencies: $depends"; exit 1; }
done
echo "$(basename "$deb"): $depends"

echo "== the package's binaries"
dpkg-deb -x "$deb" "$work/root"
bin=$work/root/usr/bin
# The distribution's hardening, read from the binaries themselves (lintian reports its
# absence only as information): position-independent, RELRO, BIND_NOW, the stack
# protector, and _FORTIFY_SOURCE's checked functions where mandel-render prints. Stripped:
# no symbol table and no compiler notes. Each listing is read whole first: a grep -q that
# stops early would end readelf with SIGPIPE, failing the pipe.
for program in mandel mandel-render; do
  header=$(readelf -h "$bin/$program")
  segments=$(readelf -lW "$bin/$program")
  dynamic=$(readelf -dW "$bin/$program")
  symbols=$(readelf --dyn-syms -W "$bin/$program")
  sections=$(readelf -SW "$bin/$program")
  grep -q 'Type:.*DYN' <<<"$header" || { echo "FAIL: $program is not position-independent"; exit 1; }
  grep -q GNU_RELRO <<<"$segments" || { echo "FAIL: $program has no RELRO"; exit 1; }
  grep -q 'FLAGS.*BIND_NOW' <<<"$dynamic" || { echo "FAIL: $program is not linked with BIND_NOW"; exit 1; }
  grep -q __stack_chk_fail <<<"$symbols" || { echo "FAIL: $program has no stack protector"; exit 1; }
  if grep -qE '\.symtab|\.comment' <<<"$sections"; then echo "FAIL: $program is not stripped"; exit 1; fi
  if [ "$program" = mandel-render ] && ! grep -qE '__[a-z]*printf_chk' <<<"$symbols"; then
    echo "FAIL: mandel-render is built without _FORTIFY_SOURCE"
    exit 1
  fi
done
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
