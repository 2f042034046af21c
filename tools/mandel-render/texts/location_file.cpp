// SPDX-License-Identifier: GPL-3.0-or-later
#include "location_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "exact_text.h"
#include "messages.h"

namespace {

using mandel::deep::Rational;

// The file's bytes, one more than the limit at most: enough to know it is too large
// without reading a file of any size.
std::string ReadBounded(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw LocationError(path + ": cannot read: " + std::strerror(errno));
  std::string bytes;
  std::array<char, 65536> buffer;
  // The size is tested before each read, so the last read can carry the string past the limit by
  // up to one buffer; the check after the loop then refuses it.
  while (bytes.size() <= kMaxLocationFileBytes) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    // A signal that arrives before any byte is read is no failure: the read is tried again and
    // nothing is lost.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Kept before close, which may set errno itself and so change the reason reported.
      const int error = errno;
      ::close(fd);
      throw LocationError(path + ": cannot read: " + std::strerror(error));
    }
    if (got == 0) break;
    bytes.append(buffer.data(), static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (bytes.size() > kMaxLocationFileBytes) {
    throw LocationError(path + ": has more than " + std::to_string(kMaxLocationFileBytes) +
                        " bytes: not a location file, which is a few kilobytes");
  }
  return bytes;
}

// Refuses the first control character that a text file does not hold, by its line and
// column, before any line is read: a binary file is named as one, whatever its first
// lines look like.
void RefuseBinary(const std::string& path, std::string_view text) {
  std::size_t line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, since where char is signed the bytes of UTF-8 text from 0x80 up would be negative
    // and count as control characters.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++line;
      lineStart = i + 1;
    } else if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", c);
      throw LocationError(path + ": line " + std::to_string(line) + ": byte " + code +
                          " at column " + std::to_string(i - lineStart + 1) +
                          ": not a text file");
    }
  }
}

// The result is a view into the caller's characters and lives no longer than they do. Text that is
// empty or all blanks gives an empty view.
std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A whole number of decimal digits alone, from 1 to the limit.
std::optional<std::int64_t> Iterations(std::string_view text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (const char c : text) {
    value = value * 10 + (c - '0');
    // Tested after every digit, so that a long run of digits ends here before the value can
    // overflow. Leading zeros do no harm: "007" gives 7.
    if (value > kMaxLocationIterations) return std::nullopt;
  }
  if (value < 1) return std::nullopt;
  return value;
}

// The order is shared with kKeyNames and with the field table in ReadLocation. kKeys is the count
// and also stands for a name that matches none.
enum Key { kRe, kIm, kZoom, kIterations, kKeys };
constexpr std::array<const char*, kKeys> kKeyNames = {"Re", "Im", "Zoom", "Iterations"};

}  // namespace

// Takes the file line by line, with the keys in any order. Lines without a colon or with an
// unknown name are passed over, so other notes may stand in the file; a known key with a bad value
// throws.
Location ReadLocation(const std::string& path) {
  const std::string bytes = ReadBounded(path);
  std::string_view text = bytes;
  // A UTF-8 byte order mark would otherwise stick to the first line's name and keep it from
  // matching a key.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  RefuseBinary(path, text);

  Location location;
  std::array<std::size_t, kKeys> lineOf{};  // 0: not yet given
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline takes all that is left, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    // For lines ending in CR LF: Trimmed strips only blanks and tabs, so the CR would stay in the
    // value.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = Trimmed(line.substr(0, colon));
    const std::string_view value = Trimmed(line.substr(colon + 1));
    int key = 0;
    while (key < kKeys && name != kKeyNames[key]) ++key;
    if (key == kKeys) continue;

    const std::string at = path + ": line " + std::to_string(lineNumber) + ": ";
    const std::string keyName = kKeyNames[key];
    if (lineOf[key] != 0) {
      throw LocationError(at + keyName + " is given a second time (first on line " +
                          std::to_string(lineOf[key]) + ")");
    }
    lineOf[key] = lineNumber;
    const std::string what = at + keyName + ": " + Quoted(value) + " ";

    if (key == kIterations) {
      location.iterations = Iterations(value);
      if (!location.iterations) {
        throw LocationError(what + "is not a whole number from 1 to " +
                            std::to_string(kMaxLocationIterations));
      }
      continue;
    }
    Rational number;
    try {
      number = mandel::deep::ReadExactReal(value);
    } catch (const mandel::deep::ExactTextError& error) {
      throw LocationError(what + error.what());
    }
    if (key == kZoom && number.Sign() <= 0) {
      throw LocationError(what + "is not above 0: a zoom gives the view's height as 4 / zoom");
    }
    // Indexed by key: kIterations has already gone on to the next line, so only 0 to 2 arrive
    // here.
    Rational* const field[] = {&location.re, &location.im, &location.zoom};
    *field[key] = std::move(number);
  }

  // Iterations may be absent and is then left as Location sets it up.
  for (const Key key : {kRe, kIm, kZoom}) {
    if (lineOf[key] == 0) {
      throw LocationError(path + ": has no line '" + kKeyNames[key] +
                          ": ...': a location gives Re, Im and Zoom");
    }
  }
  return location;
}

// The view is 4 / zoom high and is shared among the area's rows, as an exact rational: zoom 2 on
// 1000 rows gives 4 / 2000 = 1/500. Both checks come first, so the divisor is above 0.
Rational PixelSizeOfZoom(const Rational& zoom, std::int32_t areaHeight) {
  if (areaHeight <= 0) {
    throw LocationError("a drawing area " + std::to_string(areaHeight) +
                        " high has no pixel size for a zoom, which spans the area's height");
  }
  if (zoom.Sign() <= 0) throw LocationError("a zoom of 0 or less gives no pixel size");
  return Rational(4) / (zoom * Rational(areaHeight));
}
