#include <benchmark/benchmark.h>

#include "fractal.h"
#include "image_surface.h"

namespace {

// One point per case: how the kernel's cost grows with the rounds it runs.
void BM_EscapeCount(benchmark::State& state, long double cr, long double ci,
                    std::uint16_t depth) {
  std::uint16_t count = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(cr);
    benchmark::DoNotOptimize(ci);
    count = mandel::EscapeCount(cr, ci, depth);
    benchmark::DoNotOptimize(count);
  }
  state.counters["rounds"] = count - 1;
  state.counters["rounds/s"] =
      benchmark::Counter(static_cast<double>(count - 1) * state.iterations(),
                         benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_EscapeCount, escapes_at_once, 2.0L, 1.0L, 1024);
BENCHMARK_CAPTURE(BM_EscapeCount, escapes_after_32, -0.75L, 0.1L, 1024);
BENCHMARK_CAPTURE(BM_EscapeCount, interior_1024, -0.1L, 0.1L, 1024);
BENCHMARK_CAPTURE(BM_EscapeCount, interior_65535, -0.1L, 0.1L, 65535);

// The whole default view: 611 x 611 drawing area (612 x 612 pixels), centre 0, side 5.
void BM_RenderDefaultView(benchmark::State& state, mandel::PrecisionMode mode) {
  const mandel::RenderRequest request{
      0.0, 0.0, 5.0 / 611, static_cast<std::uint16_t>(state.range(0)),
      mandel::ColourParams{-4, -4, 4, 1, 1, 1, 255, 255, 0}, mode,
      mandel::AreaGeometry{0, 0, 611, 611}};
  mandel::ImageSurface image(612, 612);
  for (auto _ : state) {
    benchmark::DoNotOptimize(mandel::DrawMandel(request, image));
  }
  state.counters["pixels/s"] =
      benchmark::Counter(612.0 * 612 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_RenderDefaultView, extended, mandel::PrecisionMode::Extended)
    ->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderDefaultView, single, mandel::PrecisionMode::Single)
    ->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderDefaultView, real48, mandel::PrecisionMode::Real48)
    ->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace
