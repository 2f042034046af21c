// SPDX-License-Identifier: GPL-3.0-or-later
// The frames of a film as files: their names, their views, the film's fingerprint that
// each frame's view chunk carries, which frames a run renders, and which of the frames
// already in the folder a run keeps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "film_options.h"
#include "pass_fault.h"
#include "view_chunk.h"

// 16 hex digits naming the film: the same for the same start and end views, number of
// frames, picture size, colours and precision, and (but for a one in 2^64 chance of a
// collision) different for any other. It does not depend on how the film is split, on
// threads or on the folder. A shallow film's views are in it as hex floats, a proven
// film's as their exact numbers' canonical texts.
std::string FilmFingerprint(const FilmOptions& film);

// "FOLDER/frame-00041.png".
std::string FramePath(const std::string& folder, std::int32_t index);

// The indices this run renders, in increasing order: from first to last, those whose
// index is shard modulo shards.
std::vector<std::int32_t> FramesOfRun(const FilmOptions& film);

// The poster view of frame `index`, its fingerprint `fingerprint`: of a proven film a
// proven poster (proven_film_path.h).
PosterView FrameView(const FilmOptions& film, std::int32_t index, const std::string& fingerprint);

// A frame found in the folder, complete (read whole, every checksum right) and with the
// view `want` (that of this program, film and index): kept, with the fault its pass ended
// in, if any, and its unproven pixels (samples). nullopt where the frame is to be
// rendered: no file, a damaged or cut one, one of another film or view.
struct KeptFrame {
  std::optional<PassFault> fault;
  std::uint64_t unproven = 0;
};
std::optional<KeptFrame> FindKeptFrame(const std::string& path, const PosterView& want);
