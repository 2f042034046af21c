// SPDX-License-Identifier: GPL-3.0-or-later
// mandel-render: runs the window's render pass headless and writes the picture as a PNG
// or PPM poster; `mandel-render film` makes a zoom film (film.h), `mandel-render merge`
// joins a poster's parts, `mandel-render find` proves a minibrot's nucleus near a view.
// The options and exit codes: mandel-render --help, mandel-render film --help, ...
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "film_command_line.h"
#include "find_command_line.h"
#include "merge_command_line.h"
#include "part_job.h"
#include "pass_workers.h"
#include "fractal.h"
#include "messages.h"
#include "picture_file.h"
#include "poster_info.h"
#include "poster_options.h"
#include "poster_job.h"
#include "progress_line.h"
#include "render_pass.h"
#include "row_workers.h"
#include "unproven_report.h"
#include "worker_count.h"

namespace {

int PrintInfo(const std::string& path) {
  try {
    std::cout << PosterInfo(ReadViewChunk(path), path);
    return 0;
  } catch (const PictureFileError& error) {
    Say(error.what());
    return 1;
  }
}

std::string Microseconds(ProgressClock::duration d) {
  return std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
}

// The progress line, on a terminal only: scripts that redirect standard error see
// nothing of it.
std::unique_ptr<ProgressLine> TerminalProgress() {
  if (!isatty(STDERR_FILENO)) return nullptr;
  return std::make_unique<ProgressLine>(1, stderr);
}

// A proven pass's own times and rounds, for --timing.
void SayProvenTiming(const mandel::deep::ProvenTally& tally) {
  Say("reference " + Microseconds(tally.referenceTime) + " us");
  Say("rounds " + std::to_string(tally.fastRounds) + " fast, " + std::to_string(tally.ballRounds) + " in balls");
  // What skipping saved: of the pixels the fast path decided, the rounds of their counts
  // iterated, passed by linear steps and cut by interior proofs.
  const std::uint64_t iterated = tally.countsSum - tally.skippedRounds - tally.cutRounds;
  Say("fast path: " + std::to_string(iterated) + " iterated, " + std::to_string(tally.skippedRounds) +
      " skipped, " + std::to_string(tally.cutRounds) + " cut (counts' sum " + std::to_string(tally.countsSum) +
      "); " + std::to_string(tally.trialRounds) + " in interior proofs");
}

std::vector<PicturePixel> Pixels(const std::vector<mandel::deep::UnprovenPixel>& named) {
  std::vector<PicturePixel> pixels;
  for (const mandel::deep::UnprovenPixel& pixel : named) pixels.push_back({pixel.column, pixel.row});
  return pixels;
}

// Part K of N of the poster: its rows' status on stdout, or its fault on stderr.
int RenderPartOf(const PosterOptions& options, unsigned threads) {
  PartOutcome outcome;
  try {
    const std::unique_ptr<mandel::RowWorkers> workers = StartPassWorkers(options.view, threads);
    const std::unique_ptr<ProgressLine> progress = TerminalProgress();
    outcome = RenderPart(
        options.view, options.output, options.part, options.parts,
        [&](const mandel::RenderRequest& samples, const mandel::RowPlan& share, mandel::PixelSurface& surface) {
          return workers ? mandel::DrawPlannedRows(samples, share, surface, *workers)
                         : mandel::DrawPlannedRows(samples, share, surface, 1);
        },
        progress.get(), threads, {}, ProvenMethod{options.reference, nullptr});
  } catch (const PictureFileError& error) {
    Say(error.what());
    return 1;
  }
  const std::string name = "part " + std::to_string(options.part) + " of " + std::to_string(options.parts);
  if (outcome.kept) Say(name + " kept");
  const std::uint64_t unproven = outcome.unproven ? outcome.unproven->Total() : 0;
  if (unproven > 0) Say(name + ": " + UnprovenReport(unproven, outcome.unproven->named, options.view.supersample));
  if (outcome.fault) {
    Say(name + ": " + Describe(*outcome.fault, options.view.supersample) + ": the pass stopped there");
    return 2;
  }
  if (options.timing && !outcome.kept) {
    Say("pass " + Microseconds(outcome.pass.took) + " us");
    if (outcome.tally) SayProvenTiming(*outcome.tally);
  }
  if (options.view.proven) {
    std::cout << mandel::deep::ProvenStatus(outcome.largest, unproven) << '\n';
  } else {
    std::cout << "finished " << mandel::FormatCount(static_cast<std::int32_t>(outcome.largest), 5) << '\n';
  }
  return unproven > 0 ? 3 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "film") return RunFilm(argc - 1, argv + 1);
  if (argc > 1 && std::string_view(argv[1]) == "merge") return RunMerge(argc - 1, argv + 1);
  if (argc > 1 && std::string_view(argv[1]) == "find") return RunFind(argc - 1, argv + 1);
  PosterOptions options;
  if (const std::optional<int> exitCode = ReadCommandLine(argc, argv, options)) return *exitCode;
  if (!options.info.empty()) return PrintInfo(options.info);

  // The proven pass's check by balls is no timing yardstick: it runs on every thread.
  const unsigned threads = options.reference && !options.view.proven ? 1
                           : options.threads == 0 ? mandel::DefaultWorkerCount()
                                                  : options.threads;
  if (options.parts > 0) return RenderPartOf(options, threads);
  PosterOutcome outcome;
  try {
    // Started before the file is set up, so that they are ready when the pass begins.
    const std::unique_ptr<mandel::RowWorkers> workers = StartPassWorkers(options.view, threads);
    const std::unique_ptr<ProgressLine> progress = TerminalProgress();
    outcome = RenderPoster(
        options.view, options.output, options.format,
        [&](const mandel::RenderRequest& request, mandel::PixelSurface& surface) {
          if (options.reference) return mandel::DrawMandelReference(request, surface);
          return workers ? mandel::DrawMandel(request, surface, *workers)
                         : mandel::DrawMandel(request, surface, 1);
        },
        progress.get(), "", threads, {}, ProvenMethod{options.reference, nullptr});
  } catch (const PictureFileError& error) {
    Say(error.what());
    return 1;
  }
  const PassOutcome& pass = outcome.pass;
  const std::uint64_t unproven = outcome.tally ? outcome.tally->unproven : 0;
  if (pass.fault) Say(Describe(*pass.fault, options.view.supersample) + ": the pass stopped there");
  if (unproven > 0) Say(UnprovenReport(unproven, Pixels(outcome.tally->named), options.view.supersample));
  if (options.timing) {
    Say("pass " + Microseconds(pass.took) + " us");
    if (outcome.tally) SayProvenTiming(*outcome.tally);
    if (!options.output.empty()) Say("write " + Microseconds(outcome.finishing) + " us");
  }
  if (pass.status) std::cout << *pass.status << '\n';
  return pass.fault ? 2 : unproven > 0 ? 3 : 0;
}
