// The render's sound: clips with beeps and flashes at known times, rendered
// and decoded again; every beep where the timeline puts it (to the
// millisecond after any number of cuts, between sources of other frame and
// sample rates), the sound as long as the picture, cross-fades, volume and
// mute, the picture unchanged by the sound, damaged sound.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include "model/EventList.h"
#include "model/EventListCopy.h"
#include "render/SoundPlan.h"
#include "tests/model/TimelineItems.h"
#include "tests/render/MovieFixtures.h"
#include "tests/support/SoundCheck.h"
#include "tests/support/TestSupport.h"

using namespace testsupport;

namespace {

constexpr int32 kRate = 48000;

struct OwnedTimeline {
	EventList list;
	~OwnedTimeline()
	{
		while (list.CountItems() > 0)
			delete_event_item(static_cast<EventComposant*>(list.RemoveItem(int32(0))));
	}
	EventComposant* Clip(int32 kind, bigtime_t start, bigtime_t duration, bigtime_t begin,
		const std::string& path)
	{
		EventComposant* item = edittest::new_clip(kind, start, duration, begin, path);
		list.AddItem(item);
		return item;
	}
};

output_settings sound_output(const std::string& path, const char* audio = "flac")
{
	output_settings settings = lossless_output(path);
	settings.width = 64;
	settings.height = 48;
	get_encoder_by_name(audio, &settings.audio_codec);
	return settings;
}

ClipSpec beeping(double fps, int32 rate, double seconds, std::vector<bigtime_t> beeps)
{
	ClipSpec spec;
	spec.width = 64;
	spec.height = 48;
	spec.fps = fps;
	spec.frames = int64(std::llround(fps * seconds));
	spec.format = "matroska";
	spec.codec = "ffv1";
	spec.audio_codec = "flac";
	spec.sample_rate = rate;
	spec.beeps = std::move(beeps);
	return spec;
}

int64 ms_samples(double ms)
{
	return int64(std::llround(ms * kRate / 1000.0));
}

// The plan follows the chain: pieces trimmed like the pictures, a fade
// wherever a transition mixes the tracks, from the main track (which
// switches at every transition's end) to the other.
TEST(SoundPlan, PiecesAndFadesFollowTheChain)
{
	OwnedTimeline timeline;
	timeline.Clip(KIND_VIDEO1, 1000000, 3000000, 500000, "/a.mkv");
	timeline.list.AddItem(edittest::new_effect(KIND_TRANSITION, 3000000, 1000000, 0, "Cross Fader"));
	EventComposant* muted = timeline.Clip(KIND_VIDEO2, 3000000, 3000000, 0, "/b.mkv");
	muted->mute = true;
	timeline.list.AddItem(edittest::new_effect(KIND_TRANSITION, 5000000, 1000000, 0, "Cross Fader"));
	EventComposant* quiet = timeline.Clip(KIND_VIDEO1, 5000000, 2000000, 0, "/c.mkv");
	set_clip_volume(quiet, 40);
	const sound_plan plan = plan_timeline_sound(&timeline.list, frame_rate{25, 1}, kRate, 2);
	EXPECT_EQ(plan.length, 6 * kRate);  // from 1 s to 7 s
	ASSERT_EQ(plan.pieces.size(), 3u);
	EXPECT_EQ(plan.pieces[0].first, 0);
	EXPECT_EQ(plan.pieces[0].end, 3 * kRate);
	EXPECT_EQ(plan.pieces[0].source_begin, 500000);
	EXPECT_EQ(plan.pieces[1].volume, 0.0f);
	EXPECT_NEAR(plan.pieces[2].volume, 0.4f, 1e-6);
	ASSERT_EQ(plan.fades.size(), 2u);
	// 2 s to 3 s of the render (frames 50 to 74), main track 1; then 4 s to
	// 5 s with track 2 main.
	EXPECT_EQ(plan.fades[0].first, 2 * kRate);
	EXPECT_EQ(plan.fades[0].end, 3 * kRate);
	EXPECT_EQ(plan.fades[0].zero, 2 * kRate);
	EXPECT_EQ(plan.fades[0].full, 2 * kRate + 24 * kRate / 25);
	EXPECT_EQ(plan.fades[0].main_track, 1);
	EXPECT_EQ(plan.fades[1].first, 4 * kRate);
	EXPECT_EQ(plan.fades[1].main_track, 2);
	EXPECT_NEAR(sound_piece_gain(plan, plan.pieces[0], plan.fades[0].zero + 12 * kRate / 25), 0.5f, 1e-3);
	EXPECT_NEAR(sound_piece_gain(plan, plan.pieces[2], 4 * kRate + 6 * kRate / 25), 0.4f * 0.25f, 1e-3);
}

// A timeline cut into pieces every fraction of a second for 60 s, from four
// sources of other frame and sample rates, one of them silent: every beep
// that a piece holds sounds where the timeline puts it, within 1 ms; no
// other beep sounds; the sound is as long as the picture.
TEST(SoundRender, SixtySecondsOfCutsKeepEveryBeepInPlace)
{
	const std::string folder = test_folder();
	struct Source {
		double fps;
		int32 rate;
		std::string path;
		std::vector<bigtime_t> beeps;
	};
	std::vector<Source> sources = {{25.0, 44100, "", {}}, {29.97, 48000, "", {}},
		{23.976, 22050, "", {}}, {60.0, 96000, "", {}}};
	for (size_t i = 0; i < sources.size(); i++) {
		Source& s = sources[i];
		// A beep every 150 ms plus a little, 20 ms long; source 2 is silent.
		if (i != 2) {
			for (bigtime_t t = 37000 + bigtime_t(i) * 11000; t < 7800000; t += 150000 + bigtime_t(i) * 3000)
				s.beeps.push_back(t);
		}
		ClipSpec spec = beeping(s.fps, i == 2 ? 0 : s.rate, 8.0, s.beeps);
		s.path = make_clip("cuts-" + std::to_string(i) + ".mkv", spec);
		ASSERT_FALSE(s.path.empty());
	}

	OwnedTimeline timeline;
	struct Piece {
		bigtime_t start, duration, begin;
		size_t source;
	};
	std::vector<Piece> pieces;
	std::mt19937 random(25);
	bigtime_t at = 0;
	while (at < 60000000) {
		Piece p;
		p.start = at;
		p.duration = std::min<bigtime_t>(60000000 - at, 120000 + bigtime_t(random() % 500000));
		p.source = random() % sources.size();
		p.begin = bigtime_t(random() % 7000000);
		pieces.push_back(p);
		timeline.Clip(KIND_VIDEO1, p.start, p.duration, p.begin, sources[p.source].path);
		at += p.duration;
	}
	ASSERT_GT(pieces.size(), 100u);

	const std::string out = folder + "/cuts-out.mkv";
	output_settings settings = sound_output(out);
	RenderResult result = render_timeline(&timeline.list, settings);
	ASSERT_EQ(result.status, B_OK) << result.error;

	AudioProbe probe = probe_audio(out);
	ASSERT_TRUE(probe.ok);
	const int64 frames = probe_video(out).frames;
	// As long as the picture, within one frame.
	EXPECT_NEAR(double(probe.samples), double(frames) * kRate * 100 / 2997, kRate * 100.0 / 2997);

	const std::vector<float> sound = read_sound(out, kRate, 0, 60000000);
	std::vector<int64> found = find_onsets(sound, 0.25f, ms_samples(2));
	// The beeps each piece holds; those cut into at a piece's edges may sound
	// or not (the ramps there).
	std::vector<int64> expected, optional;
	for (const Piece& p : pieces) {
		for (bigtime_t b : sources[p.source].beeps) {
			const bigtime_t onset = p.start + b - p.begin;
			const bigtime_t beepEnd = onset + 20000;
			if (beepEnd <= p.start || onset >= p.start + p.duration)
				continue;
			if (onset >= p.start + 6000 && onset < p.start + p.duration - 6000)
				expected.push_back(ms_samples(onset / 1000.0));
			else
				optional.push_back(ms_samples(std::max(onset, p.start) / 1000.0));
		}
	}
	ASSERT_GT(expected.size(), 200u);
	size_t matched = 0;
	for (int64 e : expected) {
		auto near = std::find_if(found.begin(), found.end(),
			[e](int64 f) { return std::llabs(f - e) <= ms_samples(1); });
		if (near != found.end())
			matched++;
		else
			ADD_FAILURE() << "no beep at " << e / double(kRate) << " s";
		if (matched + 5 < expected.size() && ::testing::Test::HasFailure() && matched < 3)
			break;
	}
	for (int64 f : found) {
		auto near = [f](int64 e) { return std::llabs(f - e) <= ms_samples(7); };
		EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), near)
			|| std::any_of(optional.begin(), optional.end(), near))
			<< "a beep where none belongs, at " << f / double(kRate) << " s";
	}
}

// A cross fader from a track-1 clip to a track-2 clip: the track-1 sound
// falls from full to silence and the track-2 sound rises, along the
// transition's progress, as its pictures mix.
TEST(SoundRender, CrossFaderFadesTheTracksAlongItsProgress)
{
	const std::string folder = test_folder();
	for (int loud : {1, 2}) {
		ClipSpec tone = beeping(25.0, 48000, 4.0, {});
		tone.tone_level = 0.5f;
		tone.tone_hz = 1000;
		ClipSpec silent = beeping(25.0, 48000, 4.0, {});
		const std::string a = make_clip("fade-tone.mkv", tone);
		const std::string b = make_clip("fade-silent.mkv", silent);
		OwnedTimeline timeline;
		timeline.Clip(KIND_VIDEO1, 0, 3000000, 0, loud == 1 ? a : b);
		EventComposant* fader = edittest::new_effect(KIND_TRANSITION, 1000000, 2000000, 0, "Cross Fader");
		timeline.list.AddItem(fader);
		timeline.Clip(KIND_VIDEO2, 1000000, 3000000, 0, loud == 2 ? a : b);
		const std::string out = folder + "/fade-" + std::to_string(loud) + ".mkv";
		RenderResult result = render_timeline(&timeline.list, sound_output(out));
		ASSERT_EQ(result.status, B_OK) << result.error;
		const std::vector<float> sound = read_sound(out, kRate, 0, 4000000);
		ASSERT_EQ(sound.size(), 192000u);
		// Progress p at 1 s + p * 2 s (less a frame): the loud track's level
		// is 0.5 (1 - p) on track 1, 0.5 p on track 2.
		for (double p : {0.0, 0.25, 0.5, 0.75}) {
			const int64 at = int64((1.0 + p * (2.0 - 0.04)) * kRate);
			const float level = peak_level(sound, at, at + 96);
			const float want = 0.5f * float(loud == 1 ? 1 - p : p);
			EXPECT_NEAR(level, want, 0.02) << "track " << loud << " at progress " << p;
		}
		EXPECT_NEAR(peak_level(sound, 24000, 36000), loud == 1 ? 0.5f : 0.0f, 0.01);
		EXPECT_NEAR(peak_level(sound, 160000, 170000), loud == 2 ? 0.5f : 0.0f, 0.01);
	}
}

// Volume scales a clip's sound (limited at full scale), mute silences it,
// and two clips playing at once add up.
TEST(SoundRender, VolumeMuteAndTheMixOfBothTracks)
{
	const std::string folder = test_folder();
	ClipSpec tone = beeping(25.0, 48000, 2.0, {});
	tone.tone_level = 0.3f;
	tone.tone_hz = 1000;
	const std::string path = make_clip("volume.mkv", tone);
	struct Case {
		int32 volume1, volume2;
		bool mute1, second;
		float level;
	};
	const Case cases[] = {
		{100, 100, false, false, 0.3f}, {50, 100, false, false, 0.15f},
		{200, 100, false, false, 0.6f}, {0, 100, false, false, 0.0f},
		{100, 100, true, false, 0.0f}, {100, 100, false, true, 0.6f},
		{200, 200, false, true, 1.0f},  // 1.2 limited at full scale
	};
	int n = 0;
	for (const Case& c : cases) {
		OwnedTimeline timeline;
		EventComposant* one = timeline.Clip(KIND_VIDEO1, 0, 1000000, 0, path);
		set_clip_volume(one, c.volume1);
		one->mute = c.mute1;
		if (c.second)
			set_clip_volume(timeline.Clip(KIND_VIDEO2, 0, 1000000, 0, path), c.volume2);
		const std::string out = folder + "/volume-" + std::to_string(n++) + ".mkv";
		RenderResult result = render_timeline(&timeline.list, sound_output(out));
		ASSERT_EQ(result.status, B_OK) << result.error;
		const std::vector<float> sound = read_sound(out, kRate, 0, 1000000);
		EXPECT_NEAR(peak_level(sound, 4800, 43200), c.level, 0.01)
			<< c.volume1 << "% " << (c.mute1 ? "muted" : "") << (c.second ? " + second" : "");
	}
}

// The flash and the beep of an H.264 + AAC clip stay together through an
// MP4 render: the frame showing the beep's start is the white one.
TEST(SoundRender, Mp4KeepsPictureAndSoundTogether)
{
	const std::string folder = test_folder();
	ClipSpec spec = beeping(29.97, 44100, 3.0, {400000, 1300000, 2500000});
	spec.format = "mp4";
	spec.codec = "libx264";
	spec.audio_codec = "aac";
	const std::string clip = make_clip("sync.mp4", spec);
	ASSERT_FALSE(clip.empty());
	OwnedTimeline timeline;
	timeline.Clip(KIND_VIDEO1, 0, 1000000, 0, clip);
	timeline.Clip(KIND_VIDEO1, 1000000, 1500000, 1200000, clip);
	output_settings settings = sound_output(folder + "/sync.mp4", "aac");
	get_file_format_by_name("mp4", &settings.file_format);
	get_encoder_by_name("libx264", &settings.video_codec);
	RenderResult result = render_timeline(&timeline.list, settings);
	ASSERT_EQ(result.status, B_OK) << result.error;

	const std::string out = folder + "/sync.mp4";
	const std::vector<float> sound = read_sound(out, kRate, 0, 2500000);
	const std::vector<int64> onsets = find_onsets(sound);
	// 0.4 s from the first piece; 1.3 s and 2.5 s of the clip from the
	// second, which shows its 1.2 s at 1 s.
	ASSERT_EQ(onsets.size(), 3u);
	EXPECT_NEAR(double(onsets[0]), 0.4 * kRate, 48.0);
	EXPECT_NEAR(double(onsets[1]), 1.1 * kRate, 48.0);
	EXPECT_NEAR(double(onsets[2]), 2.3 * kRate, 48.0);
	MovieFrames frames = read_movie(out);
	ASSERT_EQ(frames.status, B_OK);
	for (int64 onset : onsets) {
		// The flash is the frame showing the beep's start (the clip's and
		// the output's grids are both 29.97): the one showing the beep's
		// start, or the next where the in-point falls between the clip's
		// frames.
		const size_t frame = size_t(frame_shown_at(onset * 1000000 / kRate, 29.97));
		ASSERT_LT(frame + 3, frames.frames.size());
		EXPECT_TRUE(colour_near(frames.Centre(frame), 0xFFFFFF, 24)
			|| colour_near(frames.Centre(frame + 1), 0xFFFFFF, 24)) << "frame " << frame;
		EXPECT_FALSE(colour_near(frames.Centre(frame + 3), 0xFFFFFF, 24)) << "frame " << frame + 3;
	}
	AudioProbe probe = probe_audio(out);
	EXPECT_NEAR(double(probe.samples), 2.5 * kRate, 1024.0 + kRate / 29.97);
}

// The sound changes nothing of the picture: with and without it, the same
// frames; a timeline without sound gets no sound track.
TEST(SoundRender, PicturesAreTheSameWithAndWithoutSound)
{
	const std::string folder = test_folder();
	const std::string clip = make_clip("same.mkv", beeping(25.0, 48000, 2.0, {500000}));
	ClipSpec quiet = beeping(25.0, 0, 2.0, {});
	const std::string silent = make_clip("same-silent.mkv", quiet);
	std::vector<std::vector<std::vector<uint32>>> pictures;
	for (const char* audio : {"flac", ""}) {
		OwnedTimeline timeline;
		timeline.Clip(KIND_VIDEO1, 0, 1500000, 200000, clip);
		const std::string out = folder + "/same-" + std::string(audio) + ".mkv";
		output_settings settings = sound_output(out, audio);
		if (audio[0] == '\0')
			settings.audio_codec = media_codec_info();
		RenderResult result = render_timeline(&timeline.list, settings);
		ASSERT_EQ(result.status, B_OK) << result.error;
		EXPECT_EQ(probe_audio(out).ok, audio[0] != '\0');
		pictures.push_back(read_movie(out).frames);
	}
	ASSERT_EQ(pictures.size(), 2u);
	EXPECT_EQ(pictures[0].size(), 45u);  // 1.5 s at 29.97
	EXPECT_TRUE(pictures[0] == pictures[1]);

	OwnedTimeline timeline;
	timeline.Clip(KIND_VIDEO1, 0, 1000000, 0, silent);
	const std::string out = folder + "/same-none.mkv";
	ASSERT_EQ(render_timeline(&timeline.list, sound_output(out)).status, B_OK);
	EXPECT_FALSE(probe_audio(out).ok);
}

// A clip whose sound is damaged renders: what decodes plays, the rest is
// silent, and the render's warnings count it.
TEST(SoundRender, DamagedSoundPlaysWhatDecodesAndIsCounted)
{
	const std::string folder = test_folder();
	ClipSpec spec = beeping(25.0, 48000, 3.0, {200000, 2600000});
	spec.format = "mp4";
	spec.codec = "libx264";
	spec.audio_codec = "aac";
	const std::string whole = make_clip("hurt.mp4", spec);
	const auto size = std::filesystem::file_size(whole);
	std::string bytes(size, '\0');
	std::ifstream(whole, std::ios::binary).read(bytes.data(), std::streamsize(size));
	// Past the first beep's packets (the index comes first, then the data).
	for (size_t i = size * 3 / 5; i < size * 4 / 5; i += 3)
		bytes[i] = char(0x5A ^ bytes[i]);
	const std::string hurt = write_file("hurt-damaged.mp4", bytes.data(), bytes.size());
	OwnedTimeline timeline;
	timeline.Clip(KIND_VIDEO1, 0, 3000000, 0, hurt);
	const std::string out = folder + "/hurt-out.mkv";
	RenderResult result = render_timeline(&timeline.list, sound_output(out));
	ASSERT_EQ(result.status, B_OK) << result.error;
	const bool counted = std::any_of(result.warnings.begin(), result.warnings.end(),
		[&](const std::string& line) { return line.find("sound of " + hurt) != std::string::npos; });
	EXPECT_TRUE(counted);
	const std::vector<float> sound = read_sound(out, kRate, 0, 3000000);
	ASSERT_EQ(sound.size(), 144000u);
	const std::vector<int64> onsets = find_onsets(sound);
	ASSERT_GE(onsets.size(), 1u);
	EXPECT_NEAR(double(onsets[0]), 0.2 * kRate, 48.0);
	for (float v : sound)
		ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 1.0f);
}

}  // namespace

namespace {

// A sound-only file is a clip like any: its sound plays, and its track
// shows no picture (the other track's clip shows, or black).
TEST(SoundRender, SoundOnlyClipsPlayWithTheOtherTrackShowing)
{
	const std::string folder = test_folder();
	const std::string video = make_clip("only-video.mkv", beeping(25.0, 48000, 1.0, {300000}));
	ClipSpec music = beeping(25.0, 44100, 1.0, {600000});
	music.no_picture = true;
	const std::string sound = make_clip("only-music.mka", music);
	ASSERT_FALSE(sound.empty());
	std::vector<std::vector<uint32>> alone;
	for (int musicTrack : {0, 1, 2}) {
		OwnedTimeline timeline;
		timeline.Clip(musicTrack == 1 ? KIND_VIDEO2 : KIND_VIDEO1, 0, 1000000, 0, video);
		if (musicTrack != 0)
			timeline.Clip(musicTrack == 1 ? KIND_VIDEO1 : KIND_VIDEO2, 0, 1000000, 0, sound);
		const std::string out = folder + "/only-" + std::to_string(musicTrack) + ".mkv";
		RenderResult result = render_timeline(&timeline.list, sound_output(out));
		ASSERT_EQ(result.status, B_OK) << result.error;
		MovieFrames frames = read_movie(out);
		ASSERT_EQ(frames.status, B_OK);
		if (musicTrack == 0) {
			alone = frames.frames;
			continue;
		}
		EXPECT_TRUE(frames.frames == alone) << "music on track " << musicTrack;
		const std::vector<int64> onsets = find_onsets(read_sound(out, kRate, 0, 1000000));
		ASSERT_EQ(onsets.size(), 2u);
		EXPECT_NEAR(double(onsets[0]), 0.3 * kRate, 2.0);
		EXPECT_NEAR(double(onsets[1]), 0.6 * kRate, 2.0);
	}
	// Alone on the timeline: black.
	OwnedTimeline timeline;
	timeline.Clip(KIND_VIDEO1, 0, 1000000, 0, sound);
	const std::string out = folder + "/only-music.mkv";
	RenderResult result = render_timeline(&timeline.list, sound_output(out));
	ASSERT_EQ(result.status, B_OK) << result.error;
	MovieFrames frames = read_movie(out);
	ASSERT_FALSE(frames.frames.empty());
	EXPECT_EQ(frames.Centre(10), 0x000000u);
	EXPECT_EQ(find_onsets(read_sound(out, kRate, 0, 1000000)).size(), 1u);
}

}  // namespace

namespace {

// A sound on the audio track mixes under the clips' sound, its fade-out a
// falling ramp of its level; its beeps fall where the timeline puts them;
// it takes no part in the pictures.
TEST(SoundRender, AudioTrackSoundMixesUnderTheClipsWithItsFades)
{
	const std::string folder = test_folder();
	const std::string video = make_clip("track-video.mkv", beeping(25.0, 48000, 4.0, {500000}));
	ClipSpec tone = beeping(25.0, 44100, 6.0, {1300000, 2900000});
	tone.no_picture = true;
	tone.tone_level = 0.2f;
	tone.tone_hz = 1000;
	const std::string music = make_clip("track-music.mka", tone);
	ASSERT_FALSE(music.empty());

	OwnedTimeline plain;
	plain.Clip(KIND_VIDEO1, 0, 4000000, 0, video);
	const std::string plainOut = folder + "/track-plain.mkv";
	RenderResult result = render_timeline(&plain.list, sound_output(plainOut));
	ASSERT_EQ(result.status, B_OK) << result.error;

	// The music from its 1 s on, at 0.5 s of the timeline: its beeps at
	// 0.8 s and 2.4 s; a 2 s fade-out from 2 s to its end at 4 s.
	OwnedTimeline timeline;
	timeline.Clip(KIND_VIDEO1, 0, 4000000, 0, video);
	EventComposant* sound = timeline.Clip(KIND_AUDIO, 500000, 3500000, 1000000, music);
	sound->fade_out = 2000000;
	const std::string out = folder + "/track-music.mkv";
	result = render_timeline(&timeline.list, sound_output(out));
	ASSERT_EQ(result.status, B_OK) << result.error;

	EXPECT_TRUE(read_movie(out).frames == read_movie(plainOut).frames);
	const std::vector<float> mixed = read_sound(out, kRate, 0, 4000000);
	ASSERT_EQ(mixed.size(), size_t(4 * kRate));
	const std::vector<int64> onsets = find_onsets(mixed, 0.3f);
	// The clip's beep at 0.5 s, the music's at 0.8 s and 2.4 s.
	ASSERT_EQ(onsets.size(), 3u);
	EXPECT_NEAR(double(onsets[0]), 0.5 * kRate, double(ms_samples(1)));
	EXPECT_NEAR(double(onsets[1]), 0.8 * kRate, double(ms_samples(1)));
	EXPECT_NEAR(double(onsets[2]), 2.4 * kRate, double(ms_samples(1)));
	// The tone at 0.2 before the fade, then 0.2 (1 - p) along it.
	for (double t : {1.5, 2.0, 2.5, 3.0, 3.5, 3.9}) {
		const double p = std::clamp((t - 2.0) / 2.0, 0.0, 1.0);
		const int64 at = int64(t * kRate);
		EXPECT_NEAR(peak_level(mixed, at, at + 96), 0.2f * float(1.0 - p), 0.015) << "at " << t;
	}
	// The second beep, at 2.4 s, 0.2 along the fade: 0.8 of the first one's level.
	const float before = peak_level(mixed, ms_samples(805), ms_samples(815));
	EXPECT_NEAR(peak_level(mixed, ms_samples(2405), ms_samples(2415)), before * 0.8f, 0.02);

	// The plan holds the fade as a falling ramp over the item's last 2 s.
	const sound_plan plan = plan_timeline_sound(&timeline.list, frame_rate(), kRate, 2);
	ASSERT_EQ(plan.pieces.size(), 2u);
	const sound_piece& piece = plan.pieces[0].track == 3 ? plan.pieces[0] : plan.pieces[1];
	EXPECT_EQ(piece.fade_out.first, 2 * kRate);
	EXPECT_EQ(piece.fade_out.end, 4 * kRate);
	EXPECT_NEAR(sound_piece_gain(plan, piece, 3 * kRate), 0.5f, 1e-3);
}

// A muted track silences its clips and sounds, whatever their own volume;
// the pictures stay as they were.
TEST(SoundRender, MutedTracksAreSilentAndKeepTheirPictures)
{
	const std::string folder = test_folder();
	const std::string video = make_clip("mute-video.mkv", beeping(25.0, 48000, 2.0, {300000}));
	ClipSpec tune = beeping(25.0, 48000, 2.0, {1100000});
	tune.no_picture = true;
	const std::string music = make_clip("mute-music.mka", tune);
	std::vector<std::vector<uint32>> pictures;
	const struct {
		int32 muted;
		size_t beeps;
		double first;
	} cases[] = {{0, 2, 0.3}, {TRACK_VIDEO1, 1, 1.1}, {TRACK_AUDIO, 1, 0.3}};
	for (const auto& c : cases) {
		SCOPED_TRACE("muted track " + std::to_string(c.muted));
		OwnedTimeline timeline;
		timeline.Clip(KIND_VIDEO1, 0, 2000000, 0, video);
		timeline.Clip(KIND_AUDIO, 0, 2000000, 0, music);
		timeline.list.SetTrackMuted(c.muted, true);
		const std::string out = folder + "/mute-" + std::to_string(c.muted) + ".mkv";
		RenderResult result = render_timeline(&timeline.list, sound_output(out));
		ASSERT_EQ(result.status, B_OK) << result.error;
		const std::vector<int64> onsets = find_onsets(read_sound(out, kRate, 0, 2000000));
		ASSERT_EQ(onsets.size(), c.beeps);
		EXPECT_NEAR(double(onsets[0]), c.first * kRate, double(ms_samples(1)));
		MovieFrames frames = read_movie(out);
		ASSERT_EQ(frames.status, B_OK);
		if (pictures.empty())
			pictures = frames.frames;
		EXPECT_TRUE(frames.frames == pictures);
	}
}

}  // namespace

namespace {

// A clip of variable frame rate (30 frames a second, then 15; made by the
// ffmpeg CLI, which our writer does not make): its sound plays at its own
// timestamps, not stretched to any frame rate, also from an in-point.
TEST(SoundRender, VariableRateClipKeepsItsSoundInPlace)
{
	const std::string folder = test_folder();
	const std::string clip = scratch_path("vfr.mkv");
	ASSERT_EQ(run_quiet("ffmpeg -v error -y -f lavfi -i testsrc=r=30:d=3:s=64x48 -f lavfi -i "
		"\"aevalsrc='(between(t,0.5,0.52)+between(t,2.0,2.02))*0.5*cos(2*PI*1000*t)':s=44100:d=3\" "
		"-vf \"setpts='if(lt(N,30),N/30,1+(N-30)/15)/TB'\" -fps_mode vfr -c:v ffv1 -c:a flac '"
		+ clip + "'"), 0);
	OwnedTimeline timeline;
	timeline.Clip(KIND_VIDEO1, 0, 3000000, 0, clip);
	timeline.Clip(KIND_VIDEO1, 3000000, 1000000, 1800000, clip);
	const std::string out = folder + "/vfr-out.mkv";
	RenderResult result = render_timeline(&timeline.list, sound_output(out));
	ASSERT_EQ(result.status, B_OK) << result.error;
	const std::vector<int64> onsets = find_onsets(read_sound(out, kRate, 0, 4000000));
	ASSERT_EQ(onsets.size(), 3u);
	EXPECT_NEAR(double(onsets[0]), 0.5 * kRate, 48.0);
	EXPECT_NEAR(double(onsets[1]), 2.0 * kRate, 48.0);
	EXPECT_NEAR(double(onsets[2]), 3.2 * kRate, 48.0);
	EXPECT_EQ(probe_video(out).frames, 120);  // 4 s at 29.97
}

}  // namespace
