/*
 * Joins rendered part files into one movie without encoding their video again. run_join loads the
 * project, reads each part's tag and stream facts with read_join_part, and has check_join_parts
 * prove that the spans tile the project's frame grid. Only then does it create a temporary output,
 * copy the video chunks in frame order, interleave newly mixed sound and commit the result. The
 * list that check_join_parts sorts is the one the copying relies on, so the check must come first.
 */
#include "cli/PartJoin.h"

#include <algorithm>
#include <filesystem>

#include "cli/PartCommands.h"
#include "cli/ProgressText.h"
#include "cli/RenderJob.h"
#include "cli/RenderProject.h"
#include "media/SoundMix.h"
#include "platform/kernel/OS.h"
#include "platform/mediafile/ChunkCopy.h"
#include "platform/support/Errors.h"
#include "render/RenderChecks.h"
#include "render/SoundPlan.h"
#include "render/TemporaryOutput.h"
#include "render/VirtualRenderer.h"

namespace fs = std::filesystem;

namespace {

// "A:B/T" as a part's tag.
bool
parse_part_tag(const std::string& tag, frame_span* span, int64* grid)
{
	size_t slash = tag.find('/');
	if (slash == std::string::npos || !parse_span(tag.substr(0, slash), span))
		return false;
	std::string total = tag.substr(slash + 1);
	// At most 15 digits keeps std::stoll within int64, so it cannot throw here.
	if (total.empty() || total.size() > 15 || total.find_first_not_of("0123456789") != std::string::npos)
		return false;
	*grid = std::stoll(total);
	// The end is exclusive, so the last part may end at the grid's total: "50:100/100" passes and
	// "50:101/100" does not.
	return span->end <= *grid;
}

// Where two parameter texts first differ, as "this vs that".
std::string
difference(const std::string& a, const std::string& b)
{
	// Finds the first differing character, then widens to the whole item around it, items being
	// separated by a comma and a space. For "size 640x480, rate 25" and "size 640x360, rate 25"
	// the texts part at the 4 and the 3, and the result is "size 640x480 against size 640x360".
	size_t at = 0;
	while (at < a.size() && at < b.size() && a[at] == b[at])
		at++;
	size_t start = a.rfind(", ", at);
	start = start == std::string::npos ? 0 : start + 2;
	auto piece = [&](const std::string& text) {
		size_t end = text.find(", ", at);
		std::string cut = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
		// A long item is cut to 57 characters and three dots, 60 in all, to keep the error on one
		// readable line.
		return cut.size() > 60 ? cut.substr(0, 57) + "..." : cut;
	};
	return piece(a) + " against " + piece(b);
}

}  // namespace

status_t
read_join_part(const std::string& path, join_part* part, std::string* error)
{
	encoded_video_info info;
	status_t status = get_encoded_video_info(path.c_str(), VirtualRenderer::kPartTag, &info);
	if (status != B_OK) {
		*error = "cannot read the part " + path + ": " + strerror_status(status);
		return status;
	}
	part->path = path;
	// The tag is what makes a movie file a part: its span and grid say where the frames belong,
	// which the video stream alone cannot tell.
	if (!parse_part_tag(info.tag, &part->span, &part->grid)) {
		*error = path + " is not a part of a render (kestrel-render --part or --frames makes them)";
		return B_BAD_VALUE;
	}
	part->frames = info.frames;
	part->reorder = info.reorder;
	part->starts_on_key_frame = info.starts_on_key_frame;
	part->parameters = info.parameters;
	// The tag states what the part should hold and the file what it does hold. A part tagged
	// 50:100 with 48 frames is refused here, since a copy would leave a gap in the movie.
	if (part->frames != part->span.Count()) {
		*error = "the part " + path + " holds " + std::to_string(part->frames)
			+ " frames where its frames " + span_text(part->span) + " are "
			+ std::to_string(part->span.Count()) + ": it is incomplete or damaged";
		return B_BAD_VALUE;
	}
	// After the join, a part's first picture follows another part's last one. Starting on a key
	// frame lets it be decoded without pictures from before the seam.
	if (!part->starts_on_key_frame) {
		*error = "the part " + path + " does not start on a key frame";
		return B_BAD_VALUE;
	}
	return B_OK;
}

status_t
check_join_parts(std::vector<join_part>* parts, int64 total, std::string* error)
{
	if (parts->empty()) {
		*error = "no parts to join";
		return B_BAD_VALUE;
	}
	// Grid and parameters are compared before the sort, so the reference is the first part as the
	// caller listed it. A differing grid means the spans count frames of another render and cannot
	// be placed in this one.
	for (const join_part& part : *parts) {
		if (part.grid != total) {
			*error = "the part " + part.path + " is of a render of " + std::to_string(part.grid)
				+ " frames; this project's render has " + std::to_string(total);
			return B_BAD_VALUE;
		}
		if (part.parameters != parts->front().parameters) {
			*error = "the part " + part.path + " was encoded with other settings than "
				+ parts->front().path + ": " + difference(part.parameters, parts->front().parameters);
			return B_BAD_VALUE;
		}
	}
	// Parts may be named in any order on the command line. The caller's vector itself is sorted,
	// and run_join copies in that order.
	std::stable_sort(parts->begin(), parts->end(),
		[](const join_part& a, const join_part& b) { return a.span.first < b.span.first; });
	// next is the first frame not yet covered. With a total of 100 and spans 0:50 and 60:100, next
	// is 50 at the second part, so frames 50:60 are reported missing.
	int64 next = 0;
	for (size_t i = 0; i < parts->size(); i++) {
		const join_part& part = (*parts)[i];
		if (part.span.first > next) {
			*error = "frames " + span_text({next, part.span.first})
				+ " are in no part: a part is missing before " + part.path;
			return B_BAD_VALUE;
		}
		// There is a part before this one: next is 0 for the first part, and parse_span reads
		// digits without a sign, so no span starts below 0.
		if (part.span.first < next) {
			const join_part& before = (*parts)[i - 1];
			*error = "the part " + part.path + " (frames " + span_text(part.span) + ") overlaps "
				+ before.path + " (frames " + span_text(before.span) + ")";
			return B_BAD_VALUE;
		}
		next = part.span.end;
	}
	// The loop sees gaps before a part, not one after the last, so the tail is checked here.
	if (next < total) {
		*error = "frames " + span_text({next, total}) + " are in no part: a part is missing after "
			+ parts->back().path;
		return B_BAD_VALUE;
	}
	return B_OK;
}

int
run_join(const CommandLine& line, FILE* out, FILE* err)
{
	bigtime_t began = system_time();
	RenderProject project;
	std::string error;
	// The lambda holds error by reference, so it prints the text as it stands when called; each
	// caller fills error first.
	auto fail = [&](int status) {
		fprintf(err, "kestrel-render: %s\n", error.c_str());
		return status;
	};
	if (project.Load(line, &error) != B_OK || check_timeline(&project.timeline, &error) != B_OK
		|| check_output_refusals(&project.timeline, &project.settings, line.force,
			line.project.c_str(), &error) != B_OK)
		return fail(EXIT_BAD_USAGE);
	const std::string& output = project.settings.output_ref.path();

	std::vector<join_part> parts;
	for (const std::string& path : line.join) {
		// The error code overload returns false instead of throwing when a path cannot be
		// examined, as when the output does not exist yet. A part that is missing is then reported
		// by read_join_part.
		std::error_code ignored;
		if (fs::equivalent(path, output, ignored)) {
			error = "the part " + path + " is the output: the join writes a new file";
			return fail(EXIT_BAD_USAGE);
		}
		join_part part;
		if (read_join_part(path, &part, &error) != B_OK)
			return fail(EXIT_BAD_USAGE);
		parts.push_back(part);
	}
	// The total comes from the project as loaded with this command line, so a --rate that differs
	// from the parts' render can change it and make the grid check refuse them.
	int64 total = render_frame_count(project.timeline, project.settings);
	if (check_join_parts(&parts, total, &error) != B_OK)
		return fail(EXIT_BAD_USAGE);

	// The movie is written beside the output and moved there once complete.
	TemporaryOutput partial;
	if (partial.Create(output, &error) != B_OK)
		return fail(EXIT_RENDER_FAILED);
	entry_ref ref(partial.Path().c_str());
	// The sort has put the part with frame 0 in front, so the copier is set up from the movie's
	// opening part.
	BMediaChunkCopier copier(&ref, &project.settings.file_format, parts.front().path.c_str(),
		project.settings.rate.PerSecond());
	status_t status = copier.InitCheck();
	if (status != B_OK) {
		error = "cannot create the output file " + output + ": "
			+ (status == B_MEDIA_BAD_FORMAT ? std::string("the format ")
				+ project.settings.file_format.short_name + " cannot carry the parts' video"
				: std::string(strerror_status(status)));
		return fail(EXIT_RENDER_FAILED);
	}
	// One reorder value serves the whole file, so the largest of the parts is taken: parts with 0,
	// 2 and 1 give 2.
	int64 reorder = 0;
	for (const join_part& part : parts)
		reorder = std::max(reorder, part.reorder);
	copier.SetReorder(reorder);

	// The parts carry no sound: the whole timeline's is mixed and encoded
	// here once, written after each part's pictures so that the file
	// interleaves.
	const output_settings& settings = project.settings;
	std::unique_ptr<SoundMixer> sound;
	BMediaTrack* soundTrack = nullptr;
	std::vector<float> block;
	if (settings.HasSound()) {
		sound_plan plan = plan_timeline_sound(&project.timeline, settings.rate,
			settings.sample_rate, settings.channels);
		// Sound settings alone do not make a track: a timeline whose plan has no sound leaves
		// sound and soundTrack null, and the loop below then copies pictures only.
		if (plan_has_sound(plan)) {
			sound = std::make_unique<SoundMixer>(std::move(plan));
			media_format format;
			format.type = B_MEDIA_RAW_AUDIO;
			format.u.raw_audio = media_raw_audio_format::wildcard;
			format.u.raw_audio.frame_rate = float(settings.sample_rate);
			format.u.raw_audio.channel_count = uint32(settings.channels);
			format.u.raw_audio.format = media_raw_audio_format::B_AUDIO_FLOAT;
			soundTrack = copier.File()->CreateTrack(&format, &settings.audio_codec);
			if (soundTrack == nullptr) {
				error = "cannot create the output file " + output + ": the encoder "
					+ settings.audio_codec.short_name + " cannot write sound of "
					+ std::to_string(settings.sample_rate) + " Hz in "
					+ std::to_string(settings.channels) + " channels in the format "
					+ settings.file_format.short_name;
				return fail(EXIT_RENDER_FAILED);
			}
		}
	}
	for (const join_part& part : parts) {
		status = copier.CopyVideoChunks(part.path.c_str(), part.span.first);
		if (status == B_OK && sound != nullptr) {
			// The mixer is given the sample position of the part's end in the whole render, not
			// the part's own length. One mixer runs through all parts, so its sound continues
			// across the seams.
			status = write_mixed_sound(sound.get(), soundTrack,
				sound_samples_for_frames(part.span.end, settings.rate, settings.sample_rate),
				&block);
		}
		if (status != B_OK) {
			error = "cannot copy the part " + part.path + " into " + output + ": "
				+ strerror_status(status);
			return fail(EXIT_RENDER_FAILED);
		}
	}
	// The file is closed before Commit, because closing can still fail and a file that failed must
	// not take the output's place.
	status = copier.CloseFile();
	if (status != B_OK) {
		error = "cannot write the output file " + output + ": " + strerror_status(status);
		return fail(EXIT_RENDER_FAILED);
	}
	if (partial.Commit(&error) != B_OK)
		return fail(EXIT_RENDER_FAILED);

	double seconds = total / project.settings.rate.PerSecond();
	fprintf(out, "kestrel-render: joined %zu parts: %s\n", parts.size(),
		summary_line(total, seconds, output, (system_time() - began) / 1e6).c_str());
	return EXIT_RENDERED;
}
