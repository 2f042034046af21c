// SPDX-License-Identifier: GPL-3.0-or-later
// A zoom film as a run makes it: the start and end views, the number of frames, the
// picture's settings, the folder, and which of the frames this run renders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "film_path.h"
#include "fractal.h"
#include "view_chunk.h"

// The exact start and end views of a proven film (proven_film_path.h).
struct ProvenFilmEnds {
  ProvenNumbers start, end;
};

struct FilmOptions {
  // The start and end views of a shallow film; of a proven one, `proven` holds them.
  mandel::FilmView start{}, end{};
  std::optional<ProvenFilmEnds> proven;
  // What every frame shares: the drawing area, colours and precision (the view's own
  // fields are each frame's; a proven film's precision is `proven`).
  mandel::RenderRequest look{};
  // Each frame's pixels: samples a side averaged into each, bits a channel (poster_shape.h).
  std::int32_t supersample = 1;
  int bitDepth = 8;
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
  bool timing = false;  // the passes' times (and a proven film's reference orbit's) on stderr
};
