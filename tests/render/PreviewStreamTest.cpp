// Playback at normal and shuttle speeds: the pacer's verdicts on the frame
// grid, the stream's frames against a lossless render's, which frame shows
// at which clock reading and what is dropped when late, and cancels that
// never hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "model/EventListCopy.h"
#include "platform/kernel/OS.h"
#include "render/FramePacer.h"
#include "render/PreviewChecks.h"
#include "render/PreviewStream.h"
#include "tests/render/ChainRecorder.h"
#include "tests/render/MovieFixtures.h"

namespace {

namespace fs = std::filesystem;
constexpr bigtime_t S = 1000000;
constexpr int32 kNegatif = 8;
constexpr int32 kMotionBlur = 11;
constexpr int32 kCrossFader = 0;

TEST(FramePacer, ShowsEachFrameFromItsDueTimeUntilTheNextOnesAndDropsItAfter)
{
	// 29.97 fps: frame 10 is due at the anchor, frame 11 33366 µs later.
	FramePacer pacer(OutputTiming(), 10);
	pacer.Anchor(5000);
	EXPECT_EQ(pacer.DueTime(10), 5000);
	EXPECT_EQ(pacer.DueTime(11), 5000 + OutputTiming().FrameTime(11) - OutputTiming().FrameTime(10));
	EXPECT_EQ(pacer.DueTime(40) - pacer.DueTime(10), 1001001);  // 30 frames: 1.001001 s
	struct Case {
		int64 index;
		bigtime_t now;
		FramePacer::verdict verdict;
	};
	const bigtime_t d11 = pacer.DueTime(11), d12 = pacer.DueTime(12);
	const Case cases[] = {
		{10, 4999, FramePacer::WAIT},
		{10, 5000, FramePacer::SHOW},
		{10, d11 - 1, FramePacer::SHOW},
		{10, d11, FramePacer::DROP},
		{11, d11 - 1, FramePacer::WAIT},
		{11, d11, FramePacer::SHOW},
		{11, d12, FramePacer::DROP},
		{12, d11 + 1, FramePacer::WAIT},
		{40, pacer.DueTime(40), FramePacer::SHOW},
	};
	for (const Case& c : cases)
		EXPECT_EQ(pacer.Judge(c.index, c.now), c.verdict) << c.index << " at " << c.now;
}

// The last picture of a stream, where a play ends: on the step's grid from
// the first frame, before the end forwards, at or after 0 backwards.
TEST(FramePacer, KnowsTheLastPictureShown)
{
	struct Case {
		int64 first;
		int32 step;
		int64 end;
		int64 last;
	};
	const Case cases[] = {
		{0, 1, 15, 14}, {0, 4, 15, 12}, {3, 4, 15, 11}, {14, 4, 15, 14},
		{14, -1, 15, 0}, {14, -2, 15, 0}, {13, -4, 15, 1}, {2, -4, 15, 2},
		{15, 1, 15, -1}, {0, 1, 0, -1},
	};
	for (const Case& c : cases)
		EXPECT_EQ(FramePacer(OutputTiming(), c.first, c.step).LastShown(c.end), c.last)
			<< c.first << " by " << c.step << " of " << c.end;
}

// Shuttled, every step-th frame shows, the grid's time running step times
// faster: 30 pictures take about a second at every speed, either way.
TEST(FramePacer, AtAShuttleSpeedEveryStepthFrameIsDueOnTheFasterClock)
{
	struct Case {
		int32 step;
		int64 shown, skipped;  // a frame shown and one left out
	};
	const Case cases[] = {{2, 302, 301}, {4, 304, 298}, {8, 308, 304}, {-1, 299, 301},
		{-2, 298, 302}, {-4, 296, 298}, {-8, 292, 296}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.step);
		FramePacer pacer(OutputTiming(), 300, c.step);
		pacer.Anchor(1000);
		EXPECT_TRUE(pacer.Shows(300));
		EXPECT_TRUE(pacer.Shows(c.shown));
		EXPECT_FALSE(pacer.Shows(c.skipped));
		EXPECT_FALSE(pacer.Shows(300 - c.step));  // the way back from the first
		EXPECT_EQ(pacer.DueTime(300), 1000);
		EXPECT_EQ(pacer.DueTime(300 + 30 * c.step), 1000 + 1001001);
		// Due once the faster clock has reached the frame's time, never before.
		const int64 next = 300 + c.step;
		bigtime_t span = std::llabs(OutputTiming().FrameTime(next) - OutputTiming().FrameTime(300));
		EXPECT_GE((pacer.DueTime(next) - 1000) * std::abs(c.step), span);
		EXPECT_LT((pacer.DueTime(next) - 1001) * std::abs(c.step), span);
		EXPECT_EQ(pacer.Judge(300, pacer.DueTime(next) - 1), FramePacer::SHOW);
		EXPECT_EQ(pacer.Judge(300, pacer.DueTime(next)), FramePacer::DROP);
		EXPECT_EQ(pacer.Judge(next, pacer.DueTime(next) - 1), FramePacer::WAIT);
		EXPECT_EQ(pacer.Judge(next, pacer.DueTime(next)), FramePacer::SHOW);
		// The frame due at a reading: where a render behind the clock goes on.
		EXPECT_EQ(pacer.DueAt(0), 300);
		EXPECT_EQ(pacer.DueAt(pacer.DueTime(next) - 1), 300);
		EXPECT_EQ(pacer.DueAt(pacer.DueTime(next)), next);
		EXPECT_EQ(pacer.DueAt(1000 + 1001001), 300 + 30 * c.step);
		EXPECT_EQ(pacer.DueAt(1000 + 1001000), 300 + 29 * c.step);
	}
}

class PreviewStreams : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		sFolder = test_folder() + "/stream";
		ASSERT_EQ(write_count_clips(sFolder, 180), B_OK);
	}
	static std::string Clip(const char* name) { return sFolder + "/" + name + ".mkv"; }

	// Two tracks, a filter that keeps earlier frames, a Cross Fader.
	static void TwoTracks(TestTimeline* t)
	{
		t->Clip(1, 0, 3 * S, S / 2, Clip("count25").c_str());
		t->Filter(S / 2, S / 2, kNegatif);
		t->Filter(S, S, kMotionBlur);
		t->Transition(2 * S, S, kCrossFader);
		t->Clip(2, 2 * S, 2 * S, S, Clip("count30").c_str());
	}

	// Clock readings on the stream's grid from `anchor`: the one frame k is due at.
	static bigtime_t Reading(const PreviewStream& stream, bigtime_t anchor, int64 k)
	{
		OutputTiming timing;
		return anchor + timing.FrameTime(stream.FirstIndex() + k) - timing.FrameTime(stream.FirstIndex());
	}

	static std::string sFolder;
};

std::string PreviewStreams::sFolder;

PreviewStream::options
manual(int32 queue = 4)
{
	PreviewStream::options choice;
	choice.presenter = false;
	choice.queue = queue;
	return choice;
}

// Shown on the grid, every frame of the stream is the render's frame, from
// the one at the start time (inside a filter that keeps earlier frames) to
// the end of the edit.
TEST_F(PreviewStreams, FramesEqualALosslessRendersFrames)
{
	TestTimeline t;
	TwoTracks(&t);
	std::string out = sFolder + "/whole.mkv";
	RenderResult result = render_timeline(t.List(), lossless_output(out));
	ASSERT_EQ(result.status, B_OK) << result.error;
	MovieFrames movie = read_movie(out);
	ASSERT_EQ(movie.status, B_OK);

	for (double from : {0.0, 1.5}) {
		SCOPED_TRACE(from);
		PreviewStream stream(snapshot_event_list(t.List()), static_cast<bigtime_t>(from * S),
			output_format(), nullptr, nullptr, manual());
		int64 expected = OutputTiming().FramesBefore(static_cast<bigtime_t>(from * S) + 1) - 1;
		ASSERT_EQ(stream.FirstIndex(), expected);
		for (int64 k = 0; stream.FirstIndex() + k < result.total_frames; k++) {
			ASSERT_TRUE(stream.WaitQueued(1, 20 * S));
			stream.Present(Reading(stream, 1000, k));
			std::shared_ptr<const preview_frame> frame = stream.Latest();
			ASSERT_NE(frame, nullptr);
			int64 index = stream.FirstIndex() + k;
			ASSERT_EQ(frame->index, index);
			ASSERT_EQ(frame->width, movie.width);
			EXPECT_TRUE(frame->pixels == movie.frames[index]) << "frame " << index;
		}
		ASSERT_TRUE(stream.WaitFinished(20 * S));
		EXPECT_EQ(stream.Status(), B_OK) << stream.ErrorText();
		EXPECT_EQ(stream.Shown(), result.total_frames - expected);
		EXPECT_EQ(stream.Dropped(), 0);
	}
}

// Shuttled forwards and backwards, each picture shown at its due time is
// the render's frame at that time: across the cut and the Cross Fader, and
// backwards across stretches that start inside a filter that keeps frames.
TEST_F(PreviewStreams, ShuttledPicturesEqualTheRendersAtTheirTimes)
{
	TestTimeline t;
	TwoTracks(&t);
	std::string out = sFolder + "/shuttled.mkv";
	RenderResult result = render_timeline(t.List(), lossless_output(out));
	ASSERT_EQ(result.status, B_OK) << result.error;
	MovieFrames movie = read_movie(out);
	ASSERT_EQ(movie.status, B_OK);

	struct Case {
		int32 speed;
		double from;
	};
	for (const Case& c : {Case{2, 0.0}, Case{8, 0.5}, Case{-1, 1.5}, Case{-2, 3.0}, Case{-4, 3.9},
			 Case{-8, 9.0}}) {
		SCOPED_TRACE(testing::Message() << c.speed << "x from " << c.from);
		PreviewStream::options choice = manual();
		choice.speed = c.speed;
		PreviewStream stream(snapshot_event_list(t.List()), static_cast<bigtime_t>(c.from * S),
			output_format(), nullptr, nullptr, choice);
		// Backwards from after the end: from the last frame.
		int64 first = std::min(result.total_frames - 1,
			OutputTiming().FramesBefore(static_cast<bigtime_t>(c.from * S) + 1) - 1);
		ASSERT_EQ(stream.FirstIndex(), first);
		FramePacer due(OutputTiming(), first, c.speed);
		due.Anchor(1000);
		int64 count = 0;
		for (int64 index = first; index >= 0 && index < result.total_frames; index += c.speed) {
			ASSERT_TRUE(stream.WaitQueued(1, 20 * S));
			stream.Present(due.DueTime(index));
			std::shared_ptr<const preview_frame> frame = stream.Latest();
			ASSERT_NE(frame, nullptr);
			ASSERT_EQ(frame->index, index);
			EXPECT_TRUE(frame->pixels == movie.frames[index]) << "frame " << index;
			count++;
		}
		ASSERT_TRUE(stream.WaitFinished(20 * S));
		EXPECT_EQ(stream.Status(), B_OK) << stream.ErrorText();
		EXPECT_EQ(stream.Shown(), count);
		EXPECT_EQ(stream.Dropped(), 0);
	}
}

// Backwards at a shuttle speed over an edit where nothing counts frames
// (cuts, a filter of each picture alone), the stretches make only the
// pictures shown: each one is still the render's frame at its time, from
// the picture on the coarser grid at or before the start.
TEST_F(PreviewStreams, BackwardsPicturesMadeAloneEqualTheRenders)
{
	TestTimeline t;
	t.Clip(1, 0, 2 * S, S / 2, Clip("count25").c_str());
	t.Filter(S / 2, S, kNegatif);
	t.Clip(1, 2 * S, 2 * S, S, Clip("count30").c_str());
	std::string out = sFolder + "/alone.mkv";
	RenderResult result = render_timeline(t.List(), lossless_output(out));
	ASSERT_EQ(result.status, B_OK) << result.error;
	MovieFrames movie = read_movie(out);
	ASSERT_EQ(movie.status, B_OK);

	struct Case {
		int32 speed;
		double from;
	};
	for (const Case& c : {Case{-2, 3.3}, Case{-4, 3.9}, Case{-8, 2.77}, Case{-8, 9.0}}) {
		SCOPED_TRACE(testing::Message() << c.speed << "x from " << c.from);
		PreviewStream::options choice = manual();
		choice.speed = c.speed;
		PreviewStream stream(snapshot_event_list(t.List()), static_cast<bigtime_t>(c.from * S),
			output_format(), nullptr, nullptr, choice);
		int64 first = std::min(result.total_frames - 1,
			OutputTiming().FramesBefore(static_cast<bigtime_t>(c.from * S) + 1) - 1);
		first -= first % -c.speed;
		ASSERT_EQ(stream.FirstIndex(), first);
		FramePacer due(OutputTiming(), first, c.speed);
		due.Anchor(1000);
		int64 count = 0;
		for (int64 index = first; index >= 0; index += c.speed) {
			ASSERT_TRUE(stream.WaitQueued(1, 20 * S));
			stream.Present(due.DueTime(index));
			std::shared_ptr<const preview_frame> frame = stream.Latest();
			ASSERT_NE(frame, nullptr);
			ASSERT_EQ(frame->index, index);
			EXPECT_TRUE(frame->pixels == movie.frames[index]) << "frame " << index;
			count++;
		}
		ASSERT_TRUE(stream.WaitFinished(20 * S));
		EXPECT_EQ(stream.Status(), B_OK) << stream.ErrorText();
		EXPECT_EQ(stream.Shown(), count);
		EXPECT_EQ(stream.Dropped(), 0);
	}
}

// With a fake clock: which frame shows at which reading. The clock starts
// at the first frame; a reading that skips frames drops them, and the
// frames after go on at their own times.
TEST_F(PreviewStreams, TheClockDecidesWhichFrameShowsAndLateOnesAreDropped)
{
	TestTimeline t;
	TwoTracks(&t);
	PreviewStream stream(snapshot_event_list(t.List()), S, output_format(), nullptr, nullptr, manual(4));
	const int64 first = stream.FirstIndex();
	struct Step {
		const char* what;
		double frames;  // clock reading, in frames after the anchor
		int64 shown;    // index shown after it, relative to the first
		int64 dropped;  // total so far
	};
	const Step steps[] = {
		{"the first reading anchors the clock", 0, 0, 0},
		{"half a frame on: still the first", 0.5, 0, 0},
		{"the second's time", 1, 1, 0},
		{"two and a half frames late", 3.5, 3, 1},
		{"a reading back in time changes nothing", 2, 3, 1},
		{"ten frames on at once", 13, 13, 10},
		{"the next on time", 14, 14, 10},
	};
	auto reading = [&](double frames) {
		int64 whole = static_cast<int64>(frames);
		return Reading(stream, 1000, whole) + static_cast<bigtime_t>((frames - whole) * 33366);
	};
	for (const Step& step : steps) {
		SCOPED_TRACE(step.what);
		// The frames up to the reading are made, a queue of four at a time.
		int64 reached = static_cast<int64>(step.frames) + 1;
		do {
			ASSERT_TRUE(stream.WaitQueued(1, 20 * S));
			stream.Present(reading(step.frames));
		} while (stream.Shown() + stream.Dropped() < reached);
		ASSERT_NE(stream.Latest(), nullptr);
		EXPECT_EQ(stream.Latest()->index, first + step.shown);
		EXPECT_EQ(stream.Dropped(), step.dropped);
	}
	// The next frame is due at its own time, not later for the drops.
	ASSERT_TRUE(stream.WaitQueued(1, 20 * S));
	EXPECT_EQ(stream.Present(Reading(stream, 1000, 14) + 1), Reading(stream, 1000, 15));
}

// Stop and restart: a cancel ends the stream at once whatever it is doing
// (made ahead and waiting on a full queue, or still starting), and a new
// stream from another time starts there.
TEST_F(PreviewStreams, CancelEndsAtOnceAndANewStreamStartsWhereAsked)
{
	TestTimeline t;
	TwoTracks(&t);
	struct Case {
		const char* what;
		bool waitFull;
	};
	for (const Case& c : {Case{"queue full", true}, Case{"starting", false}}) {
		SCOPED_TRACE(c.what);
		auto stream = std::make_unique<PreviewStream>(snapshot_event_list(t.List()), 0, output_format(),
			nullptr, nullptr, manual(2));
		if (c.waitFull) {
			ASSERT_TRUE(stream->WaitQueued(2, 20 * S));
			snooze(50000);
			EXPECT_EQ(stream->Queued(), 2);  // the render waits on the full queue
		}
		bigtime_t began = system_time();
		stream->Cancel();
		EXPECT_EQ(stream->Queued(), 0);
		EXPECT_TRUE(stream->WaitFinished(5 * S));
		EXPECT_EQ(stream->Status(), B_CANCELED);
		stream.reset();
		EXPECT_LT(system_time() - began, S);
	}
	PreviewStream again(snapshot_event_list(t.List()), 2 * S + S / 2, output_format(), nullptr, nullptr,
		manual());
	ASSERT_TRUE(again.WaitQueued(1, 20 * S));
	again.Present(0);
	ASSERT_NE(again.Latest(), nullptr);
	EXPECT_EQ(again.Latest()->index, OutputTiming().FramesBefore(2 * S + S / 2 + 1) - 1);
}

// Several streams playing on their own clocks, cancelled at random moments:
// every one ends within a bound, none hangs.
TEST_F(PreviewStreams, CancelUnderLoadNeverHangs)
{
	TestTimeline t;
	TwoTracks(&t);
	PreviewChecks checks;
	std::atomic<int> ready{0};
	for (bigtime_t after : {0LL, 1000LL, 20000LL, 150000LL, 400000LL}) {
		SCOPED_TRACE(after);
		std::vector<std::unique_ptr<PreviewStream>> streams;
		for (int i = 0; i < 3; i++) {
			streams.push_back(std::make_unique<PreviewStream>(snapshot_event_list(t.List()),
				i * S / 2, output_format(), &checks, [&] { ready++; }));
		}
		snooze(after);
		bigtime_t began = system_time();
		streams.clear();
		EXPECT_LT(system_time() - began, 5 * S);
	}
	// The clips were checked once for all those streams.
	EXPECT_EQ(checks.ClipChecksRun(), 1);
}

// On the real-time clock a short edit plays to its end (backwards: to its
// start): every picture is shown or dropped, in order, and the stream
// finishes by itself, at every speed.
TEST_F(PreviewStreams, PlaysToTheEndOnTheRealTimeClock)
{
	TestTimeline t;
	t.Clip(1, 0, S / 2, 0, Clip("count25").c_str());
	t.Filter(S / 4, S / 4, kNegatif);
	const int64 frames = OutputTiming().FramesBefore(S / 2);
	for (int32 speed : {1, 4, -1, -2}) {
		SCOPED_TRACE(speed);
		PreviewStream::options choice;
		choice.speed = speed;
		std::atomic<int> ready{0};
		bigtime_t from = speed > 0 ? 0 : S / 2;
		PreviewStream stream(snapshot_event_list(t.List()), from, output_format(), nullptr,
			[&] { ready++; }, choice);
		bigtime_t began = system_time();
		ASSERT_TRUE(stream.WaitFinished(20 * S));
		bigtime_t took = system_time() - began;
		const int64 first = speed > 0 ? 0 : frames - 1;
		const int64 last = speed > 0 ? (frames - 1) / speed * speed : first % -speed;
		const int64 pictures = std::llabs(last - first) / std::abs(speed) + 1;
		EXPECT_EQ(stream.Status(), B_OK) << stream.ErrorText();
		EXPECT_EQ(stream.Shown() + stream.Dropped(), pictures);
		EXPECT_GE(stream.Shown(), 1);
		for (int i = 0; i < 500 && ready < stream.Shown(); i++)
			snooze(10000);  // the last ready call follows the last frame taken
		EXPECT_EQ(ready, stream.Shown());
		EXPECT_EQ(stream.Latest()->index, last);
		// Real time: the pictures after the first take their time on the faster grid.
		FramePacer pacer(OutputTiming(), first, speed);
		EXPECT_GE(took, pacer.DueTime(last));
	}
}

// A clip that cannot be opened: an error line naming it, a black frame, and
// the ready call that lets a window show them.
TEST_F(PreviewStreams, MissingClipIsAnErrorAndBlack)
{
	TestTimeline t;
	t.Clip(1, 0, S, 0, (sFolder + "/missing.mkv").c_str());
	std::atomic<int> ready{0};
	PreviewStream stream(snapshot_event_list(t.List()), 0, output_format(), nullptr, [&] { ready++; });
	ASSERT_TRUE(stream.WaitFinished(10 * S));
	EXPECT_NE(stream.Status(), B_OK);
	EXPECT_NE(stream.ErrorText().find("missing.mkv"), std::string::npos) << stream.ErrorText();
	ASSERT_NE(stream.Latest(), nullptr);
	EXPECT_EQ(stream.Latest()->width, kDefaultOutputWidth);
	EXPECT_EQ(stream.Latest()->pixels[stream.Latest()->pixels.size() / 2] & 0xffffff, 0u);
	// The ready call follows the end.
	for (int i = 0; i < 500 && ready == 0; i++)
		snooze(10000);
	EXPECT_EQ(ready, 1);
}

}  // namespace
