// SPDX-License-Identifier: GPL-3.0-or-later
#include "view_chunk.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "exact_text.h"
#include "messages.h"
#include "proven_view.h"
#include "view_texts.h"

namespace {

using mandel::FaultKind;
using mandel::PrecisionMode;

// The writer picks one format for each view: 3 for a proven view, 1 for a plain one, 2 for the
// rest. The reader holds to the same choice by refusing a plain poster in format 2 and, through
// `absent`, known keys that do not belong to the format.
constexpr std::string_view kPlainFormat = "1";
constexpr std::string_view kFormat = "2";  // a poster of samples, 16 bits or counts
constexpr std::string_view kProvenFormat = "3";
constexpr std::string_view kProvenName = "proven";
constexpr std::size_t kMaxVersion = 32;

// The keys the reader knows, in the order the writer puts them.
enum Key {
  // Each value is an index into kKeys and into the reader's table of values, so the two lists must
  // keep the same order, and kKeyCount must stay last because it sizes both.
  kFormatKey, kCenterX, kCenterY, kPixelSize, kWindowX, kWindowY, kWindowSide, kWidth,
  kHeight, kDepth, kPrecision, kColours, kSupersample, kBitDepth, kValues, kVersion, kUnproven,
  kFault, kFaultPixel, kFaultPosterPixel, kFilm, kKeyCount
};
// A name forgotten here still compiles: the array then ends in an empty name, and the names after
// the gap stand for the wrong keys.
constexpr std::array<std::string_view, kKeyCount> kKeys = {
    "format", "center-x", "center-y", "pixel-size", "window-x", "window-y",
    "window-side-length", "width", "height", "depth", "precision", "colours",
    "supersample", "bit-depth", "values", "version", "unproven", "fault", "fault-pixel",
    "fault-poster-pixel", "film"};

// ReadFault knows only the kinds listed here, while the writer takes whatever kind the view has. A
// new kind must be added here too, or its chunk is written and then refused on reading.
constexpr FaultKind kFaults[] = {FaultKind::FloatDivideByZero, FaultKind::InvalidOperation,
                                 FaultKind::Overflow, FaultKind::IntDivideByZero,
                                 FaultKind::IntOverflow};

[[noreturn]] void Refuse(const std::string& why) { throw ViewChunkError(why); }

// A text of 1 to `maxSize` letters, digits and characters of `others`.
bool IsWord(std::string_view text, std::size_t maxSize, std::string_view others) {
  // The ranges are spelled out, so the result does not depend on the locale. Neither list of
  // `others` in use holds a blank, '=' or a line end, so an accepted word cannot break up the
  // key=value line it is written into.
  if (text.empty() || text.size() > maxSize) return false;
  for (const char c : text) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum && others.find(c) == std::string_view::npos) return false;
  }
  return true;
}

bool IsFingerprint(std::string_view text) { return IsWord(text, kMaxFilmFingerprint, ""); }
bool IsVersion(std::string_view text) { return IsWord(text, kMaxVersion, ".+~-"); }

// A whole number from `min` to `max` written as std::to_string writes it: no sign but a
// '-', no leading zeros, no blanks.
std::int64_t ReadInteger(Key key, std::string_view text, std::int64_t min, std::int64_t max) {
  // Writing the number again and comparing catches what from_chars lets through: "007" reads as 7
  // and "-0" as 0, but neither is written back that way. The end pointer catches a tail as in
  // "12x", and the error code catches an empty text or a number beyond 64 bits.
  std::int64_t value = 0;
  const std::from_chars_result end = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end.ec != std::errc() || end.ptr != text.data() + text.size() ||
      std::to_string(value) != text || value < min || value > max) {
    Refuse(std::string(kKeys[key]) + " " + Quoted(text) + " is not a whole number from " +
           std::to_string(min) + " to " + std::to_string(max));
  }
  return value;
}

double ReadHex(Key key, std::string_view text) {
  const std::optional<double> value = ParseHexText(text);
  if (!value) Refuse(std::string(kKeys[key]) + " " + Quoted(text) + " is not an exact hex float");
  return *value;
}

// An exact number in its canonical text.
mandel::deep::Rational ReadExact(Key key, std::string_view text) {
  // The error is turned into a ViewChunkError that names the key, so that callers of the reader
  // meet one type of error for a bad number, whatever the format.
  try {
    return mandel::deep::ReadCanonicalText(text);
  } catch (const mandel::deep::ExactTextError& error) {
    Refuse(std::string(kKeys[key]) + " " + Quoted(text) + " " + error.what());
  }
}

// The caller does the reading back, since a centre and a side length are read differently. `want`
// is the double the text must lead to: for the side length that is the pixel size, not the length
// itself.
void CheckWindowText(Key key, std::string_view text, bool readsBack, double want) {
  if (!readsBack) {
    Refuse(std::string(kKeys[key]) + " " + Quoted(text) + " does not read as " + HexText(want));
  }
}

mandel::ColourParams ReadColours(std::string_view text) {
  const auto pieces = ColourPieces(text);
  if (!pieces) Refuse("colours " + Quoted(text) + " are not nine whole numbers");
  std::array<std::int32_t, 9> values{};
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The limits are those of 32 bits, so the cast loses nothing.
    values[i] = static_cast<std::int32_t>(ReadInteger(kColours, (*pieces)[i], INT32_MIN, INT32_MAX));
  }
  return ColoursOfValues(values);
}

PrecisionMode ReadPrecision(std::string_view text) {
  const std::optional<PrecisionMode> mode = PrecisionOfName(text);
  if (!mode) Refuse("precision " + Quoted(text) + " is none of single, real48, double, extended");
  return *mode;
}

FaultKind ReadFault(std::string_view text) {
  for (const FaultKind kind : kFaults) {
    // Faults are stored by their description, so rewording one in FaultDescription makes chunks
    // written with the old words unreadable.
    if (mandel::FaultDescription(kind) == text) return kind;
  }
  Refuse("fault " + Quoted(text) + " is not an arithmetic fault");
}

// "COLUMN,ROW" of a pixel of a picture of `width` x `height` pixels.
PicturePixel ReadPixel(Key key, std::string_view text, std::int64_t width, std::int64_t height) {
  // The text is split at the first comma, so "3,4,5" leaves "4,5" as the row, which ReadInteger
  // refuses. `width` and `height` count pixels, hence the largest index is one less.
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) Refuse(std::string(kKeys[key]) + " " + Quoted(text) + " is not COLUMN,ROW");
  return {static_cast<std::int32_t>(ReadInteger(key, text.substr(0, comma), 0, width - 1)),
          static_cast<std::int32_t>(ReadInteger(key, text.substr(comma + 1), 0, height - 1))};
}

std::string PixelText(const PicturePixel& pixel) {
  return std::to_string(pixel.column) + "," + std::to_string(pixel.row);
}

// The picture the pass paints: the poster's, or its sample picture.
std::int64_t PaintedWidth(const PosterView& view) {
  // An area's width is one less than its number of pixels: a width of 799 at 3 samples a side
  // gives 3 * (799 + 1) = 2400 columns. The sum is widened to 64 bits before the 1 is added.
  return view.supersample * (std::int64_t{view.request.Area.Width} + 1);
}
std::int64_t PaintedHeight(const PosterView& view) {
  return view.supersample * (std::int64_t{view.request.Area.Height} + 1);
}

// What format 2 adds, checked alike on writing and reading.
void CheckPixels(const PosterView& view) {
  // PaintedWidth, PaintedHeight and PosterPixelOf rely on a supersample of at least 1, the last
  // because it divides by it, so both the writer and the reader call this before they use them.
  if (view.supersample < 1 || view.supersample > kMaxSupersample) {
    Refuse("supersample " + std::to_string(view.supersample) + " is not from 1 to " + std::to_string(kMaxSupersample));
  }
  if (view.bitDepth != 8 && view.bitDepth != 16) Refuse("bit-depth " + std::to_string(view.bitDepth) + " is neither 8 nor 16");
  if (view.counts && (view.supersample != 1 || view.bitDepth != 16)) {
    Refuse("counts are of one sample a pixel, in 16 bits");
  }
}

// What format 3 adds, checked alike on writing and reading.
void CheckProven(const PosterView& view) {
  // The caller must have seen that `proven` is set. The limit on counts is tested on the exact
  // depth, because the request's MaxIter is capped at 65535 and would not show a deeper one.
  const ProvenNumbers& n = *view.proven;
  if (n.pixelSize.IsZero()) Refuse("pixel-size 0: no view has a pixel size of 0");
  if (n.depth > mandel::deep::kMaxProvenDepth) {
    Refuse("depth " + std::to_string(n.depth) + " is beyond " + std::to_string(mandel::deep::kMaxProvenDepth));
  }
  if (view.counts && n.depth > UINT16_MAX) Refuse("counts are of 16 bits: not beyond a depth of 65535");
}

}  // namespace

const char* ProgramVersion() { return MANDEL_VERSION; }

PicturePixel PosterPixelOf(const PosterView& view, const PicturePixel& sample) {
  // Each poster pixel is a block of N x N samples: at N = 3, sample 7,4 falls in pixel 2,1, whose
  // columns are 6 to 8 and rows 3 to 5. The division gives the block only for samples that are not
  // negative.
  return {sample.column / view.supersample, sample.row / view.supersample};
}

bool PosterView::operator==(const PosterView& other) const {
  // The fields are compared one by one, so a field added to PosterView counts towards equality
  // only once it is added here.
  const mandel::RenderRequest& a = request;
  const mandel::RenderRequest& b = other.request;
  return ColourValues(a.Colours) == ColourValues(b.Colours) && SameBits(a.CenterX, b.CenterX) && SameBits(a.CenterY, b.CenterY) &&
         SameBits(a.PixelSize, b.PixelSize) && a.MaxIter == b.MaxIter && a.Mode == b.Mode &&
         a.Area.Left == b.Area.Left && a.Area.Top == b.Area.Top &&
         a.Area.Width == b.Area.Width && a.Area.Height == b.Area.Height &&
         proven == other.proven && unproven == other.unproven &&
         version == other.version && fault == other.fault && film == other.film &&
         supersample == other.supersample && bitDepth == other.bitDepth && counts == other.counts;
}

PosterView ProvenPoster(ProvenNumbers numbers, std::int32_t width, std::int32_t height,
                        const mandel::ColourParams& colours) {
  PosterView view;
  // The request holds 16 bits of depth, so 70000 becomes 65535 here while `numbers` keeps the full
  // value. This must be read before `numbers` is moved from below.
  view.request.MaxIter = static_cast<std::uint16_t>(std::min<std::uint32_t>(numbers.depth, UINT16_MAX));
  view.request.Colours = colours;
  view.request.Mode = PrecisionMode::Extended;
  view.request.Area = {0, 0, width, height};
  view.proven = std::move(numbers);
  return view;
}

// Builds the text line by line in the order of Key, after checking the view against the limits the
// reader applies. A refusal throws ViewChunkError, and the caller gets no partial text.
std::string FormatViewChunk(const PosterView& view) {
  const mandel::RenderRequest& r = view.request;
  for (const double value : {r.CenterX, r.CenterY, r.PixelSize}) {
    if (!std::isfinite(value)) Refuse("a view with a value that is not finite");
  }
  for (const std::int32_t side : {r.Area.Width, r.Area.Height}) {
    if (side < 0 || side > kMaxAreaSide) Refuse("a drawing area side beyond 0.." + std::to_string(kMaxAreaSide));
  }
  if (PrecisionName(r.Mode).empty()) Refuse("a precision without a name");
  if (!IsVersion(view.version)) Refuse("version " + Quoted(view.version) + " is not a version");
  if (view.film && !IsFingerprint(*view.film)) {
    Refuse("film " + Quoted(*view.film) + " is not a fingerprint");
  }
  CheckPixels(view);
  if (view.proven) CheckProven(view);
  // The sides and the supersample have been checked by now, so both factors are positive and the
  // product can become unsigned. The limit counts samples, not poster pixels: an area of 99 x 49
  // at N = 2 allows 200 * 100 = 20000 unproven ones.
  const auto painted = static_cast<std::uint64_t>(PaintedWidth(view) * PaintedHeight(view));
  if (view.unproven > 0 && (!view.proven || view.unproven > painted)) {
    Refuse("unproven pixels beyond a proven view's picture");
  }
  std::string text;
  const auto line = [&text](Key key, std::string_view value) {
    text.append(kKeys[key]).append("=").append(value).append("\n");
  };
  line(kFormatKey, view.proven ? kProvenFormat : view.Plain() ? kPlainFormat : kFormat);
  if (view.proven) {
    const ProvenNumbers& n = *view.proven;
    line(kCenterX, mandel::deep::CanonicalText(n.centerX));
    line(kCenterY, mandel::deep::CanonicalText(n.centerY));
    line(kPixelSize, mandel::deep::CanonicalText(n.pixelSize));
  } else {
    line(kCenterX, HexText(r.CenterX));
    line(kCenterY, HexText(r.CenterY));
    line(kPixelSize, HexText(r.PixelSize));
    // The window texts state the centre and pixel size a second time. The reader takes its numbers
    // from the hex floats above and only checks that these texts lead to the same doubles.
    line(kWindowX, CentreText(r.CenterX));
    line(kWindowY, CentreText(r.CenterY));
    // The reader demands this line for every width above 0 and refuses it for 0, so SideLengthText
    // has to give a text in just those cases.
    if (const std::optional<std::string> side = SideLengthText(r.PixelSize, r.Area.Width)) {
      line(kWindowSide, *side);
    }
  }
  line(kWidth, std::to_string(r.Area.Width));
  line(kHeight, std::to_string(r.Area.Height));
  // A proven view's depth comes from its exact numbers, as MaxIter may be capped.
  line(kDepth, std::to_string(view.proven ? view.proven->depth : r.MaxIter));
  line(kPrecision, view.proven ? kProvenName : PrecisionName(r.Mode));
  line(kColours, ColoursText(r.Colours));
  // The reader requires these three keys in every format but 1, so a proven view writes them even
  // at one sample and 8 bits.
  if (view.proven || !view.Plain()) {
    line(kSupersample, std::to_string(view.supersample));
    line(kBitDepth, std::to_string(view.bitDepth));
    line(kValues, view.counts ? "counts" : "colours");
  }
  line(kVersion, view.version);
  // No line stands for 0: the reader refuses "unproven=0", which leaves one way to write it.
  if (view.unproven > 0) line(kUnproven, std::to_string(view.unproven));
  if (view.fault) {
    line(kFault, mandel::FaultDescription(view.fault->kind));
    // A fault may have no pixel, and then only its kind is written. The pixel is one of the
    // painted picture, so its bounds grow with the supersample.
    if (const std::optional<PicturePixel>& pixel = view.fault->pixel) {
      if (pixel->column < 0 || pixel->column >= PaintedWidth(view) || pixel->row < 0 ||
          pixel->row >= PaintedHeight(view)) {
        Refuse("a fault's pixel outside the picture");
      }
      line(kFaultPixel, PixelText(*pixel));
      if (view.supersample > 1) line(kFaultPosterPixel, PixelText(PosterPixelOf(view, *pixel)));
    }
  }
  if (view.film) line(kFilm, *view.film);
  if (view.proven && text.size() > kMaxProvenViewChunkText) {
    Refuse("the exact texts of the view take " + std::to_string(text.size()) +
           " characters, more than a poster's view holds (" + std::to_string(kMaxProvenViewChunkText) + ")");
  }
  return text;
}

// Works in two steps: the lines are first sorted into a table by key, then the view is built from
// the table. The order of the lines therefore does not matter, not even that of the format. The
// table's entries point into `text`.
PosterView ParseViewChunk(std::string_view text) {
  // The longest a text of any format may be; the shorter limit of formats 1 and 2 once the
  // format is known.
  if (text.size() > kMaxProvenViewChunkText) {
    Refuse("longer than " + std::to_string(kMaxProvenViewChunkText) + " characters");
  }
  std::array<std::optional<std::string_view>, kKeyCount> values;
  std::size_t number = 0;
  for (std::string_view rest = text; !rest.empty();) {
    ++number;
    const std::string where = "line " + std::to_string(number);
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) Refuse(where + " is cut short (no line end)");
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    for (const char c : line) {
      // Bytes of 128 and above are refused whether char is signed or not: they are either
      // negative, so below the blank, or above '~'. A tab or a carriage return is refused too.
      if (c < ' ' || c > '~') Refuse(where + " has a character that is not printable ASCII");
    }
    // Only the first '=' divides the line, so a value may hold more of them. An empty line has
    // none and is refused.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || equals == 0) Refuse(where + " is not key=value");
    const std::string_view key = line.substr(0, equals);
    for (std::size_t k = 0; k < kKeys.size(); ++k) {
      // A key that matches no name is passed over without an error, even when repeated; only known
      // keys are refused when given twice.
      if (kKeys[k] != key) continue;
      if (values[k]) Refuse("key " + Quoted(key) + " is given twice");
      values[k] = line.substr(equals + 1);
    }
  }
  if (!values[kFormatKey]) Refuse("no key 'format'");
  const std::string_view format = *values[kFormatKey];
  if (format != kPlainFormat && format != kFormat && format != kProvenFormat) {
    Refuse("format " + Quoted(format) + " is not known");
  }
  const bool proven = format == kProvenFormat;
  if (!proven && text.size() > kMaxViewChunkText) {
    Refuse("longer than " + std::to_string(kMaxViewChunkText) + " characters");
  }

  PosterView view;
  mandel::RenderRequest& r = view.request;
  const auto required = [&values](Key key) {
    if (!values[key]) Refuse("no key " + Quoted(kKeys[key]));
    return *values[key];
  };
  const auto absent = [&values, format](std::initializer_list<Key> keys) {
    for (const Key key : keys) {
      if (values[key]) Refuse("key " + Quoted(kKeys[key]) + " in a view of format " + std::string(format));
    }
  };
  ProvenNumbers numbers;
  if (proven) {
    numbers.centerX = ReadExact(kCenterX, required(kCenterX));
    numbers.centerY = ReadExact(kCenterY, required(kCenterY));
    numbers.pixelSize = ReadExact(kPixelSize, required(kPixelSize));
  } else {
    r.CenterX = ReadHex(kCenterX, required(kCenterX));
    r.CenterY = ReadHex(kCenterY, required(kCenterY));
    r.PixelSize = ReadHex(kPixelSize, required(kPixelSize));
  }
  r.Area.Width = static_cast<std::int32_t>(ReadInteger(kWidth, required(kWidth), 0, kMaxAreaSide));
  r.Area.Height = static_cast<std::int32_t>(ReadInteger(kHeight, required(kHeight), 0, kMaxAreaSide));
  if (proven) {
    numbers.depth = static_cast<std::uint32_t>(ReadInteger(kDepth, required(kDepth), 0, mandel::deep::kMaxProvenDepth));
    const std::string_view precision = required(kPrecision);
    if (precision != kProvenName) Refuse("precision " + Quoted(precision) + " in a view of format 3, which is proven");
    // This replaces the whole view, so the fields set further down must come after it. `r` still
    // refers to the request inside `view`, and the sides it held are passed as arguments before
    // they are overwritten.
    view = ProvenPoster(std::move(numbers), r.Area.Width, r.Area.Height, ReadColours(required(kColours)));
    absent({kWindowX, kWindowY, kWindowSide});
  } else {
    r.MaxIter = static_cast<std::uint16_t>(ReadInteger(kDepth, required(kDepth), 0, UINT16_MAX));
    r.Mode = ReadPrecision(required(kPrecision));
    r.Colours = ReadColours(required(kColours));
  }
  if (format != kPlainFormat) {
    view.supersample = static_cast<std::int32_t>(ReadInteger(kSupersample, required(kSupersample), 1, kMaxSupersample));
    // The range lets 9 to 15 through; CheckPixels below refuses them.
    view.bitDepth = static_cast<int>(ReadInteger(kBitDepth, required(kBitDepth), 8, 16));
    const std::string_view kind = required(kValues);
    if (kind != "colours" && kind != "counts") Refuse("values " + Quoted(kind) + " are neither colours nor counts");
    view.counts = kind == "counts";
    CheckPixels(view);
    if (format == kFormat && view.Plain()) Refuse("format 2 for a plain poster, which format 1 holds");
  } else {
    absent({kSupersample, kBitDepth, kValues});
  }
  if (!proven) absent({kUnproven});
  if (proven) {
    CheckProven(view);
    if (values[kUnproven]) {
      // CheckPixels has already bounded the supersample that this limit is computed from.
      view.unproven = static_cast<std::uint64_t>(
          ReadInteger(kUnproven, *values[kUnproven], 1, PaintedWidth(view) * PaintedHeight(view)));
    }
  }
  view.version = required(kVersion);
  if (!IsVersion(view.version)) Refuse("version " + Quoted(view.version) + " is not a version");
  if (values[kFault]) {
    view.fault = PassFault{ReadFault(*values[kFault]), std::nullopt};
    if (values[kFaultPixel]) {
      view.fault->pixel = ReadPixel(kFaultPixel, *values[kFaultPixel], PaintedWidth(view), PaintedHeight(view));
    }
  } else if (values[kFaultPixel]) {
    Refuse("a fault-pixel without a fault");
  }
  // The poster pixel is required when there is a fault pixel and more than one sample a side, and
  // forbidden otherwise. It adds nothing new, so it is only compared with the one worked out from
  // the sample.
  const bool posterPixel = view.supersample > 1 && view.fault && view.fault->pixel;
  if (values[kFaultPosterPixel] && !posterPixel) {
    Refuse("a fault-poster-pixel without a fault-pixel of a sample picture");
  }
  if (posterPixel) {
    const PicturePixel pixel = ReadPixel(kFaultPosterPixel, required(kFaultPosterPixel),
                                         r.Area.Width + 1, r.Area.Height + 1);
    if (!(pixel == PosterPixelOf(view, *view.fault->pixel))) {
      Refuse("fault-poster-pixel " + Quoted(*values[kFaultPosterPixel]) + " is not the pixel of sample " +
             PixelText(*view.fault->pixel));
    }
  }
  if (values[kFilm]) {
    view.film = *values[kFilm];
    if (!IsFingerprint(*view.film)) Refuse("film " + Quoted(*view.film) + " is not a fingerprint");
  }
  // A proven view has no window texts to check; `absent` has already refused them.
  if (proven) return view;

  const std::string_view x = required(kWindowX), y = required(kWindowY);
  CheckWindowText(kWindowX, x, ReadsAsCentre(x, r.CenterX), r.CenterX);
  CheckWindowText(kWindowY, y, ReadsAsCentre(y, r.CenterY), r.CenterY);
  if (r.Area.Width == 0) {
    if (values[kWindowSide]) Refuse("a window-side-length over a width of 0");
  } else {
    const std::string_view side = required(kWindowSide);
    CheckWindowText(kWindowSide, side, ReadsAsPixelSize(side, r.PixelSize, r.Area.Width), r.PixelSize);
  }
  return view;
}
