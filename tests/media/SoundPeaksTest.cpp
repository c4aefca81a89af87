/*
 * Tests the reduction of sound samples to low and high extremes per block, their flat file form,
 * and the cache that makes them on a worker. The pure functions get synthetic samples whose
 * extremes are known by construction. The cache tests write real clips, ask for peaks and wait on
 * a counting callback, since a first request returns null and its answer comes later. A count of
 * decodings tells peaks read from a peak file from peaks decoded again.
 */
#include "media/PeakCache.h"
#include "media/SoundPeaks.h"

#include "tests/support/TestSupport.h"
#include "tools/ClipMaker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>

namespace fs = std::filesystem;

namespace {

int16 level(float v)
{
	return int16(std::lround(v * 32767.0f));
}

// 256-sample blocks whose extremes are known: block b goes from -b/100 to b/100.
std::vector<float> ramps(int blocks)
{
	// In each block just sample 7 (positive) and sample 8 (negative) are loud. Block 5 therefore
	// has its high of 0.05 at sample 5 * 256 + 7 = 1287 and its low at 1288.
	std::vector<float> samples;
	for (int b = 0; b < blocks; b++)
		for (int i = 0; i < 256; i++)
			samples.push_back((i % 2 ? 1 : -1) * (i == 7 || i == 8 ? b / 100.0f : 0.0f));
	return samples;
}

}  // namespace

TEST(SoundPeaks, EachLevelHoldsTheExtremesOfFourBlocksOfTheOneBefore)
{
	const SoundPeaks peaks = make_sound_peaks(ramps(37), 48000, 2);
	ASSERT_EQ(peaks.levels.size(), 4u);  // 37, 10, 3, 1 blocks
	const size_t counts[] = {37, 10, 3, 1};
	for (size_t l = 0; l < peaks.levels.size(); l++) {
		const PeakLevel& lv = peaks.levels[l];
		// Each level covers four times the samples of the one before: 256, 1024, 4096, 16384.
		EXPECT_EQ(lv.samples_per_peak, 256 << (2 * l));
		ASSERT_EQ(lv.low.size(), counts[l]);
		for (size_t b = 0; b < lv.low.size(); b++) {
			// The loudest block inside this one is its last (or the clip's last).
			const int last = int(std::min<size_t>((b + 1) << (2 * l), 37) - 1);
			// Loudness grows with the block number, so the last source block inside a peak sets
			// it. On level 1, peak 9 would reach to block 39, but the clip ends at 36, so its high
			// is level(0.36).
			EXPECT_EQ(lv.high[b], level(last / 100.0f)) << l << " " << b;
			EXPECT_EQ(lv.low[b], level(-last / 100.0f)) << l << " " << b;
		}
	}
	// 9472 samples at 48000 per second are 197333 µs, the fraction dropped.
	EXPECT_EQ(peaks.Duration(), 37 * 256 * 1000000LL / 48000);
	EXPECT_TRUE(make_sound_peaks({}, 48000).Empty());
}

TEST(SoundPeaks, ColumnsTakeTheLevelThatFitsTheZoom)
{
	const SoundPeaks peaks = make_sound_peaks(ramps(64), 48000, 1);
	const double block = 256 * 1e6 / 48000;  // µs per finest block
	// In the second case a column is 64 samples wide. The loud samples 1287 and 1288 fall in the
	// first column, yet both columns show 0.05, because the finest level knows nothing smaller
	// than a block.
	struct Case {
		double perColumn;
		bigtime_t from;
		int32 columns;
		std::vector<float> highs;  // expected high of each column
	} cases[] = {
		{block, 0, 3, {0.00f, 0.01f, 0.02f}},         // one block a column
		{block / 4, std::llround(block * 5), 2, {0.05f, 0.05f}},  // finer than a block
		{block * 4, 0, 2, {0.03f, 0.07f}},            // a coarser level
		{block * 16, 0, 5, {0.15f, 0.31f, 0.47f, 0.63f, 0.0f}},  // past the end: silent
		{block, -std::llround(block * 2), 3, {0.0f, 0.0f, 0.00f}},  // before the start
	};
	for (const Case& c : cases) {
		const auto columns = column_peaks(peaks, c.from, c.perColumn, c.columns);
		ASSERT_EQ(columns.size(), c.highs.size());
		for (size_t i = 0; i < columns.size(); i++) {
			// Rounding to int16 costs at most half a step, about 0.000015, well inside the
			// tolerance.
			EXPECT_NEAR(columns[i].second, c.highs[i], 1e-4) << c.perColumn << " column " << i;
			EXPECT_NEAR(columns[i].first, -c.highs[i], 1e-4) << c.perColumn << " column " << i;
		}
	}
}

TEST(SoundPeaks, APeakFileIsReadOnlyForTheSameClipAndWhole)
{
	const SoundPeaks peaks = make_sound_peaks(ramps(20), 44100);
	const std::string bytes = flatten_sound_peaks(peaks, "/clips/a.mp4\n100\n5");
	SoundPeaks back;
	ASSERT_TRUE(unflatten_sound_peaks(bytes, "/clips/a.mp4\n100\n5", &back));
	EXPECT_EQ(back.sample_rate, 44100);
	ASSERT_EQ(back.levels.size(), peaks.levels.size());
	for (size_t l = 0; l < peaks.levels.size(); l++) {
		EXPECT_EQ(back.levels[l].low, peaks.levels[l].low);
		EXPECT_EQ(back.levels[l].high, peaks.levels[l].high);
	}
	EXPECT_FALSE(unflatten_sound_peaks(bytes, "/clips/a.mp4\n100\n6", &back));  // changed since
	// This key is a prefix of the stored one, so the whole key has to be compared.
	EXPECT_FALSE(unflatten_sound_peaks(bytes, "/clips/a.mp4\n10", &back));
	EXPECT_FALSE(unflatten_sound_peaks(bytes.substr(0, bytes.size() - 1), "/clips/a.mp4\n100\n5", &back));
	EXPECT_FALSE(unflatten_sound_peaks(bytes + "x", "/clips/a.mp4\n100\n5", &back));
	EXPECT_FALSE(unflatten_sound_peaks("garbage", "/clips/a.mp4\n100\n5", &back));
	EXPECT_FALSE(unflatten_sound_peaks("", "", &back));
}

namespace {

// Counts the cache's answers and keeps the latest one. The callback holds a plain pointer to the
// waiter, so the waiter has to live until the last answer has come.
struct Waiter {
	std::mutex lock;
	std::condition_variable changed;
	int answers = 0;
	std::shared_ptr<const SoundPeaks> last;

	PeakCache::Done Done()
	{
		return [this](const std::string&, std::shared_ptr<const SoundPeaks> peaks) {
			std::lock_guard<std::mutex> hold(lock);
			answers++;
			last = peaks;
			changed.notify_all();
		};
	}

	// The count is a running total, so a test waits for 1, then 2, then 3. Returns false after 20
	// seconds instead of hanging the run.
	bool WaitFor(int count)
	{
		std::unique_lock<std::mutex> hold(lock);
		return changed.wait_for(hold, std::chrono::seconds(20), [&] { return answers >= count; });
	}
};

// A sample rate of 0 makes the clip without sound. Calling it again with the same name replaces
// the clip. The write is checked with EXPECT because ASSERT cannot be used in a function that
// returns a value.
std::string clip_with_sound(const std::string& name, float toneLevel, bool sound = true)
{
	ClipSpec recipe;
	recipe.width = 64;
	recipe.height = 48;
	recipe.frames = 25;
	recipe.format = "matroska";
	recipe.codec = "ffv1";
	recipe.audio_codec = "pcm_s16le";
	recipe.sample_rate = sound ? 48000 : 0;
	recipe.tone_level = toneLevel;
	const std::string path = testsupport::scratch_path(name);
	EXPECT_EQ(write_test_clip(path.c_str(), recipe), B_OK);
	return path;
}

}  // namespace

TEST(PeakCache, PeaksAreMadeOnceKeptInTheirFileAndMadeAgainWhenTheClipChanges)
{
	const std::string clip = clip_with_sound("peaks-tone.mkv", 0.5f);
	const std::string folder = testsupport::scratch_path("peak-cache-1");
	{
		PeakCache cache(folder);
		Waiter waiter;
		EXPECT_EQ(cache.Request(clip, waiter.Done()), nullptr);
		ASSERT_TRUE(waiter.WaitFor(1));
		ASSERT_NE(waiter.last, nullptr);
		EXPECT_NEAR(waiter.last->Duration(), 1000000, 10000);
		EXPECT_NEAR(waiter.last->levels.front().high[10], 0.5f * 32767, 40);
		EXPECT_TRUE(fs::exists(cache.PeakFilePath(clip)));
		// Known now: answered at once.
		EXPECT_EQ(cache.Request(clip, waiter.Done()), waiter.last);
		EXPECT_EQ(cache.Computed(), 1);
	}
	{
		// Another start reads the peak file instead of decoding.
		PeakCache cache(folder);
		Waiter waiter;
		EXPECT_EQ(cache.Request(clip, waiter.Done()), nullptr);
		ASSERT_TRUE(waiter.WaitFor(1));
		ASSERT_NE(waiter.last, nullptr);
		// The count belongs to this cache object, so 0 shows that the peaks came from the file
		// left by the first one.
		EXPECT_EQ(cache.Computed(), 0);

		// The clip replaced by a quieter one: made again.
		clip_with_sound("peaks-tone.mkv", 0.25f);
		// Moves the modification time on, so that the replaced clip has a different one even if
		// both writes fall within one tick of the file system's clock.
		fs::last_write_time(clip, fs::last_write_time(clip) + std::chrono::seconds(2));
		EXPECT_EQ(cache.Request(clip, waiter.Done()), nullptr);
		ASSERT_TRUE(waiter.WaitFor(2));
		ASSERT_NE(waiter.last, nullptr);
		EXPECT_NEAR(waiter.last->levels.front().high[10], 0.25f * 32767, 40);
		EXPECT_EQ(cache.Computed(), 1);
	}
}

TEST(PeakCache, AClipWithoutSoundHasNoPeaksAndAMissingOneNone)
{
	PeakCache cache(testsupport::scratch_path("peak-cache-2"));
	Waiter waiter;
	cache.Request(clip_with_sound("peaks-silent.mkv", 0, false), waiter.Done());
	ASSERT_TRUE(waiter.WaitFor(1));
	// No sound is a valid answer: an object that is empty. A clip that cannot be read answers with
	// null.
	ASSERT_NE(waiter.last, nullptr);
	EXPECT_TRUE(waiter.last->Empty());
	cache.Request(testsupport::scratch_path("no-such-clip.mkv"), waiter.Done());
	ASSERT_TRUE(waiter.WaitFor(2));
	EXPECT_EQ(waiter.last, nullptr);

	// A file that is no movie is tried once, not at every redraw.
	const std::string garbage = testsupport::write_file("peaks-garbage.mkv", "not a movie", 11);
	cache.Request(garbage, waiter.Done());
	ASSERT_TRUE(waiter.WaitFor(3));
	EXPECT_EQ(waiter.last, nullptr);
	EXPECT_EQ(cache.Request(garbage, waiter.Done()), nullptr);
	EXPECT_EQ(cache.Request(garbage, waiter.Done()), nullptr);
	// Gives a wrongly queued second attempt time to answer before the count is checked.
	std::this_thread::sleep_for(std::chrono::milliseconds(100));
	std::lock_guard<std::mutex> hold(waiter.lock);
	EXPECT_EQ(waiter.answers, 3);
}

TEST(PeakCache, ARequestNeverWaitsForTheWorker)
{
	const std::string clip = clip_with_sound("peaks-held.mkv", 0.5f);
	PeakCache cache(testsupport::scratch_path("peak-cache-3"));
	std::promise<void> release;
	std::shared_future<void> released = release.get_future().share();
	std::atomic<bool> held{false};
	cache.SetBeforeJob([&] {
		held = true;
		released.wait();
	});
	Waiter waiter;
	EXPECT_EQ(cache.Request(clip, waiter.Done()), nullptr);
	// Waits until the worker is inside the job, so that the requests below really meet a busy
	// worker.
	while (!held)
		std::this_thread::yield();
	// The worker is held inside its job; asking again answers at once, and
	// a clip asked for many times is decoded once.
	const auto start = std::chrono::steady_clock::now();
	for (int i = 0; i < 100; i++)
		EXPECT_EQ(cache.Request(clip, waiter.Done()), nullptr);
	EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
	{
		std::lock_guard<std::mutex> hold(waiter.lock);
		EXPECT_EQ(waiter.answers, 0);
	}
	release.set_value();
	ASSERT_TRUE(waiter.WaitFor(1));
	EXPECT_EQ(cache.Computed(), 1);
}

TEST(PeakCache, TheCacheFolderFollowsXdgCacheHome)
{
	const char* saved = getenv("XDG_CACHE_HOME");
	// Copies the value, as the pointer from getenv may not survive the setenv calls.
	const std::string keep = saved != nullptr ? saved : "";
	setenv("XDG_CACHE_HOME", "/var/cache/someone", 1);
	EXPECT_EQ(kestrel_cache_folder(), "/var/cache/someone/kestrel");
	// The XDG rules have relative paths ignored, so the folder falls back to the one under HOME.
	setenv("XDG_CACHE_HOME", "relative/path", 1);
	EXPECT_EQ(kestrel_cache_folder(), std::string(getenv("HOME")) + "/.cache/kestrel");
	if (saved != nullptr)
		setenv("XDG_CACHE_HOME", keep.c_str(), 1);
	else
		unsetenv("XDG_CACHE_HOME");
}
