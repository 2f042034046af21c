// SPDX-License-Identifier: GPL-3.0-or-later
// `mandel-render film`: a zoom film's frames rendered into a folder (all of them, or a
// run's share), resumed where frames are already there, and optionally its video.
#pragma once

#include "film_options.h"

// Renders the run's frames of `film`, keeping those already there, then its video where
// one is asked for. A proven film's frames share one reference orbit, computed before the
// first frame to render (not at all where every frame is kept). Returns the process's exit
// status: 0 every frame of the run is there, 1 a file that cannot be written or read or no
// video made (after a message), 2 a frame's pass ended in a fault, 3 (where none did) a
// frame of a proven film has pixels whose counts are not proven; kept frames count alike.
int MakeFilm(const FilmOptions& film);
