// SPDX-License-Identifier: GPL-3.0-or-later
// mandel-render: runs the window's render pass headless and writes the picture as a PNG
// or PPM poster; `mandel-render film` makes a zoom film (film.h). The options and exit
// codes: mandel-render --help, mandel-render film --help.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "film_command_line.h"
#include "fractal.h"
#include "image_surface.h"
#include "messages.h"
#include "picture_file.h"
#include "poster_info.h"
#include "poster_options.h"
#include "poster_pass.h"
#include "progress_line.h"
#include "render_pass.h"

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

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "film") return RunFilm(argc - 1, argv + 1);
  PosterOptions options;
  if (const std::optional<int> exitCode = ReadCommandLine(argc, argv, options)) return *exitCode;
  if (!options.info.empty()) return PrintInfo(options.info);

  const mandel::RenderRequest& request = options.request;
  mandel::ImageSurface image(request.Area.Width + 1, request.Area.Height + 1);
  const unsigned threads =
      options.reference ? 1
      : options.threads == 0 ? std::max(std::thread::hardware_concurrency(), 1u)
                             : options.threads;
  PassOutcome outcome;
  {
    // Scripts that redirect standard error see nothing of the progress.
    std::unique_ptr<ProgressLine> progress;
    if (isatty(STDERR_FILENO)) progress = std::make_unique<ProgressLine>(1, stderr);
    outcome = RunPass(
        request, image,
        [&](mandel::PixelSurface& surface) {
          return options.reference ? mandel::DrawMandelReference(request, surface)
                                   : mandel::DrawMandel(request, surface, options.threads);
        },
        progress.get(), "", threads);
  }
  if (outcome.fault) Say(Describe(*outcome.fault) + ": the pass stopped there");
  if (options.timing) Say("pass " + Microseconds(outcome.took) + " us");
  if (!options.output.empty()) {
    const auto writeStart = ProgressClock::now();
    try {
      PosterView view;
      view.request = request;
      view.fault = outcome.fault;
      WritePicture(image, options.output, options.format, view, options.threads);
    } catch (const PictureFileError& error) {
      Say(error.what());
      return 1;
    }
    if (options.timing) Say("write " + Microseconds(ProgressClock::now() - writeStart) + " us");
  }
  if (outcome.status) std::cout << *outcome.status << '\n';
  return outcome.fault ? 2 : 0;
}
