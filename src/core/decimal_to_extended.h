// SPDX-License-Identifier: GPL-3.0-or-later
// Exact conversion of a decimal number to the 80-bit extended format.
#pragma once

#include <string_view>

namespace mandel {

// The extended value nearest to digits × 10^power, ties to even, with gradual underflow
// into the subnormal range (values below half the smallest subnormal give 0).
// `digits` holds only the characters '0' to '9'; leading zeros are allowed and an empty
// or all-zero run gives 0. Throws ArithmeticFault (overflow) when the value rounds
// beyond the extended range.
// Limits: |power| must stay below 5120. The work grows with the number of significant
// digits, and a run that is certain to overflow or to round to 0 is settled without
// big arithmetic, so no input costs more than about ten thousand digits' worth.
long double DecimalToExtended(std::string_view digits, int power);

}  // namespace mandel
