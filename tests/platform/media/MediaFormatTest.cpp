/*
 * Checks the value rules of media formats: zero or unset fields act as wildcards, and text output,
 * comparison and filling in all follow that. The tests need no running node or roster. Tables of
 * cases carry the text and compatibility checks, and text_of wraps the text conversion for them.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/MediaKitNodes.h"
#include "platform/media/MediaDefs.h"

using namespace test_nodes;

namespace {

// Returns the format's text by way of a buffer prefilled with x. If the conversion did not
// terminate its text, the leftover x characters would show up in the result.
std::string text_of(const media_format& format, size_t size = 256)
{
	std::string buf(size, 'x');
	bool ok = string_for_format(format, buf.data(), size);
	EXPECT_TRUE(ok);
	return std::string(buf.c_str());
}

}  // namespace

TEST(MediaFormat, WildcardsAndNullValues)
{
	media_format format;
	EXPECT_EQ(format.type, B_MEDIA_NO_TYPE);
	// A default format has no type, yet its video part already equals the wildcard.
	EXPECT_TRUE(format.u.raw_video == media_raw_video_format::wildcard);
	EXPECT_EQ(media_raw_video_format::wildcard.field_rate, 0.0f);
	EXPECT_EQ(media_raw_video_format::wildcard.display.format, B_NO_COLOR_SPACE);
	EXPECT_TRUE(media_video_display_info::wildcard == media_raw_video_format::wildcard.display);
	// Unlike format fields, ports and IDs use -1 for unset, because 0 is a usable value.
	EXPECT_EQ(media_source::null.port, -1);
	EXPECT_EQ(media_source::null.id, -1);
	EXPECT_EQ(media_destination::null, media_destination());
	// A destination with ID 0 and a real port is not null.
	EXPECT_NE(media_destination(3, 0), media_destination::null);
	EXPECT_EQ(media_node::null.node, -1);

	media_format video = video_format(320, 240);
	EXPECT_EQ(video.Width(), 320u);
	EXPECT_EQ(video.Height(), 240u);
	EXPECT_TRUE(video.IsVideo());
	// Clear must remove the size as well as the type.
	video.Clear();
	EXPECT_EQ(video.type, B_MEDIA_NO_TYPE);
	EXPECT_EQ(video.Width(), 0u);
}

TEST(MediaFormat, TextForm)
{
	// Every part of the text has a value here. The row length is not set in this test: 320 pixels
	// of 4 bytes each give the expected 1280.
	media_format full = video_format(320, 240);
	full.u.raw_video.field_rate = 29.97f;
	full.u.raw_video.interlace = 1;
	full.u.raw_video.last_active = 239;
	full.u.raw_video.orientation = B_VIDEO_TOP_LEFT_RIGHT;
	full.u.raw_video.pixel_width_aspect = 1;
	full.u.raw_video.pixel_height_aspect = 1;

	// Only the type is set, so each remaining part must print as an asterisk.
	media_format wild;
	wild.type = B_MEDIA_RAW_VIDEO;

	media_format audio;
	audio.type = B_MEDIA_RAW_AUDIO;
	audio.u.raw_audio.frame_rate = 44100;
	audio.u.raw_audio.channel_count = 2;

	media_format encoded;
	encoded.type = B_MEDIA_ENCODED_VIDEO;
	encoded.u.encoded_video.output.display.line_width = 640;
	encoded.u.encoded_video.output.display.line_count = 480;

	// Lists pieces that must occur somewhere in the text, which leaves their order and the wording
	// between them open.
	struct Case {
		const media_format* format;
		std::vector<std::string> parts;
	} cases[] = {
		{&full, {"raw video", "RGB32", "320x240", "29.97 fps", "bytes_per_row 1280",
			"interlace 1", "active 0-239", "aspect 1:1"}},
		{&wild, {"raw video", " *x* ", "* fps", "bytes_per_row *", "aspect *"}},
		{&audio, {"raw audio", "44100 Hz", "channels 2"}},
		{&encoded, {"encoded video", "640x480", "encoding *"}},
	};
	for (const Case& c : cases) {
		std::string text = text_of(*c.format);
		for (const std::string& part : c.parts)
			EXPECT_NE(text.find(part), std::string::npos) << text << " lacks " << part;
	}
	EXPECT_EQ(text_of(media_format()), "any media");

	// A short buffer is filled and terminated, never overrun.
	char small[12];
	// The array has 12 bytes but the call is told 10. Nine characters and the terminator fit, and
	// the last byte must keep its x.
	std::memset(small, 'x', sizeof(small));
	EXPECT_TRUE(string_for_format(full, small, 10));
	EXPECT_EQ(std::strlen(small), 9u);
	EXPECT_EQ(small[11], 'x');

	media_format bad;
	// A number outside the known types has to be reported as a failure instead of being printed as
	// something else.
	bad.type = media_type(77);
	char buf[64];
	EXPECT_FALSE(string_for_format(bad, buf, sizeof(buf)));
	EXPECT_FALSE(string_for_format(full, nullptr, 10));
	EXPECT_FALSE(string_for_format(full, buf, 0));
}

TEST(MediaFormat, CompatibilityTreatsZeroAsWildcard)
{
	media_format size320 = video_format(320, 240);
	media_format size640 = video_format(640, 480);
	media_format anyVideo;
	anyVideo.type = B_MEDIA_RAW_VIDEO;
	media_format anything;
	media_format audio;
	audio.type = B_MEDIA_RAW_AUDIO;
	// Size 0 by 0 is a wildcard, so this format can clash with another video format only through
	// its rate: it fits any size but not a rate of 25.
	media_format rate30 = video_format(0, 0);
	rate30.u.raw_video.field_rate = 30;
	media_format rate25 = video_format(320, 240);
	rate25.u.raw_video.field_rate = 25;

	struct Case {
		const media_format* a;
		const media_format* b;
		bool compatible;
	} cases[] = {
		{&size320, &size320, true},
		{&size320, &size640, false},
		{&size320, &anyVideo, true},
		{&anyVideo, &size640, true},
		{&anything, &size320, true},
		{&audio, &size320, false},
		{&rate30, &size320, true},
		{&rate30, &rate25, false},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(format_is_compatible(*c.a, *c.b), c.compatible);
		// The order of the arguments must not matter, so each pair is also tested swapped, and
		// Matches has to agree.
		EXPECT_EQ(format_is_compatible(*c.b, *c.a), c.compatible);
		EXPECT_EQ(c.a->Matches(c.b), c.compatible);
	}
}

TEST(MediaFormat, SpecializeFillsOnlyWildcards)
{
	// The size is open but the rate is fixed at 25. Afterwards the size is 320 by 240 and the
	// interlace 1, both taken from the defaults, while the rate stays 25 and does not become 30.
	media_format proposal = video_format(0, 0);
	proposal.u.raw_video.field_rate = 25;
	media_format defaults = video_format(320, 240);
	defaults.u.raw_video.field_rate = 30;
	defaults.u.raw_video.interlace = 1;
	proposal.SpecializeTo(&defaults);
	EXPECT_EQ(proposal.Width(), 320u);
	EXPECT_EQ(proposal.Height(), 240u);
	EXPECT_EQ(proposal.u.raw_video.field_rate, 25.0f);
	EXPECT_EQ(proposal.u.raw_video.interlace, 1u);

	// Without a type the whole format is a wildcard and takes over everything, the type included.
	media_format untyped;
	untyped.SpecializeTo(&defaults);
	EXPECT_TRUE(untyped == defaults);
}
