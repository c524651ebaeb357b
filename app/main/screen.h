// The screen backend this program was built with: screen_qt.cpp, or
// screen_launch.cpp (starts the Qt build when there is a display), or
// screen_none.cpp.
#pragma once

#include <memory>
#include <string>

// Opens the screen; null with a reason when there is none.
std::shared_ptr<void> OpenScreen(char** argv, std::string& whyNot);
