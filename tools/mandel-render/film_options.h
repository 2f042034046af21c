// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of `mandel-render film`: the start and end views, the number of
// frames, the picture's settings, the folder, and which of the frames this run renders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "film_path.h"
#include "fractal.h"

struct FilmOptions {
  mandel::FilmView start{}, end{};
  // What every frame shares: the drawing area, colours and precision (the view's own
  // fields are each frame's).
  mandel::RenderRequest look{};
  std::int32_t frames = 0;
  long double fps = 30;  // frames per second of the video
  std::string folder;
  // The frames this run renders: those from first to last whose index is shard modulo
  // shards.
  std::int32_t first = 0, last = 0;
  std::int32_t shard = 0, shards = 1;
  bool list = false;   // print the frames' command lines, render nothing
  std::string video;   // encode the whole film into this file once its frames are there
  unsigned threads = 0;
};

// Reads `mandel-render film ...` (argv[0] is "film") into `options`, and the views of the
// posters of --from and --to. Returns nullopt when the film is to be made; otherwise the
// exit code: 0 after --help, 1 for a mistake (a message that names the option on
// stderr) or a poster that cannot be read.
std::optional<int> ReadFilmCommandLine(int argc, char** argv, FilmOptions& options);
