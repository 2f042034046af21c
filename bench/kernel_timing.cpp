// SPDX-License-Identifier: GPL-3.0-or-later
// mandel-kernel-timing: the kernels' cost per round against the bare loops.
//
// The five loops (the bare loop as compiled, the bare loop scheduled by hand, the
// reference kernel, the single-orbit kernel EscapeCount and the row kernel EscapeCountRow
// that the render pass runs, two orbits at a time) take turns on the same point, TURNS
// times over, and the best CPU time of each is kept. A slow moment of the machine (another
// program, a lower clock while the other core is busy) then meets all five alike, where
// benchmarks run one after another each meet their own moments. The row kernel's figure is
// per orbit and round, on a row of the point twice: both orbits run the same rounds, so
// every round is one of a pair.
//
// Usage: mandel-kernel-timing [TURNS]   (default 300)
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>

#include "fractal.h"
#include "kernel_yardsticks.h"

namespace {

double ThreadNanoseconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

}  // namespace

int main(int argc, char** argv) {
  const int turns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
  constexpr int kCallsPerTurn = 10;
  std::printf("ns per round (pair: per orbit and round), best of %d turns\n", turns);
  std::printf("%-6s %7s %8s %9s %10s %7s %7s %16s %14s\n", "point", "rounds", "bare",
              "bare_x87", "reference", "single", "pair", "single/bare_x87", "pair/bare_x87");
  int index = 0;
  for (const mandel::bench::LatePoint& p : mandel::bench::kLatePoints) {
    const int rounds = mandel::EscapeCountReference(p.cr, p.ci, 65535) - 1;
    long double cr = p.cr;
    long double row[2] = {p.cr, p.cr};
    std::uint16_t counts[2];
    volatile long double sink = 0;
    const std::function<void()> loops[] = {
        [&] { sink = mandel::bench::BareRounds(cr, p.ci, rounds); },
        [&] { sink = mandel::bench::BareRoundsX87(cr, p.ci, rounds); },
        [&] { sink = mandel::EscapeCountReference(cr, p.ci, 65535); },
        [&] { sink = mandel::EscapeCount(cr, p.ci, 65535); },
        [&] {
          asm volatile("" : "+m"(row));
          mandel::EscapeCountRow(row, p.ci, 65535, counts);
          sink = counts[1];
        },
    };
    // Orbit rounds per call: one orbit, or the pair.
    constexpr int kOrbits[std::size(loops)] = {1, 1, 1, 1, 2};
    double best[std::size(loops)];
    std::fill(std::begin(best), std::end(best), std::numeric_limits<double>::infinity());
    for (int turn = 0; turn < turns; ++turn) {
      for (std::size_t k = 0; k < std::size(loops); ++k) {
        const double start = ThreadNanoseconds();
        for (int call = 0; call < kCallsPerTurn; ++call) {
          asm volatile("" : "+m"(cr));  // a fresh call each time, not one hoisted result
          loops[k]();
        }
        best[k] = std::min(best[k], (ThreadNanoseconds() - start) / kCallsPerTurn / rounds /
                                        kOrbits[k]);
      }
    }
    std::printf("%-6d %7d %8.3f %9.3f %10.3f %7.3f %7.3f %15.3fx %13.3fx\n", index++, rounds,
                best[0], best[1], best[2], best[3], best[4], best[3] / best[1],
                best[4] / best[1]);
  }
  return 0;
}
