// SPDX-License-Identifier: GPL-3.0-or-later
// Posters written and read back: the PNG holds the pixels and the view, the same file
// whatever the number of threads; every damaged, cut or hostile file is refused with a
// message that names it; a failed write leaves the earlier file as it was.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fractal.h"
#include "image_surface.h"
#include "picture_file.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

Bytes ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A folder of its own for each test, empty at the start.
class PictureFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(WORK_DIR) / (std::string("picture_file_") + test->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // The names in the folder: no temporary file may be left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

// A view with colour in every channel and rows unlike each other, so that rows, columns or
// channels out of place change the pixels. Its colours repeat every 128 counts, so that
// it is written with a palette.
PosterView TestView(std::int32_t width, std::int32_t height) {
  PosterView view;
  view.request = {-0.7436438870371587, 0.1318259042053988, 2e-6, 300,
                  {8, -4, 4, 1, 1, 2, 0, 255, 60}, mandel::PrecisionMode::Double,
                  {0, 0, width - 1, height - 1}};
  return view;
}

// The same view with a colour for every count (red the count modulo 256, green the
// count / 256) and depth enough for more counts than a palette holds: written as RGB.
PosterView ManyColoursView(std::int32_t width, std::int32_t height) {
  PosterView view = TestView(width, height);
  view.request.MaxIter = 2000;
  view.request.Colours = {1, 1, 0, 1, 256, 1, 0, 0, 0};
  return view;
}

mandel::ImageSurface Painted(const PosterView& view) {
  mandel::ImageSurface image(view.request.Area.Width + 1, view.request.Area.Height + 1);
  mandel::DrawMandel(view.request, image, 1);
  return image;
}

std::vector<std::uint8_t> Rgb(const mandel::ImageSurface& image) {
  std::vector<std::uint8_t> rgb;
  for (std::int32_t y = 0; y < image.Height(); ++y) {
    for (std::int32_t x = 0; x < image.Width(); ++x) {
      for (const int shift : {0, 8, 16}) rgb.push_back((image.Pixel(x, y) >> shift) & 0xFF);
    }
  }
  return rgb;
}

// The colour type in a PNG's header: 2 for RGB, 3 for palette indices.
int ColourType(const Bytes& png) { return static_cast<unsigned char>(png.at(25)); }

TEST_F(PictureFile, APngHoldsThePixelsAndTheViewWhateverTheThreads) {
  struct Case {
    PosterView view;
    int colourType;
  };
  // Tall enough for several bands of rows, so that the bands' joins are read back too, in
  // either kind of row.
  const Case kCases[] = {{TestView(301, 4000), 3}, {ManyColoursView(301, 2000), 2}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.colourType);
    const mandel::ImageSurface image = Painted(c.view);
    WritePicture(image, Path("one.png"), PictureFormat::Png, c.view, 1);
    EXPECT_EQ(ColourType(ReadFile(Path("one.png"))), c.colourType);
    const PosterPicture read = ReadWholePng(Path("one.png"));
    EXPECT_EQ(read.width, image.Width());
    EXPECT_EQ(read.height, image.Height());
    EXPECT_TRUE(read.rgb == Rgb(image));
    EXPECT_TRUE(read.view == c.view);
    EXPECT_TRUE(ReadViewChunk(Path("one.png")) == c.view);
    for (const unsigned threads : {2u, 3u, 8u}) {
      const std::string name = "threads" + std::to_string(threads) + ".png";
      WritePicture(image, Path(name), PictureFormat::Png, c.view, threads);
      EXPECT_EQ(ReadFile(Path(name)), ReadFile(Path("one.png"))) << threads << " threads";
    }
  }
}

TEST_F(PictureFile, APaletteHoldsTheColoursOfTheViewsCountsWhenUpTo256) {
  // Red is the count, so counts 1 to depth - 1 take depth - 1 colours and the depth takes
  // white: a palette up to a depth of 256, whatever few of them the picture shows. A
  // colour that faults is never painted, and takes no place in the palette.
  struct Case {
    std::uint16_t depth;
    std::int32_t redInterval;
    int colourType;
  };
  const Case kCases[] = {{1, 1, 3}, {255, 1, 3}, {256, 1, 3}, {257, 1, 2}, {4000, 0, 3}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.depth);
    PosterView view = TestView(16, 17);
    view.request.MaxIter = c.depth;
    view.request.Colours = {1, 0, 0, c.redInterval, 1, 1, 0, 0, 0};
    mandel::ImageSurface image(16, 17);
    try {
      mandel::DrawMandel(view.request, image, 1);
    } catch (const mandel::ArithmeticFault&) {
      view.fault = PassFault{mandel::FaultKind::IntDivideByZero, std::nullopt};
    }
    WritePicture(image, Path("p.png"), PictureFormat::Png, view);
    EXPECT_EQ(ColourType(ReadFile(Path("p.png"))), c.colourType);
    EXPECT_TRUE(ReadWholePng(Path("p.png")).rgb == Rgb(image));
  }
}

// A PNG's chunks, to be damaged one at a time and put together again with good checksums.
struct Chunk {
  std::string type;
  Bytes data;
};

std::vector<Chunk> Chunks(const Bytes& png) {
  std::vector<Chunk> chunks;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length = length << 8 | static_cast<unsigned char>(png[at + i]);
    chunks.push_back({png.substr(at + 4, 4), png.substr(at + 8, length)});
    at += 12 + length;
  }
  return chunks;
}

Bytes Assembled(const std::vector<Chunk>& chunks) {
  Bytes png("\x89PNG\r\n\x1A\n", 8);
  const auto put32 = [&png](std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>(value >> shift);
  };
  for (const Chunk& c : chunks) {
    put32(static_cast<std::uint32_t>(c.data.size()));
    const Bytes typed = c.type + c.data;
    png += typed;
    put32(static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
  }
  return png;
}

Bytes TextChunk(const std::string& key, const std::string& text) { return key + '\0' + text; }

Bytes Deflated(const std::string& text) {
  Bytes out(compressBound(text.size()), '\0');
  uLongf size = out.size();
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
           text.size());
  out.resize(size);
  return out;
}

TEST_F(PictureFile, RefusesEveryFileThatIsNotAWholePoster) {
  const PosterView view = TestView(40, 30);
  WritePicture(Painted(view), Path("good.png"), PictureFormat::Png, view);
  const Bytes good = ReadFile(Path("good.png"));
  const std::vector<Chunk> chunks = Chunks(good);
  ASSERT_EQ(chunks.size(), 6u);  // IHDR, sRGB, the view, the palette, IDAT, IEND
  ASSERT_EQ(chunks[1].type, "sRGB");
  ASSERT_EQ(chunks[1].data, Bytes(1, '\0'));  // perceptual
  ASSERT_EQ(chunks[2].type, "tEXt");
  ASSERT_EQ(chunks[3].type, "PLTE");
  const std::string viewText = chunks[2].data.substr(sizeof kViewChunkKey);

  const auto with = [&chunks](std::size_t index, const Chunk& chunk) {
    std::vector<Chunk> edited = chunks;
    edited[index] = chunk;
    return Assembled(edited);
  };
  const auto adding = [&chunks](std::size_t before, const Chunk& chunk) {
    std::vector<Chunk> edited = chunks;
    edited.insert(edited.begin() + static_cast<std::ptrdiff_t>(before), chunk);
    return Assembled(edited);
  };
  Bytes flippedInText = good;
  flippedInText[good.find("depth=") + 6] ^= 1;  // the chunk's checksum no longer fits
  Bytes flippedInPixels = good;
  flippedInPixels[good.find("IDAT") + 40] ^= 0x10;
  const Chunk otherKey{"tEXt", TextChunk("Comment", viewText)};
  // A header of the good file's size, 8 bits deep, with palette indices, but for what is given.
  const auto header = [](std::uint32_t width, std::uint8_t depth, std::uint8_t colourType,
                         std::uint8_t interlace) {
    Bytes data;
    for (const std::uint32_t value : {width, 30u}) {
      for (int shift = 24; shift >= 0; shift -= 8) data += static_cast<char>(value >> shift);
    }
    return Chunk{"IHDR", data + Bytes{static_cast<char>(depth), static_cast<char>(colourType), 0,
                                      0, static_cast<char>(interlace)}};
  };
  // Grey pixels have no palette: the good file's without its palette chunk.
  const Bytes grey = Assembled({header(40, 8, 0, 0), chunks[2], chunks[4], chunks[5]});

  struct Case {
    const char* what;
    Bytes bytes;
    const char* message;  // in what() after the file's name
    bool viewReadable;    // the chunk reads, only the whole file is refused
  };
  const Case kCases[] = {
      {"empty", "", "not a PNG file", false},
      {"a PPM", "P6\n1 1\n255\n\xFF\xFF\xFF", "not a PNG file", false},
      {"a text", "format=1\n", "not a PNG file", false},
      {"the signature alone", good.substr(0, 8), "cut short", false},
      {"cut in the header", good.substr(0, 20), "cut short", false},
      {"cut in the view", good.substr(0, good.find("depth=")), "cut short", false},
      {"cut in the pixels", good.substr(0, good.find("IDAT") + 30), "cut short", true},
      {"cut before the end chunk", good.substr(0, good.size() - 12), "cut short", true},
      {"a damaged view chunk", flippedInText, "CRC error", false},
      {"damaged pixels", flippedInPixels, "damaged PNG", true},
      {"no view chunk", with(2, otherKey), "no view of mandel-render", false},
      {"two view chunks", adding(2, chunks[2]), "more than one view chunk", false},
      {"the view after the pixels",
       Assembled({chunks[0], chunks[1], chunks[3], chunks[4], chunks[2], chunks[5]}),
       "no view of mandel-render", false},
      {"a compressed view", with(2, {"zTXt", TextChunk(kViewChunkKey, '\0' + Deflated(viewText))}),
       "compressed", false},
      {"a damaged view text", with(2, {"tEXt", TextChunk(kViewChunkKey, "format=1\n")}),
       "damaged view: no key", false},
      {"a view text beyond its limit",
       with(2, {"tEXt", TextChunk(kViewChunkKey, viewText + std::string(5000, 'x') + "=\n")}),
       "damaged view: longer than", false},
      {"a chunk beyond the limit", adding(2, {"tEXt", TextChunk("Comment", std::string(2 << 20, 'x'))}),
       "damaged PNG", false},
      {"a view of another size", with(0, header(41, 8, 3, 0)), "not the 40 x 30 of its view", false},
      {"a picture beyond the limits", with(0, header(1000001, 8, 3, 0)), "damaged PNG", false},
      {"grey pixels", grey, "not the pixels of its view", false},
      {"indices of 4 bits", with(0, header(40, 4, 3, 0)), "not the pixels of its view", false},
      {"16-bit RGB for a view of 8 bits", with(0, header(40, 16, 2, 0)), "not the pixels of its view", false},
      {"interlaced", with(0, header(40, 8, 3, 1)), "not the pixels of its view", false},
      {"a transparent colour", adding(4, {"tRNS", Bytes(1, '\0')}), "not the pixels of its view", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string path = Path("bad.png");
    WriteFile(path, c.bytes);
    const auto refuses = [&](auto read) {
      try {
        read(path);
        ADD_FAILURE() << "read";
      } catch (const PictureFileError& error) {
        const std::string message = error.what();
        EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
      }
    };
    refuses(ReadWholePng);
    if (c.viewReadable) {
      EXPECT_TRUE(ReadViewChunk(path) == view);
    } else {
      refuses(ReadViewChunk);
    }
  }
  for (const std::string& path : {Path("missing.png"), dir_.string()}) {
    EXPECT_THROW(ReadViewChunk(path), PictureFileError) << path;
  }
}

TEST_F(PictureFile, AFailedWriteLeavesTheEarlierFileAndNoTemporaryOne) {
  const PosterView view = TestView(20, 20);
  const mandel::ImageSurface image = Painted(view);
  WriteFile(Path("poster.png"), "the earlier file");
  WriteFile(Path("poster.ppm"), "the earlier file");

  PosterView badView = view;
  badView.film = "not a fingerprint";
  EXPECT_THROW(WritePicture(image, Path("poster.png"), PictureFormat::Png, badView), ViewChunkError);
  // Into a folder that does not exist: the message names the file and the reason.
  try {
    WritePicture(image, Path("no/poster.png"), PictureFormat::Png, view);
    ADD_FAILURE() << "written into a missing folder";
  } catch (const PictureFileError& error) {
    EXPECT_EQ(std::string(error.what()), Path("no/poster.png") + ": cannot write: No such file or directory");
  }
  // A disk that fills up halfway: a limit on the size of files, whose signal is ignored so
  // that the write fails as on a full disk.
  {
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldAction = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 500;
    setrlimit(RLIMIT_FSIZE, &small);
    try {
      WritePicture(image, Path("poster.png"), PictureFormat::Png, view);
      ADD_FAILURE() << "written beyond the limit";
    } catch (const PictureFileError& error) {
      EXPECT_EQ(std::string(error.what()), Path("poster.png") + ": cannot write: File too large");
    }
    EXPECT_THROW(WritePicture(image, Path("poster.ppm"), PictureFormat::Ppm, view), PictureFileError);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldAction);
  }
  EXPECT_EQ(ReadFile(Path("poster.png")), "the earlier file");
  EXPECT_EQ(Names(), (std::vector<std::string>{"poster.png", "poster.ppm"}));

  WritePicture(image, Path("poster.png"), PictureFormat::Png, view);
  WritePicture(image, Path("poster.ppm"), PictureFormat::Ppm, view);
  const std::vector<std::uint8_t> rgb = Rgb(image);
  EXPECT_TRUE(ReadWholePng(Path("poster.png")).rgb == rgb);
  EXPECT_EQ(ReadFile(Path("poster.ppm")), "P6\n20 20\n255\n" + std::string(rgb.begin(), rgb.end()));
  EXPECT_EQ(Names(), (std::vector<std::string>{"poster.png", "poster.ppm"}));
}

TEST_F(PictureFile, NewFilesHaveTheUsualPermissions) {
  const PosterView view = TestView(4, 4);
  const mandel::ImageSurface image = Painted(view);
  for (const mode_t mask : {022, 002, 077}) {
    const mode_t old = umask(mask);
    const std::string path = Path("mask" + std::to_string(mask) + ".png");
    WritePicture(image, path, PictureFormat::Png, view);
    umask(old);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << "umask " << mask;
  }
}

}  // namespace
