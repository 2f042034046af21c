// SPDX-License-Identifier: GPL-3.0-or-later
#include "part_job.h"

#include <filesystem>
#include <system_error>

#include "picture_file.h"
#include "render_pass.h"
#include "poster_surface.h"
#include "worker_count.h"

PartOutcome RenderPart(
    const PosterView& view, const std::string& poster, std::int32_t part, std::int32_t parts,
    const std::function<std::uint16_t(const mandel::RenderRequest&, const mandel::RowPlan&, mandel::PixelSurface&)>& pass,
    ProgressLine* progress, unsigned threads, const StreamBudget& budget) {
  const mandel::RenderRequest samples = SampleRequest(view);
  const std::string viewText = FormatViewChunk(view);
  const PictureShape shape = ShapeOf(view);
  const BandLayout& layout = shape.layout;
  const std::vector<std::int32_t> bands = BandsOfPart(layout, part, parts);
  const std::string path = PartPath(poster, part, parts);

  std::error_code error;
  std::filesystem::create_directories(PartsFolder(poster), error);
  if (error) throw PictureFileError(PartsFolder(poster) + ": " + error.message());

  PartOutcome outcome;
  if (const std::optional<PartHead> head =
          CompletePart(path, PosterFingerprint(viewText), view, part, parts, layout)) {
    outcome.kept = true;
    outcome.largest = head->largest;
    if (head->fault) outcome.fault = PassFaultOf(*head->fault, view, layout, part, parts);
    return outcome;
  }

  std::vector<bool> owned(static_cast<std::size_t>(layout.bands), false);
  for (const std::int32_t band : bands) owned[static_cast<std::size_t>(band)] = true;
  const auto ownsPosterRow = [&](std::int32_t row) { return owned[static_cast<std::size_t>(layout.Band(row))]; };
  PartWriter writer(path, part, parts, viewText);
  if (threads == 0) threads = mandel::DefaultWorkerCount();
  IdatStream stream(layout, shape.PaletteOrNull(), threads, budget, writer, owned);
  PosterSurface picture(stream, stream, view, layout.width, layout.height, ownsPosterRow, threads);
  std::optional<PartFault> fault;
  std::optional<mandel::RowPlan> share;
  try {
    const mandel::RowPlan plan = mandel::PlanRows(samples.CenterY, samples.PixelSize, samples.Area.Height);
    // The rows this part computes: those that paint a row of its bands, themselves or by
    // their mirror rows. Where a poster row is one sample row, a band's mirror rows lie in
    // its mirror band, of the same part, and every count is computed once in all; a block
    // of N sample rows mirrors onto rows of two poster rows, so a part may compute up to
    // N - 1 sample rows at a band's edge that another part computes too.
    std::vector<std::int32_t> places;
    for (std::int32_t i = 0; i < plan.Count; ++i) {
      const std::int32_t row = plan.Row(i);
      const std::optional<std::int32_t> mirror = plan.Mirror(row);
      if (ownsPosterRow(row / view.supersample) || (mirror && ownsPosterRow(*mirror / view.supersample))) {
        places.push_back(i);
      }
    }
    share = mandel::ShareOf(plan, std::move(places));
  } catch (const mandel::ArithmeticFault& planFault) {
    // Before the first pixel, in every part alike: a white picture.
    outcome.pass.fault = PassFault{planFault.kind(), std::nullopt};
    fault = PartFault{planFault.kind(), -1, 0};
  }
  if (share) {
    outcome.pass = RunPass(
        samples, picture.Surface(),
        [&](mandel::PixelSurface& surface) {
          outcome.largest = pass(samples, *share, surface);
          return "finished " + mandel::FormatCount(outcome.largest, 5);
        },
        progress, "part " + std::to_string(part) + " of " + std::to_string(parts) + ", ",
        threads, &*share);
    if (outcome.pass.fault && outcome.pass.fault->pixel) {
      fault = PartFault{outcome.pass.fault->kind, outcome.pass.faultPlace, outcome.pass.fault->pixel->column};
    }
  }
  outcome.fault = outcome.pass.fault;
  picture.Finish();
  stream.Finish();
  writer.Finish(outcome.largest, fault);
  return outcome;
}
