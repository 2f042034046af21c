// SPDX-License-Identifier: GPL-3.0-or-later
// `mandel-render film`: a zoom film's frames rendered into a folder (all of them, or a
// run's share), resumed where frames are already there, and optionally its video.
#pragma once

// The subcommand; argv[0] is "film". Returns the process's exit status (film --help).
int RunFilm(int argc, char** argv);
