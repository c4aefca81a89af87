#include "render/PlaybackSound.h"

#include <algorithm>
#include <vector>

namespace {

// Frames mixed and handed over at a time: about 20 ms.
constexpr int32 kBlock = 1024;
// The queue is kept this much short of full, so that a seamless Play has
// room for its first block beside what still waits.
constexpr int32 kRoom = kBlock;

}  // namespace

sound_plan sound_plan_from(const sound_plan& plan, int64 start, bool cut)
{
	sound_plan from = plan;
	from.length = std::max<int64>(plan.length - start, 0);
	from.pieces.clear();
	for (sound_piece piece : plan.pieces) {
		if (piece.end <= start)
			continue;
		if (cut && piece.first < start) {
			piece.source_begin += sound_time_of(start - piece.first, plan.rate);
			piece.first = start;
		}
		piece.first -= start;
		piece.end -= start;
		for (sound_ramp* ramp : {&piece.fade_in, &piece.fade_out}) {
			ramp->first -= start;
			ramp->end -= start;
		}
		from.pieces.push_back(piece);
	}
	from.fades.clear();
	for (sound_fade fade : plan.fades) {
		if (fade.end <= start)
			continue;
		// The fade's own line (zero, full) is kept whole, so its level at each
		// sample is the render's.
		fade.first = std::max(fade.first, start) - start;
		fade.end -= start;
		fade.zero -= start;
		fade.full -= start;
		from.fades.push_back(fade);
	}
	return from;
}

PlaybackSound::PlaybackSound(std::unique_ptr<BSoundOutput> output, sound_format format)
	:
	fPlayer(format, std::move(output), format.frame_rate / 5 + kRoom)
{
	fPlayer.Start();
}

PlaybackSound::~PlaybackSound()
{
	Stop();
	fPlayer.Stop();
}

void PlaybackSound::Play(const sound_plan& plan, int64 start, int64 length,
	const sound_opener& opener, bool seamless)
{
	StopFeeding();
	// A change while playing goes on with no ramp: nothing was cut off.
	sound_plan heard = sound_plan_from(plan, start, !seamless);
	heard.rate = fPlayer.Format().frame_rate;
	heard.channels = fPlayer.Format().channel_count;
	auto mixer = std::make_unique<SoundMixer>(std::move(heard), opener);
	// Until the new sound is reached, the clock reads 0.
	const int64 heardNow = fPlayer.FramesPlayed();
	fStart = seamless ? fPlayer.FramesHandedOver() : fPlayer.Flush();
	fQuit = false;
	fFeeder = std::thread(&PlaybackSound::Feed, this, std::move(mixer), length, seamless, heardNow);
}

void PlaybackSound::StopFeeding()
{
	if (!fFeeder.joinable())
		return;
	{
		std::lock_guard<std::mutex> hold(fLock);
		fQuit = true;
	}
	fWake.notify_all();
	fFeeder.join();
}

void PlaybackSound::Stop()
{
	StopFeeding();
	fPlayer.Flush();
}

bigtime_t PlaybackSound::Elapsed() const
{
	const int64 heard = std::max<int64>(fPlayer.FramesPlayed() - fStart.load(), 0);
	return bigtime_t(heard * 1000000 / fPlayer.Format().frame_rate);
}

std::vector<std::string> PlaybackSound::Warnings() const
{
	std::lock_guard<std::mutex> hold(fLock);
	return fWarnings;
}

void PlaybackSound::Feed(std::unique_ptr<SoundMixer> mixer, int64 length, bool seamless,
	int64 heardAtPlay)
{
	const int32 channels = fPlayer.Format().channel_count;
	std::vector<float> block(size_t(kBlock) * channels);
	std::vector<const float*> planes(channels);
	int64 handed = 0;
	// The next `count` frames of the sound (up to the end of the edit the
	// mix, then silence, so the clock runs on) into `block`.
	auto mix = [&](int32 count) {
		const int64 left = mixer->Plan().length - mixer->Position();
		if (left > 0) {
			count = int32(std::min<int64>(count, left));
			mixer->Mix(block.data(), count);
		} else {
			std::fill(block.begin(), block.begin() + size_t(count) * channels, 0.0f);
		}
		return count;
	};
	auto hand = [&](int32 count, int32 skip, bool replace) {
		for (int32 c = 0; c < channels; c++)
			planes[c] = block.data() + size_t(c) * count + skip;
		if (replace)
			fPlayer.ReplaceQueued(planes.data(), count - skip);
		else
			fPlayer.PlayBuffer(planes.data(), count - skip);
		handed += count - skip;
	};
	if (seamless) {
		// What waited went on playing while the mix was made ready: the new
		// sound starts at the frame the output has reached by now.
		int64 passed = std::max<int64>(fPlayer.FramesTaken() - heardAtPlay, 0);
		if (length >= 0)
			passed = std::min(passed, length);
		for (int64 skipped = 0; skipped < passed;)
			skipped += mix(int32(std::min<int64>(kBlock, passed - skipped)));
		handed = passed;
		int32 count = mix(int32(length >= 0 ? std::min<int64>(kBlock, length - handed) : kBlock));
		// The output may have gone on while this block was mixed.
		const int64 more = std::max<int64>(fPlayer.FramesTaken() - heardAtPlay - passed, 0);
		const int32 skip = int32(std::min<int64>(more, count));
		fStart = fStart.load() - passed - skip;
		hand(count, skip, true);
	}
	for (;;) {
		while (!fQuit && fPlayer.FramesFree() >= kBlock + kRoom) {
			int32 count = kBlock;
			if (length >= 0)
				count = int32(std::min<int64>(count, length - handed));
			if (count <= 0)
				break;
			hand(mix(count), 0, false);
		}
		// Wakes often enough to keep a device's buffer full, never spins.
		std::unique_lock<std::mutex> hold(fLock);
		if (fWake.wait_for(hold, std::chrono::milliseconds(5), [this] { return fQuit.load(); }))
			break;
	}
	std::lock_guard<std::mutex> hold(fLock);
	fWarnings = mixer->Warnings();
}
