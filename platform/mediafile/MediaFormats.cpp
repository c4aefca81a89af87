/*
 * Tells callers which containers and encoders can be written, by checking a fixed table against
 * what the FFmpeg libraries in use offer. The table is narrowed once, on first use, and a file
 * format's id and cookie are both positions in that narrowed list. An encoder query goes from a
 * media_file_format back to its table row by short name, then tests the row's encoder names afresh
 * on each call. Both walks start with a cookie of 0, advance it only on success and end with
 * B_BAD_INDEX.
 */
#include "platform/mediafile/MediaFormats.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/mediafile/FFmpegSupport.h"

using namespace mediafile;

namespace {

// A container and the encoders it takes, best default first.
struct ContainerEntry {
	// FFmpeg's name for the muxer; it also becomes the format's short_name, the key by which
	// container_for finds the row again.
	const char* muxer;
	const char* pretty;
	const char* extension;
	const char* mime;
	media_format_family family;
	// FFmpeg encoder names. Their order is the order in which get_next_encoder offers them.
	std::vector<const char*> video;
	std::vector<const char*> audio;
};

const std::vector<ContainerEntry>& containers()
{
	// Built once and kept for the life of the program, because available_containers holds pointers
	// to its elements.
	static const std::vector<ContainerEntry> kContainers = {
		{"mp4", "MPEG-4", "mp4", "video/mp4", B_MPEG_FORMAT_FAMILY,
			{"libx264", "libx265", "libaom-av1", "libvpx-vp9", "mpeg4", "mpeg2video", "mjpeg"},
			{"aac", "libmp3lame", "libopus", "flac", "alac", "ac3", "mp2"}},
		{"mov", "QuickTime", "mov", "video/quicktime", B_QUICKTIME_FORMAT_FAMILY,
			{"libx264", "libx265", "prores_ks", "dnxhd", "mjpeg", "mpeg4", "png", "qtrle", "rawvideo"},
			{"aac", "alac", "pcm_s16le", "libmp3lame", "ac3"}},
		{"matroska", "Matroska", "mkv", "video/x-matroska", B_MISC_FORMAT_FAMILY,
			{"libx264", "libx265", "libvpx-vp9", "libaom-av1", "libvpx", "ffv1", "utvideo", "huffyuv",
				"prores_ks", "mpeg4", "mpeg2video", "mjpeg", "libtheora"},
			{"aac", "libopus", "libvorbis", "flac", "libmp3lame", "ac3", "alac", "pcm_s16le"}},
		{"webm", "WebM", "webm", "video/webm", B_MISC_FORMAT_FAMILY,
			{"libvpx-vp9", "libvpx", "libaom-av1"}, {"libopus", "libvorbis"}},
		{"avi", "AVI", "avi", "video/x-msvideo", B_AVI_FORMAT_FAMILY,
			{"libx264", "mpeg4", "mjpeg", "ffv1", "huffyuv", "utvideo", "rawvideo"},
			{"pcm_s16le", "libmp3lame", "ac3", "mp2", "aac"}},
		{"ogg", "Ogg", "ogv", "video/ogg", B_MISC_FORMAT_FAMILY,
			{"libtheora", "libvpx"}, {"libvorbis", "libopus", "flac"}},
		{"mpegts", "MPEG Transport Stream", "ts", "video/mp2t", B_MPEG_FORMAT_FAMILY,
			{"libx264", "libx265", "mpeg2video", "mpeg1video"}, {"aac", "mp2", "ac3", "libmp3lame"}},
		{"mpeg", "MPEG Program Stream", "mpg", "video/mpeg", B_MPEG_FORMAT_FAMILY,
			{"mpeg2video", "mpeg1video"}, {"mp2", "ac3"}},
		{"flv", "Flash Video", "flv", "video/x-flv", B_MISC_FORMAT_FAMILY,
			{"libx264", "flv"}, {"aac", "libmp3lame"}},
		{"asf", "Windows Media (ASF)", "wmv", "video/x-ms-asf", B_ASF_FORMAT_FAMILY,
			{"wmv2", "mpeg4"}, {"wmav2", "libmp3lame"}},
		{"nut", "NUT", "nut", "video/x-nut", B_MISC_FORMAT_FAMILY,
			{"ffv1", "libx264", "mpeg4", "huffyuv", "rawvideo"}, {"pcm_s16le", "flac", "libvorbis"}},
	};
	return kContainers;
}

bool encoder_available(const char* name, const AVOutputFormat* muxer)
{
	const AVCodec* codec = avcodec_find_encoder_by_name(name);
	// Both lookups must succeed: get_next_encoder dereferences find_encoder_entry(name) without a
	// check, relying on this test.
	if (codec == nullptr || find_encoder_entry(name) == nullptr)
		return false;
	// 0 means the container cannot store it; negative means it cannot tell.
	return avformat_query_codec(muxer, codec->id, FF_COMPLIANCE_NORMAL) != 0;
}

// The containers whose muxer and default encoder are installed.
const std::vector<const ContainerEntry*>& available_containers()
{
	static const std::vector<const ContainerEntry*> kAvailable = [] {
		// Runs before the first muxer or encoder lookup; the static's initializer runs once, even
		// when several threads arrive together.
		init_libraries();
		std::vector<const ContainerEntry*> list;
		for (const auto& c : containers()) {
			const AVOutputFormat* muxer = av_guess_format(c.muxer, nullptr, nullptr);
			if (muxer == nullptr)
				continue;
			// One usable video encoder, wherever it stands in the row, is enough to list the
			// container; the break keeps it from being listed twice. Sound encoders are not
			// considered here.
			for (const char* v : c.video) {
				if (encoder_available(v, muxer)) {
					list.push_back(&c);
					break;
				}
			}
		}
		return list;
	}();
	return kAvailable;
}

// Matches on short_name alone, so the id and the other fields of `format` play no part. Null when
// the format is null or its container is not available.
const ContainerEntry* container_for(const media_file_format* format)
{
	if (format == nullptr)
		return nullptr;
	for (const ContainerEntry* c : available_containers()) {
		if (strcmp(c->muxer, format->short_name) == 0)
			return c;
	}
	return nullptr;
}

void fill_file_format(const ContainerEntry& c, int32 id, media_file_format* out)
{
	// Clears the fields not set below; the snprintf calls cut an overlong string to fit and still
	// terminate it.
	memset(out, 0, sizeof(*out));
	out->capabilities = B_WRITABLE | B_READABLE | B_KNOWS_RAW_VIDEO | B_KNOWS_ENCODED_VIDEO
		| B_KNOWS_ENCODED_AUDIO | B_IMPERFECTLY_SEEKABLE;
	out->id = id;
	out->family = c.family;
	out->version = 100;
	snprintf(out->mime_type, sizeof(out->mime_type), "%s", c.mime);
	snprintf(out->pretty_name, sizeof(out->pretty_name), "%s", c.pretty);
	snprintf(out->short_name, sizeof(out->short_name), "%s", c.muxer);
	snprintf(out->file_extension, sizeof(out->file_extension), "%s", c.extension);
}

void fill_codec_info(const EncoderEntry& e, int32 id, media_codec_info* out)
{
	memset(out, 0, sizeof(*out));
	snprintf(out->pretty_name, sizeof(out->pretty_name), "%s", e.pretty);
	snprintf(out->short_name, sizeof(out->short_name), "%s", e.name);
	out->id = id;
	out->sub_id = 0;
	out->kind = e.kind;
}

}  // namespace

status_t get_next_file_format(int32* cookie, media_file_format* outFormat)
{
	if (cookie == nullptr || outFormat == nullptr)
		return B_BAD_VALUE;
	const auto& list = available_containers();
	if (*cookie < 0 || size_t(*cookie) >= list.size())
		return B_BAD_INDEX;
	// The id is the cookie before it advances: a first call with 0 gives id 0 and leaves the
	// cookie at 1.
	fill_file_format(*list[*cookie], *cookie, outFormat);
	(*cookie)++;
	return B_OK;
}

status_t get_file_format_by_name(const char* shortName, media_file_format* outFormat)
{
	if (shortName == nullptr || outFormat == nullptr)
		return B_BAD_VALUE;
	const auto& list = available_containers();
	for (size_t i = 0; i < list.size(); i++) {
		if (strcmp(list[i]->muxer, shortName) == 0) {
			// The same position get_next_file_format would give as the id.
			fill_file_format(*list[i], int32(i), outFormat);
			return B_OK;
		}
	}
	return B_MEDIA_BAD_FORMAT;
}

status_t get_encoder_by_name(const char* shortName, media_codec_info* outCodec)
{
	const EncoderEntry* e = find_encoder_entry(shortName);
	if (e == nullptr || outCodec == nullptr || avcodec_find_encoder_by_name(e->name) == nullptr)
		return B_MEDIA_NO_ENCODER;
	// The id is 0 for every encoder found this way, so it says nothing of the encoder's place in a
	// container; short_name tells encoders apart.
	fill_codec_info(*e, 0, outCodec);
	return B_OK;
}

// The cookie counts usable encoders only, not places in the table row. For webm video without
// libvpx-vp9, cookie 0 gives libvpx with id 0 and cookie 1 gives libaom-av1 with id 1, if both are
// usable.
status_t get_next_encoder(int32* cookie, const media_file_format* fileFormat,
	const media_format* inputFormat, media_format* outFormat, media_codec_info* outCodec)
{
	if (cookie == nullptr || fileFormat == nullptr || inputFormat == nullptr || outCodec == nullptr)
		return B_BAD_VALUE;
	const ContainerEntry* c = container_for(fileFormat);
	if (c == nullptr)
		return B_MEDIA_BAD_FORMAT;
	const std::vector<const char*>* names;
	if (inputFormat->type == B_MEDIA_RAW_VIDEO) {
		color_space space = inputFormat->u.raw_video.display.format;
		// B_NO_COLOR_SPACE passes as well, so a caller may leave the pixel format open.
		if (space != B_RGB32 && space != B_NO_COLOR_SPACE)
			return B_MEDIA_BAD_FORMAT;
		names = &c->video;
	} else if (inputFormat->type == B_MEDIA_RAW_AUDIO) {
		names = &c->audio;
	} else {
		return B_MEDIA_BAD_FORMAT;
	}
	// The muxer was found when the container was listed, so it is not tested for null again.
	const AVOutputFormat* muxer = av_guess_format(c->muxer, nullptr, nullptr);
	int32 index = 0;
	for (const char* name : *names) {
		if (!encoder_available(name, muxer))
			continue;
		// Unusable names were skipped before this count; index has already moved on when the match
		// is found, hence the index - 1 below.
		if (index++ != *cookie)
			continue;
		fill_codec_info(*find_encoder_entry(name), index - 1, outCodec);
		// outFormat is optional; when given, it carries the raw input description as the output
		// side of the encoded format.
		if (outFormat != nullptr) {
			*outFormat = media_format();
			if (inputFormat->type == B_MEDIA_RAW_VIDEO) {
				outFormat->type = B_MEDIA_ENCODED_VIDEO;
				outFormat->u.encoded_video.output = inputFormat->u.raw_video;
			} else {
				outFormat->type = B_MEDIA_ENCODED_AUDIO;
				outFormat->u.encoded_audio.output = inputFormat->u.raw_audio;
			}
		}
		(*cookie)++;
		return B_OK;
	}
	// Reached when the cookie is past the last usable encoder or negative, and at once for sound
	// if none of the row's sound encoders is usable. The cookie stays as it was.
	return B_BAD_INDEX;
}
