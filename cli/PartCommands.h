// kestrel-render's commands for renders in parts: the plan, the frames of
// one part, and the join of the parts' files.
#pragma once

#include <cstdio>
#include <string>

#include "cli/CommandLine.h"
#include "cli/RenderPlan.h"
#include "model/OutputSettings.h"

class EventList;

// The whole render's frame count and its plan in `parts` parts.
int64 render_frame_count(EventList& timeline, const output_settings& settings);
std::vector<frame_span> render_plan(EventList& timeline, const output_settings& settings,
	int32 parts);

// The frames --frames or --part names, checked against the render's grid.
status_t part_frames(const CommandLine& line, EventList& timeline,
	const output_settings& settings, frame_span* span, std::string* error);

// --plan N [--json]: the exit status.
int run_plan(const CommandLine& line, FILE* out, FILE* err);
