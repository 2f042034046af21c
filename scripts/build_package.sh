#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package with debhelper (dpkg-buildpackage -us -uc: source and binary
# packages, unsigned) in OUT_DIR, default build-deb. dpkg-buildpackage writes its results
# beside the source folder and its work files into it, so it runs on a copy of the tree
# in OUT_DIR: in a git checkout the files git tracks or would add; in a tree without git
# (a source tarball) every file but those of the build folders and pictures that
# .gitignore names, and of OUT_DIR. The package is built with the distribution's
# hardening flags (debian/rules); with DEB_BUILD_OPTIONS=nocheck the tests are neither
# built nor run.
# Usage: scripts/build_package.sh [OUT_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-build-deb}")
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
source=$out/mandel-$version
rm -rf "$source" "$out"/mandel_"$version"* "$out"/mandel-dbgsym_"$version"*
mkdir -p "$source"
# The files to copy, NUL-separated, relative to the root.
source_files() {
  if [ -e "$root/.git" ] && command -v git >/dev/null; then
    # Tracked files not deleted, and new files that .gitignore lets through.
    git -C "$root" ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' file; do
        if [ -e "$root/$file" ]; then printf '%s\0' "$file"; fi
      done
  else
    (cd "$root" && find . \( -path ./.git -o -type d \( -path './build*' -o -path ./out \) \
      -o -name '*.ppm' -o -path "./${out#"$root"/}" \) -prune -o \( -type f -o -type l \) \
      -printf '%P\0')
  fi
}
source_files | (cd "$root" && xargs -0 cp --parents -t "$source")
cd "$source"
dpkg-buildpackage -us -uc -J"$(nproc)"
