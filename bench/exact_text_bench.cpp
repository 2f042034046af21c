// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the exact texts of deep views (Google Benchmark): the longest texts that are
// read, and the longest canonical texts of the values they give, written and read back.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "exact_text.h"

namespace {

using mandel::deep::CanonicalText;
using mandel::deep::ReadCanonicalText;
using mandel::deep::ReadExactReal;

// A text of `length` characters: `prefix`, random digits of `alphabet`, then `suffix`.
std::string RandomText(const std::string& prefix, const std::string& alphabet,
                       const std::string& suffix, std::size_t length) {
  std::mt19937 random(7);
  std::string text = prefix;
  while (text.size() + suffix.size() < length) text += alphabet[random() % alphabet.size()];
  return text + suffix;
}

// 20000 characters each: a decimal of 19990 random digits (within the limits, its
// denominator 10^19993), a hex float of 19990 hex digits near the least magnitude, and
// 2^-60000, whose canonical text has 41939 digits.
const std::string& LongText(int which) {
  static const std::string kTexts[] = {
      RandomText("-0,", "0123456789", "e-0005", mandel::deep::kMaxExactText),
      RandomText("0x1.", "0123456789abcdef", "p-66000", mandel::deep::kMaxExactText),
      "0x1p-60000",
  };
  return kTexts[which];
}

void BM_ReadExactReal(benchmark::State& state) {
  const std::string& text = LongText(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ReadExactReal(text));
  state.SetLabel(std::to_string(text.size()) + " characters");
}
BENCHMARK(BM_ReadExactReal)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_CanonicalText(benchmark::State& state) {
  const mandel::deep::Rational value = ReadExactReal(LongText(static_cast<int>(state.range(0))));
  std::size_t length = 0;
  for (auto _ : state) {
    const std::string text = CanonicalText(value);
    length = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetLabel(std::to_string(length) + " characters");
}
BENCHMARK(BM_CanonicalText)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_ReadCanonicalText(benchmark::State& state) {
  const std::string text = CanonicalText(ReadExactReal(LongText(static_cast<int>(state.range(0)))));
  for (auto _ : state) benchmark::DoNotOptimize(ReadCanonicalText(text));
  state.SetLabel(std::to_string(text.size()) + " characters");
}
BENCHMARK(BM_ReadCanonicalText)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The longest canonical text read, about a million characters: a decimal of random
// digits over 3.
void BM_ReadCanonicalTextLongest(benchmark::State& state) {
  const std::string decimal =
      RandomText("0.", "0123456789", "1", mandel::deep::kMaxCanonicalText - 10);
  const std::string text =
      CanonicalText(ReadCanonicalText(decimal) / mandel::deep::Rational(3));
  for (auto _ : state) benchmark::DoNotOptimize(ReadCanonicalText(text));
  state.SetLabel(std::to_string(text.size()) + " characters");
}
BENCHMARK(BM_ReadCanonicalTextLongest)->Unit(benchmark::kMillisecond);

}  // namespace
