// Between the output as a project file names it (short names) and the
// output settings a render uses.
#pragma once

#include <string>

#include "model/ProjectFile.h"
#include "render/OutputSettings.h"

// Fills `settings` from `output`. Without a file format the one that the
// path's extension names is taken (QuickTime when none does); without a
// video codec, the format's first video encoder. An unknown name, or a
// codec the format does not take, gives an error naming it.
status_t output_settings_from_project(const project_output& output, output_settings* settings,
	std::string* error);
project_output project_output_from_settings(const output_settings& settings);

// Whether an effect parameter takes whole numbers, from the kind's
// description (false for an id it does not have).
bool effect_parameter_is_discrete(int32 kind, int32 effectType, int32 id);
