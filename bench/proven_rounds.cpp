// SPDX-License-Identifier: GPL-3.0-or-later
// mandel-proven-rounds: what the proof of a deep view costs, view by view (bench/views):
// the reference orbit's time, precision and memory; the fast path's nanoseconds a round on
// one core with its bound and without it (the same loop, every test made against the
// computed orbit alone), the two taking turns, the best of each kept; the share of pixels
// the fast path decides, and what balls make of the rest. Real points from -2 to 1/4, which
// the pass decides exactly without either, are left out. With --skipping, also the same
// pixels with linear steps and interior proofs, on one core: the time, the rounds iterated
// against the counts' sum, and of the pixels that reach the depth the share whose interior
// was proven before a fifth of it (the round where its proof ended).
//
//   mandel-proven-rounds [--depth N] [--repeat N] [--balls] [--skipping] bench/views/*.view
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ball_count.h"
#include "linear_steps.h"
#include "exact_text.h"
#include "perturbation.h"
#include "proven_pass.h"
#include "real_segment.h"

namespace {

using namespace mandel::deep;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A view file: option lines ("--center-x -0.75"), '#' comments.
ProvenView ReadView(const std::string& path, std::uint32_t depth) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path + ": cannot be read");
  ProvenView view;
  std::string line, sideLength;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string option, value;
    words >> option >> value;
    if (option == "--center-x") view.centerX = ReadExactReal(value);
    if (option == "--center-y") view.centerY = ReadExactReal(value);
    if (option == "--pixel-size") view.pixelSize = ReadExactReal(value);
    if (option == "--side-length") sideLength = value;
    if (option == "--width") view.width = std::stoi(value);
    if (option == "--height") view.height = std::stoi(value);
    if (option == "--depth") view.depth = static_cast<std::uint32_t>(std::stoul(value));
  }
  if (!sideLength.empty()) view.pixelSize = ReadExactReal(sideLength) / Rational(view.width);
  if (depth != 0) view.depth = depth;
  return view;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint32_t depth = 0;
  int repeat = 3;
  bool balls = false, skipping = false;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--depth" && i + 1 < argc) {
      depth = static_cast<std::uint32_t>(std::stoul(argv[++i]));
    } else if (a == "--repeat" && i + 1 < argc) {
      repeat = std::stoi(argv[++i]);
    } else if (a == "--balls") {
      balls = true;
    } else if (a == "--skipping") {
      skipping = true;
    } else {
      paths.push_back(a);
    }
  }
  std::printf("%-22s %9s %8s %7s %9s %9s %8s %8s %6s %9s\n", "view", "depth", "ref s", "bits",
              "ref MiB", "rounds", "ns bound", "ns bare", "ratio", "fast %");
  for (const std::string& path : paths) {
    const ProvenView view = ReadView(path, depth);
    const Clock::time_point refStart = Clock::now();
    const auto orbit = ReferenceOrbitFor(view);
    const double refSeconds = Seconds(Clock::now() - refStart);
    const double refMiB = (orbit->Size() * sizeof(ReferencePoint) + orbit->Size()) / 1048576.0;

    std::vector<PixelOffset> offsets;
    std::vector<std::pair<std::int32_t, std::int32_t>> places;  // column, row
    for (std::int32_t r = 0; r <= view.height; ++r) {
      const Rational y = SampleY(view, r);
      const RoundedReal dy = NearestFloatExp(y - orbit->Im());
      for (std::int32_t c = 0; c <= view.width; ++c) {
        const Rational x = SampleX(view, c);
        if (OnTheRealSegment(x, y)) continue;
        offsets.push_back(OffsetOf(NearestFloatExp(x - orbit->Re()), dy));
        places.emplace_back(c, r);
      }
    }
    std::vector<FastCount> bounded(offsets.size()), bare(offsets.size());
    double bestBounded = 1e300, bestBare = 1e300;
    for (int i = 0; i < repeat; ++i) {
      Clock::time_point t = Clock::now();
      PerturbedCounts(*orbit, offsets.data(), offsets.size(), view.depth, bounded.data());
      bestBounded = std::min(bestBounded, Seconds(Clock::now() - t));
      t = Clock::now();
      UnboundedCounts(*orbit, offsets.data(), offsets.size(), view.depth, bare.data());
      bestBare = std::min(bestBare, Seconds(Clock::now() - t));
    }
    std::uint64_t rounds = 0, bareRounds = 0, decided = 0;
    for (const FastCount& f : bounded) rounds += f.rounds, decided += f.decided ? 1 : 0;
    for (const FastCount& f : bare) bareRounds += f.rounds;
    const double nsBounded = bestBounded * 1e9 / static_cast<double>(rounds);
    const double nsBare = bestBare * 1e9 / static_cast<double>(bareRounds);
    const std::string name = path.substr(path.find_last_of('/') + 1);
    std::printf("%-22s %9u %8.3f %7lld %9.1f %9.3g %8.2f %8.2f %6.2f %9.4f\n", name.c_str(), view.depth,
                refSeconds, static_cast<long long>(orbit->Precision()), refMiB,
                static_cast<double>(rounds), nsBounded, nsBare, nsBounded / nsBare,
                100.0 * static_cast<double>(decided) / static_cast<double>(bounded.size()));
    if (skipping) {
      // The dc radius as the pass forms it, from the largest |dx| and |dy|.
      FloatExp dx, dy;
      for (const PixelOffset& o : offsets) dx = Larger(dx, Abs(o.re)), dy = Larger(dy, Abs(o.im));
      const Clock::time_point t = Clock::now();
      const LinearSteps steps(*orbit, DcRadiusOf(dx, dy));
      const double tableSeconds = Seconds(Clock::now() - t);
      std::vector<FastCount> skipped(offsets.size());
      const Clock::time_point u = Clock::now();
      PerturbedCounts(*orbit, offsets.data(), offsets.size(), view.depth, skipped.data(), &steps);
      const double skipSeconds = Seconds(Clock::now() - u);
      std::uint64_t iterated = 0, sum = 0, trial = 0, atDepth = 0, early = 0, proven = 0, differ = 0;
      std::uint64_t otherwise = 0;  // decided by one of the two paths only
      for (std::size_t i = 0; i < skipped.size(); ++i) {
        const FastCount& f = skipped[i];
        trial += f.trialRounds;
        if (f.decided && bounded[i].decided && f.count != bounded[i].count) ++differ;
        if (f.decided != bounded[i].decided) ++otherwise;
        if (!f.decided) continue;
        sum += f.count;
        iterated += f.count - f.skipped - f.cut;
        if (f.count == std::max<std::uint32_t>(view.depth, 1)) {
          ++atDepth;
          if (f.cut > 0 && f.count - f.cut <= view.depth / 5) ++early;
          if (f.cut > 0) ++proven;
        }
      }
      std::printf("%-22s skipping: table %.3f s, pass %.3f s (%.1fx), iterated %.3f%% of the counts' sum, "
                  "%llu in interior proofs; at the depth %llu, proven before a fifth of it %.1f%% "
                  "(at all %.1f%%); "
                  "%llu counts differ, %llu pixels decided by one path only\n",
                  "", tableSeconds, skipSeconds, bestBounded / skipSeconds,
                  100.0 * static_cast<double>(iterated) / static_cast<double>(sum),
                  static_cast<unsigned long long>(trial), static_cast<unsigned long long>(atDepth),
                  atDepth ? 100.0 * static_cast<double>(early) / static_cast<double>(atDepth) : 0.0,
                  atDepth ? 100.0 * static_cast<double>(proven) / static_cast<double>(atDepth) : 0.0,
                  static_cast<unsigned long long>(differ), static_cast<unsigned long long>(otherwise));
    }
    if (balls && decided < bounded.size()) {
      std::uint64_t proven = 0, ballRounds = 0;
      const Clock::time_point t = Clock::now();
      for (std::size_t i = 0; i < bounded.size(); ++i) {
        if (bounded[i].decided) continue;
        const auto [c, r] = places[i];
        const BallCount b = CountInBalls(SampleX(view, c), SampleY(view, r), view.depth,
                                         BallBasePrecision(view.pixelSize, view.depth));
        proven += b.proven ? 1 : 0;
        ballRounds += b.rounds;
      }
      const double s = Seconds(Clock::now() - t);
      std::printf("%-22s balls: %zu pixels, %llu proven, %.3f s, %.0f ns a round\n", "",
                  bounded.size() - decided, static_cast<unsigned long long>(proven), s,
                  s * 1e9 / static_cast<double>(ballRounds));
    }
    std::fflush(stdout);
  }
}
