// SPDX-License-Identifier: GPL-3.0-or-later
// The picture of a render as a file: a binary PPM (P6) or a PNG, written row by row
// from the picture in memory, so that a poster of 16383 x 16383 pixels needs no second
// copy of itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "image_surface.h"

enum class PictureFormat { Ppm, Png };

// By the file name's extension, ".png" or ".ppm" in any case; nullopt for any other.
std::optional<PictureFormat> FormatOfFile(std::string_view path);

// Writes 8-bit RGB pixels, rows from the top. Returns false when the file cannot be
// created or written.
bool WritePicture(const mandel::ImageSurface& image, const std::string& path,
                  PictureFormat format);
