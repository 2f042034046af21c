// SPDX-License-Identifier: GPL-3.0-or-later
// The view chunk's text and the texts it is made of: exact hex floats, the window's
// shortest decimal-comma texts, and the reader that refuses anything the writer does not
// write.
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "checked_arith.h"
#include "exact_text.h"
#include "numtext.h"
#include "start_view.h"
#include "view.h"
#include "view_chunk.h"
#include "view_texts.h"

namespace {

using mandel::PrecisionMode;

// Compares bit patterns because == would let -0.0 pass for 0.0. The round trips below must keep
// the sign of a zero as well as the last bit of the fraction.
bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Each value goes both ways: HexText must give exactly the listed spelling, and ParseHexText must
// turn that spelling back into the same bits. The second list then holds near misses that the
// reader must refuse.
TEST(HexText, WritesAsPercentAAndReadsOnlyThatSpelling) {
  struct Case { double value; const char* text; };
  // The table takes in both zeros, the largest double and the smallest subnormal. The subnormal
  // keeps a leading 0 and the exponent -1022 instead of being normalised to 0x1p-1074.
  const Case kCases[] = {
      {0.0, "0x0p+0"},
      {-0.0, "-0x0p+0"},
      {1.0, "0x1p+0"},
      {5.0 / 611, "0x1.0c268bf0eaa1cp-7"},
      {-0.7436438870371587, "-0x1.7cbee43d63cbep-1"},
      {DBL_MAX, "0x1.fffffffffffffp+1023"},
      {std::numeric_limits<double>::denorm_min(), "0x0.0000000000001p-1022"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(HexText(c.value), c.text);
    // The result is optional, so the next line tests it before dereferencing. A refused text then
    // fails the expectation instead of reading an empty optional.
    const std::optional<double> read = ParseHexText(c.text);
    EXPECT_TRUE(read && SameBits(*read, c.value)) << c.text;
  }
  // Several of these denote perfectly good numbers in another spelling: 0x1.0p+0 is 1, which is
  // written 0x1p+0, and 0x2p+0 is 2, whose leading digit would be 1. One spelling per value is the
  // rule. 0x1p+1024 is just past DBL_MAX, and blanks or trailing characters are refused too.
  for (const char* text : {"", "-", "0x", "0x1p0", "0x1.0p+0", "0X1p+0", "+0x1p+0", "0x1p+0 ",
                           " 0x1p+0", "0x-1p+0", "--0x1p+0", "0xinf", "0xnan", "1p+0", "0x1p+1024",
                           "0x2p+0", "0x1.0c268bf0eaa1cp-7x"}) {
    EXPECT_FALSE(ParseHexText(text)) << '"' << text << '"';
  }
}

// Fixed examples pin the format first: decimal comma, at least one digit after it, and an exponent
// for very small or large values. Random doubles then check that the texts read back to the same
// bits.
TEST(WindowTexts, AreTheShortestThatReadBackAsTheView) {
  struct Case { double centre; const char* text; };
  // 123456 is written out plainly, while 1e-7 and 1e21 take an exponent. The sign of -0.0 is kept,
  // and 1e-7 still gets its digit after the comma, as 1,0E-7.
  const Case kCentres[] = {
      {0.0, "0,0"},
      {-0.0, "-0,0"},
      {-0.75, "-0,75"},
      {0.1, "0,1"},
      {-0.7436438870371587, "-0,7436438870371587"},
      {1e-7, "1,0E-7"},
      {1.5e-300, "1,5E-300"},
      {123456.0, "123456,0"},
      {1e21, "1,0E21"},
      {DBL_MAX, "1,7976931348623157E308"},
  };
  for (const auto& c : kCentres) EXPECT_EQ(CentreText(c.centre), c.text);

  struct Side { double pixelSize; std::int32_t width; const char* text; };
  // The side is the pixel size times the width: 1e-7 over 1000 gives 0,0001. The first entry is
  // the double nearest 5/611, so over 611 its text must come out as the short 5,0. A negative
  // pixel size gives a negative side.
  const Side kSides[] = {
      {0x1.0c268bf0eaa1cp-7, 611, "5,0"},  // the window's start view
      {1e-7, 1000, "0,0001"},
      {-0.25 / 400, 400, "-0,25"},
      {0.0, 611, "0,0"},
  };
  for (const auto& s : kSides) EXPECT_EQ(SideLengthText(s.pixelSize, s.width), s.text);
  EXPECT_FALSE(SideLengthText(0.01, 0)) << "no side length over a width of 0";

  // Any double: the window reads its text back to it, and the text has no more than the
  // 17 significant digits that always suffice for a double.
  std::mt19937_64 random(16);
  // The generator has a fixed seed, so a failing value turns up again on the next run.
  for (int i = 0; i < 2000; ++i) {
    // Random bits, rather than a random number from a range, reach all exponents, both signs and
    // subnormals. Patterns with all exponent bits set are infinities or NaNs, which have no text
    // to test, and are skipped.
    double value = std::bit_cast<double>(random());
    if (!std::isfinite(value)) continue;
    const std::string centre = CentreText(value);
    EXPECT_TRUE(SameBits(mandel::ToDouble(*mandel::ParseWholeReal(centre)), value)) << centre;
    // Counts the significant digits: the part before any E, without sign and comma, then without
    // zeros at either end. For 1,0E-7 that leaves 10 and then 1, a single digit.
    std::string digits;
    for (const char c : centre.substr(0, centre.find('E'))) {
      if (c >= '0' && c <= '9') digits += c;
    }
    digits.erase(0, digits.find_first_not_of('0'));
    digits.erase(digits.find_last_not_of('0') + 1);
    EXPECT_LE(digits.size(), 17u) << centre;

    // Keeps the random fraction bits but moves the size into the range from 2^-20 up to 2^-19, so
    // that the side length stays an ordinary number. For 3.0, ilogb is 1 and the result is 3 *
    // 2^-21, or 1.5 * 2^-20.
    const double pixelSize = std::ldexp(std::fabs(value), -std::ilogb(value) - 20);
    // The remainder is 0 to 16382, so the width is 1 to 16383 and never 0, for which there is no
    // side length.
    const std::int32_t width = static_cast<std::int32_t>(random() % 16383) + 1;
    const std::optional<std::string> side = SideLengthText(pixelSize, width);
    // An assertion rather than an expectation, because the following lines dereference the
    // optional.
    ASSERT_TRUE(side);
    // The side text must lead back to the exact pixel size when divided over the same width,
    // although both multiplication and division round.
    EXPECT_TRUE(SameBits(mandel::PixelSizeForSide(*mandel::ParseWholeReal(*side), width), pixelSize))
        << *side << " over " << width;
  }
}

// Builds a plain view with fixed depth and colours; the tests then change single fields. Width and
// height are those of the drawing area, and the picture has one pixel more each way: width 4 means
// columns 0 to 4. The colours are held as three steps, three intervals and three offsets, while
// the chunk's text groups them by channel.
PosterView View(double x, double y, double pixelSize, std::int32_t width, std::int32_t height,
                PrecisionMode mode) {
  PosterView view;
  view.request = {x, y, pixelSize, 4096, {-4, -4, 4, 1, 1, 1, 255, 255, 0}, mode, {0, 0, width, height}};
  return view;
}

// Formats each view, checks the length limit, and expects the parsed text to equal the whole view.
// The views sit at the ends of the allowed ranges or combine optional fields, so a field added to
// PosterView needs a view here that sets it.
TEST(ViewChunk, ReadsBackEveryViewItWrites) {
  // A pixel size of 0 can still be written in format 1, and a fault may come without the pixel it
  // happened at.
  PosterView faulted = View(0, 1, 0, 4, 4, PrecisionMode::Single);
  faulted.fault = PassFault{mandel::FaultKind::FloatDivideByZero, std::nullopt};
  PosterView frame = View(-0.75, 0.1, 1e-5, 1919, 1079, PrecisionMode::Real48);
  frame.film = "0123456789abcdefABCDEF";
  // With a width of 1919 and a height of 1079 this is the last pixel of the last row, the furthest
  // a fault may lie.
  frame.fault = PassFault{mandel::FaultKind::IntOverflow, PicturePixel{1919, 1079}};
  // The pixel size is divided by the width so that the side length, about -DBL_MAX, is still
  // finite. The height of 0 is a picture of a single row.
  PosterView extremes = View(-DBL_MAX, std::numeric_limits<double>::denorm_min(), -DBL_MAX / 16383,
                             16383, 0, PrecisionMode::Double);
  extremes.request.Colours = {INT32_MIN, INT32_MAX, 0, -1, 1, 2, 3, 4, 5};
  extremes.request.MaxIter = 65535;
  PosterView smooth = View(-0.75, 0.1, 1e-5, 999, 499, PrecisionMode::Double);
  smooth.supersample = 16;
  smooth.bitDepth = 16;
  // The fault's pixel counts samples: (999 + 1) * 16 = 16000 columns and (499 + 1) * 16 = 8000
  // rows, so this is the last sample of both.
  smooth.fault = PassFault{mandel::FaultKind::InvalidOperation, PicturePixel{15999, 7999}};
  PosterView wide = View(-0.75, 0.1, 1e-5, 999, 499, PrecisionMode::Double);
  wide.bitDepth = 16;
  PosterView counts = View(-0.75, 0.1, 1e-5, 999, 499, PrecisionMode::Single);
  // Counts go with 16 bits and one sample a pixel; the refusal tests below show that 8 bits or a
  // supersample of 2 cannot be written with them.
  counts.counts = true;
  counts.bitDepth = 16;
  counts.fault = PassFault{mandel::FaultKind::IntDivideByZero, PicturePixel{999, 0}};
  const PosterView kViews[] = {
      smooth, wide, counts,
      View(0, 0, 0x1.0c268bf0eaa1cp-7, 611, 611, PrecisionMode::Extended),
      View(-0.7436438870371587, 0.1318259042053988, 1e-10, 800, 600, PrecisionMode::Extended),
      View(-0.0, -0.0, -1e-300, 1, 1, PrecisionMode::Single),
      View(0.5, 0.5, 0.01, 0, 10, PrecisionMode::Double),  // no side length over a width of 0
      faulted, frame, extremes,
  };
  for (const PosterView& view : kViews) {
    const std::string text = FormatViewChunk(view);
    EXPECT_LE(text.size(), kMaxViewChunkText);
    EXPECT_TRUE(ParseViewChunk(text) == view) << text;
  }
}

// Pins the exact bytes, including the order of the keys. The round trip alone would not notice if
// writer and reader changed together, and posters already saved would then no longer read.
TEST(ViewChunk, WritesTheDocumentedText) {
  PosterView view = View(-0.7436438870371587, 0.1318259042053988, 1e-7, 1000, 1000,
                         PrecisionMode::Extended);
  view.version = "1.0.0";
  view.fault = PassFault{mandel::FaultKind::Overflow, PicturePixel{6, 5}};
  EXPECT_EQ(FormatViewChunk(view),
            "format=1\n"
            "center-x=-0x1.7cbee43d63cbep-1\n"
            "center-y=0x1.0dfabd5a9f5e6p-3\n"
            "pixel-size=0x1.ad7f29abcaf48p-24\n"
            "window-x=-0,7436438870371587\n"
            "window-y=0,1318259042053988\n"
            "window-side-length=0,0001\n"
            "width=1000\n"
            "height=1000\n"
            "depth=4096\n"
            "precision=extended\n"
            "colours=-4,1,255,-4,1,255,4,1,0\n"
            "version=1.0.0\n"
            "fault=Floating point overflow\n"
            "fault-pixel=6,5\n");
  // A poster of samples in format 2, which a reader of format 1 alone refuses; the fault's
  // pixel is a sample's, and the poster's pixel it falls in is given too.
  view.supersample = 3;
  view.bitDepth = 16;
  // Three samples a side put sample 2002,5 into poster pixel 667,1, since 2002 / 3 = 667 and 5 / 3
  // = 1 in whole numbers. That is the last line of the text below.
  view.fault = PassFault{mandel::FaultKind::Overflow, PicturePixel{2002, 5}};
  view.request.PixelSize = 1e-7;
  EXPECT_EQ(FormatViewChunk(view),
            "format=2\n"
            "center-x=-0x1.7cbee43d63cbep-1\n"
            "center-y=0x1.0dfabd5a9f5e6p-3\n"
            "pixel-size=0x1.ad7f29abcaf48p-24\n"
            "window-x=-0,7436438870371587\n"
            "window-y=0,1318259042053988\n"
            "window-side-length=0,0001\n"
            "width=1000\n"
            "height=1000\n"
            "depth=4096\n"
            "precision=extended\n"
            "colours=-4,1,255,-4,1,255,4,1,0\n"
            "supersample=3\n"
            "bit-depth=16\n"
            "values=colours\n"
            "version=1.0.0\n"
            "fault=Floating point overflow\n"
            "fault-pixel=2002,5\n"
            "fault-poster-pixel=667,1\n");
}

// Each refused view should break one rule only, so that the exception cannot come from another.
// Fields that have to agree with the broken one are therefore set to valid values.
TEST(ViewChunk, RefusesWhatItCannotWrite) {
  PosterView infinite = View(INFINITY, 0, 1, 4, 4, PrecisionMode::Double);
  PosterView tooWide = View(0, 0, 1, kMaxAreaSide + 1, 4, PrecisionMode::Double);
  PosterView badFilm = View(0, 0, 1, 4, 4, PrecisionMode::Double);
  badFilm.film = "with blank";
  PosterView longFilm = badFilm;
  longFilm.film = std::string(kMaxFilmFingerprint + 1, 'a');
  PosterView badVersion = badFilm;
  // The copy brought the bad film along; without this reset the film would cause the refusal and
  // the line end in the version would go untested.
  badVersion.film.reset();
  badVersion.version = "1.0\n";
  PosterView faultOutside = View(0, 0, 1, 4, 4, PrecisionMode::Double);
  // A width of 4 has columns 0 to 4, so column 5 is the first one outside.
  faultOutside.fault = PassFault{mandel::FaultKind::Overflow, PicturePixel{5, 0}};
  PosterView manySamples = View(0, 0, 1, 4, 4, PrecisionMode::Double);
  manySamples.supersample = kMaxSupersample + 1;
  PosterView twelveBits = View(0, 0, 1, 4, 4, PrecisionMode::Double);
  twelveBits.bitDepth = 12;
  PosterView countsOfSamples = View(0, 0, 1, 4, 4, PrecisionMode::Double);
  countsOfSamples.counts = true;
  countsOfSamples.bitDepth = 16;
  countsOfSamples.supersample = 2;
  // Sets the supersample back to 1, so that the 8 bits are the only thing left that does not go
  // with counts.
  PosterView countsOf8Bits = countsOfSamples;
  countsOf8Bits.supersample = 1;
  countsOf8Bits.bitDepth = 8;
  PosterView widerSamples = View(0, 0, 1, 4, 4, PrecisionMode::Double);
  widerSamples.request.Area.Width = 999999;
  widerSamples.supersample = 16;  // the widest sample picture: 16,000,000 pixels
  EXPECT_NO_THROW(FormatViewChunk(widerSamples));
  PosterView sampleFaultOutside = View(0, 0, 1, 4, 4, PrecisionMode::Double);
  sampleFaultOutside.supersample = 2;
  // (4 + 1) * 2 = 10 sample columns, 0 to 9, so column 10 is the first outside.
  sampleFaultOutside.fault = PassFault{mandel::FaultKind::Overflow, PicturePixel{10, 0}};
  for (const PosterView& view : {infinite, tooWide, badFilm, longFilm, badVersion, faultOutside,
                                 manySamples, twelveBits, countsOfSamples, countsOf8Bits,
                                 sampleFaultOutside}) {
    EXPECT_THROW(FormatViewChunk(view), ViewChunkError);
  }
}

// Starts from texts the writer made and damages one place in each. The reader must throw
// ViewChunkError for all of them, for plain views in format 1 and supersampled ones in format 2,
// but pass over a well-formed key it does not know.
TEST(ViewChunk, RefusesDamagedAndHostileTexts) {
  const std::string good = FormatViewChunk(View(-0.75, 0.1, 1e-5, 640, 480, PrecisionMode::Real48));
  // `good` with the first occurrence of `from` replaced by `to`.
  const auto edited = [&good](const std::string& from, const std::string& to) {
    std::string text = good;
    const std::size_t at = text.find(from);
    // Reports a pattern that no longer occurs in the text, for instance after a change of the
    // written format, by its name before replace throws on the missing position.
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  struct Case { const char* what; std::string text; };
  // Some edits leave a line that is valid by itself but contradicts another. -0x1.9p-1 is a proper
  // hex float, yet window-x still says -0,75; a side of 0,0065 does not fit 1e-5 * 640 = 0,0064.
  // Column 641 is one past the last for a width of 640. The zero byte needs an explicit length of
  // 9, or the string would end before it.
  const Case kCases[] = {
      {"empty", ""},
      {"no line end", good.substr(0, good.size() - 1)},
      {"cut short", good.substr(0, good.size() / 2)},
      {"a missing key", edited("depth=4096\n", "")},
      {"a key twice", good + "depth=4096\n"},
      {"an unknown format", edited("format=1", "format=2")},
      {"no format", edited("format=1\n", "")},
      {"a decimal centre", edited("center-x=-0x1.8p-1", "center-x=-0,75")},
      {"a damaged hex digit", edited("center-x=-0x1.8p-1", "center-x=-0x1.9p-1")},
      {"a window text of another view", edited("window-y=0,1", "window-y=0,2")},
      {"a window side of another size", edited("window-side-length=0,0064", "window-side-length=0,0065")},
      {"a width out of range", edited("width=640", "width=1000000")},
      {"a width with a sign", edited("width=640", "width=+640")},
      {"a width with a leading zero", edited("width=640", "width=0640")},
      {"a negative depth", edited("depth=4096", "depth=-1")},
      {"a depth beyond 16 bits", edited("depth=4096", "depth=65536")},
      {"eight colours", edited("colours=-4,1,255,", "colours=1,255,")},
      {"ten colours", edited("colours=-4,", "colours=-4,-4,")},
      {"a colour beyond 32 bits", edited("colours=-4,", "colours=2147483648,")},
      {"an empty colour", edited("colours=-4,1,", "colours=-4,,")},
      {"an unknown precision", edited("precision=real48", "precision=quad")},
      {"an unknown fault", good + "fault=Stack overflow\n"},
      {"a fault's pixel without a fault", good + "fault-pixel=0,0\n"},
      {"a fault's pixel beyond the width", good + "fault=Division by zero\nfault-pixel=641,0\n"},
      {"a fault's pixel beyond the height", good + "fault=Division by zero\nfault-pixel=0,481\n"},
      {"a fault's pixel of one number", good + "fault=Division by zero\nfault-pixel=3\n"},
      {"a film with a blank", good + "film=ab cd\n"},
      {"a side over a width of 0", edited("width=640", "width=0")},
      {"a blank in a key", edited("depth=", "depth =")},
      {"no '='", edited("depth=4096", "depth 4096")},
      {"a tab", edited("depth=4096", "depth=\t4096")},
      {"a byte beyond ASCII", edited("version=", "version=\xE4")},
      {"a zero byte", edited("version=", std::string("version=\0", 9))},
      {"a carriage return", edited("\n", "\r\n")},
      {"too long", good + "comment=" + std::string(kMaxViewChunkText, 'x') + "\n"},
  };
  for (const auto& c : kCases) {
    EXPECT_THROW(ParseViewChunk(c.text), ViewChunkError) << c.what;
  }

  PosterView smoothView = View(-0.75, 0.1, 1e-5, 640, 480, PrecisionMode::Real48);
  smoothView.supersample = 4;
  // Sample 2001,9 at four samples a side lies in poster pixel 500,2, from 2001 / 4 and 9 / 4 in
  // whole numbers. The edits below look for these numbers, so they must change together.
  smoothView.fault = PassFault{mandel::FaultKind::Overflow, PicturePixel{2001, 9}};
  const std::string smooth = FormatViewChunk(smoothView);
  const auto editedSmooth = [&smooth](const std::string& from, const std::string& to) {
    std::string text = smooth;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  // Format 2 needs its supersample, bit depth and values lines, and a faulted sample needs its
  // poster pixel; format 1 may hold none of these. The sample picture has (640 + 1) * 4 = 2564
  // columns, so column 2564 is the first beyond it.
  const Case kSmoothCases[] = {
      {"samples read as format 1", editedSmooth("format=2", "format=1")},
      {"a plain view in format 2", editedSmooth("supersample=4", "supersample=1")},
      {"no supersample", editedSmooth("supersample=4\n", "")},
      {"no bit depth", editedSmooth("bit-depth=8\n", "")},
      {"no values", editedSmooth("values=colours\n", "")},
      {"0 samples a side", editedSmooth("supersample=4", "supersample=0")},
      {"17 samples a side", editedSmooth("supersample=4", "supersample=17")},
      {"12 bits", editedSmooth("bit-depth=8", "bit-depth=12")},
      {"values of another kind", editedSmooth("values=colours", "values=heights")},
      {"counts of samples", editedSmooth("values=colours", "values=counts")},
      {"a sample beyond the sample picture", editedSmooth("fault-pixel=2001,9", "fault-pixel=2564,9")},
      {"a poster pixel of another sample", editedSmooth("fault-poster-pixel=500,2", "fault-poster-pixel=500,3")},
      {"no poster pixel", editedSmooth("fault-poster-pixel=500,2\n", "")},
      {"a poster pixel of a plain poster", good + "fault=Division by zero\nfault-pixel=0,0\nfault-poster-pixel=0,0\n"},
      {"format 2's keys in format 1", good + "supersample=1\n"},
  };
  for (const auto& c : kSmoothCases) {
    EXPECT_THROW(ParseViewChunk(c.text), ViewChunkError) << c.what;
  }
  // Keys a later version may add are passed over.
  EXPECT_TRUE(ParseViewChunk(good + "comment=a later version's key\n") == ParseViewChunk(good));
}

// A proven poster's view: the numbers read from their texts, exactly.
PosterView Proven(const std::string& x, const std::string& y, const std::string& pixelSize,
                  std::uint32_t depth, std::int32_t width, std::int32_t height) {
  using mandel::deep::ReadExactReal;
  // The numbers go in as texts because a double could not hold them: a centre of thousands of
  // digits or a pixel size of 1e-10000 would be rounded or become 0.
  return ProvenPoster({ReadExactReal(x), ReadExactReal(y), ReadExactReal(pixelSize), depth}, width, height,
                      mandel::kStartColours);
}

// The same round trip for views with exact numbers: very long decimals, a fraction, a negative
// pixel size, a hex float given as input, and a depth of 0.
TEST(ProvenViewChunk, ReadsBackEveryViewItWrites) {
  const std::string digits(19990, '7');
  PosterView deep = Proven("-0." + digits, "0." + digits, "1e-10000", 100000000, 999, 499);
  deep.unproven = 500 * 1000;  // every pixel
  deep.film = "0123456789abcdef";
  PosterView third = Proven("-0.75", "0", "1", 300, 2, 2);
  // One third has no finite decimal text, so this view makes the writer use its fraction form.
  third.proven->pixelSize = mandel::deep::Rational(1, 3);  // a side length of 1 over 3 pixels
  PosterView smooth = Proven("-0.7436438870371587047521915", "0.1318259042053119704931320", "-4e-25", 70000,
                             31, 31);
  smooth.supersample = 16;
  smooth.bitDepth = 16;
  smooth.unproven = 5;
  // (31 + 1) * 16 = 512 sample columns, so 511 is the last.
  smooth.fault = PassFault{mandel::FaultKind::IntDivideByZero, PicturePixel{511, 0}};
  // A depth of 65535 is the largest whose counts fit into 16 bits; 65536 is refused further down.
  // Width and height of 0 are a picture of one pixel.
  PosterView counts = Proven("0", "-0", "0x1p-1000", 65535, 0, 0);
  counts.counts = true;
  counts.bitDepth = 16;
  counts.fault = PassFault{mandel::FaultKind::IntOverflow, std::nullopt};
  for (const PosterView& view : {deep, third, smooth, counts, Proven("-2", "1e-300", "0.001", 0, 40, 30)}) {
    const std::string text = FormatViewChunk(view);
    EXPECT_LE(text.size(), kMaxProvenViewChunkText);
    const PosterView read = ParseViewChunk(text);
    EXPECT_TRUE(read == view) << text.substr(0, 300);
    EXPECT_TRUE(read.proven) << text.substr(0, 300);
  }
  // No view's text is longer than format 1 allows but a proven one's.
  EXPECT_GT(FormatViewChunk(deep).size(), 2 * mandel::deep::kMaxExactText);
}

// Unlike format 1, the proven format writes supersample, bit depth and values even when they are
// the plain ones, and has no window lines.
TEST(ProvenViewChunk, WritesTheDocumentedText) {
  PosterView view = Proven("-0.743643887037158704752191506114774", "0.131825904205311970493132056385139",
                           "1e-30", 30000, 32, 32);
  view.version = "1.0.0";
  EXPECT_EQ(FormatViewChunk(view),
            "format=3\n"
            "center-x=-0.743643887037158704752191506114774\n"
            "center-y=0.131825904205311970493132056385139\n"
            "pixel-size=1e-30\n"
            "width=32\n"
            "height=32\n"
            "depth=30000\n"
            "precision=proven\n"
            "colours=-4,1,255,-4,1,255,4,1,0\n"
            "supersample=1\n"
            "bit-depth=8\n"
            "values=colours\n"
            "version=1.0.0\n");
  // Unproven pixels after the version, a fraction as its canonical text.
  view.proven->pixelSize = mandel::deep::ReadExactReal("1e-30") / mandel::deep::Rational(3);
  view.unproven = 12;
  view.fault = PassFault{mandel::FaultKind::FloatDivideByZero, PicturePixel{4, 16}};
  const std::string text = FormatViewChunk(view);
  EXPECT_NE(text.find("\npixel-size=1e-30/3\n"), std::string::npos) << text;
  // The search text holds four neighbouring lines with their line ends, so it checks their order
  // as well as their contents. There is one sample a pixel, so no poster pixel follows the fault.
  EXPECT_NE(text.find("\nversion=1.0.0\nunproven=12\nfault=Floating point division by zero\nfault-pixel=4,16\n"),
            std::string::npos)
      << text;
}

// Most of these lie one step past a limit: a depth of 65536 for counts, 100000001 for any proven
// view, 26 unproven pixels. A pixel size of 0, which format 1 can write, is refused for a proven
// view.
TEST(ProvenViewChunk, RefusesWhatItCannotWrite) {
  PosterView deepCounts = Proven("0", "0", "1e-9", 65536, 4, 4);
  deepCounts.counts = true;
  deepCounts.bitDepth = 16;
  PosterView shallowUnproven = View(0, 0, 1, 4, 4, PrecisionMode::Double);
  shallowUnproven.unproven = 1;
  PosterView tooManyUnproven = Proven("0", "0", "1e-9", 100, 4, 4);
  // The picture has (4 + 1) * (4 + 1) = 25 pixels, so 26 cannot be unproven. The end of the test
  // lowers this to 25, which must be written, to show that the limit itself is allowed.
  tooManyUnproven.unproven = 26;
  PosterView tooDeep = Proven("0", "0", "1e-9", 100000001, 4, 4);
  PosterView zero = Proven("0", "0", "1e-9", 100, 4, 4);
  zero.proven->pixelSize = mandel::deep::Rational(0);
  // Three exact numbers of 2^-66000, of 46133 digits each: beyond the chunk's limit.
  PosterView tooLong = Proven("0x1p-66000", "0x1p-66000", "0x1p-66000", 100, 4, 4);
  for (const PosterView& view : {deepCounts, shallowUnproven, tooManyUnproven, tooDeep, zero, tooLong}) {
    EXPECT_THROW(FormatViewChunk(view), ViewChunkError);
  }
  tooManyUnproven.unproven = 25;
  EXPECT_NO_THROW(FormatViewChunk(tooManyUnproven));
}

TEST(ProvenViewChunk, RefusesDamagedAndHostileTexts) {
  PosterView view = Proven("-0.75", "0.1", "1e-30", 70000, 640, 480);
  view.supersample = 2;
  view.unproven = 3;
  const std::string good = FormatViewChunk(view);
  // The undamaged text has to read back first; otherwise the refusals below could all come from
  // something wrong in the text they share.
  ASSERT_TRUE(ParseViewChunk(good) == view);
  const auto edited = [&good](const std::string& from, const std::string& to) {
    std::string text = good;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  const std::string plain = FormatViewChunk(View(-0.75, 0.1, 1e-5, 640, 480, PrecisionMode::Real48));
  struct Case { const char* what; std::string text; };
  // Values that are equal but spelled differently are refused: 1e-1 for 0.1, or 2e-30/2 for 1e-30.
  // There are (641 * 2) * (481 * 2) = 1233284 samples, so 1233285 unproven is one too many. The
  // counts case also edits supersample and bit depth to what counts need, leaving the depth of
  // 70000 as the reason.
  const Case kCases[] = {
      {"read as format 2", edited("format=3", "format=2")},
      {"a shallow precision", edited("precision=proven", "precision=double")},
      {"a hex float", edited("center-x=-0.75", "center-x=-0x1.8p-1")},
      {"a trailing zero", edited("center-x=-0.75", "center-x=-0.750")},
      {"a decimal comma", edited("center-x=-0.75", "center-x=-0,75")},
      {"an exponent where none is written", edited("center-y=0.1", "center-y=1e-1")},
      {"a fraction of a decimal", edited("pixel-size=1e-30", "pixel-size=1e-30/1")},
      {"a fraction not in lowest terms", edited("pixel-size=1e-30", "pixel-size=2e-30/2")},
      {"a pixel size of 0", edited("pixel-size=1e-30", "pixel-size=0")},
      {"a depth beyond 100000000", edited("depth=70000", "depth=100000001")},
      {"counts beyond 16 bits",
       edited("supersample=2\nbit-depth=8\nvalues=colours", "supersample=1\nbit-depth=16\nvalues=counts")},
      {"a window text", edited("width=", "window-x=-0,75\nwidth=")},
      {"a window side length", edited("width=", "window-side-length=0,1\nwidth=")},
      {"no supersample", edited("supersample=2\n", "")},
      {"no bit depth", edited("bit-depth=8\n", "")},
      {"unproven of 0", edited("unproven=3", "unproven=0")},
      {"more unproven than samples", edited("unproven=3", "unproven=1233285")},
      {"unproven with a sign", edited("unproven=3", "unproven=+3")},
      {"too long", good + "comment=" + std::string(kMaxProvenViewChunkText, 'x') + "\n"},
      {"unproven in format 1", plain + "unproven=1\n"},
      {"a format 1 view named proven", [&plain] {
         // Works on a copy of the format 1 text, since the helper above edits the proven one. The
         // length 16 is that of precision=real48.
         std::string text = plain;
         return text.replace(text.find("precision=real48"), 16, "precision=proven");
       }()},
  };
  for (const auto& c : kCases) {
    EXPECT_THROW(ParseViewChunk(c.text), ViewChunkError) << c.what;
  }
  // Longer than format 1 allows, as a proven view's text may be.
  const std::string longer = good + "comment=" + std::string(2 * kMaxViewChunkText, 'x') + "\n";
  // The added key is unknown and passed over, so the result still equals the view.
  EXPECT_TRUE(ParseViewChunk(longer) == view);
  // The same extra line on a format 1 text is refused, so the length limit has to depend on the
  // format and not be one common maximum.
  EXPECT_THROW(ParseViewChunk(plain + "comment=" + std::string(2 * kMaxViewChunkText, 'x') + "\n"),
               ViewChunkError);
}

}  // namespace
