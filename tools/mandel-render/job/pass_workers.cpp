// SPDX-License-Identifier: GPL-3.0-or-later
#include "pass_workers.h"

#include <algorithm>

#include "render_pass.h"

// Caps the thread count by scratch size and then by sample rows, and starts a pool only where more
// than one thread remains.
std::unique_ptr<mandel::RowWorkers> StartPassWorkers(const PosterView& view, unsigned threads) {
  if (view.proven) return nullptr;  // the proven pass computes its rows on workers of its own
  const mandel::AreaGeometry area = SampleRequest(view).Area;
  threads = mandel::ThreadsWithinScratch(threads, std::int64_t{area.Width} + 1);
  // Area.Height is one less than the rows: Height 2 caps 8 threads at 3.
  threads = static_cast<unsigned>(std::min<std::int64_t>(threads, std::max<std::int64_t>(std::int64_t{area.Height} + 1, 1)));
  if (threads <= 1) return nullptr;
  auto workers = std::make_unique<mandel::RowWorkers>(threads, mandel::RowWorkers::Passes::One);
  workers->Start();
  return workers;
}
