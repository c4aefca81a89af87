// The output choice of a render: the movie file to write, its file format,
// its encoders, and its picture size and frame rate (the output_format part).
// The editor keeps one (filled from the settings window) and kestrel-render
// makes one from the project file; both convert from the file's names here.
#pragma once

#include <string>

#include "model/OutputFormat.h"
#include "model/ProjectFile.h"
#include "platform/mediafile/MediaFormats.h"
#include "platform/storage/EntryRef.h"

struct output_settings : output_format {
	entry_ref output_ref;
	media_file_format file_format;
	media_codec_info video_codec;
	media_codec_info audio_codec;  // an empty short name: no sound track
	int32 sample_rate = kDefaultSampleRate;
	int32 channels = kDefaultChannels;

	output_settings() : file_format(), video_codec(), audio_codec() {}
	bool HasSound() const { return audio_codec.short_name[0] != '\0'; }
};

// The raw sound the audio encoders are asked about.
media_format sound_query_format(int32 sampleRate = kDefaultSampleRate,
	int32 channels = kDefaultChannels);

// A file format by its short name ("matroska") or by an extension it is
// known by ("mkv", "m4v"), in any case.
status_t file_format_for_name(const std::string& name, media_file_format* format);
// The formats that can be written, for error lines: "mp4, mov, matroska (.mkv), ...".
std::string file_format_choices();

// Fills `settings` from `output`. Without a file format the one that the
// path's extension names is taken (an error listing the formats when none
// does; QuickTime when there is no path yet); without a
// video codec, the format's first video encoder; without an audio codec
// its first audio encoder ("none": no sound). An unknown name, or a codec
// the format does not take, gives an error naming it.
status_t output_settings_from_project(const project_output& output, output_settings* settings,
	std::string* error);
project_output project_output_from_settings(const output_settings& settings);

// The output an opened project or recovery copy gives the editor: the
// project's choice when it names one and it can be used; otherwise the
// default choice keeping the project's path (`error` says why, the result is
// an error status). The picture size and rate are the project's either way.
status_t editor_output_from_project(const project_output& output, output_settings* settings,
	std::string* error);
