// Renders at other picture sizes and frame rates: every tick of a numbered
// clip at 23.976, 25 and 59.94 frames per second, exact frame counts over a
// segment cut between ticks, the defaults giving the frames a project
// without the new fields gives, a 1280x720 render with an effect and a
// gap, and the first clip's size taken (rounded to even sides).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "model/EventList.h"
#include "model/EventListCopy.h"
#include "model/OutputSettings.h"
#include "model/ProjectFile.h"
#include "render/OutputResolution.h"
#include "tests/render/ChainRecorder.h"
#include "tests/render/MovieFixtures.h"
#include "tools/ClipMaker.h"

namespace {

namespace fs = std::filesystem;
constexpr bigtime_t S = 1000000;

// Time of tick k at num/den frames per second, rounded down to a microsecond.
bigtime_t tick_time(int64 k, const frame_rate& rate)
{
	return bigtime_t(k * int64(rate.den) * S / rate.num);
}

// Ticks before `time`: those whose exact time is earlier.
int64 ticks_before(bigtime_t time, const frame_rate& rate)
{
	return (int64(time) * rate.num + int64(rate.den) * S - 1) / (int64(rate.den) * S);
}

struct RateCase {
	const char* name;
	frame_rate output;
	double source_fps;
};

class OutputRateRender : public testing::TestWithParam<RateCase> {};

// Two pieces of one numbered clip, cut between ticks: every tick shows the
// frame on screen at its time and the movie has exactly the ticks of the
// timeline, stored at the chosen rate.
TEST_P(OutputRateRender, EveryTickShowsItsFrameAndTheCountIsExact)
{
	const RateCase& c = GetParam();
	std::string folder = test_folder() + "/rates";
	fs::create_directories(folder);
	std::string source = folder + "/" + c.name + "-source.mkv";
	ClipSpec recipe;
	recipe.width = 160;
	recipe.height = 120;
	recipe.fps = c.source_fps;
	recipe.frames = int64(4 * c.source_fps) + 2;
	recipe.format = "matroska";
	recipe.codec = "ffv1";
	ASSERT_EQ(write_test_clip(source.c_str(), recipe), B_OK);

	const bigtime_t cut = 1234567, end = 2 * S + 345678, secondIn = 500000;
	TestTimeline t;
	t.Clip(1, 0, cut, 0, source.c_str());
	t.Clip(1, cut, end - cut, secondIn, source.c_str());
	output_settings settings = lossless_output(folder + "/" + c.name + "-out.mkv");
	settings.rate = c.output;
	RenderResult result = render_timeline(t.List(), settings);
	ASSERT_EQ(result.status, B_OK) << result.error;
	MovieFrames movie = read_movie(settings.output_ref.path());
	ASSERT_EQ(movie.status, B_OK);
	const int64 ticks = ticks_before(end, c.output);
	EXPECT_EQ(result.total_frames, ticks);
	ASSERT_EQ(int64(movie.frames.size()), ticks);
	EXPECT_NEAR(movie.field_rate, c.output.PerSecond(), 0.01);
	EXPECT_EQ(movie.width, kDefaultOutputWidth);
	EXPECT_EQ(movie.height, kDefaultOutputHeight);
	for (int64 k = 0; k < ticks; k++) {
		bigtime_t time = tick_time(k, c.output);
		bigtime_t media = time < cut ? time : secondIn + (time - cut);
		EXPECT_EQ(read_frame_number(movie.frames[k].data(), movie.width, movie.height),
			frame_shown_at(media, c.source_fps))
			<< c.name << ": tick " << k;
	}
}

INSTANTIATE_TEST_SUITE_P(Rates, OutputRateRender,
	testing::Values(RateCase{"r23_976_from29_97", {2997, 125}, 30000.0 / 1001},
		RateCase{"r25_from29_97", {25, 1}, 30000.0 / 1001},
		RateCase{"r59_94_from25", {2997, 50}, 25.0},
		RateCase{"r25_from25", {25, 1}, 25.0},
		RateCase{"rNtsc_from60", {30000, 1001}, 60000.0 / 1001}),
	[](const testing::TestParamInfo<RateCase>& info) { return std::string(info.param.name); });

// A project without picture fields and one that names the defaults render
// the same frames, at 320x240 and 29.97.
TEST(OutputFormatRender, ProjectsWithoutTheNewFieldsRenderAsWithTheDefaults)
{
	std::string folder = test_folder() + "/defaults";
	fs::create_directories(folder);
	ASSERT_EQ(write_solid_clip(folder + "/red.mkv", 200, 150, 25, 60, 0xd02020), B_OK);
	ClipSpec numbered;
	numbered.width = 160;
	numbered.height = 120;
	numbered.fps = 30000.0 / 1001;
	numbered.frames = 80;
	numbered.format = "matroska";
	numbered.codec = "ffv1";
	ASSERT_EQ(write_test_clip((folder + "/count.mkv").c_str(), numbered), B_OK);
	auto project = [&](const std::string& picture, const std::string& out) {
		return std::string("{\"kestrel_project\": 1, \"output\": {\"path\": \"") + out
			+ "\", \"file_format\": \"matroska\", \"video_codec\": \"ffv1\"" + picture + "},"
			"\"items\": ["
			"{\"kind\": \"video1\", \"path\": \"count.mkv\", \"start\": 0, \"duration\": 2000000,"
			" \"source_begin\": 0},"
			"{\"kind\": \"filter\", \"effect_type\": 6, \"start\": 300000, \"duration\": 700000},"
			"{\"kind\": \"transition\", \"effect_type\": 0, \"start\": 1200000, \"duration\": 800000},"
			"{\"kind\": \"video2\", \"path\": \"red.mkv\", \"start\": 1200000, \"duration\": 1300000,"
			" \"source_begin\": 0}]}";
	};
	const struct {
		const char* what;
		std::string picture;
	} variants[] = {
		{"without the fields", ""},
		{"with the defaults", ", \"width\": 320, \"height\": 240, \"frame_rate\": \"29.97\""},
		{"with the defaults as a fraction", ", \"width\": 320, \"height\": 240, \"frame_rate\": \"2997/100\""},
	};
	std::vector<MovieFrames> movies;
	for (const auto& v : variants) {
		SCOPED_TRACE(v.what);
		EventList list;
		project_output output;
		std::string error;
		std::string out = std::string("out-") + std::to_string(movies.size()) + ".mkv";
		ASSERT_EQ(ProjectFile::Parse(project(v.picture, out), "defaults.kestrel", folder.c_str(),
			&list, &output, &error), B_OK) << error;
		EXPECT_TRUE(output.picture.IsDefault());
		output_settings settings;
		ASSERT_EQ(output_settings_from_project(output, &settings, &error), B_OK) << error;
		RenderResult result = render_timeline(&list, settings);
		for (int32 i = 0; i < list.CountItems(); i++)
			delete_event_item(list.ItemAt(i));
		ASSERT_EQ(result.status, B_OK) << result.error;
		movies.push_back(read_movie(settings.output_ref.path()));
		ASSERT_EQ(movies.back().status, B_OK);
		EXPECT_EQ(movies.back().width, 320);
		EXPECT_EQ(movies.back().height, 240);
		// 2.5 s at 29.97: 74.925 ticks.
		EXPECT_EQ(int64(movies.back().frames.size()), 75);
	}
	for (size_t m = 1; m < movies.size(); m++) {
		ASSERT_EQ(movies[m].frames.size(), movies[0].frames.size());
		for (size_t f = 0; f < movies[0].frames.size(); f++)
			EXPECT_EQ(movies[m].frames[f], movies[0].frames[f]) << variants[m].what << ": frame " << f;
	}
}

// 1280x720: a 4:3 clip fitted with black bars left and right, a gap of
// black frames, and a cross fade to a 16:9 clip that fills the picture.
TEST(OutputFormatRender, A1280x720RenderFitsClipsAndRunsEffectsAtThatSize)
{
	std::string folder = test_folder() + "/hd";
	fs::create_directories(folder);
	ASSERT_EQ(write_solid_clip(folder + "/blue.mkv", 160, 120, 25, 50, 0x2040c0), B_OK);
	ASSERT_EQ(write_solid_clip(folder + "/green.mkv", 320, 180, 25, 50, 0x30b040), B_OK);
	TestTimeline t;
	t.Clip(1, 0, S, 0, (folder + "/blue.mkv").c_str());
	// Black from 1 s to 1.5 s, then green, faded in from blue over 2..2.4 s.
	t.Clip(1, 2 * S, S, 0, (folder + "/blue.mkv").c_str());
	t.Transition(2 * S, 400000, 0);
	t.Clip(2, 1500000, 1500000, 0, (folder + "/green.mkv").c_str());
	output_settings settings = lossless_output(folder + "/hd.mkv");
	settings.width = 1280;
	settings.height = 720;
	settings.rate = {25, 1};
	RenderResult result = render_timeline(t.List(), settings);
	ASSERT_EQ(result.status, B_OK) << result.error;
	MovieFrames movie = read_movie(settings.output_ref.path());
	ASSERT_EQ(movie.status, B_OK);
	EXPECT_EQ(movie.width, 1280);
	EXPECT_EQ(movie.height, 720);
	EXPECT_NEAR(movie.field_rate, 25.0, 0.01);
	ASSERT_EQ(movie.frames.size(), 75u);  // 3 s at 25
	auto pixel = [&](size_t frame, int32 x, int32 y) {
		return movie.frames[frame][size_t(y) * movie.width + x] & 0xffffff;
	};
	// Blue fitted to 960x720 in the middle.
	EXPECT_PRED3(colour_near, pixel(10, 640, 360), 0x2040c0u, 6);
	EXPECT_PRED3(colour_near, pixel(10, 165, 360), 0x2040c0u, 6);
	EXPECT_EQ(pixel(10, 150, 360), 0u);
	EXPECT_EQ(pixel(10, 1130, 360), 0u);
	// The gap is black all over.
	EXPECT_EQ(pixel(30, 640, 360), 0u);
	EXPECT_EQ(pixel(30, 10, 10), 0u);
	// Half way through the fade, between blue and green in the middle; at the
	// edges between black and green.
	uint32 mid = pixel(55, 640, 360);
	EXPECT_FALSE(colour_near(mid, 0x2040c0, 20)) << colour_text(mid);
	EXPECT_FALSE(colour_near(mid, 0x30b040, 20)) << colour_text(mid);
	// After the fade: green over the whole picture.
	EXPECT_PRED3(colour_near, pixel(70, 640, 360), 0x30b040u, 6);
	EXPECT_PRED3(colour_near, pixel(70, 5, 5), 0x30b040u, 6);
	EXPECT_PRED3(colour_near, pixel(70, 1275, 715), 0x30b040u, 6);
}

// "Same as the first clip": the first clip in start order, whatever the
// list order, with odd sides rounded down to even ones.
TEST(OutputFormatRender, TheFirstClipsSizeIsTakenWithEvenSides)
{
	std::string folder = test_folder() + "/first";
	fs::create_directories(folder);
	ASSERT_EQ(write_solid_clip(folder + "/odd.mkv", 641, 359, 25, 30, 0xc0a020), B_OK);
	ASSERT_EQ(write_solid_clip(folder + "/small.mkv", 200, 100, 25, 30, 0x20a0c0), B_OK);
	const struct {
		const char* what;
		bigtime_t oddStart, smallStart;
		int32 width, height;
	} cases[] = {
		{"the odd clip first", 0, 500000, 640, 358},
		{"the small clip first, later in the list", 500000, 0, 200, 100},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		TestTimeline t;
		t.Clip(1, c.oddStart, S, 0, (folder + "/odd.mkv").c_str());
		t.Clip(2, c.smallStart, S, 0, (folder + "/small.mkv").c_str());
		output_format chosen;
		chosen.width = chosen.height = 0;
		output_format resolved;
		std::string error;
		ASSERT_EQ(resolve_output_format(t.List(), chosen, &resolved, &error), B_OK) << error;
		EXPECT_EQ(resolved.width, c.width);
		EXPECT_EQ(resolved.height, c.height);

		output_settings settings = lossless_output(folder + "/first.mkv");
		static_cast<output_format&>(settings) = chosen;
		RenderResult result = render_timeline(t.List(), settings);
		ASSERT_EQ(result.status, B_OK) << result.error;
		MovieFrames movie = read_movie(settings.output_ref.path());
		ASSERT_EQ(movie.status, B_OK);
		EXPECT_EQ(movie.width, c.width);
		EXPECT_EQ(movie.height, c.height);
	}
	// Without a clip there is no size to take.
	TestTimeline effects;
	effects.Filter(0, S);
	output_format chosen, resolved;
	chosen.width = chosen.height = 0;
	std::string error;
	EXPECT_NE(resolve_output_format(effects.List(), chosen, &resolved, &error), B_OK);
	EXPECT_EQ(error, "the picture size is that of the first clip, but the timeline has no clip");
}

}  // namespace
