// kestrel-render's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/RenderPlan.h"
#include "model/OutputFormat.h"

struct CommandLine {
	enum Action { RENDER, LIST_FORMATS, LIST_CODECS, LIST_EFFECTS, HELP, PLAN, JOIN };

	Action action = RENDER;
	std::string project;
	std::string output;         // -o, empty when not given
	std::string file_format;    // --format
	std::string video_codec;    // --video-codec
	std::string audio_codec;    // --audio-codec (a name, or "none")
	std::string list_format;    // the FORMAT of --list-codecs
	bool verbose = false;
	bool json = false;          // --json, with --list-effects or --plan
	bool force = false;         // --force: replace an existing file that is not a movie
	// --size WxH (0 x 0 for "clip", the first clip's size) and --rate R.
	std::optional<std::pair<int32, int32>> size;
	std::optional<frame_rate> rate;
	// Parts of the frame grid: --plan N, --frames A:B, --part K/N (K from 0),
	// --join PART..., and --encoder-threads N (0: the encoder chooses).
	int32 plan = 0;
	std::optional<frame_span> frames;
	std::optional<std::pair<int32, int32>> part;
	std::vector<std::string> join;
	int32 encoder_threads = 0;
};

// Parses the arguments after the program name. Returns false with a one-line
// reason in `error` for bad usage.
bool parse_command_line(const std::vector<std::string>& args, CommandLine* line,
	std::string* error);

// The --help text.
const char* command_line_help();
