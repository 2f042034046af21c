#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# The views of a few film frames worked out with 60-digit decimal arithmetic, each value
# rounded once to a double at the end: the pinned values of film_path_test.cpp.
#   pixel size p_i = p0 * (p1 / p0) ** (i / (n - 1))
#   centre     c_i = c1 + (c0 - c1) * (p_i - p1) / (p0 - p1)   (p_i unrounded)
#   pan        c_i = c1 + (c0 - c1) * (n - 1 - i) / (n - 1)     (p0 == p1)
#   depth      d_i = d0 + (d1 - d0) * i / (n - 1), a half away from d0
from decimal import Decimal, getcontext, ROUND_HALF_UP
getcontext().prec = 60

def exact(x):  # a double, exactly
    return Decimal(x) if isinstance(x, float) else Decimal(float.fromhex(x))

def frame(c0x, c0y, p0, d0, c1x, c1y, p1, d1, n, i):
    c0x, c0y, p0, c1x, c1y, p1 = map(exact, (c0x, c0y, p0, c1x, c1y, p1))
    if p0 == p1:
        p = p0
        share = Decimal(n - 1 - i) / Decimal(n - 1)
    else:
        p = p0 * (p1 / p0) ** (Decimal(i) / Decimal(n - 1))
        share = (p - p1) / (p0 - p1)
    cx = c1x + (c0x - c1x) * share
    cy = c1y + (c0y - c1y) * share
    step = (abs(Decimal(d1 - d0)) * i / (n - 1)).quantize(Decimal(1), ROUND_HALF_UP)
    d = d0 + int(step) if d1 >= d0 else d0 - int(step)
    return float(cx).hex(), float(cy).hex(), float(p).hex(), d

# The window's start view over 611 pixels (5/611 as the window rounds it) into view (c).
start = (0.0, 0.0, '0x1.0c268bf0eaa1cp-7', 1024)
deep = (-0.7436438870371587, 0.1318259042053988, 1e-7, 4096)
for i in (1, 60, 118):
    print('into view (c), 120 frames, frame', i, frame(*start, *deep, 120, i))
for i in (1, 7):
    print('out of view (c), 9 frames, frame', i, frame(*deep, *start, 9, i))
pan0 = (-1.5, 0.25, 0.001, 100)
pan1 = (0.5, -0.75, 0.001, 50)
print('pan, 7 frames, frame 3', frame(*pan0, *pan1, 7, 3))
