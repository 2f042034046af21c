// SPDX-License-Identifier: GPL-3.0-or-later
#include "film.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "film_frames.h"
#include "film_options.h"
#include "film_video.h"
#include "messages.h"
#include "picture_file.h"
#include "poster_command.h"
#include "poster_job.h"
#include "poster_shape.h"
#include "progress_line.h"
#include "proven_command.h"
#include "render_pass.h"
#include "row_workers.h"
#include "unproven_report.h"
#include "worker_count.h"

namespace {

// A frame of the run whose pass ended in a fault, rendered now or kept.
struct FaultedFrame {
  std::int32_t index;
  PassFault fault;
};

// A frame of a proven film with pixels (samples) whose counts are not proven, rendered now
// (with the first of them named) or kept.
struct UnprovenFrame {
  std::int32_t index;
  std::uint64_t unproven;
  std::vector<PicturePixel> named;
  bool kept;
};

// The folder, made with any missing parents; false after a message when it cannot be.
bool MakeFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!error && std::filesystem::is_directory(folder, error)) return true;
  Say(folder + ": " + (error ? error.message() : std::string("not a folder")));
  return false;
}

std::string Seconds(ProgressClock::duration d) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", std::chrono::duration<double>(d).count());
  return text;
}

std::string Microseconds(ProgressClock::duration d) {
  return std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
}

// The frames of a run: those to render, and the faulted ones and those with unproven
// pixels (kept, then rendered).
struct RunFrames {
  std::vector<std::int32_t> toRender;
  std::vector<FaultedFrame> faulted;
  std::vector<UnprovenFrame> unproven;
};

// What the run's passes took, for --timing.
struct RunTimes {
  ProgressClock::duration reference{}, passes{};
  std::uint64_t fastRounds = 0, ballRounds = 0;
};

// Sorts the run's frames into those kept from an earlier run and those to render.
RunFrames SortOutKept(const FilmOptions& film, const std::vector<std::int32_t>& run,
                      const std::string& fingerprint) {
  RunFrames frames;
  for (const std::int32_t i : run) {
    const std::optional<KeptFrame> kept =
        FindKeptFrame(FramePath(film.folder, i), FrameView(film, i, fingerprint));
    if (!kept) {
      frames.toRender.push_back(i);
      continue;
    }
    if (kept->fault) frames.faulted.push_back({i, *kept->fault});
    if (kept->unproven > 0) frames.unproven.push_back({i, kept->unproven, {}, true});
  }
  return frames;
}

// The reference orbit that every frame of a proven film shares: at the end view's
// reference point (of its sample view where the frames are supersampled), for the film's
// largest depth (that of one of its ends) and for offsets down to the end's (sample)
// pixel size.
std::shared_ptr<const mandel::deep::ReferenceOrbit> SharedOrbit(const FilmOptions& film,
                                                                const std::string& fingerprint,
                                                                ProgressLine* progress) {
  const mandel::deep::ProvenView end = SampleViewOf(FrameView(film, film.frames - 1, fingerprint));
  const std::uint32_t depth = std::max(film.proven->start.depth, film.proven->end.depth);
  std::function<void(std::uint64_t, std::uint64_t)> told;
  if (progress) {
    told = [progress](std::uint64_t done, std::uint64_t total) { progress->Reference(done, total); };
  }
  return mandel::deep::ReferenceOrbitAt(end, depth, end.pixelSize, told);
}

// Renders the frames to render, one pass after another (a shallow film's on the same row
// workers, a proven film's on its shared orbit, computed first), with the progress line
// on a terminal. Throws PictureFileError.
void RenderFrames(const FilmOptions& film, const std::string& fingerprint, bool terminal,
                  RunFrames& frames, RunTimes& times) {
  const std::vector<std::int32_t>& toRender = frames.toRender;
  if (toRender.empty()) return;
  const unsigned cpus = film.threads == 0 ? mandel::DefaultWorkerCount() : film.threads;
  const unsigned threads =
      film.proven ? cpus
                  : mandel::ThreadsWithinScratch(cpus, std::int64_t{film.supersample} *
                                                           (std::int64_t{film.look.Area.Width} + 1));
  std::unique_ptr<mandel::RowWorkers> workers;
  if (threads > 1 && !film.proven) {
    workers = std::make_unique<mandel::RowWorkers>(threads);
    // While the first frame's file is set up.
    workers->Start();
  }
  std::unique_ptr<ProgressLine> progress;
  if (terminal) {
    progress = std::make_unique<ProgressLine>(static_cast<std::int32_t>(toRender.size()), stderr);
  }
  ProvenMethod method;
  if (film.proven) {
    const ProgressClock::time_point start = ProgressClock::now();
    method.orbit = SharedOrbit(film, fingerprint, progress.get());
    times.reference = ProgressClock::now() - start;
  }
  for (std::size_t n = 0; n < toRender.size(); ++n) {
    const std::int32_t i = toRender[n];
    const std::string label = "frame " + std::to_string(i) + " (" + std::to_string(n + 1) +
                              " of " + std::to_string(toRender.size()) + "), ";
    const PosterOutcome outcome = RenderPoster(
        FrameView(film, i, fingerprint), FramePath(film.folder, i), PictureFormat::Png,
        [&](const mandel::RenderRequest& request, mandel::PixelSurface& surface) {
          return workers ? mandel::DrawMandel(request, surface, *workers)
                         : mandel::DrawMandel(request, surface, 1);
        },
        progress.get(), label, film.proven || workers ? threads : 1, {}, method);
    times.passes += outcome.pass.took;
    if (outcome.pass.fault) frames.faulted.push_back({i, *outcome.pass.fault});
    if (const std::optional<mandel::deep::ProvenTally>& tally = outcome.tally) {
      times.fastRounds += tally->fastRounds;
      times.ballRounds += tally->ballRounds;
      if (tally->unproven > 0) {
        std::vector<PicturePixel> named;
        for (const mandel::deep::UnprovenPixel& p : tally->named) named.push_back({p.column, p.row});
        frames.unproven.push_back({i, tally->unproven, std::move(named), false});
      }
    }
  }
}

// "1 unproven pixel", "5 unproven samples".
std::string UnprovenCount(std::uint64_t count, std::int32_t supersample) {
  return std::to_string(count) + (supersample > 1 ? " unproven sample" : " unproven pixel") +
         (count == 1 ? "" : "s");
}

// Every faulted frame and every frame with unproven pixels (and how many in all), and on a
// terminal the summary of the run.
void Report(const FilmOptions& film, std::size_t runSize, RunFrames& frames, bool terminal,
            ProgressClock::duration took) {
  const auto byIndex = [](const auto& a, const auto& b) { return a.index < b.index; };
  std::sort(frames.faulted.begin(), frames.faulted.end(), byIndex);
  std::sort(frames.unproven.begin(), frames.unproven.end(), byIndex);
  for (const FaultedFrame& f : frames.faulted) {
    Say(FramePath(film.folder, f.index) + ": " + Describe(f.fault, film.supersample) +
        ": the pass stopped there; the partial picture is kept");
  }
  std::uint64_t unproven = 0;
  for (const UnprovenFrame& f : frames.unproven) {
    unproven += f.unproven;
    Say(FramePath(film.folder, f.index) + ": " +
        (f.kept ? UnprovenCount(f.unproven, film.supersample) + " (kept from an earlier run)"
                : UnprovenReport(f.unproven, f.named, film.supersample)));
  }
  if (unproven > 0) {
    Say(UnprovenCount(unproven, film.supersample) + " in " + std::to_string(frames.unproven.size()) + " of the " +
        std::to_string(runSize) + " frames of the run, whose counts are not proven");
  }
  if (!terminal) return;
  const std::size_t rendered = frames.toRender.size();
  std::string summary = std::to_string(runSize) + " frames: " + std::to_string(rendered) +
                        " rendered, " + std::to_string(runSize - rendered) + " kept, " +
                        std::to_string(frames.faulted.size()) + " with a fault";
  if (film.proven) summary += ", " + std::to_string(frames.unproven.size()) + " with unproven pixels";
  summary += "; " + ShownDuration(took) + " in all";
  if (rendered > 0) {
    summary += ", " + Seconds(took / static_cast<std::int64_t>(rendered)) + " per rendered frame";
  }
  Say(summary);
}

// The run's times, for --timing: the reference orbit's, the frames' passes in all, the
// rounds of a proven film's fast path and balls.
void SayTimes(const FilmOptions& film, const RunTimes& times) {
  if (film.proven) Say("reference " + Microseconds(times.reference) + " us");
  Say("pass " + Microseconds(times.passes) + " us");
  if (film.proven) {
    Say("rounds " + std::to_string(times.fastRounds) + " fast, " + std::to_string(times.ballRounds) + " in balls");
  }
}

}  // namespace

int MakeFilm(const FilmOptions& film) {
  const std::string fingerprint = FilmFingerprint(film);
  const std::vector<std::int32_t> run = FramesOfRun(film);
  if (film.list) {
    for (const std::int32_t i : run) {
      const PosterView view = FrameView(film, i, fingerprint);
      const std::string pixels = PixelOptions(view.supersample, view.bitDepth, view.counts);
      const std::string path = FramePath(film.folder, i);
      if (const std::optional<ProvenNumbers>& n = view.proven) {
        const mandel::RenderRequest& r = view.request;
        std::cout << ProvenPosterCommand(n->centerX, n->centerY, n->pixelSize, r.Area.Width, r.Area.Height,
                                         n->depth, r.Colours, path, pixels);
      } else {
        std::cout << PosterCommand(view.request, path, pixels);
      }
      std::cout << '\n';
    }
    return 0;
  }
  if (!MakeFolder(film.folder)) return 1;
  const bool terminal = isatty(STDERR_FILENO);
  RunFrames frames = SortOutKept(film, run, fingerprint);
  if (terminal && frames.toRender.size() < run.size()) {
    Say("kept " + std::to_string(run.size() - frames.toRender.size()) + " of " +
        std::to_string(run.size()) + " frames");
  }
  try {
    const ProgressClock::time_point start = ProgressClock::now();
    RunTimes times;
    RenderFrames(film, fingerprint, terminal, frames, times);
    Report(film, run.size(), frames, terminal, ProgressClock::now() - start);
    if (film.timing && !frames.toRender.empty()) SayTimes(film, times);
    if (!film.video.empty()) EncodeVideo(film.folder, film.frames, film.fps, film.video);
  } catch (const PictureFileError& error) {
    Say(error.what());
    return 1;
  } catch (const ViewChunkError& error) {
    Say(std::string("a frame's view cannot be written into its poster: ") + error.what());
    return 1;
  } catch (const VideoError& error) {
    Say(film.video + ": " + error.what());
    return 1;
  }
  return !frames.faulted.empty() ? 2 : !frames.unproven.empty() ? 3 : 0;
}
