// SPDX-License-Identifier: GPL-3.0-or-later
// The one error of the picture files: a file that cannot be written, or read as a poster.
#pragma once

#include <stdexcept>
#include <string>

// what() names the file and says what is wrong: "poster.png: not a PNG file",
// "poster.png: cannot write: No space left on device".
class PictureFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "PATH: cannot write: " and the system's reason for `error`, an errno value.
[[noreturn]] void FailToWrite(const std::string& path, int error);
