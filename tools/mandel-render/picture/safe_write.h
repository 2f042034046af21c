// SPDX-License-Identifier: GPL-3.0-or-later
// Files written whole or not at all: a temporary file in the target's folder, renamed to
// the target once it is complete, so that a full disk, a failed write or a signal never
// leaves a half-written file under the target's name nor harms an earlier file of it.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "file_error.h"

// Creates a temporary file beside `path` (named ".NAME.XXXXXXXX.tmp", NAME cut short
// where a long name would not fit, with the permissions of any new file: 0666 less the
// umask), lets `write` fill it, and renames it to `path` when `write` returns true and
// the file is flushed and closed without error.
// Otherwise the temporary file is removed and PictureFileError thrown, naming `path` and
// the system's reason ("poster.png: cannot write: No space left on device"); an exception
// from `write` is passed on after removing it. The file is synced to the disk before the
// rename, so that not even a crash of the machine leaves a half-written file in its place.
//
// The first call installs handlers for SIGINT, SIGTERM and SIGHUP that pass the signal on
// to every WritingChild, remove every temporary file still being written and then end the
// process by the same signal (exit status 130, 143, 129 in a shell). Any number of
// threads may write at once, up to kMaxOpenWrites files; more wait for one to end.
void WriteFileSafely(const std::string& path, const std::function<bool(std::FILE*)>& write);

// The same as an object, for a file written over a longer time by several parties: the
// temporary file is made (and the signal handlers installed) by the constructor, written
// through File() or Descriptor() (pwrite), and becomes `path` by Commit(). Destroyed
// without a commit, it removes the temporary file. Throws PictureFileError, naming `path`,
// where the temporary file cannot be made and where Commit fails (after removing it).
class SafeWriteSlot;  // the signal handlers' record of the temporary file

class SafeFile {
 public:
  explicit SafeFile(const std::string& path);
  ~SafeFile();
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  std::FILE* File() const { return file_; }
  int Descriptor() const;
  const std::string& Path() const { return path_; }
  // Throws PictureFileError with the system's reason for `error` (an errno value).
  [[noreturn]] void Fail(int error) const;
  // Flushes, syncs, closes and renames; `error`, where not 0, is a failure of the write
  // seen earlier (errno), reported instead.
  void Commit(int error = 0);

 private:
  friend void WriteFileSafely(const std::string&, const std::function<bool(std::FILE*)>&);

  std::string path_;
  std::string temporary_;
  static constexpr std::size_t kBufferBytes = std::size_t{1} << 20;
  std::unique_ptr<SafeWriteSlot> slot_;
  std::unique_ptr<char[]> buffer_;  // the file's, freed after it is closed
  std::FILE* file_ = nullptr;
};

inline constexpr int kMaxOpenWrites = 8;

// Names `child`, a program that writes the temporary file of the WriteFileSafely call
// whose `write` runs on this thread (given the file's descriptor), for as long as the
// object lives: a signal that ends this process is passed on to the child, so that it does
// not run on, writing into a file that is gone. Made inside `write` only (std::logic_error
// elsewhere), one at a time. Limits: a signal in the instant between the child's start
// and this object's making is not passed on; the child must not be reaped (waitpid) while
// the object lives, or its pid could by then name another process.
class WritingChild {
 public:
  explicit WritingChild(pid_t child);
  ~WritingChild();
  WritingChild(const WritingChild&) = delete;
  WritingChild& operator=(const WritingChild&) = delete;

 private:
  std::atomic<pid_t>* child_;  // the write's, which the signal handlers read
};
