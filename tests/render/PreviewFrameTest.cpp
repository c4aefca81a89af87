// The preview's picture at a time is frame for frame what a lossless render
// of the same timeline writes there, for every kind of segment: numbered
// clips show the wrong frame, filters and transitions the wrong state, at
// once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "model/EventListCopy.h"
#include "render/FrameGrabber.h"
#include "platform/kernel/OS.h"
#include "render/OutputTiming.h"
#include "render/ReaderShelf.h"
#include "tests/render/ChainRecorder.h"
#include "tools/ClipMaker.h"
#include "tests/render/MovieFixtures.h"

namespace {

namespace fs = std::filesystem;
constexpr bigtime_t S = 1000000;
constexpr int32 kNegatif = 8;
constexpr int32 kMotionBlur = 11;
constexpr int32 kCrossFader = 0;
constexpr int32 kWipe = 6;

class PreviewFrames : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		sFolder = test_folder() + "/preview";
		ASSERT_EQ(write_count_clips(sFolder, 240), B_OK);
	}
	static std::string Clip(const char* name) { return sFolder + "/" + name + ".mkv"; }

	static std::string sFolder;
};

std::string PreviewFrames::sFolder;

// Every segment kind on one timeline, rendered once; each time of the table
// is then previewed on its own and compared with the render's frame.
TEST_F(PreviewFrames, EverySegmentKindEqualsTheRendersFrame)
{
	TestTimeline t;
	t.Clip(1, 0, 3 * S, S / 2, Clip("count25").c_str());
	t.Filter(S / 2, S / 2, kNegatif);
	t.Filter(3 * S / 2, S / 2, kMotionBlur);
	t.Transition(2 * S, S, kCrossFader);
	t.Clip(2, 2 * S, 2 * S, S, Clip("count30").c_str());
	// A filter and a transition that start inside the second clip.
	t.Filter(3 * S + S / 4, S / 2, kNegatif);
	// Track 1 returns after a gap filled by track 2, then black.
	t.Clip(1, 5 * S, 2 * S, 0, Clip("count25").c_str());
	t.Transition(5 * S + S / 2, S, kWipe);
	t.Clip(2, 6 * S, S / 2, 2 * S, Clip("count30").c_str());
	t.Clip(1, 8 * S, S, 0, Clip("count30").c_str());

	std::string out = sFolder + "/whole.mkv";
	RenderResult result = render_timeline(t.List(), lossless_output(out));
	ASSERT_EQ(result.status, B_OK) << result.error;
	MovieFrames movie = read_movie(out);
	ASSERT_EQ(movie.status, B_OK);
	ASSERT_EQ(static_cast<int64>(movie.frames.size()), result.total_frames);

	struct Case {
		const char* segment;
		double at;
	};
	const Case cases[] = {
		{"first frame", 0.0},
		{"clip", 0.3},
		{"filtered clip", 0.7},
		{"filter's last frame", 0.999},
		{"motion filter after its start", 1.8},
		{"transition's first frame", 2.0},
		{"transition at its progress", 2.4},
		{"transition near its end", 2.95},
		{"other track after the transition", 3.1},
		{"filter inside a clip", 3.5},
		{"other track alone", 4.5},
		{"clip after the gap", 5.2},
		{"transition over a boundary", 6.2},
		{"main track in the gap of the other", 7.5},
		{"black in a gap", 7.9},
		{"last clip", 8.5},
		{"last frame", 8.999},
	};
	FrameGrabber grabber;
	OutputTiming timing;
	for (const Case& c : cases) {
		bigtime_t time = static_cast<bigtime_t>(c.at * S);
		int64 index = timing.FramesBefore(time + 1) - 1;
		preview_frame frame;
		std::string error;
		ASSERT_EQ(grabber.Grab(snapshot_event_list(t.List()), time, &frame, &error), B_OK) << c.segment << ": " << error;
		EXPECT_EQ(frame.index, index) << c.segment;
		ASSERT_LT(index, static_cast<int64>(movie.frames.size())) << c.segment;
		EXPECT_EQ(frame.width, movie.width) << c.segment;
		EXPECT_EQ(frame.height, movie.height) << c.segment;
		EXPECT_TRUE(frame.pixels == movie.frames[index])
			<< c.segment << " at " << c.at << " s (frame " << index << "): centre "
			<< colour_text(frame.pixels.empty() ? 0 : frame.pixels[frame.pixels.size() / 2 + 160])
			<< ", the render's " << colour_text(movie.Centre(index));
	}
}

// At another output size and rate the preview is still the render's frame.
TEST_F(PreviewFrames, AtTheOutputsSizeAndRateItEqualsTheRendersFrame)
{
	TestTimeline t;
	t.Clip(1, 0, 2 * S, 0, Clip("count25").c_str());
	t.Transition(S, S / 2, kCrossFader);
	t.Clip(2, S, S, 0, Clip("count30").c_str());
	output_settings settings = lossless_output(sFolder + "/sized.mkv");
	settings.width = 200;
	settings.height = 150;
	settings.rate = frame_rate{25, 1};
	RenderResult result = render_timeline(t.List(), settings);
	ASSERT_EQ(result.status, B_OK) << result.error;
	MovieFrames movie = read_movie(sFolder + "/sized.mkv");
	ASSERT_EQ(movie.status, B_OK);
	ASSERT_EQ(movie.width, 200);

	FrameGrabber grabber;
	grabber.SetOutputFormat(settings);
	OutputTiming timing(0, settings.rate);
	for (double at : {0.1, 1.2, 1.9}) {
		bigtime_t time = static_cast<bigtime_t>(at * S);
		int64 index = timing.FramesBefore(time + 1) - 1;
		preview_frame frame;
		std::string error;
		ASSERT_EQ(grabber.Grab(snapshot_event_list(t.List()), time, &frame, &error), B_OK) << at << ": " << error;
		EXPECT_EQ(frame.index, index) << at;
		ASSERT_LT(index, static_cast<int64>(movie.frames.size())) << at;
		EXPECT_EQ(frame.width, 200) << at;
		EXPECT_TRUE(frame.pixels == movie.frames[index]) << at << " s (frame " << index << ")";
	}
}

// Outside the edit there is nothing to render: the preview is black, and a
// timeline that does not begin at zero counts its frames from its start.
TEST_F(PreviewFrames, OutsideTheEditIsBlack)
{
	TestTimeline t;
	t.Clip(1, 2 * S, S, 0, Clip("count25").c_str());
	struct Case {
		double at;
		int64 index;
	};
	const Case cases[] = {{0.5, -1}, {1.999, -1}, {2.0, 0}, {2.5, 14}, {3.0, -1}, {9.0, -1}};
	FrameGrabber grabber;
	for (const Case& c : cases) {
		bigtime_t time = static_cast<bigtime_t>(c.at * S);
		EXPECT_EQ(FrameGrabber::FrameIndexAt(t.List(), time), c.index) << c.at;
		preview_frame frame;
		ASSERT_EQ(grabber.Grab(snapshot_event_list(t.List()), time, &frame, nullptr), B_OK) << c.at;
		ASSERT_FALSE(frame.pixels.empty());
		bool black = std::all_of(frame.pixels.begin(), frame.pixels.end(),
			[](uint32 p) { return (p & 0xffffff) == 0; });
		EXPECT_EQ(black, c.index < 0) << c.at;
	}
	TestTimeline empty;
	EXPECT_EQ(FrameGrabber::FrameIndexAt(empty.List(), 0), -1);
}

// A clip that cannot be opened gives an error line and a black picture.
TEST_F(PreviewFrames, MissingClipIsAnErrorAndBlack)
{
	TestTimeline t;
	t.Clip(1, 0, S, 0, (sFolder + "/missing.mkv").c_str());
	FrameGrabber grabber;
	preview_frame frame;
	std::string error;
	EXPECT_NE(grabber.Grab(snapshot_event_list(t.List()), S / 2, &frame, &error), B_OK);
	EXPECT_NE(error.find("missing.mkv"), std::string::npos) << error;
	ASSERT_FALSE(frame.pixels.empty());
	EXPECT_EQ(frame.pixels[frame.pixels.size() / 2] & 0xffffff, 0u);
}

// The pictures of one version share its checks: the timeline is checked
// once for all of them, and a new version with the same clips is checked
// without decoding them again.
TEST_F(PreviewFrames, OneVersionIsCheckedOnceForAllItsPictures)
{
	TestTimeline t;
	t.Clip(1, 0, 2 * S, 0, Clip("count25").c_str());
	FrameGrabber grabber;
	preview_frame frame;
	std::string error;
	std::shared_ptr<const EventList> version = snapshot_event_list(t.List());
	for (double at : {0.1, 1.5, 0.5})
		ASSERT_EQ(grabber.Grab(version, static_cast<bigtime_t>(at * S), &frame, &error), B_OK)
			<< error;
	EXPECT_EQ(grabber.Checks().ChecksRun(), 1);
	EXPECT_EQ(grabber.Checks().ClipChecksRun(), 1);

	ASSERT_EQ(grabber.Grab(snapshot_event_list(t.List()), S, &frame, &error), B_OK) << error;
	EXPECT_EQ(grabber.Checks().ChecksRun(), 2);
	EXPECT_EQ(grabber.Checks().ClipChecksRun(), 1);
}

// The clip's reader is kept between pictures; a clip file written anew
// in its place is opened again, so the picture shows what the file holds.
TEST_F(PreviewFrames, ReadersAreKeptUntilTheirFileChanges)
{
	std::string path = sFolder + "/replaced.mkv";
	fs::copy_file(Clip("count25"), path, fs::copy_options::overwrite_existing);
	TestTimeline t;
	t.Clip(1, 0, 2 * S, 0, path.c_str());
	std::shared_ptr<const EventList> version = snapshot_event_list(t.List());
	FrameGrabber grabber;
	preview_frame frame;
	std::string error;
	const bigtime_t at = S / 2;
	ASSERT_EQ(grabber.Grab(version, at, &frame, &error), B_OK) << error;
	EXPECT_EQ(grabber.Readers()->Count(), 1);
	const int64 before = read_frame_number(frame.pixels.data(), frame.width, frame.height);
	ASSERT_EQ(grabber.Grab(version, at, &frame, &error), B_OK) << error;
	EXPECT_EQ(read_frame_number(frame.pixels.data(), frame.width, frame.height), before);
	EXPECT_EQ(grabber.Readers()->Count(), 1);

	// A second later, so that the file's time differs whatever its clock's grain.
	snooze(1100000);
	fs::copy_file(Clip("count30"), path, fs::copy_options::overwrite_existing);
	ASSERT_EQ(grabber.Grab(version, at, &frame, &error), B_OK) << error;
	const int64 after = read_frame_number(frame.pixels.data(), frame.width, frame.height);
	EXPECT_NE(after, before);
	EXPECT_EQ(after, frame_shown_at(OutputTiming().FrameTime(frame.index), 30));
}

// The clips are checked once for a set of clips, not for every picture;
// a new in-point or clip checks again. A clip that goes away after its check
// passed still gives an error line and a black picture, not a hang.
TEST_F(PreviewFrames, ClipsAreCheckedOncePerSetOfClips)
{
	std::string copy = sFolder + "/vanishing.mkv";
	fs::copy_file(Clip("count25"), copy, fs::copy_options::overwrite_existing);
	TestTimeline t;
	t.Clip(1, 0, 2 * S, 0, copy.c_str());
	FrameGrabber grabber;
	preview_frame frame;
	std::string error;
	for (double at : {0.1, 0.5, 1.5})
		ASSERT_EQ(grabber.Grab(snapshot_event_list(t.List()), static_cast<bigtime_t>(at * S), &frame, &error), B_OK) << error;
	EXPECT_EQ(grabber.Checks().ClipChecksRun(), 1);

	TestTimeline moved;
	moved.Clip(1, 0, 2 * S, S / 2, copy.c_str());
	ASSERT_EQ(grabber.Grab(snapshot_event_list(moved.List()), S / 10, &frame, &error), B_OK) << error;
	EXPECT_EQ(grabber.Checks().ClipChecksRun(), 2);

	fs::remove(copy);
	error.clear();
	bigtime_t began = system_time();
	EXPECT_NE(grabber.Grab(snapshot_event_list(moved.List()), S / 2, &frame, &error), B_OK);
	EXPECT_LT(system_time() - began, 10 * S);
	EXPECT_NE(error.find("vanishing.mkv"), std::string::npos) << error;
	ASSERT_FALSE(frame.pixels.empty());
	EXPECT_TRUE(std::all_of(frame.pixels.begin(), frame.pixels.end(),
		[](uint32 p) { return (p & 0xffffff) == 0; }));
}

}  // namespace
