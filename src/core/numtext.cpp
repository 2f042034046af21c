#include "numtext.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace

std::int32_t ParseInt(const std::string& text) {
  std::string_view t = text;
  while (!t.empty() && Code(t.front()) <= 32) t.remove_prefix(1);
  IntConversion conversion = ConvertInt(t);
  if (!conversion.value) conversion = ConvertInt(t.substr(0, conversion.fail));
  return conversion.value.value_or(0);
}

}  // namespace mandel
