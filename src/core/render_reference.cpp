// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include "fractal.h"
#include "render_pass.h"

namespace mandel {

// Computes the picture point by point in the calling thread, with one EscapeCountReference call
// for each point it samples. Rows come in the plan's order, and a row with a mirror is computed
// once and coloured in both places. The largest count met goes into the returned status text.
std::string DrawMandelReference(const RenderRequest& request, PixelSurface& surface) {
  const RowPlan plan = PlanRows(request.CenterY, request.PixelSize, request.Area.Height);
  const AreaGeometry& area = request.Area;
  const long double halfHeight = static_cast<long double>(area.Height) / 2;
  const long double halfWidth = static_cast<long double>(area.Width) / 2;
  std::uint16_t largest = 0;
  for (std::int32_t i = 0; i < plan.Count; ++i) {
    const std::int32_t row = plan.Row(i);
    const std::optional<std::int32_t> mirror = plan.Mirror(row);
    const long double y =
        SampleCoord(request.CenterY, row - halfHeight, request.PixelSize, request.Mode);
    // The last column is Width itself, so a row has Width + 1 points: Width 4 gives distances -2
    // to 2 from the centre.
    for (std::int32_t c = 0; c <= area.Width; ++c) {
      const long double x =
          SampleCoord(request.CenterX, c - halfWidth, request.PixelSize, request.Mode);
      const std::uint16_t n = EscapeCountReference(x, y, request.MaxIter);
      largest = std::max(largest, n);
      const std::uint32_t colour = CountToColor(n, request.MaxIter, request.Colours);
      // A row without a mirror passes its own position twice.
      surface.SetCounts(area.Left + c, area.Top + row, area.Top + mirror.value_or(row), &n, 1);
      surface.SetPixel(area.Left + c, area.Top + row, colour);
      if (mirror) surface.SetPixel(area.Left + c, area.Top + *mirror, colour);
    }
    surface.RowPainted();
  }
  return "finished " + FormatCount(largest, 5);
}

}  // namespace mandel
