// SPDX-License-Identifier: GPL-3.0-or-later
// What `mandel-render --info POSTER` prints: the poster's view as the texts to type into
// the window's fields, and as the exact command line that renders the poster again.
#pragma once

#include <string>

#include "view_chunk.h"

// Lines ended by '\n'. The window's texts have a decimal comma and the digits the window
// needs to read the same view back (view_texts.h); the command line gives the reals as
// hex floats and `path` as the output, quoted for a POSIX shell where needed. Of a proven
// poster: its exact numbers in their canonical texts, the window's texts only where its
// centre and pixel size are doubles and its depth at most 65535, and the command line in
// --precision proven.
std::string PosterInfo(const PosterView& view, const std::string& path);
