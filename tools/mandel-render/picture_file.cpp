// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_file.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Row = std::vector<unsigned char>;

// Row y of the picture as red, green, blue bytes from the left.
void RgbRow(const mandel::ImageSurface& image, std::int32_t y, Row& row) {
  for (std::int32_t x = 0; x < image.Width(); ++x) {
    const std::uint32_t colour = image.Pixel(x, y);
    for (int channel = 0; channel < 3; ++channel) {
      row[static_cast<std::size_t>(x) * 3 + channel] =
          static_cast<unsigned char>((colour >> (8 * channel)) & 0xFF);
    }
  }
}

bool WritePpm(const mandel::ImageSurface& image, std::FILE* file, Row& row) {
  if (std::fprintf(file, "P6\n%d %d\n255\n", image.Width(), image.Height()) < 0) return false;
  for (std::int32_t y = 0; y < image.Height(); ++y) {
    RgbRow(image, y, row);
    if (std::fwrite(row.data(), 1, row.size(), file) != row.size()) return false;
  }
  return true;
}

// libpng reports an error (such as a full disk) by printing it and jumping back to the
// setjmp here, across its own C frames only: nothing in this function has a destructor
// to skip.
bool WritePngRows(png_structp png, png_infop info, const mandel::ImageSurface& image,
                  std::FILE* file, Row& row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width()),
               static_cast<png_uint_32>(image.Height()), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (std::int32_t y = 0; y < image.Height(); ++y) {
    RgbRow(image, y, row);
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  return true;
}

bool WritePng(const mandel::ImageSurface& image, std::FILE* file, Row& row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  const bool written = info != nullptr && WritePngRows(png, info, image, file, row);
  png_destroy_write_struct(&png, &info);
  return written;
}

bool EndsWith(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  text.remove_prefix(text.size() - ending.size());
  return std::equal(ending.begin(), ending.end(), text.begin(), [](char a, char b) {
    return a == std::tolower(static_cast<unsigned char>(b));
  });
}

}  // namespace

std::optional<PictureFormat> FormatOfFile(std::string_view path) {
  if (EndsWith(path, ".png")) return PictureFormat::Png;
  if (EndsWith(path, ".ppm")) return PictureFormat::Ppm;
  return std::nullopt;
}

bool WritePicture(const mandel::ImageSurface& image, const std::string& path,
                  PictureFormat format) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                             std::fclose);
  if (!file) return false;
  Row row(static_cast<std::size_t>(image.Width()) * 3);
  const bool written = format == PictureFormat::Png ? WritePng(image, file.get(), row)
                                                    : WritePpm(image, file.get(), row);
  // A full disk may show only when the last buffer is flushed.
  return written && std::fclose(file.release()) == 0;
}
