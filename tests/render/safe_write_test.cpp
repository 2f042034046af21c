// SPDX-License-Identifier: GPL-3.0-or-later
// Safe writes interrupted: a signal while a file is half written removes the temporary
// file, leaves the earlier file of that name as it was, and ends the process by that
// signal. The writer runs in a child process that stops halfway and tells the parent so.
#include <limits.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "picture_file.h"
#include "safe_write.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

using test_files::ReadFile;

fs::path Folder(const std::string& name) {
  const fs::path dir = fs::path(WORK_DIR) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::size_t Entries(const fs::path& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(SafeWrite, ASignalDuringTheWriteRemovesTheTemporaryFile) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    const fs::path dir = Folder("safe_write_signal");
    const fs::path target = dir / "poster.png";
    std::ofstream(target) << "the earlier file";

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      WriteFileSafely(target, [&](std::FILE* file) {
        std::fputs("half a picture", file);
        std::fflush(file);
        const char byte = 1;
        (void)!write(ready[1], &byte, 1);
        for (;;) pause();  // until the signal ends the process
        return true;
      });
      _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the child never started to write";
    close(ready[0]);
    EXPECT_EQ(Entries(dir), 2u) << "the temporary file is not there while it is written";
    kill(child, signal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
    EXPECT_EQ(ReadFile(target), "the earlier file");
    EXPECT_EQ(Entries(dir), 1u) << "a temporary file is left";
  }
}

TEST(SafeWrite, AFailingWriterLeavesTheEarlierFile) {
  const fs::path dir = Folder("safe_write_failure");
  const fs::path target = dir / "poster.ppm";
  std::ofstream(target) << "the earlier file";
  EXPECT_THROW(WriteFileSafely(target, [](std::FILE* file) {
                 std::fputs("half", file);
                 return false;
               }),
               PictureFileError);
  EXPECT_THROW(WriteFileSafely(target, [](std::FILE*) -> bool { throw std::runtime_error("no"); }),
               std::runtime_error);
  EXPECT_EQ(ReadFile(target), "the earlier file");
  EXPECT_EQ(Entries(dir), 1u);
  WriteFileSafely(target, [](std::FILE* file) { return std::fputs("the new file", file) >= 0; });
  EXPECT_EQ(ReadFile(target), "the new file");
  EXPECT_EQ(Entries(dir), 1u);
}

TEST(SafeWrite, NamesUpToTheLongestAFolderTakes) {
  // The temporary name is the target's and 14 bytes more: a long name is cut in it, between
  // two characters ("ä" is 2 bytes of UTF-8).
  std::string umlauts;
  for (int i = 0; i < 127; ++i) umlauts += "ä";
  struct Case { std::string name; std::size_t kept; };
  const Case kCases[] = {
      {"a", 1},
      {std::string(241, 'a'), 241},
      {std::string(242, 'a'), 241},
      {std::string(250, 'a'), 241},
      {std::string(NAME_MAX, 'a'), 241},
      {umlauts + "x", 240},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name.size());
    const fs::path dir = Folder("safe_write_long_name");
    std::string temporary;
    WriteFileSafely(dir / c.name, [&](std::FILE* file) {
      temporary = fs::directory_iterator(dir)->path().filename();
      return std::fputs("the new file", file) >= 0;
    });
    EXPECT_EQ(ReadFile(dir / c.name), "the new file");
    EXPECT_EQ(Entries(dir), 1u);
    // ".", the name's first c.kept bytes, ".XXXXXXXX.tmp".
    EXPECT_EQ(temporary.size(), 1 + c.kept + 13) << temporary;
    EXPECT_EQ(temporary.substr(1, c.kept), c.name.substr(0, c.kept)) << temporary;
  }
}

}  // namespace
