// SPDX-License-Identifier: GPL-3.0-or-later
// mandel-render's command line: the view as numbers or as the window's texts, the
// picture's size and settings, and the file to write.
#pragma once

#include <optional>
#include <string>

#include "fractal.h"
#include "picture_file.h"

struct PosterOptions {
  PosterView view;  // its request, and how its pixels are made of the pass
  std::string output;  // empty: no file, the status only
  PictureFormat format = PictureFormat::Ppm;
  unsigned threads = 0;
  bool reference = false;
  bool timing = false;  // the pass's own wall time on stderr
  std::string info;     // a poster whose view is to be printed; nothing is rendered
  // Render part `part` of `parts` of the poster (beside it, in OUTPUT.parts/); parts 0
  // where the poster is rendered in one piece.
  std::int32_t part = 0, parts = 0;
};

// Reads the command line into `options`, and the view of the poster of --from. Returns
// nullopt when the picture is to be rendered or --info is to be printed; otherwise the
// exit code: 0 after --help or --version (the text on stdout), 1 for a mistake (a message
// that names the option, then the usage, on stderr) or a poster that cannot be read (a
// message that names the file and what is wrong).
std::optional<int> ReadCommandLine(int argc, char** argv, PosterOptions& options);
