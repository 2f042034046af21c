// SPDX-License-Identifier: GPL-3.0-or-later
#include "view_chunk.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "messages.h"
#include "view_texts.h"

namespace {

using mandel::FaultKind;
using mandel::PrecisionMode;

constexpr std::string_view kFormat = "1";
constexpr std::size_t kMaxVersion = 32;

// The keys the reader knows, in the order the writer puts them.
enum Key {
  kFormatKey, kCenterX, kCenterY, kPixelSize, kWindowX, kWindowY, kWindowSide, kWidth,
  kHeight, kDepth, kPrecision, kColours, kVersion, kFault, kFaultPixel, kFilm, kKeyCount
};
constexpr std::array<std::string_view, kKeyCount> kKeys = {
    "format", "center-x", "center-y", "pixel-size", "window-x", "window-y",
    "window-side-length", "width", "height", "depth", "precision", "colours",
    "version", "fault", "fault-pixel", "film"};

constexpr FaultKind kFaults[] = {FaultKind::FloatDivideByZero, FaultKind::InvalidOperation,
                                 FaultKind::Overflow, FaultKind::IntDivideByZero,
                                 FaultKind::IntOverflow};

[[noreturn]] void Refuse(const std::string& why) { throw ViewChunkError(why); }

// A text of 1 to `maxSize` letters, digits and characters of `others`.
bool IsWord(std::string_view text, std::size_t maxSize, std::string_view others) {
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
    if (mandel::FaultDescription(kind) == text) return kind;
  }
  Refuse("fault " + Quoted(text) + " is not an arithmetic fault");
}

// "COLUMN,ROW" of a pixel of a picture of (width + 1) x (height + 1) pixels.
PicturePixel ReadPixel(std::string_view text, const mandel::AreaGeometry& area) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) Refuse("fault-pixel " + Quoted(text) + " is not COLUMN,ROW");
  return {static_cast<std::int32_t>(ReadInteger(kFaultPixel, text.substr(0, comma), 0, area.Width)),
          static_cast<std::int32_t>(ReadInteger(kFaultPixel, text.substr(comma + 1), 0, area.Height))};
}

}  // namespace

const char* ProgramVersion() { return MANDEL_VERSION; }

bool PosterView::operator==(const PosterView& other) const {
  const mandel::RenderRequest& a = request;
  const mandel::RenderRequest& b = other.request;
  return ColourValues(a.Colours) == ColourValues(b.Colours) && SameBits(a.CenterX, b.CenterX) && SameBits(a.CenterY, b.CenterY) &&
         SameBits(a.PixelSize, b.PixelSize) && a.MaxIter == b.MaxIter && a.Mode == b.Mode &&
         a.Area.Left == b.Area.Left && a.Area.Top == b.Area.Top &&
         a.Area.Width == b.Area.Width && a.Area.Height == b.Area.Height &&
         version == other.version && fault == other.fault && film == other.film;
}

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
  std::string text;
  const auto line = [&text](Key key, std::string_view value) {
    text.append(kKeys[key]).append("=").append(value).append("\n");
  };
  line(kFormatKey, kFormat);
  line(kCenterX, HexText(r.CenterX));
  line(kCenterY, HexText(r.CenterY));
  line(kPixelSize, HexText(r.PixelSize));
  line(kWindowX, CentreText(r.CenterX));
  line(kWindowY, CentreText(r.CenterY));
  if (const std::optional<std::string> side = SideLengthText(r.PixelSize, r.Area.Width)) {
    line(kWindowSide, *side);
  }
  line(kWidth, std::to_string(r.Area.Width));
  line(kHeight, std::to_string(r.Area.Height));
  line(kDepth, std::to_string(r.MaxIter));
  line(kPrecision, PrecisionName(r.Mode));
  line(kColours, ColoursText(r.Colours));
  line(kVersion, view.version);
  if (view.fault) {
    line(kFault, mandel::FaultDescription(view.fault->kind));
    if (const std::optional<PicturePixel>& pixel = view.fault->pixel) {
      if (pixel->column < 0 || pixel->column > r.Area.Width || pixel->row < 0 ||
          pixel->row > r.Area.Height) {
        Refuse("a fault's pixel outside the picture");
      }
      line(kFaultPixel, std::to_string(pixel->column) + "," + std::to_string(pixel->row));
    }
  }
  if (view.film) line(kFilm, *view.film);
  return text;
}

PosterView ParseViewChunk(std::string_view text) {
  if (text.size() > kMaxViewChunkText) {
    Refuse("longer than " + std::to_string(kMaxViewChunkText) + " characters");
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
      if (c < ' ' || c > '~') Refuse(where + " has a character that is not printable ASCII");
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || equals == 0) Refuse(where + " is not key=value");
    const std::string_view key = line.substr(0, equals);
    for (std::size_t k = 0; k < kKeys.size(); ++k) {
      if (kKeys[k] != key) continue;
      if (values[k]) Refuse("key " + Quoted(key) + " is given twice");
      values[k] = line.substr(equals + 1);
    }
  }
  if (!values[kFormatKey]) Refuse("no key 'format'");
  if (*values[kFormatKey] != kFormat) Refuse("format " + Quoted(*values[kFormatKey]) + " is not known");

  PosterView view;
  mandel::RenderRequest& r = view.request;
  const auto required = [&values](Key key) {
    if (!values[key]) Refuse("no key " + Quoted(kKeys[key]));
    return *values[key];
  };
  r.CenterX = ReadHex(kCenterX, required(kCenterX));
  r.CenterY = ReadHex(kCenterY, required(kCenterY));
  r.PixelSize = ReadHex(kPixelSize, required(kPixelSize));
  r.Area.Width = static_cast<std::int32_t>(ReadInteger(kWidth, required(kWidth), 0, kMaxAreaSide));
  r.Area.Height = static_cast<std::int32_t>(ReadInteger(kHeight, required(kHeight), 0, kMaxAreaSide));
  r.MaxIter = static_cast<std::uint16_t>(ReadInteger(kDepth, required(kDepth), 0, UINT16_MAX));
  r.Mode = ReadPrecision(required(kPrecision));
  r.Colours = ReadColours(required(kColours));
  view.version = required(kVersion);
  if (!IsVersion(view.version)) Refuse("version " + Quoted(view.version) + " is not a version");
  if (values[kFault]) {
    view.fault = PassFault{ReadFault(*values[kFault]), std::nullopt};
    if (values[kFaultPixel]) view.fault->pixel = ReadPixel(*values[kFaultPixel], r.Area);
  } else if (values[kFaultPixel]) {
    Refuse("a fault-pixel without a fault");
  }
  if (values[kFilm]) {
    view.film = *values[kFilm];
    if (!IsFingerprint(*view.film)) Refuse("film " + Quoted(*view.film) + " is not a fingerprint");
  }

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
