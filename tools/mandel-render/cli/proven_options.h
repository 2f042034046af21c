// SPDX-License-Identifier: GPL-3.0-or-later
// A poster's view from the command line where the precision makes it proven, or where a
// proven view (a poster's, a location's) is read into a shallow precision: the exact
// reading of the view's texts, and the conversions between exact and shallow views.
#pragma once

#include <optional>
#include <string>

#include "location_file.h"
#include "rational.h"
#include "view_chunk.h"
#include "view_options.h"

// A text of `option` read exactly (ReadExactReal: any number of digits, hex floats), and
// where `fraction`, also "A/B" of two such texts (B not 0). Throws CLI::ValidationError
// naming the option, with the reader's limit, for any other text.
mandel::deep::Rational ReadExactOption(const std::string& option, const std::string& text,
                                       bool fraction = false);

// The proven view of the options' texts read exactly over the view of `poster` (a proven
// one's numbers; a shallow one's doubles are the exact values they are) or of `location`
// (Re, Im, Iterations where --depth is not given, the pixel size 4 / (Zoom x H)), else
// over the window's start view (then the centre, width, height and a size are required).
// --side-length L gives the pixel size L / W exactly; with a new width and no size given,
// a poster's side length p x W is kept. Throws CLI::ValidationError (RequiredError) for
// what is missing or refused: a pixel size of 0, or below 10^-10000, or none over a width
// of 0.
PosterView CombineProven(const GivenView& given, const std::optional<PosterView>& poster,
                         const std::optional<Location>& location);

// A proven poster's view for a shallow precision: its canonical texts read as the command
// line reads them (ReadDouble), its depth where --depth (in `given`) does not replace it.
// Throws CLI::ValidationError naming `option` (the poster's: --from, a film's --to) for a
// fraction (a pixel size over a width of 3, say), which no shallow reading takes, a text
// beyond a double's reach, a depth above 65535.
PosterView ShallowPoster(const PosterView& poster, const GivenView& given,
                         const std::string& option = "--from");
// A location's view into `given` for a shallow precision, as ShallowPoster reads a
// poster's (the pixel size over the given height), naming --location. Throws as
// ShallowPoster does, RequiredError without --width or --height.
void GiveLocation(const Location& location, GivenView& given);

// The exact pixel size of a view at or beyond 10^-10000 in magnitude.
bool WithinProvenDepth(const mandel::deep::Rational& pixelSize);
