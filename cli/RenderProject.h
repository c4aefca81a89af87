// A project file loaded for kestrel-render: its timeline and its output
// settings with the command line's overrides applied.
#pragma once

#include <atomic>
#include <string>

#include "cli/CommandLine.h"
#include "model/EventList.h"
#include "model/OutputSettings.h"

struct RenderProject {
	EventList timeline;
	output_settings settings;

	RenderProject() = default;
	~RenderProject();
	RenderProject(const RenderProject&) = delete;
	RenderProject& operator=(const RenderProject&) = delete;

	// B_OK, or an error with one line in `error` (a bad project file or
	// output option).
	// `canceled` (may be null) ends a long load early (B_CANCELED).
	status_t Load(const CommandLine& line, std::string* error,
		const std::atomic<bool>* canceled = nullptr);
};
