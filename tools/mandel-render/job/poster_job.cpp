// SPDX-License-Identifier: GPL-3.0-or-later
#include "poster_job.h"

#include <optional>

#include "poster_shape.h"
#include "poster_surface.h"
#include "worker_count.h"

namespace {

// Where a run without a file paints.
class NoPicture : public mandel::PixelSurface {
 public:
  void SetPixel(std::int32_t, std::int32_t, std::uint32_t) override {}
  void SetPixels(std::int32_t, std::int32_t, const std::uint32_t*, std::int32_t) override {}
  void InvertPixel(std::int32_t, std::int32_t) override {}
};

}  // namespace

// The paint lambda picks the kernel and run wraps it in RunPass. An arithmetic fault of the pass
// comes back in outcome.pass instead of being thrown, so the finishing steps below also run for a
// partial picture.
PosterOutcome RenderPoster(const PosterView& view, const std::string& output,
                           PictureFormat format, const PassOf& pass, ProgressLine* progress,
                           const std::string& label, unsigned threads,
                           const StreamBudget& budget, const ProvenMethod& method) {
  PosterOutcome outcome;
  const auto paint = [&](mandel::PixelSurface& on) {
    if (!view.proven) return pass(SampleRequest(view), on);
    // The tally is made inside outcome before the pass starts, so what it has gathered is still
    // there when a fault is thrown out of DrawProven.
    return mandel::deep::DrawProven(SampleViewOf(view), on, ProvenSettingsOf(method, threads, progress),
                                    outcome.tally.emplace());
  };
  const auto run = [&](mandel::PixelSurface& surface) {
    return RunPass(view, surface, paint, progress, label, threads);
  };
  if (output.empty()) {
    NoPicture nowhere;
    outcome.pass = run(nowhere);
    return outcome;
  }
  PictureWriter writer(output, format, view, threads, budget);
  // Declared after writer and so destroyed before it, since it keeps using writer for its output.
  PosterSurface picture(writer, writer, view, writer.Width(), writer.Height(), {},
                        threads == 0 ? mandel::DefaultWorkerCount() : threads);
  outcome.pass = run(picture.Surface());
  // Rows still held back in picture have to reach writer before writer.Finish completes the file.
  picture.Finish();
  const ProgressClock::time_point start = ProgressClock::now();
  // A shallow view has no tally and reports 0 unproven pixels.
  writer.Finish(outcome.pass.fault, outcome.tally ? outcome.tally->unproven : 0);
  outcome.finishing = ProgressClock::now() - start;
  outcome.spilledBytes = writer.SpilledBytes();
  return outcome;
}
