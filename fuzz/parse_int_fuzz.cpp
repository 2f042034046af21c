// SPDX-License-Identifier: GPL-3.0-or-later
// ParseInt over arbitrary bytes. It must return (an exception escaping is a crash), and:
// a non-digit appended or control characters put in front change nothing; a text without
// a decimal or hexadecimal digit gives 0; a plain decimal of up to nine digits or a '$' with up to seven
// hexadecimal digits gives what std::from_chars reads.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "numtext.h"

namespace mandel {
namespace {

// The value of a text that is nothing but a short decimal or '$' hexadecimal number.
bool PlainValue(const std::string& text, std::int32_t& value) {
  std::size_t from = 0;
  int base = 10;
  std::size_t longest = 9;
  if (!text.empty() && text[0] == '$') {
    from = 1;
    base = 16;
    longest = 7;
  } else if (!text.empty() && text[0] == '+') {
    from = 1;  // from_chars takes no '+'
  }
  if (text.size() <= from || text.size() - from > longest + (text[from] == '-' ? 1 : 0)) {
    return false;
  }
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data() + from, end, value, base);
  return error == std::errc() && stop == end && !(from == 1 && text[1] == '-');
}

}  // namespace
}  // namespace mandel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mandel;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::int32_t value = ParseInt(text);

  Require(ParseInt(text + "z") == value, "a letter appended changed " + Quoted(text));
  Require(ParseInt(std::string(" \t\x01\0", 4) + text) == value,
          "control characters in front changed " + Quoted(text));
  const bool has_digit = text.find_first_of("0123456789abcdefABCDEF") != std::string::npos;
  Require(has_digit || value == 0, Quoted(text) + " has no digit but gives " + std::to_string(value));
  std::int32_t plain = 0;
  Require(!PlainValue(text, plain) || plain == value,
          Quoted(text) + " gives " + std::to_string(value) + ", not " + std::to_string(plain));
  return 0;
}
