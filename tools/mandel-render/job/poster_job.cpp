// SPDX-License-Identifier: GPL-3.0-or-later
#include "poster_job.h"

#include <optional>

#include "streamed_picture.h"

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
                           PictureFormat format,
                           const std::function<std::string(mandel::PixelSurface&)>& pass,
                           ProgressLine* progress, const std::string& label, unsigned threads,
                           const StreamBudget& budget) {
  PosterOutcome outcome;
  if (output.empty()) {
    NoPicture nowhere;
    outcome.pass = RunPass(view.request, nowhere, pass, progress, label, threads);
    return outcome;
  }
  PictureWriter writer(output, format, view, threads, budget);
  StreamedPicture picture(writer);
  outcome.pass = RunPass(view.request, picture, pass, progress, label, threads);
  const ProgressClock::time_point start = ProgressClock::now();
  picture.Flush();
  writer.Finish(outcome.pass.fault);
  outcome.finishing = ProgressClock::now() - start;
  outcome.spilledBytes = writer.SpilledBytes();
  return outcome;
}
