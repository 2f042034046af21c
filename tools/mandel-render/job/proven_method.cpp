// SPDX-License-Identifier: GPL-3.0-or-later
#include "proven_method.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace {

// Turns a ProvenMethod, a thread count and an optional progress line into the settings of a proven
// pass, reading two test hooks from the environment at each call.
std::uint32_t UnprovenAboveForTests() {
  const char* text = std::getenv("MANDEL_TEST_UNPROVEN_ABOVE");
  if (text == nullptr) return 0;
  const std::string_view digits(text);
  std::uint32_t value = 0;
  const std::from_chars_result end = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole text must be a number: "12x" parses as 12 but stops at the x, so the end is compared
  // too. An empty text, "-1" or a number beyond 32 bits also gives 0.
  return end.ec == std::errc() && end.ptr == digits.data() + digits.size() ? value : 0;
}

}  // namespace

mandel::deep::ProvenSettings ProvenSettingsOf(const ProvenMethod& method, unsigned threads,
                                              ProgressLine* progress) {
  mandel::deep::ProvenSettings settings;
  settings.threads = threads;
  settings.reference = method.reference;
  settings.orbit = method.orbit;
  if (progress) {
    // The callback holds the bare pointer, so the progress line must outlive the use of these
    // settings.
    settings.referenceProgress = [progress](std::uint64_t done, std::uint64_t total) {
      progress->Reference(done, total);
    };
  }
  settings.unprovenAbove = UnprovenAboveForTests();
  const char* noSkipping = std::getenv("MANDEL_TEST_NO_SKIPPING");
  settings.skipping = !(noSkipping != nullptr && std::string_view(noSkipping) == "1");
  return settings;
}
