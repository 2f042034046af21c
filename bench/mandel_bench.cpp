// Speed of the escape count and of whole render passes.
//
// Kernel: the cost of one round of the shipped kernel (with its cycle test) and of the
// plain reference kernel, against a bare loop that only carries the orbit on a fixed
// number of times (the round's arithmetic less the squared magnitude, which serves only
// the escape test, and no comparison at all): once as the compiler makes it, and once in
// x87 code scheduled by hand like the shipped kernel's, the least a round takes on this
// machine. They run on points whose orbits escape late and never cycle, so
// that every loop runs the same rounds. Renders: each view by the straight single-thread
// pass with the plain kernel and by the shipped pass on every core, in the same run.
// bench/render_timings.sh runs the kernel part and prints the ratios.
#include <benchmark/benchmark.h>

#include "fractal.h"
#include "image_surface.h"
#include "render_pass.h"

namespace {

using mandel::PrecisionMode;

// `rounds` rounds of the orbit in the kernel's order, with a plain counted loop, no
// squared magnitude and no comparison.
__attribute__((noinline)) long double BareRounds(long double cr, long double ci, int rounds) {
  long double zr = cr;
  long double zi = ci;
  long double zr2 = zr * zr;
  long double zi2 = zi * zi;
  for (int k = 0; k < rounds; ++k) {
    const long double twoZr = zr * 2.0L;
    const long double twoZrZi = twoZr * zi;
    zi = twoZrZi + ci;
    const long double diff = zr2 - zi2;
    zr = diff + cr;
    zr2 = zr * zr;
    zi2 = zi * zi;
  }
  return zr2 + zi2;
}

// The same bare loop (rounds >= 1) with the shipped kernel's instruction schedule, less its
// escape, depth and cycle tests. Returns the last diff = zr2 - zi2.
__attribute__((noinline)) long double BareRoundsX87(long double cr, long double ci,
                                                     int rounds) {
  const long double zr2 = cr * cr;
  const long double zi2 = ci * ci;
  const long double twoZr = cr * 2.0L;
  const long double twoZrZi = twoZr * ci;
  const long double diff = zr2 - zi2;
  long double last;
  asm("fldt %[ci]\n\t"
      "fldt %[cr]\n\t"
      "fldt %[twoZrZi]\n\t"
      "fldt %[diff]\n\t"  // diff, twoZrZi, cr, ci
      ".p2align 5\n"
      "1:\n\t"
      "fld %%st(2)\n\t"
      "fadd %%st(1), %%st\n\t"
      "fxch %%st(1)\n\t"
      "fadd %%st(3), %%st\n\t"
      "fadd %%st(0), %%st\n\t"
      "fxch %%st(2)\n\t"
      "fadd %%st(4), %%st\n\t"
      "fmul %%st, %%st(2)\n\t"
      "fmul %%st(0), %%st\n\t"
      "fxch %%st(1)\n\t"
      "fmul %%st(0), %%st\n\t"
      "fsub %%st(1), %%st\n\t"
      "fxch %%st(1)\n\t"
      "fstp %%st(0)\n\t"
      "sub $1, %[rounds]\n\t"
      "jnz 1b\n\t"
      "fstpt %[last]\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)\n\t"
      "fstp %%st(0)"
      : [rounds] "+r"(rounds), [last] "=m"(last)
      : [cr] "m"(cr), [ci] "m"(ci), [diff] "m"(diff), [twoZrZi] "m"(twoZrZi)
      : "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
  return last;
}

enum class Kernel { Bare, BareX87, Reference, Shipped };

// Late escapes, no cycles: each kernel runs count - 1 rounds.
struct LatePoint { long double cr, ci; };
constexpr LatePoint kLatePoints[] = {
    {-0.75L, 0.001L},    // count 3143
    {-0.75L, 0.0001L},   // count 31417
    {-1.25L, 0.001L},    // count 37756
};

void BM_Round(benchmark::State& state, Kernel kernel) {
  const LatePoint p = kLatePoints[state.range(0)];
  const int rounds = mandel::EscapeCountReference(p.cr, p.ci, 65535) - 1;
  long double cr = p.cr;
  long double ci = p.ci;
  for (auto _ : state) {
    benchmark::DoNotOptimize(cr);
    benchmark::DoNotOptimize(ci);
    switch (kernel) {
      case Kernel::Bare:
        benchmark::DoNotOptimize(BareRounds(cr, ci, rounds));
        break;
      case Kernel::BareX87:
        benchmark::DoNotOptimize(BareRoundsX87(cr, ci, rounds));
        break;
      case Kernel::Reference:
        benchmark::DoNotOptimize(mandel::EscapeCountReference(cr, ci, 65535));
        break;
      case Kernel::Shipped:
        benchmark::DoNotOptimize(mandel::EscapeCount(cr, ci, 65535));
        break;
    }
  }
  state.counters["rounds"] = rounds;
  state.counters["ns_per_round"] = benchmark::Counter(
      static_cast<double>(rounds) * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                              benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_Round, bare, Kernel::Bare)->DenseRange(0, 2);
BENCHMARK_CAPTURE(BM_Round, bare_x87, Kernel::BareX87)->DenseRange(0, 2);
BENCHMARK_CAPTURE(BM_Round, reference, Kernel::Reference)->DenseRange(0, 2);
BENCHMARK_CAPTURE(BM_Round, shipped, Kernel::Shipped)->DenseRange(0, 2);

// An interior point: the reference runs every round to the depth, the shipped kernel
// stops once the orbit repeats.
void BM_Interior(benchmark::State& state, Kernel kernel) {
  long double cr = -0.1L;
  long double ci = 0.1L;
  const auto depth = static_cast<std::uint16_t>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(cr);
    benchmark::DoNotOptimize(ci);
    benchmark::DoNotOptimize(kernel == Kernel::Shipped ? mandel::EscapeCount(cr, ci, depth)
                                                       : mandel::EscapeCountReference(cr, ci, depth));
  }
}
BENCHMARK_CAPTURE(BM_Interior, reference, Kernel::Reference)->Arg(1024)->Arg(65535);
BENCHMARK_CAPTURE(BM_Interior, shipped, Kernel::Shipped)->Arg(1024)->Arg(65535);

// The timed views: 611 x 611 drawing areas (612 x 612 pixels).
struct View { double centerX, centerY, pixelSize; std::uint16_t depth; PrecisionMode mode; };
constexpr double kDefaultPixelSize = 0x1.0c268bf0eaa1cp-7;  // the double nearest 5 / 611
constexpr View kDefault{0, 0, kDefaultPixelSize, 1024, PrecisionMode::Extended};
constexpr View kDeep{0, 0, kDefaultPixelSize, 65535, PrecisionMode::Extended};
constexpr View kBoundary{-0.7436438870371587, 0.1318259042053988, 1e-7, 4096,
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

}  // namespace
