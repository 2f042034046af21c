// SPDX-License-Identifier: GPL-3.0-or-later
#include "poster_shape.h"

#include <stdexcept>

#include "fault.h"

mandel::RenderRequest SampleRequest(const PosterView& view) {
  if (view.proven) throw std::logic_error("a shallow request of a proven view");
  mandel::RenderRequest request = view.request;
  const std::int32_t n = view.supersample;
  if (n == 1) return request;
  request.PixelSize = view.request.PixelSize / n;
  request.Area.Width = n * (view.request.Area.Width + 1) - 1;
  request.Area.Height = n * (view.request.Area.Height + 1) - 1;
  return request;
}

mandel::deep::ProvenView ProvenViewOf(const PosterView& view) {
  if (!view.proven) throw std::logic_error("an exact view of a shallow view");
  const ProvenNumbers& n = *view.proven;
  return {n.centerX, n.centerY, n.pixelSize, view.request.Area.Width, view.request.Area.Height,
          n.depth, view.request.Colours};
}

mandel::deep::ProvenView SampleViewOf(const PosterView& view) {
  mandel::deep::ProvenView samples = ProvenViewOf(view);
  const std::int32_t n = view.supersample;
  if (n == 1) return samples;
  samples.pixelSize = samples.pixelSize / mandel::deep::Rational(n);
  samples.width = n * (samples.width + 1) - 1;
  samples.height = n * (samples.height + 1) - 1;
  return samples;
}

mandel::RowPlan PlanOf(const PosterView& view) {
  if (view.proven) return mandel::deep::PlanProvenRows(SampleViewOf(view));
  const mandel::RenderRequest samples = SampleRequest(view);
  return mandel::PlanRows(samples.CenterY, samples.PixelSize, samples.Area.Height);
}

namespace {

// The sum of the poster rows that mirror each other: of the poster rows that the middle
// sample rows fall in (the axis row, or the two rows the axis runs between), twice the
// one row where they fall in one, else the sum of the two.
std::optional<std::int64_t> PosterMirrorSum(const mandel::RowPlan& plan, std::int32_t n) {
  const std::int64_t sum = plan.MirrorSum;
  if (sum == mandel::RowPlan::kNoMirror) return std::nullopt;
  const std::int64_t upper = (sum / 2) / n, lower = ((sum + 1) / 2) / n;
  return upper + lower;
}

}  // namespace

PictureShape ShapeOf(const PosterView& view) {
  PictureShape shape;
  if (view.counts) {
    shape.kind = PixelKind::Grey16;
  } else if (view.bitDepth == 16) {
    shape.kind = PixelKind::Rgb16;
  } else if (view.supersample == 1 && (!view.proven || view.proven->depth <= UINT16_MAX)) {
    shape.palette = Palette::OfView(view.request);
    if (shape.palette) shape.kind = PixelKind::Indexed;
  }
  std::optional<std::int64_t> mirrorSum;
  try {
    mirrorSum = PosterMirrorSum(PlanOf(view), view.supersample);
  } catch (const mandel::ArithmeticFault&) {
    // The pass faults before its first pixel: the picture is white, its bands from the top.
  }
  shape.layout = BandLayout::Of(view.request.Area.Width + 1, view.request.Area.Height + 1, shape.kind, mirrorSum);
  return shape;
}
