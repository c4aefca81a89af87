// What kestrel-farm runs: its options, the parts folder beside the output,
// and the kestrel-render command of each part and of the join, as argument
// vectors (never shell text) and, for batch scripts, safely quoted.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/RenderPlan.h"

struct FarmLine {
	enum Scheduler { SLURM, LOCAL };

	std::string project;       // absolute
	std::string output;        // absolute
	int32 parts = 0;
	Scheduler scheduler = SLURM;
	std::string partition;     // --partition, "" for the cluster's default
	bool wait = false;
	bool emit_kubernetes = false;
	std::string image = "kestrel:latest";  // --image, with --emit kubernetes
	std::string claim = "kestrel-shared";  // --claim, with --emit kubernetes
	// Passed on to every kestrel-render.
	std::vector<std::string> render_options;
	bool help = false;
};

bool parse_farm_line(const std::vector<std::string>& args, FarmLine* line, std::string* error);
const char* farm_help();

// The folder of the parts, beside the output: "OUT.parts".
std::string parts_folder(const std::string& output);
// Part k's file in it: "part-K.EXT" with the output's extension.
std::string part_path(const std::string& output, const std::string& index);

// kestrel-render's arguments (program first) for part `index` of
// `parts` (a number, or a variable's text a scheduler fills in).
std::vector<std::string> part_command(const FarmLine& line, const std::string& render,
	const std::string& index);
std::vector<std::string> join_command(const FarmLine& line, const std::string& render,
	int32 count);

// Stands for the part's index in commands a scheduler runs for every part
// (no path or option may hold it: parse_farm_line refuses control characters).
inline const std::string kPartIndexMark = "\x1f";

// A word for sh: in single quotes, each quote written '\''; kPartIndexMark
// becomes "$`variable`".
std::string shell_quote(const std::string& word, const std::string& variable = "");
// A command line for sh from words.
std::string shell_line(const std::vector<std::string>& words, const std::string& variable = "");
