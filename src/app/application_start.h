// SPDX-License-Identifier: GPL-3.0-or-later
// The application object on the window system, or one line saying there is none.
#pragma once

#include <QApplication>
#include <memory>

// Builds the application on the display that the environment names. Where Qt can open
// none (DISPLAY and WAYLAND_DISPLAY unset, or naming a display that cannot be reached,
// without QT_QPA_PLATFORM choosing another platform), it would print its own account
// over several lines and abort with a core dump; instead this prints one line, starting
// "mandel: ", that says so and names the variables, and ends the process with exit
// status 1. Where Qt fails to start for another reason (a platform that cannot be found
// or loaded), Qt's own account is printed, its last message led by "mandel: ", and the
// process ends with exit status 1 too. Qt's other messages while the application starts
// are held back and passed on as usual once it has started.
std::unique_ptr<QApplication> StartApplication(int& argc, char** argv);
