// SPDX-License-Identifier: GPL-3.0-or-later
#include "numtext.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checked_arith.h"
#include "decimal_to_extended.h"

namespace mandel {
namespace {

// Characters are compared as unsigned 8-bit codes, so a byte of 128 or more is an
// ordinary non-digit and never a control character.
unsigned Code(char c) { return static_cast<unsigned char>(c); }
bool IsDigit(char c) { return Code(c) - '0' < 10; }

int HexValue(char c) {
  if (IsDigit(c)) return static_cast<int>(Code(c) - '0');
  if (Code(c) - 'A' < 6) return static_cast<int>(Code(c) - 'A') + 10;
  if (Code(c) - 'a' < 6) return static_cast<int>(Code(c) - 'a') + 10;
  return -1;
}

// The result of converting a whole text: a value, or the 0-based index of the first
// character that does not fit (the text's length when the text ends too early).
struct IntConversion {
  std::optional<std::int32_t> value;
  std::size_t fail = 0;
};

IntConversion ConvertInt(std::string_view t) {
  if (t.empty()) return {std::nullopt, 0};
  std::size_t i = 0;
  if (t[0] == '$' || t[0] == 'x' || t[0] == 'X' ||
      (t[0] == '0' && t.size() > 1 && (t[1] == 'x' || t[1] == 'X'))) {
    i = t[0] == '0' ? 2 : 1;
    if (i == t.size()) return {std::nullopt, i};
    std::uint32_t bits = 0;
    for (; i < t.size(); ++i) {
      const int digit = HexValue(t[i]);
      // The limit keeps the next shift inside 32 bits; the pattern may set the sign bit.
      if (digit < 0 || bits > 0x0FFFFFFFu) return {std::nullopt, i};
      bits = bits * 16 + static_cast<std::uint32_t>(digit);
    }
    return {static_cast<std::int32_t>(bits), 0};
  }

  const bool negative = t[0] == '-';
  if (t[0] == '+' || t[0] == '-') ++i;
  if (i == t.size()) return {std::nullopt, i};
  std::int64_t magnitude = 0;
  for (; i < t.size(); ++i) {
    if (!IsDigit(t[i]) || magnitude > 214748364) return {std::nullopt, i};
    magnitude = magnitude * 10 + (Code(t[i]) - '0');
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return {std::nullopt, t.size()};
  return {static_cast<std::int32_t>(value), 0};
}

// A whole text read as a real: either its parts, or the 0-based index of the first
// character that does not fit (the text's length when it ends where a digit is required).
struct RealConversion {
  bool fits = false;
  std::size_t fail = 0;
  bool negative = false;
  std::string_view integer_digits;
  std::string_view fraction_digits;
  std::int64_t exponent = 0;
};

RealConversion ConvertReal(std::string_view t) {
  RealConversion r;
  if (t.empty()) return r;
  std::size_t i = 0;
  auto fail_at = [&r](std::size_t at) {
    r.fail = at;
    return r;
  };
  auto digit_run = [&t, &i] {
    const std::size_t from = i;
    while (i < t.size() && IsDigit(t[i])) ++i;
    return t.substr(from, i - from);
  };

  while (i < t.size() && t[i] == ' ') ++i;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    r.negative = t[i++] == '-';
    if (i == t.size()) return fail_at(i);
  }
  r.integer_digits = digit_run();
  if (i < t.size() && t[i] == '.') {
    ++i;
    r.fraction_digits = digit_run();
  }
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
    ++i;
    bool exponent_negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) exponent_negative = t[i++] == '-';
    if (i == t.size() || !IsDigit(t[i])) return fail_at(i);
    // Past 10^15 only the sign of the exponent matters, so it stops growing there.
    constexpr std::int64_t kExponentCap = 1'000'000'000'000'000;
    for (const char c : digit_run()) {
      if (r.exponent < kExponentCap) r.exponent = r.exponent * 10 + (Code(c) - '0');
    }
    if (exponent_negative) r.exponent = -r.exponent;
  }
  if (i < t.size()) return fail_at(i);
  r.fits = true;
  return r;
}

// The power of ten of a text's digits taken as one whole number.
std::int64_t DigitsPower(const RealConversion& r) {
  return r.exponent - static_cast<std::int64_t>(r.fraction_digits.size());
}

// The digits before and after the point as one integer, times 10^DigitsPower, within
// kPowerOfTenLimit (DecimalToExtended takes powers below it only).
long double RealValue(const RealConversion& r) {
  const std::int64_t power = DigitsPower(r);
  long double magnitude = 0.0L;
  if (power >= kPowerOfTenLimit) {
    magnitude = std::numeric_limits<long double>::infinity();
  } else if (power > -kPowerOfTenLimit) {
    std::string digits;
    digits.reserve(r.integer_digits.size() + r.fraction_digits.size());
    digits.append(r.integer_digits).append(r.fraction_digits);
    magnitude = DecimalToExtended(digits, static_cast<int>(power));
  }
  return r.negative ? -magnitude : magnitude;
}

bool BeginsNumber(char c) { return c == '-' || c == '.' || c == DecimalComma || IsDigit(c); }

// One level of the real reading: the text itself, or a sexagesimal tail after a ':'.
struct RealLevel {
  bool converted = false;
  bool negative = false;
  long double value = 0.0L;
};

// The magnitude up to which reals are written in the scientific form: the extended value
// nearest 10^-6 (the compiler rounds the literal correctly), zero included.
constexpr long double kScientificLimit = 1e-6L;
// From 2^120 on the fixed form would grow past 37 integer digits; such values are written
// in the short scientific form instead.
constexpr long double kFixedLimit = 0x1p120L;
constexpr int kLargestPowerOfTen = 4932;  // 10^4933 is beyond the extended range

long double PowerOfTen(int exponent) { return DecimalToExtended("1", exponent); }

// v = m * 10^k with m in [1, 16), or m = v and k = 0 when `unscaled` or v is 0. Each step
// divides by the power of ten that the binary exponent suggests (19728 / 65536 is just
// below log10(2)), in extended precision, until that power is 1.
struct Scaled {
  long double m;
  int k;
};

Scaled Scale(long double v, bool unscaled) {
  Scaled r{v, 0};
  if (unscaled || v == 0) return r;
  for (;;) {
    const int s = (std::ilogb(r.m) * 19728) >> 16;  // floor, also for negative exponents
    if (s == 0) return r;
    if (s > 0) {
      r.m = Div(r.m, PowerOfTen(s));
      r.k += s;
    } else {
      // Below 2^-16384 the whole power would overflow; the loop takes the rest next round.
      const int up = std::min(-s, kLargestPowerOfTen);
      r.m = Mul(r.m, PowerOfTen(up));
      r.k -= up;
    }
  }
}

// The digits D0..D18 of round(m * 10^17), with D1 the units of m, rounded to `wanted`
// digits after D0 (or padded with zeros to that many): wanted + 1 digits from D0 on.
std::string RoundedDigits(long double m, int wanted) {
  std::int64_t n = RoundToInt64(Mul(m, 1e17L));
  std::string d(19, '0');
  for (std::size_t i = d.size(); i-- > 0; n /= 10) d[i] = static_cast<char>('0' + n % 10);
  if (wanted >= 18) return d.append(static_cast<std::size_t>(wanted - 18), '0');

  bool carry = d[static_cast<std::size_t>(wanted + 1)] >= '5';
  d.resize(static_cast<std::size_t>(wanted + 1));
  // m is below 16, so D0 is '0' or '1' and the carry stops there at the latest.
  for (std::size_t i = d.size() - 1; carry; --i) {
    carry = d[i] == '9';
    d[i] = d[i] == '9' ? '0' : static_cast<char>(d[i] + 1);
  }
  return d;
}

// Width 20 gives 12 significant digits; width 0 gives the 10-character form with 2.
std::string Scientific(long double magnitude, bool negative, int width) {
  const int n = std::clamp(width - 8, 2, 18);
  Scaled scaled = Scale(magnitude, false);
  std::string digits = RoundedDigits(scaled.m, n);
  if (digits[0] == '0') {
    digits.erase(0, 1);
  } else {
    ++scaled.k;
  }

  std::string out(static_cast<std::size_t>(std::max(width - n - 8, 0)), ' ');
  out += negative ? '-' : ' ';
  out += digits[0];
  out += DecimalComma;
  out.append(digits, 1, static_cast<std::size_t>(n - 1));
  out += 'E';
  out += scaled.k < 0 ? '-' : '+';
  const int exponent = std::abs(scaled.k);
  for (int unit = 1000; unit > 0; unit /= 10) out += static_cast<char>('0' + exponent / unit % 10);
  return out;
}

// All integer digits and exactly 16 decimals; at most 18 (19) significant digits, the
// places after them are zeros.
std::string Fixed(long double magnitude, bool negative) {
  const Scaled scaled = Scale(magnitude, magnitude < 10);
  std::string digits = RoundedDigits(scaled.m, scaled.k + 17);
  if (digits[0] == '0') digits.erase(0, 1);
  const std::size_t integer_length = digits.size() - 16;

  std::string out = negative ? "-" : "";
  out.append(digits, 0, integer_length);
  out += DecimalComma;
  out.append(digits, integer_length);
  return out;
}

}  // namespace

std::int32_t ParseInt(const std::string& text) {
  std::string_view t = text;
  while (!t.empty() && Code(t.front()) <= 32) t.remove_prefix(1);
  IntConversion conversion = ConvertInt(t);
  if (!conversion.value) conversion = ConvertInt(t.substr(0, conversion.fail));
  return conversion.value.value_or(0);
}

// The text is worked on in place. Each sexagesimal tail is a suffix of the text of the
// level before it, so the levels are walked in a loop over one buffer instead of by
// recursion: a text of any length costs linear time and no stack.
long double ParseReal(std::string& text) {
  enum class Remainder { Blank, Empty, Suffix };
  Remainder remainder = Remainder::Blank;
  std::size_t remainder_at = 0;
  std::size_t start = 0;
  std::size_t no_comma_before = 0;  // a comma replaced by an outer level lies before this
  std::vector<RealLevel> levels;

  for (;;) {
    remainder = Remainder::Blank;
    while (start < text.size() && !BeginsNumber(text[start])) ++start;
    if (start == text.size()) {
      remainder = Remainder::Empty;
      levels.push_back({});
      break;
    }

    const std::size_t comma = text.find(DecimalComma, std::max(start, no_comma_before));
    if (comma != std::string::npos) text[comma] = '.';
    no_comma_before = comma == std::string::npos ? text.size() : comma + 1;

    RealLevel level;
    while (start < text.size() && text[start] == '-') {
      ++start;
      level.negative = !level.negative;
    }

    const std::string_view level_text = std::string_view(text).substr(start);
    RealConversion conversion = ConvertReal(level_text);
    if (!conversion.fits && conversion.fail > 0) {
      std::size_t cut = conversion.fail;
      // A dangling exponent letter goes to the remainder with what follows it.
      if (level_text[cut - 1] == 'E' || level_text[cut - 1] == 'e') --cut;
      remainder = Remainder::Suffix;
      remainder_at = start + cut;
      conversion = ConvertReal(level_text.substr(0, cut));
    }
    level.converted = conversion.fits;
    if (conversion.fits) level.value = RealValue(conversion);
    levels.push_back(level);

    const bool sexagesimal_tail = remainder == Remainder::Suffix &&
                                  remainder_at + 1 < text.size() && text[remainder_at] == ':' &&
                                  IsDigit(text[remainder_at + 1]);
    if (!sexagesimal_tail) break;
    start = remainder_at;
  }

  // Each level adds a sixtieth of the one after it, innermost first.
  long double result = 0.0L;
  for (std::size_t i = levels.size(); i-- > 0;) {
    const RealLevel& level = levels[i];
    long double value = 0.0L;
    if (level.converted) {
      value = level.value;
      if (i + 1 < levels.size()) value = Add(value, Div(result, 60.0L));
      if (level.negative) value = -value;
    }
    result = value;
  }

  switch (remainder) {
    case Remainder::Blank: text.assign(1, ' '); break;
    case Remainder::Empty: text.clear(); break;
    case Remainder::Suffix: text.erase(0, remainder_at); break;
  }
  return result;
}

namespace {

// The conversion of a text that ParseWholeReal takes, its views into `buffer`; nullopt
// for any other text.
std::optional<RealConversion> ConvertWholeReal(std::string_view text, std::string& buffer) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  buffer.assign(text);
  const std::size_t comma = buffer.find(DecimalComma);
  if (comma != std::string::npos) buffer[comma] = '.';
  const RealConversion conversion = ConvertReal(buffer);
  // The conversion takes "." and "E5" as 0, as the window's fields do; a number on the
  // command line needs a digit before its exponent.
  const bool digits = !conversion.integer_digits.empty() || !conversion.fraction_digits.empty();
  if (!conversion.fits || !digits) return std::nullopt;
  return conversion;
}

}  // namespace

std::optional<long double> ParseWholeReal(std::string_view text) {
  std::string buffer;
  const std::optional<RealConversion> conversion = ConvertWholeReal(text, buffer);
  if (!conversion) return std::nullopt;
  return RealValue(*conversion);
}

std::optional<std::int64_t> WholeRealPower(std::string_view text) {
  std::string buffer;
  const std::optional<RealConversion> conversion = ConvertWholeReal(text, buffer);
  if (!conversion) return std::nullopt;
  return DigitsPower(*conversion);
}

std::string FormatReal(long double value) {
  CheckComparable(value);
  const long double magnitude = std::fabs(value);
  const bool negative = std::signbit(value);
  if (magnitude <= kScientificLimit) return Scientific(magnitude, negative, 20);
  if (std::isinf(magnitude)) return negative ? "-Inf" : "+Inf";
  if (magnitude >= kFixedLimit) return Scientific(magnitude, negative, 0);
  return Fixed(magnitude, negative);
}

}  // namespace mandel
