// SPDX-License-Identifier: GPL-3.0-or-later
#include "film.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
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
#include "progress_line.h"
#include "render_pass.h"
#include "row_workers.h"
#include "worker_count.h"

namespace {

// A frame of the run whose pass ended in a fault, rendered now or kept.
struct FaultedFrame {
  std::int32_t index;
  PassFault fault;
};

// The folder, made with any missing parents; false after a message when it cannot be.
bool MakeFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!error && std::filesystem::is_directory(folder, error)) return true;
  Say(folder + ": " + (error ? error.message() : std::string("not a folder")));
  return false;
}

// Renders frame `index` into its file, with the workers kept from frame to frame
// (`threads` of them; none for one thread). Returns the fault its pass ended in, if any.
// Throws PictureFileError.
std::optional<PassFault> RenderFrame(const PosterView& view,
                                     const std::string& path, mandel::RowWorkers* workers,
                                     unsigned threads, ProgressLine* progress,
                                     const std::string& label) {
  return RenderPoster(
             view, path, PictureFormat::Png,
             [&](const mandel::RenderRequest& request, mandel::PixelSurface& surface) {
               return workers ? mandel::DrawMandel(request, surface, *workers)
                              : mandel::DrawMandel(request, surface, 1);
             },
             progress, label, threads)
      .pass.fault;
}

std::string Seconds(ProgressClock::duration d) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", std::chrono::duration<double>(d).count());
  return text;
}

// The frames of a run: those to render, and the faulted ones (kept, then rendered).
struct RunFrames {
  std::vector<std::int32_t> toRender;
  std::vector<FaultedFrame> faulted;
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
    } else if (kept->fault) {
      frames.faulted.push_back({i, *kept->fault});
    }
  }
  return frames;
}

// Renders the frames to render, one pass after another on the same workers, with the
// progress line on a terminal. Throws PictureFileError.
void RenderFrames(const FilmOptions& film, const std::string& fingerprint, bool terminal,
                  RunFrames& frames) {
  const std::vector<std::int32_t>& toRender = frames.toRender;
  const unsigned threads = mandel::ThreadsWithinScratch(
      film.threads == 0 ? mandel::DefaultWorkerCount() : film.threads,
      std::int64_t{film.supersample} * (std::int64_t{film.look.Area.Width} + 1));
  std::unique_ptr<mandel::RowWorkers> workers;
  if (threads > 1 && !toRender.empty()) {
    workers = std::make_unique<mandel::RowWorkers>(threads);
    // While the first frame's file is set up.
    workers->Start();
  }
  std::unique_ptr<ProgressLine> progress;
  if (terminal) {
    progress = std::make_unique<ProgressLine>(static_cast<std::int32_t>(toRender.size()), stderr);
  }
  for (std::size_t n = 0; n < toRender.size(); ++n) {
    const std::int32_t i = toRender[n];
    const std::string label = "frame " + std::to_string(i) + " (" + std::to_string(n + 1) +
                              " of " + std::to_string(toRender.size()) + "), ";
    if (const std::optional<PassFault> fault =
            RenderFrame(FrameView(film, i, fingerprint), FramePath(film.folder, i),
                        workers.get(), workers ? threads : 1, progress.get(), label)) {
      frames.faulted.push_back({i, *fault});
    }
  }
}

// Every faulted frame, and on a terminal the summary of the run.
void Report(const FilmOptions& film, std::size_t runSize, RunFrames& frames, bool terminal,
            ProgressClock::duration took) {
  std::sort(frames.faulted.begin(), frames.faulted.end(),
            [](const FaultedFrame& a, const FaultedFrame& b) { return a.index < b.index; });
  for (const FaultedFrame& f : frames.faulted) {
    Say(FramePath(film.folder, f.index) + ": " + Describe(f.fault, film.supersample) +
        ": the pass stopped there; the partial picture is kept");
  }
  if (!terminal) return;
  const std::size_t rendered = frames.toRender.size();
  std::string summary = std::to_string(runSize) + " frames: " + std::to_string(rendered) +
                        " rendered, " + std::to_string(runSize - rendered) + " kept, " +
                        std::to_string(frames.faulted.size()) + " with a fault; " +
                        ShownDuration(took) + " in all";
  if (rendered > 0) {
    summary += ", " + Seconds(took / static_cast<std::int64_t>(rendered)) + " per rendered frame";
  }
  Say(summary);
}

}  // namespace

int MakeFilm(const FilmOptions& film) {
  const std::string fingerprint = FilmFingerprint(film);
  const std::vector<std::int32_t> run = FramesOfRun(film);
  if (film.list) {
    for (const std::int32_t i : run) {
      const PosterView view = FrameView(film, i, fingerprint);
      std::cout << PosterCommand(view.request, FramePath(film.folder, i),
                                 PixelOptions(view.supersample, view.bitDepth, view.counts))
                << '\n';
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
    RenderFrames(film, fingerprint, terminal, frames);
    Report(film, run.size(), frames, terminal, ProgressClock::now() - start);
    if (!film.video.empty()) EncodeVideo(film.folder, film.frames, film.fps, film.video);
  } catch (const PictureFileError& error) {
    Say(error.what());
    return 1;
  } catch (const VideoError& error) {
    Say(film.video + ": " + error.what());
    return 1;
  }
  return frames.faulted.empty() ? 0 : 2;
}
