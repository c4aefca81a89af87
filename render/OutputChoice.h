// Between the output as a project file names it (short names) and the
// output settings a render uses.
#pragma once

#include <string>

#include "model/ProjectFile.h"
#include "render/OutputSettings.h"

// A file format by its short name ("matroska") or by an extension it is
// known by ("mkv", "m4v"), in any case.
status_t file_format_for_name(const std::string& name, media_file_format* format);
// The formats that can be written, for error lines: "mp4, mov, matroska (.mkv), ...".
std::string file_format_choices();

// Fills `settings` from `output`. Without a file format the one that the
// path's extension names is taken (an error listing the formats when none
// does; QuickTime when there is no path yet); without a
// video codec, the format's first video encoder. An unknown name, or a
// codec the format does not take, gives an error naming it.
status_t output_settings_from_project(const project_output& output, output_settings* settings,
	std::string* error);
project_output project_output_from_settings(const output_settings& settings);

