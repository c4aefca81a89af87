// The file formats (containers) and encoders that movie files can be
// written with, as the installed libraries offer them.
#pragma once

#include "platform/media/MediaDefs.h"
#include "platform/support/SupportDefs.h"

// Capability bits of a media_file_format.
enum {
	B_READABLE = 0x1,
	B_WRITABLE = 0x2,
	B_PERFECTLY_SEEKABLE = 0x4,
	B_IMPERFECTLY_SEEKABLE = 0x8,
	B_KNOWS_RAW_VIDEO = 0x10,
	B_KNOWS_RAW_AUDIO = 0x20,
	B_KNOWS_MIDI = 0x40,
	B_KNOWS_ENCODED_VIDEO = 0x80,
	B_KNOWS_ENCODED_AUDIO = 0x100,
	B_KNOWS_OTHER = 0x1000000,
	B_KNOWS_ANYTHING = 0x2000000,
};

enum media_format_family {
	B_ANY_FORMAT_FAMILY = 0,
	B_NATIVE_FORMAT_FAMILY = 1,
	B_QUICKTIME_FORMAT_FAMILY = 2,
	B_AVI_FORMAT_FAMILY = 3,
	B_ASF_FORMAT_FAMILY = 4,
	B_MPEG_FORMAT_FAMILY = 5,
	B_WAV_FORMAT_FAMILY = 6,
	B_AIFF_FORMAT_FAMILY = 7,
	B_AVR_FORMAT_FAMILY = 8,
	B_MISC_FORMAT_FAMILY = 99999,
};

// One writable container. `short_name` names the muxer of the libraries.
struct media_file_format {
	uint32 capabilities;
	int32 id;  // index in the list of get_next_file_format
	media_format_family family;
	int32 version;
	char mime_type[64];
	char pretty_name[64];
	char short_name[32];
	char file_extension[8];
};

// One encoder. `short_name` names the encoder of the libraries; `id` is
// its index in the table of encoders this layer knows.
struct media_codec_info {
	char pretty_name[96];
	char short_name[32];
	int32 id;
	int32 sub_id;
	media_type kind;  // B_MEDIA_ENCODED_VIDEO or B_MEDIA_ENCODED_AUDIO
};

// Lists the containers that carry video and can be written, the most
// common first. `cookie` starts at 0. B_BAD_INDEX after the last one.
status_t get_next_file_format(int32* cookie, media_file_format* outFormat);

// Lists the encoders that `fileFormat` accepts for the raw input format
// `inputFormat` (raw video or raw audio), the best default first. When
// `outFormat` is given it receives the encoded format the encoder makes.
// `cookie` starts at 0. B_BAD_INDEX after the last one.
status_t get_next_encoder(int32* cookie, const media_file_format* fileFormat,
	const media_format* inputFormat, media_format* outFormat,
	media_codec_info* outCodec);

// Looks up a container by its short name ("mp4", "matroska", ...).
status_t get_file_format_by_name(const char* shortName, media_file_format* outFormat);
// Looks up an encoder by its short name ("libx264", "ffv1", ...).
status_t get_encoder_by_name(const char* shortName, media_codec_info* outCodec);
