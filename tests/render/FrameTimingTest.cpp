// Which source frame each output tick shows, for numbered clips at the usual
// rates in every container we write: a tick shows the frame on screen at its
// time, rounded container times never moving a frame to another tick.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "render/OutputTiming.h"
#include "tests/render/ChainRecorder.h"
#include "tests/render/MovieFixtures.h"
#include "tools/ClipMaker.h"

namespace {

namespace fs = std::filesystem;
constexpr bigtime_t S = 1000000;
constexpr int64 kTicks = 90;

struct TimingCase {
	const char* format;
	const char* codec;
	const char* extension;
	int64 rate_num, rate_den;  // the source rate, exactly
	bigtime_t in_point;
};

std::string
CaseName(const TimingCase& c)
{
	char name[96];
	snprintf(name, sizeof(name), "%s-%.3f-in%lld", c.format, double(c.rate_num) / c.rate_den,
		(long long)c.in_point);
	return name;
}

class FrameTimingRender : public testing::TestWithParam<TimingCase> {};

TEST_P(FrameTimingRender, EveryTickShowsTheFrameOnScreenAtItsTime)
{
	const TimingCase& c = GetParam();
	std::string folder = test_folder() + "/timing";
	fs::create_directories(folder);
	std::string name = CaseName(c);
	std::string source = folder + "/" + name + "." + c.extension;
	ClipSpec recipe;
	recipe.width = 160;
	recipe.height = 120;
	recipe.fps = double(c.rate_num) / c.rate_den;
	// Enough frames for every tick, and one more.
	recipe.frames = int64((c.in_point + kTicks * S / 29.97) * recipe.fps / S) + 2;
	recipe.format = c.format;
	recipe.codec = c.codec;
	ASSERT_EQ(write_test_clip(source.c_str(), recipe), B_OK) << name;

	TestTimeline t;
	t.Clip(1, 0, bigtime_t(kTicks * S / 29.97), c.in_point, source.c_str());
	std::string out = folder + "/" + name + "-out.mkv";
	RenderResult result = render_timeline(t.List(), lossless_output(out));
	ASSERT_EQ(result.status, B_OK) << result.error;
	MovieFrames movie = read_movie(out);
	ASSERT_EQ(movie.status, B_OK);
	ASSERT_EQ(int64(movie.frames.size()), kTicks);

	OutputTiming timing;
	int wrong = 0;
	for (int64 k = 0; k < kTicks; k++) {
		int64 expected = frame_shown_at(c.in_point + timing.FrameTime(k), double(c.rate_num) / c.rate_den);
		int64 got = read_frame_number(movie.frames[k].data(), movie.width, movie.height);
		if (got != expected) {
			wrong++;
			ADD_FAILURE() << name << ": tick " << k << " shows frame " << got << ", expected " << expected;
		}
	}
	// One line per source for the timing table.
	printf("[timing] %-28s wrong ticks %d of %lld\n", name.c_str(), wrong, (long long)kTicks);
}

std::vector<TimingCase>
TimingCases()
{
	struct Container {
		const char* format;
		const char* codec;
		const char* extension;
	};
	// Lossless where our writer has such a codec for the container; MPEG-4
	// and WebM take H.264 and VP9, whose frame numbers survive the coding.
	const Container containers[] = {
		{"matroska", "ffv1", "mkv"},
		{"mov", "qtrle", "mov"},
		{"mp4", "libx264", "mp4"},
		{"avi", "ffv1", "avi"},
		{"webm", "libvpx-vp9", "webm"},
	};
	struct Rate {
		int64 num, den;
	};
	const Rate rates[] = {{24000, 1001}, {25, 1}, {30000, 1001}, {50, 1}, {60000, 1001}};
	std::vector<TimingCase> cases;
	for (const Container& container : containers) {
		for (const Rate& rate : rates)
			cases.push_back({container.format, container.codec, container.extension, rate.num, rate.den, 0});
	}
	// In-points between frames.
	cases.push_back({"matroska", "ffv1", "mkv", 30000, 1001, 1234567});
	cases.push_back({"webm", "libvpx-vp9", "webm", 60000, 1001, 2 * S + 5000});
	cases.push_back({"mov", "qtrle", "mov", 24000, 1001, S / 3});
	cases.push_back({"avi", "ffv1", "avi", 25, 1, 777777});
	return cases;
}

INSTANTIATE_TEST_SUITE_P(Sources, FrameTimingRender, testing::ValuesIn(TimingCases()),
	[](const testing::TestParamInfo<TimingCase>& info) {
		std::string name = CaseName(info.param);
		for (char& ch : name) {
			if (!isalnum(static_cast<unsigned char>(ch)))
				ch = '_';
		}
		return name;
	});

}  // namespace
