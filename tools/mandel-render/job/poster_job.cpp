// SPDX-License-Identifier: GPL-3.0-or-later
#include "poster_job.h"

#include <optional>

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

PosterOutcome RenderPoster(const PosterView& view, const std::string& output,
                           PictureFormat format, const PassOf& pass, ProgressLine* progress,
                           const std::string& label, unsigned threads,
                           const StreamBudget& budget) {
  PosterOutcome outcome;
  const mandel::RenderRequest samples = SampleRequest(view);
  const auto run = [&](mandel::PixelSurface& surface) {
    return RunPass(
        samples, surface, [&](mandel::PixelSurface& on) { return pass(samples, on); }, progress,
        label, threads);
  };
  if (output.empty()) {
    NoPicture nowhere;
    outcome.pass = run(nowhere);
    return outcome;
  }
  PictureWriter writer(output, format, view, threads, budget);
  PosterSurface picture(writer, writer, view, writer.Width(), writer.Height(), {},
                        threads == 0 ? mandel::DefaultWorkerCount() : threads);
  outcome.pass = run(picture.Surface());
  picture.Finish();
  const ProgressClock::time_point start = ProgressClock::now();
  writer.Finish(outcome.pass.fault);
  outcome.finishing = ProgressClock::now() - start;
  outcome.spilledBytes = writer.SpilledBytes();
  return outcome;
}
