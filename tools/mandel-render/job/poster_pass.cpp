// SPDX-License-Identifier: GPL-3.0-or-later
#include "poster_pass.h"

#include <algorithm>

#include "poster_shape.h"
#include "render_pass.h"
#include "row_costs.h"

namespace {

// Passes every pixel on to the picture and follows the pass through its plan: the rows
// it has finished, and how far it has painted the next one (its mirror row is painted
// over the same columns). The pass stops at a fault with every earlier pixel painted, so
// the pixel after the painted part of the next row is where it stopped.
class PassTrace : public mandel::PixelSurface {
 public:
  PassTrace(mandel::PixelSurface& picture, const mandel::RowPlan& plan, std::int32_t left)
      : picture_(picture), plan_(plan), left_(left) {}

  void SetPixel(std::int32_t x, std::int32_t y, std::uint32_t colour) override {
    Painted(x, 1);
    picture_.SetPixel(x, y, colour);
  }
  void SetPixels(std::int32_t x, std::int32_t y, const std::uint32_t* colours,
                 std::int32_t count) override {
    Painted(x, count);
    picture_.SetPixels(x, y, colours, count);
  }
  void SetMirroredPixels(std::int32_t x, std::int32_t y, std::int32_t mirror,
                         const std::uint32_t* colours, std::int32_t count) override {
    Painted(x, count);
    picture_.SetMirroredPixels(x, y, mirror, colours, count);
  }
  void SetCounts(std::int32_t x, std::int32_t y, std::int32_t mirror, const std::uint16_t* counts,
                 std::int32_t count) override {
    picture_.SetCounts(x, y, mirror, counts, count);
  }
  void InvertPixel(std::int32_t x, std::int32_t y) override { picture_.InvertPixel(x, y); }
  void RowPainted() override {
    ++rowsDone_;
    columnsDone_ = 0;
    picture_.RowPainted();
  }

  PicturePixel Stopped() const {
    return {columnsDone_, plan_.Row(std::min(rowsDone_, plan_.Count - 1))};
  }
  std::int32_t StoppedPlace() const { return plan_.WholeIndex(std::min(rowsDone_, plan_.Count - 1)); }

 private:
  void Painted(std::int32_t x, std::int32_t count) {
    columnsDone_ = std::max(columnsDone_, x - left_ + count);
  }

  mandel::PixelSurface& picture_;
  const mandel::RowPlan plan_;
  const std::int32_t left_;  // the picture's column 0 on the surface
  std::int32_t rowsDone_ = 0;
  std::int32_t columnsDone_ = 0;
};

}  // namespace

PassOutcome RunPass(const PosterView& view, mandel::PixelSurface& picture,
                    const std::function<std::string(mandel::PixelSurface&)>& pass,
                    ProgressLine* progress, const std::string& label, unsigned threads,
                    const mandel::RowPlan* share) {
  PassOutcome outcome;
  mandel::RowPlan plan{};
  try {
    plan = share ? *share : PlanOf(view);
  } catch (const mandel::ArithmeticFault& fault) {
    // Still a picture of the run for the progress line to count, one without rows.
    if (progress) progress->Begin(picture, RowCosts{{0.0}}, label);
    outcome.fault = PassFault{fault.kind(), std::nullopt};
    return outcome;
  }
  PassTrace trace(picture, plan, view.request.Area.Left);
  mandel::PixelSurface* surface = &trace;
  if (progress) {
    // The shallow kernel's sample says nothing of a proven pass's rows.
    progress->Begin(trace,
                    view.proven ? EqualRowCosts(plan.Count) : ForecastRowCosts(SampleRequest(view), plan, threads),
                    label);
    surface = progress;
  }
  const ProgressClock::time_point start = ProgressClock::now();
  try {
    outcome.status = pass(*surface);
  } catch (const mandel::ArithmeticFault& fault) {
    outcome.fault = PassFault{fault.kind(), trace.Stopped()};
    outcome.faultPlace = trace.StoppedPlace();
  }
  outcome.took = ProgressClock::now() - start;
  return outcome;
}
