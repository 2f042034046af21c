// SPDX-License-Identifier: GPL-3.0-or-later
// A poster's part read from arbitrary bytes: a part is whatever the file in the folder
// holds, written by another machine or cut short by a full disk. Reading its head and end,
// and then each of its bands as merge reads them, must return or throw PictureFileError
// (ViewChunkError for the view's text), nothing else: no crash, no hang, no allocation
// beyond the file's size.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "poster_part.h"
#include "poster_shape.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The reader takes a path: the bytes in a file in memory.
  const int fd = memfd_create("part", MFD_CLOEXEC);
  mandel::Require(fd >= 0, "no file in memory");
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    mandel::Require(n > 0, "cannot write the file in memory");
    done += static_cast<std::size_t>(n);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  try {
    const PartHead head = ReadPartHead(path);
    const PosterView view = ParseViewChunk(head.viewText);
    const BandLayout layout = ShapeOf(view).layout;
    const PartBands bands(head);
    for (const BandPlace& place : head.places) {
      if (place.index < 0 || place.index >= layout.bands) continue;
      bands.Read(place, BandBytes(layout, place.index));
    }
  } catch (const PictureFileError&) {
  } catch (const ViewChunkError&) {
  }
  close(fd);
  return 0;
}
