// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of the four shift buttons, drawn by the program.
#pragma once

#include <QPixmap>

enum class ArrowDirection { Up, Down, Left, Right };

// A 20 x 20 picture: a solid pure-red arrow (a triangular head on a broad shaft) pointing
// in `direction`, with a soft grey shadow along its right and lower edges, on a
// transparent background, so that the button face shows round it.
QPixmap ArrowGlyph(ArrowDirection direction);
