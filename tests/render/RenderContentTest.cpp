// Random timelines rendered on the real nodes and read back frame by frame:
// each frame shows the clip, the effect and the transition progress that the
// timeline gives for its segment. Clips are solid colours, filters invert
// (Negatif), transitions cross-fade, so that every frame's colour follows
// from the timeline alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>

#include "render/ItemFields.h"
#include "render/OutputTiming.h"
#include "tests/render/ChainRecorder.h"
#include "tests/render/MovieFixtures.h"

namespace {

namespace fs = std::filesystem;
constexpr bigtime_t kUnit = 250000;
constexpr int32 kNegatif = 8;
constexpr int32 kCrossFader = 0;

struct SolidClip {
	std::string path;
	uint32 colour;
};

// Items of one kind (clips of one track, filters, transitions) never
// overlap; the kinds overlap freely. Items are listed in random order.
std::string
fill_content_timeline(std::mt19937& random, TestTimeline* t, const std::vector<SolidClip>& clips,
	std::map<const EventComposant*, uint32>* colours)
{
	std::uniform_int_distribution<int> start(0, 24), length(1, 10), count(1, 5), pick(0, 99);
	struct Pending {
		int kind;
		int from, units;
		size_t clip;
	};
	std::vector<Pending> items;
	// Clips on one track follow each other, touching or with gaps.
	for (int track = 1; track <= 2; track++) {
		int n = count(random) - (track == 2 ? 1 : 0);
		int at = start(random) / 3;
		for (int i = 0; i < n; i++) {
			int units = length(random);
			items.push_back({track, at, units, size_t(pick(random)) % clips.size()});
			at += units + pick(random) % 4;
		}
	}
	for (int kind : {3, 4}) {
		int at = start(random) / 2;
		for (int i = 0; i < 2 && at < 30; i++) {
			int units = length(random) / 2 + 1;
			items.push_back({kind, at, units, 0});
			at += units + length(random) / 3;
		}
	}
	std::shuffle(items.begin(), items.end(), random);
	std::string text;
	for (const Pending& p : items) {
		bigtime_t from = p.from * kUnit, duration = p.units * kUnit;
		static const char* names[] = {"", "v1", "v2", "f", "t"};
		text += std::string(names[p.kind]) + "@" + std::to_string(p.from) + "+" + std::to_string(p.units);
		if (p.kind <= 2) {
			EventComposant* clip = t->Clip(p.kind, from, duration, 0, clips[p.clip].path.c_str());
			(*colours)[clip] = clips[p.clip].colour;
			text += "#" + std::to_string(p.clip);
		} else if (p.kind == 3) {
			t->Filter(from, duration, kNegatif);
		} else {
			t->Transition(from, duration, kCrossFader);
		}
		text += " ";
	}
	return text;
}

uint32
channel_mix(uint32 a, uint32 b, uint32 percent)
{
	uint32 out = 0;
	for (int shift = 0; shift < 24; shift += 8) {
		uint32 ca = (a >> shift) & 0xff, cb = (b >> shift) & 0xff;
		out |= ((ca * (100 - percent) + cb * percent) / 100) << shift;
	}
	return out;
}

// The colour of every output frame, from the timeline: the main track's clip
// where it has one, else the other track's, else black; a filter inverts
// what a clip or a transition shows; a transition fades from the main
// track's picture to the other's over its frames and then makes the other
// track the main track. An effect that starts with nothing to act on stays
// out until its end.
std::vector<uint32>
expected_frames(EventList* list, const std::map<const EventComposant*, uint32>& colours)
{
	std::vector<bigtime_t> bounds;
	for (int32 i = 0; i < list->CountItems(); i++) {
		bounds.push_back(list->ItemAt(i)->start);
		bounds.push_back(item_end(list->ItemAt(i)));
	}
	std::sort(bounds.begin(), bounds.end());
	bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
	OutputTiming timing(bounds.front());
	std::vector<uint32> frames(size_t(timing.FramesBefore(bounds.back())), 0);

	int main = 1;
	bool filterOn = false, transitionOn = false;
	int64 fadeFirst = 0, fadeFrames = 0;
	for (size_t j = 0; j + 1 < bounds.size(); j++) {
		bigtime_t b = bounds[j];
		const EventComposant* onTrack[3] = {nullptr, nullptr, nullptr};
		for (int32 i = 0; i < list->CountItems(); i++) {
			const EventComposant* item = list->ItemAt(i);
			if (item_is_clip(item) && item->start <= b && item_end(item) > b)
				onTrack[item_track(item)] = item;
		}
		for (int32 i = 0; i < list->CountItems(); i++) {
			const EventComposant* item = list->ItemAt(i);
			if (item_end(item) != b)
				continue;
			if (item->kind == KIND_FILTER)
				filterOn = false;
			if (item->kind == KIND_TRANSITION && transitionOn) {
				transitionOn = false;
				main = 3 - main;
			}
		}
		bool anyClip = onTrack[1] != nullptr || onTrack[2] != nullptr;
		for (int32 i = 0; i < list->CountItems(); i++) {
			const EventComposant* item = list->ItemAt(i);
			if (item->start != b)
				continue;
			if (item->kind == KIND_FILTER)
				filterOn = transitionOn || anyClip;
			if (item->kind == KIND_TRANSITION) {
				transitionOn = filterOn || anyClip;
				fadeFirst = timing.FramesBefore(item->start);
				fadeFrames = timing.FramesBefore(item_end(item)) - fadeFirst;
			}
		}
		auto colourOf = [&](int track) {
			return onTrack[track] != nullptr ? colours.at(onTrack[track]) : 0u;
		};
		for (int64 n = timing.FramesBefore(b); n < timing.FramesBefore(bounds[j + 1]); n++) {
			uint32 colour;
			bool shown = true;
			if (transitionOn) {
				int64 i = n - fadeFirst;
				uint32 percent = fadeFrames <= 1 ? 100 : uint32(std::min<int64>(100, 100 * i / (fadeFrames - 1)));
				colour = channel_mix(colourOf(main), colourOf(3 - main), percent);
			} else if (onTrack[main] != nullptr) {
				colour = colourOf(main);
			} else if (onTrack[3 - main] != nullptr) {
				colour = colourOf(3 - main);
			} else {
				colour = 0;
				shown = false;  // a gap is black
			}
			frames[size_t(n)] = filterOn && shown ? (~colour & 0xffffff) : colour;
		}
	}
	return frames;
}

TEST(RenderContent, EveryFrameShowsWhatTheTimelineGivesItsSegment)
{
	std::string folder = test_folder() + "/content";
	fs::create_directories(folder);
	const std::vector<SolidClip> clips = {
		{folder + "/red.mkv", 0xff0000}, {folder + "/blue.mkv", 0x0000ff},
		{folder + "/green.mkv", 0x00ff00}, {folder + "/grey.mkv", 0x808040}};
	ASSERT_EQ(write_solid_clip(clips[0].path, 64, 48, 25, 200, clips[0].colour), B_OK);
	ASSERT_EQ(write_solid_clip(clips[1].path, 320, 240, 30, 240, clips[1].colour), B_OK);
	ASSERT_EQ(write_solid_clip(clips[2].path, 96, 64, 29.97, 240, clips[2].colour), B_OK);
	ASSERT_EQ(write_solid_clip(clips[3].path, 160, 120, 50, 400, clips[3].colour), B_OK);

	std::mt19937 random(1711);
	const int rounds = getenv("KESTREL_PROPERTY_ROUNDS") ? atoi(getenv("KESTREL_PROPERTY_ROUNDS")) : 10;
	for (int round = 0; round < rounds; round++) {
		TestTimeline t;
		std::map<const EventComposant*, uint32> colours;
		std::string text = fill_content_timeline(random, &t, clips, &colours);
		SCOPED_TRACE("round " + std::to_string(round) + ": " + text);
		std::string out = folder + "/out-" + std::to_string(round) + ".mkv";
		RenderResult result = render_timeline(t.List(), lossless_output(out), 60000000, 15000000);
		ASSERT_EQ(result.status, B_OK) << result.error;
		std::vector<uint32> expected = expected_frames(t.List(), colours);
		MovieFrames movie = read_movie(out);
		ASSERT_EQ(movie.status, B_OK);
		ASSERT_EQ(movie.frames.size(), expected.size());
		int wrong = 0;
		for (size_t n = 0; n < expected.size(); n++) {
			uint32 got = movie.Centre(n);
			if (!colour_near(got, expected[n], 3) && wrong++ < 5) {
				ADD_FAILURE() << "frame " << n << " at " << n / 29.97 << " s: " << colour_text(got)
							  << ", expected " << colour_text(expected[n]);
			}
		}
		EXPECT_EQ(wrong, 0);
		fs::remove(out);
	}
}

}  // namespace
