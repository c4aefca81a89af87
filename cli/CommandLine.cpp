/*
 * Turns the arguments of a command line into one CommandLine value and holds the usage text. The
 * work runs in two passes: a loop first reads each argument in turn, checking the form of its
 * value and noting which commands were asked for, and then the combination is judged and one
 * action chosen. Since combinations are judged only after the loop, options may come in nearly any
 * order; the file list of --join is the exception. A refusal at either pass returns false with a
 * message in *error, and the first one found ends the parsing.
 */
#include "cli/CommandLine.h"

namespace {

// Reads a whole number from 1 to `most`, digits only, so a sign, a space or a decimal point is
// refused. Leading zeros pass ("007" gives 7), and 0 is refused, which callers that allow it must
// handle themselves. *count is written only on success.
bool
parse_count(const std::string& text, int32 most, int32* count)
{
	// The limit of six digits keeps the value at 999999 or less, so std::stoi can neither overflow
	// nor throw. A `most` above that could never be reached.
	if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
		return false;
	int32 value = std::stoi(text);
	if (value < 1 || value > most)
		return false;
	*count = value;
	return true;
}

// Bounds N both in --plan N and in --part K/N, so a plan that is accepted can also have its parts
// rendered by number.
constexpr int32 kMostParts = 10000;
constexpr int32 kMostEncoderThreads = 256;

// Handles the four options whose values are counts or spans of frames. The first three are matched
// by name and whatever is left is read as --part, so a new option passed in by the caller needs
// its own branch before that point.
bool
parse_part_option(const std::string& option, const std::string& text, CommandLine* line,
	std::string* error)
{
	if (option == "--plan") {
		if (parse_count(text, kMostParts, &line->plan))
			return true;
		*error = "--plan takes a number of parts from 1 to " + std::to_string(kMostParts)
			+ "; got \"" + text + "\"";
		return false;
	}
	if (option == "--encoder-threads") {
		if (parse_count(text, kMostEncoderThreads, &line->encoder_threads))
			return true;
		*error = "--encoder-threads takes a number from 1 to "
			+ std::to_string(kMostEncoderThreads) + "; got \"" + text + "\"";
		return false;
	}
	if (option == "--frames") {
		// Parsed into a local first, so that line->frames becomes set only for a valid span; later
		// checks take its being set as the sign that --frames was given.
		frame_span span;
		if (parse_span(text, &span)) {
			line->frames = span;
			return true;
		}
		*error = "--frames takes A:B, frames A to B - 1 with B above A (such as 0:300); got \""
			+ text + "\"";
		return false;
	}
	// Splits K/N at the first slash and checks N before K, because K's limit depends on it. With
	// "3/8", count becomes 8 and K may go up to 7, so the part is {3, 8}. "8/8" is refused, and so
	// is "1/2/3", since "2/3" is not all digits.
	size_t slash = text.find('/');
	int32 count = 0;
	if (slash != std::string::npos && parse_count(text.substr(slash + 1), kMostParts, &count)) {
		std::string index = text.substr(0, slash);
		// Part 0 is valid but parse_count starts at 1, so it is matched as text. Only a single "0"
		// counts: "00/4" is refused.
		if (index == "0") {
			line->part = std::pair{0, count};
			return true;
		}
		// With N = 1 the limit here is 0, so no K passes and "0/1", taken above, is the only part.
		int32 k = 0;
		if (parse_count(index, count - 1, &k)) {
			line->part = std::pair{k, count};
			return true;
		}
	}
	*error = "--part takes K/N, part K (0 to N - 1) of the plan in N parts; got \"" + text + "\"";
	return false;
}

// --plan, --join, --frames and --part go alone with a project; a join and a
// part need -o.
bool
check_part_options(const CommandLine& line, bool joining, bool listing, std::string* error)
{
	// --frames and --part count as one command here, as both ask for a stretch of the render.
	// Giving both therefore still adds up to 1, which is why the next condition tests that pair
	// separately.
	int commands = (line.plan > 0) + joining + (line.frames || line.part);
	if (commands > 1 || (line.frames && line.part) || listing) {
		*error = "--plan, --join, --frames and --part cannot be used together or with a listing";
		return false;
	}
	if (line.project.empty()) {
		*error = "no project given";
		return false;
	}
	if (line.plan > 0 && (!line.output.empty() || line.force || line.encoder_threads > 0)) {
		*error = "--plan takes no -o, --force or --encoder-threads";
		return false;
	}
	if (line.json && line.plan == 0) {
		*error = "--json goes with --list-effects or --plan";
		return false;
	}
	// At most one of the three can be set by now, so the message names the option that was really
	// given.
	if ((joining || line.frames || line.part) && line.output.empty()) {
		*error = std::string(joining ? "--join" : line.part ? "--part" : "--frames")
			+ " needs -o FILE";
		return false;
	}
	return true;
}

}  // namespace

// Fills *line from scratch, so nothing from an earlier call remains. On false, *line may be partly
// filled and its action is not to be relied on. When a single-valued option is repeated, the last
// value wins.
bool
parse_command_line(const std::vector<std::string>& args, CommandLine* line, std::string* error)
{
	*line = CommandLine();
	bool listFormats = false, listCodecs = false, listEffects = false, help = false;
	bool joining = false;
	// Takes the argument after the option and moves the loop's index onto it, so the loop does not
	// read it again. Whatever follows is taken, even if it looks like an option: "-o --force"
	// names a file "--force". An empty value is refused, because the checks after the loop read an
	// empty string as an option not given.
	auto value = [&](size_t* i, const std::string& option, std::string* out) {
		if (*i + 1 >= args.size() || args[*i + 1].empty()) {
			*error = option + " needs a value";
			return false;
		}
		*out = args[++*i];
		return true;
	};

	for (size_t i = 0; i < args.size(); i++) {
		const std::string& arg = args[i];
		if (arg == "-h" || arg == "--help") {
			help = true;
		} else if (arg == "-o" || arg == "--output") {
			if (!value(&i, arg, &line->output))
				return false;
		} else if (arg == "--format") {
			if (!value(&i, arg, &line->file_format))
				return false;
		} else if (arg == "--video-codec") {
			if (!value(&i, arg, &line->video_codec))
				return false;
		} else if (arg == "--audio-codec") {
			if (!value(&i, arg, &line->audio_codec))
				return false;
		} else if (arg == "--size") {
			std::string text;
			int32 width = 0, height = 0;
			if (!value(&i, arg, &text))
				return false;
			if (text != "clip" && !parse_picture_size(text, &width, &height)) {
				*error = "--size takes WIDTHxHEIGHT, each from 1 to " + std::to_string(kMaxOutputSide)
					+ " (such as 1280x720), or clip; got \"" + text + "\"";
				return false;
			}
			// For "clip" both sides are still 0 here, so {0, 0} stands for the first clip's size,
			// while an unset size means that --size was not given.
			line->size = std::pair{width, height};
		} else if (arg == "--rate") {
			std::string text;
			frame_rate rate;
			if (!value(&i, arg, &text))
				return false;
			if (!parse_frame_rate(text, &rate)) {
				*error = "--rate takes frames per second from " + std::to_string(kMinOutputRate)
					+ " to " + std::to_string(kMaxOutputRate)
					+ " (such as 25, 29.97 or 30000/1001); got \"" + text + "\"";
				return false;
			}
			line->rate = rate;
		} else if (arg == "--force") {
			line->force = true;
		} else if (arg == "--verbose" || arg == "-v") {
			line->verbose = true;
		} else if (arg == "--list-formats") {
			listFormats = true;
		} else if (arg == "--list-codecs") {
			listCodecs = true;
			if (!value(&i, arg, &line->list_format))
				return false;
		} else if (arg == "--list-effects") {
			listEffects = true;
		} else if (arg == "--json") {
			line->json = true;
		} else if (arg == "--plan" || arg == "--part" || arg == "--frames"
			|| arg == "--encoder-threads") {
			std::string text;
			// The order matters: text is parsed only once value() has filled it, and whichever of
			// the two fails has already written *error.
			if (!value(&i, arg, &text) || !parse_part_option(arg, text, line, error))
				return false;
		} else if (arg == "--join") {
			joining = true;
			// Takes arguments up to the next option; a lone "-" counts as a file. A project must
			// therefore stand before --join or after a later option: in "--join a b -o out p" the
			// project is p, but in "--join a b p" it becomes a third part.
			while (i + 1 < args.size() && !(args[i + 1].size() > 1 && args[i + 1][0] == '-'))
				line->join.push_back(args[++i]);
			if (line->join.empty()) {
				*error = "--join needs the part files";
				return false;
			}
		} else if (arg.size() > 1 && arg[0] == '-') {
			*error = "unknown option " + arg;
			return false;
		} else if (line->project.empty()) {
			line->project = arg;
		} else {
			*error = "only one project can be rendered at a time (got " + line->project
				+ " and " + arg + ")";
			return false;
		}
	}

	// Help wins over conflicting commands, but only once the loop has accepted every argument: an
	// unknown option beside -h is still an error.
	if (help) {
		line->action = CommandLine::HELP;
		return true;
	}
	if (listEffects) {
		if (listFormats || listCodecs || !line->project.empty() || !line->output.empty()
			|| !line->file_format.empty() || !line->video_codec.empty() || line->force
			|| line->size || line->rate) {
			*error = "--list-effects takes no other command, project or output options";
			return false;
		}
		line->action = CommandLine::LIST_EFFECTS;
		return true;
	}
	if (line->plan > 0 || joining || line->frames || line->part) {
		if (!check_part_options(*line, joining, listFormats || listCodecs, error))
			return false;
		// --plan and --join are settled here. --frames and --part go on to the end and become a
		// RENDER, told apart from a whole one by line->frames or line->part; the checks in between
		// cannot stop them, as check_part_options has already refused those cases.
		if (line->plan > 0 || joining) {
			line->action = line->plan > 0 ? CommandLine::PLAN : CommandLine::JOIN;
			return true;
		}
	}
	// The two commands that accept --json have returned by now, so here it has nothing to apply
	// to.
	if (line->json) {
		*error = "--json goes with --list-effects or --plan";
		return false;
	}
	if (listFormats && listCodecs) {
		*error = "--list-formats and --list-codecs cannot be used together";
		return false;
	}
	if (listFormats || listCodecs) {
		if (!line->project.empty() || !line->output.empty() || !line->file_format.empty()
			|| !line->video_codec.empty() || line->force || line->size || line->rate) {
			*error = std::string(listFormats ? "--list-formats" : "--list-codecs")
				+ " takes no project or output options";
			return false;
		}
		line->action = listFormats ? CommandLine::LIST_FORMATS : CommandLine::LIST_CODECS;
		return true;
	}
	if (line->project.empty()) {
		*error = "no project given";
		return false;
	}
	// An empty output is allowed for a whole render, which then uses the project's own output
	// path.
	line->action = CommandLine::RENDER;
	return true;
}

// Returns a string literal, which the caller must not free. The limits for --size and --rate are
// written out by hand here, while the error messages build theirs from constants, so a changed
// limit has to be edited in this text too.
const char*
command_line_help()
{
	return
		"Usage:\n"
		"  kestrel-render PROJECT [-o FILE] [--format NAME] [--video-codec NAME]\n"
		"                 [--audio-codec NAME|none] [--size WxH] [--rate R] [--force]\n"
		"                 [--verbose]\n"
		"  kestrel-render PROJECT --plan N [--json]\n"
		"  kestrel-render PROJECT (--frames A:B | --part K/N) -o PART [--encoder-threads N]\n"
		"  kestrel-render PROJECT --join PART... -o FILE\n"
		"  kestrel-render --list-formats\n"
		"  kestrel-render --list-codecs FORMAT\n"
		"  kestrel-render --list-effects [--json]\n"
		"\n"
		"Renders a Kestrel project file (.kestrel) into a movie file: one video track\n"
		"and, when a clip has sound, a sound track of every clip's sound mixed, from the\n"
		"earliest item start to the latest item end. The picture size and frame rate are\n"
		"the project's: 320x240 at 29.97 frames per second unless it names others; the\n"
		"sound is 48 kHz stereo unless it names others.\n"
		"\n"
		"Options:\n"
		"  -o, --output FILE    write the movie to FILE (relative to the current folder)\n"
		"                       instead of the project's output path\n"
		"  --format NAME        the file format, one of the names or extensions\n"
		"                       --list-formats prints\n"
		"  --video-codec NAME   the video encoder, one of the names --list-codecs prints\n"
		"  --audio-codec NAME   the audio encoder, one of the names --list-codecs prints,\n"
		"                       or none for no sound track\n"
		"  --size WxH           the picture size, such as 1280x720 (each side 1 to 8192;\n"
		"                       odd sides are rounded down to even ones, as encoders\n"
		"                       need), or clip for the size of the first clip\n"
		"  --rate R             frames per second from 1 to 240: 25, 23.976 (a decimal is\n"
		"                       taken as written) or a fraction such as 30000/1001\n"
		"  --force              replace the output file even when it is not a movie\n"
		"  --verbose            print the render engine's and nodes' diagnostic lines on\n"
		"                       standard output\n"
		"  --list-formats       print the file formats that can be written, one a line:\n"
		"                       short name, then description\n"
		"  --list-codecs FORMAT print the video and audio encoders the file format (a\n"
		"                       name or an extension) accepts: kind, name, description\n"
		"  --list-effects       print every filter and transition kind with its\n"
		"                       parameters (id, name, range or items, default)\n"
		"  --json               with --list-effects or --plan: print them as JSON\n"
		"  --plan N             print the render's frames split into at most N parts,\n"
		"                       one A:B a line (frames A to B - 1), each at least a\n"
		"                       second long, their edges moved to a nearby cut\n"
		"  --frames A:B         render only frames A to B - 1, exactly as the whole\n"
		"                       render shows them, video only, into a part file\n"
		"  --part K/N           render part K (0 to N - 1) of the plan in N parts\n"
		"  --encoder-threads N  encode with N threads, so that a render run again\n"
		"                       writes the same bytes\n"
		"  --join PART...       join parts into FILE without encoding their pictures\n"
		"                       again (they must cover every frame once, with one\n"
		"                       encoder and its settings); the sound is encoded once\n"
		"  -h, --help           print this text\n"
		"\n"
		"These options override the project's \"output\" settings. Without --format the\n"
		"format is the one the -o file's extension names (the project's own format\n"
		"when there is no -o); without a codec, the format's first video encoder and its\n"
		"usual audio encoder.\n"
		"\n"
		"Nothing is written over a clip of the project, the project file, a folder, a\n"
		"device, a read-only file, or (without --force) a file that is not a movie.\n"
		"The movie is written beside the output and moved there once it is complete:\n"
		"a failed or interrupted render leaves the output as it was.\n"
		"\n"
		"While rendering, a progress bar is shown on standard error when it is a terminal;\n"
		"a summary line follows at the end: frames, seconds of video, output path, wall\n"
		"time and frames per second. Every failure prints one line on standard error.\n"
		"\n"
		"Exit status: 0 when the movie was written; 2 for everything refused before the\n"
		"first frame (bad usage, a bad project file, a clip or an output refused or\n"
		"missing); 1 for a failure during the render; 128 + the signal's number when a\n"
		"signal stopped it (130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP, 131 for\n"
		"SIGQUIT; every signal that would end the program is handled so).\n";
}
