#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building, running and testing Mandel need, where
# they are missing. Safe to run again; does nothing when everything is there.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  qt6-base-dev libgl-dev           # the window
  libgtest-dev libgmock-dev        # tests
  libbenchmark-dev                 # benchmarks
  fonts-liberation                 # the metric-compatible sans font of the controls
  locales                          # a decimal-comma locale for the number-text tests
  xvfb xauth                       # a display for looking at the window by hand
  libcli11-dev libpng-dev          # mandel-render's command line and PNG output
  desktop-file-utils appstream     # validators of the desktop entry and metadata
  dpkg-dev file                    # cpack's Debian package: dpkg-shlibdeps, and file to find the binaries
  ffmpeg parallel                  # films: their video; their shares run at once in the tests
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
