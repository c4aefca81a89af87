#include "render/PlaybackSound.h"

#include "platform/kernel/OS.h"
#include "platform/media/SoundOutputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int32 kRate = 48000;

// A clip's sound whose every sample tells where in the file it is: the
// left channel is the sample's index / 2^20, the right its negative.
class CountingSource : public SoundSource {
public:
	void Seek(bigtime_t time) override { fNext = time * kRate / 1000000; }
	void Read(float* const* planes, int32 count) override
	{
		for (int32 i = 0; i < count; i++) {
			planes[0][i] = float((fNext + i) % (1 << 20)) / float(1 << 20);
			planes[1][i] = -planes[0][i];
		}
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

// Two clips on the tracks with a cross-fade between them.
sound_plan two_clips()
{
	sound_plan plan;
	plan.rate = kRate;
	plan.length = 3 * kRate;
	plan.pieces.push_back({"a", 1, 0, 2 * kRate, 1000000, 1.0f});
	plan.pieces.push_back({"b", 2, kRate, 3 * kRate, 0, 0.5f});
	plan.fades.push_back({kRate, 2 * kRate, kRate, 2 * kRate - 1600, 1});
	return plan;
}

std::vector<float> mix_whole(const sound_plan& plan)
{
	SoundMixer mixer(plan, counting_opener());
	std::vector<float> planes(size_t(plan.length) * plan.channels);
	mixer.Mix(planes.data(), int32(plan.length));
	return planes;  // left plane first
}

struct Played {
	Played()
	{
		auto output = std::make_unique<RecordingSoundOutput>();
		recorder = output.get();
		sound = std::make_unique<PlaybackSound>(std::move(output), sound_format{kRate, 2});
	}

	// Plays `frames` more frames once the feeder has queued them, as a
	// device that never runs dry.
	void Advance(int32 frames)
	{
		const bigtime_t deadline = system_time() + 10000000;
		int32 done = 0;
		while (done < frames && system_time() < deadline) {
			const int32 queued = sound->Player().FramesQueued();
			const int32 step = std::min(frames - done, queued);
			if (step <= 0) {
				snooze(1000);
				continue;
			}
			recorder->Advance(step);
			done += step;
		}
		ASSERT_EQ(done, frames);
	}

	RecordingSoundOutput* recorder;
	std::unique_ptr<PlaybackSound> sound;
};

}  // namespace

// Cut where it starts, a piece under way comes in on a ramp; not cut (a
// change while playing), it goes on at the render's level from the first sample.
TEST(PlaybackSound, APlanFromAnyPointGivesTheRendersLevelsThere)
{
	const sound_plan plan = two_clips();
	for (bool cutting : {true, false})
	for (int64 start : {int64(0), int64(1), int64(kRate / 2), int64(kRate + 123), int64(2 * kRate),
			 int64(3 * kRate), int64(-kRate / 10)}) {
		SCOPED_TRACE(cutting ? "cut" : "not cut");
		const sound_plan from = sound_plan_from(plan, start, cutting);
		EXPECT_EQ(from.length, std::max<int64>(plan.length - start, 0)) << start;
		for (const sound_piece& piece : plan.pieces) {
			const auto match = std::find_if(from.pieces.begin(), from.pieces.end(),
				[&](const sound_piece& p) { return p.path == piece.path; });
			if (piece.end <= start) {
				EXPECT_EQ(match, from.pieces.end()) << start;
				continue;
			}
			ASSERT_NE(match, from.pieces.end()) << start;
			EXPECT_EQ(match->end, piece.end - start);
			const bool cut = cutting && piece.first < start;
			EXPECT_EQ(match->first, cut ? 0 : piece.first - start);
			EXPECT_EQ(match->source_begin, piece.source_begin
				+ (cut ? sound_time_of(start - piece.first, kRate) : 0));
			// Level for level the same, but for the ramp a cut piece starts with.
			const int64 rampEnd = sound_sample_at(kSoundRampTime, kRate);
			for (int64 s = std::max(piece.first, start); s < piece.end; s += 97) {
				if (cut && s - start < rampEnd)
					continue;
				EXPECT_FLOAT_EQ(sound_piece_gain(from, *match, s - start),
					sound_piece_gain(plan, piece, s)) << start << " " << piece.path << " " << s;
			}
		}
	}
}

TEST(PlaybackSound, TheOutputHearsTheRendersMixFromThePlayhead)
{
	const sound_plan plan = two_clips();
	const std::vector<float> whole = mix_whole(plan);
	// From the start (no cut piece), and from inside the fade.
	for (int64 start : {int64(0), int64(kRate + kRate / 4)}) {
		Played p;
		p.sound->Play(plan, start, -1, counting_opener());
		const int32 frames = int32(plan.length - start) + 4800;
		p.Advance(frames);
		const std::vector<float> got = p.recorder->Recorded();
		ASSERT_EQ(got.size(), size_t(frames) * 2);
		const int64 rampEnd = sound_sample_at(kSoundRampTime, kRate);
		for (int64 i = 0; i < frames; i++) {
			const int64 s = start + i;
			const float want = s < plan.length ? whole[size_t(s)] : 0.0f;
			if (start > 0 && i < rampEnd)
				continue;  // a piece cut at the playhead fades in
			ASSERT_FLOAT_EQ(got[size_t(2 * i)], want) << "start " << start << " sample " << s;
		}
		// The clock is the sound heard, to the sample.
		EXPECT_EQ(p.sound->Elapsed(), bigtime_t(int64(frames) * 1000000 / kRate));
	}
}

TEST(PlaybackSound, TheClockStaysWithTheSoundOverALongStretch)
{
	sound_plan plan;
	plan.rate = kRate;
	plan.length = 90LL * kRate;
	plan.pieces.push_back({"a", 1, 0, plan.length, 0, 1.0f});
	Played p;
	p.sound->Play(plan, 0, -1, counting_opener());
	// A picture is shown whenever the clock says its time has come; over a
	// minute and a half of sound it never drifts from the samples played.
	int64 played = 0;
	for (int step = 0; step < 90 * 25; step++) {
		p.Advance(kRate / 25);
		played += kRate / 25;
		const bigtime_t want = played * 1000000 / kRate;
		ASSERT_EQ(p.sound->Elapsed(), want) << step;
	}
	EXPECT_EQ(p.sound->Player().Underruns(), 0);
}

TEST(PlaybackSound, ABurstPlaysItsLengthAndAStopIsSilentAtOnce)
{
	const sound_plan plan = two_clips();
	const std::vector<float> whole = mix_whole(plan);
	Played p;
	const int64 start = kRate / 2;
	const int32 burst = kRate / 25;  // 40 ms
	p.sound->Play(plan, start, burst, counting_opener());
	p.Advance(burst);
	EXPECT_EQ(p.recorder->Advance(4800), 0);  // nothing after the burst
	const std::vector<float> got = p.recorder->Recorded();
	const int64 rampEnd = sound_sample_at(kSoundRampTime, kRate);
	for (int64 i = rampEnd; i < burst; i++)
		ASSERT_FLOAT_EQ(got[size_t(2 * i)], whole[size_t(start + i)]) << i;

	p.sound->Play(plan, 0, -1, counting_opener());
	p.Advance(2400);
	p.sound->Stop();
	EXPECT_EQ(p.recorder->Advance(2400), 0);
}
