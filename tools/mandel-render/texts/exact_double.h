// SPDX-License-Identifier: GPL-3.0-or-later
// Doubles as the exact rationals they are (a double is a dyadic rational), and back where
// a rational is one: how a shallow poster is read into a proven view, and how a proven
// view finds the window's texts where it has them.
#pragma once

#include <optional>

#include "rational.h"

// The value of a finite double, exactly (-0 as 0).
mandel::deep::Rational RationalOfDouble(double value);
// The double whose value `value` is, where there is one (normal or subnormal); nullopt
// where it is none (1/3, 0.1, 2^-1075, 2^1024).
std::optional<double> ExactDouble(const mandel::deep::Rational& value);
