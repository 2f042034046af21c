# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: `cpack -G DEB` in a Release build directory. Its dependencies are
# read from the binaries by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME mandel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Mandel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive Mandelbrot set explorer")
set(CPACK_PACKAGE_DESCRIPTION
    "One window with a square picture of the Mandelbrot set and a column of controls:
centre, side length, iteration depth, nine colour numbers and four floating-point
precisions (single, six-byte real, double, 80-bit extended). Drag a square, click
to centre, shift or zoom, and redraw; every escape count, coordinate and colour
follows fixed rules bit for bit.

mandel-render paints a view found in the window as a PNG poster from the
window's own texts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Mandel developers <mandel@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
