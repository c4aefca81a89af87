// kestrel-render: renders a Kestrel project file into a movie file.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/EffectList.h"
#include "cli/PartCommands.h"
#include "cli/PartJoin.h"
#include "cli/RenderJob.h"
#include "cli/StopSignals.h"

int
main(int argc, char** argv)
{
	// Before anything else: a signal from now on stops the program cleanly.
	install_stop_signals();
	// Leaves out the program's name, so the parser sees only arguments.
	std::vector<std::string> args(argv + 1, argv + argc);
	CommandLine line;
	std::string error;
	// Nothing is rendered or listed on a bad line; the message goes to standard error, and
	// standard output stays empty.
	if (!parse_command_line(args, &line, &error)) {
		fprintf(stderr, "kestrel-render: %s (kestrel-render --help explains the options)\n",
			error.c_str());
		return EXIT_BAD_USAGE;
	}
	// Every action but RENDER returns from inside the switch; RENDER alone leaves it and reaches
	// run_render.
	switch (line.action) {
		case CommandLine::HELP:
			fputs(command_line_help(), stdout);
			return EXIT_RENDERED;
		case CommandLine::LIST_FORMATS:
			return list_formats(stdout);
		case CommandLine::LIST_CODECS:
			return list_codecs(line.list_format.c_str(), stdout, stderr);
		case CommandLine::LIST_EFFECTS:
			return list_effects(line.json, stdout);
		case CommandLine::PLAN:
			return run_plan(line, stdout, stderr);
		case CommandLine::JOIN:
			return run_join(line, stdout, stderr);
		case CommandLine::RENDER:
			break;
	}
	// kestrel-farm counts any status but 0 from a part as a failed try.
	return run_render(line, stdout, stderr);
}
