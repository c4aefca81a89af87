/*
 * Checks how a sound player accounts for frames: what was handed over, what waits in its queue of
 * fixed size, and what the output took, with silence filling in when the queue is dry. Most tests
 * go through RecordedPlayer, whose output moves when the test calls Advance, so the counts are
 * exact and need no waiting. The tests that use the null and file outputs run against the clock
 * instead, so they poll FramesPlayed up to a deadline and check bounds, or wait until the sound
 * has surely ended.
 */
#include "platform/media/SoundOutputs.h"
#include "platform/media/SoundPlayer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct RecordedPlayer {
	RecordedPlayer(int32 queueFrames = 64, int32 channels = 2)
	{
		// The raw pointer is taken before the move, which leaves `output` empty. The player owns
		// the recorder, so `recorder` is valid just as long as `player` lives.
		auto output = std::make_unique<RecordingSoundOutput>();
		recorder = output.get();
		player = std::make_unique<BSoundPlayer>(sound_format{48000, channels}, std::move(output),
			queueFrames);
		EXPECT_EQ(player->Start(), B_OK);
	}

	// Hands frames whose left sample is `first + i` and right is its negative.
	int32 Hand(int32 frames, float first)
	{
		// Samples go in as one array per channel, and the recorder gives them back interleaved.
		// The result is the number of frames the queue took, which can be fewer than asked.
		std::vector<float> left(frames), right(frames);
		for (int32 i = 0; i < frames; i++) {
			left[i] = first + i;
			right[i] = -(first + i);
		}
		const float* channels[] = {left.data(), right.data()};
		return player->PlayBuffer(channels, frames);
	}

	RecordingSoundOutput* recorder;
	std::unique_ptr<BSoundPlayer> player;
};

class FailingOutput : public BSoundOutput {
public:
	status_t Start(BSoundPlayer*) override { return B_ERROR; }
	void Stop() override {}
	const char* Name() const override { return "failing"; }
};

}  // namespace

TEST(SoundPlayer, PlaysWhatItWasHandedInOrderThenSilence)
{
	RecordedPlayer p;
	ASSERT_EQ(p.Hand(10, 1.0f), 10);
	EXPECT_EQ(p.recorder->Advance(4), 4);
	EXPECT_EQ(p.player->FramesPlayed(), 4);
	EXPECT_EQ(p.recorder->Advance(10), 6);  // ran dry: the rest is silence
	EXPECT_EQ(p.player->FramesPlayed(), 10);

	const std::vector<float> got = p.recorder->Recorded();
	// Silent frames are recorded too: 4 + 10 = 14 frames, or 28 floats, of which the first 20 are
	// sound.
	ASSERT_EQ(got.size(), size_t(14 * 2));
	for (int32 i = 0; i < 10; i++) {
		EXPECT_EQ(got[2 * i], 1.0f + i) << i;
		EXPECT_EQ(got[2 * i + 1], -(1.0f + i)) << i;
	}
	for (size_t i = 20; i < got.size(); i++)
		EXPECT_EQ(got[i], 0.0f) << i;
	// Whole microseconds: 10000000 / 48000 is cut to 208. The four silent frames do not move the
	// time on.
	EXPECT_EQ(p.player->CurrentTime(), bigtime_t(10 * 1000000 / 48000));
}

TEST(SoundPlayer, AFullQueueRefusesTheRestWithoutWaiting)
{
	RecordedPlayer p(16);
	EXPECT_EQ(p.player->FramesFree(), 16);
	EXPECT_EQ(p.Hand(10, 0.0f), 10);
	// Ten of the 16 places are taken, so just the values 10 to 15 fit, and the next hand goes on
	// from 16.
	EXPECT_EQ(p.Hand(10, 10.0f), 6);
	EXPECT_EQ(p.Hand(1, 16.0f), 0);
	p.recorder->Advance(5);
	EXPECT_EQ(p.player->FramesFree(), 5);
	// The queue wraps round: what was handed comes out in order.
	EXPECT_EQ(p.Hand(5, 16.0f), 5);
	// Eleven old frames and five new ones wait, so this empties the queue: 5 + 16 = 21 frames,
	// numbered 0 to 20.
	p.recorder->Advance(16);
	const std::vector<float> got = p.recorder->Recorded();
	ASSERT_EQ(got.size(), size_t(21 * 2));
	for (int32 i = 0; i < 21; i++)
		EXPECT_EQ(got[2 * i], float(i)) << i;
}

TEST(SoundPlayer, FlushDropsWhatWaitsAndTellsWhereTheNextSoundStarts)
{
	RecordedPlayer p;
	p.Hand(20, 0.0f);
	p.recorder->Advance(5);
	// Five frames played and 15 dropped put the next sound at frame 20.
	EXPECT_EQ(p.player->Flush(), 20);
	// No sound comes out, but five silent frames are recorded, so the next sound lands at recorded
	// frame 5 + 5 = 10, although the player counts it as frame 20.
	EXPECT_EQ(p.recorder->Advance(5), 0);
	EXPECT_EQ(p.player->FramesPlayed(), 20);
	p.Hand(3, 100.0f);
	EXPECT_EQ(p.recorder->Advance(3), 3);
	EXPECT_EQ(p.recorder->Recorded()[2 * 10], 100.0f);
	EXPECT_EQ(p.player->FramesPlayed(), 23);
}

// Replacing what waits: the output goes straight from what it last took to
// the new frames, with no silence between and none of the old after.
TEST(SoundPlayer, ReplacingWhatWaitsLeavesNoGap)
{
	RecordedPlayer p(64);
	p.Hand(40, 0.0f);
	p.recorder->Advance(10);
	std::vector<float> left(8, 500.0f), right(8, -500.0f);
	const float* channels[] = {left.data(), right.data()};
	// Thirty frames wait here. They are dropped but stay in the totals: 40 + 8 = 48 handed over.
	EXPECT_EQ(p.player->ReplaceQueued(channels, 8), 8);
	EXPECT_EQ(p.player->FramesHandedOver(), 48);
	EXPECT_EQ(p.recorder->Advance(8), 8);
	const std::vector<float> got = p.recorder->Recorded();
	ASSERT_EQ(got.size(), size_t(18 * 2));
	EXPECT_EQ(got[2 * 9], 9.0f);
	for (int32 i = 10; i < 18; i++)
		EXPECT_EQ(got[2 * i], 500.0f) << i;
	// The dropped frames count as played.
	EXPECT_EQ(p.player->FramesPlayed(), 48);
	// With room for only some beside what waits, those are taken.
	p.Hand(60, 0.0f);
	// The new frames need free places while the old ones still hold theirs: 64 - 60 leaves 4.
	EXPECT_EQ(p.player->ReplaceQueued(channels, 8), 4);
}

TEST(SoundPlayer, CountsOneUnderrunPerDrySpell)
{
	RecordedPlayer p;
	p.recorder->Advance(8);  // nothing handed yet: not an underrun
	EXPECT_EQ(p.player->Underruns(), 0);
	p.Hand(4, 0.0f);
	p.recorder->Advance(8);
	// Wholly silent, but still the dry spell that began in the Advance before, so the count stays
	// at one.
	p.recorder->Advance(8);
	EXPECT_EQ(p.player->Underruns(), 1);
	// New sound ends the dry spell, so running out again counts as a second underrun.
	p.Hand(8, 0.0f);
	p.recorder->Advance(8);
	p.recorder->Advance(8);
	EXPECT_EQ(p.player->Underruns(), 2);
}

TEST(SoundPlayer, MonoIsOneChannel)
{
	RecordedPlayer p(8, 1);
	float samples[] = {0.5f, -0.5f};
	const float* channels[] = {samples};
	EXPECT_EQ(p.player->PlayBuffer(channels, 2), 2);
	p.recorder->Advance(2);
	EXPECT_EQ(p.recorder->Recorded(), (std::vector<float>{0.5f, -0.5f}));
}

TEST(SoundPlayer, AnOutputThatWillNotStartGivesWayToTheStandIn)
{
	BSoundPlayer player({48000, 2}, std::make_unique<FailingOutput>());
	EXPECT_EQ(player.Start(), B_OK);
	EXPECT_STREQ(player.OutputName(), "null");
	player.Stop();
}

TEST(SoundPlayer, TheStandInConsumesNoFasterThanRealTime)
{
	BSoundPlayer player({48000, 2}, std::make_unique<NullSoundOutput>(), 48000);
	std::vector<float> block(48000, 0.25f);
	const float* channels[] = {block.data(), block.data()};
	ASSERT_EQ(player.PlayBuffer(channels, 48000), 48000);
	const bigtime_t start = system_time();
	ASSERT_EQ(player.Start(), B_OK);
	bigtime_t elapsed = 0;
	while (player.FramesPlayed() == 0 && (elapsed = system_time() - start) < 5000000)
		snooze(5000);
	snooze(100000);
	// Read before the clock, so a delay between the two lines can only loosen the limit. For
	// 105000 microseconds the limit is 5040 + 1 frames, the one allowing for rounding.
	const int64 played = player.FramesPlayed();
	elapsed = system_time() - start;
	player.Stop();
	EXPECT_GT(played, 0);
	EXPECT_LE(played, elapsed * 48000 / 1000000 + 1);
}

// The stand-in that writes what it consumed: every frame played, in order,
// as interleaved floats, silence where the queue ran dry.
TEST(SoundPlayer, TheFileStandInWritesEveryFrameItPlayed)
{
	const char* base = std::getenv("KESTREL_TEST_TMP");
	const std::string path = std::string(base ? base : "/tmp") + "/heard-"
		+ std::to_string(getpid()) + ".f32";
	BSoundPlayer player({48000, 2}, std::make_unique<FileSoundOutput>(path), 4800);
	std::vector<float> left(2400, 0.5f), right(2400, -0.5f);
	const float* channels[] = {left.data(), right.data()};
	ASSERT_EQ(player.PlayBuffer(channels, 2400), 2400);
	ASSERT_EQ(player.Start(), B_OK);
	const bigtime_t deadline = system_time() + 5000000;
	while (player.FramesPlayed() < 2400 && system_time() < deadline)
		snooze(5000);
	// The sound lasts 50 ms. Waiting as long again lets some silence reach the file, which the
	// size check below relies on.
	snooze(50000);
	player.Stop();
	ASSERT_EQ(player.FramesPlayed(), 2400);
	std::ifstream in(path, std::ios::binary);
	std::vector<float> got;
	float sample;
	while (in.read(reinterpret_cast<char*>(&sample), sizeof(sample)))
		got.push_back(sample);
	ASSERT_GT(got.size(), size_t(2 * 2400)) << "the dry spell after is written too";
	ASSERT_EQ(got.size() % 2, 0u);
	for (size_t i = 0; i < got.size(); i++)
		ASSERT_EQ(got[i], i < 2 * 2400 ? (i % 2 ? -0.5f : 0.5f) : 0.0f) << i;
	std::remove(path.c_str());
}
