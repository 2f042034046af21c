// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "png_write.h"
#include "safe_write.h"

namespace {

bool WritePpm(const mandel::ImageSurface& image, std::FILE* file) {
  if (std::fprintf(file, "P6\n%d %d\n255\n", image.Width(), image.Height()) < 0) return false;
  std::vector<unsigned char> row(static_cast<std::size_t>(image.Width()) * 3);
  for (std::int32_t y = 0; y < image.Height(); ++y) {
    for (std::int32_t x = 0; x < image.Width(); ++x) {
      const std::uint32_t colour = image.Pixel(x, y);
      for (int channel = 0; channel < 3; ++channel) {
        row[static_cast<std::size_t>(x) * 3 + channel] =
            static_cast<unsigned char>((colour >> (8 * channel)) & 0xFF);
      }
    }
    if (std::fwrite(row.data(), 1, row.size(), file) != row.size()) return false;
  }
  return true;
}

}  // namespace

bool HasExtension(std::string_view path, std::string_view extension) {
  if (path.size() < extension.size()) return false;
  path.remove_prefix(path.size() - extension.size());
  return std::equal(extension.begin(), extension.end(), path.begin(), [](char a, char b) {
    return a == std::tolower(static_cast<unsigned char>(b));
  });
}

std::optional<PictureFormat> FormatOfFile(std::string_view path) {
  if (HasExtension(path, ".png")) return PictureFormat::Png;
  if (HasExtension(path, ".ppm")) return PictureFormat::Ppm;
  return std::nullopt;
}

void WritePicture(const mandel::ImageSurface& image, const std::string& path,
                  PictureFormat format, const PosterView& view, unsigned threads) {
  if (format == PictureFormat::Ppm) {
    WriteFileSafely(path, [&](std::FILE* file) { return WritePpm(image, file); });
    return;
  }
  // Formatted first: a view that cannot be written leaves no file behind.
  const std::string text = FormatViewChunk(view);
  WriteFileSafely(path, [&](std::FILE* file) { return WritePng(image, text, threads, file); });
}
