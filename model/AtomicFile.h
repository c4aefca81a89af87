// Writing a small file so that it is either the old or the new one, never a
// half-written one: the text goes to a temporary file beside it, is flushed
// to the disk and then moved over the old file.
#pragma once

#include <string>

#include "platform/support/SupportDefs.h"

status_t write_file_atomically(const std::string& path, const std::string& text,
	std::string* error);
// The whole file, or false when it cannot be read.
bool read_whole_file(const std::string& path, std::string* text);
