// SPDX-License-Identifier: GPL-3.0-or-later
// The orbit z_0 = c, z_(k+1) = z_k^2 + c in exact rational arithmetic (FLINT's fmpq), for
// the few rounds where balls cannot decide: a point exactly on |z| = 2.
#pragma once

#include <cstdint>
#include <optional>

#include "rational.h"

namespace mandel::deep {

// Bits of a numerator or denominator beyond which the exact orbit is not followed: a
// round's squares then cost milliseconds.
inline constexpr std::int64_t kMaxExactBits = std::int64_t{1} << 22;

struct ExactPoint {
  Rational re, im;
};

// z_k of c = re + im i, or nullopt where its numbers would pass kMaxExactBits on the way.
std::optional<ExactPoint> ExactOrbitPoint(const Rational& re, const Rational& im, std::uint32_t k);

// Whether |z|^2 >= 4, exactly.
bool EscapedExactly(const ExactPoint& z);

}  // namespace mandel::deep
