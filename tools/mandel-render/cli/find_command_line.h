// SPDX-License-Identifier: GPL-3.0-or-later
// `mandel-render find`: the nucleus of a minibrot near a view, proved (nucleus_finder.h),
// printed with the poster command line of a view that frames it.
#pragma once

// argv[0] is "find". Returns the process's exit status (find --help).
int RunFind(int argc, char** argv);
