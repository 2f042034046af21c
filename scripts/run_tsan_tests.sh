#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every test of a ThreadSanitizer build (-DMANDEL_TSAN=ON) and fails on any race or
# lock-order report, also one that a test would not see: the scripts run mandel-render
# with their own checks of its exit code and its standard error, and some end it with a
# signal. So the reports go to files (TSAN_OPTIONS log_path), one per process that made
# one, and are printed here after the suite, whatever its result.
# The first report ends its process (halt_on_error, exit code 66), and a lock-order
# report shows where both locks were taken (second_deadlock_stack).
# Usage: run_tsan_tests.sh BUILD_DIR [CTEST_ARGS...]
set -uo pipefail
build=$1
shift
reports=$build/tsan-reports
rm -rf "$reports"
mkdir -p "$reports"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:log_path=$(realpath "$reports")/report"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$(nproc)" "$@"
status=$?
for report in "$reports"/report.*; do
  [ -e "$report" ] || continue
  echo "== ThreadSanitizer: $report"
  cat "$report"
  status=1
done
exit "$status"
