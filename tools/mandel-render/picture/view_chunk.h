// SPDX-License-Identifier: GPL-3.0-or-later
// The view of a poster as the text of its PNG chunk: everything needed to render the same
// picture again, bit for bit, and nothing that changes from one run to the next (no time
// stamp), so that the same view written twice is the same file.
//
// The chunk is an uncompressed tEXt chunk with the key "mandel-view", written before the
// picture data, so that `strings` shows it and a reader can stop there. Its text is one
// "key=value" line per entry, each ended by '\n', printable ASCII only:
//
//   format=1
//   center-x=-0x1.7cbee43d63cbep-1        exact, as C's "%a" writes a double
//   center-y=0x1.0dfabd5a9f5e6p-3
//   pixel-size=0x1.ad7f29abcaf48p-24
//   window-x=-0,7436438870371587          the window's texts for its fields X, Y and
//   window-y=0,1318259042053988           Seitenlänge: the shortest decimal-comma texts
//   window-side-length=0,0001             from which the window reads the same view
//   width=1000                             the drawing area; the picture is one pixel more
//   height=1000                            each way
//   depth=4096
//   precision=extended                     single, real48, double or extended
//   colours=-4,1,255,-4,1,255,4,1,0        step, interval, offset of red, green, blue
//   supersample=4                          format 2 and 3: samples a side per pixel
//   bit-depth=16                           format 2 and 3: bits a channel, 8 or 16
//   values=colours                         format 2 and 3: colours, or counts (16-bit grey)
//   version=1.0.0                          of the program that wrote it
//   unproven=5                             format 3, where above 0: the pixels (samples of
//                                          a supersampled poster) whose counts are not
//                                          proven
//   fault=Floating point overflow          optional: the fault that ended the pass
//   fault-pixel=6,5                        optional, after a fault: the column and row of
//                                          the picture where the pass stopped (of the
//                                          sample picture where supersample is above 1)
//   fault-poster-pixel=1,1                 with fault-pixel where supersample is above 1:
//                                          the poster's pixel that the sample falls in
//   film=0123456789abcdef                  optional: the fingerprint of a film's frame
//
// A plain poster (one sample a pixel, 8 bits, colours) is written in format 1, which has
// none of the format 2 keys; any other in format 2, which a reader of format 1 refuses,
// so that it never renders such a poster plain without a word.
//
// A proven poster (precision=proven: every count the exact iteration's, proved) is written
// in format 3, which earlier readers refuse: center-x, center-y and pixel-size are exact,
// each in its one canonical text (CanonicalText: "-0.7436438870371587047521915", "1e-30",
// "4e-110/20769"), the depth goes up to 100000000, there are no window-* keys, and the
// format 2 keys are always there. Its text may be up to kMaxProvenViewChunkText long.
//
// The writer puts the keys in this order. The reader takes them in any order; it refuses
// a missing required key, a key given twice, a value out of its range, window texts that
// do not read back as the hex values, exact texts in any form but the canonical one, a
// key of another format, and any text longer than its format's limit. It passes over keys
// it does not know, so that later versions can add optional keys without breaking older
// readers; a new required key bumps "format".
// window-side-length is left out over a width of 0, where no side length gives a pixel size.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fractal.h"
#include "pass_fault.h"
#include "rational.h"

inline constexpr char kViewChunkKey[] = "mandel-view";
inline constexpr std::size_t kMaxViewChunkText = 4096;
// The longest text of a proven poster's view (format 3): its exact numbers may have tens of
// thousands of digits.
inline constexpr std::size_t kMaxProvenViewChunkText = std::size_t{128} << 10;
// The largest drawing area side. The picture is one pixel more each way, at most
// 1,000,000 x 1,000,000 pixels: the most that libpng reads by default. It is never held
// whole in memory (picture_file.h).
inline constexpr std::int32_t kMaxAreaSide = 999999;
// The most samples a side of a pixel: the widest sample picture is 16,000,000 pixels, the
// sum of 256 samples of linear light (2^24 - 1 at most) fits in 32 bits.
inline constexpr std::int32_t kMaxSupersample = 16;
// A film's fingerprint: at most this many characters, each 0-9, a-z or A-Z.
inline constexpr std::size_t kMaxFilmFingerprint = 64;

// The version of this program, as `--version` prints it.
const char* ProgramVersion();

// The exact numbers of a proven poster's view: its centre and pixel size (not 0) as
// rationals, and its depth, up to 100,000,000 (mandel::deep::kMaxProvenDepth).
struct ProvenNumbers {
  mandel::deep::Rational centerX, centerY, pixelSize;
  std::uint32_t depth = 0;
  bool operator==(const ProvenNumbers&) const = default;
};

struct PosterView {
  // Area.Left and Area.Top are 0. Of a proven view (ProvenPoster) it holds the drawing
  // area, the colours and a MaxIter of the depth where that fits 16 bits (65535 above),
  // which is what its palette needs; its centre, pixel size and precision are not the
  // view's (0, 0, 0 and extended): its numbers are in `proven`.
  mandel::RenderRequest request{};
  std::optional<ProvenNumbers> proven;      // the view is proven: its exact numbers
  std::uint64_t unproven = 0;               // of a proven pass: its pixels not proven
  std::string version = ProgramVersion();   // of the program that wrote the poster
  std::optional<PassFault> fault;           // the pass ended in this fault: a partial picture
  std::optional<std::string> film;          // the fingerprint of the film whose frame it is
  // How its pixels are made of the pass (poster_shape.h): N x N samples averaged into each
  // (1 to kMaxSupersample), bits a channel (8 or 16), or the escape counts themselves (as
  // 16-bit grey, one sample a pixel, bitDepth 16).
  std::int32_t supersample = 1;
  int bitDepth = 8;
  bool counts = false;
  // Whether it is a poster of one colour sample a pixel in 8 bits, as format 1 holds where
  // the view is not proven.
  bool Plain() const { return supersample == 1 && bitDepth == 8 && !counts; }
  bool operator==(const PosterView&) const;
};

// The view of a proven poster of `numbers` over a drawing area of width x height, in
// `colours`, one colour sample a pixel in 8 bits.
PosterView ProvenPoster(ProvenNumbers numbers, std::int32_t width, std::int32_t height,
                        const mandel::ColourParams& colours);

// The poster's pixel that a pixel of its sample picture falls in (itself for one sample a
// pixel).
PicturePixel PosterPixelOf(const PosterView& view, const PicturePixel& sample);

// A text that ParseViewChunk refuses; what() says what is wrong ("no key 'depth'").
class ViewChunkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The chunk's text. The request's values must be as mandel-render accepts them (finite
// reals, sides up to kMaxAreaSide); supersample, bit depth and counts as described above
// (no counts above a depth of 65535); a fault's pixel within the (sample) picture; a film
// fingerprint as described above; a proven view's numbers within their limits and its
// text within kMaxProvenViewChunkText; unproven pixels of a proven view only, and no more
// than the (sample) picture has. Throws ViewChunkError for anything else, so that no
// poster is written that cannot be read.
std::string FormatViewChunk(const PosterView& view);

// The view of a chunk's text. Throws ViewChunkError for any text that is not one that
// FormatViewChunk writes, but for the order of its lines and for unknown keys. Linear in
// the text and never reads past it.
PosterView ParseViewChunk(std::string_view text);
