// Where the settings window finds the file formats and the encoders it
// offers: the movie-file layer's lists, or any other source of the same
// shape.
#pragma once

#include <functional>

#include "platform/mediafile/MediaFormats.h"

struct media_listing {
	// As get_next_file_format: B_OK and the next format, then B_BAD_INDEX.
	std::function<status_t(int32* cookie, media_file_format* format)> next_file_format;
	// As get_next_encoder: the encoders `format` takes for the raw `input`.
	std::function<status_t(int32* cookie, const media_file_format* format, const media_format* input,
		media_codec_info* codec)> next_encoder;

	// The formats and encoders the installed libraries offer.
	static media_listing platform();
};
