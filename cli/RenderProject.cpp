/*
 * Loads a project file and lays the command line's overrides over its stored output before turning
 * that into settings. The order matters: the overrides change the project's plain output values,
 * and output_settings_from_project resolves them at the end.
 */
#include "cli/RenderProject.h"

#include <filesystem>

#include "model/EventListCopy.h"
#include "model/OutputSettings.h"
#include "model/ProjectFile.h"
#include "render/RenderChecks.h"

namespace fs = std::filesystem;

RenderProject::~RenderProject()
{
	// The timeline holds its items by pointer, and this struct owns them, so they are released
	// here after a failed Load too.
	for (int32 i = 0; i < timeline.CountItems(); i++)
		delete_event_item(timeline.ItemAt(i));
}

status_t
RenderProject::Load(const CommandLine& line, std::string* error, const std::atomic<bool>* canceled)
{
	project_output output;
	status_t status = ProjectFile::Load(line.project.c_str(), &timeline, &output, error, canceled);
	if (status != B_OK)
		return status;
	if (!line.output.empty()) {
		output.path = fs::absolute(line.output).lexically_normal().string();
		// -o's extension names the format unless --format does.
		output.file_format.clear();
	}
	// Must follow the -o step, which clears the format; otherwise --format would be lost when both
	// are given.
	if (!line.file_format.empty())
		output.file_format = line.file_format;
	if (!line.video_codec.empty())
		output.video_codec = line.video_codec;
	if (!line.audio_codec.empty())
		output.audio_codec = line.audio_codec;
	if (line.size) {
		output.picture.width = line.size->first;
		output.picture.height = line.size->second;
	}
	if (line.rate)
		output.picture.rate = *line.rate;
	// Before its extension is looked at: "out.mkv/" is no movie's name.
	if (names_a_folder(output.path)) {
		*error = folder_name_refusal(output.path);
		return B_IS_A_DIRECTORY;
	}
	return output_settings_from_project(output, &settings, error);
}
