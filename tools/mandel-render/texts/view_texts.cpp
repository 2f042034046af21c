// SPDX-License-Identifier: GPL-3.0-or-later
#include "view_texts.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <functional>

#include "checked_arith.h"
#include "fault.h"
#include "numtext.h"
#include "view.h"

namespace {

// A decimal number: digits d1 d2 ... dn (no sign, d1 not 0 unless the value is 0) worth
// d1.d2...dn x 10^exponent.
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

// The value rounded to `count` significant digits (std::to_chars: correctly rounded, and
// blind to the locale).
Decimal Rounded(long double value, int count) {
  char text[64];
  const std::to_chars_result end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, count - 1);
  const std::string_view written(text, static_cast<std::size_t>(end.ptr - text));
  Decimal d;
  std::size_t i = 0;
  if (written[i] == '-') {
    d.negative = true;
    ++i;
  }
  for (; written[i] != 'e'; ++i) {
    if (written[i] != '.') d.digits += written[i];
  }
  std::from_chars(written.data() + i + (written[i + 1] == '+' ? 2 : 1),
                  written.data() + written.size(), d.exponent);
  return d;
}

// The next decimal of the same number of digits away from zero (+1) or toward it (-1) in
// the last digit; a carry or borrow past the first digit moves the exponent. A zero has no
// neighbour toward zero and stays as it is.
Decimal Neighbour(const Decimal& d, int step) {
  Decimal next = d;
  std::string& digits = next.digits;
  const char low = step > 0 ? '9' : '0';
  std::size_t i = digits.size();
  while (i > 0 && digits[i - 1] == low) digits[--i] = step > 0 ? '0' : '9';
  if (i == 0) {
    if (step < 0) return d;
    // 99..9 + 1 is 10..0: one digit more, kept to the count by moving the exponent.
    digits.insert(digits.begin(), '1');
    digits.pop_back();
    ++next.exponent;
    return next;
  }
  digits[i - 1] = static_cast<char>(digits[i - 1] + step);
  if (digits[0] == '0' && digits.size() > 1) {
    // 10..0 - 1 is 09..9: the first digit drops off and a 9 comes at the end.
    digits.erase(0, 1);
    digits += '9';
    --next.exponent;
  }
  return next;
}

// The window's form: fixed for a moderate exponent ("-0,7436438870371587", "5,0",
// "0,000001"), scientific beyond ("1,5E-20"); always with a decimal comma and at least
// one digit after it.
std::string Text(Decimal d) {
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  std::string text = d.negative ? "-" : "";
  if (d.digits == "0") return text + "0,0";
  if (d.exponent >= -6 && d.exponent < 16) {
    if (d.exponent < 0) {
      return text + "0," + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
    }
    const std::size_t whole = static_cast<std::size_t>(d.exponent) + 1;
    if (d.digits.size() <= whole) {
      return text + d.digits + std::string(whole - d.digits.size(), '0') + ",0";
    }
    return text + d.digits.substr(0, whole) + ',' + d.digits.substr(whole);
  }
  const std::string fraction = d.digits.size() > 1 ? d.digits.substr(1) : "0";
  return text + d.digits[0] + ',' + fraction + 'E' + std::to_string(d.exponent);
}

// The shortest text of `value` that `readsBack` accepts. Of each length the nearest
// decimal is tried first and then its two neighbours, which may lie within the accepted
// interval when the nearest does not (`value` need not be in its middle). At 21 digits
// the text reads as `value` itself.
std::string Shortest(long double value, const std::function<bool(const std::string&)>& readsBack) {
  for (int count = 1; count <= 21; ++count) {
    const Decimal nearest = Rounded(value, count);
    for (const Decimal& d : {nearest, Neighbour(nearest, 1), Neighbour(nearest, -1)}) {
      const std::string text = Text(d);
      if (readsBack(text)) return text;
    }
  }
  return Text(Rounded(value, 21));
}

// The text read as the window reads its fields, then turned into the view's value by
// `derive`; nullopt where either step faults or the text is not a number.
template <typename Derive>
std::optional<double> WindowReading(std::string_view text, Derive derive) {
  try {
    const std::optional<long double> value = mandel::ParseWholeReal(text);
    if (value) return derive(*value);
  } catch (const mandel::ArithmeticFault&) {
    // beyond the range: no reading
  }
  return std::nullopt;
}

struct NamedPrecision {
  mandel::PrecisionMode mode;
  std::string_view name;
};
constexpr NamedPrecision kPrecisionNames[] = {{mandel::PrecisionMode::Single, "single"},
                                              {mandel::PrecisionMode::Real48, "real48"},
                                              {mandel::PrecisionMode::Double, "double"},
                                              {mandel::PrecisionMode::Extended, "extended"}};

}  // namespace

bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

std::string HexText(double value) {
  char text[64];
  const bool negative = std::signbit(value);
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, std::fabs(value),
                                                 std::chars_format::hex);
  return (negative ? "-0x" : "0x") + std::string(text, end.ptr);
}

std::optional<double> ParseHexText(std::string_view text) {
  std::string_view digits = text;
  if (digits.starts_with('-')) digits.remove_prefix(1);
  if (!digits.starts_with("0x")) return std::nullopt;
  digits.remove_prefix(2);
  double magnitude = 0;
  const std::from_chars_result end = std::from_chars(
      digits.data(), digits.data() + digits.size(), magnitude, std::chars_format::hex);
  if (end.ec != std::errc() || end.ptr != digits.data() + digits.size() ||
      !std::isfinite(magnitude) || std::signbit(magnitude)) {
    return std::nullopt;
  }
  const double value = text.starts_with('-') ? -magnitude : magnitude;
  // Only the one text HexText writes: no other spelling of the same value.
  if (HexText(value) != text) return std::nullopt;
  return value;
}

bool ReadsAsCentre(std::string_view text, double centre) {
  const std::optional<double> read =
      WindowReading(text, [](long double value) { return mandel::ToDouble(value); });
  return read && SameBits(*read, centre);
}

bool ReadsAsPixelSize(std::string_view text, double pixelSize, std::int32_t areaWidth) {
  const std::optional<double> read = WindowReading(text, [areaWidth](long double side) {
    return mandel::PixelSizeForSide(side, areaWidth);
  });
  return read && SameBits(*read, pixelSize);
}

std::string CentreText(double centre) {
  return Shortest(centre, [centre](const std::string& text) { return ReadsAsCentre(text, centre); });
}

std::optional<std::string> SideLengthText(double pixelSize, std::int32_t areaWidth) {
  if (areaWidth == 0) return std::nullopt;
  // The side as the window shows it after a drag: the area's width in pixels of this size.
  const long double side = mandel::Mul(areaWidth, pixelSize);
  return Shortest(side, [pixelSize, areaWidth](const std::string& text) {
    return ReadsAsPixelSize(text, pixelSize, areaWidth);
  });
}

std::string_view PrecisionName(mandel::PrecisionMode mode) {
  for (const auto& p : kPrecisionNames) {
    if (p.mode == mode) return p.name;
  }
  return {};
}

std::optional<mandel::PrecisionMode> PrecisionOfName(std::string_view name) {
  for (const auto& p : kPrecisionNames) {
    if (p.name == name) return p.mode;
  }
  return std::nullopt;
}

std::string ColoursText(const mandel::ColourParams& colours) {
  std::string text;
  for (const std::int32_t value : ColourValues(colours)) {
    if (!text.empty()) text += ',';
    text += std::to_string(value);
  }
  return text;
}

std::array<std::int32_t, 9> ColourValues(const mandel::ColourParams& k) {
  return {k.RedStep,   k.RedInt,   k.RedOffset,   k.GreenStep, k.GreenInt,
          k.GreenOffset, k.BlueStep, k.BlueInt, k.BlueOffset};
}

mandel::ColourParams ColoursOfValues(const std::array<std::int32_t, 9>& v) {
  mandel::ColourParams k{};
  k.RedStep = v[0];
  k.RedInt = v[1];
  k.RedOffset = v[2];
  k.GreenStep = v[3];
  k.GreenInt = v[4];
  k.GreenOffset = v[5];
  k.BlueStep = v[6];
  k.BlueInt = v[7];
  k.BlueOffset = v[8];
  return k;
}

std::optional<std::array<std::string_view, 9>> ColourPieces(std::string_view text) {
  std::array<std::string_view, 9> pieces;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::size_t comma = text.find(',');
    const bool last = i + 1 == pieces.size();
    if (last != (comma == std::string_view::npos)) return std::nullopt;
    pieces[i] = text.substr(0, comma);
    text.remove_prefix(last ? text.size() : comma + 1);
  }
  return pieces;
}
