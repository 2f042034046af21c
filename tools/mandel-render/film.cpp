// SPDX-License-Identifier: GPL-3.0-or-later
#include "film.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "film_frames.h"
#include "film_options.h"
#include "film_video.h"
#include "image_surface.h"
#include "picture_file.h"
#include "poster_info.h"
#include "progress_line.h"
#include "row_workers.h"

namespace {

// A frame of the run whose pass ended in a fault, rendered now or kept.
struct FaultedFrame {
  std::int32_t index;
  mandel::FaultKind fault;
};

// The folder, made with any missing parents; false after a message when it cannot be.
bool MakeFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // An existing folder is no error for create_directories, so the outcome rests on is_directory; a
  // plain file at that path fails one of the two calls and ends in the message below.
  if (!error && std::filesystem::is_directory(folder, error)) return true;
  std::cerr << "mandel-render: " << folder << ": "
            << (error ? error.message() : std::string("not a folder")) << '\n';
  return false;
}

// Renders frame `index` into its file, with the workers kept from frame to frame.
// Returns the fault its pass ended in, if any. Throws PictureFileError.
std::optional<mandel::FaultKind> RenderFrame(const FilmOptions& film, PosterView view,
                                             const std::string& path,
                                             mandel::RowWorkers* workers,
                                             ProgressLine* progress, const std::string& label) {
  const mandel::RenderRequest& request = view.request;
  // The image has one column and one row more than the area's Width and Height: an area of 1919 by
  // 1079 gives 1920 by 1080 pixels.
  mandel::ImageSurface image(request.Area.Width + 1, request.Area.Height + 1);
  try {
    // The pass draws straight into the image, or, with a progress line, into that line, which
    // Begin has just given this frame's image. Begin must run for every frame, since the image
    // lives only as long as this call.
    mandel::PixelSurface* surface = &image;
    if (progress) {
      const mandel::RowPlan plan =
          mandel::PlanRows(request.CenterY, request.PixelSize, request.Area.Height);
      progress->Begin(image, plan.Count, label);
      surface = progress;
    }
    if (workers) {
      mandel::DrawMandel(request, *surface, *workers);
    } else {
      mandel::DrawMandel(request, *surface, 1);
    }
  } catch (const mandel::ArithmeticFault& fault) {
    // A fault does not lose the frame: it goes into this call's own copy of the view and is
    // written with the partial picture, so a later run can keep the file and still report the
    // fault.
    view.fault = fault.kind();
  }
  WritePicture(image, path, PictureFormat::Png, view, film.threads);
  return view.fault;
}

std::string Seconds(ProgressClock::duration d) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", std::chrono::duration<double>(d).count());
  return text;
}

// Lists the run's frames, or renders those not yet in the folder, reports the faults and then
// encodes the video. Returns 0 when all went well, 1 when the folder, a picture or the video
// failed, and 2 when a frame, kept or new, has a fault.
int MakeFilm(const FilmOptions& film) {
  const std::string fingerprint = FilmFingerprint(film);
  const std::vector<std::int32_t> run = FramesOfRun(film);
  // Listing returns before the folder is made or looked into, so it prints kept frames too.
  if (film.list) {
    for (const std::int32_t i : run) {
      std::cout << PosterCommand(FrameView(film, i, fingerprint).request,
                                 FramePath(film.folder, i))
                << '\n';
    }
    return 0;
  }
  if (!MakeFolder(film.folder)) return 1;
  const bool terminal = isatty(STDERR_FILENO);

  std::vector<FaultedFrame> faulted;
  std::vector<std::int32_t> toRender;
  for (const std::int32_t i : run) {
    const std::optional<KeptFrame> kept =
        FindKeptFrame(FramePath(film.folder, i), FrameView(film, i, fingerprint));
    if (!kept) {
      toRender.push_back(i);
    } else if (kept->fault) {
      // A kept frame with a fault is not rendered again, but it still counts for the report and
      // for exit status 2.
      faulted.push_back({i, *kept->fault});
    }
  }
  const std::size_t keptCount = run.size() - toRender.size();
  if (terminal && keptCount > 0) {
    std::cerr << "mandel-render: kept " << keptCount << " of " << run.size() << " frames\n";
  }

  // Taken after the kept frames were checked, so the times reported cover the rendering alone.
  const ProgressClock::time_point start = ProgressClock::now();
  // hardware_concurrency may return 0 when the number is unknown, hence the floor of 1.
  unsigned threads = film.threads == 0 ? std::max(std::thread::hardware_concurrency(), 1u)
                                       : film.threads;
  std::unique_ptr<mandel::RowWorkers> workers;
  // Left null for a single thread or when nothing is to be rendered; RenderFrame then draws with
  // one thread.
  if (threads > 1 && !toRender.empty()) workers = std::make_unique<mandel::RowWorkers>(threads);
  {
    std::unique_ptr<ProgressLine> progress;
    if (terminal) {
      progress = std::make_unique<ProgressLine>(static_cast<std::int32_t>(toRender.size()), stderr);
    }
    for (std::size_t n = 0; n < toRender.size(); ++n) {
      const std::int32_t i = toRender[n];
      const std::string label = "frame " + std::to_string(i) + " (" + std::to_string(n + 1) +
                                " of " + std::to_string(toRender.size()) + "), ";
      try {
        if (const std::optional<mandel::FaultKind> fault =
                RenderFrame(film, FrameView(film, i, fingerprint), FramePath(film.folder, i),
                            workers.get(), progress.get(), label)) {
          faulted.push_back({i, *fault});
        }
      } catch (const PictureFileError& error) {
        // Ends the progress line before the message goes to the same stderr. Frames already
        // written stay in the folder for the next run to find.
        progress.reset();
        std::cerr << "mandel-render: " << error.what() << '\n';
        return 1;
      }
    }
  }
  const ProgressClock::duration took = ProgressClock::now() - start;

  // Kept frames were added before rendered ones, so kept 3 and 7 with a rendered 5 stand as 3, 7,
  // 5 until sorted.
  std::sort(faulted.begin(), faulted.end(),
            [](const FaultedFrame& a, const FaultedFrame& b) { return a.index < b.index; });
  for (const FaultedFrame& f : faulted) {
    std::cerr << "mandel-render: " << FramePath(film.folder, f.index) << ": "
              << mandel::FaultDescription(f.fault) << " (the pass ended there; the partial picture is kept)\n";
  }
  if (terminal) {
    std::cerr << "mandel-render: " << run.size() << " frames: " << toRender.size()
              << " rendered, " << keptCount << " kept, " << faulted.size() << " with a fault; "
              << ShownDuration(took) << " in all";
    // Guards the division below against a run whose frames were all kept.
    if (!toRender.empty()) {
      std::cerr << ", " << Seconds(took / static_cast<std::int64_t>(toRender.size()))
                << " per rendered frame";
    }
    std::cerr << '\n';
  }
  // Frames with a fault do not stop the video; a failure here returns 1 in place of their 2.
  if (!film.video.empty()) {
    try {
      EncodeVideo(film.folder, film.fps, film.video);
    } catch (const VideoError& error) {
      std::cerr << "mandel-render: " << film.video << ": " << error.what() << '\n';
      return 1;
    } catch (const PictureFileError& error) {
      std::cerr << "mandel-render: " << error.what() << '\n';
      return 1;
    }
  }
  return faulted.empty() ? 0 : 2;
}

}  // namespace

int RunFilm(int argc, char** argv) {
  FilmOptions film;
  // Any value ends the program here, a 0 included; only an empty optional goes on to the film.
  if (const std::optional<int> exitCode = ReadFilmCommandLine(argc, argv, film)) return *exitCode;
  return MakeFilm(film);
}
