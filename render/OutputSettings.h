// The output choice of a render: the movie file to write, its file format,
// its encoders, and its picture size and frame rate (the output_format part). The application keeps one (filled from the settings
// window) and kestrel-render makes one from the project file.
#pragma once

#include "model/OutputFormat.h"
#include "platform/mediafile/MediaFormats.h"
#include "platform/storage/EntryRef.h"

struct output_settings : output_format {
	entry_ref output_ref;
	media_file_format file_format;
	media_codec_info video_codec;
	media_codec_info audio_codec;

	output_settings() : file_format(), video_codec(), audio_codec() {}
};
