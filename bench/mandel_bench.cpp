// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the escape count and of whole render passes (Google Benchmark).
//
// Kernel: the cost of one round of the single-orbit kernel EscapeCount (with its cycle
// test), of the row kernel EscapeCountRow that the render pass runs (two orbits at a time;
// per orbit and round, on a row of the point twice) and of the plain reference kernel,
// against the bare loops of kernel_yardsticks.h: as the compiler makes it, and in x87 code
// scheduled by hand like the single-orbit kernel's, the least a round of one orbit takes on
// this machine. Each runs by itself here; mandel-kernel-timing runs them in turns for a
// steadier ratio. Renders: each view by the straight single-thread pass with the plain
// kernel and by the shipped pass on every core. Colours: the exact linear-light lookups of
// supersampled posters, per call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "fractal.h"
#include "image_surface.h"
#include "kernel_yardsticks.h"
#include "linear_light.h"
#include "render_pass.h"

namespace {

using mandel::PrecisionMode;

enum class Kernel { Bare, BareX87, Reference, Single, Pair };

void BM_Round(benchmark::State& state, Kernel kernel) {
  const mandel::bench::LatePoint p = mandel::bench::kLatePoints[state.range(0)];
  const int rounds = mandel::EscapeCountReference(p.cr, p.ci, 65535) - 1;
  long double cr = p.cr;
  long double ci = p.ci;
  long double row[2] = {p.cr, p.cr};
  std::uint16_t counts[2];
  for (auto _ : state) {
    benchmark::DoNotOptimize(cr);
    benchmark::DoNotOptimize(ci);
    switch (kernel) {
      case Kernel::Bare:
        benchmark::DoNotOptimize(mandel::bench::BareRounds(cr, ci, rounds));
        break;
      case Kernel::BareX87:
        benchmark::DoNotOptimize(mandel::bench::BareRoundsX87(cr, ci, rounds));
        break;
      case Kernel::Reference:
        benchmark::DoNotOptimize(mandel::EscapeCountReference(cr, ci, 65535));
        break;
      case Kernel::Single:
        benchmark::DoNotOptimize(mandel::EscapeCount(cr, ci, 65535));
        break;
      case Kernel::Pair:
        benchmark::DoNotOptimize(row);
        mandel::EscapeCountRow(row, ci, 65535, counts);
        benchmark::DoNotOptimize(counts);
        break;
    }
  }
  const int orbits = kernel == Kernel::Pair ? 2 : 1;
  state.counters["rounds"] = rounds;
  state.counters["ns_per_round"] = benchmark::Counter(
      static_cast<double>(rounds) * orbits * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_Round, bare, Kernel::Bare)->DenseRange(0, 2);
BENCHMARK_CAPTURE(BM_Round, bare_x87, Kernel::BareX87)->DenseRange(0, 2);
BENCHMARK_CAPTURE(BM_Round, reference, Kernel::Reference)->DenseRange(0, 2);
BENCHMARK_CAPTURE(BM_Round, single, Kernel::Single)->DenseRange(0, 2);
BENCHMARK_CAPTURE(BM_Round, pair, Kernel::Pair)->DenseRange(0, 2);

// An interior point: the reference runs every round to the depth, the single-orbit kernel
// stops once its interior certificate proves that the orbit never escapes.
void BM_Interior(benchmark::State& state, Kernel kernel) {
  long double cr = -0.1L;
  long double ci = 0.1L;
  const auto depth = static_cast<std::uint16_t>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(cr);
    benchmark::DoNotOptimize(ci);
    benchmark::DoNotOptimize(kernel == Kernel::Single ? mandel::EscapeCount(cr, ci, depth)
                                                       : mandel::EscapeCountReference(cr, ci, depth));
  }
}
BENCHMARK_CAPTURE(BM_Interior, reference, Kernel::Reference)->Arg(1024)->Arg(65535);
BENCHMARK_CAPTURE(BM_Interior, single, Kernel::Single)->Arg(1024)->Arg(65535);

// The timed views: 611 x 611 drawing areas (612 x 612 pixels).
struct View { double centerX, centerY, pixelSize; std::uint16_t depth; PrecisionMode mode; };
constexpr double kDefaultPixelSize = 0x1.0c268bf0eaa1cp-7;  // the double nearest 5 / 611
constexpr View kDefault{0, 0, kDefaultPixelSize, 1024, PrecisionMode::Extended};
constexpr View kDeep{0, 0, kDefaultPixelSize, 65535, PrecisionMode::Extended};
constexpr View kBoundary{-0.7436438870371587, 0.1318259042053988, 1e-7, 4096,
                         PrecisionMode::Extended};
// Most pixels escape after thousands of rounds.
constexpr View kDeepBoundary{-0.7436438870371587, 0.1318259042053988, 1e-10, 65535,
                             PrecisionMode::Extended};
// The centre of (c) from further out: the edge of the main cardioid and of the period-2
// bulb, most pixels inside one or the other, where orbits settle slowly.
constexpr View kCardioidEdge{-0.7436438870371587, 0.1318259042053988, 4.7e-4, 4096,
                             PrecisionMode::Extended};
constexpr View kSingle{0, 0, kDefaultPixelSize, 1024, PrecisionMode::Single};
constexpr View kReal48{0, 0, kDefaultPixelSize, 1024, PrecisionMode::Real48};
constexpr View kDouble{0, 0, kDefaultPixelSize, 1024, PrecisionMode::Double};

enum class Pass { Reference, Shipped };

void BM_Render(benchmark::State& state, Pass pass, View view) {
  const mandel::RenderRequest request{
      view.centerX, view.centerY, view.pixelSize, view.depth,
      mandel::ColourParams{-4, -4, 4, 1, 1, 1, 255, 255, 0}, view.mode,
      mandel::AreaGeometry{0, 0, 611, 611}};
  mandel::ImageSurface image(612, 612);
  for (auto _ : state) {
    benchmark::DoNotOptimize(pass == Pass::Shipped ? mandel::DrawMandel(request, image)
                                                   : mandel::DrawMandelReference(request, image));
  }
}

#define MANDEL_VIEW_BENCHMARKS(name, view)                                      \
  BENCHMARK_CAPTURE(BM_Render, name##_reference, Pass::Reference, view)        \
      ->Unit(benchmark::kMillisecond)->UseRealTime();                          \
  BENCHMARK_CAPTURE(BM_Render, name##_shipped, Pass::Shipped, view)            \
      ->Unit(benchmark::kMillisecond)->UseRealTime()

MANDEL_VIEW_BENCHMARKS(a_default_1024, kDefault);
MANDEL_VIEW_BENCHMARKS(b_default_65535, kDeep);
MANDEL_VIEW_BENCHMARKS(c_boundary_4096, kBoundary);
MANDEL_VIEW_BENCHMARKS(d_single, kSingle);
MANDEL_VIEW_BENCHMARKS(d_real48, kReal48);
MANDEL_VIEW_BENCHMARKS(d_double, kDouble);
MANDEL_VIEW_BENCHMARKS(e_deep_boundary_65535, kDeepBoundary);
MANDEL_VIEW_BENCHMARKS(f_cardioid_edge_4096, kCardioidEdge);

// ns per call of LinearOf (once per channel of every sample of a supersampled poster) and
// of Srgb8Of and Srgb16Of (once per channel of every pixel), over 64 Ki inputs: a walk of
// small steps, as neighbouring pixels go, and values at random, which miss the caches
// of the 2 MB of 16-bit buckets. The calls are independent, so this is their throughput.
enum class Inputs { Walk, Random };

template <typename Lookup>
void LookupLoop(benchmark::State& state, std::uint32_t top, Inputs inputs, Lookup lookup) {
  const std::uint32_t step = top / 8000 + 1;
  std::mt19937 random(1);
  std::vector<std::uint32_t> values(1 << 16);
  std::uint32_t walk = top / 2;
  for (std::uint32_t& v : values) {
    if (inputs == Inputs::Random) {
      v = random() % (top + 1);
    } else {
      walk = static_cast<std::uint32_t>(std::clamp<std::int64_t>(
          std::int64_t{walk} + random() % (2 * step + 1) - step, 0, top));
      v = walk;
    }
  }
  std::uint64_t sum = 0;
  for (auto _ : state) {
    for (const std::uint32_t v : values) sum += lookup(v);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["ns_per_call"] = benchmark::Counter(
      static_cast<double>(values.size()) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LinearOf(benchmark::State& state, Inputs inputs) {
  LookupLoop(state, 255, inputs,
             [](std::uint32_t v) { return mandel::LinearOf(static_cast<std::uint8_t>(v)); });
}
void BM_Srgb8Of(benchmark::State& state, Inputs inputs) {
  LookupLoop(state, mandel::kLinearScale, inputs, [](std::uint32_t m) { return mandel::Srgb8Of(m); });
}
void BM_Srgb16Of(benchmark::State& state, Inputs inputs) {
  LookupLoop(state, mandel::kLinearScale, inputs, [](std::uint32_t m) { return mandel::Srgb16Of(m); });
}
BENCHMARK_CAPTURE(BM_LinearOf, walk, Inputs::Walk);
BENCHMARK_CAPTURE(BM_LinearOf, random, Inputs::Random);
BENCHMARK_CAPTURE(BM_Srgb8Of, walk, Inputs::Walk);
BENCHMARK_CAPTURE(BM_Srgb8Of, random, Inputs::Random);
BENCHMARK_CAPTURE(BM_Srgb16Of, walk, Inputs::Walk);
BENCHMARK_CAPTURE(BM_Srgb16Of, random, Inputs::Random);

}  // namespace
