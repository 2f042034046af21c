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
  zlib1g-dev                       # its PNG rows deflated in bands (libpng's own zlib)
  desktop-file-utils appstream     # validators of the desktop entry and metadata
  help2man                         # mandel-render's manual page, made from its --help
  build-essential dpkg-dev debhelper lintian  # the Debian package, and Debian's check of it
  ffmpeg parallel                  # films: their video; their shares run at once in the tests
  time                             # the benchmarks' peak memory (GNU time)
  libgmp-dev                       # exact rationals: the linear-light tables made and checked
  libflint-dev libflint-arb-dev    # deep views: exact rationals (FLINT) and ball arithmetic (Arb)
  libmpfr-dev                      # deep films: correctly rounded powers and logarithms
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
