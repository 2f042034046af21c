// SPDX-License-Identifier: GPL-3.0-or-later
// The video of a film: its frames encoded by Debian's ffmpeg program, run without a shell.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// ffmpeg's name of the container for a video file, by its extension: "mp4" for .mp4,
// "matroska" for .mkv, "mov" for .mov (in any case); nullopt for any other.
std::optional<std::string> FormatOfVideo(std::string_view path);

// No video was made; what() says why and, where ffmpeg is missing, what to install and
// the command that makes the video later.
class VideoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ffmpeg's arguments (the program's name first) that encode the `frames` frames
// FOLDER/frame-00000.png, ... (and none after them) at `fps` frames per second into
// `output`: H.264 in yuv420p, which common players and sites take, at the frames' size
// less a last column or row where it is odd (yuv420p needs even sides). ffmpeg reads no
// standard input (-nostdin) and writes over `output`. The folder and `output` are file
// names, whatever their characters ("%", a colon).
std::vector<std::string> VideoCommand(const std::string& folder, std::int32_t frames,
                                      long double fps, const std::string& output,
                                      const std::string& format);

// Encodes the `frames` frames in `folder` into `path`, whole or not at all (safe_write.h):
// ffmpeg writes a temporary file, renamed to `path` when ffmpeg succeeds. Throws
// VideoError when ffmpeg cannot be run or fails, PictureFileError when the file cannot be
// written.
void EncodeVideo(const std::string& folder, std::int32_t frames, long double fps,
                 const std::string& path);
