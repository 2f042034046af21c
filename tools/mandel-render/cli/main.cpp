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

#include "film_command_line.h"
#include "fractal.h"
#include "messages.h"
#include "picture_file.h"
#include "poster_info.h"
#include "poster_options.h"
#include "poster_job.h"
#include "progress_line.h"
#include "render_pass.h"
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

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "film") return RunFilm(argc - 1, argv + 1);
  PosterOptions options;
  if (const std::optional<int> exitCode = ReadCommandLine(argc, argv, options)) return *exitCode;
  if (!options.info.empty()) return PrintInfo(options.info);

  const mandel::RenderRequest& request = options.request;
  const unsigned threads = options.reference ? 1
                           : options.threads == 0 ? mandel::DefaultWorkerCount()
                                                  : options.threads;
  PosterView view;
  view.request = request;
  PosterOutcome outcome;
  try {
    // Scripts that redirect standard error see nothing of the progress.
    std::unique_ptr<ProgressLine> progress;
    if (isatty(STDERR_FILENO)) progress = std::make_unique<ProgressLine>(1, stderr);
    outcome = RenderPoster(
        view, options.output, options.format,
        [&](mandel::PixelSurface& surface) {
          return options.reference ? mandel::DrawMandelReference(request, surface)
                                   : mandel::DrawMandel(request, surface, threads);
        },
        progress.get(), "", threads);
  } catch (const PictureFileError& error) {
    Say(error.what());
    return 1;
  }
  const PassOutcome& pass = outcome.pass;
  if (pass.fault) Say(Describe(*pass.fault) + ": the pass stopped there");
  if (options.timing) {
    Say("pass " + Microseconds(pass.took) + " us");
    if (!options.output.empty()) Say("write " + Microseconds(outcome.finishing) + " us");
  }
  if (pass.status) std::cout << *pass.status << '\n';
  return pass.fault ? 2 : 0;
}
