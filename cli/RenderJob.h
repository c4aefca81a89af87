// What kestrel-render does for each command: render a project, or list
// the file formats and codecs. Each returns the program's exit status.
#pragma once

#include <cstdio>

#include "cli/CommandLine.h"

enum {
	EXIT_RENDERED = 0,
	EXIT_RENDER_FAILED = 1,
	EXIT_BAD_USAGE = 2,
};

int run_render(const CommandLine& line, FILE* out, FILE* err);
int list_formats(FILE* out);
int list_codecs(const char* format, FILE* out, FILE* err);
