// SPDX-License-Identifier: GPL-3.0-or-later
// mandel-proven-rounds: what the proof of a deep view costs, view by view (bench/views):
// the reference orbit's time, precision and memory; the fast path's nanoseconds a round on
// one core with its bound and without it (the same loop, every test made against the
// computed orbit alone), the two taking turns, the best of each kept; the share of pixels
// the fast path decides, and what balls make of the rest. Real points from -2 to 1/4, which
// the pass decides exactly without either, are left out.
//
//   mandel-proven-rounds [--depth N] [--repeat N] [--balls] bench/views/*.view
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ball_count.h"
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
  bool balls = false;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--depth" && i + 1 < argc) {
      depth = static_cast<std::uint32_t>(std::stoul(argv[++i]));
    } else if (a == "--repeat" && i + 1 < argc) {
      repeat = std::stoi(argv[++i]);
    } else if (a == "--balls") {
      balls = true;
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
