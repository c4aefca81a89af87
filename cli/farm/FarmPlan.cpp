/*
 * Parses the farm's command line and builds the commands that its jobs run. parse_farm_line fills
 * a FarmLine, setting aside the options meant for kestrel-render. part_command and join_command
 * turn that into word lists, both taking file names from part_path so that the join finds what the
 * parts wrote. shell_line then quotes such a list into one line of shell text, where a mark in
 * place of the part's index can become a shell variable.
 */
#include "cli/farm/FarmPlan.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool
count_of(const std::string& text, int32* count)
{
	// Five digits are enough for 10000 and keep std::stoi from overflowing. The range check then
	// drops 0 and values such as 10001 or 99999.
	if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
		return false;
	*count = std::stoi(text);
	return *count >= 1 && *count <= 10000;
}

}  // namespace

bool
parse_farm_line(const std::vector<std::string>& args, FarmLine* line, std::string* error)
{
	*line = FarmLine();
	// Takes the argument after the option and moves i onto it, so the main loop's own increment
	// passes over it. The error is built before i moves and so names the option. An empty value
	// counts as missing.
	auto value = [&](size_t* i, std::string* out) {
		if (*i + 1 >= args.size() || args[*i + 1].empty()) {
			*error = args[*i] + " needs a value";
			return false;
		}
		*out = args[++*i];
		return true;
	};
	for (size_t i = 0; i < args.size(); i++) {
		const std::string& arg = args[i];
		std::string text;
		if (arg == "-h" || arg == "--help") {
			// Help ends the parse at once, so it works without a project, output or part count.
			line->help = true;
			return true;
		} else if (arg == "-o" || arg == "--output") {
			if (!value(&i, &text))
				return false;
			// Made absolute because the commands may run in another working directory than this
			// one.
			line->output = fs::absolute(text).lexically_normal().string();
		} else if (arg == "--parts") {
			if (!value(&i, &text))
				return false;
			if (!count_of(text, &line->parts)) {
				*error = "--parts takes a number from 1 to 10000; got \"" + text + "\"";
				return false;
			}
		} else if (arg == "--scheduler") {
			if (!value(&i, &text))
				return false;
			if (text != "slurm" && text != "local") {
				*error = "--scheduler takes slurm or local; got \"" + text + "\"";
				return false;
			}
			line->scheduler = text == "slurm" ? FarmLine::SLURM : FarmLine::LOCAL;
		} else if (arg == "--partition") {
			if (!value(&i, &line->partition))
				return false;
		} else if (arg == "--wait") {
			line->wait = true;
		} else if (arg == "--emit") {
			if (!value(&i, &text))
				return false;
			if (text != "kubernetes") {
				*error = "--emit takes kubernetes; got \"" + text + "\"";
				return false;
			}
			line->emit_kubernetes = true;
		} else if (arg == "--image") {
			if (!value(&i, &line->image))
				return false;
		} else if (arg == "--claim") {
			if (!value(&i, &line->claim))
				return false;
		} else if (arg == "--format" || arg == "--video-codec" || arg == "--audio-codec"
			|| arg == "--size" || arg == "--rate" || arg == "--encoder-threads") {
			if (!value(&i, &text))
				return false;
			// Option and value are kept as two words and handed on as given. Their values are not
			// judged here; kestrel-render parses them itself.
			line->render_options.push_back(arg);
			line->render_options.push_back(text);
		} else if (arg == "--force") {
			line->render_options.push_back(arg);
		} else if (arg.size() > 1 && arg[0] == '-') {
			*error = "unknown option " + arg;
			return false;
		} else if (line->project.empty()) {
			line->project = fs::absolute(arg).lexically_normal().string();
		} else {
			*error = "one project at a time (got " + line->project + " and " + arg + ")";
			return false;
		}
	}
	for (const std::string& arg : args) {
		// The byte is taken as unsigned so that UTF-8 bytes from 0x80 up are not seen as negative
		// and refused. What this does refuse includes line breaks and tabs, which would split a
		// command across lines.
		if (std::any_of(arg.begin(), arg.end(), [](unsigned char c) { return c < 0x20; })) {
			*error = "an argument holds a control character";
			return false;
		}
	}
	if (line->project.empty()) {
		*error = "no project given";
		return false;
	}
	if (line->output.empty()) {
		*error = "no output given (-o FILE)";
		return false;
	}
	// count_of accepts nothing below 1, so 0 here means that --parts was not given.
	if (line->parts == 0) {
		*error = "no number of parts given (--parts N)";
		return false;
	}
	// A wait or a partition has meaning only for submitted jobs, so the combination is refused
	// rather than ignored.
	if (line->emit_kubernetes && (line->wait || !line->partition.empty())) {
		*error = "--emit kubernetes submits nothing: it takes no --wait or --partition";
		return false;
	}
	return true;
}

const char*
farm_help()
{
	return
		"Usage:\n"
		"  kestrel-farm PROJECT -o FILE --parts N [--scheduler slurm|local]\n"
		"               [--partition P] [--wait] [render options]\n"
		"  kestrel-farm PROJECT -o FILE --parts N --emit kubernetes [--image I] [--claim C]\n"
		"\n"
		"Renders a project in parts on a cluster's own scheduler and joins them into\n"
		"FILE, the movie kestrel-render would write. The parts go to FILE.parts, a\n"
		"folder beside FILE that every node must see at the same path; it is removed\n"
		"once the join has succeeded. Every node runs the kestrel-render that lies\n"
		"beside this kestrel-farm, at the same path.\n"
		"\n"
		"Options:\n"
		"  --parts N            split the render into at most N parts of at least a second\n"
		"  --scheduler slurm    one job array for the parts and a join job that runs\n"
		"                       after all of them succeeded (the default); the job ids\n"
		"                       are printed; a task whose part fails renders it once more\n"
		"  --scheduler local    the parts as processes on this machine, then the join\n"
		"  --partition P        the Slurm partition of the jobs\n"
		"  --wait               wait for the join and exit with its status and message;\n"
		"                       a part that fails is submitted once more, and a part\n"
		"                       failing twice fails the render, leaving FILE as it was\n"
		"  --emit kubernetes    write an Indexed Job for the parts and a Job for the join\n"
		"                       into FILE.parts instead of submitting anything\n"
		"  --image I            the container image of those Jobs (kestrel:latest)\n"
		"  --claim C            the persistent volume claim holding the project, its clips\n"
		"                       and FILE's folder (kestrel-shared)\n"
		"  --format, --video-codec, --audio-codec, --size, --rate, --encoder-threads,\n"
		"  --force\n"
		"                       passed on to every kestrel-render\n"
		"  -h, --help           print this text\n"
		"\n"
		"Exit status: 0 when submitted (or, with --wait, joined), 1 when a part or the\n"
		"join failed, 2 for bad usage or a project that cannot be planned.\n";
}

std::string
parts_folder(const std::string& output)
{
	return output + ".parts";
}

std::string
part_path(const std::string& output, const std::string& index)
{
	// The index is text, not a number, so that a mark can stand in for it until the job runs. The
	// output's extension is kept, since kestrel-render picks the format from it when no --format
	// is given: /m/a.mkv with index 3 gives /m/a.mkv.parts/part-3.mkv.
	return parts_folder(output) + "/part-" + index + fs::path(output).extension().string();
}

std::vector<std::string>
part_command(const FarmLine& line, const std::string& render, const std::string& index)
{
	// The N in K/N is the number asked for, not the number of parts the plan came to. Each job
	// plans the render again from N, so all of them must pass the same one.
	std::vector<std::string> words = {render, line.project, "--part",
		index + "/" + std::to_string(line.parts), "-o", part_path(line.output, index)};
	words.insert(words.end(), line.render_options.begin(), line.render_options.end());
	return words;
}

std::vector<std::string>
join_command(const FarmLine& line, const std::string& render, int32 count)
{
	// count must be the number of parts the plan really has, which may be below line.parts for a
	// short render. A larger count would name files that no part job writes.
	std::vector<std::string> words = {render, line.project, "--join"};
	for (int32 k = 0; k < count; k++)
		words.push_back(part_path(line.output, std::to_string(k)));
	words.push_back("-o");
	words.push_back(line.output);
	// The join gets the same options as the parts. It loads the project again, and a different
	// --rate, for one, could change the frame grid that the parts are checked against.
	words.insert(words.end(), line.render_options.begin(), line.render_options.end());
	return words;
}

std::string
shell_quote(const std::string& word, const std::string& variable)
{
	// Within single quotes the shell takes characters literally, so spaces and dollar signs need
	// no care. An empty word becomes a pair of quotes and still counts as an argument.
	std::string quoted = "'";
	for (char c : word) {
		// A single quote cannot be escaped inside single quotes, so the string is closed, an
		// escaped quote added, and the string opened again: it's becomes 'it'\''s'.
		if (c == '\'')
			quoted += "'\\''";
		else if (std::string(1, c) == kPartIndexMark && !variable.empty())
			quoted += "'\"$" + variable + "\"'";
		else
			quoted += c;
	}
	return quoted + "'";
}

std::string
shell_line(const std::vector<std::string>& words, const std::string& variable)
{
	std::string text;
	for (const std::string& word : words) {
		// Each quoted word has at least its two quotes, so text is empty just before the first
		// word and no space is lost or doubled.
		if (!text.empty())
			text += ' ';
		text += shell_quote(word, variable);
	}
	return text;
}
