// Clips made by another encoder (the ffmpeg program) from pictures of known
// RGB values, rendered losslessly and compared with what they were made
// from: colour bars in each matrix and range, tagged and untagged, with
// alpha; numbered frames in containers with odd timing. And our own renders
// read back by ffprobe and decoded by the ffmpeg program.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "render/OutputTiming.h"
#include "tests/render/ChainRecorder.h"
#include "tests/render/MovieFixtures.h"
#include "tools/ClipMaker.h"

namespace {

namespace fs = std::filesystem;
constexpr bigtime_t S = 1000000;

// 75 % bars, then full red.
const uint32 kBars[] = {0xbfbfbf, 0xbfbf00, 0x00bfbf, 0x00bf00, 0xbf00bf, 0xbf0000, 0x0000bf,
	0xff0000};
constexpr int kBarCount = 8;

std::string folder()
{
	static const std::string path = [] {
		std::string f = test_folder() + "/foreign";
		fs::create_directories(f);
		return f;
	}();
	return path;
}

bool run(const std::string& command)
{
	return system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string output_of(const std::string& command)
{
	std::string text;
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr)
		return text;
	char chunk[4096];
	size_t n;
	while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
		text.append(chunk, n);
	pclose(pipe);
	return text;
}

// Raw RGBA frames of bars; bar i's alpha is alphas[i % 3].
std::string write_bars(const std::string& name, int32 w, int32 h, int frames, const int* alphas)
{
	std::string path = folder() + "/" + name;
	std::ofstream out(path, std::ios::binary);
	std::vector<uint8> row(size_t(w) * 4);
	for (int32 x = 0; x < w; x++) {
		const int bar = x * kBarCount / w;
		const uint32 rgb = kBars[bar];
		row[size_t(x) * 4] = uint8(rgb >> 16);
		row[size_t(x) * 4 + 1] = uint8(rgb >> 8);
		row[size_t(x) * 4 + 2] = uint8(rgb);
		row[size_t(x) * 4 + 3] = uint8(alphas != nullptr ? alphas[bar % 3] : 255);
	}
	for (int f = 0; f < frames; f++)
		for (int32 y = 0; y < h; y++)
			out.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
	return path;
}

// Raw RGBA frames of the numbered test pattern.
std::string write_numbered(const std::string& name, int32 w, int32 h, int frames)
{
	std::string path = folder() + "/" + name;
	std::ofstream out(path, std::ios::binary);
	std::vector<uint32> pixels(size_t(w) * h);
	std::vector<uint8> bytes(pixels.size() * 4);
	for (int f = 0; f < frames; f++) {
		draw_test_frame(pixels.data(), w, h, f);
		for (size_t i = 0; i < pixels.size(); i++) {
			bytes[i * 4] = uint8(pixels[i] >> 16);
			bytes[i * 4 + 1] = uint8(pixels[i] >> 8);
			bytes[i * 4 + 2] = uint8(pixels[i]);
			bytes[i * 4 + 3] = 255;
		}
		out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
	}
	return path;
}

// `raw` (RGBA frames of w x h at `rate`) encoded by the ffmpeg program.
std::string encode(const std::string& raw, int32 w, int32 h, const char* rate, const std::string& name,
	const std::string& arguments)
{
	std::string out = folder() + "/" + name;
	const std::string command = "ffmpeg -y -v error -f rawvideo -pix_fmt rgba -s "
		+ std::to_string(w) + "x" + std::to_string(h) + " -r " + rate + " -i '" + raw + "' "
		+ arguments + " '" + out + "'";
	return run(command) ? out : std::string();
}

uint32 over_black(uint32 rgb, int alpha)
{
	uint32 out = 0;
	for (int shift = 0; shift < 24; shift += 8)
		out |= (((rgb >> shift & 0xff) * uint32(alpha) + 127) / 255) << shift;
	return out;
}

// The colour at the middle of each bar of a picture fitted into w x h.
std::vector<uint32> bar_centres(const std::vector<uint32>& pixels, int32 w, int32 h)
{
	std::vector<uint32> colours;
	for (int bar = 0; bar < kBarCount; bar++) {
		const int32 x = int32((bar + 0.5) * w / kBarCount);
		colours.push_back(pixels[size_t(h / 2) * w + x] & 0xffffff);
	}
	return colours;
}

struct ColourCase {
	const char* name;
	int32 width, height;
	const char* arguments;
	bool alpha;
	const char* probe;  // the stream's colour tags as ffprobe must see them ("" for none)
};

class ForeignColours : public testing::TestWithParam<ColourCase> {};

TEST_P(ForeignColours, RenderWithinThreeLevelsOfTheirRgb)
{
	const ColourCase& c = GetParam();
	const int alphas[3] = {255, 0, 128};
	std::string raw = write_bars(std::string(c.name) + ".rgba", c.width, c.height, 2,
		c.alpha ? alphas : nullptr);
	std::string clip = encode(raw, c.width, c.height, "25", c.name, c.arguments);
	ASSERT_FALSE(clip.empty()) << "ffmpeg could not make " << c.name;
	// The clip is tagged (or not) as the case says.
	const std::string tags = output_of("ffprobe -v error -select_streams v:0 -show_entries "
		"stream=color_space -of csv=p=0 '" + clip + "'");
	EXPECT_EQ(tags.substr(0, tags.find_first_of("\n,")), c.probe) << c.name;

	TestTimeline t;
	t.Clip(1, 0, S / 25, 0, clip.c_str());
	std::string out = folder() + "/" + c.name + "-out.mkv";
	RenderResult result = render_timeline(t.List(), lossless_output(out));
	ASSERT_EQ(result.status, B_OK) << result.error;
	MovieFrames movie = read_movie(out);
	ASSERT_EQ(movie.status, B_OK);
	ASSERT_FALSE(movie.frames.empty());
	const std::vector<uint32> got = bar_centres(movie.frames.front(), movie.width, movie.height);
	int worst = 0;
	for (int bar = 0; bar < kBarCount; bar++) {
		const uint32 want = c.alpha ? over_black(kBars[bar], alphas[bar % 3]) : kBars[bar];
		for (int shift = 0; shift < 24; shift += 8)
			worst = std::max(worst, abs(int(got[size_t(bar)] >> shift & 0xff) - int(want >> shift & 0xff)));
		EXPECT_TRUE(colour_near(got[size_t(bar)], want, 3))
			<< c.name << " bar " << bar << ": " << colour_text(got[size_t(bar)]) << ", made from "
			<< colour_text(want);
	}
	printf("[colour] %-22s worst channel off by %d\n", c.name, worst);
}

const char* const k709 = "-colorspace bt709 -color_primaries bt709 -color_trc bt709";
const char* const k601 = "-colorspace smpte170m -color_primaries smpte170m -color_trc smpte170m";

std::vector<ColourCase> ColourCases()
{
	static const std::string hd709 = std::string("-vf scale=out_color_matrix=bt709:out_range=tv,format=yuv420p -c:v libx264 -qp 0 ") + k709 + " -color_range tv";
	static const std::string hdFull = std::string("-vf scale=out_color_matrix=bt709:out_range=pc,format=yuv420p -c:v libx264 -qp 0 ") + k709 + " -color_range pc";
	static const std::string hd601 = std::string("-vf scale=out_color_matrix=bt601:out_range=tv,format=yuv420p -c:v libx264 -qp 0 ") + k601;
	static const std::string bt2020 = "-vf scale=out_color_matrix=bt2020:out_range=tv,format=yuv420p -c:v libx265 -x265-params log-level=error:lossless=1 -colorspace bt2020nc -color_primaries bt2020 -color_trc bt709";
	static const std::string dnxhr = std::string("-vf scale=out_color_matrix=bt709:out_range=tv,format=yuv422p -c:v dnxhd -profile:v dnxhr_hq ") + k709;
	static const std::string prores = std::string("-vf scale=out_color_matrix=bt709:out_range=tv,format=yuv422p10le -c:v prores_ks ") + k709;
	return {
		{"bt709-limited.mp4", 1280, 720, hd709.c_str(), false, "bt709"},
		{"bt709-full.mkv", 1280, 720, hdFull.c_str(), false, "bt709"},
		{"bt601-hd.mp4", 1280, 720, hd601.c_str(), false, "smpte170m"},
		{"bt2020.mkv", 1280, 720, bt2020.c_str(), false, "bt2020nc"},
		{"untagged-hd.mp4", 1280, 720, "-vf scale=out_color_matrix=bt709:out_range=tv,format=yuv420p -c:v libx264 -qp 0", false, "unknown"},
		{"untagged-sd.mp4", 640, 480, "-vf scale=out_color_matrix=bt601:out_range=tv,format=yuv420p -c:v libx264 -qp 0", false, "unknown"},
		{"dnxhr.mov", 1280, 720, dnxhr.c_str(), false, "bt709"},
		{"prores.mov", 1280, 720, prores.c_str(), false, "unknown"},
		{"alpha-qtrle.mov", 320, 240, "-c:v qtrle -pix_fmt argb", true, "unknown"},
		{"alpha-png.mov", 320, 240, "-c:v png -pix_fmt rgba", true, "unknown"},
		{"alpha-prores4444.mov", 320, 240, "-c:v prores_ks -profile:v 4444 -pix_fmt yuva444p10le -vf scale=out_color_matrix=bt601:out_range=tv", true, "unknown"},
		{"alpha-vp9.webm", 320, 240, "-c:v libvpx-vp9 -pix_fmt yuva420p -lossless 1 -vf scale=out_color_matrix=bt601:out_range=tv", true, "unknown"},
	};
}

std::string case_name(const char* name)
{
	std::string text = name;
	for (char& ch : text)
		if (!isalnum(static_cast<unsigned char>(ch)))
			ch = '_';
	return text;
}

INSTANTIATE_TEST_SUITE_P(Clips, ForeignColours, testing::ValuesIn(ColourCases()),
	[](const testing::TestParamInfo<ColourCase>& info) { return case_name(info.param.name); });

struct TimingCase {
	const char* name;
	const char* rate;  // the clip's, and the render's
	int frames;
	const char* arguments;
	const char* remux;  // a second ffmpeg pass on the clip ("" for none)
	bool warns;         // the render's summary says the times were made up
};

class ForeignTiming : public testing::TestWithParam<TimingCase> {};

// Tick n of a render at the clip's own rate shows frame n, the last one too.
TEST_P(ForeignTiming, EveryTickShowsItsOwnFrame)
{
	const TimingCase& c = GetParam();
	const int32 w = 160, h = 120;
	std::string raw = write_numbered(std::string(c.name) + ".rgba", w, h, c.frames);
	std::string clip = encode(raw, w, h, c.rate, c.remux[0] != '\0' ? std::string("first-") + c.name
		: c.name, c.arguments);
	ASSERT_FALSE(clip.empty()) << "ffmpeg could not make " << c.name;
	if (c.remux[0] != '\0') {
		const std::string second = folder() + "/" + c.name;
		ASSERT_TRUE(run("ffmpeg -y -v error -i '" + clip + "' " + c.remux + " '" + second + "'"));
		clip = second;
	}
	frame_rate rate;
	ASSERT_TRUE(parse_frame_rate(c.rate, &rate));
	output_settings settings = lossless_output(folder() + "/" + c.name + "-out.mkv");
	settings.rate = rate;
	TestTimeline t;
	OutputTiming timing(0, rate);
	t.Clip(1, 0, timing.FrameTime(c.frames), 0, clip.c_str());
	RenderResult result = render_timeline(t.List(), settings);
	ASSERT_EQ(result.status, B_OK) << result.error;
	EXPECT_EQ(!result.warnings.empty(), c.warns) << (result.warnings.empty() ? "" : result.warnings[0]);
	MovieFrames movie = read_movie(settings.output_ref.path());
	ASSERT_EQ(movie.status, B_OK);
	ASSERT_EQ(int64(movie.frames.size()), int64(c.frames));
	int wrong = 0;
	for (int k = 0; k < c.frames; k++) {
		const int64 got = read_frame_number(movie.frames[size_t(k)].data(), movie.width, movie.height);
		if (got != k && wrong++ < 4)
			ADD_FAILURE() << c.name << ": tick " << k << " shows frame " << got;
	}
	printf("[timing] %-22s wrong ticks %d of %d\n", c.name, wrong, c.frames);
}

INSTANTIATE_TEST_SUITE_P(Clips, ForeignTiming, testing::Values(
	TimingCase{"bframes-h264.avi", "25", 20, "-c:v libx264 -bf 2 -g 10 -pix_fmt yuv420p", "", false},
	TimingCase{"bframes-mpeg4.avi", "25", 20, "-c:v mpeg4 -bf 2 -g 10 -qscale:v 2 -vtag XVID", "", false},
	TimingCase{"bframes.m2v", "25", 20, "-c:v mpeg2video -bf 2 -g 10 -qscale:v 2 -f mpeg2video", "", false},
	TimingCase{"short-last.mp4", "30", 10, "-c:v libx264 -bf 0 -video_track_timescale 30000",
		"-c copy -bsf:v 'setts=ts=TS+1000:duration=if(eq(N\\,9)\\,100\\,DURATION)'", false},
	TimingCase{"zero-times.mkv", "25", 10, "-c:v ffv1", "-c copy -bsf:v setts=ts=0", true}),
	[](const testing::TestParamInfo<TimingCase>& info) { return case_name(info.param.name); });

// A 25 fps clip rendered at 240 fps: each tick shows the frame on screen
// at its time, never the next one before it starts.
TEST(ForeignTimingRates, NoFrameBeforeItsTimeAt240)
{
	const int32 w = 160, h = 120;
	const int frames = 25;
	std::string raw = write_numbered("rate25.rgba", w, h, frames);
	for (const char* name : {"rate25.mp4", "rate25.mkv"}) {
		std::string clip = encode(raw, w, h, "25", name, "-c:v libx264 -qp 0 -bf 0");
		ASSERT_FALSE(clip.empty());
		frame_rate rate{240, 1};
		output_settings settings = lossless_output(folder() + "/" + name + "-240.mkv");
		settings.rate = rate;
		TestTimeline t;
		t.Clip(1, 0, S, 0, clip.c_str());
		RenderResult result = render_timeline(t.List(), settings);
		ASSERT_EQ(result.status, B_OK) << result.error;
		MovieFrames movie = read_movie(settings.output_ref.path());
		ASSERT_EQ(movie.frames.size(), 240u);
		OutputTiming timing(0, rate);
		int early = 0, late = 0;
		for (int64 k = 0; k < 240; k++) {
			const int64 got = read_frame_number(movie.frames[size_t(k)].data(), movie.width, movie.height);
			const int64 want = frame_shown_at(timing.FrameTime(k), 25);
			early += got > want;
			late += got < want;
		}
		EXPECT_EQ(early, 0) << name;
		EXPECT_EQ(late, 0) << name;
		printf("[timing] %-22s at 240 fps: %d ticks early, %d late of 240\n", name, early, late);
	}
}

// Our renders of the bars at HD and SD, read back by ffprobe (colour tags)
// and decoded by the ffmpeg program: within 3 levels of the bars.
struct OutputCase {
	const char* format;
	const char* codec;
	const char* extension;
	int32 width, height;
};

class RenderedColours : public testing::TestWithParam<OutputCase> {};

TEST_P(RenderedColours, PlayersReadTheBarsBack)
{
	const OutputCase& c = GetParam();
	std::string source = folder() + "/bars-" + std::to_string(c.width) + ".mkv";
	if (!fs::exists(source)) {
		std::string raw = write_bars("bars-" + std::to_string(c.width) + ".rgba", c.width, c.height, 1, nullptr);
		ASSERT_FALSE(encode(raw, c.width, c.height, "25", "bars-" + std::to_string(c.width) + ".mkv",
			"-c:v ffv1 -pix_fmt bgr0").empty());
	}
	std::string out = folder() + "/rendered-" + c.codec + "-" + std::to_string(c.height) + "." + c.extension;
	output_settings settings;
	settings.output_ref = entry_ref(out.c_str());
	ASSERT_EQ(get_file_format_by_name(c.format, &settings.file_format), B_OK);
	ASSERT_EQ(get_encoder_by_name(c.codec, &settings.video_codec), B_OK);
	settings.width = c.width;
	settings.height = c.height;
	settings.rate = frame_rate{25, 1};
	TestTimeline t;
	t.Clip(1, 0, S / 12, 0, source.c_str());
	RenderResult result = render_timeline(t.List(), settings);
	ASSERT_EQ(result.status, B_OK) << result.error;

	const bool hd = c.height >= 720;
	const std::string tags = output_of("ffprobe -v error -select_streams v:0 -show_entries "
		"stream=color_space,color_primaries,color_transfer,color_range -of csv=p=0 '" + out + "'");
	const std::string want = hd ? "tv,bt709,bt709,bt709" : "tv,smpte170m,smpte170m,smpte170m";
	EXPECT_EQ(tags.substr(0, want.size()), want) << c.codec << ": " << tags;

	const std::string raw = folder() + "/decoded-" + c.codec + "-" + std::to_string(c.height) + ".rgb";
	ASSERT_TRUE(run("ffmpeg -y -v error -i '" + out + "' -frames:v 1 -f rawvideo -pix_fmt rgb24 '" + raw + "'"));
	std::ifstream in(raw, std::ios::binary);
	std::vector<uint8> rgb((std::istreambuf_iterator<char>(in)), {});
	ASSERT_EQ(rgb.size(), size_t(c.width) * c.height * 3);
	for (int bar = 0; bar < kBarCount; bar++) {
		const size_t at = (size_t(c.height / 2) * c.width + size_t((bar + 0.5) * c.width / kBarCount)) * 3;
		const uint32 got = uint32(rgb[at]) << 16 | uint32(rgb[at + 1]) << 8 | rgb[at + 2];
		EXPECT_TRUE(colour_near(got, kBars[bar], 3)) << c.codec << " " << c.height << " bar " << bar
			<< ": ffmpeg decodes " << colour_text(got) << " for " << colour_text(kBars[bar]);
	}
}

INSTANTIATE_TEST_SUITE_P(Outputs, RenderedColours, testing::Values(
	OutputCase{"mp4", "libx264", "mp4", 1920, 1080},
	OutputCase{"mp4", "libx264", "mp4", 640, 480},
	OutputCase{"mp4", "libx265", "mp4", 1920, 1080},
	OutputCase{"mov", "prores_ks", "mov", 1920, 1080},
	OutputCase{"mov", "dnxhd", "mov", 1920, 1080},
	OutputCase{"webm", "libvpx-vp9", "webm", 640, 480},
	OutputCase{"matroska", "mpeg2video", "mkv", 640, 480}),
	[](const testing::TestParamInfo<OutputCase>& info) {
		return case_name(info.param.codec) + "_" + std::to_string(info.param.height);
	});

// The clip's numbered frames rendered into `out` in `format` with `codec`.
RenderResult render_numbered(const std::string& out, const char* format, const char* codec,
	int32 width, int32 height, bigtime_t length)
{
	std::string source = folder() + "/numbered25.mkv";
	if (!fs::exists(source)) {
		ClipSpec recipe;
		recipe.width = 160;
		recipe.height = 120;
		recipe.frames = 100;
		recipe.format = "matroska";
		recipe.codec = "ffv1";
		if (write_test_clip(source.c_str(), recipe) != B_OK)
			return RenderResult();
	}
	output_settings settings;
	settings.output_ref = entry_ref(out.c_str());
	get_file_format_by_name(format, &settings.file_format);
	get_encoder_by_name(codec, &settings.video_codec);
	settings.width = width;
	settings.height = height;
	settings.rate = frame_rate{25, 1};
	TestTimeline t;
	t.Clip(1, 0, length, 0, source.c_str());
	return render_timeline(t.List(), settings);
}

// The system clock of the packs (SCR, in 90 kHz ticks) of an MPEG-1 or
// MPEG-2 program stream; the last one, -1 when there is none.
double last_scr_seconds(const std::vector<uint8>& d)
{
	double last = -1;
	for (size_t i = 0; i + 10 < d.size(); i++) {
		if (d[i] != 0 || d[i + 1] != 0 || d[i + 2] != 1 || d[i + 3] != 0xba)
			continue;
		const uint8* b = &d[i + 4];
		uint64 scr;
		if ((b[0] >> 6) == 1)
			scr = uint64((b[0] >> 3) & 7) << 30 | uint64(b[0] & 3) << 28 | uint64(b[1]) << 20
				| uint64(b[2] >> 3) << 15 | uint64(b[2] & 3) << 13 | uint64(b[3]) << 5 | (b[4] >> 3);
		else
			scr = uint64((b[0] >> 1) & 7) << 30 | uint64(b[1]) << 22 | uint64(b[2] >> 1) << 15
				| uint64(b[3]) << 7 | (b[4] >> 1);
		last = double(scr) / 90000.0;
	}
	return last;
}

TEST(OutputFiles, ProgramStreamClockKeepsUpWithItsPictures)
{
	std::string out = folder() + "/clock.mpg";
	RenderResult result = render_numbered(out, "mpeg", "mpeg2video", 640, 480, 3 * S);
	ASSERT_EQ(result.status, B_OK) << result.error;
	std::ifstream in(out, std::ios::binary);
	std::vector<uint8> bytes((std::istreambuf_iterator<char>(in)), {});
	const double scr = last_scr_seconds(bytes);
	const std::string pts = output_of("ffprobe -v error -select_streams v:0 -show_entries "
		"packet=pts_time -of csv=p=0 '" + out + "' | sort -g | tail -1");
	ASSERT_GT(scr, 0);
	ASSERT_FALSE(pts.empty());
	EXPECT_NEAR(scr, atof(pts.c_str()), 1.0) << "last SCR " << scr << " s, last PTS " << pts;
	printf("[mux] last SCR %.3f s, last PTS %s", scr, pts.c_str());
}

// The top-level atoms of an MPEG-4 or QuickTime file, in order.
std::vector<std::string> top_atoms(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::vector<uint8> d((std::istreambuf_iterator<char>(in)), {});
	std::vector<std::string> atoms;
	for (size_t at = 0; at + 8 <= d.size();) {
		uint64 size = uint64(d[at]) << 24 | uint64(d[at + 1]) << 16 | uint64(d[at + 2]) << 8 | d[at + 3];
		atoms.emplace_back(reinterpret_cast<const char*>(&d[at + 4]), 4);
		if (size == 1 && at + 16 <= d.size()) {
			size = 0;
			for (int i = 0; i < 8; i++)
				size = size << 8 | d[at + 8 + i];
		}
		if (size < 8)
			break;
		at += size;
	}
	return atoms;
}

TEST(OutputFiles, MovieIndexComesFirstAndHevcIsTaggedHvc1)
{
	const struct {
		const char* format;
		const char* codec;
		const char* name;
		const char* tag;
	} cases[] = {{"mp4", "libx264", "index.mp4", "avc1"}, {"mov", "prores_ks", "index.mov", "apch"},
		{"mp4", "libx265", "index-hevc.mp4", "hvc1"}};
	for (const auto& c : cases) {
		std::string out = folder() + "/" + c.name;
		RenderResult result = render_numbered(out, c.format, c.codec, 320, 240, S / 5);
		ASSERT_EQ(result.status, B_OK) << result.error;
		const std::vector<std::string> atoms = top_atoms(out);
		const auto moov = std::find(atoms.begin(), atoms.end(), "moov");
		const auto mdat = std::find(atoms.begin(), atoms.end(), "mdat");
		ASSERT_NE(moov, atoms.end()) << c.name;
		ASSERT_NE(mdat, atoms.end()) << c.name;
		EXPECT_LT(moov - atoms.begin(), mdat - atoms.begin()) << c.name << ": moov after mdat";
		const std::string tag = output_of("ffprobe -v error -select_streams v:0 -show_entries "
			"stream=codec_tag_string -of csv=p=0 '" + out + "'");
		EXPECT_EQ(tag.substr(0, 4), c.tag) << c.name;
	}
}

}  // namespace
