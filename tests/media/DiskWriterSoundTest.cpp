// The writer's sound thread: the mix it writes is the mixer's, sample for
// sample, and ends exactly where the pictures written end, however far the
// mix has read ahead; a failing write stops it with that error.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "media/DiskWriterSound.h"
#include "media/SoundMix.h"
#include "platform/mediafile/MediaFile.h"
#include "platform/mediafile/MediaFormats.h"
#include "tests/support/SoundCheck.h"
#include "tests/support/TestSupport.h"

using namespace testsupport;

namespace {

constexpr int32 kRate = 48000;

// A source whose samples follow a saw on its own sample count, the second
// channel the first one's opposite.
class SawSound : public SoundSource {
public:
	void Seek(bigtime_t time) override { fAt = sound_sample_at(time, kRate); }
	void Read(float* const* planes, int32 count) override
	{
		for (int32 i = 0; i < count; i++, fAt++) {
			const float level = float(fAt % 97) / 97.0f - 0.5f;
			planes[0][i] = level;
			planes[1][i] = -level;
		}
	}

private:
	int64 fAt = 0;
};

sound_plan saw_plan()
{
	sound_plan plan;
	plan.rate = kRate;
	plan.length = kRate;  // 1 s
	sound_piece saw;
	saw.path = "saw";
	saw.end = kRate;
	saw.source_begin = 250000;
	saw.volume = 0.8f;
	plan.pieces.push_back(saw);
	return plan;
}

sound_opener saw_opener()
{
	return [](const std::string&, int32, int32, bool* hasSound, std::string*) {
		*hasSound = true;
		return std::make_unique<SawSound>();
	};
}

// A sound-only Matroska file with a FLAC track (lossless, to the sample).
struct SoundFile {
	explicit SoundFile(const std::string& path)
	{
		media_file_format format;
		get_file_format_by_name("matroska", &format);
		entry_ref ref(path.c_str());
		file = std::make_unique<BMediaFile>(&ref, &format, B_MEDIA_FILE_REPLACE_MODE);
		media_format raw;
		raw.type = B_MEDIA_RAW_AUDIO;
		raw.u.raw_audio.frame_rate = kRate;
		raw.u.raw_audio.channel_count = 2;
		raw.u.raw_audio.format = media_raw_audio_format::B_AUDIO_FLOAT;
		media_codec_info flac;
		get_encoder_by_name("flac", &flac);
		if (file->InitCheck() == B_OK)
			track = file->CreateTrack(&raw, &flac);
		if (track != nullptr)
			header = file->CommitHeader();
	}

	std::unique_ptr<BMediaFile> file;
	BMediaTrack* track = nullptr;
	status_t header = B_NO_INIT;
};

TEST(DiskWriterSound, WritesTheMixUpToTheLastPictureWritten)
{
	// The whole mix, in one pass, as the reference.
	std::vector<float> mix(size_t(kRate) * 2);
	{
		SoundMixer mixer(saw_plan(), saw_opener());
		ASSERT_EQ(mixer.Mix(mix.data(), kRate), kRate);
	}
	struct Case {
		const char* name;
		int64 step;     // samples a picture adds
		int64 upTo;     // where the pictures end
		int64 written;  // samples the track holds
	} cases[] = {
		{"stops-short", 1601, 30000, 30000},
		{"past-the-end", 1601, 200000, kRate},
		{"one-go", 100000, 100000, kRate},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		const std::string path = scratch_path(std::string("thread-") + c.name + ".mkv");
		SoundFile out(path);
		ASSERT_NE(out.track, nullptr);
		ASSERT_EQ(out.header, B_OK);
		SoundMixer mixer(saw_plan(), saw_opener());
		{
			DiskWriterSound sound(&mixer, out.track, kRate / 2);
			for (int64 end = c.step; end < c.upTo + c.step; end += c.step)
				sound.WriteTo(std::min(end, c.upTo));
			EXPECT_EQ(sound.Finish(), B_OK);
		}
		ASSERT_EQ(out.file->CloseFile(), B_OK);

		const AudioProbe probe = probe_audio(path);
		ASSERT_TRUE(probe.ok);
		EXPECT_EQ(probe.samples, c.written);
		for (int32 channel = 0; channel < 2; channel++) {
			const std::vector<float> back = read_sound(path, kRate, 0,
				sound_time_of(c.written, kRate), 2, channel);
			ASSERT_GE(back.size(), size_t(c.written));
			int64 wrong = 0;
			for (int64 s = 0; s < c.written; s++) {
				if (std::fabs(back[size_t(s)] - mix[size_t(channel) * kRate + size_t(s)]) > 1e-4f)
					wrong++;
			}
			EXPECT_EQ(wrong, 0) << "channel " << channel;
		}
	}
}

TEST(DiskWriterSound, AFailingWriteStopsTheSoundWithItsError)
{
	// Every write to /dev/full fails once the output's buffer is flushed.
	SoundFile out("/dev/full");
	if (out.track == nullptr || out.header != B_OK)
		GTEST_SKIP() << "/dev/full takes no movie header here";
	sound_plan plan = saw_plan();
	plan.length = 20 * kRate;
	plan.pieces[0].end = plan.length;
	SoundMixer mixer(plan, saw_opener());
	DiskWriterSound sound(&mixer, out.track, kRate);
	sound.WriteTo(plan.length);
	const status_t status = sound.Finish();
	EXPECT_NE(status, B_OK);
	EXPECT_EQ(sound.Status(), status);
	// It stopped at the error, well before the end.
	EXPECT_LT(mixer.Position(), plan.length);
}

TEST(DiskWriterSound, StopsAtOnceWhenDeletedUnfinished)
{
	SoundFile out(scratch_path("thread-unfinished.mkv"));
	ASSERT_NE(out.track, nullptr);
	sound_plan plan = saw_plan();
	plan.length = 3600LL * kRate;  // an hour: never mixed whole
	plan.pieces[0].end = plan.length;
	SoundMixer mixer(plan, saw_opener());
	{
		DiskWriterSound sound(&mixer, out.track, kRate);
		sound.WriteTo(kRate);
	}
	// The mix went no further than its lead past what it was let write.
	EXPECT_LE(mixer.Position(), 2 * kRate + 4096);
	EXPECT_EQ(out.file->CloseFile(), B_OK);
}

}  // namespace
