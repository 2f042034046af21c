// SPDX-License-Identifier: GPL-3.0-or-later
// Files written whole or not at all: a temporary file in the target's folder, renamed to
// the target once it is complete, so that a full disk, a failed write or a signal never
// leaves a half-written file under the target's name nor harms an earlier file of it.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// Creates a temporary file beside `path` (named ".NAME.XXXXXXXX.tmp", NAME cut short
// where a long name would not fit, with the permissions of any new file: 0666 less the
// umask), lets `write` fill it, and renames it to `path` when `write` returns true and
// the file is flushed and closed without error.
// Otherwise the temporary file is removed and PictureFileError thrown, naming `path` and
// the system's reason ("poster.png: cannot write: No space left on device"); an exception
// from `write` is passed on after removing it. The file is synced to the disk before the
// rename, so that not even a crash of the machine leaves a half-written file in its place.
//
// The first call installs handlers for SIGINT, SIGTERM and SIGHUP that remove every
// temporary file still being written and then end the process by the same signal (exit
// status 130, 143, 129 in a shell). Any number of threads may write at once, up to
// kMaxOpenWrites files; more wait for one to end.
void WriteFileSafely(const std::string& path, const std::function<bool(std::FILE*)>& write);

inline constexpr int kMaxOpenWrites = 8;
