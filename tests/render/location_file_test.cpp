// SPDX-License-Identifier: GPL-3.0-or-later
// Deep-zoom location files: good ones as Kalles Fraktaler writes them and as people edit
// them, read exactly; hostile ones refused, each message naming the file and the line; and
// the pixel size of a zoom over a drawing area's height.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "exact_text.h"
#include "location_file.h"
#include "test_files.h"

namespace {

using mandel::deep::Rational;
using mandel::deep::ReadExactReal;

// Puts content byte for byte into dir / name and returns the path as a string. The tests hand that
// same string to ReadLocation and build the expected messages from it, so the two agree to the
// letter.
std::string Write(const std::filesystem::path& dir, const std::string& name,
                  const std::string& content) {
  const std::filesystem::path path = dir / name;
  // Binary, so that "\r\n", a lone "\n" and NUL bytes reach the file as the case spells them on
  // every platform. The stream is a temporary: it is closed at the end of this statement, so the
  // file is complete before the path is returned.
  std::ofstream(path, std::ios::binary) << content;
  return path.string();
}

// What Kalles Fraktaler writes, cut short: the keys read among others passed over.
const std::string kKfrTail =
    "IterDiv: 1.000000\r\nSmoothMethod: 0\r\nColorMethod: 7\r\nDifferences: 3\r\n"
    "ColorOffset: 0\r\nRotate: 0.000000\r\nRatio: 360.000000\r\n"
    "Colors: 255,255,255,128,0,64,160,0,0,\r\nInteriorColor: 0,0,0,\r\nSmooth: 1\r\n"
    "Palette: 0\r\nSlopes: 1\r\n";

// Each case writes a file, reads it back and compares the numbers with the same values read by
// ReadExactReal from plain text. The comparison is between exact numbers, not spellings: "-0,75"
// in a file must equal "-0.75", and 0x1.8p-3 is 1.5 / 8 = 0.1875.
TEST(ReadLocation, ReadsGoodFilesExactly) {
  const std::filesystem::path dir = test_files::FreshFolder("location_");
  struct Case {
    const char* what;
    std::string content;
    const char* re;
    const char* im;
    const char* zoom;
    // Empty where the file has no Iterations line, so an absent line must stay distinct from any
    // number.
    std::optional<std::int64_t> iterations;
  };
  // A named string, because its case below keeps only the pointer from c_str(): it has to outlive
  // kCases. With the zoom of 1e4000, far above the range of a double, the case passes only if
  // nothing is rounded on the way.
  const std::string longRe = "-1." + std::string(5000, '7') + "3";
  const std::vector<Case> kCases = {
      {"as Kalles Fraktaler writes it",
       "Re: -1.74972191332506363260\r\nIm: 0.00000000000000000000071\r\nZoom: 5.1925E109\r\n"
       "Iterations: 100000\r\n" + kKfrTail,
       "-1.74972191332506363260", "0.00000000000000000000071", "5.1925E109", 100000},
      {"a byte order mark, blanks and tabs around keys and values, no Iterations",
       "\xEF\xBB\xBF  Zoom :\t2.0E300  \n\tIm:-0.5\nRe :  0.25\t\n", "0.25", "-0.5", "2.0E300",
       std::nullopt},
      {"a decimal comma, a hex float, lines without a key, the greatest Iterations",
       "A location\n\nRe: -0,75\nIm: 0x1.8p-3\nZoom: 1\nIterations: 100000000\nUnknown: x\n",
       "-0.75", "0.1875", "1", 100000000},
      {"the least Iterations, a last line without a line end, lowercase keys passed over",
       "re: 9\nRe: 1e-20000\nIm: -1e20000\nIterations: 0001\nZoom: 0.5", "1e-20000", "-1e20000",
       "0.5", 1},
      {"a centre of 5000 digits", "Re: " + longRe + "\nIm: 0\nZoom: 1e4000\n", longRe.c_str(), "0",
       "1e4000", std::nullopt},
      {"exactly 1 MiB",
       [] {
         std::string content = "Re: 0\nIm: 0\nZoom: 1\n";
         // Fills up to the limit itself: 20 bytes of keys, 1048555 of '#' and the line end make
         // 1048576. The long line has no colon and so must be passed over.
         return content + std::string(kMaxLocationFileBytes - content.size() - 1, '#') + "\n";
       }(),
       "0", "0", "1", std::nullopt},
  };
  int i = 0;
  for (const Case& c : kCases) {
    const std::string path = Write(dir, "good" + std::to_string(i++) + ".kfr", c.content);
    // Caught inside the loop, so that a refusal is reported under its case's name and the
    // remaining cases still run.
    try {
      const Location location = ReadLocation(path);
      EXPECT_TRUE(location.re == ReadExactReal(c.re)) << c.what << ": " << location.re.Fraction();
      EXPECT_TRUE(location.im == ReadExactReal(c.im)) << c.what << ": " << location.im.Fraction();
      EXPECT_TRUE(location.zoom == ReadExactReal(c.zoom)) << c.what;
      EXPECT_EQ(location.iterations, c.iterations) << c.what;
    } catch (const LocationError& error) {
      ADD_FAILURE() << c.what << ": refused: " << error.what();
    }
  }
  // Exact, not through a double: 0.1 is 1/10.
  const Location tenth = ReadLocation(Write(dir, "tenth.kfr", "Re: 0.1\nIm: 0\nZoom: 1\n"));
  // Through a double the fraction would be 3602879701896397/36028797018963968.
  EXPECT_EQ(tenth.re.Fraction(), "1/10");
}

// Each file must be refused with exactly the expected text, so a change of wording in the reader's
// messages needs the same change here.
TEST(ReadLocation, RefusesHostileFilesNamingTheLine) {
  const std::filesystem::path dir = test_files::FreshFolder("location_");
  struct Case {
    const char* what;
    // A std::string and not a const char*, since some contents hold NUL bytes; those cases give
    // the length too (22 and 21), without which the text would end at the first NUL.
    std::string content;
    std::string message;  // after "<path>: "
  };
  const std::string kIterations = "is not a whole number from 1 to 100000000";
  const std::vector<Case> kCases = {
      {"no Re", "Im: 0\nZoom: 1\n", "has no line 'Re: ...': a location gives Re, Im and Zoom"},
      {"no Im", "Re: 0\nZoom: 1\n", "has no line 'Im: ...': a location gives Re, Im and Zoom"},
      {"no Zoom", kKfrTail + "Re: 0\r\nIm: 0\r\n",
       "has no line 'Zoom: ...': a location gives Re, Im and Zoom"},
      {"empty", "", "has no line 'Re: ...': a location gives Re, Im and Zoom"},
      {"Re twice", "Re: 0\nIm: 0\nRe: 1\nZoom: 1\n",
       "line 3: Re is given a second time (first on line 1)"},
      {"Iterations twice", "Re: 0\nIm: 0\nZoom: 1\nIterations: 5\n\nIterations: 5\n",
       "line 6: Iterations is given a second time (first on line 4)"},
      {"Zoom: 0", "Re: 0\nIm: 0\nZoom: 0\n",
       "line 3: Zoom: '0' is not above 0: a zoom gives the view's height as 4 / zoom"},
      {"a negative zoom", "Re: 0\r\nIm: 0\r\nZoom: -2.0E300\r\n",
       "line 3: Zoom: '-2.0E300' is not above 0: a zoom gives the view's height as 4 / zoom"},
      {"Zoom: abc", "Re: 0\nIm: 0\nZoom: abc\n",
       "line 3: Zoom: 'abc' is not a number: its character 1, 'a', does not fit"},
      {"an empty value", "Re:\nIm: 0\nZoom: 1\n", "line 1: Re: '' is not a number: it is empty"},
      {"a long value, quoted cut", "Re: 0\nIm: 0." + std::string(60, '5') + "x\nZoom: 1\n",
       "line 2: Im: '0.55555555555555555555555555555555555555...' (63 characters) is not a "
       "number: its character 63, 'x', does not fit"},
      {"a value beyond the limits", "Re: 1e-20001\nIm: 0\nZoom: 1\n",
       "line 1: Re: '1e-20001' has a magnitude below 10^-20000, the smallest that is read but 0"},
      {"a value too long", "Re: 0\nIm: 0\nZoom: 1" + std::string(20000, '0') + "\n",
       "line 3: Zoom: '1" + std::string(39, '0') + "...' (20001 characters) has more than 20000 "
       "characters"},
      {"Iterations: 0", "Re: 0\nIm: 0\nZoom: 1\nIterations: 0\n",
       "line 4: Iterations: '0' " + kIterations},
      {"Iterations: 100000001", "Re: 0\nIm: 0\nZoom: 1\nIterations: 100000001\n",
       "line 4: Iterations: '100000001' " + kIterations},
      {"Iterations of many digits", "Re: 0\nIm: 0\nZoom: 1\nIterations: 99999999999999999999999\n",
       "line 4: Iterations: '99999999999999999999999' " + kIterations},
      {"Iterations not whole", "Re: 0\nIm: 0\nZoom: 1\nIterations: 1e3\n",
       "line 4: Iterations: '1e3' " + kIterations},
      {"Iterations negative", "Iterations: -5\nRe: 0\nIm: 0\nZoom: 1\n",
       "line 1: Iterations: '-5' " + kIterations},
      {"NUL bytes", std::string("Re: 0\nIm: 0\0\0\nZoom: 1\n", 22),
       "line 2: byte 0x00 at column 6: not a text file"},
      {"NUL bytes after a bad line", std::string("Re: x\nIm: 0\nZoom: 1\n\0", 21),
       "line 4: byte 0x00 at column 1: not a text file"},
      {"another control character", "Re: 0\nIm: 0\x1b[1m\nZoom: 1\n",
       "line 2: byte 0x1B at column 6: not a text file"},
      {"2 MiB", "Re: 0\nIm: 0\nZoom: 1\n" + std::string(2 << 20, '#'),
       "has more than 1048576 bytes: not a location file, which is a few kilobytes"},
      {"1 MiB and a byte",
       [] {
         std::string content = "Re: 0\nIm: 0\nZoom: 1\n";
         // One byte past the limit: 20 bytes of keys and 1048557 of '#' make 1048577. Together
         // with the accepted file of exactly 1 MiB this fixes the limit from both sides.
         return content + std::string(kMaxLocationFileBytes - content.size() + 1, '#');
       }(),
       "has more than 1048576 bytes: not a location file, which is a few kilobytes"},
  };
  int i = 0;
  for (const Case& c : kCases) {
    const std::string path = Write(dir, "bad" + std::to_string(i++) + ".kfr", c.content);
    try {
      ReadLocation(path);
      // Reached only when ReadLocation returns, as a refusal leaves by the exception.
      ADD_FAILURE() << c.what << ": not refused";
    } catch (const LocationError& error) {
      EXPECT_EQ(error.what(), path + ": " + c.message) << c.what;
    }
  }
}

// The reasons are the system's own texts for a missing file and for a directory, so they hold
// where the C library words them this way.
TEST(ReadLocation, SaysWhyAFileCannotBeRead) {
  const std::filesystem::path dir = test_files::FreshFolder("location_");
  struct Case {
    std::string path;
    std::string message;
  };
  const Case kCases[] = {
      {(dir / "missing.kfr").string(), "cannot read: No such file or directory"},
      {dir.string(), "cannot read: Is a directory"},
  };
  for (const Case& c : kCases) {
    try {
      ReadLocation(c.path);
      ADD_FAILURE() << c.path << ": not refused";
    } catch (const LocationError& error) {
      EXPECT_EQ(error.what(), c.path + ": " + c.message);
    }
  }
}

// The view is 4 / zoom high, so a pixel is 4 / (zoom * height): zoom 2 over 3 rows gives 4 / 6 =
// 2/3, which no double holds. For the deep zoom the expected value is built from whole numbers,
// 5.1925E109 being 51925 * 10^105.
TEST(PixelSizeOfZoom, SpansTheAreasHeightExactly) {
  struct Case {
    const char* zoom;
    std::int32_t height;
    Rational want;
  };
  const Case kCases[] = {
      {"1", 1, Rational(4)},
      {"1", 2, Rational(2)},
      {"2", 3, Rational(2, 3)},
      {"0.5", 4, Rational(2)},
      {"5.1925E109", 719,
       Rational(4) / (Rational(51925) * ReadExactReal("1e105") * Rational(719))},
  };
  for (const Case& c : kCases) {
    EXPECT_TRUE(PixelSizeOfZoom(ReadExactReal(c.zoom), c.height) == c.want)
        << c.zoom << " over " << c.height;
  }

  // The zoom is given as a Rational, not read from a file: ReadLocation already refuses a zoom of
  // 0 or less, so only a direct call reaches this check. The messages name no file or line for the
  // same reason.
  struct Refused {
    Rational zoom;
    std::int32_t height;
    const char* message;
  };
  const Refused kRefused[] = {
      {Rational(1), 0, "a drawing area 0 high has no pixel size for a zoom, which spans the area's height"},
      {Rational(1), -1, "a drawing area -1 high has no pixel size for a zoom, which spans the area's height"},
      {Rational(0), 1, "a zoom of 0 or less gives no pixel size"},
      {Rational(-1, 2), 1, "a zoom of 0 or less gives no pixel size"},
  };
  for (const Refused& c : kRefused) {
    try {
      PixelSizeOfZoom(c.zoom, c.height);
      ADD_FAILURE() << c.zoom.Fraction() << " over " << c.height << ": not refused";
    } catch (const LocationError& error) {
      // Both sides are C strings, so EXPECT_EQ would compare the pointers and not the text.
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

}  // namespace
