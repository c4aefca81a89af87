// Whether the program can show windows: a display it reaches, or a Qt
// platform that needs none (offscreen). Checked before anything of the GUI
// is made, so that a program can say so instead of failing inside Qt.
#pragma once

#include <string>

// False with a short reason when no display can be reached.
bool display_available(std::string* reason = nullptr);
