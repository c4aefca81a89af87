// Waveforms on the timeline: the lines a clip's peaks draw at a zoom, and a
// timeline that draws them once the peak worker has them, never waiting
// for it meanwhile.
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <mutex>

#include "media/PeakCache.h"
#include "tests/ui/TimelineFixture.h"
#include "tools/ClipMaker.h"
#include "ui/WaveformGeometry.h"

namespace {

using timeline::waveform_line;

constexpr int32 kRate = 48000;

// Half a second at ±0.4, then half a second at ±1 (sign flipping every
// sample, so every block holds both).
SoundPeaks two_levels()
{
	std::vector<float> samples(kRate);
	for (int32 i = 0; i < kRate; i++)
		samples[size_t(i)] = (i % 2 ? -1.0f : 1.0f) * (i < kRate / 2 ? 0.4f : 1.0f);
	return make_sound_peaks(samples, kRate);
}

TEST(WaveformGeometry, ColumnsDrawTheirLevelsUnderTheLabelAndNothingPastTheSound)
{
	const SoundPeaks peaks = two_levels();
	// Item from x 100 to 199 and y 30 to 60: the waveform from y 45 to 59,
	// about y 52. At 100 pixels a second a column is 10 ms.
	const BRect item(100, 30, 199, 60);
	EXPECT_EQ(timeline::waveform_area(item), BRect(101, 45, 198, 59));
	struct Case {
		const char* what;
		bigtime_t sourceBegin;
		double scale;
		float from, to;
		std::vector<waveform_line> lines;
	};
	const Case cases[] = {
		{"a quiet column", 0, 100, 101, 101, {{101, 49, 55}}},
		{"a loud column", 0, 100, 160, 160, {{160, 45, 59}}},
		{"the update cut at the outline", 0, 100, 40, 102, {{101, 49, 55}, {102, 49, 55}}},
		{"in from the in-point", 500000, 100, 101, 101, {{101, 45, 59}}},
		{"past the end of the sound", 500000, 100, 160, 162, {}},
		{"a column over both levels", 0, 2, 101, 101, {{101, 45, 59}}},
		{"an update beside the item", 0, 100, 200, 300, {}},
	};
	for (const Case& c : cases) {
		const auto lines = timeline::waveform_lines(peaks, item, c.sourceBegin, c.scale, c.from,
			c.to);
		EXPECT_EQ(lines, c.lines) << c.what;
	}
	EXPECT_TRUE(timeline::waveform_lines(SoundPeaks(), item, 0, 100, 0, 300).empty());
}

// A gate the peak worker waits at until the test opens it.
struct Gate {
	void Wait()
	{
		std::unique_lock<std::mutex> hold(lock);
		waiting = true;
		changed.notify_all();
		changed.wait(hold, [this] { return open; });
	}
	void Open()
	{
		std::lock_guard<std::mutex> hold(lock);
		open = true;
		changed.notify_all();
	}
	bool WaitForWorker()
	{
		std::unique_lock<std::mutex> hold(lock);
		return changed.wait_for(hold, std::chrono::seconds(5), [this] { return waiting; });
	}
	std::mutex lock;
	std::condition_variable changed;
	bool open = false, waiting = false;
};

class WaveformTest : public TimelineTest {};

TEST_F(WaveformTest, AClipShowsItsWaveformOnceItsPeaksArriveAndTheWindowNeverWaits)
{
	ClipSpec spec;
	spec.width = 64;
	spec.height = 48;
	spec.frames = 50;
	spec.format = "matroska";
	spec.codec = "ffv1";
	spec.audio_codec = "pcm_s16le";
	spec.sample_rate = kRate;
	spec.tone_level = 0.8f;
	const std::string path = (folder / "tone.mkv").string();
	ASSERT_EQ(write_test_clip(path.c_str(), spec), B_OK);

	auto cache = std::make_shared<PeakCache>((folder / "cache").string());
	// The gate outlives the test and opens however it ends, so the cache
	// (which the view frees later) never waits at it for ever.
	auto held = std::make_shared<Gate>();
	Gate& gate = *held;
	cache->SetBeforeJob([held] { held->Wait(); });
	struct Release {
		std::shared_ptr<Gate> gate;
		~Release() { gate->Open(); }
	} release{held};
	window->Lock();
	view->SetPeakCache(cache);
	window->Unlock();
	EventComposant* clip = DropAt(ClipDrag(path, 2000000), 0, 45);
	ASSERT_NE(clip, nullptr);
	process_gui_events();
	ASSERT_TRUE(gate.WaitForWorker());

	window->Lock();
	const BRect area = timeline::waveform_area(timeline::item_rect(*clip, view->scale));
	window->Unlock();
	const rgb kWave{70, 70, 70};
	auto wave_pixels = [&] {
		window->Lock();
		Pixels pixels(view);
		window->Unlock();
		return pixels.Count(area, kWave);
	};
	// While the worker is held the window goes on answering: keys move the
	// playhead and the item is drawn without its waveform.
	for (const char* key : {"\x1d", "\x1d", "\x1c"}) {
		const bigtime_t before = system_time();
		key_down(view, key);
		process_gui_events();
		EXPECT_LT(system_time() - before, 1000000) << "the window waited";
	}
	EXPECT_GT(view->playhead, 0);
	EXPECT_EQ(wave_pixels(), 0);

	// Once the peaks are made the item draws them: a loud steady tone fills
	// most of the waveform's height over the item's second of sound.
	gate.Open();
	ASSERT_TRUE(process_gui_events_until([&] { return wave_pixels() > 0; }, 10000000));
	const float second = float(timeline::time_to_x(1000000, view->scale));
	EXPECT_GT(wave_pixels(), int((second - area.left) * area.Height() / 2));
	// The drawn lines are the geometry's (their lower ends: the label and
	// the playhead lie over the rest).
	window->Lock();
	const float playheadX = float(timeline::time_to_x(view->playhead, view->scale));
	auto peaks = cache->Request(path, nullptr);
	ASSERT_NE(peaks, nullptr);
	const auto lines = timeline::waveform_lines(*peaks, timeline::item_rect(*clip, view->scale),
		clip->source_begin, view->scale, area.left, area.right);
	Pixels pixels(view);
	window->Unlock();
	ASSERT_FALSE(lines.empty());
	for (const waveform_line& line : lines) {
		if (std::fabs(line.x - playheadX) > 3)
			ASSERT_EQ(pixels.At(line.x, line.bottom), kWave) << line.x;
	}
}

}  // namespace
