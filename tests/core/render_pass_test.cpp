// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fault.h"
#include "fractal.h"
#include "image_surface.h"
#include "render_pass.h"
#include "row_workers.h"

namespace mandel {
namespace {

constexpr ColourParams kDefaultColours{-4, -4, 4, 1, 1, 1, 255, 255, 0};
constexpr std::int64_t kMaxInt64 = std::numeric_limits<std::int64_t>::max();
const double kDefaultPixelSize = 5.0 / 611;

struct Write {
  std::int32_t x, y;
  std::uint32_t colour;
};

bool operator==(const Write& a, const Write& b) {
  return a.x == b.x && a.y == b.y && a.colour == b.colour;
}

bool operator<(const Write& a, const Write& b) {
  return std::tie(a.y, a.x, a.colour) < std::tie(b.y, b.x, b.colour);
}

// Records every pixel write and every end of a row, in order, and whether any call came
// from another thread than the one that made the surface.
class RecordingSurface : public PixelSurface {
 public:
  void SetPixel(std::int32_t x, std::int32_t y, std::uint32_t colour) override {
    if (std::this_thread::get_id() != owner) calledOffThread = true;
    writes.push_back({x, y, colour});
  }
  void InvertPixel(std::int32_t, std::int32_t) override { ADD_FAILURE() << "the pass inverted"; }
  void RowPainted() override {
    if (std::this_thread::get_id() != owner) calledOffThread = true;
    rowEnds.push_back(writes.size());
  }

  std::vector<Write> writes;
  std::vector<std::size_t> rowEnds;  // writes.size() at each RowPainted
  const std::thread::id owner = std::this_thread::get_id();
  bool calledOffThread = false;
};

RenderRequest View(double centerX, double centerY, double pixelSize, std::int32_t width,
                   std::int32_t height, std::uint16_t maxIter,
                   PrecisionMode mode = PrecisionMode::Extended) {
  return RenderRequest{centerX, centerY, pixelSize, maxIter, kDefaultColours, mode,
                       AreaGeometry{0, 0, width, height}};
}

RenderRequest WithColours(RenderRequest r, const ColourParams& colours) {
  r.Colours = colours;
  return r;
}

// Colours whose green channel divides by an interval of 0 at every count but the depth.
ColourParams NoGreenInterval() {
  ColourParams c = kDefaultColours;
  c.GreenInt = 0;
  return c;
}

// Colours whose blue channel divides -2^31 by -1 at every odd count.
ColourParams QuotientOverflow() {
  ColourParams c = kDefaultColours;
  c.BlueStep = std::numeric_limits<std::int32_t>::min();
  c.BlueInt = -1;
  return c;
}

// A single-precision centre 30 units below FLT_MAX: with pixel size 2^104, rows more than
// 30 pixels below the middle overflow.
constexpr double kNearFltMax = static_cast<double>(FLT_MAX) - 30 * 0x1p104;

template <typename F>
FaultKind FaultOf(F f) {
  try {
    f();
  } catch (const ArithmeticFault& e) {
    return e.kind();
  }
  ADD_FAILURE() << "no fault";
  return FaultKind::Overflow;
}

// Checks the whole write stream: each computed row in order, every column 0..width left to
// right, then (when inside) the mirror row's pixels in the same colours, one RowPainted per
// row; and that the rows and mirrors together cover the whole area.
void ExpectRows(const RecordingSurface& s, const RenderRequest& r,
                const std::vector<std::int32_t>& rows,
                const std::function<std::optional<std::int32_t>(std::int32_t)>& mirrorOf) {
  const AreaGeometry& a = r.Area;
  ASSERT_EQ(s.rowEnds.size(), rows.size());
  std::size_t w = 0;
  std::map<std::pair<int, int>, int> times;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::optional<std::int32_t> mirror = mirrorOf(rows[i]);
    const std::size_t rowStart = w;
    for (std::int32_t c = 0; c <= a.Width; ++c) {
      ASSERT_LT(w, s.writes.size());
      const Write& pixel = s.writes[w++];
      ASSERT_EQ(pixel.x, a.Left + c) << "row " << rows[i];
      ASSERT_EQ(pixel.y, a.Top + rows[i]) << "column " << c;
      ++times[{pixel.x, pixel.y}];
    }
    for (std::int32_t c = 0; mirror && c <= a.Width; ++c) {
      ASSERT_LT(w, s.writes.size());
      const Write& pixel = s.writes[rowStart + c];
      const Write& m = s.writes[w++];
      ASSERT_EQ(m.x, pixel.x);
      ASSERT_EQ(m.y, a.Top + *mirror) << "mirror of row " << rows[i];
      ASSERT_EQ(m.colour, pixel.colour);
      ++times[{m.x, m.y}];
    }
    ASSERT_EQ(s.rowEnds[i], w) << "RowPainted after row " << rows[i];
  }
  EXPECT_EQ(w, s.writes.size());
  EXPECT_EQ(times.size(), static_cast<std::size_t>(a.Width + 1) * (a.Height + 1));
}

std::vector<std::int32_t> Rows(std::int32_t first, std::int32_t last) {
  std::vector<std::int32_t> rows;
  for (std::int32_t r = first;; r += first <= last ? 1 : -1) {
    rows.push_back(r);
    if (r == last) break;
  }
  return rows;
}

TEST(PlanRows, AxisStartAndDirection) {
  struct Case { double centerY, pixelSize; std::int32_t height; std::int64_t axis; std::int32_t first, step, count; };
  const Case kCases[] = {
      {0.0, kDefaultPixelSize, 610, 305, 305, 1, 306},
      {0.0, kDefaultPixelSize, 611, 305, 305, 1, 307},
      {-100.0 / 128, 1.0 / 128, 610, 405, 405, -1, 406},  // upward
      {2.5, 1.0, 10, 3, 3, 1, 8},                        // R = 2 (ties to even)
      {3.5, 1.0, 10, 1, 1, 1, 10},                       // R = 4
      {-2.5, 1.0, 10, 7, 7, -1, 8},                      // R = -2
      {0.4, 0.2, 10, 3, 3, 1, 8},                        // 0.4 / 0.2 in extended is 2
      {5.0, 1.0, 10, 0, 0, 1, 11},                       // the axis on row 0 is outside
      {-5.0, 1.0, 10, 10, 0, 1, 11},                     // and so is the axis on row H
      {0x1p40, 1.0, 10, 5 - (std::int64_t{1} << 40), 0, 1, 11},
      {-0x1p31, 1.0, 10, 5 + (std::int64_t{1} << 31), 0, 1, 11},
      {-0x1p63, 1.0, 10, kMaxInt64, 0, 1, 11},           // 5 + 2^63 saturates
      {0.0, 1.0, 0, 0, 0, 1, 1},
      {0.0, 1.0, 1, 0, 0, 1, 2},
      {0.0, 1.0, -1, 0, 0, 1, 0},                        // no rows at all
  };
  for (const auto& c : kCases) {
    const RowPlan p = PlanRows(c.centerY, c.pixelSize, c.height);
    EXPECT_EQ(p.Axis, c.axis) << c.centerY << " / " << c.pixelSize << ", H " << c.height;
    EXPECT_EQ(p.First, c.first) << c.centerY << " / " << c.pixelSize;
    EXPECT_EQ(p.Step, c.step) << c.centerY << " / " << c.pixelSize;
    EXPECT_EQ(p.Count, c.count) << c.centerY << " / " << c.pixelSize;
  }
}

TEST(PlanRows, MirrorRows) {
  struct Case { double centerY; std::int32_t height, row; std::optional<std::int32_t> want; };
  const Case kCases[] = {
      {0.0, 610, 305, 305}, {0.0, 610, 306, 304}, {0.0, 610, 610, 0},
      {0.0, 611, 610, 0}, {0.0, 611, 611, std::nullopt},
      {-100.0, 610, 405, 405}, {-100.0, 610, 200, 610}, {-100.0, 610, 199, std::nullopt},
      {5.0, 10, 0, 0}, {5.0, 10, 1, std::nullopt},      // axis on row 0
      {-5.0, 10, 10, 10}, {-5.0, 10, 9, std::nullopt},  // axis on row H
      {0x1p40, 10, 0, std::nullopt}, {-0x1p63, 10, 10, std::nullopt},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(PlanRows(c.centerY, 1.0, c.height).Mirror(c.row), c.want)
        << c.centerY << ", H " << c.height << ", row " << c.row;
  }
}

TEST(DrawMandel, AxisInTheMiddleMirrorsTheUpperHalf) {
  for (const std::int32_t size : {610, 611}) {
    SCOPED_TRACE(size);
    const RenderRequest r = View(0, 0, kDefaultPixelSize, size, size, 64);
    RecordingSurface s;
    EXPECT_EQ(DrawMandel(r, s), "finished    64");
    // rows 305..H are computed, 304..0 are their mirrors; 611 has no mirror for row 611
    ExpectRows(s, r, Rows(305, size), [size](std::int32_t row) -> std::optional<std::int32_t> {
      if (610 - row < 0 || 610 - row > size) return std::nullopt;
      return 610 - row;
    });
    const std::size_t computed = size - 305 + 1;
    EXPECT_EQ(s.writes.size(), (computed + 306) * (size + 1));
  }
}

TEST(DrawMandel, DefaultViewColours) {
  const RenderRequest r = View(0, 0, kDefaultPixelSize, 611, 611, 1024);
  ImageSurface image(612, 612);
  EXPECT_EQ(DrawMandel(r, image), "finished  1024");
  struct Case { std::int32_t x, y; std::uint32_t want; };
  constexpr Case kCases[] = {
      {0, 305, 0x0004FBFB},    // -2.5: out at once
      {0, 0, 0x0004FBFB},      // a corner
      {611, 611, 0x0004FBFB},  // the extra last row and column are painted too
      {305, 305, White},       // c near 0
      {183, 305, White},       // c near -1
      {452, 305, 0x0008F7F7},  // c near 1.2: z1 escapes, count 2
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(image.Pixel(c.x, c.y), c.want) << c.x << ", " << c.y;
  }
}

TEST(DrawMandel, UpwardFromAnAxisBelowTheMiddle) {
  const RenderRequest r = View(-0.5, -100.0 / 128, 1.0 / 128, 200, 610, 32);
  RecordingSurface s;
  EXPECT_EQ(DrawMandel(r, s), "finished    32");
  ExpectRows(s, r, Rows(405, 0), [](std::int32_t row) -> std::optional<std::int32_t> {
    if (810 - row > 610) return std::nullopt;
    return 810 - row;
  });
}

TEST(DrawMandel, AxisOnTheEdgeOrFarAwayPaintsTopDown) {
  struct Case { double centerY; std::optional<std::int32_t> twiceRow; };
  const Case kCases[] = {
      {5.0, 0},             // axis on row 0: row 0 is its own mirror
      {-5.0, 10},           // axis on row H
      {0x1p31, std::nullopt},
      {-0x1p62, std::nullopt},
      {-0x1p63, std::nullopt},  // the axis row does not fit 64 bits
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.centerY);
    const RenderRequest r = View(10, c.centerY, 1.0, 6, 10, 8);
    RecordingSurface s;
    EXPECT_EQ(DrawMandel(r, s), "finished     1");  // |c| >= 7 everywhere here
    ExpectRows(s, r, Rows(0, 10), [&c](std::int32_t row) -> std::optional<std::int32_t> {
      if (row == c.twiceRow) return row;
      return std::nullopt;
    });
  }
}

TEST(DrawMandel, DepthZeroAndOne) {
  struct Case { std::uint16_t maxIter; std::uint32_t colour; };
  constexpr Case kCases[] = {{1, White}, {0, 0x0004FBFB}};
  for (const auto& c : kCases) {
    RecordingSurface s;
    EXPECT_EQ(DrawMandel(View(0, 0, kDefaultPixelSize, 20, 20, c.maxIter), s), "finished     1");
    for (const Write& w : s.writes) ASSERT_EQ(w.colour, c.colour) << "depth " << c.maxIter;
  }
}

TEST(DrawMandel, OffsetsPixelsByTheAreasPlace) {
  RenderRequest r = View(0, 0, 0.25, 4, 4, 16);
  r.Area.Left = 3;
  r.Area.Top = -7;
  RecordingSurface s;
  EXPECT_EQ(DrawMandel(r, s), "finished    16");
  ExpectRows(s, r, Rows(2, 4), [](std::int32_t row) { return std::optional(4 - row); });
}

TEST(DrawMandel, HugeCentreFitsOnlyTheWideFormats) {
  for (const PrecisionMode mode : {PrecisionMode::Double, PrecisionMode::Extended}) {
    RecordingSurface s;
    EXPECT_EQ(DrawMandel(View(1e39, 0, kDefaultPixelSize, 10, 10, 1024, mode), s),
              "finished     1");
    EXPECT_EQ(s.writes.size(), 2u * 6 * 11);  // rows 5..10 and their mirrors
  }
  for (const PrecisionMode mode : {PrecisionMode::Single, PrecisionMode::Real48}) {
    RecordingSurface s;
    EXPECT_EQ(FaultOf([&] { DrawMandel(View(1e39, 0, kDefaultPixelSize, 10, 10, 1024, mode), s); }),
              FaultKind::Overflow);
    EXPECT_TRUE(s.writes.empty());  // the first pixel's coordinate
  }
}

// A fault ends the pass where it arises: the writes before it stay, nothing after it
// happens, and no status text comes back.
TEST(DrawMandel, FaultsKeepExactlyThePixelsBeforeThem) {
  struct Case {
    const char* what;
    RenderRequest request;
    FaultKind want;
    std::size_t writes, rows;
  };
  const Case kCases[] = {
      {"pixel size 0", View(0, 1, 0, 4, 4, 16), FaultKind::FloatDivideByZero, 0, 0},
      {"0 / 0", View(0, 0, 0, 4, 4, 16), FaultKind::InvalidOperation, 0, 0},
      {"axis beyond int64", View(0, 0x1p63, 1, 4, 4, 16), FaultKind::InvalidOperation, 0, 0},
      // Axis row 2 at x = -0.5, -0.25, 0, 0.25 is white, each pixel set twice; x = 0.5
      // escapes with count 5 and its colour faults.
      {"interval 0", WithColours(View(0, 0, 0.25, 4, 4, 16), NoGreenInterval()),
       FaultKind::IntDivideByZero, 8, 0},
      {"-2^31 / -1", WithColours(View(0, 0, 0.25, 4, 4, 16), QuotientOverflow()),
       FaultKind::IntOverflow, 8, 0},
      // Single precision: FLT_MAX + (c - 5) units overflows from column 6 of the axis row.
      {"column coordinate", View(FLT_MAX, 0, 0x1p104, 10, 10, 16, PrecisionMode::Single),
       FaultKind::Overflow, 12, 0},
      // The axis is far above; rows 0..5 fit single precision, row 6's coordinate does not.
      {"row coordinate", View(0, FLT_MAX, 0x1p104, 10, 10, 16, PrecisionMode::Single),
       FaultKind::Overflow, 66, 6},
  };
  for (const auto& c : kCases) {
    RecordingSurface s;
    EXPECT_EQ(FaultOf([&] { DrawMandel(c.request, s); }), c.want) << c.what;
    EXPECT_EQ(s.writes.size(), c.writes) << c.what;
    EXPECT_EQ(s.rowEnds.size(), c.rows) << c.what;
  }
}

// Everything a pass leaves behind: the writes in their order, the row ends, and either
// the status text or the fault.
struct Outcome {
  RecordingSurface surface;
  std::optional<std::string> status;
  std::optional<FaultKind> fault;
};

// The writes between one RowPainted and the next (the last group: those after the last
// RowPainted), each group sorted. Within a row the order of the writes shows nowhere, as
// nothing is shown before the row ends; which pixels a row sets, in which colours, does.
std::vector<std::vector<Write>> WritesPerRow(const RecordingSurface& s) {
  std::vector<std::vector<Write>> rows;
  std::size_t from = 0;
  for (std::size_t i = 0; i <= s.rowEnds.size(); ++i) {
    const std::size_t to = i < s.rowEnds.size() ? s.rowEnds[i] : s.writes.size();
    rows.emplace_back(s.writes.begin() + from, s.writes.begin() + to);
    std::sort(rows.back().begin(), rows.back().end());
    from = to;
  }
  return rows;
}

template <typename Pass>
void RunPass(Outcome& out, Pass pass) {
  try {
    out.status = pass(out.surface);
  } catch (const ArithmeticFault& e) {
    out.fault = e.kind();
  }
}

// The shipped pass on any number of threads leaves exactly what the straight pass with the
// plain kernel leaves: the same writes in each row, the same row ends, the same status,
// and after a fault the same partial picture. Both passes form their coordinates with
// SampleCoord, so the rows in single, six-byte and double precision show only that the mode
// reaches it; the roundings themselves are pinned in sample_coord_test.cpp.
TEST(DrawMandel, AnyThreadCountMatchesTheStraightPass) {
  struct Case {
    const char* what;
    RenderRequest request;
    std::optional<FaultKind> fault;
  };
  const Case kCases[] = {
      {"default view", View(0, 0, kDefaultPixelSize, 611, 611, 256), std::nullopt},
      {"single", View(0, 0, kDefaultPixelSize, 611, 611, 128, PrecisionMode::Single), std::nullopt},
      {"real48", View(0, 0, kDefaultPixelSize, 611, 611, 128, PrecisionMode::Real48), std::nullopt},
      {"double", View(0, 0, kDefaultPixelSize, 611, 611, 128, PrecisionMode::Double), std::nullopt},
      {"upward", View(-0.5, -100.0 / 128, 1.0 / 128, 200, 610, 64), std::nullopt},
      {"off the axis, deep", View(-0.7436438870371587, 0.1318259042053988, 1e-6, 90, 70, 4096),
       std::nullopt},
      {"single, runs of equal coordinates",
       View(0.5, 1e-3, 1e-9, 60, 40, 64, PrecisionMode::Single), std::nullopt},
      {"tiny", View(0, 0, 0.25, 4, 4, 16), std::nullopt},
      {"one pixel", View(-1, 0, 1, 0, 0, 8), std::nullopt},
      {"no columns", View(0, 0, 1, -1, 6, 8), std::nullopt},
      {"no rows", View(0, 0, 1, 6, -1, 8), std::nullopt},
      {"pixel size 0", View(0, 1, 0, 40, 40, 16), FaultKind::FloatDivideByZero},
      {"interval 0, after many rows",
       WithColours(View(-0.3, 0, 0.01, 40, 120, 64), NoGreenInterval()),
       FaultKind::IntDivideByZero},
      {"-2^31 / -1", WithColours(View(-0.1, 0, 0.02, 60, 60, 64), QuotientOverflow()),
       FaultKind::IntOverflow},
      {"column coordinate", View(FLT_MAX, 0, 0x1p104, 10, 10, 16, PrecisionMode::Single),
       FaultKind::Overflow},
      {"row coordinate, after many rows",
       View(0, kNearFltMax, 0x1p104, 60, 100, 16, PrecisionMode::Single), FaultKind::Overflow},
  };
  // Workers kept from one pass to the next, through the faults that end passes early.
  RowWorkers kept(3);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Outcome want;
    RunPass(want, [&](PixelSurface& s) { return DrawMandelReference(c.request, s); });
    EXPECT_EQ(want.fault, c.fault);
    for (const unsigned threads : {1u, 2u, 3u, 8u, 0u}) {
      SCOPED_TRACE(threads == 0 ? "kept workers" : std::to_string(threads) + " threads");
      Outcome got;
      RunPass(got, [&](PixelSurface& s) {
        return threads == 0 ? DrawMandel(c.request, s, kept) : DrawMandel(c.request, s, threads);
      });
      EXPECT_EQ(got.status, want.status);
      EXPECT_EQ(got.fault, want.fault);
      EXPECT_EQ(got.surface.rowEnds, want.surface.rowEnds);
      EXPECT_TRUE(WritesPerRow(got.surface) == WritesPerRow(want.surface));
      EXPECT_FALSE(got.surface.calledOffThread);
    }
  }
}

// The late faults above must really stop a pass part-way, or they would not test the
// partial picture: they end after dozens of rows (55 and 81), more than three workers
// may compute ahead of the commit.
TEST(DrawMandel, LateFaultsLeaveManyRows) {
  for (const RenderRequest& r :
       {WithColours(View(-0.3, 0, 0.01, 40, 120, 64), NoGreenInterval()),
        View(0, kNearFltMax, 0x1p104, 60, 100, 16, PrecisionMode::Single)}) {
    RecordingSurface s;
    FaultOf([&] { DrawMandel(r, s, 3); });
    EXPECT_GT(s.rowEnds.size(), 20u);
    EXPECT_LT(s.rowEnds.size(), static_cast<std::size_t>(r.Area.Height));
  }
}

// The ring's length: kRingRowsPerThread rows a thread while they fit the budget, then as
// many as it holds but never fewer than two, and never more than the pass has.
TEST(RowWorkers, RingStaysWithinItsBudget) {
  struct Case { unsigned threads; std::size_t counts; std::int32_t rows; std::size_t want; };
  constexpr std::size_t kMillion = 1'000'001;  // the counts of a row a million pixels wide
  const Case kCases[] = {
      {15, 612, 307, 240},                  // the default view
      {1, 612, 307, 16},
      {15, 612, 100, 100},                  // a pass shorter than the ring
      {16, 612, 2, 2},                      // fewer rows than threads
      {15, 612, 0, 1},                      // no rows
      {15, 612, -1, 1},
      {15, 0, 6, 6},                        // no columns
      {15, kMillion, 5000, 33},             // 64 MiB of rows of 2,000,002 bytes
      {256, kMillion, 5000, 33},            // whatever the number of threads
      {256, 65536, 100000, 512},            // 4096 rows of 128 KiB would be 512 MiB
      {256, 4097, 100000, 4096},            // 4096 rows of 8 KiB fit
      {4, std::size_t{1} << 31, 10, 2},     // rows of 4 GiB: the least ring there is
  };
  for (const auto& c : kCases) {
    const std::size_t ring = RowWorkers::RingRows(c.threads, c.counts, c.rows);
    EXPECT_EQ(ring, c.want) << c.threads << " threads, " << c.counts << " counts, " << c.rows
                            << " rows";
    if (ring > RowWorkers::kLeastRingRows) {
      EXPECT_LE(ring * c.counts * sizeof(std::uint16_t), RowWorkers::kRingBytes) << c.counts;
    }
  }
}

// One set of workers through passes of every shape in turn, each leaving what the straight
// pass leaves: wide rows (a batch of their own) and narrow ones, passes taller and shorter
// than the ring, fewer rows than threads, none at all, and a fault in the middle of a run
// of cheap rows, where the workers take batches of many rows: its commit ends the pass,
// the rest of the batch is never committed, and the next pass starts clean.
TEST(RowWorkers, KeptThroughPassesOfEveryShape) {
  // Single precision, 600 units below FLT_MAX: rows 0..1600 of 2000 fit, row 1601 does not.
  const RenderRequest lateFault =
      View(0, static_cast<double>(FLT_MAX) - 600 * 0x1p104, 0x1p104, 8, 2000, 16,
           PrecisionMode::Single);
  const RenderRequest kPasses[] = {
      View(-0.5, 0, 0.004, 1500, 40, 64),
      View(0, 0, 0.25, 4, 1, 16),
      lateFault,
      View(0, 0, 1, 6, -1, 8),
      View(0, 0, kDefaultPixelSize, 200, 200, 256),
      WithColours(View(-0.3, 0, 0.01, 40, 120, 64), NoGreenInterval()),
      View(-1, 0, 1, 0, 0, 8),
      lateFault,
      View(-0.7436438870371587, 0.1318259042053988, 1e-6, 90, 70, 4096),
  };
  std::vector<Outcome> want(std::size(kPasses));
  for (std::size_t p = 0; p < std::size(kPasses); ++p) {
    RunPass(want[p], [&](PixelSurface& s) { return DrawMandelReference(kPasses[p], s); });
  }
  ASSERT_EQ(want[2].fault, FaultKind::Overflow);
  ASSERT_EQ(want[2].surface.rowEnds.size(), 1601u);
  // Workers for one pass only end with it, and leave the later passes to the committing
  // thread. Workers started ahead of the first pass (as the window's and a poster's are)
  // wait for it, also those for one pass.
  struct Workers { unsigned threads; RowWorkers::Passes passes; bool startedAhead; };
  constexpr Workers kWorkers[] = {{1, RowWorkers::Passes::Many, false},
                                  {2, RowWorkers::Passes::Many, false},
                                  {5, RowWorkers::Passes::Many, false},
                                  {16, RowWorkers::Passes::Many, false},
                                  {5, RowWorkers::Passes::One, false},
                                  {1, RowWorkers::Passes::Many, true},
                                  {5, RowWorkers::Passes::Many, true},
                                  {5, RowWorkers::Passes::One, true}};
  for (const auto& [threads, passes, startedAhead] : kWorkers) {
    RowWorkers workers(threads, passes);
    if (startedAhead) {
      workers.Start();
      workers.Start();  // starts no more
    }
    for (std::size_t p = 0; p < std::size(kPasses); ++p) {
      SCOPED_TRACE(std::to_string(threads) + " threads" +
                   (passes == RowWorkers::Passes::One ? " for one pass" : "") +
                   (startedAhead ? ", started ahead" : "") + ", pass " + std::to_string(p));
      Outcome got;
      RunPass(got, [&](PixelSurface& s) { return DrawMandel(kPasses[p], s, workers); });
      EXPECT_EQ(got.status, want[p].status);
      EXPECT_EQ(got.fault, want[p].fault);
      EXPECT_EQ(got.surface.rowEnds, want[p].surface.rowEnds);
      EXPECT_TRUE(WritesPerRow(got.surface) == WritesPerRow(want[p].surface));
      EXPECT_FALSE(got.surface.calledOffThread);
    }
  }
}

}  // namespace
}  // namespace mandel

namespace mandel {
namespace {

// The threads of a pass stay within the scratch budget whatever the picture's width, and
// are never fewer than one.
TEST(ThreadsWithinScratch, CutsThreadsOnWidePicturesOnly) {
  struct Case {
    unsigned threads;
    std::int64_t columns;
    unsigned want;
  };
  constexpr Case kCases[] = {{256, 612, 256}, {15, 42520, 15}, {256, 42520, 73},
                             {256, 1000000, 3}, {2, 1000000, 2},  {0, 10, 1}};
  for (const Case& c : kCases) {
    EXPECT_EQ(ThreadsWithinScratch(c.threads, c.columns), c.want) << c.threads << " x " << c.columns;
  }
}

// Workers started and never given a pass end with their object (a window closed before
// its first redraw, a poster refused before its pass), for many passes or for one.
TEST(RowWorkers, StartedWithoutAPassEndWithTheObject) {
  for (const RowWorkers::Passes passes : {RowWorkers::Passes::Many, RowWorkers::Passes::One}) {
    RowWorkers workers(8, passes);
    workers.Start();
  }
}

}  // namespace
}  // namespace mandel
