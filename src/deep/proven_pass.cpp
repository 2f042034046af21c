// SPDX-License-Identifier: GPL-3.0-or-later
#include "proven_pass.h"

#include <algorithm>
#include <optional>

#include "ball_count.h"
#include "linear_steps.h"
#include "fault.h"
#include "ordered_rows.h"
#include "perturbation.h"
#include "real_segment.h"
#include "worker_count.h"

namespace mandel::deep {
namespace {

// Draws a deep view: DrawProven prepares what the rows share, workers fill one ComputedRow each
// through ComputeRow, and the calling thread passes the rows in plan order to the Committer, which
// colours, paints and tallies them. A pixel's count comes from the real segment test, else from
// the fast path, else from balls, and a count that no method proves is listed as unproven. The
// workers only read PassData, while the surface, the tally and the colour table are used by the
// committing thread alone.
struct ComputedRow {
  std::int32_t row = 0;
  std::vector<std::uint32_t> counts;
  std::vector<std::int32_t> unproven;  // columns, increasing
  // Scratch kept from row to row: the columns on the real segment, the others' dc and their
  // fast counts.
  std::vector<char> inSet;
  std::vector<PixelOffset> offsets;
  // columns[i] is the picture column of offsets[i] and found[i]. With columns 0 and 1 of five in
  // the set, columns is {2, 3, 4} and found[0] belongs to fast[2].
  std::vector<std::size_t> columns;
  std::vector<FastCount> found, fast;
  // Kept per row and added to the ProvenTally at commit, so the workers share no counters.
  std::uint64_t fastPixels = 0, ballPixels = 0, fastRounds = 0, ballRounds = 0;
  std::uint64_t skippedRounds = 0, cutRounds = 0, trialRounds = 0, countsSum = 0;
};

// What every row of the pass reads.
struct PassData {
  // The view, orbit and steps are borrowed: they must outlive the workers that read them.
  const ProvenView& view;
  const ReferenceOrbit& orbit;
  bool reference;
  std::uint32_t unprovenAbove;  // the test hook of ProvenSettings
  const LinearSteps* steps;  // null: no skipping
  std::int64_t ballPrecision;
  // One entry per column, W + 1 in all; left empty in a reference pass, which does not read it.
  std::vector<RoundedReal> columnOffsets;  // SampleX(c) - C
};

// Fills `out` for one row, resetting what the buffers held from an earlier one. When cancelled it
// returns early and leaves the row partly filled.
void ComputeRow(const PassData& pass, std::int32_t row, ComputedRow& out,
                const std::atomic<bool>& cancelled) {
  const ProvenView& view = pass.view;
  out.row = row;
  out.counts.assign(static_cast<std::size_t>(view.width) + 1, 0);
  out.unproven.clear();
  out.fastPixels = out.ballPixels = out.fastRounds = out.ballRounds = 0;
  out.skippedRounds = out.cutRounds = out.trialRounds = out.countsSum = 0;
  const Rational y = SampleY(view, row);
  const auto columns = static_cast<std::size_t>(view.width) + 1;
  out.fast.assign(columns, FastCount{});
  // On the real axis the points from -2 to 1/4 are in the set, exactly (real_segment.h).
  out.inSet.assign(columns, 0);
  if (y.IsZero()) {
    for (std::size_t c = 0; c < columns; ++c) {
      out.inSet[c] = OnTheRealSegment(SampleX(view, static_cast<std::int32_t>(c)), y) ? 1 : 0;
    }
  }
  if (!pass.reference) {
    // Subtracted exactly and only then rounded: in a deep view the two agree in their leading
    // digits, and rounding each first would lose the difference.
    const RoundedReal dy = NearestFloatExp(y - pass.orbit.Im());
    out.offsets.clear();
    out.columns.clear();
    for (std::size_t c = 0; c < columns; ++c) {
      if (out.inSet[c] != 0) continue;
      out.offsets.push_back(OffsetOf(pass.columnOffsets[c], dy));
      out.columns.push_back(c);
    }
    out.found.assign(out.offsets.size(), FastCount{});
    // In pieces, so that a cancelled pass stops soon.
    constexpr std::size_t kPiece = 64;
    // 200 offsets go as pieces of 64, 64, 64 and 8, with the flag read before each.
    for (std::size_t i = 0; i < out.offsets.size(); i += kPiece) {
      if (cancelled) return;
      PerturbedCounts(pass.orbit, &out.offsets[i], std::min(kPiece, out.offsets.size() - i), view.depth,
                      &out.found[i], pass.steps);
    }
    // A step's remainder leaves a pixel a little less room: where that left one undecided,
    // its rounds iterated one by one may still decide it, at a hundredth of what balls
    // cost. The rounds of both runs are the fast path's.
    if (pass.steps != nullptr) {
      for (std::size_t i = 0; i < out.found.size(); ++i) {
        if (out.found[i].decided) continue;
        if (cancelled) return;
        // Only the rounds and trial rounds of the first run are carried over; skipped and cut
        // rounds are tallied for decided pixels, and that run decided nothing.
        const FastCount first = out.found[i];
        out.found[i] = PerturbedCount(pass.orbit, out.offsets[i], view.depth);
        out.found[i].rounds += first.rounds;
        out.found[i].trialRounds += first.trialRounds;
      }
    }
    for (std::size_t i = 0; i < out.columns.size(); ++i) out.fast[out.columns[i]] = out.found[i];
  }
  for (std::int32_t c = 0; c <= view.width; ++c) {
    if (cancelled) return;
    if (out.inSet[static_cast<std::size_t>(c)] != 0) {
      // A point of the set never escapes, so its count is the full depth, with 0 acting as 1. Such
      // a column enters neither the pixel tallies nor the unprovenAbove hook.
      out.counts[static_cast<std::size_t>(c)] = std::max<std::uint32_t>(view.depth, 1);
      continue;
    }
    std::uint32_t count = 0;
    bool proven = false;
    if (!pass.reference) {
      const FastCount& fast = out.fast[static_cast<std::size_t>(c)];
      ++out.fastPixels;
      out.fastRounds += fast.rounds;
      out.trialRounds += fast.trialRounds;
      if (fast.decided) {
        out.skippedRounds += fast.skipped;
        out.cutRounds += fast.cut;
        out.countsSum += fast.count;
      }
      proven = fast.decided;
      count = fast.count;
    }
    // A reference pass always comes here, since `proven` is then still false.
    if (!proven) {
      const BallCount ball = CountInBalls(SampleX(view, c), y, view.depth, pass.ballPrecision);
      ++out.ballPixels;
      out.ballRounds += ball.rounds;
      proven = ball.proven;
      count = ball.count;
      if (!proven) out.unproven.push_back(c);
    }
    // Excludes the push above, which needs an unproven count, so a column is listed at most once
    // and the list stays increasing, as Tally requires.
    if (proven && pass.unprovenAbove > 0 && count > pass.unprovenAbove) out.unproven.push_back(c);
    out.counts[static_cast<std::size_t>(c)] = count;
  }
}

// The colours of counts, each formed once (where the depth allows a table) and faulting
// at every lookup of a count whose colour faults, as the shallow pass's table does.
class Colours {
 public:
  explicit Colours(const ProvenView& view) : depth_(std::max<std::uint32_t>(view.depth, 1)), params_(view.colours) {
    // Counts from 0 to the depth need depth + 1 entries, at most 65536. For a greater depth the
    // table stays empty, which makes operator() form the colour at each call.
    if (depth_ <= 65535) table_.assign(depth_ + 1, kNotFormed);
  }
  std::uint32_t operator()(std::uint32_t n) {
    if (table_.empty()) return CountToColor32(n, depth_, params_);
    std::uint32_t& colour = table_[n];
    // If this throws, the entry is still kNotFormed, so the next lookup of the same count tries
    // again and faults again.
    if (colour == kNotFormed) colour = CountToColor32(n, depth_, params_);
    return colour;
  }

 private:
  // A real colour equal to this value would only be formed anew at each lookup; the result is the
  // same.
  static constexpr std::uint32_t kNotFormed = 0xFFFFFFFF;
  const std::uint32_t depth_;
  const ColourParams params_;
  std::vector<std::uint32_t> table_;
};

// Commit is to be called once per computed row, in plan order: the first named unproven pixels and
// the pixels painted before a fault depend on that order.
class Committer {
 public:
  Committer(const ProvenView& view, const RowPlan& plan, PixelSurface& surface,
            const ProvenSettings& settings, ProvenTally& tally)
      : view_(view), plan_(plan), surface_(surface), settings_(settings), tally_(tally), colours_(view) {}

  void Commit(const ComputedRow& row) {
    const std::optional<std::int32_t> mirror = plan_.Mirror(row.row);
    const auto columns = static_cast<std::int32_t>(row.counts.size());
    colour_.resize(row.counts.size());
    // Paints the first `count` columns of the row, and of its mirror row if it has one, from
    // colours already in colour_.
    const auto paint = [&](std::int32_t count) {
      // Up to this depth a count fits the 16 bits of narrow_; for deeper views no counts are
      // handed to the surface.
      if (view_.depth <= 65535) {
        narrow_.assign(row.counts.begin(), row.counts.begin() + count);
        surface_.SetCounts(0, row.row, mirror.value_or(row.row), narrow_.data(), count);
      }
      if (mirror) {
        surface_.SetMirroredPixels(0, row.row, *mirror, colour_.data(), count);
      } else {
        surface_.SetPixels(0, row.row, colour_.data(), count);
      }
    };
    // Declared outside the try, so that the handler knows which column faulted.
    std::int32_t c = 0;
    try {
      for (; c < columns; ++c) {
        const std::uint32_t n = row.counts[static_cast<std::size_t>(c)];
        tally_.largest = std::max(tally_.largest, n);
        colour_[static_cast<std::size_t>(c)] = colours_(n);
      }
    } catch (const ArithmeticFault&) {
      // A fault at column 3 paints columns 0, 1 and 2, tallies the row, and passes the fault on
      // without RowPainted.
      paint(c);
      Tally(row, mirror, c);
      throw;
    }
    paint(columns);
    Tally(row, mirror, columns);
    surface_.RowPainted();
  }

 private:
  bool Counted(std::int32_t r) const { return !settings_.counted || settings_.counted(r); }

  // The row's unproven pixels among its first `columns`, and their mirror pixels.
  void Tally(const ComputedRow& row, const std::optional<std::int32_t>& mirror, std::int32_t columns) {
    // The work of the whole row is added even after a fault partway; only the unproven pixels are
    // limited to the painted columns.
    tally_.fastPixels += row.fastPixels;
    tally_.ballPixels += row.ballPixels;
    tally_.fastRounds += row.fastRounds;
    tally_.ballRounds += row.ballRounds;
    tally_.skippedRounds += row.skippedRounds;
    tally_.cutRounds += row.cutRounds;
    tally_.trialRounds += row.trialRounds;
    tally_.countsSum += row.countsSum;
    for (const std::int32_t c : row.unproven) {
      // Right only because the columns are increasing: all later ones lie beyond the painted part
      // too.
      if (c >= columns) break;
      if (Counted(row.row)) Name({c, row.row});
      // A row that is its own mirror is counted once. The two rows of a pair are asked about
      // separately, since a part may count just one of them.
      if (mirror && *mirror != row.row && Counted(*mirror)) Name({c, *mirror});
    }
  }
  void Name(const UnprovenPixel& pixel) {
    // The total goes on rising after the list of names is full.
    ++tally_.unproven;
    if (tally_.named.size() < kNamedUnproven) tally_.named.push_back(pixel);
  }

  const ProvenView& view_;
  const RowPlan& plan_;
  PixelSurface& surface_;
  const ProvenSettings& settings_;
  ProvenTally& tally_;
  Colours colours_;
  std::vector<std::uint32_t> colour_;
  std::vector<std::uint16_t> narrow_;
};

std::uint32_t OrbitRounds(std::uint32_t depth) { return std::max<std::uint32_t>(depth, 2); }

// At or above |dc| = |c - C| for every sample point of the view: from the largest column
// offset and the largest row offset (those of rows 0 and H).
FloatExp DcRadius(const ProvenView& view, const ReferenceOrbit& orbit, const std::vector<RoundedReal>& columns) {
  FloatExp dx, dy;
  for (const RoundedReal& x : columns) dx = Larger(dx, Abs(x.value));
  // The row offset is linear in the row, so its magnitude is greatest at one of the two ends.
  for (const std::int32_t row : {0, view.height}) {
    dy = Larger(dy, Abs(NearestFloatExp(SampleY(view, row) - orbit.Im()).value));
  }
  return DcRadiusOf(dx, dy);
}

}  // namespace

// The point comes from `view`, but the rounds and scale come from the caller, so one orbit can
// serve frames of other depths and sizes.
std::shared_ptr<const ReferenceOrbit> ReferenceOrbitAt(
    const ProvenView& view, std::uint32_t depth, const Rational& scale,
    const std::function<void(std::uint64_t, std::uint64_t)>& progress) {
  const ReferencePointChoice point = ReferencePointOf(view);
  return std::make_shared<const ReferenceOrbit>(
      ReferenceOrbit::Compute(point.re, point.im, OrbitRounds(depth), scale, progress));
}

std::shared_ptr<const ReferenceOrbit> ReferenceOrbitFor(
    const ProvenView& view, const std::function<void(std::uint64_t, std::uint64_t)>& progress) {
  return ReferenceOrbitAt(view, view.depth, view.pixelSize, progress);
}

std::string DrawProven(const ProvenView& view, PixelSurface& surface, const ProvenSettings& settings,
                       ProvenTally& tally) {
  const RowPlan plan = settings.share ? *settings.share : PlanProvenRows(view);
  std::shared_ptr<const ReferenceOrbit> orbit = settings.orbit;
  // An orbit given in the settings is used as it is, and referenceTime is then left untouched.
  if (!orbit && !settings.reference) {
    const auto start = std::chrono::steady_clock::now();
    orbit = ReferenceOrbitFor(view, settings.referenceProgress);
    tally.referenceTime = std::chrono::steady_clock::now() - start;
  }
  // The brute-force pass needs no orbit; its rows still read one, of a single point.
  static const ReferenceOrbit kNone;
  PassData pass{view, orbit ? *orbit : kNone, settings.reference, settings.unprovenAbove, nullptr,
                BallBasePrecision(view.pixelSize, view.depth), {}};
  std::optional<LinearSteps> steps;
  if (!settings.reference) {
    pass.columnOffsets.reserve(static_cast<std::size_t>(view.width) + 1);
    // Exact, and formed once: adding (c - W/2) p gives SampleX(c) - Re. For W = 4 the factors of p
    // run from -2 to 2.
    const Rational shift = view.centerX - orbit->Re();
    const Rational half(1, 2);
    for (std::int32_t c = 0; c <= view.width; ++c) {
      const Rational x = shift + (Rational(c) - Rational(view.width) * half) * view.pixelSize;
      pass.columnOffsets.push_back(NearestFloatExp(x));
    }
    if (settings.skipping) {
      // Must follow the loop above, as the radius is taken from the finished column offsets. It
      // covers the whole picture, even where only a share of the rows is computed.
      steps.emplace(*orbit, DcRadius(view, *orbit, pass.columnOffsets));
      pass.steps = &*steps;
    }
  }
  unsigned threads = settings.threads == 0 ? DefaultWorkerCount() : settings.threads;
  // No more threads than rows: 8 threads for 3 rows become 3. The inner max keeps one thread for
  // an empty plan.
  threads = std::min<unsigned>(threads, static_cast<unsigned>(std::max(plan.Count, 1)));
  Committer committer(view, plan, surface, settings, tally);
  // Declared after all that its callback reads, so it is destroyed first, also when Commit throws.
  OrderedRows<ComputedRow> rows(threads, plan.Count,
                                [&](std::int32_t i, ComputedRow& out, const std::atomic<bool>& cancelled) {
                                  ComputeRow(pass, plan.Row(i), out, cancelled);
                                });
  for (std::int32_t i = 0; i < plan.Count; ++i) {
    committer.Commit(rows.Take(i));
    // Only after Commit, which reads the row's buffers by reference.
    rows.Release(i);
  }
  return ProvenStatus(std::max<std::uint32_t>(tally.largest, 0), tally.unproven);
}

std::string ProvenStatus(std::uint32_t largest, std::uint64_t unproven) {
  std::string status = "finished " + FormatCount(static_cast<std::int32_t>(largest), 5);
  if (unproven > 0) status += " (" + std::to_string(unproven) + " unproven)";
  return status;
}

}  // namespace mandel::deep
