// kestrel-farm: renders a project in parts on a cluster's scheduler (or on
// this machine) and joins them into the movie kestrel-render would write.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/PartCommands.h"
#include "cli/RenderProject.h"
#include "cli/farm/FarmPlan.h"
#include "cli/farm/FarmRun.h"
#include "render/RenderChecks.h"

namespace fs = std::filesystem;

namespace {

// The kestrel-render beside this program.
std::string
render_program()
{
	std::error_code error;
	fs::path self = fs::read_symlink("/proc/self/exe", error);
	return (self.parent_path() / "kestrel-render").string();
}

}  // namespace

int
main(int argc, char** argv)
{
	std::vector<std::string> args(argv + 1, argv + argc);
	FarmRun run;
	std::string error;
	if (!parse_farm_line(args, &run.line, &error)) {
		fprintf(stderr, "kestrel-farm: %s (kestrel-farm --help explains the options)\n",
			error.c_str());
		return 2;
	}
	if (run.line.help) {
		fputs(farm_help(), stdout);
		return 0;
	}
	run.render = render_program();
	if (access(run.render.c_str(), X_OK) != 0) {
		fprintf(stderr, "kestrel-farm: cannot find kestrel-render beside kestrel-farm (%s)\n",
			run.render.c_str());
		return 1;
	}

	// The plan, and the refusals of the output, before anything is submitted.
	CommandLine render;
	std::vector<std::string> renderArgs = {run.line.project, "-o", run.line.output};
	renderArgs.insert(renderArgs.end(), run.line.render_options.begin(),
		run.line.render_options.end());
	if (!parse_command_line(renderArgs, &render, &error)) {
		fprintf(stderr, "kestrel-farm: %s\n", error.c_str());
		return 2;
	}
	RenderProject project;
	if (project.Load(render, &error) != B_OK || check_timeline(&project.timeline, &error) != B_OK
		|| check_output_refusals(&project.timeline, &project.settings, render.force,
			render.project.c_str(), &error) != B_OK) {
		fprintf(stderr, "kestrel-farm: %s\n", error.c_str());
		return 2;
	}
	run.plan = render_plan(project.timeline, project.settings, run.line.parts);
	if (run.line.emit_kubernetes)
		return emit_kubernetes(run);
	return run.line.scheduler == FarmLine::LOCAL ? run_local(run) : run_slurm(run);
}
