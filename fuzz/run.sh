#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the number-text and view-chunk fuzzers with clang (libFuzzer, ASan, UBSan) into build-fuzz and
# runs each for a bounded time, one after the other, each in one process.
# Usage: fuzz/run.sh [seconds per target, default 60] [target ...]
# Each target keeps what it learns in build-fuzz/corpus/<target> (the seeds in
# fuzz/corpus/<target> are read, never written) and leaves a crashing input in
# build-fuzz/artifacts/. The exit status is non-zero when any target failed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(parse_int parse_real format_real view_chunk part_file)

# clang and its sanitizer and fuzzer runtimes, from Debian.
missing=()
for p in clang-14 libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=None >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]/%/_fuzz}"

failed=()
for target in "${targets[@]}"; do
  max_len=4096
  dict=fuzz/number_text.dict
  [ "$target" = format_real ] && max_len=10
  # Up to a little more than the longest text of formats 1 and 2 (a proven view's, of
  # format 3, may be longer: the suite tests its limit).
  [ "$target" = view_chunk ] && max_len=5000 && dict=fuzz/view_chunk.dict
  [ "$target" = part_file ] && max_len=20000
  mkdir -p "build-fuzz/corpus/$target" build-fuzz/artifacts
  echo "== $target: $seconds s"
  if ! "build-fuzz/${target}_fuzz" "build-fuzz/corpus/$target" "fuzz/corpus/$target" \
      -dict="$dict" -max_len="$max_len" -max_total_time="$seconds" \
      -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="build-fuzz/artifacts/$target-" 2>"build-fuzz/$target.log"; then
    failed+=("$target")
  fi
  grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)" "build-fuzz/$target.log" || true
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]} (see build-fuzz/<target>.log and build-fuzz/artifacts/)"
  exit 1
fi
echo "all targets ran clean"
