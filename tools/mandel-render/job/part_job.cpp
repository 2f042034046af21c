// SPDX-License-Identifier: GPL-3.0-or-later
#include "part_job.h"

#include <filesystem>
#include <system_error>

#include "picture_file.h"
#include "render_pass.h"
#include "streamed_picture.h"
#include "worker_count.h"

PartOutcome RenderPart(
    const PosterView& view, const std::string& poster, std::int32_t part, std::int32_t parts,
    const std::function<std::uint16_t(const mandel::RowPlan&, mandel::PixelSurface&)>& pass,
    ProgressLine* progress, unsigned threads, const StreamBudget& budget) {
  const mandel::RenderRequest& request = view.request;
  const std::string viewText = FormatViewChunk(view);
  const std::optional<Palette> palette = Palette::OfView(request);
  const BandLayout layout = LayoutOf(request, palette.has_value());
  const std::vector<std::int32_t> bands = BandsOfPart(layout, part, parts);
  const std::string path = PartPath(poster, part, parts);

  std::error_code error;
  std::filesystem::create_directories(PartsFolder(poster), error);
  if (error) throw PictureFileError(PartsFolder(poster) + ": " + error.message());

  PartOutcome outcome;
  if (const std::optional<PartHead> head =
          CompletePart(path, PosterFingerprint(viewText), request, part, parts, layout)) {
    outcome.kept = true;
    outcome.largest = head->largest;
    if (head->fault) outcome.fault = PassFaultOf(*head->fault, request, layout, part, parts);
    return outcome;
  }

  std::vector<bool> owned(static_cast<std::size_t>(layout.bands), false);
  for (const std::int32_t band : bands) owned[static_cast<std::size_t>(band)] = true;
  PartWriter writer(path, part, parts, viewText);
  if (threads == 0) threads = mandel::DefaultWorkerCount();
  IdatStream stream(layout, palette ? &*palette : nullptr, threads, budget, writer, owned);
  StreamedPicture picture(stream);

  std::optional<PartFault> fault;
  std::optional<mandel::RowPlan> share;
  try {
    const mandel::RowPlan plan = mandel::PlanRows(request.CenterY, request.PixelSize, request.Area.Height);
    // The rows this part computes: those in its bands (their mirror rows are in the mirror
    // bands, of the same part).
    std::vector<std::int32_t> places;
    for (std::int32_t i = 0; i < plan.Count; ++i) {
      if (owned[static_cast<std::size_t>(layout.Band(plan.Row(i)))]) places.push_back(i);
    }
    share = mandel::ShareOf(plan, std::move(places));
  } catch (const mandel::ArithmeticFault& planFault) {
    // Before the first pixel, in every part alike: a white picture.
    outcome.pass.fault = PassFault{planFault.kind(), std::nullopt};
    fault = PartFault{planFault.kind(), -1, 0};
  }
  if (share) {
    outcome.pass = RunPass(
        request, picture,
        [&](mandel::PixelSurface& surface) {
          outcome.largest = pass(*share, surface);
          return "finished " + mandel::FormatCount(outcome.largest, 5);
        },
        progress, "part " + std::to_string(part) + " of " + std::to_string(parts) + ", ",
        threads, &*share);
    if (outcome.pass.fault && outcome.pass.fault->pixel) {
      fault = PartFault{outcome.pass.fault->kind, outcome.pass.faultPlace, outcome.pass.fault->pixel->column};
    }
  }
  outcome.fault = outcome.pass.fault;
  picture.Flush();
  stream.Finish();
  writer.Finish(outcome.largest, fault);
  return outcome;
}
