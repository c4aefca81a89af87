// Starting another program of the desktop without a shell: each argument
// reaches it as it is, whatever characters it holds.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/support/SupportDefs.h"

// Starts `arguments[0]` (looked up on PATH) with the rest as its arguments
// and does not wait for it; the child is reaped when it ends. B_OK once
// started. `ended`, when given, is called on another thread with whether the
// program exited with status 0.
status_t launch_program(const std::vector<std::string>& arguments,
	std::function<void(bool succeeded)> ended = {});

// Opens the folder in the desktop's file manager (xdg-open); `ended` as above
// (xdg-open fails when no program can show folders).
status_t show_in_file_manager(const char* folder, std::function<void(bool succeeded)> ended = {});
