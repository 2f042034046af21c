// SPDX-License-Identifier: GPL-3.0-or-later
#include "part_job.h"

#include <filesystem>
#include <system_error>

#include "picture_file.h"
#include "poster_shape.h"
#include "poster_surface.h"
#include "render_pass.h"
#include "worker_count.h"

namespace {

// Passes every pixel on and notes, as each row of the share is painted, the unproven
// pixels the tally gained with it, at that row's place in the whole pass's order: what a
// merge needs to count only the rows that the pass in one piece reached before a fault.
class UnprovenByPlace : public mandel::PixelSurface {
 public:
  UnprovenByPlace(const mandel::RowPlan& share, const mandel::deep::ProvenTally& tally)
      : share_(share), tally_(tally) {}
  void Over(mandel::PixelSurface& surface) { surface_ = &surface; }

  void SetPixel(std::int32_t x, std::int32_t y, std::uint32_t colour) override { surface_->SetPixel(x, y, colour); }
  void SetPixels(std::int32_t x, std::int32_t y, const std::uint32_t* colours, std::int32_t count) override {
    surface_->SetPixels(x, y, colours, count);
  }
  void SetMirroredPixels(std::int32_t x, std::int32_t y, std::int32_t mirror, const std::uint32_t* colours,
                         std::int32_t count) override {
    surface_->SetMirroredPixels(x, y, mirror, colours, count);
  }
  void SetCounts(std::int32_t x, std::int32_t y, std::int32_t mirror, const std::uint16_t* counts,
                 std::int32_t count) override {
    surface_->SetCounts(x, y, mirror, counts, count);
  }
  void InvertPixel(std::int32_t x, std::int32_t y) override { surface_->InvertPixel(x, y); }
  void RowPainted() override {
    Note();
    ++rows_;
    surface_->RowPainted();
  }
  // After the pass: the pixels of the row a fault stopped in, tallied up to the fault.
  PartUnproven Finish() {
    Note();
    PartUnproven unproven{std::move(byPlace_), {}};
    for (const mandel::deep::UnprovenPixel& pixel : tally_.named) unproven.named.push_back({pixel.column, pixel.row});
    return unproven;
  }

 private:
  void Note() {
    if (tally_.unproven > noted_ && rows_ < share_.Count) {
      byPlace_.emplace_back(share_.WholeIndex(rows_), tally_.unproven - noted_);
    }
    noted_ = tally_.unproven;
  }

  const mandel::RowPlan& share_;
  const mandel::deep::ProvenTally& tally_;
  mandel::PixelSurface* surface_ = nullptr;
  std::int32_t rows_ = 0;
  std::uint64_t noted_ = 0;
  std::vector<std::pair<std::int32_t, std::uint64_t>> byPlace_;
};

}  // namespace

PartOutcome RenderPart(
    const PosterView& view, const std::string& poster, std::int32_t part, std::int32_t parts,
    const std::function<std::uint16_t(const mandel::RenderRequest&, const mandel::RowPlan&, mandel::PixelSurface&)>& pass,
    ProgressLine* progress, unsigned threads, const StreamBudget& budget, const ProvenMethod& method) {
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
    outcome.unproven = head->unproven;
    return outcome;
  }

  std::vector<bool> owned(static_cast<std::size_t>(layout.bands), false);
  for (const std::int32_t band : bands) owned[static_cast<std::size_t>(band)] = true;
  const auto ownsPosterRow = [&](std::int32_t row) { return owned[static_cast<std::size_t>(layout.Band(row))]; };
  PartWriter writer(path, part, parts, viewText, view.proven.has_value());
  if (threads == 0) threads = mandel::DefaultWorkerCount();
  IdatStream stream(layout, shape.PaletteOrNull(), threads, budget, writer, owned);
  PosterSurface picture(stream, stream, view, layout.width, layout.height, ownsPosterRow, threads);
  std::optional<PartFault> fault;
  std::optional<mandel::RowPlan> share;
  try {
    const mandel::RowPlan plan = PlanOf(view);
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
  const std::string label = "part " + std::to_string(part) + " of " + std::to_string(parts) + ", ";
  if (share && view.proven) {
    mandel::deep::ProvenSettings settings = ProvenSettingsOf(method, threads, progress);
    settings.share = &*share;
    // Each sample row's unproven pixels are counted by the part that holds its poster row.
    settings.counted = [&](std::int32_t row) { return ownsPosterRow(row / view.supersample); };
    mandel::deep::ProvenTally& tally = outcome.tally.emplace();
    UnprovenByPlace noted(*share, tally);
    outcome.pass = RunPass(
        view, picture.Surface(),
        [&](mandel::PixelSurface& surface) {
          noted.Over(surface);
          return mandel::deep::DrawProven(SampleViewOf(view), noted, settings, tally);
        },
        progress, label, threads, &*share);
    outcome.largest = tally.largest;
    outcome.unproven = noted.Finish();
  } else if (share) {
    const mandel::RenderRequest samples = SampleRequest(view);
    outcome.pass = RunPass(
        view, picture.Surface(),
        [&](mandel::PixelSurface& surface) {
          outcome.largest = pass(samples, *share, surface);
          return "finished " + mandel::FormatCount(static_cast<std::int32_t>(outcome.largest), 5);
        },
        progress, label, threads, &*share);
  }
  if (outcome.pass.fault && outcome.pass.fault->pixel) {
    fault = PartFault{outcome.pass.fault->kind, outcome.pass.faultPlace, outcome.pass.fault->pixel->column};
  }
  outcome.fault = outcome.pass.fault;
  picture.Finish();
  stream.Finish();
  writer.Finish(outcome.largest, fault, outcome.unproven.value_or(PartUnproven{}));
  return outcome;
}
