// Playback's sound on the timeline: at normal speed the sound heard is the
// clock the playhead follows, faster and backwards play silent, a scrub of
// the playhead plays a burst there, and a change of the edit is heard on the
// next blocks, without a gap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "model/ItemState.h"
#include "platform/kernel/OS.h"
#include "platform/media/SoundOutputs.h"
#include "render/PlaybackSound.h"
#include "tests/ui/TimelineFixture.h"
#include "ui/TimelineSound.h"

namespace {

constexpr bigtime_t S = 1000000;
constexpr int32 kRate = 48000;
constexpr int32 kQueue = kRate / 5;  // what PlaybackSound keeps queued
constexpr int32 kPull = 1024;        // what a device takes at a time

// Every clip sounds the same: a sample's level is its index in the file /
// 2^20 on both channels, so where the sound is and how loud shows in it.
class CountingSource : public SoundSource {
public:
	void Seek(bigtime_t time) override { fNext = time * kRate / S; }
	void Read(float* const* planes, int32 count) override
	{
		for (int32 i = 0; i < count; i++)
			planes[0][i] = planes[1][i] = float((fNext + i) % (1 << 20)) / float(1 << 20);
		fNext += count;
	}

private:
	int64 fNext = 0;
};

sound_opener counting_opener()
{
	return [](const std::string&, int32, int32, bool* hasSound, std::string*) {
		*hasSound = true;
		return std::unique_ptr<SoundSource>(new CountingSource);
	};
}

class PlaybackSoundTest : public TimelineTest {
protected:
	void SetUp() override
	{
		TimelineTest::SetUp();
		auto output = std::make_unique<RecordingSoundOutput>();
		recorder = output.get();
		sound = std::make_shared<PlaybackSound>(std::move(output), sound_format{kRate, 2});
		window->Lock();
		view->SetSound(sound, counting_opener());
		window->Unlock();
	}
	void TearDown() override
	{
		window->Lock();
		view->SetSound(nullptr);
		window->Unlock();
		TimelineTest::TearDown();
	}

	int32 Queued() const { return sound->Player().FramesQueued(); }
	// Plays `frames` frames as a device that never runs dry: each step waits
	// for the feeder to have queued it.
	void Hear(int32 frames)
	{
		const bigtime_t deadline = system_time() + 10 * S;
		int32 done = 0;
		while (done < frames && system_time() < deadline) {
			const int32 step = std::min(frames - done, Queued());
			if (step <= 0) {
				snooze(500);
				continue;
			}
			recorder->Advance(step);
			done += step;
		}
		ASSERT_EQ(done, frames);
	}
	// Waits until the feeder has queued at least `frames`; false when it
	// does not within a second.
	bool QueuedAtLeast(int32 frames)
	{
		const bigtime_t deadline = system_time() + S;
		while (Queued() < frames && system_time() < deadline)
			snooze(500);
		return Queued() >= frames;
	}
	// Waits until a new mix is handed over after `handed` frames.
	void AwaitNewMix(int64 handed)
	{
		const bigtime_t deadline = system_time() + 5 * S;
		while (sound->Player().FramesHandedOver() == handed && system_time() < deadline)
			snooze(500);
		ASSERT_GT(sound->Player().FramesHandedOver(), handed);
	}
	bigtime_t Playhead()
	{
		window->Lock();
		bigtime_t time = view->playhead;
		window->Unlock();
		return time;
	}
	void Tick()
	{
		BMessage tick(MSG_PLAYBACK_TICK);
		window->PostMessage(&tick, view);
		process_gui_events();
	}
	void Press(const char* key)
	{
		key_down(view, key);
		process_gui_events();
	}
	// The left channel of what was heard from frame `from` on.
	std::vector<float> HeardFrom(size_t from) const
	{
		std::vector<float> all = recorder->Recorded(), left;
		for (size_t i = 2 * from; i < all.size(); i += 2)
			left.push_back(all[i]);
		return left;
	}

	RecordingSoundOutput* recorder = nullptr;
	std::shared_ptr<PlaybackSound> sound;
};

TEST_F(PlaybackSoundTest, ThePlayheadFollowsTheSoundHeardOverALongStretch)
{
	DropAt(ClipDrag(Clip("long.mov"), int32(90 * S)), 0, 45);
	view->SetPlayhead(2 * S);
	process_gui_events();
	Press(" ");
	ASSERT_TRUE(view->IsPlaying());
	// Until the sound is heard the pictures wait for it.
	Tick();
	EXPECT_EQ(Playhead(), 2 * S);
	// Over a minute of sound, each picture shown is at the time of the
	// samples consumed, however far apart the ticks come (a late one skips
	// pictures): the two never drift apart.
	int64 heard = 0;
	for (int step = 0; step < 600; step++) {
		const int32 frames = step % 7 == 0 ? kRate / 10 : kRate / 25;
		Hear(frames);
		heard += frames;
		Tick();
		ASSERT_EQ(Playhead(), 2 * S + heard * S / kRate) << step;
	}
	EXPECT_EQ(sound->Player().Underruns(), 0);
	// And what was heard is the clip's sound from 2 s on, sample for sample
	// past the ramp of the start.
	const std::vector<float> left = HeardFrom(0);
	ASSERT_EQ(int64(left.size()), heard);
	for (int64 i = kRate / 100; i < heard; i += 997)
		ASSERT_FLOAT_EQ(left[size_t(i)], float((2 * kRate + i) % (1 << 20)) / float(1 << 20)) << i;
	Press(" ");
	EXPECT_FALSE(view->IsPlaying());
	EXPECT_EQ(recorder->Advance(kRate / 10), 0);
}

TEST_F(PlaybackSoundTest, FasterAndBackwardsPlaySilentOnTheSystemClock)
{
	DropAt(ClipDrag(Clip("shuttle.mov"), int32(20 * S)), 0, 45);
	view->SetPlayhead(10 * S);
	process_gui_events();
	Press("l");
	ASSERT_TRUE(QueuedAtLeast(1024));
	struct Case {
		const char* key;
		double speed;
	};
	for (Case c : {Case{"l", 2.0}, Case{"l", 4.0}, Case{"j", -1.0}, Case{"j", -2.0}}) {
		Press(c.key);
		ASSERT_EQ(view->PlaybackSpeed(), c.speed) << c.key;
		// Nothing waits to be heard and nothing more comes.
		snooze(30000);
		EXPECT_EQ(recorder->Advance(2400), 0) << c.speed;
		// The playhead runs on without the sound.
		const bigtime_t was = Playhead();
		snooze(60000);
		Tick();
		EXPECT_NE(Playhead(), was) << c.speed;
	}
	// Back to normal speed the sound plays again from where the playhead is.
	Press("l");
	ASSERT_EQ(view->PlaybackSpeed(), 1.0);
	ASSERT_TRUE(QueuedAtLeast(1024));
	Press("k");
}

TEST_F(PlaybackSoundTest, AScrubPlaysABurstWhereThePlayheadGoes)
{
	DropAt(ClipDrag(Clip("scrub.mov"), int32(20 * S)), 0, 45);
	const int32 burst = int32(sound_sample_at(kScrubBurstTime, kRate));
	struct Case {
		const char* what;
		std::function<void()> scrub;
	};
	const Case cases[] = {
		{"click on the ruler", [&] { Click(BPoint(X(3 * S), 5)); }},
		{"right arrow", [&] { Press("\x1d"); }},
		{"left arrow", [&] { Press("\x1c"); }},
	};
	for (const Case& c : cases) {
		// What an earlier case left is heard first.
		recorder->Advance(kQueue);
		const size_t before = recorder->Recorded().size() / 2;
		c.scrub();
		ASSERT_FALSE(view->IsPlaying()) << c.what;
		ASSERT_TRUE(QueuedAtLeast(burst)) << c.what;
		snooze(20000);
		EXPECT_EQ(recorder->Advance(kQueue), burst) << c.what;
		// The burst is the clip's sound at the playhead.
		const std::vector<float> left = HeardFrom(before);
		const int64 at = sound_sample_at(Playhead(), kRate);
		for (int32 i = burst / 4; i < burst * 3 / 4; i += 97)
			ASSERT_FLOAT_EQ(left[size_t(i)], float((at + i) % (1 << 20)) / float(1 << 20))
				<< c.what << " " << i;
	}
}

TEST_F(PlaybackSoundTest, AVolumeChangeWhilePlayingIsHeardOnTheNextBlocks)
{
	EventComposant* clip = DropAt(ClipDrag(Clip("loud.mov"), int32(20 * S)), 0, 45);
	ASSERT_NE(clip, nullptr);
	view->SetPlayhead(S);
	process_gui_events();
	Press(" ");
	Hear(kRate / 2);
	Tick();
	const size_t changed = recorder->Recorded().size() / 2;
	item_state half = capture_item_state(clip);
	half.volume_change = -50;
	const int64 handed = sound->Player().FramesHandedOver();
	window->Lock();
	ASSERT_EQ(view->Document().ChangeItem(clip, half, "Volume"), B_OK);
	window->Unlock();
	process_gui_events();
	// The device's next pull finds sound, never a gap: what was queued at
	// the old level until the new mix is there.
	EXPECT_EQ(recorder->Advance(kPull), kPull);
	AwaitNewMix(handed);
	// The sound goes on from where it was heard, sample after sample, and
	// turns to half the level within a block, once and for good.
	Hear(kRate / 2);
	const std::vector<float> left = HeardFrom(changed);
	const int64 at = kRate + int64(changed);
	const auto level = [&](size_t i) {
		return left[i] / (float((at + int64(i)) % (1 << 20)) / float(1 << 20));
	};
	size_t turn = 0;
	while (turn < left.size() && std::fabs(level(turn) - 1.0f) < 1e-4f)
		turn++;
	EXPECT_LE(turn, size_t(kPull));
	for (size_t i = turn; i < left.size(); i++)
		ASSERT_NEAR(level(i), 0.5f, 1e-4f) << i << " after the change, turned at " << turn;
	// Muted, it is silent from the next block on.
	item_state muted = half;
	muted.mute = true;
	const int64 before = sound->Player().FramesHandedOver();
	window->Lock();
	ASSERT_EQ(view->Document().ChangeItem(clip, muted, "Mute"), B_OK);
	window->Unlock();
	process_gui_events();
	AwaitNewMix(before);
	recorder->Advance(kPull);
	const size_t silenced = recorder->Recorded().size() / 2;
	Hear(kRate / 4);
	const std::vector<float> quiet = HeardFrom(silenced);
	EXPECT_TRUE(std::all_of(quiet.begin(), quiet.end(), [](float v) { return v == 0.0f; }));
	Press(" ");
}

}  // namespace
