// SPDX-License-Identifier: GPL-3.0-or-later
#include "poster_job.h"

#include <optional>

#include "block_average.h"
#include "counts_picture.h"
#include "streamed_picture.h"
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
  if (view.counts) {
    CountsPicture picture(writer, writer.Width(), writer.Height());
    outcome.pass = run(picture);
    picture.Flush();
  } else if (view.supersample > 1) {
    BlockAverage average(writer, writer.Width(), writer.Height(), view.supersample,
                         view.bitDepth == 16 ? PixelKind::Rgb16 : PixelKind::Rgb8, {},
                         threads == 0 ? mandel::DefaultWorkerCount() : threads);
    StreamedPicture picture(average);
    outcome.pass = run(picture);
    picture.Flush();
    average.Finish();
  } else {
    StreamedPicture picture(writer);
    outcome.pass = run(picture);
    picture.Flush();
  }
  const ProgressClock::time_point start = ProgressClock::now();
  writer.Finish(outcome.pass.fault);
  outcome.finishing = ProgressClock::now() - start;
  outcome.spilledBytes = writer.SpilledBytes();
  return outcome;
}
