// Whole renders on the real nodes, read back as pixels: solid-colour clips
// in a lossless codec show, segment by segment, the clip, the filtered clip,
// the transition from one track to the other, and the other track.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "model/parameter_list.h"
#include "platform/media/MediaRoster.h"
#include "render/BlackSource.h"
#include "render/NodeChain.h"
#include "render/OutputTiming.h"
#include "tests/render/ChainRecorder.h"
#include "tests/render/MovieFixtures.h"
#include "tools/ClipMaker.h"

namespace {

namespace fs = std::filesystem;
constexpr bigtime_t S = 1000000;
constexpr uint32 kRed = 0xff0000, kBlue = 0x0000ff, kGreen = 0x00ff00, kBlack = 0x000000;

// Frame n of the output is shown at n / 29.97 s.
int64
FrameAt(double seconds)
{
	return static_cast<int64>(seconds * 29.97);
}

class RenderPixels : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		sFolder = test_folder() + "/pixels";
		fs::create_directories(sFolder);
		ASSERT_EQ(write_solid_clip(Clip("red"), 160, 120, 25, 100, kRed), B_OK);
		ASSERT_EQ(write_solid_clip(Clip("blue"), 320, 240, 30, 120, kBlue), B_OK);
		ASSERT_EQ(write_solid_clip(Clip("green"), 320, 240, 29.97, 60, kGreen), B_OK);
		ClipSpec recipe;
		recipe.width = 320;
		recipe.height = 240;
		recipe.fps = 25;
		recipe.frames = 100;
		recipe.format = "matroska";
		recipe.codec = "ffv1";
		ASSERT_EQ(write_test_clip(Clip("count25").c_str(), recipe), B_OK);
		recipe.fps = 30;
		recipe.frames = 150;
		ASSERT_EQ(write_test_clip(Clip("count30").c_str(), recipe), B_OK);
	}
	static std::string Clip(const char* name) { return sFolder + "/" + name + ".mkv"; }
	static std::string Out(const char* name) { return sFolder + "/" + name + "-out.mkv"; }

	static MovieFrames Render(TestTimeline& timeline, const char* name, RenderResult* result)
	{
		std::string out = Out(name);
		*result = render_timeline(timeline.List(), lossless_output(out));
		EXPECT_EQ(result->status, B_OK) << result->error;
		return read_movie(out);
	}

	static std::string sFolder;
};

std::string RenderPixels::sFolder;

void
AddParameter(EventComposant* item, int32 id, const void* value)
{
	if (item->parameters == nullptr)
		item->parameters = new parameter_list;
	item->parameters->AddItem(make_parameter_list_elem(id, value, 4));
}

void
FreeParameters(TestTimeline& t)
{
	for (int32 i = 0; i < t.List()->CountItems(); i++) {
		EventComposant* item = t.List()->ItemAt(i);
		if (item->kind != KIND_FILTER && item->kind != KIND_TRANSITION)
			continue;
		parameter_list* list = item->parameters;
		for (int32 j = 0; list != nullptr && j < list->CountItems(); j++)
			free_parameter_list_elem(list->ItemAt(j));
		delete list;
		item->parameters = nullptr;
	}
}

TEST_F(RenderPixels, SegmentsShowClipFilterTransitionOtherTrackAndBlack)
{
	TestTimeline t;
	t.Clip(1, 0, 3 * S, 0, Clip("red").c_str());
	t.Filter(S / 2, S / 2, 8);  // Negatif
	t.Transition(2 * S, S, 0);  // Cross Fader, listed before its incoming clip
	t.Clip(2, 2 * S, 2 * S, 0, Clip("blue").c_str());
	// After the transition track 2 is the main track.
	t.Clip(2, 5 * S, S, 0, Clip("green").c_str());
	RenderResult result;
	MovieFrames movie = Render(t, "segments", &result);
	ASSERT_EQ(movie.status, B_OK);
	ASSERT_EQ(static_cast<int64>(movie.frames.size()), result.total_frames);
	EXPECT_EQ(result.total_frames, 180);  // 6 s at 29.97
	EXPECT_EQ(movie.width, 320);
	EXPECT_EQ(movie.height, 240);

	struct Expect {
		double at;
		uint32 colour;
	};
	const Expect expected[] = {
		{0.1, kRed}, {0.4, kRed}, {0.6, 0x00ffff}, {0.9, 0x00ffff}, {1.2, kRed}, {1.9, kRed},
		{3.1, kBlue}, {3.9, kBlue}, {4.1, kBlack}, {4.9, kBlack}, {5.1, kGreen}, {5.9, kGreen},
	};
	for (const Expect& e : expected) {
		uint32 got = movie.Centre(FrameAt(e.at));
		EXPECT_TRUE(colour_near(got, e.colour))
			<< "at " << e.at << " s: " << colour_text(got) << ", expected " << colour_text(e.colour);
	}

	// The transition starts on the main track's picture and moves towards
	// the other track's.
	int64 first = FrameAt(2.0) + 1, later = FrameAt(2.9);
	uint32 start = movie.Centre(first), end = movie.Centre(later);
	EXPECT_GT((start >> 16) & 0xff, 220u) << colour_text(start);
	EXPECT_LT(start & 0xff, 35u) << colour_text(start);
	EXPECT_GT(end & 0xff, start & 0xff) << colour_text(start) << " then " << colour_text(end);
	EXPECT_LT((end >> 16) & 0xff, (start >> 16) & 0xff);
}

// A transition's progress runs over its whole item: from the main track's
// picture at its first frame to the other track's at its last, for a short
// and a long item alike.
TEST_F(RenderPixels, TransitionRunsOverItsWholeItem)
{
	for (bigtime_t length : {S / 2, 2 * S, 29 * S / 10}) {  // the red clip lasts 4 s
		TestTimeline t;
		t.Clip(1, 0, S + length, 0, Clip("red").c_str());
		t.Transition(S, length, 0);  // Cross Fader
		t.Clip(2, S, length + S, 0, Clip("blue").c_str());
		RenderResult result;
		MovieFrames movie = Render(t, "span", &result);
		ASSERT_EQ(movie.status, B_OK);
		OutputTiming timing;
		int64 first = timing.FramesBefore(S), end = timing.FramesBefore(S + length);
		int64 n = end - first;
		ASSERT_GT(n, 10);
		ASSERT_EQ(int64(movie.frames.size()), timing.FramesBefore(2 * S + length));
		for (int64 i = 0; i < n; i++) {
			uint32 percent = uint32(100 * i / (n - 1));
			uint32 expected = (255 * (100 - percent) / 100) << 16 | (255 * percent / 100);
			uint32 got = movie.Centre(size_t(first + i));
			EXPECT_TRUE(colour_near(got, expected, 3))
				<< "frame " << i << " of " << n << ": " << colour_text(got) << ", expected "
				<< colour_text(expected);
		}
		EXPECT_TRUE(colour_near(movie.Centre(size_t(first - 1)), kRed));
		EXPECT_TRUE(colour_near(movie.Centre(size_t(end)), kBlue));
	}
}

// A clip alone on the other track shows, filtered like any clip; the main
// track's clip takes over where it has one; a gap is black.
TEST_F(RenderPixels, OtherTrackFillsTheMainTracksGaps)
{
	TestTimeline t;
	t.Clip(2, 0, 3 * S, 0, Clip("red").c_str());
	t.Clip(1, S, S, 0, Clip("blue").c_str());
	t.Filter(5 * S / 2, S, 8);  // Negatif, on past the clips' end
	t.Clip(1, 4 * S, S, 0, Clip("green").c_str());
	RenderResult result;
	MovieFrames movie = Render(t, "fill", &result);
	ASSERT_EQ(movie.status, B_OK);
	struct Expect {
		double at;
		uint32 colour;
	};
	const Expect expected[] = {
		{0.1, kRed}, {0.9, kRed}, {1.1, kBlue}, {1.9, kBlue}, {2.1, kRed}, {2.4, kRed},
		{2.6, 0x00ffff}, {2.9, 0x00ffff}, {3.1, kBlack}, {3.4, kBlack}, {4.1, kGreen}, {4.9, kGreen},
	};
	for (const Expect& e : expected) {
		uint32 got = movie.Centre(FrameAt(e.at));
		EXPECT_TRUE(colour_near(got, e.colour))
			<< "at " << e.at << " s: " << colour_text(got) << ", expected " << colour_text(e.colour);
	}
}

// The output runs at 29.97 frames per second whatever the clips' rates, and
// each clip plays at its own speed; a reader that joins the chain late starts
// where the timeline is in its clip.
TEST_F(RenderPixels, ClipsPlayAtTheirOwnSpeed)
{
	TestTimeline t;
	t.Clip(1, 0, 2 * S, 0, Clip("count25").c_str());
	t.Clip(2, S, 3 * S, S / 2, Clip("count30").c_str());
	t.Transition(2 * S - S / 10, S / 10, 0);
	RenderResult result;
	MovieFrames movie = Render(t, "speed", &result);
	ASSERT_EQ(movie.status, B_OK);
	ASSERT_EQ(static_cast<int64>(movie.frames.size()), 120);

	for (int64 n = 0; n < 120; n++) {
		double time = n / 29.97;
		if (time > 1.85 && time < 2.05)
			continue;  // inside the transition
		int64 expected = time < 1.9 ? static_cast<int64>(time * 25)
			: static_cast<int64>((0.5 + time - 1.0) * 30);
		int64 got = read_frame_number(movie.frames[n].data(), movie.width, movie.height);
		EXPECT_NEAR(got, expected, 1) << "output frame " << n << " at " << time << " s";
	}
}

TEST_F(RenderPixels, SameProjectGivesTheSameFrames)
{
	TestTimeline t;
	t.Clip(1, 0, 2 * S, 0, Clip("count25").c_str());
	t.Filter(S / 3, S, 0);  // Blur
	t.Transition(S, S, 1);  // Disolve
	t.Clip(2, S, 2 * S, 0, Clip("count30").c_str());
	RenderResult first, second;
	MovieFrames a = Render(t, "same-a", &first);
	MovieFrames b = Render(t, "same-b", &second);
	ASSERT_EQ(a.status, B_OK);
	ASSERT_EQ(a.frames.size(), b.frames.size());
	for (size_t i = 0; i < a.frames.size(); i++)
		EXPECT_EQ(a.frames[i], b.frames[i]) << "frame " << i;
}

// Roster calls that time out on busy nodes (readers decoding from a key
// frame far back) change nothing: the render gives the same frames.
TEST_F(RenderPixels, SameFramesWhenRosterCallsTimeOut)
{
	ClipSpec recipe;
	recipe.width = 320;
	recipe.height = 240;
	recipe.fps = 25;
	recipe.frames = 150;  // one key frame
	std::string gop = sFolder + "/one-key-frame.mp4";
	ASSERT_EQ(write_test_clip(gop.c_str(), recipe), B_OK);
	TestTimeline t;
	t.Clip(1, 0, S, 0, gop.c_str());
	t.Clip(1, S, S, 4 * S, gop.c_str());
	t.Filter(S / 2, S, 0);  // Blur across the cut
	t.Clip(2, S / 2, S, 5 * S, gop.c_str());
	t.Transition(3 * S / 2, S / 4, 1);  // Disolve
	RenderResult calm, busy;
	MovieFrames a = Render(t, "calm", &calm);
	BMediaRoster* roster = BMediaRoster::Roster();
	bigtime_t saved = roster->Timeout();
	roster->SetTimeout(300);
	MovieFrames b = Render(t, "busy", &busy);
	roster->SetTimeout(saved);
	ASSERT_EQ(a.status, B_OK);
	ASSERT_EQ(b.status, B_OK) << busy.error << " " << busy.total_frames;
	ASSERT_EQ(a.frames.size(), b.frames.size());
	for (size_t i = 0; i < a.frames.size(); i++)
		EXPECT_EQ(a.frames[i], b.frames[i]) << "frame " << i;
}

// Two clips of one key frame each cut back and forth, each going on where
// the timeline is, and one coming back to an earlier point: the readers kept
// between their clips decode ahead to the next in-point while the other clip
// shows, and every output frame still shows the source frame of its time.
TEST_F(RenderPixels, CutsBackAndForthShowTheFrameOfEachTick)
{
	ClipSpec recipe;
	recipe.fps = 30;
	recipe.frames = 180;  // one key frame
	const std::string a = sFolder + "/cut-a.mp4", b = sFolder + "/cut-b.mp4";
	ASSERT_EQ(write_test_clip(a.c_str(), recipe), B_OK);
	recipe.fps = 25;  // its frame numbers tell it from a
	recipe.frames = 150;
	ASSERT_EQ(write_test_clip(b.c_str(), recipe), B_OK);
	constexpr bigtime_t step = 3 * S / 10;
	TestTimeline t;
	for (int i = 0; i < 12; i++) {
		if (i % 2 == 0)
			t.Clip(1, i * step, step, i * step, a.c_str());
		else
			t.Clip(1, i * step, step, i * step + S, b.c_str());  // b runs 1 s ahead
	}
	t.Clip(1, 12 * step, step, S / 2, a.c_str());  // a goes back
	RenderResult result;
	MovieFrames movie = Render(t, "cuts", &result);
	ASSERT_EQ(movie.status, B_OK);
	OutputTiming timing(0, frame_rate());
	ASSERT_EQ(int64(movie.frames.size()), timing.FramesBefore(13 * step));
	for (int64 n = 0; n < int64(movie.frames.size()); n++) {
		const bigtime_t time = timing.FrameTime(n);
		const EventComposant* clip = nullptr;
		for (int32 i = 0; i < t.List()->CountItems(); i++) {
			const EventComposant* item = t.List()->ItemAt(i);
			if (item->start <= time && time < item->start + item->duration)
				clip = item;
		}
		ASSERT_NE(clip, nullptr);
		const int64 expected = frame_shown_at(clip->source_begin + time - clip->start,
			clip->path == a ? 30 : 25);
		EXPECT_EQ(read_frame_number(movie.frames[n].data(), movie.width, movie.height), expected)
			<< "output frame " << n << " of " << clip->path;
	}
}

// A reader whose clip ends stays open only while a later clip of its file
// follows, and that clip takes it up again.
TEST_F(RenderPixels, ReadersAreKeptOnlyForALaterClipOfTheirFile)
{
	TestTimeline t;
	EventComposant* red1 = t.Clip(1, 0, S, 0, Clip("red").c_str());
	EventComposant* blue = t.Clip(1, S, S, 0, Clip("blue").c_str());
	EventComposant* red2 = t.Clip(1, 2 * S, S, S, Clip("red").c_str());
	BMediaRoster* roster = BMediaRoster::Roster();
	auto* writer = new BlackSource(64, 48, 25);  // stands for the writer: never connected
	ASSERT_EQ(roster->RegisterNode(writer), B_OK);
	{
		NodeChain chain(roster, writer->Node());
		chain.SetTimeline(t.List());
		chain_node reader = chain.CreateReader(red1);
		ASSERT_NE(reader, kNoChainNode);
		chain.Release(reader);
		EXPECT_EQ(chain.CountIdleReaders(), 1);  // red comes back
		reader = chain.CreateReader(blue);
		ASSERT_NE(reader, kNoChainNode);
		chain.Release(reader);
		EXPECT_EQ(chain.CountIdleReaders(), 1);  // blue does not
		reader = chain.CreateReader(red2);
		EXPECT_EQ(chain.CountIdleReaders(), 0);  // the kept reader serves it
		chain.Release(reader);
		EXPECT_EQ(chain.CountIdleReaders(), 0);
		EXPECT_EQ(chain.CountLiveNodes(), 0);
	}
	EXPECT_EQ(roster->ReleaseNode(writer->Node()), B_OK);
}

// A boundary that changes nothing on screen (a clip starting and ending on
// the other track under the main track's clip) leaves what a motion or
// difference filter sees unchanged: no frame repeated, none skipped.
TEST_F(RenderPixels, UnseenBoundariesDoNotChangeAMotionFiltersInput)
{
	for (int32 filter : {3, 11, 20}) {  // Diff Detection, Motion Blur, Step Motion
		SCOPED_TRACE(filter);
		TestTimeline plain, cut;
		for (TestTimeline* t : {&plain, &cut}) {
			t->Clip(1, 0, 3 * S, 0, Clip("count30").c_str());
			t->Filter(0, 3 * S, filter);
		}
		cut.Clip(2, S, S, 0, Clip("red").c_str());
		RenderResult a, b;
		MovieFrames one = Render(plain, "unseen-a", &a);
		MovieFrames two = Render(cut, "unseen-b", &b);
		ASSERT_EQ(one.status, B_OK);
		ASSERT_EQ(two.status, B_OK);
		ASSERT_EQ(one.frames.size(), two.frames.size());
		for (size_t i = 0; i < one.frames.size(); i++)
			EXPECT_EQ(one.frames[i], two.frames[i]) << "frame " << i;
	}
}

// Stored parameters reach the node, for transitions as for filters.
TEST_F(RenderPixels, StoredParametersAreApplied)
{
	auto render = [&](const char* name, int32 mode, float red) {
		TestTimeline t;
		t.Clip(1, 0, 2 * S, 0, Clip("red").c_str());
		EventComposant* filter = t.Filter(0, S / 2, 17);  // RGB Intensity
		if (red != 0)
			AddParameter(filter, 0, &red);
		EventComposant* wipe = t.Transition(S, S, 6);  // Wipe
		if (mode != 0)
			AddParameter(wipe, 1, &mode);
		t.Clip(2, S, S, 0, Clip("blue").c_str());
		RenderResult result;
		MovieFrames movie = Render(t, name, &result);
		FreeParameters(t);
		return movie;
	};
	MovieFrames plain = render("params-plain", 0, 0);
	MovieFrames set = render("params-set", 2, -255);
	ASSERT_EQ(plain.status, B_OK);
	ASSERT_EQ(plain.frames.size(), set.frames.size());
	// The filter's red intensity took the red out.
	EXPECT_TRUE(colour_near(plain.Centre(FrameAt(0.25)), kRed));
	EXPECT_FALSE(colour_near(set.Centre(FrameAt(0.25)), kRed)) << colour_text(set.Centre(FrameAt(0.25)));
	// Another wipe mode draws other frames; outside the transition nothing changes.
	int64 inside = FrameAt(1.5);
	EXPECT_NE(plain.frames[inside], set.frames[inside]);
	EXPECT_EQ(plain.frames[FrameAt(0.75)], set.frames[FrameAt(0.75)]);
}

TEST_F(RenderPixels, UnreadableClipStopsTheRenderAndLeavesNoFile)
{
	std::string out = Out("unreadable");
	// A movie from an earlier render is kept.
	ASSERT_EQ(write_solid_clip(out, 32, 32, 25, 2, kGreen), B_OK);
	uintmax_t size = fs::file_size(out);
	std::string bad = sFolder + "/not-a-movie.mov";
	FILE* file = fopen(bad.c_str(), "w");
	fputs("this is not a movie", file);
	fclose(file);

	struct Case {
		std::string path;
	};
	for (const std::string& path : {bad, sFolder + "/missing.mov"}) {
		SCOPED_TRACE(path);
		TestTimeline t;
		t.Clip(1, 0, S, 0, Clip("red").c_str());
		t.Clip(1, S, S, 0, path.c_str());
		RenderResult result = render_timeline(t.List(), lossless_output(out));
		EXPECT_NE(result.status, B_OK);
		EXPECT_NE(result.error.find(path), std::string::npos) << result.error;
		EXPECT_EQ(fs::file_size(out), size);
		EXPECT_FALSE(fs::exists(out + ".partial"));
	}
}

TEST_F(RenderPixels, NothingToWriteToDoesNotStart)
{
	TestTimeline t;
	t.Clip(1, 0, S, 0, Clip("red").c_str());
	struct Case {
		const char* name;
		output_settings settings;
		const char* error;
	};
	output_settings none;
	output_settings noFolder = lossless_output(sFolder + "/no/such/folder/out.mkv");
	output_settings folder = lossless_output(sFolder);
	output_settings noCodec = lossless_output(Out("nocodec"));
	memset(&noCodec.video_codec, 0, sizeof(noCodec.video_codec));
	output_settings badCodec = lossless_output(Out("badcodec"));
	get_encoder_by_name("libx264", &badCodec.video_codec);
	get_file_format_by_name("webm", &badCodec.file_format);
	const Case cases[] = {
		{"no output chosen", none, "no output file chosen"},
		{"missing folder", noFolder, "does not exist"},
		{"a folder", folder, "is a folder"},
		{"no encoder", noCodec, "no video encoder chosen"},
		{"encoder the format refuses", badCodec, "cannot create the output file"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		RenderResult result = render_timeline(t.List(), c.settings);
		EXPECT_NE(result.status, B_OK);
		EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
	}
	EXPECT_FALSE(fs::exists(Out("badcodec")));
	EXPECT_FALSE(fs::exists(Out("badcodec") + ".partial"));
}

// A movie without a frame is no movie: an empty timeline is refused and
// nothing is written.
TEST_F(RenderPixels, EmptyTimelineIsRefusedAndWritesNothing)
{
	TestTimeline t;
	RenderResult result = render_timeline(t.List(), lossless_output(Out("empty")));
	EXPECT_EQ(result.status, B_BAD_VALUE) << result.error;
	EXPECT_NE(result.error.find("the timeline is empty"), std::string::npos) << result.error;
	EXPECT_EQ(result.total_frames, 0);
	EXPECT_FALSE(fs::exists(Out("empty")));
}

}  // namespace
