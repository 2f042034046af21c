// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of a poster (poster_part.h) joined into the poster: the same file, byte for
// byte, as the poster rendered in one piece, written as it is read, in bounded memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pass_fault.h"

struct MergeOutcome {
  std::uint32_t largest = 0;       // over the whole pass, where it did not fault
  std::optional<PassFault> fault;  // the earliest of the parts' faults, as the pass met it
  std::int32_t supersample = 1;    // of the poster: the fault's pixel is a sample's
  bool proven = false;             // a proven poster: its pixels below were counted
  // Of a proven poster: its unproven pixels (samples where supersampled) in the rows the
  // pass in one piece reached, and the first of them in its order, as it names them.
  std::uint64_t unproven = 0;
  std::vector<PicturePixel> named;
};

// Joins POSTER.parts/ into `poster` (safe_write.h). Where a part's pass faulted, the
// poster is the one the pass in one piece would have left: every pixel the pass paints
// after the earliest fault white again (counts of 0), that fault in the view chunk. The
// unproven pixels of a proven poster's parts are summed into its view chunk, as the pass
// in one piece counts them. Throws
// PictureFileError, writing nothing, for a folder that is missing or holds no parts,
// missing parts (all of them named), two files of one part, parts of different posters or
// splits (two of them named), a part of another version or format, a part cut short or
// damaged (named).
MergeOutcome MergeParts(const std::string& poster);
