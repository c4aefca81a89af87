/*
 * Turns a loaded timeline into a frame count, a plan of spans, and the checked frame range of one
 * part. RenderWalk supplies both the count and the timing the plan is cut with, so a part rendered
 * alone and the printed plan share one frame grid. run_plan loads and checks the project before it
 * counts, then prints the spans as text or JSON.
 */
#include "cli/PartCommands.h"

#include "cli/RenderJob.h"
#include "cli/RenderProject.h"
#include "render/RenderChecks.h"
#include "render/RenderWalk.h"

int64
render_frame_count(EventList& timeline, const output_settings& settings)
{
	return RenderWalk(&timeline, settings.rate).TotalFrames();
}

std::vector<frame_span>
render_plan(EventList& timeline, const output_settings& settings, int32 parts)
{
	RenderWalk walk(&timeline, settings.rate);
	return plan_timeline(&timeline, walk.Timing(), walk.TotalFrames(), parts);
}

status_t
part_frames(const CommandLine& line, EventList& timeline, const output_settings& settings,
	frame_span* span, std::string* error)
{
	int64 total = render_frame_count(timeline, settings);
	if (line.part) {
		auto [k, n] = *line.part;
		std::vector<frame_span> plan = render_plan(timeline, settings, n);
		// A short render makes fewer parts than asked: 50 frames at 25 per second give two parts
		// for N = 4, so 0/4 and 1/4 exist while 2/4 is refused.
		if (size_t(k) >= plan.size()) {
			*error = "part " + std::to_string(k) + "/" + std::to_string(n)
				+ " does not exist: the render's " + std::to_string(total) + " frames make "
				+ std::to_string(plan.size()) + " parts of at least a second (0 to "
				+ std::to_string(int64(plan.size()) - 1) + ")";
			return B_BAD_VALUE;
		}
		*span = plan[k];
		return B_OK;
	}
	// With no part given, line.frames must be set, as it is read without a check. The end is
	// exclusive, so an end equal to total is accepted.
	if (line.frames->end > total) {
		*error = "--frames " + span_text(*line.frames) + " runs past the render's end: it has "
			+ std::to_string(total) + " frames (0:" + std::to_string(total) + ")";
		return B_BAD_VALUE;
	}
	*span = *line.frames;
	return B_OK;
}

int
run_plan(const CommandLine& line, FILE* out, FILE* err)
{
	RenderProject project;
	std::string error;
	if (project.Load(line, &error) != B_OK || check_timeline(&project.timeline, &error) != B_OK) {
		fprintf(err, "kestrel-render: %s\n", error.c_str());
		return EXIT_BAD_USAGE;
	}
	int64 total = render_frame_count(project.timeline, project.settings);
	std::vector<frame_span> plan = render_plan(project.timeline, project.settings, line.plan);
	if (!line.json) {
		for (const frame_span& span : plan)
			fprintf(out, "%s\n", span_text(span).c_str());
		return EXIT_RENDERED;
	}
	const frame_rate& rate = project.settings.rate;
	fprintf(out, "{\"frames\": %lld, \"rate\": \"%lld/%lld\", \"parts\": [",
		(long long)total, (long long)rate.num, (long long)rate.den);
	for (size_t i = 0; i < plan.size(); i++) {
		fprintf(out, "%s{\"first\": %lld, \"end\": %lld}", i == 0 ? "" : ", ",
			(long long)plan[i].first, (long long)plan[i].end);
	}
	fprintf(out, "]}\n");
	return EXIT_RENDERED;
}
