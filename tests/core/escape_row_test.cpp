// SPDX-License-Identifier: GPL-3.0-or-later
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "fractal.h"
#include "render_pass.h"
#include "x87_status.h"

namespace mandel {
namespace {

// Counts beyond the row must stay as they were.
constexpr std::uint16_t kUntouched = 0xBEEF;

// Runs the row kernel on `cr` (with one guard count past its end) and checks every count
// against the plain loop.
void ExpectRowMatchesReference(const std::vector<long double>& cr, long double ci,
                               std::initializer_list<std::uint16_t> depths) {
  for (const std::uint16_t depth : depths) {
    std::vector<std::uint16_t> counts(cr.size() + 1, kUntouched);
    EscapeCountRow(cr, ci, depth, counts);
    for (std::size_t k = 0; k < cr.size(); ++k) {
      ASSERT_EQ(counts[k], EscapeCountReference(cr[k], ci, depth))
          << "pixel " << k << " of " << cr.size() << ": " << std::hexfloat << cr[k] << " + "
          << ci << "i, depth " << std::dec << depth;
    }
    ASSERT_EQ(counts[cr.size()], kUntouched) << "written past the row, depth " << depth;
  }
}

// Orbits of every kind, each ending in a known way: escaping at the first point (3), the
// fifth (0.5) or late (-0.75 + 0.001i: 3143 points), never (0, -1, 0.25), or cycling.
constexpr long double kEscapesAtOnce = 3;
constexpr long double kEscapesAtFive = 0.5L;

TEST(EscapeCountRow, PairsOfOrbitsEndingInAnyOrder) {
  struct Case {
    const char* what;
    std::vector<long double> cr;
    long double ci;
  };
  const Case kCases[] = {
      {"one pixel", {kEscapesAtFive}, 0},
      {"two pixels", {kEscapesAtFive, -1}, 0},
      // The first slot ends at once and the other runs to the depth alone; then the other
      // way round.
      {"first ends at once", {kEscapesAtOnce, 0}, 0},
      {"second ends at once", {0, kEscapesAtOnce}, 0},
      {"first ends at once, pixels left", {kEscapesAtOnce, 0, kEscapesAtOnce, 0.25L, 0}, 0},
      // Both orbits end in the same round: with no pixel left, with one, with many.
      {"same round, none left", {kEscapesAtFive, kEscapesAtFive}, 0},
      {"same round, one left", {kEscapesAtFive, kEscapesAtFive, kEscapesAtFive}, 0},
      {"same round throughout", std::vector<long double>(9, kEscapesAtFive), 0},
      {"same late round", {-0.75L, -0.75L, -0.75L, -0.75L}, 0.001L},
      // A long orbit in one slot while the other slot takes pixel after pixel.
      {"long beside short ones",
       {-0.75L, 1, 1, 1, kEscapesAtOnce, 1, 1, 1, kEscapesAtOnce, 1, 1, 1, kEscapesAtFive}, 0.001L},
      // Interior points whose cycles, of periods 1 to 5 and some slowly entered, end their
      // orbits in different windows (in the main cardioid and the period-2 bulb by their
      // certificates, elsewhere by the exact cycle test), between escaping ones.
      {"cycles of every period",
       {0, kEscapesAtOnce, -1, -1.7548776662466927600L, -1.3107026413368328L,
        -1.9407998065294848L, 0.2499L, -0.7499L, kEscapesAtFive, -1.25L, 0.25L},
       0},
      {"cycles off the axis",
       {-0.12256116687665361L, -0.1L, -0.15652016683375508L, 0.37951590697769L, 0, 0.3L},
       0.74486176661974423L},
      // -1 + i gives -1 - i: diff 0 both times, twoZrZi -2 and 2; the third point escapes.
      {"diff repeats, twoZrZi does not", {-1, kEscapesAtOnce, -1, -1, 0}, 1},
      // Zeros of either sign, and points whose squares underflow to zero: z2 = c.
      {"signed zeros", {-0.0L, 0.0L, -0.0L, -1.0L, -2.0L, -0.75L}, -0.0L},
      {"subnormal",
       {LDBL_TRUE_MIN, -LDBL_TRUE_MIN, 0x1p-16000L, -0x1p-8000L, 0x1p-3000L}, LDBL_TRUE_MIN},
      {"subnormal ci", {-0.75L, 0.25L, -1.0L, 0.5L}, -0x1p-16400L},
      // Squares beyond the extended range: the first test ends the orbit.
      {"huge", {1e4000L, -1e4000L, 0, LDBL_MAX, -LDBL_MAX, 1e300L, kEscapesAtFive}, 0},
      {"huge ci", {0, -0.75L, 1e4000L}, -1e4000L},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ExpectRowMatchesReference(c.cr, c.ci, {0, 1, 2, 3, 5, 6, 1024, 65535});
  }
}

TEST(EscapeCountRow, EmptyRowWritesNothing) {
  std::uint16_t count = kUntouched;
  EscapeCountRow({}, 0, 1024, std::span<std::uint16_t>(&count, 1));
  EXPECT_EQ(count, kUntouched);
}

// Rows as the render pass forms them, in each precision: the formats round neighbouring
// columns to runs of equal coordinates, the wider ones not. Views deep at the boundary,
// and over the main cardioid, the period-2 bulb and the neck between them, where interior
// certificates stop most orbits.
TEST(EscapeCountRow, RowsOfEveryPrecision) {
  struct View {
    double centerX, centerY, pixelSize;
    std::initializer_list<std::int32_t> rows;
    std::initializer_list<std::uint16_t> depths;
  };
  const View kViews[] = {
      {-0.7436438870371587, 0.1318259042053988, 1e-9, {0, 17, 40}, {256, 4096}},
      {-0.75, 0.02, 2e-3, {0, 10, 20, 39}, {4096, 65535}},
  };
  for (const View& view : kViews) {
    for (const PrecisionMode mode :
         {PrecisionMode::Single, PrecisionMode::Real48, PrecisionMode::Double,
          PrecisionMode::Extended}) {
      SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(mode) << ", centre "
                                        << view.centerX << " + " << view.centerY << "i");
      const RenderRequest request{view.centerX, view.centerY, view.pixelSize, 4096,
                                  ColourParams{-4, -4, 4, 1, 1, 1, 255, 255, 0}, mode,
                                  AreaGeometry{0, 0, 120, 40}};
      const ColumnCoords columns = FormColumns(request);
      ASSERT_FALSE(columns.Fault);
      for (const std::int32_t row : view.rows) {
        const long double ci =
            SampleCoord(request.CenterY, row - 20.0L, request.PixelSize, request.Mode);
        ExpectRowMatchesReference(columns.X, ci, view.depths);
      }
    }
  }
}

// Rows of seeded points near the boundary, where orbits escape late or settle slowly and
// every rounding shows, at several depths, in rows of every short length.
TEST(EscapeCountRow, SeededRowsNearTheBoundary) {
  std::mt19937_64 random(20250611);
  // All 64 significand bits in play, not only a double's 53.
  const auto uniform = [&](long double low, long double high) {
    return low + (high - low) * (static_cast<long double>(random()) * 0x1p-64L);
  };
  int points = 0;
  while (points < 4000) {
    // A centre on the main cardioid's edge (c = w/2 - w^2/4, |w| = 1) or the period-2
    // disc's (c = -1 + w/4), and the row's points scattered a little in and out.
    const long double angle = uniform(0, 6.283185307179586476925L);
    const long double wr = std::cos(angle);
    const long double wi = std::sin(angle);
    const bool cardioid = random() % 2 == 0;
    const long double centreR = cardioid ? wr / 2 - (wr * wr - wi * wi) / 4 : -1 + wr / 4;
    const long double centreI = cardioid ? wi / 2 - wr * wi / 2 : wi / 4;
    const long double spread = std::ldexp(1.0L, -static_cast<int>(6 + random() % 30));
    std::vector<long double> cr(1 + random() % 24);
    for (long double& x : cr) x = centreR + uniform(-spread, spread);
    const long double ci = centreI + uniform(-spread, spread);
    SCOPED_TRACE(points);
    if (points % 16 == 0) {
      ExpectRowMatchesReference(cr, ci, {65535});
    } else {
      ExpectRowMatchesReference(cr, ci, {2, 64, 1024, 4096});
    }
    points += static_cast<int>(cr.size());
  }
}

// Every way out of the loop (escape, depth, cycle, interior certificate; with pixels left
// or none, in either slot) must leave the x87 stack as it found it.
TEST(EscapeCountRow, LeavesTheX87StackAsItFoundIt) {
  const std::vector<long double> kRows[] = {
      {}, {0.5L}, {kEscapesAtOnce, 0}, {0, kEscapesAtOnce}, {kEscapesAtFive, kEscapesAtFive},
      {-0.1L, -1, 0.25L, kEscapesAtOnce, kEscapesAtFive, -0.75L, 0, 0, 0},
      {-1.7548776662466927600L, kEscapesAtFive, -1.7548776662466927600L, -1.1L, -0.1L},
  };
  const std::uint16_t status = X87StatusAfter([&] {
    for (const std::vector<long double>& cr : kRows) {
      for (const std::uint16_t depth : {0, 2, 18, 300, 65535}) {
        std::vector<std::uint16_t> counts(cr.size());
        EscapeCountRow(cr, 0.001L, depth, counts);
      }
    }
  });
  EXPECT_EQ(status & kX87StackFault, 0) << std::hex << "x87 status word " << status;
}

}  // namespace
}  // namespace mandel
