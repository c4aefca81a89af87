// The mix of a render's sound as pure computations over a plan, with
// sources that make known samples: sample positions, levels along fades
// and ramps, sums limited at full scale, late starts, unreadable sounds.
#include <gtest/gtest.h>

#include "media/SoundMix.h"

namespace {

TEST(SoundMix, SamplePositionsAreExactFromTimes)
{
	struct Case {
		bigtime_t time;
		int32 rate;
		int64 sample;
	} cases[] = {
		{0, 48000, 0}, {1000000, 48000, 48000}, {1, 48000, 0}, {11, 48000, 1},  // 0.528 up
		{1000000, 44100, 44100}, {22, 44100, 1}, {33366667, 48000, 1601600},
		{-1000000, 48000, -48000}, {3600000000LL * 10, 96000, 3456000000LL},
	};
	for (const Case& c : cases)
		EXPECT_EQ(sound_sample_at(c.time, c.rate), c.sample) << c.time << " at " << c.rate;
	// Frames to samples: never accumulated, so 29.97 after an hour is exact.
	EXPECT_EQ(sound_samples_for_frames(2997, frame_rate{2997, 100}, 48000), 4800000);
	EXPECT_EQ(sound_samples_for_frames(1, frame_rate{2997, 100}, 48000), 1601);
	EXPECT_EQ(sound_samples_for_frames(107892, frame_rate{30000, 1001}, 48000), 172799827);
	EXPECT_EQ(sound_time_of(48000, 48000), 1000000);
	EXPECT_EQ(sound_time_of(1, 44100), 23);
}

TEST(SoundMix, GainFollowsVolumeFadeAndRamps)
{
	sound_plan plan;
	plan.rate = 1000;  // 5 ms ramps are 5 samples
	plan.length = 1000;
	sound_piece a{"a", 1, 0, 400, 0, 1.0f};
	sound_piece b{"b", 2, 200, 1000, 0, 0.5f};
	// On the audio track under the cross-fade, which leaves it alone: a
	// 100-sample fade in from its start and a 200-sample fade out to its end.
	sound_piece m{"m", 3, 100, 700, 0, 0.8f};
	m.fade_in = {100, 200, false};
	m.fade_out = {500, 700, true};
	sound_fade fade{200, 400, 200, 399, 1};
	plan.fades = {fade};
	struct Case {
		const sound_piece* piece;
		int64 s;
		float gain;
	} cases[] = {
		{&a, 100, 1.0f}, {&a, 0, 1.0f / 6}, {&a, 4, 5.0f / 6}, {&a, 5, 1.0f},
		{&a, 200, 1.0f}, {&a, 300, 1.0f - 100.0f / 199}, {&a, 399, 0.0f}, {&a, 400, 0.0f},
		{&b, 200, 0.0f}, {&b, 300, 0.5f * 100 / 199}, {&b, 600, 0.5f}, {&b, 999, 0.5f / 6},
		{&b, 199, 0.0f},
		{&m, 100, 0.0f}, {&m, 150, 0.8f * 0.5f}, {&m, 300, 0.8f}, {&m, 499, 0.8f},
		{&m, 550, 0.8f * 0.75f}, {&m, 650, 0.8f * 0.25f}, {&m, 699, 0.8f / 200 / 6}, {&m, 700, 0.0f},
	};
	for (const Case& c : cases)
		EXPECT_NEAR(sound_piece_gain(plan, *c.piece, c.s), c.gain, 1e-5) << c.piece->path << " " << c.s;
}

// A source whose sample at time t (µs, its own) is a known ramp.
class FakeSound : public SoundSource {
public:
	explicit FakeSound(float level, std::vector<bigtime_t>* seeks) : fLevel(level), fSeeks(seeks) {}
	void Seek(bigtime_t time) override { fSeeks->push_back(time); }
	void Read(float* const* planes, int32 count) override
	{
		for (int32 c = 0; c < 2; c++)
			std::fill(planes[c], planes[c] + count, fLevel);
	}

private:
	float fLevel;
	std::vector<bigtime_t>* fSeeks;
};

TEST(SoundMix, MixerSumsLimitsAndOpensEachPieceAtItsInPoint)
{
	sound_plan plan;
	plan.rate = 1000;
	plan.length = 300;
	plan.pieces = {{"loud", 1, 0, 200, 5000, 1.0f}, {"loud", 2, 100, 300, 0, 1.0f},
		{"quiet", 1, 200, 300, 250000, 0.5f}, {"broken", 1, 0, 300, 0, 1.0f},
		{"silent", 2, 0, 300, 0, 1.0f}};
	std::vector<bigtime_t> seeks;
	int opened = 0;
	auto opener = [&](const std::string& path, int32, int32, bool* hasSound,
		std::string* error) -> std::unique_ptr<SoundSource> {
		opened++;
		if (path == "broken") {
			*error = "damaged";
			return nullptr;
		}
		*hasSound = path != "silent";
		return std::make_unique<FakeSound>(path == "quiet" ? 0.4f : 0.7f, &seeks);
	};
	SoundMixer mixer(plan, opener);
	std::vector<float> out(2 * 300);
	// In blocks that do not fall on the pieces' edges.
	int32 done = 0;
	for (int32 block : {70, 70, 70, 70, 70}) {
		std::vector<float> part(2 * block);
		const int32 n = mixer.Mix(part.data(), block);
		for (int32 c = 0; c < 2; c++)
			std::copy(part.begin() + c * n, part.begin() + c * n + n, out.begin() + c * 300 + done);
		done += n;
	}
	EXPECT_EQ(done, 300);
	EXPECT_EQ(mixer.Position(), 300);
	EXPECT_EQ(opened, 5);
	EXPECT_EQ(seeks, (std::vector<bigtime_t>{5000, 0, 250000}));
	EXPECT_NEAR(out[50], 0.7f, 1e-5);
	EXPECT_NEAR(out[150], 1.0f, 1e-5);   // 1.4 limited
	EXPECT_NEAR(out[250], 0.7f + 0.2f, 1e-5);
	EXPECT_NEAR(out[300 + 150], 1.0f, 1e-5);  // the second channel too
	const std::vector<std::string> warnings = mixer.Warnings();
	ASSERT_EQ(warnings.size(), 1u);
	EXPECT_NE(warnings[0].find("the sound of broken cannot be read (damaged)"), std::string::npos);
}

}  // namespace
