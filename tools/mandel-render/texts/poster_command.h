// SPDX-License-Identifier: GPL-3.0-or-later
// A view as the command line that renders it: what --info, a film's --list and the
// messages that give a command for later print.
#pragma once

#include <string>

#include "fractal.h"

// `text` as one word for a POSIX shell: as it stands where it holds no character the shell
// treats specially, else in single quotes.
std::string ForShell(const std::string& text);

// The options of a poster's pixels beyond one colour sample a pixel in 8 bits:
// " --supersample 3", " --bit-depth 16", " --counts"; empty for a plain poster.
std::string PixelOptions(std::int32_t supersample, int bitDepth, bool counts);

// The command line that renders the view of `request` into `path`, on one line without
// its end: the reals as hex floats, then `pixelOptions` (PixelOptions), `path` quoted for a
// POSIX shell where needed.
std::string PosterCommand(const mandel::RenderRequest& request, const std::string& path,
                          const std::string& pixelOptions = "");
