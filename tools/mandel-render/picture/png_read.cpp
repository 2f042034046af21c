// SPDX-License-Identifier: GPL-3.0-or-later
// Posters read back with libpng, with its limits set: ReadViewChunk, CheckWholePng and
// ReadWholePng of picture_file.h.
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "picture_file.h"

namespace {

// Chunks larger than this are refused before they are read into memory; the view's text
// is at most kMaxProvenViewChunkText.
constexpr png_alloc_size_t kMaxChunkBytes = 1 << 20;
// Ancillary chunks kept in memory before the picture data, of any kind.
constexpr png_uint_32 kMaxChunks = 64;

// What libpng's callbacks share, through its error and I/O pointers: plain data only,
// since an error leaves them by longjmp.
struct ReadState {
  std::FILE* file;
  char error[200];
};

void OnError(png_structp png, png_const_charp message) {
  auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
  std::snprintf(state->error, sizeof state->error, "%s", message);
  png_longjmp(png, 1);
}

// Whatever libpng only warns about is passed over: a damage that matters is an error here
// (checksums, benign errors), and a warning about another program's chunk is not ours.
void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep data, size_t length) {
  auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
  if (std::fread(data, 1, length, state->file) == length) return;
  png_error(png, std::ferror(state->file) ? std::strerror(errno) : "the file is cut short");
}

// The picture's header and its view chunks, as libpng holds them.
struct Head {
  png_uint_32 width, height;
  int bitDepth, colourType, interlace;
  int views;                  // chunks with the view's key
  const char* text;           // the first one's text
  std::size_t textLength;
  bool compressed;            // it is a zTXt or iTXt chunk
  bool transparency;          // a tRNS chunk, which would add an alpha channel
};

// libpng jumps back here on an error: nothing in these functions has a destructor to skip.
bool ReadHead(png_structp png, png_infop info, Head& head) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  png_get_IHDR(png, info, &head.width, &head.height, &head.bitDepth, &head.colourType,
               &head.interlace, nullptr, nullptr);
  head.transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  png_textp texts = nullptr;
  const int count = png_get_text(png, info, &texts, nullptr);
  head.views = 0;
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(texts[i].key, kViewChunkKey) != 0) continue;
    if (head.views++ > 0) continue;
    head.text = texts[i].text;
    head.textLength = texts[i].text_length;
    head.compressed = texts[i].compression != PNG_TEXT_COMPRESSION_NONE;
  }
  return true;
}

// Each row into `rgb` (`rowBytes` long), passed to `row` with its number.
using RowVisitor = void (*)(void* context, png_uint_32 y, const png_byte* rgb);

bool ReadRows(png_structp png, png_infop info, png_bytep rgb, std::size_t rowBytes,
              png_uint_32 height, RowVisitor row, void* context) {
  if (setjmp(png_jmpbuf(png))) return false;
  // Rows of another length than the RGB rows asked for would overrun them.
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != rowBytes) png_error(png, "rows of an unexpected length");
  for (png_uint_32 y = 0; y < height; ++y) {
    png_read_row(png, rgb, nullptr);
    row(context, y, rgb);
  }
  // Through the end chunk, checking every checksum and that no picture data is left over.
  png_read_end(png, nullptr);
  return true;
}

class PngReader {
 public:
  explicit PngReader(const std::string& path) : path_(path) {
    state_.file = std::fopen(path.c_str(), "rb");
    if (state_.file == nullptr) Fail("cannot read: " + std::string(std::strerror(errno)));
    file_.reset(state_.file);
    png_byte signature[8];
    const std::size_t read = std::fread(signature, 1, sizeof signature, state_.file);
    if (read < sizeof signature && std::ferror(state_.file)) {
      Fail("cannot read: " + std::string(std::strerror(errno)));
    }
    if (read < sizeof signature || png_sig_cmp(signature, 0, sizeof signature) != 0) {
      Fail("not a PNG file");
    }
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state_, OnError, OnWarning);
    if (png_ == nullptr || (info_ = png_create_info_struct(png_)) == nullptr) throw std::bad_alloc();
    png_set_read_fn(png_, &state_, ReadBytes);
    png_set_sig_bytes(png_, sizeof signature);
    png_set_user_limits(png_, kMaxAreaSide + 1, kMaxAreaSide + 1);
    png_set_chunk_cache_max(png_, kMaxChunks);
    png_set_chunk_malloc_max(png_, kMaxChunkBytes);
    // A damaged chunk of any kind is an error, not a warning after which it is dropped.
    png_set_crc_action(png_, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_set_benign_errors(png_, 0);
  }
  ~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  // The view, with the picture's size checked against it; the file is read up to the
  // first picture data.
  PosterView View() {
    Head head{};
    if (!ReadHead(png_, info_, head)) Damaged();
    if (head.views == 0) Fail("no view of mandel-render in it (no \"" + std::string(kViewChunkKey) + "\" chunk)");
    if (head.views > 1) Fail("more than one view chunk");
    if (head.compressed) Fail("the view chunk is compressed");
    PosterView view;
    try {
      view = ParseViewChunk(std::string_view(head.text, head.textLength));
    } catch (const ViewChunkError& error) {
      Fail(std::string("damaged view: ") + error.what());
    }
    const mandel::AreaGeometry area = view.request.Area;
    if (head.width != static_cast<png_uint_32>(area.Width) + 1 ||
        head.height != static_cast<png_uint_32>(area.Height) + 1) {
      Fail("the picture is " + std::to_string(head.width) + " x " + std::to_string(head.height) +
           " pixels, not the " + std::to_string(area.Width + 1) + " x " +
           std::to_string(area.Height + 1) + " of its view");
    }
    const bool palette = head.colourType == PNG_COLOR_TYPE_PALETTE;
    const PixelKind kind = ShapeOf(view).kind;
    // A plain poster may hold RGB where its colours would fit a palette (as earlier
    // versions wrote them); any other holds its own kind of pixels.
    const bool expected =
        kind == PixelKind::Grey16   ? head.colourType == PNG_COLOR_TYPE_GRAY && head.bitDepth == 16
        : kind == PixelKind::Rgb16  ? head.colourType == PNG_COLOR_TYPE_RGB && head.bitDepth == 16
        : view.Plain()              ? (palette || head.colourType == PNG_COLOR_TYPE_RGB) && head.bitDepth == 8
                                    : head.colourType == PNG_COLOR_TYPE_RGB && head.bitDepth == 8;
    if (!expected || head.interlace != PNG_INTERLACE_NONE || head.transparency) {
      Fail("not the pixels of its view without interlacing or transparency, as "
           "mandel-render writes them (8-bit RGB or palette, 16-bit RGB, 16-bit grey counts)");
    }
    // Palette indices are read as the RGB of their colours.
    if (palette) png_set_palette_to_rgb(png_);
    return view;
  }

  // The bytes of a row as Rows reads it.
  static std::size_t RowBytes(const PosterView& view) {
    const std::size_t width = static_cast<std::size_t>(view.request.Area.Width) + 1;
    if (view.counts) return 2 * width;
    return (view.bitDepth == 16 ? 6 : 3) * width;
  }

  // Every row of the picture of `view`, read one at a time, passed to `row` (which must
  // not throw: libpng leaves by longjmp).
  void Rows(const PosterView& view, RowVisitor row, void* context) {
    const std::size_t rowBytes = RowBytes(view);
    std::vector<std::uint8_t> rgb(rowBytes);
    if (!ReadRows(png_, info_, rgb.data(), rowBytes,
                  static_cast<png_uint_32>(view.request.Area.Height) + 1, row, context)) {
      Damaged();
    }
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const { throw PictureFileError(path_ + ": " + what); }
  [[noreturn]] void Damaged() const { Fail(std::string("damaged PNG: ") + state_.error); }

  std::string path_;
  ReadState state_{};
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_{nullptr, std::fclose};
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

}  // namespace

PosterView ReadViewChunk(const std::string& path) { return PngReader(path).View(); }

PosterView CheckWholePng(const std::string& path) {
  PngReader reader(path);
  const PosterView view = reader.View();
  reader.Rows(view, [](void*, png_uint_32, const png_byte*) {}, nullptr);
  return view;
}

PosterPicture ReadWholePng(const std::string& path) {
  PngReader reader(path);
  PosterPicture picture;
  picture.view = reader.View();
  picture.width = picture.view.request.Area.Width + 1;
  picture.height = picture.view.request.Area.Height + 1;
  const std::size_t rowBytes = PngReader::RowBytes(picture.view);
  const std::size_t bytes = rowBytes * static_cast<std::size_t>(picture.height);
  if (picture.view.bitDepth == 16) {
    picture.wide.resize(bytes / 2);
  } else {
    picture.rgb.resize(bytes);
  }
  struct Context {
    PosterPicture* picture;
    std::size_t rowBytes;
  } context{&picture, rowBytes};
  reader.Rows(
      picture.view,
      [](void* data, png_uint_32 y, const png_byte* row) {
        const auto* c = static_cast<Context*>(data);
        if (c->picture->wide.empty()) {
          std::memcpy(c->picture->rgb.data() + y * c->rowBytes, row, c->rowBytes);
          return;
        }
        // Most significant byte first.
        std::uint16_t* values = c->picture->wide.data() + y * (c->rowBytes / 2);
        for (std::size_t i = 0; i < c->rowBytes / 2; ++i) {
          values[i] = static_cast<std::uint16_t>(row[2 * i] << 8 | row[2 * i + 1]);
        }
      },
      &context);
  return picture;
}
