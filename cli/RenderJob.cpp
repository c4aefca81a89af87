/*
 * Carries out the render command and the two listings, and maps each outcome to an exit status.
 * run_render loads the project, applies the refusals, starts a VirtualRenderer and polls it from
 * this thread while drawing progress and passing on a stop signal. Results are copied from the
 * renderer before it is told to quit, and the status and stop signal then decide the message. The
 * listings walk the media registry with a cookie until it has no more entries.
 */
#include "cli/RenderJob.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "cli/PartCommands.h"
#include "cli/ProgressText.h"
#include "cli/StopSignals.h"
#include "cli/RenderProject.h"
#include "media/MediaAlert.h"
#include "model/EventList.h"
#include "model/EventListCopy.h"
#include "model/OutputSettings.h"
#include "model/ProjectFile.h"
#include "platform/app/Looper.h"
#include "platform/kernel/OS.h"
#include "platform/mediafile/MediaFile.h"
#include "platform/mediafile/MediaFormats.h"
#include "platform/support/Diagnostics.h"
#include "render/OutputTiming.h"
#include "render/RenderChecks.h"
#include "render/VirtualRenderer.h"

namespace fs = std::filesystem;

int
run_render(const CommandLine& line, FILE* out, FILE* err)
{
	set_diagnostics_enabled(line.verbose);
	// The render's own error line says what went wrong; a node's alert would
	// only repeat it.
	set_media_alert_hook([](const char*, const char*, const char*) {});

	RenderProject project;
	std::string error;
	// The stop flag lets a signal end a long load. Load then fails like any bad project, so
	// stop_signal tells the two apart.
	if (project.Load(line, &error, stop_requested()) != B_OK) {
		if (stop_signal() != 0) {
			fprintf(err, "kestrel-render: interrupted by %s before the render began: nothing was "
				"written\n", stop_signal_name(stop_signal()));
			// The shell's convention for death by signal: SIGINT, number 2, gives 130 and SIGTERM,
			// number 15, gives 143.
			return 128 + stop_signal();
		}
		fprintf(err, "kestrel-render: %s\n", error.c_str());
		return EXIT_BAD_USAGE;
	}
	EventList& timeline = project.timeline;
	output_settings& settings = project.settings;

	// Refusals come before anything is made: a timeline that makes no movie,
	// an output that must not be written over.
	if (check_timeline(&timeline, &error) != B_OK
		|| check_output_refusals(&timeline, &settings, line.force, line.project.c_str(), &error)
			!= B_OK) {
		fprintf(err, "kestrel-render: %s\n", error.c_str());
		return EXIT_BAD_USAGE;
	}

	set_encoder_thread_count(line.encoder_threads);
	frame_span part;
	bool partial = line.frames || line.part;
	if (partial && part_frames(line, timeline, settings, &part, &error) != B_OK) {
		fprintf(err, "kestrel-render: %s\n", error.c_str());
		return EXIT_BAD_USAGE;
	}

	bigtime_t began = system_time();
	// From here on, each way out locks the renderer and calls Quit on it; none deletes it.
	VirtualRenderer* renderer = new VirtualRenderer(&timeline, &settings);
	if (partial)
		renderer->SetPartWindow(part.first, part.end);
	renderer->SetForce(line.force);
	renderer->SetProjectPath(line.project);
	// Catches a signal that came after the load, while the checks ran, before any render thread is
	// started.
	if (stop_signal() != 0) {
		renderer->Lock();
		renderer->Quit();
		fprintf(err, "kestrel-render: interrupted by %s before the render began: nothing was "
			"written\n", stop_signal_name(stop_signal()));
		return 128 + stop_signal();
	}
	if (renderer->Start() != B_OK) {
		fprintf(err, "kestrel-render: cannot start the render thread\n");
		renderer->Lock();
		renderer->Quit();
		return EXIT_RENDER_FAILED;
	}

	bool bar = isatty(fileno(err));
	int stopSignal = 0;
	bigtime_t lastBar = 0;
	while (!renderer->IsDone()) {
		// stopSignal keeps the first signal seen and makes sure Cancel is called once. The loop
		// goes on until the renderer reports it is done, so a cancelled render can finish its own
		// ending.
		if (stop_signal() != 0 && stopSignal == 0) {
			stopSignal = stop_signal();
			renderer->Cancel();
		}
		snooze(20000);
		// The loop wakes about every 20 ms to notice a signal soon, but redraws the bar at most
		// every 100 ms.
		if (bar && system_time() - lastBar < 100000)
			continue;
		lastBar = system_time();
		if (bar) {
			double elapsed = (system_time() - began) / 1e6;
			fprintf(err, "\r%s", progress_line(renderer->FramesWritten(),
				renderer->TotalFrames(), elapsed).c_str());
			fflush(err);
		}
	}
	status_t status = renderer->WaitForRender();
	// Returns to the line's start and erases the bar, so that the messages below do not run into
	// it.
	if (bar)
		fprintf(err, "\r\033[K");
	double elapsed = (system_time() - began) / 1e6;
	// All that the report needs is read here, as the renderer is not to be touched after Quit.
	int64 frames = renderer->FramesWritten();
	std::string text = renderer->ErrorText();
	std::vector<std::string> warnings = renderer->DecodeWarnings();
	const VirtualRenderer::picture_counts pictures = renderer->PictureCounts();
	const bool refused = renderer->RefusedBeforeFrames();
	renderer->Lock();
	renderer->Quit();

	// For benchmarks: what the readers did beside what was written.
	if (const char* wanted = std::getenv("KESTREL_RENDER_PICTURES"); wanted != nullptr && *wanted) {
		fprintf(err, "kestrel-render: pictures: %lld decoded, %lld converted, %lld frames written\n",
			(long long)pictures.decoded, (long long)pictures.converted, (long long)frames);
	}
	// A signal can arrive between the last poll and the render's end, so it is looked up once
	// more.
	if (stopSignal == 0)
		stopSignal = stop_signal();
	// Both conditions matter: a signal that comes too late to stop the render leaves status at
	// B_OK, and the finished movie is reported as a success.
	if (stopSignal != 0 && status != B_OK) {
		fprintf(err, "kestrel-render: interrupted by %s: the render was stopped and %s left as "
			"it was\n", stop_signal_name(stopSignal), settings.output_ref.path().c_str());
		return 128 + stopSignal;
	}
	if (status != B_OK) {
		fprintf(err, "kestrel-render: %s\n", text.c_str());
		// A refusal made before any frame counts as bad usage, status 2; a failure later is status
		// 1.
		return refused ? EXIT_BAD_USAGE : EXIT_RENDER_FAILED;
	}
	double seconds = frames / settings.rate.PerSecond();
	std::string summary = summary_line(frames, seconds, settings.output_ref.path(), elapsed);
	for (const std::string& warning : warnings)
		summary += "; " + warning;
	fprintf(out, "kestrel-render: %s\n", summary.c_str());
	fflush(out);
	return EXIT_RENDERED;
}

int
list_formats(FILE* out)
{
	int32 cookie = 0;
	media_file_format format;
	while (get_next_file_format(&cookie, &format) == B_OK)
		fprintf(out, "%-12s %-6s %s\n", format.short_name, format.file_extension,
			format.pretty_name);
	return EXIT_RENDERED;
}

int
list_codecs(const char* name, FILE* out, FILE* err)
{
	media_file_format format;
	// The name must be resolved first, since the encoders listed below are those that fit this
	// file format.
	if (file_format_for_name(name, &format) != B_OK) {
		fprintf(err, "kestrel-render: unknown file format \"%s\" (kestrel-render --list-formats "
			"lists them)\n", echo_text(name).c_str());
		return EXIT_BAD_USAGE;
	}
	media_format input = encoder_query_format(output_format());
	int32 cookie = 0;
	media_codec_info codec;
	while (get_next_encoder(&cookie, &format, &input, nullptr, &codec) == B_OK)
		fprintf(out, "video  %-16s %s\n", codec.short_name, codec.pretty_name);
	media_format sound = sound_query_format();
	// The cookie holds the enumeration's position, so it goes back to 0 before the second walk,
	// this time with a sound format as input.
	cookie = 0;
	while (get_next_encoder(&cookie, &format, &sound, nullptr, &codec) == B_OK)
		fprintf(out, "audio  %-16s %s\n", codec.short_name, codec.pretty_name);
	return EXIT_RENDERED;
}
