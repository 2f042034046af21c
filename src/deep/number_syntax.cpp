// SPDX-License-Identifier: GPL-3.0-or-later
#include "number_syntax.h"

#include <cstddef>
#include <cstdio>
#include <string>

#include "exact_text.h"

namespace mandel::deep {
namespace {

// Bytes are compared as unsigned codes, so that one of 128 or more is an ordinary
// non-digit.
unsigned Code(char c) { return static_cast<unsigned char>(c); }
bool IsDigit(char c) { return Code(c) - '0' < 10; }
bool IsHexDigit(char c) { return IsDigit(c) || (Code(c) | 0x20) - 'a' < 6; }

[[noreturn]] void NotANumber(const std::string& why) {
  throw ExactTextError("is not a number: " + why);
}

}  // namespace

// A byte that is not printable ASCII is named by its code, so that the message shows what
// is there.
void RefuseCharacter(std::string_view text, std::size_t at) {
  if (at == text.size()) NotANumber("it ends where a digit is needed");
  const char c = text[at];
  std::string shown;
  if (Code(c) >= 0x20 && Code(c) < 0x7F) {
    shown = std::string("'") + c + "'";
  } else {
    char code[16];
    std::snprintf(code, sizeof code, "byte 0x%02X", Code(c));
    shown = code;
  }
  NotANumber("its character " + std::to_string(at + 1) + ", " + shown + ", does not fit");
}

namespace {

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool AtEnd() const { return i_ == text_.size(); }
  bool Take(char a, char b) {
    if (AtEnd() || (text_[i_] != a && text_[i_] != b)) return false;
    ++i_;
    return true;
  }
  // A '-' or '+', if one is there.
  void TakeSign(bool& negative) {
    if (AtEnd() || (text_[i_] != '-' && text_[i_] != '+')) return;
    negative = text_[i_++] == '-';
  }
  template <typename IsOfRun>
  std::string_view Run(IsOfRun isOfRun) {
    const std::size_t from = i_;
    while (!AtEnd() && isOfRun(text_[i_])) ++i_;
    return text_.substr(from, i_ - from);
  }
  [[noreturn]] void Refuse() const { RefuseCharacter(text_, i_); }

 private:
  std::string_view text_;
  std::size_t i_ = 0;
};

}  // namespace

NumberParts TakeApart(std::string_view text, NumberForms forms) {
  if (text.empty()) NotANumber("it is empty");
  if (text.find_first_not_of(' ') == std::string_view::npos) NotANumber("it holds only blanks");

  const bool hex = forms == NumberForms::DecimalOrHex && [&] {
    std::string_view t = text;
    if (t.front() == '-' || t.front() == '+') t.remove_prefix(1);
    return t.size() > 1 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
  }();
  // Blanks around a decimal, as the shallow readers take them; a hex float has none.
  if (!hex) {
    while (text.back() == ' ') text.remove_suffix(1);
  }

  NumberParts parts;
  parts.hex = hex;
  Scanner s(text);
  if (!hex) s.Run([](char c) { return c == ' '; });
  s.TakeSign(parts.negative);
  if (hex) {
    s.Take('0', '0');
    s.Take('x', 'X');
  }

  const auto isDigit = hex ? IsHexDigit : IsDigit;
  parts.integerDigits = s.Run(isDigit);
  if (hex ? s.Take('.', '.') : s.Take('.', ',')) parts.fractionDigits = s.Run(isDigit);
  // A digit is needed before the exponent: "E5" and "." are not numbers here.
  if (parts.integerDigits.empty() && parts.fractionDigits.empty()) s.Refuse();

  if (hex ? s.Take('p', 'P') : s.Take('e', 'E')) {
    s.TakeSign(parts.exponentNegative);
    parts.exponentDigits = s.Run(IsDigit);
    if (parts.exponentDigits.empty()) s.Refuse();
  }
  if (forms == NumberForms::DecimalOrFraction && s.Take('/', '/')) {
    parts.denominatorDigits = s.Run(IsDigit);
    if (parts.denominatorDigits.empty()) s.Refuse();
  }
  if (!s.AtEnd()) s.Refuse();
  return parts;
}

}  // namespace mandel::deep
