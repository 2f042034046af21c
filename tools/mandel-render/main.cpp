// SPDX-License-Identifier: GPL-3.0-or-later
// mandel-render: runs the window's render pass headless and writes the picture as a PNG
// or PPM poster; `mandel-render film` makes a zoom film (film.h). The options and exit
// codes: mandel-render --help, mandel-render film --help.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "fault.h"
#include "film.h"
#include "fractal.h"
#include "image_surface.h"
#include "picture_file.h"
#include "poster_info.h"
#include "poster_options.h"
#include "progress_line.h"
#include "render_pass.h"

namespace {

// Paints one picture in memory from the command line's options, then writes it to a file if one is
// named. The word film hands over to RunFilm before any option is read, and a request for a file's
// info ends without rendering. Otherwise Render paints the image directly or through a progress
// line around it. An arithmetic fault does not end the run: it is noted in the view that goes with
// the picture and sets the exit code.
std::string Render(const PosterOptions& options, mandel::PixelSurface& surface) {
  return options.reference ? mandel::DrawMandelReference(options.request, surface)
                           : mandel::DrawMandel(options.request, surface, options.threads);
}

// Only a PictureFileError becomes a message and exit code 1; other exceptions pass through.
int PrintInfo(const std::string& path) {
  try {
    std::cout << PosterInfo(ReadViewChunk(path), path);
    return 0;
  } catch (const PictureFileError& error) {
    std::cerr << "mandel-render: " << error.what() << '\n';
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Shifted by one, so that "film" stands where a program's name would and the film's options
  // start at index 1.
  if (argc > 1 && std::string_view(argv[1]) == "film") return RunFilm(argc - 1, argv + 1);
  PosterOptions options;
  // A value ends the program with that code; without one the run goes on with the options as read.
  if (const std::optional<int> exitCode = ReadCommandLine(argc, argv, options)) return *exitCode;
  if (!options.info.empty()) return PrintInfo(options.info);

  PosterView view;
  view.request = options.request;
  const mandel::RenderRequest& request = options.request;
  // Area holds the last coordinates, not counts: a Width of 799 makes 800 columns.
  mandel::ImageSurface image(request.Area.Width + 1, request.Area.Height + 1);
  // Stays empty when the pass stops at a fault, so no status is printed then.
  std::optional<std::string> status;
  int exitCode = 0;
  const auto start = std::chrono::steady_clock::now();
  try {
    // Scripts that redirect standard error see nothing of the progress.
    if (isatty(STDERR_FILENO)) {
      const mandel::RowPlan plan =
          mandel::PlanRows(request.CenterY, request.PixelSize, request.Area.Height);
      // Lives only in this block, so it is destroyed before the handler below prints a fault's
      // message.
      ProgressLine progress(image, plan.Count, stderr);
      status = Render(options, progress);
    } else {
      status = Render(options, image);
    }
  } catch (const mandel::ArithmeticFault& fault) {
    std::cerr << fault.what() << '\n';
    view.fault = fault.kind();
    // No return here: the picture as far as it was painted is still written, and 2 is returned at
    // the end.
    exitCode = 2;
  }
  if (options.timing) {
    // Also counts the planning of rows and the progress line's work, and is reported for a pass
    // that faulted too.
    const auto elapsed = std::chrono::steady_clock::now() - start;
    std::cerr << "pass " << std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()
              << " us\n";
  }
  if (!options.output.empty()) {
    const auto writeStart = std::chrono::steady_clock::now();
    try {
      WritePicture(image, options.output, options.format, view, options.threads);
    } catch (const PictureFileError& error) {
      std::cerr << "mandel-render: " << error.what() << '\n';
      // A failed write takes precedence: 1 is returned even after a fault, and the status is not
      // printed.
      return 1;
    }
    if (options.timing) {
      const auto elapsed = std::chrono::steady_clock::now() - writeStart;
      std::cerr << "write "
                << std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() << " us\n";
    }
  }
  if (status) std::cout << *status << '\n';
  return exitCode;
}
