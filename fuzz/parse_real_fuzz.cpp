// SPDX-License-Identifier: GPL-3.0-or-later
// ParseReal over arbitrary bytes. It must return or throw ArithmeticFault - overflow for a
// number beyond the extended range, invalid operation only for infinities of both signs
// summed through a ':' tail - and read the same text the same way. Its remainder is a
// blank, nothing, or a tail of the text; a text without a digit gives 0, one that nothing
// can begin gives 0 and an empty remainder, and an infinity needs an exponent. A plain
// decimal text gives what the C library's correctly rounded strtold gives, where the
// power of ten leaves the value to the digits.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "fault.h"
#include "fuzz_check.h"
#include "number_text_properties.h"
#include "numtext.h"

namespace mandel {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool Has(const std::string& text, const char* any) {
  return text.find_first_of(any) != std::string::npos;
}

struct Reading {
  std::optional<long double> value;
  std::optional<FaultKind> fault;
  std::string remainder;
};

Reading Read(const std::string& text) {
  Reading r;
  r.remainder = text;
  try {
    r.value = ParseReal(r.remainder);
  } catch (const ArithmeticFault& e) {
    r.fault = e.kind();
  }
  return r;
}

bool SameBits(long double a, long double b) {
  return std::memcmp(&a, &b, 10) == 0;
}

// The power of ten of a text that is one number and nothing else - an optional '-',
// digits with at most one separator, an optional exponent - or nothing for other texts.
std::optional<std::int64_t> PlainPower(const std::string& text) {
  std::size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
  std::size_t digits = 0;
  std::int64_t fraction = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) ++digits;
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    for (++i; i < text.size() && IsDigit(text[i]); ++i, ++fraction) ++digits;
  }
  if (digits == 0) return std::nullopt;
  std::int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    if (i == text.size()) return std::nullopt;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
      exponent = std::min<std::int64_t>(exponent * 10 + (text[i] - '0'), 1'000'000'000);
    }
    if (negative) exponent = -exponent;
  }
  if (i != text.size()) return std::nullopt;
  return exponent - fraction;
}

void CheckPlainText(const std::string& text, const Reading& got) {
  const std::optional<std::int64_t> power = PlainPower(text);
  if (!power) return;
  const bool negative = text[0] == '-';
  const std::string what = Quoted(text);
  Require(got.fault || got.remainder == " ", what + " is one number but leaves a remainder");
  if (*power >= 5120) {
    Require(got.value && std::isinf(*got.value) && std::signbit(*got.value) == negative,
            what + ": a power of 10^5120 or more gives an infinity");
    return;
  }
  if (*power <= -5120) {
    Require(got.value && *got.value == 0 && std::signbit(*got.value) == negative,
            what + ": a power of 10^-5120 or less gives 0");
    return;
  }
  std::string c_text = text;
  const std::size_t comma = c_text.find(',');
  if (comma != std::string::npos) c_text[comma] = '.';
  errno = 0;
  const long double want = std::strtold(c_text.c_str(), nullptr);
  if (errno == ERANGE && std::isinf(want)) {
    Require(got.fault == FaultKind::Overflow, what + " is beyond the range but does not overflow");
    return;
  }
  Require(got.value && SameBits(*got.value, want),
          what + " reads as " + (got.value ? ShowExtended(*got.value) : "a fault") + ", not " +
              ShowExtended(want));
}

}  // namespace
}  // namespace mandel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mandel;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string what = Quoted(text);
  const Reading got = Read(text);

  const Reading again = Read(text);
  Require(again.fault == got.fault && again.remainder == got.remainder &&
              (!got.value || SameBits(*again.value, *got.value)),
          what + " reads differently the second time");

  const bool has_digit = Has(text, "0123456789");
  if (got.fault) {
    Require(*got.fault == FaultKind::Overflow || *got.fault == FaultKind::InvalidOperation,
            what + ": " + FaultDescription(*got.fault));
    Require(has_digit, what + " has no digit but faults");
    Require(*got.fault != FaultKind::InvalidOperation || (Has(text, ":") && Has(text, "eE")),
            what + ": an invalid operation without infinities in a tail");
  } else {
    const long double value = *got.value;
    Require(RemainderFault(text, got.remainder).empty(), RemainderFault(text, got.remainder));
    Require(has_digit || value == 0, what + " has no digit but gives " + ShowExtended(value));
    Require(Has(text, "-.,0123456789") || (got.remainder.empty() && SameBits(value, 0.0L)),
            what + " cannot begin a number but gives " + ShowExtended(value));
    Require(!std::isinf(value) || Has(text, "eE"), what + " is infinite without an exponent");
  }
  CheckPlainText(text, got);
  return 0;
}
