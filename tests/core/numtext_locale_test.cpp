// SPDX-License-Identifier: GPL-3.0-or-later
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numtext.h"

namespace mandel {
namespace {

// Everything the three routines give for a set of texts and values, as one comparable text.
std::vector<std::string> Results() {
  std::vector<std::string> out;
  for (const char* t : {"0,5", "-1.25", "1:30,5", "2,5e-3", " 1,00000000000E-0007", "12,5 Pixel",
                        "1.2.3", "1,5,5", "1e6000"}) {
    std::string text = t;
    const long double value = ParseReal(text);
    out.push_back(FormatReal(value) + " | " + text);
  }
  for (const long double v : {0.5L, -2.5L, 123.456L, 1e-7L, 1.5e40L, 5.0L / 611.0L}) {
    out.push_back(FormatReal(v));
  }
  for (const char* t : {"12,5", "$1F", " -4", "1.5"}) out.push_back(std::to_string(ParseInt(t)));
  return out;
}

// Restores the process's C locale however the test ends.
class LocaleGuard {
 public:
  LocaleGuard() : saved_(std::setlocale(LC_ALL, nullptr)) {}
  ~LocaleGuard() { std::setlocale(LC_ALL, saved_.c_str()); }

 private:
  std::string saved_;
};

TEST(NumberTexts, ADecimalCommaLocaleChangesNothing) {
  const std::vector<std::string> in_c_locale = Results();

  LocaleGuard guard;
  const char* chosen = nullptr;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "de_DE@euro", "fr_FR.UTF-8",
                           "nl_NL.UTF-8", "ru_RU.UTF-8"}) {
    if (std::setlocale(LC_ALL, name) != nullptr &&
        std::string(std::localeconv()->decimal_point) == ",") {
      chosen = name;
      break;
    }
  }
  if (chosen == nullptr) {
    // The build makes de_DE.UTF-8 itself with localedef (from the package locales). By hand
    // a machine without it may skip this test; CI must not go green without it.
    constexpr const char* kMissing =
        "no locale with a decimal comma could be made or found (see the build's localedef "
        "message; on Debian the package locales has de_DE)";
    if (std::getenv("CI") != nullptr) FAIL() << kMissing;
    GTEST_SKIP() << kMissing;
  }
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 0.5);
  ASSERT_STREQ(probe, "0,5") << chosen << " does not write a decimal comma";

  EXPECT_EQ(Results(), in_c_locale) << chosen;
}

}  // namespace
}  // namespace mandel
