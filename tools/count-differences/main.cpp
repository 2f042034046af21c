// SPDX-License-Identifier: GPL-3.0-or-later
// mandel-count-differences COUNTS_A COUNTS_B COLOURS OUT: the poster COLOURS (8-bit RGB or
// palette, of the same view as the posters of counts COUNTS_A and COUNTS_B, written by
// mandel-render --counts), faded two thirds of the way to white, with every pixel whose two
// counts differ in pure magenta, written as OUT (a PNG without a view: it shows, it does
// not render again). The number of differing pixels goes to standard output.
#include <png.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "picture_file.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: mandel-count-differences COUNTS_A COUNTS_B COLOURS OUT\n";
    return 1;
  }
  try {
    const PosterPicture a = ReadWholePng(argv[1]);
    const PosterPicture b = ReadWholePng(argv[2]);
    PosterPicture colours = ReadWholePng(argv[3]);
    if (!a.view.counts || !b.view.counts || colours.rgb.empty() || a.width != b.width ||
        a.height != b.height || a.width != colours.width || a.height != colours.height) {
      std::cerr << "mandel-count-differences: two posters of counts and one of 8-bit colours, "
                   "all of one size, are needed\n";
      return 1;
    }
    std::uint64_t differing = 0;
    for (std::size_t i = 0; i < a.wide.size(); ++i) {
      std::uint8_t* pixel = &colours.rgb[3 * i];
      if (a.wide[i] == b.wide[i]) {
        for (int k = 0; k < 3; ++k) pixel[k] = static_cast<std::uint8_t>((pixel[k] + 2 * 255) / 3);
        continue;
      }
      ++differing;
      pixel[0] = 255;
      pixel[1] = 0;
      pixel[2] = 255;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(colours.width);
    image.height = static_cast<png_uint_32>(colours.height);
    image.format = PNG_FORMAT_RGB;
    if (png_image_write_to_file(&image, argv[4], 0, colours.rgb.data(), 0, nullptr) == 0) {
      std::cerr << "mandel-count-differences: " << argv[4] << ": " << image.message << '\n';
      return 1;
    }
    std::cout << differing << " of " << a.wide.size() << " pixels differ\n";
    return 0;
  } catch (const PictureFileError& error) {
    std::cerr << "mandel-count-differences: " << error.what() << '\n';
    return 1;
  }
}
