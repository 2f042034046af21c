// SPDX-License-Identifier: GPL-3.0-or-later
// `mandel-render merge POSTER`: a poster's parts joined into it (poster_merge.h).
#pragma once

// argv[0] is "merge". Returns the process's exit status (merge --help).
int RunMerge(int argc, char** argv);
