// SPDX-License-Identifier: GPL-3.0-or-later
// ParseViewChunk over arbitrary bytes: the text of a poster's view chunk is whatever the
// file holds. It must return or throw ViewChunkError, nothing else, and what it returns
// must be a view that FormatViewChunk writes within the chunk's limit (of its format) and
// that reads back as the same view.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_check.h"
#include "view_chunk.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using mandel::Quoted;
  using mandel::Require;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::optional<PosterView> view;
  try {
    view = ParseViewChunk(text);
  } catch (const ViewChunkError&) {
    return 0;
  }
  const std::size_t limit = view->proven ? kMaxProvenViewChunkText : kMaxViewChunkText;
  Require(text.size() <= limit, "a text beyond the limit is read: " + Quoted(text));
  std::string written;
  try {
    written = FormatViewChunk(*view);
  } catch (const ViewChunkError& error) {
    Require(false, Quoted(text) + " reads as a view that cannot be written: " + error.what());
  }
  Require(written.size() <= limit, Quoted(text) + " is written beyond the limit");
  Require(ParseViewChunk(written) == *view, Quoted(text) + " does not read back as written");
  return 0;
}
