// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of `mandel-render film`.
#pragma once

#include <optional>

#include "film_options.h"

// Reads `mandel-render film ...` (argv[0] is "film") into `options`, and the views of the
// posters of --from and --to. Returns nullopt when the film is to be made; otherwise the
// exit code: 0 after --help, 1 for a mistake (a message that names the option on
// stderr) or a poster that cannot be read.
std::optional<int> ReadFilmCommandLine(int argc, char** argv, FilmOptions& options);

// The subcommand: its command line read, then the film made (film.h). argv[0] is "film".
// Returns the process's exit status (film --help).
int RunFilm(int argc, char** argv);
