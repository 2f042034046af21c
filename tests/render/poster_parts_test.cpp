// SPDX-License-Identifier: GPL-3.0-or-later
// Merging a poster's parts refuses every folder that does not hold exactly the complete
// parts of one poster and split, with a message that names what is wrong, writing nothing
// and leaving an earlier poster of that name as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "part_job.h"
#include "poster_merge.h"
#include "render_pass.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

using test_files::ReadFile;

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// next call reads it. A folder that does not exist is not created and raises no error here.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Two views with different centerY make parts of different posters; a null version keeps the one
// that PosterView starts with.
PosterView View(double centerY, const char* version = nullptr) {
  PosterView view;
  // The area holds the last column and row, so the picture is 501 x 401 pixels; at 1/256 a pixel
  // its 400 steps down span 1.5625.
  view.request = {-0.75, centerY, 0x1p-8, 200, {-4, -4, 4, 1, 1, 1, 255, 255, 0},
                  mandel::PrecisionMode::Double, {0, 0, 500, 400}};
  if (version) view.version = version;
  return view;
}

// Renders one part, counted from 0, of a split into the given number of parts; the callback draws
// only the rows of the share it is handed.
void Part(const PosterView& view, const std::string& poster, std::int32_t part, std::int32_t parts) {
  RenderPart(
      view, poster, part, parts,
      [&](const mandel::RenderRequest& samples, const mandel::RowPlan& share, mandel::PixelSurface& surface) {
        return mandel::DrawPlannedRows(samples, share, surface, 2);
      },
      nullptr, 2);
}

TEST(MergeParts, RefusesAllButTheCompletePartsOfOnePoster) {
  const fs::path dir = fs::path(WORK_DIR) / "merge_refusals";
  const std::string poster = (dir / "p.png").string();
  const std::string parts = PartsFolder(poster);
  const auto part = [&](std::int32_t k, std::int32_t n) { return PartPath(poster, k, n); };

  struct Case {
    const char* what;
    std::function<void()> make;  // the folder of parts, from three good ones
    std::string message;         // in what() after the folder's or a part's name
  };
  // The messages are put together here, but the lambdas touch no file until the loop calls them,
  // when the three good parts exist. A message that begins with a space leaves out the file names
  // before it.
  const Case kCases[] = {
      {"no folder", [&] { fs::remove_all(parts); }, parts + ": no such folder of parts"},
      {"an empty folder", [&] { fs::remove_all(parts); fs::create_directories(parts); },
       parts + ": no parts in it"},
      {"two parts missing", [&] { fs::remove(part(0, 3)); fs::remove(part(2, 3)); },
       parts + ": parts 0, 2 of 3 are missing"},
      {"a part twice", [&] { fs::copy_file(part(1, 3), parts + "/copy-of-1"); },
       " both hold part 1 of 3"},
      {"a part of another poster", [&] { fs::remove(part(1, 3)); Part(View(0.05), poster, 1, 3); },
       " are parts of two different posters"},
      {"a part of another split", [&] { Part(View(0.1), poster, 1, 4); },
       " are parts of splits into "},
      {"a part of another version",
       [&] { fs::remove(part(2, 3)); Part(View(0.1, "0.9.0"), poster, 2, 3); },
       part(2, 3) + ": a part written by mandel-render 0.9.0, not by this one"},
      {"a part cut short",
       [&] { const std::string bytes = ReadFile(part(0, 3)); WriteFile(part(0, 3), bytes.substr(0, bytes.size() / 2)); },
       part(0, 3) + ": cut short"},
      {"a damaged band",
       [&] { std::string bytes = ReadFile(part(1, 3)); bytes[bytes.size() / 3] ^= 0x20; WriteFile(part(1, 3), bytes); },
       part(1, 3) + ": damaged"},
      {"a changed field of a band's record",
       [&] {
         // The band's offset has to be read while the part is still whole, before the flipped bit
         // is written back.
         const PartHead head = ReadPartHead(part(1, 3));
         std::string bytes = ReadFile(part(1, 3));
         bytes[head.places.front().offset + 4] ^= 1;  // its Adler-32
         WriteFile(part(1, 3), bytes);
       },
       part(1, 3) + ": damaged"},
      {"a damaged end",
       [&] { std::string bytes = ReadFile(part(2, 3)); bytes[bytes.size() - 20] ^= 1; WriteFile(part(2, 3), bytes); },
       part(2, 3) + ": damaged"},
      {"not a part", [&] { WriteFile(parts + "/notes.txt", "rendered on Tuesday\n"); },
       parts + "/notes.txt: not a part of a poster"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Each case spoils its files, so the folder is emptied and all three parts are rendered again.
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (std::int32_t k = 0; k < 3; ++k) Part(View(0.1), poster, k, 3);
    WriteFile(poster, "the earlier poster");
    // Run outside the try block, so that an error while preparing the files is not taken for a
    // refusal by MergeParts.
    c.make();
    try {
      MergeParts(poster);
      ADD_FAILURE() << "merged";
    } catch (const PictureFileError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
    EXPECT_EQ(ReadFile(poster), "the earlier poster");
    std::size_t entries = 0;
    // The iterator does not descend into subfolders and a folder adds 0, so the earlier poster
    // alone gives a count of 1.
    for (const auto& entry : fs::directory_iterator(dir)) entries += entry.is_regular_file();
    EXPECT_EQ(entries, 1u) << "a temporary file was left beside the poster";
  }
}

}  // namespace
