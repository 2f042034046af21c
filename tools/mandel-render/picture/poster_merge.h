// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of a poster (poster_part.h) joined into the poster: the same file, byte for
// byte, as the poster rendered in one piece, written as it is read, in bounded memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pass_fault.h"

struct MergeOutcome {
  std::uint16_t largest = 0;       // over the whole pass, where it did not fault
  std::optional<PassFault> fault;  // the earliest of the parts' faults, as the pass met it
  std::int32_t supersample = 1;    // of the poster: the fault's pixel is a sample's
};

// Joins POSTER.parts/ into `poster` (safe_write.h). Where a part's pass faulted, the
// poster is the one the pass in one piece would have left: every pixel the pass paints
// after the earliest fault white again (counts of 0), that fault in the view chunk. Throws
// PictureFileError, writing nothing, for a folder that is missing or holds no parts,
// missing parts (all of them named), two files of one part, parts of different posters or
// splits (two of them named), a part of another version or format, a part cut short or
// damaged (named).
MergeOutcome MergeParts(const std::string& poster);
