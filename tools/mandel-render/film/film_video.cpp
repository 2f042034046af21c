// SPDX-License-Identifier: GPL-3.0-or-later
#include "film_video.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "messages.h"
#include "picture_file.h"
#include "poster_command.h"
#include "safe_write.h"

extern char** environ;

namespace {

// The temporary file that safe_write.h gives the video, as ffmpeg's output: the child's
// descriptor 3, opened again by ffmpeg under this name (a regular file, so ffmpeg can
// seek in it to finish the container).
constexpr int kOutputDescriptor = 3;
constexpr const char* kOutputName = "/dev/fd/3";

std::string FpsText(long double fps) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15Lg", fps);
  return text;
}

// The frames' names as ffmpeg's image reader takes them: a "%" of the folder doubled, so
// that only the number's place is a pattern, and "file:" before it, so that a folder named
// like "proto:x" is not taken for a protocol's address.
std::string FramesPattern(const std::string& folder) {
  std::string pattern = "file:";
  for (const char c : folder) {
    pattern += c;
    if (c == '%') pattern += '%';
  }
  return pattern + "/frame-%05d.png";
}

std::string CommandText(const std::vector<std::string>& command) {
  std::string text;
  for (const std::string& word : command) {
    if (!text.empty()) text += ' ';
    text += ForShell(word);
  }
  return text;
}

// What the command writes on its standard error, said line by line after the program's
// name, so that every line on ours begins with it.
void SayLines(int fd) {
  std::string pending;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(got));
    const std::size_t end = pending.rfind('\n');
    if (end == std::string::npos) continue;
    Say("ffmpeg: " + pending.substr(0, end));
    pending.erase(0, end + 1);
  }
  if (!pending.empty()) Say("ffmpeg: " + pending);
}

// Runs the command with the file's descriptor as its descriptor 3 and waits for it.
// Returns its exit status; throws VideoError when it cannot be started.
int Run(const std::vector<std::string>& command, int fd, const std::string& later) {
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  int errors[2];
  if (pipe2(errors, O_CLOEXEC) != 0) {
    throw VideoError(std::string("no video: cannot run ffmpeg: ") + std::strerror(errno));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Also where fd is 3 already: dup2 onto itself clears the close-on-exec flag.
  posix_spawn_file_actions_adddup2(&actions, fd, kOutputDescriptor);
  posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
  pid_t child = 0;
  const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  // From its start until it has ended, a signal that ends the program ends ffmpeg too (it
  // writes the temporary file of the safe write that this runs in).
  std::optional<WritingChild> writing;
  if (error == 0) writing.emplace(child);
  posix_spawn_file_actions_destroy(&actions);
  close(errors[1]);
  if (error == 0) SayLines(errors[0]);
  close(errors[0]);
  if (error == ENOENT) {
    throw VideoError(
        "no video: the program ffmpeg is not installed. Install Debian's package ffmpeg\n"
        "(sudo apt install ffmpeg), then make the video from the frames with:\n  " + later);
  }
  if (error != 0) {
    throw VideoError(std::string("no video: cannot run ffmpeg: ") + std::strerror(error));
  }
  // Its end is awaited without reaping it (WNOWAIT), so that its pid cannot name another
  // process while the signal handler may still signal it.
  siginfo_t ended{};
  while (waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT) < 0) {
    if (errno != EINTR) throw VideoError(std::string("no video: ") + std::strerror(errno));
  }
  writing.reset();
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw VideoError(std::string("no video: ") + std::strerror(errno));
  }
  return status;
}

}  // namespace

std::optional<std::string> FormatOfVideo(std::string_view path) {
  struct Ending { std::string_view ending, format; };
  constexpr Ending kEndings[] = {{".mp4", "mp4"}, {".mkv", "matroska"}, {".mov", "mov"}};
  for (const Ending& e : kEndings) {
    if (HasExtension(path, e.ending)) return std::string(e.format);
  }
  return std::nullopt;
}

std::vector<std::string> VideoCommand(const std::string& folder, std::int32_t frames,
                                      long double fps, const std::string& output,
                                      const std::string& format) {
  // ffmpeg reads frames until the first number missing: the count keeps the frames of a
  // longer film, left in the same folder, out of this film's video.
  std::vector<std::string> command = {
      "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
      "-framerate", FpsText(fps), "-start_number", "0", "-i", FramesPattern(folder),
      "-frames:v", std::to_string(frames), "-vf", "crop=trunc(iw/2)*2:trunc(ih/2)*2",
      "-c:v", "libx264", "-pix_fmt", "yuv420p"};
  // The index at the front of the file, so that a player can start before it has it all.
  if (format != "matroska") command.insert(command.end(), {"-movflags", "+faststart"});
  command.insert(command.end(), {"-f", format, "file:" + output});
  return command;
}

void EncodeVideo(const std::string& folder, std::int32_t frames, long double fps,
                 const std::string& path) {
  const std::string format = FormatOfVideo(path).value_or("mp4");
  const std::string later = CommandText(VideoCommand(folder, frames, fps, path, format));
  WriteFileSafely(path, [&](std::FILE* file) {
    const int status =
        Run(VideoCommand(folder, frames, fps, kOutputName, format), fileno(file), later);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    throw VideoError("no video: ffmpeg failed (" +
                     (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                        : std::string("ended by a signal")) +
                     "); the command was:\n  " + later);
  });
}
