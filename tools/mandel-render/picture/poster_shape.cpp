// SPDX-License-Identifier: GPL-3.0-or-later
#include "poster_shape.h"

#include "fault.h"
#include "render_pass.h"

mandel::RenderRequest SampleRequest(const PosterView& view) {
  mandel::RenderRequest request = view.request;
  const std::int32_t n = view.supersample;
  if (n == 1) return request;
  request.PixelSize = view.request.PixelSize / n;
  request.Area.Width = n * (view.request.Area.Width + 1) - 1;
  request.Area.Height = n * (view.request.Area.Height + 1) - 1;
  return request;
}

PictureShape ShapeOf(const PosterView& view) {
  PictureShape shape;
  if (view.counts) {
    shape.kind = PixelKind::Grey16;
  } else if (view.bitDepth == 16) {
    shape.kind = PixelKind::Rgb16;
  } else if (view.supersample == 1) {
    shape.palette = Palette::OfView(view.request);
    if (shape.palette) shape.kind = PixelKind::Indexed;
  }
  const mandel::RenderRequest samples = SampleRequest(view);
  std::optional<std::int32_t> axis;
  try {
    const mandel::RowPlan plan = mandel::PlanRows(samples.CenterY, samples.PixelSize, samples.Area.Height);
    if (plan.Axis >= 0 && plan.Axis <= samples.Area.Height) {
      const auto row = static_cast<std::int32_t>(plan.Axis / view.supersample);
      if (row > 0 && row < view.request.Area.Height) axis = row;
    }
  } catch (const mandel::ArithmeticFault&) {
    // The pass faults before its first pixel: the picture is white, its bands from the top.
  }
  shape.layout = BandLayout::Of(view.request.Area.Width + 1, view.request.Area.Height + 1, shape.kind, axis);
  return shape;
}
