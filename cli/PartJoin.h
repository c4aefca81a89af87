// kestrel-render --join: the part files of a render made into its movie.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/RenderPlan.h"

// One part file as the join sees it.
struct join_part {
	std::string path;
	frame_span span;       // the frames its tag names
	int64 grid = 0;        // frames of the render it is a part of
	int64 frames = 0;      // frames it holds
	int64 reorder = 0;
	bool starts_on_key_frame = false;
	std::string parameters;
};

// Reads a part file; one line in `error` when it is no readable part.
status_t read_join_part(const std::string& path, join_part* part, std::string* error);

// Checks that the parts cover frames [0, total) once each, in one stream
// format, and puts them in frame order. One line naming the part otherwise.
status_t check_join_parts(std::vector<join_part>* parts, int64 total, std::string* error);

// --join PART... -o FILE: the exit status.
int run_join(const CommandLine& line, FILE* out, FILE* err);
